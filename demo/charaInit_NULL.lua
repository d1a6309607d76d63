-- The camera's marker, made by tools/demo-art/make_units.py: a unit without a model.
g_ChaInit_XFileName = ""
g_ChaInit_MaxLife = 1
g_ChaInit_MaxSpeed = 0.1
