// Stand-ins for the unit operations whose files are not written yet: the empty bodies
// the operation table and the set-up need to link. Each section stands for one file;
// the file that defines the operations replaces its section here (delete the section
// when the file lands, or the link reports the operation twice).
#include "chara3d/anime_chara.h"

// ---- stands for anime_chara_combat.cpp (combat rules)
int32_t C_AnimeChara::TakeDamage(C_BaseChara* attacker, int32_t amount, int32_t flags) { return life; }
void C_AnimeChara::Recover(int32_t flags, float value) {}
bool C_AnimeChara::HasCondition(int32_t flags) { return false; }
void C_AnimeChara::SetLifeRatio(float ratio) { C_BaseChara::SetLifeRatio(ratio); }
void C_AnimeChara::UpdateAilment() {}
void C_AnimeChara::UpdateBuffs() {}
void C_AnimeChara::LevelUp() {}
int32_t C_AnimeChara::UpdateHold() { return 0; }
// Stands for the skill reservation of the combat rules: the AI's decision only queues it.
bool C_AnimeChara::ReserveSkill(int32_t skill) {
  reservedSkill = skill;
  return true;
}

// ---- stands for anime_chara_attack.cpp (attacks, skills, projectiles)
bool C_AnimeChara::AcceptHit(int32_t hitId) { return false; }
void C_AnimeChara::AddHitId(int32_t hitId) {}
void C_AnimeChara::ClearHitIds() {}
bool C_AnimeChara::RegisterHitId(int32_t hitId) { return false; }
float C_AnimeChara::GetAttackReach(int32_t index) { return 1.0f; }
void C_AnimeChara::UpdateAttachedEffects() {}
void C_AnimeChara::DrawAttachedEffects(fx::Effect* effect) {}
void C_AnimeChara::UpdateAttack(const PadInput& input, bool allowNew) {}
void C_AnimeChara::BeginAttackStep(int32_t step) {}
void C_AnimeChara::FinishAttack(int32_t step) {}
void C_AnimeChara::UpdateBullets() {}
