/*
 * Sets up an enemy unit, steps it each frame and draws it, on top of the shared animated-unit
 * code. Setup builds the unit by kind, switches it on and works its learned passive skills into
 * the combo level and the resistances. Update runs the timers, lets the AI change a copy of the
 * stick input, and then moves the unit along a route or by that stick. The constructor leaves the
 * unit out of use, so Update and the two visible draws do nothing until Setup has run.
 */
#include "chara3d/enemy_pty.h"

#include <algorithm>
#include <cmath>

#include "core/globals.h"
#include "save/skill_table.h"

namespace {
constexpr const char* kEnemyRadarPicture = "lader04.png";
constexpr int32_t kScriptedEnemy = 1028;  // starts under the scripts' control
constexpr uint32_t kStuckMs = 3000;
constexpr float kAnimSecondsPerFrame = 0.000125f;
constexpr int32_t kPassiveKind = 7;
constexpr int32_t kTwoHitCombos = 160, kThreeHitCombos = 161;
constexpr int32_t kFirstResistanceSkill = 162, kLastResistanceSkill = 182;
constexpr int32_t kResistanceBonus = 33;
}  // namespace

C_EnemyPty::C_EnemyPty() {
  inUse = 0;
  side = 2;
}

int32_t C_EnemyPty::Setup(int32_t newSide, int32_t number) {
  SetupByKind(newSide, number, true);
  MakeRadarIcon(kEnemyRadarPicture, 0xFFFFFFFFu);
  actionPattern = 1;
  status.actionPat = 1;
  // Tested after SetupByKind, so that the control and pattern values set here are the ones that
  // stay.
  if (kind == kScriptedEnemy) {
    SetManual(1);
    actionPattern = 5;
    status.actionPat = 5;
    subPattern = 4;
  }
  inUse = 1;
  animTime = 0;
  visible = 1;
  ApplyPassiveSkills();
  return 0;
}

// The resistances are zeroed first, so a second call does not add the bonuses twice; comboLevel is
// only ever raised here.
void C_EnemyPty::ApplyPassiveSkills() {
  int32_t* resistances[] = {&status.bEnFire, &status.bEnIce,  &status.bEnGrv, &status.bEnHard,
                            &status.bEnSeal, &status.bEnLess, &status.bEnStop};
  for (int32_t* r : resistances) *r = 0;
  for (auto it = learnedSkills.rbegin(); it != learnedSkills.rend(); ++it) {
    // A skill number from the file that the table does not hold is no passive skill.
    if (!it->learned || it->skill < 0 || it->skill >= static_cast<int32_t>(g_SkillTable.size())) continue;
    const SkillRecord& s = g_SkillTable[static_cast<size_t>(it->skill)];
    if (s.kind != kPassiveKind) continue;
    // Three skill numbers in a row feed one resistance: 162 to 164 give index 0 (bEnFire), 180 to
    // 182 give index 6 (bEnStop). Each learned entry adds 33, so a full group gives 99.
    if (s.number == kTwoHitCombos) comboLevel = std::max(comboLevel, 2);
    else if (s.number == kThreeHitCombos) comboLevel = std::max(comboLevel, 3);
    else if (s.number >= kFirstResistanceSkill && s.number <= kLastResistanceSkill)
      *resistances[(s.number - kFirstResistanceSkill) / 3] += kResistanceBonus;
  }
}

int32_t C_EnemyPty::Update(const PadInput& input) {
  if (!inUse) return 0;
  damagedThisFrame = 0;
  lastInput = input;
  if (hiddenMs > 0) hiddenMs = std::max(0, hiddenMs - g_FrameMs);
  UpdateBullets();
  UpdateAilment();
  UpdateBuffs();
  UpdateHold();
  if (staggerMs < 1) {
    ClearHitIds();
    if (life < 1) down = 1;
  }
  // The older position must take the previous one before that is overwritten.
  olderPosition = previousPosition;
  previousPosition = position;

  PadInput stick = input;
  if (!UpdateWarp()) {
    const bool ready = UpdateStagger();
    UpdateKnockback();
    // Stays -1 while the unit is hidden or not ready. A result of 0 or more from AIStep ends a
    // route that is being followed, and the stick takes over.
    int32_t r = -1;
    if (hiddenMs < 1) {
      goalDistance = GoalDelta(nullptr);
      if (ready) r = AIStep(&stick);
    }
    if (hiddenMs < 1 && life > 0) {
      attackDir = target ? m3d::Normalize(target->position - position) : m3d::Vec3{};
      if (r >= 0 && routeState == kRouteFollowing) {
        currentPoint = -1;
        routeState = kRouteIdle;
      }
      if (routeState == kRouteFollowing) {
        FollowRoute(nullptr);
      } else {
        if (routeState == kRouteIdle && r < 0) {
          if (!pendingGoals.empty()) {
            QueueRoute();
          } else if (target) {
            pendingGoals.clear();
            AddGoalPoint(target->position);
          }
          pointGoal = 0;
        }
        if (routeState != kRouteWaiting) {
          // Standing still too long: look for the target again and ask for a new route.
          if (GetMaxSpeed() * 0.1f > measuredSpeed) {
            // A negative frame time is held to 0, since the unsigned cast would turn -16 into
            // 4294967280 and pass the limit at once.
            stuckMs += static_cast<uint32_t>(std::max(g_FrameMs, 0));
            if (stuckMs > kStuckMs) {
              pointGoal = 0;
              ChooseTarget(false, true, true, true);
              if (target) targetPoint = target->position;
              // The target's place goes ahead of the goals already waiting; with no target found,
              // the last targetPoint is used again.
              pendingGoals.push_front(targetPoint);
              QueueRoute();
              stuckMs = 0;
            }
          }
        }
        ApplyStickInput(stick, ready, false);
        SetFacing(std::sin(rotation.y), std::cos(rotation.y));
      }
      UpdateAttack(stick, ready);
      if (kind != -1) UpdateVertical(stick);
    }
  }
  SelectAnimation();
  ShiftHistory();
  // Keeps the caller's input, not the stick copy that was handed to AIStep.
  lastInput = input;
  MoveAlongFacing();
  animTime += g_FrameFactorCopy * kAnimSecondsPerFrame;
  return 0;
}

void C_EnemyPty::Draw(uint8_t cull) {
  if (kind == -1 || hiddenMs > 0 || !inUse) return;
  DrawModelPass(UnitPass::kFixed, nullptr, nullptr, cull);
}
void C_EnemyPty::DrawWithEffect(fx::Effect* effect, uint8_t cull) {
  if (kind == -1 || hiddenMs > 0 || !inUse) return;
  DrawModelPass(UnitPass::kEffect, effect, nullptr, cull);
}
// The shadow passes test only the hidden time.
void C_EnemyPty::DrawShadowed(fx::Effect* effect, const ShadowPassParams& params) {
  if (hiddenMs > 0) return;
  DrawModelPass(UnitPass::kShadowed, effect, &params, 0);
}
void C_EnemyPty::DrawShadowDepth(fx::Effect* effect, const ShadowPassParams& params) {
  if (hiddenMs > 0) return;
  DrawModelPass(UnitPass::kShadowDepth, effect, &params, 0);
}
