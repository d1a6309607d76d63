-- Settings the event engine reads at start: the picture gallery list (empty: the demo
-- has no gallery yet).
g_EventCG_List = {}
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
