// Stand-ins for the unit operations whose files are not written yet: the empty bodies
// the operation table and the set-up need to link. Each section stands for one file;
// the file that defines the operations replaces its section here (delete the section
// when the file lands, or the link reports the operation twice).
#include "chara3d/anime_chara.h"

// ---- stands for anime_chara_frame.cpp (per frame, routes, draw passes)
void C_AnimeChara::FollowRoute(int32_t* stick) { C_BaseChara::FollowRoute(stick); }
int32_t C_AnimeChara::Update(const PadInput& input) { return 0; }
void C_AnimeChara::Draw(uint8_t cull) {}
void C_AnimeChara::DrawOverlay() {}
void C_AnimeChara::DrawShadowDepth(fx::Effect* effect, const ShadowPassParams& params) {}
void C_AnimeChara::DrawShadowed(fx::Effect* effect, const ShadowPassParams& params) {}
void C_AnimeChara::DrawWithEffect(fx::Effect* effect, uint8_t cull) {}
void C_AnimeChara::DrawHighlight() {}
void C_AnimeChara::DrawDimmed() {}
void C_AnimeChara::DrawCursor() {}
void C_AnimeChara::SetCursorTexture(gpu::Texture* texture) {}
float C_AnimeChara::GetMaxSpeed() { return maxSpeed; }
int32_t C_AnimeChara::Move() { return C_BaseChara::Move(); }
void C_AnimeChara::SetManual(uint8_t on) { C_BaseChara::SetManual(on); }
void C_AnimeChara::AddGoalPoint(const m3d::Vec3& point) { C_BaseChara::AddGoalPoint(point); }
void C_AnimeChara::SetTarget(C_BaseChara* t) { C_BaseChara::SetTarget(t); }
void C_AnimeChara::SetTargetPoint(const m3d::Vec3& point) { C_BaseChara::SetTargetPoint(point); }
void C_AnimeChara::DrawDamageNumber() {}
void C_AnimeChara::ShowRadarIconA() {}
void C_AnimeChara::ShowRadarIconB() {}
void C_AnimeChara::ApplyStickInput(const PadInput& input, bool controlled, bool cameraRelative) {}
void C_AnimeChara::SetFacing(float x, float z) {}
void C_AnimeChara::MoveAlongFacing() {}
void C_AnimeChara::UpdateVertical(const PadInput& input) {}
void C_AnimeChara::UpdateKnockback() {}
void C_AnimeChara::UpdateWorldMatrix() {}
void C_AnimeChara::StartWarp(const m3d::Vec3& point) {}
bool C_AnimeChara::UpdateWarp() { return false; }
bool C_AnimeChara::UpdateStagger() { return true; }
void C_AnimeChara::ShowNumber(int32_t value, int32_t numberKind) {}

// ---- stands for anime_chara_combat.cpp (combat rules)
int32_t C_AnimeChara::TakeDamage(C_BaseChara* attacker, int32_t amount, int32_t flags) { return life; }
void C_AnimeChara::Recover(int32_t flags, float value) {}
bool C_AnimeChara::HasCondition(int32_t flags) { return false; }
void C_AnimeChara::SetLifeRatio(float ratio) { C_BaseChara::SetLifeRatio(ratio); }
void C_AnimeChara::UpdateAilment() {}
void C_AnimeChara::UpdateBuffs() {}
void C_AnimeChara::LevelUp() {}
int32_t C_AnimeChara::UpdateHold() { return 0; }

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

// ---- stands for anime_chara_ai.cpp (AI)
int32_t C_AnimeChara::AIStep(PadInput* outInput) { return -1; }
void C_AnimeChara::ChooseTarget(bool force, bool searchA, bool searchB, bool wander) {}
