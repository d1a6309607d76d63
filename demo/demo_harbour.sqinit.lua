-- A side quest of the demo that stays off the board until a word about it is heard
-- (E_demo_heard), and has no last day.
g_UniqueID = 2
g_Type = 1
g_STARTDAY = 0
g_NAME = "`‚ÌŽèŽ†"
g_SETUMEI = "`‚Ì‘Dæ‚è‚ÉŽèŽ†‚ð“Í‚¯‚éB"
g_STARTFILE = "sce_01_01.evt"
g_STARTLABEL = "*start"
g_APPEARFLAG = { "E_demo_heard >= 1" }
g_ABLEFLAG = { "E_demo_heard >= 1" }
