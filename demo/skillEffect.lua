-- The demo's skill effects, made by tools/demo-art/make_party.py: per skill a
-- step count, then the steps (effect, at target, x, y, z).
g_SkillEffect = {
  1, 1, 1, 0, 1, 0,
  2, 3, 1, 0, 1, 0, "fx_fire.x", 1, 0, 0.5, 0,
  1, 4, 1, 0, 1, 0,
  0,
  1, 7, 1, 0, 0, 0,
  1, 8, 0, 0, 0, 0,
  2, 7, 1, 0, 0, 0, 9, 1, 0, 2, 0,
  1, "fx_thunder.x", 0, 0, 6, 0,
  2, 12, 0, 0, 0, 0, "fx_meteor.x", 0, 0, 10, 0,
  1, 8, 1, 0, 1, 0,
}
