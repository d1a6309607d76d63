// Stands for scene_game_dummy_world.cpp (side steps, contacts, hits, area effects) until
// it lands, and goes when it does: the sides stand still and nothing hits.
#include "battle/scene_game_dummy.h"

void C_SceneGame_Dummy::UpdateEnemies(const PadInput&) {}
void C_SceneGame_Dummy::UpdateAllies(const PadInput&) {}
void C_SceneGame_Dummy::SeparateCharas() {}
void C_SceneGame_Dummy::AttackPassAllies() {}
void C_SceneGame_Dummy::AttackPassEnemies() {}
void C_SceneGame_Dummy::ApplyHit(C_BaseChara*, C_BaseChara*, int32_t, int32_t, int32_t) {}
void C_SceneGame_Dummy::HitEffect(C_BaseChara*, int32_t) {}
void C_SceneGame_Dummy::ApplyGuardInArea(C_BaseChara*, const m3d::Vec3&, int32_t, float, float) {}
void C_SceneGame_Dummy::ApplyBuffInArea(C_BaseChara*, const m3d::Vec3&, int32_t, float, float) {}
void C_SceneGame_Dummy::RecoverInArea(C_BaseChara*, const m3d::Vec3&, int32_t, float, float) {}
