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

-- Settings the event engine reads at start: the picture gallery list, the event picture
-- the story shows, marked seen once it has been shown.
g_EventCG_List = { "ev01_00_0" }
-- Where each stand character's expression overlay lies on its picture, two numbers a
-- character (x, y in image pixels), in the order st00, st01, ... (from
-- tools/demo-art/make_pictures.py). An offset of 0, 0 would show no overlay.
g_CharaDiffPos = { 120, 130, 120, 140 }
-- The part pictures of the event picture ev01: "name: x, y, layer", the place of each
-- part on the picture of its layer (0 the base, 1 the _l1 layer, 2 the _l2 layer).
g_EventDiffData = {
  "ev01_01_0: 560, 380, 0",
  "ev01_02_0: 880, 300, 1",
}
