-- Settings the event engine reads at start: the picture gallery list (empty: the demo
-- has no gallery yet).
g_EventCG_List = {}
