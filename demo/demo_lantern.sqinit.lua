-- A side quest of the demo: always on the board from the first day, for ten days.
g_UniqueID = 1
g_Type = 1
g_STARTDAY = 0
g_PERIOD = 10
g_NAME = "ƒ‰ƒ“ƒ^ƒ“’T‚µ"
g_SETUMEI = "‹u‚Ì–Ø‚É‰º‚ª‚éƒ‰ƒ“ƒ^ƒ“‚ð’T‚·B"
g_STARTFILE = "sce_01_01.evt"
g_STARTLABEL = "*start"
g_ENDFILE = "sce_01_01.evt"
g_ENDLABEL = "*start"
g_APPEARFLAG = {}
g_ABLEFLAG = { "E_demo_day_over >= 0" }
g_CLEARFLAG = { "E_demo_lantern_done" }
g_ERASEFLAG = { "E_demo_lantern_done" }
