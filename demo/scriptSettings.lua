-- Reading modes at the start of a run: no skip, timed waits wait, no auto mode; auto
-- mode waits 1.5, 3 or 5 seconds a page, the middle one first.
g_Scr_IsSkipMode = false
g_Scr_IsSkipWaitTime = false
g_Scr_IsAutoMode = false
g_Scr_AutoModeTime_FAST = 1500
g_Scr_AutoModeTime_MID = 3000
g_Scr_AutoModeTime_SLOW = 5000
g_Scr_IsAutoModeTimeType = 1
-- Voices on effect slots 0..11 (one volume setting each), the sound effects after them.
g_Scr_SoundBufFirst = 0
g_Scr_SoundBufEnd = 12
-- A damage-over-time ailment hurts every two seconds.
g_Scr_SlipDamageTime = 2000

-- Settings the event engine reads at start: the picture gallery list (empty: the demo
-- has no gallery yet).
g_EventCG_List = {}
