-- EffectInit_StatusUp.lua: golden chevrons climbing around a unit. Made by tools/demo-art/make_effects.py.
-- Speeds are per 1/60 s frame; the life time is in ms.
g_ChaInit_AlphaType = 1
g_ChaInit_ColorR = 1
g_ChaInit_ColorG = 0.9
g_ChaInit_ColorB = 0.6
g_ChaInit_ColorA = 1
g_ChaInit_ColorMoveR = -0.01
g_ChaInit_ColorMoveG = -0.01
g_ChaInit_ColorMoveB = -0.01
g_ChaInit_ColorMoveA = 0
g_ChaInit_AngleG = 0
g_ChaInit_Range = 0.5
g_ChaInit_MaxJumpPwr = 0
g_ChaInit_FallG = 0
g_ChaInit_XFileName = "fx_arrows.x"
g_ChaInit_Rotate_X = 0
g_ChaInit_Rotate_Y = 0.04
g_ChaInit_Rotate_Z = 0
g_ChaInit_TexMoveUPos = 0
g_ChaInit_TexMoveVPos = 0
g_ChaInit_TexMoveUScale = 0
g_ChaInit_TexMoveVScale = 0
g_ChaInit_TexMoveLoop = 1
g_ChaInit_LifeTime = 1000
g_ChaInit_Scale = { 1.0, 1.0, 1.0 }
g_ChaInit_MaxAngleSpeed = { 0.1, 0.1, 0.1 }
