// The battle AI: each frame it writes a virtual input record (stick, attack level, jump
// button) that the unit's update feeds to the same movement and attack code as the
// player's input, chooses targets by the action pattern, sends the unit to points
// through path requests, and reserves skills by a timed, weighted decision.
//
// The probes answer -1, 0 or 1: 0 the way is clear, 1 a low wall blocks it that a jump
// clears (the unit may go straight), -1 a wall it cannot pass (it needs a detour).
#include <algorithm>
#include <cmath>

#include "chara3d/anime_chara.h"
#include "core/geometry_2d.h"
#include "core/globals.h"
#include "core/random_source.h"
#include "save/skill_table.h"

namespace {

constexpr float kProbeReach = 9999.9f;
// Closer than this a wall may be one the unit can jump; farther it walks round.
constexpr float kJumpableWallDistance = 1.0f;
constexpr int32_t kResearchPeriodMs = 500;
constexpr int32_t kPathWaitMs = 4999;

// The stick of angle t + turn, where t is the angle from b to a on the ground plane.
void StickAt(const m3d::Vec3& a, const m3d::Vec3& b, float turn, int32_t out[2]) {
  const float t = GetAngle2D(b.x, -b.z, a.x, -a.z);
  out[0] = static_cast<int32_t>(std::sin(t + turn) * kUnitStickFull);
  out[1] = static_cast<int32_t>(std::cos(t + turn) * kUnitStickFull);
}

void PutStick(PadInput* input, const int32_t stick[2]) {
  input->axis1X = stick[0];
  input->axis1Y = stick[1];
}

bool Alive(const C_BaseChara* c) { return c && c->inUse && c->life > 0 && !c->down; }

int32_t FloorDiv(int32_t a, int32_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// A skill the unit can pay for now.
const SkillRecord* Affordable(int32_t skill, int32_t mp) {
  if (skill < 0) return nullptr;
  const SkillRecord* r = FindSkill(skill);
  return r && r->mpCost <= mp ? r : nullptr;
}

}  // namespace

int32_t PickWeighted4(float ignored, float w0, float w1, float w2, float w3) {
  const float r = static_cast<float>(NextRandom()) / 32768.0f;
  const float w[4] = {w0, w1, w2, w3};
  float sum = 0;
  for (int32_t i = 0; i < 4; ++i) {
    sum += w[i];
    if (sum > r) return i;
  }
  return -1;
}

void FacingVector90(const m3d::Vec3& a, const m3d::Vec3& b, PadInput* out) {
  int32_t stick[2];
  StickAt(a, b, kUnitQuarterTurn, stick);
  PutStick(out, stick);
}

void FacingVector270(const m3d::Vec3& a, const m3d::Vec3& b, PadInput* out) {
  int32_t stick[2];
  StickAt(a, b, 3.0f * kUnitQuarterTurn, stick);
  PutStick(out, stick);
}

// ---- the step

int32_t C_AnimeChara::AIStep(PadInput* out) {
  *out = PadInput{};
  SkillDecision();
  if (subPattern != 0 && wanderMs > 0) {
    const int32_t before = wanderMs;
    wanderMs -= g_FrameMs;
    if (FloorDiv(before, kResearchPeriodMs) != FloorDiv(wanderMs, kResearchPeriodMs))
      ChooseTarget(false, true, false, false);
  }
  if (routeState == kRouteWaiting) {
    // A search that never answers (its goal unreachable, the queue long) is asked again
    // from the back of the line, so the other units get their turn.
    routeCounter += g_FrameMs;
    if (routeCounter > kPathWaitMs) {
      const m3d::Vec3 goal = targetPoint;
      CancelRoute();
      pendingGoals.push_back(goal);
      QueueRoute();
      stuckMs = 0;
      routeCounter = 0;
    }
  }
  if (lifeBand != 3) lifeBand = 0;

  int32_t sight = -1;
  float dist = 0;
  if (target) dist = m3d::Length(target->position - position);
  if (pointGoal && runningSkill < 0) {
    // The route walks the unit to its point (and straight on once the point is in
    // sight); a probe result here would only make the update drop that route and leave
    // the unit standing, so the step reports none.
    sight = -1;
  } else if (target && runningSkill < 0) {
    attackDir = dist > 0 ? (target->position - position) * (1.0f / dist) : m3d::Vec3{};
    if (actionPattern == 6) {
      fleeMs -= static_cast<float>(g_FrameMs);
      if (fleeMs <= 0) {
        int32_t stick[2] = {0, 0};
        const float danger = target->GetAttackReach(0) + bodyRange + target->bodyRange;
        if (fleeing) {
          if (dist <= 2 * danger) {
            if (SightProbe(-attackDir, 2 * mapSphere.radius) == -1) {
              StickAt(target->position, position, kUnitQuarterTurn * 2.0f, stick);
              fleeMs = 1000;
            } else {
              StickAt(target->position, position, 3.0f * kUnitQuarterTurn, stick);
              fleeMs = 100;
            }
            fleeing = 1;
          } else {
            fleeing = 0;
          }
        } else if (dist <= danger) {
          StickAt(target->position, position, 3.0f * kUnitQuarterTurn, stick);
          fleeMs = 100;
          fleeing = 1;
        }
        fleeStick[0] = stick[0];
        fleeStick[1] = stick[1];
        PutStick(out, stick);
      } else if (fleeing) {
        PutStick(out, fleeStick);
      }
    } else if (attacks[0].distAttack + target->bodyRange >= dist && actionPattern != 4 && actionPattern != 5) {
      rotation.y = std::atan2(attackDir.x, attackDir.z);
    } else {
      sight = SightProbe(attackDir, dist);
      if (sight == 0 || sight == 1) FacingVector90(target->position, position, out);
    }
  }

  if (target && actionPattern != 4 && actionPattern != 5 && actionPattern != 6 && !manual &&
      attacks[0].distAttack + target->bodyRange >= dist) {
    // The attack button must come up between attacks, as a player's would.
    if (lastInput.button != 0) out->button = 0;
    else if (AimAtTarget(target)) out->button = comboLevel;
  }
  if (jumping || airborne) out->xButton = 1;
  return sight;
}

// ---- skills

void C_AnimeChara::SkillDecision() {
  if (aiSkillFrequency < 0) return;
  aiSkillMs -= g_FrameMs;
  if (aiSkillMs > 0) return;
  const int32_t choice = PickWeighted4(0, aiSkillWeights[0], aiSkillWeights[1], aiSkillWeights[2], aiSkillWeights[3]);
  if (choice == 1 && (aiSkills[2] >= 0 || aiSkills[3] >= 0)) {
    C_BaseChara* helped = aiHelpTarget ? aiHelpTarget : this;
    // Frequencies outside 0..2 are taken as the middle one.
    const float threshold = aiSkillFrequency == 0 ? 0.5f : aiSkillFrequency == 2 ? 0.1f : 0.3f;
    if (helped->maxLife > 0 && static_cast<float>(helped->life) / helped->maxLife < threshold) {
      int32_t skill = -1;
      const SkillRecord* record = nullptr;
      if ((record = Affordable(aiSkills[3], status.nowMP))) skill = aiSkills[3];
      else if ((record = Affordable(aiSkills[2], status.nowMP))) skill = aiSkills[2];
      if (record) {
        if (record->targetMode == 3) {
          aimPoint = helped->position;
          skillTarget = nullptr;
          SetTarget(nullptr);
        } else {
          skillTarget = helped;
        }
        ReserveSkill(skill);
      }
    }
  } else if (choice == 0 && target && target->side != 3 && target->side != 4) {
    const float dist = m3d::Length(target->position - position);
    // An attack skill waits until the target stands at least its reach away: closer, the
    // unit's own attacks serve.
    auto usable = [&](int32_t skill) -> const SkillRecord* {
      const SkillRecord* r = Affordable(skill, status.nowMP);
      return r && dist >= r->reach ? r : nullptr;
    };
    int32_t skill = -1;
    const SkillRecord* record = nullptr;
    if ((record = usable(aiSkills[1]))) skill = aiSkills[1];
    else if ((record = usable(aiSkills[0]))) skill = aiSkills[0];
    if (record) {
      if (record->targetMode == 3) {
        aimPoint = target->position;
        SetTarget(nullptr);
      }
      ReserveSkill(skill);
    }
  }
  aiSkillMs = aiSkillFrequency == 0 ? 3000 : aiSkillFrequency == 2 ? 10000 : 6000;
}

// ---- targets

// The goals give way to the point held, asked for ahead of every other path request.
void C_AnimeChara::ReturnToHoldPoint() {
  pendingGoals.clear();
  AddGoalPoint(holdPoint);
  pointGoal = 1;
  target = nullptr;
  RequestRoute();
}

void C_AnimeChara::ChooseTarget(bool force, bool searchA, bool searchB, bool wander) {
  if (target) {
    if (Alive(target)) {
      if (actionPattern == 0 && m3d::Length(holdPoint - position) > searchDist) ReturnToHoldPoint();
      else if (actionPattern == 2 && m3d::Length(target->position - position) > attacks[0].distAttack)
        ReturnToHoldPoint();
    } else {
      if (actionPattern == 1 || actionPattern == 6) holdPoint = position;
      ReturnToHoldPoint();
    }
  }
  if (!force && Alive(target)) return;
  if (attackPhase != 0 || pointGoal) return;
  float radius = searchDist;
  switch (actionPattern) {
    case 2: radius = attacks[0].distAttack; break;
    case 3:
    case 4: target = nullptr; return;
    case 5:
      target = nullptr;
      if (subPattern == 0) return;
      break;
    default: break;
  }
  if (subPattern != 4) {
    C_BaseChara* best = nullptr;
    float bestDist = radius;
    auto search = [&](const CharaList* list) {
      if (!list) return;
      for (C_BaseChara* c : *list) {
        if (!c || c == this || c->kind == -1 || c->kind == 10001 || !c->inUse || c->life <= 0) continue;
        const float d = m3d::Length(c->position - position);
        // A unit inside a wall cell cannot be reached by a path: not worth choosing.
        if (d < bestDist && (!map || map->GetWallAt(c->position) < 1)) {
          best = c;
          bestDist = d;
        }
      }
    };
    if (searchA) search(opponentsA);
    if (searchB && side != 0) search(opponentsB);
    if (best) {
      target = best;
      return;
    }
  }
  if (!((wander || subPattern == 4) && (subPattern == 1 || subPattern == 4) && wanderMs <= 0)) return;
  if (RandInt(100) <= 29) {
    wanderMs = RandRangeInt(5, 1) * 1000;  // an idle pause of 1 to 5 s
    return;
  }
  int32_t free[4] = {};
  if (FreeCellProbe(&free[0], &free[1], &free[2], &free[3]) == 0 || !map) return;
  const int32_t d = RandRangeInt(3, 0);  // 0 up, 1 down, 2 left, 3 right
  if (free[d] == 0) return;
  const int32_t step = RandRangeInt(std::min(free[d], 5), 1);
  int32_t column = map->WorldXToColumn(position.x), row = map->WorldZToRow(position.z);
  if (d == 0) row -= step;
  else if (d == 1) row += step;
  else if (d == 2) column -= step;
  else column += step;
  m3d::Vec3 centre;
  map->GetCellCentre(&centre, static_cast<float>(column), static_cast<float>(row));
  AddGoalPoint(centre);
  pointGoal = 1;
  target = nullptr;
  RequestRoute();
  holdPoint = centre;
}

void C_AnimeChara::SetActionPattern(int32_t pattern) {
  if (pattern == actionPattern || pattern < 0 || pattern > 6) return;
  if (pattern == 3 || pattern == 5) target = nullptr;
  if (pattern == 4) {
    targetPoint = position;
    target = nullptr;
    pointGoal = 0;
    pendingGoals.clear();
  }
  if (pattern == 6) {
    fleeMs = 0;
    fleeStick[0] = fleeStick[1] = 0;
  }
  actionPattern = pattern;
  status.actionPat = static_cast<int8_t>(pattern);
  if (pattern != 6) fleeing = 0;
  if (!scene) return;
  holdPoint = position;
  ReturnToHoldPoint();
}

// ---- probes

int32_t C_AnimeChara::FreeCellProbe(int32_t* outUp, int32_t* outDown, int32_t* outLeft, int32_t* outRight) {
  *outUp = *outDown = *outLeft = *outRight = 0;
  const int32_t* size = map ? map->GetLayoutSize() : nullptr;
  if (!size) return 0;
  const int32_t c = map->WorldXToColumn(position.x), r = map->WorldZToRow(position.z);
  auto open = [&](int32_t cc, int32_t rr) {
    return map->GetCellWall(cc, rr) == 0 && !(scene && scene->IsCellOccupied(cc, rr));
  };
  for (int32_t rr = r - 1; rr >= 0 && open(c, rr); --rr) ++*outUp;
  for (int32_t rr = r + 1; rr < size[1] && open(c, rr); ++rr) ++*outDown;
  for (int32_t cc = c - 1; cc >= 0 && open(cc, r); --cc) ++*outLeft;
  for (int32_t cc = c + 1; cc < size[0] && open(cc, r); ++cc) ++*outRight;
  return (*outUp > 0) + (*outDown > 0) + (*outLeft > 0) + (*outRight > 0);
}

bool C_AnimeChara::AimAtTarget(C_BaseChara* aimTarget) {
  if (pointGoal) attackDir = m3d::Normalize(targetPoint - position);
  else if (aimTarget) attackDir = m3d::Normalize(aimTarget->position - position);
  else return false;
  facing = m3d::Normalize(facing);
  return true;
}

float C_AnimeChara::RayDistance(const m3d::Vec3& direction) {
  float d = kProbeReach;
  if (map && map->RayTest(position, m3d::Normalize(direction), kProbeReach, &d, nullptr, 0)) return d;
  return kProbeReach;
}

int32_t C_AnimeChara::ProbeFrom(const m3d::Vec3& from, const m3d::Vec3& direction, float reach) {
  if (!map) return 0;
  const m3d::Vec3 dir = m3d::Normalize(direction);
  float d = 0;
  if (!map->RayTest(from, dir, reach, &d, nullptr, 0)) return 0;
  if (d >= kJumpableWallDistance) return -1;
  // A wall right ahead may be low: looking again from the top of a jump tells a wall the
  // unit can jump (clear up there) from one it must walk round (blocked again).
  const m3d::Vec3 high{from.x, from.y + jumpHeight, from.z};
  return map->RayTest(high, dir, reach, &d, nullptr, 0) ? -1 : 1;
}

int32_t C_AnimeChara::SightProbe(const m3d::Vec3& direction, float reach) {
  return ProbeFrom(position, direction, reach);
}

int32_t C_AnimeChara::LineOfSight(const m3d::Vec3& a, const m3d::Vec3& b) {
  return ProbeFrom(b, a - b, m3d::Length(a - b));
}
