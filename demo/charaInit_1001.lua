-- Enemy 1001 of the demo, made by tools/demo-art/make_units.py.
g_ChaInit_XFileName = "enemy01.x"
g_ChaInit_MaxSpeed = 0.045
g_ChaInit_MaxLife = 80
g_ChaInit_Level = 2
g_ChaInit_Exp = 20
g_ChaInit_Power = 8
g_ChaInit_Defense = 4
g_ChaInit_Quickness = 3
g_ChaInit_Speed = 1
g_ChaInit_Spilit = 3
g_ChaInit_NormalActionPattern = 1
g_UsableSkillNo = { 1, 1, 1 }
