-- Start-up settings of the demo game.
g_Lua_ScreenWidth = 1280
g_Lua_ScreenHeight = 720
g_Lua_Aspect = 0
g_Lua_FrameRate = 60
g_Lua_UseSolid = 1
g_Lua_EnableAlwaysMostTop = 0
g_Lua_EnableWhenNotActive = 0
g_Lua_UseShadowMap = 0
g_Lua_UseShader = 1
g_BaseStandCharaByForce = 0
