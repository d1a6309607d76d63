-- Enemy 1004 of the demo, made by tools/demo-art/make_units.py.
g_ChaInit_XFileName = "enemy01.x"
g_ChaInit_MaxSpeed = 0.045
g_ChaInit_MaxLife = 50
g_ChaInit_Level = 1
g_ChaInit_Exp = 10
g_ChaInit_Power = 5
g_ChaInit_Defense = 3
g_ChaInit_Quickness = 2
g_ChaInit_Speed = 1
g_ChaInit_Spilit = 2
g_ChaInit_NormalActionPattern = 0
