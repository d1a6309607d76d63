// A unit's attacks: the timed phases of a normal attack, a combo step or a reserved
// skill, what a skill does when it goes off, the melee target test with its hit ids, and
// the nine projectiles with the trail emitters that follow them.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "chara3d/anime_chara.h"
#include "core/geometry_2d.h"
#include "core/geometry_3d.h"
#include "core/globals.h"
#include "core/random_source.h"
#include "core/text_helpers.h"
#include "save/skill_table.h"
#include "world3d/fx_pty.h"

namespace {

// The battle state in which ExecuteSkill calls ResumeFromSkillPause once a skill has gone off.
constexpr int32_t kBattleSkillPause = 6;
constexpr const char* kWindTrail = "EffectInit_Wind.lua";

Vec3f ToF(const m3d::Vec3& v) { return {v.x, v.y, v.z}; }
m3d::Vec3 ToM(const Vec3f& v) { return {v.x, v.y, v.z}; }

m3d::Vec3 TurnedXZ(const m3d::Vec3& v, float angle) {
  Vec3f f = ToF(v);
  RotateXZ(&f, &f, angle);
  return ToM(f);
}

// Sides 0 and 1 count as one camp, and a higher side matches itself alone: 0 and 1 give true, 2
// and 2 give true, 1 and 2 give false.
bool SameSide(int32_t a, int32_t b) { return a == b || (a >= 0 && a <= 1 && b >= 0 && b <= 1); }

// Null for a step outside the table, such as the -1 attackStep holds between attacks, so callers
// test the pointer before they read a time or a range.
const AttackRecord* RecordOf(const AttackRecord (&attacks)[kUnitAttackSteps], int32_t step) {
  return step >= 0 && step < kUnitAttackSteps ? &attacks[step] : nullptr;
}

const SkillEffect* EffectOf(int32_t skill) {
  if (skill < 0 || static_cast<size_t>(skill) >= g_SkillEffectTable.size()) return nullptr;
  return &g_SkillEffectTable[static_cast<size_t>(skill)];
}

// The pointer leads into g_SkillEffectTable itself and is null for a skill with no entry or an
// entry with no steps. AddBullet takes the trail's file name from this step and UpdateBullets its
// offset.
const SkillEffectStep* FirstEffectStep(int32_t skill) {
  const SkillEffect* e = EffectOf(skill);
  return e && !e->steps.empty() ? &e->steps.front() : nullptr;
}

// Copies a file name into a projectile's name field. A name that does not fit is left
// out rather than cut: a cut name would name some other file. The projectile then flies
// without its trail effect.
void SetEffectName(BulletSlot& b, const char* name) {
  // A null name counts as length 0. A name as long as the field is already too long, because the
  // closing zero needs a byte of its own.
  const size_t n = name ? std::strlen(name) : 0;
  if (n >= sizeof b.effectName) {
    b.effectName[0] = '\0';
    return;
  }
  std::memcpy(b.effectName, name, n);
  b.effectName[n] = '\0';
}

}  // namespace

// ---------------------------------------------------------------- the attack step machine

void C_AnimeChara::UpdateAttack(const PadInput& input, bool allowNew) {
  if (kind == -1) return;
  // The delay is set by SelectAnimation when a step with a defined effect starts. The effect goes
  // off once, in the update that brings the delay below 1; writing 0 then keeps this test false
  // until another step sets it.
  if (attackStep >= 0 && attackStep < kUnitAttackEffects && attackEffects[attackStep].defined && effectDelayMs > 0) {
    effectDelayMs -= g_FrameMs;
    if (effectDelayMs < 1) {
      if (scene)
        scene->SetEffectObjectAtChara(attackEffects[attackStep].file.c_str(), this, kind >= 1000 ? &scale : nullptr);
      effectDelayMs = 0;
    }
  }
  // A negative request means no attack is under way. SelectAnimation puts it back to -1 when the
  // last set of an attack has ended, and until then neither a button nor a reserved skill gets in.
  if (attackRequest < 0) {
    if (reservedSkill < 0) {
      // A held button starts nothing: the level has to go back to 0 first.
      if (ailment != 5 && ailment != 3 && input.button != 0 && lastInput.button == 0 && allowNew &&
          attackPhase == 0) {
        if (scene) scene->PlayBattleVoice(2, this);
        attackLatch = 0;
        // Buttons 1 to 5 become steps 0 to 4, and a value beyond 5 is taken as 5: button 2 gives
        // step 1, button 7 gives step 4.
        const int32_t d = std::clamp(input.button, 1, 5) - 1;
        attackRequest = attackStep = d;
        BeginAttackStep(d);
      }
    } else {
      if (reservedSkill < g_SkillCount) {
        if (const SkillRecord* s = FindSkill(reservedSkill)) {
          if (s->kind == 0) {
            if (reservedSkill <= 185 && scene) scene->PlayBattleVoice(3, this);
          } else if (s->kind == 4 || s->kind == 5) {
            PlayVoice(kVoiceSpecial);
          } else if (s->kind == 6) {
            if (scene) scene->PlayBattleVoice(6, this);
          } else if (s->kind >= 1 && s->kind <= 3) {
            if (scene) scene->PlayBattleVoice(4, this);
          }
        }
      }
      int32_t request = 0;
      StartSkill(reservedSkill, &request);
      // The old goals go, so the unit doesn't walk on toward an earlier point while the skill
      // winds up.
      pendingGoals.clear();
      pointGoal = 0;
      attackLatch = 0;
      reservedSkill = -1;
      // StartSkill has filled attacks[request - 1], so request 4 becomes step 3 and request 5 step
      // 4, and the phases below are timed by that same record.
      const int32_t e = std::clamp(request - 1, 0, 4);
      if ((e == 3 || e == 4) && scene) {
        const char* file = e == 3 ? "EffectInit_0002.lua" : "EffectInit_0003.lua";
        scene->SetEffectObject(file, position, 0.0f, nullptr);
        scene->SetEffectObject(file, position, 0.0f, nullptr);
      }
      attackRequest = attackStep = e;
      attackPhase = 1;
      phaseMs = attacks[e].timeStartToAttack;
    }
  }
  // The clock runs before the phases are looked at, so an attack begun above loses its first frame
  // at once. With 16 ms frames a wind-up of 100 ms ends on the seventh update at -12; the next
  // phase's time is assigned, not added, so that remainder is dropped. One call moves on by one
  // phase at most.
  if (phaseMs > 0) phaseMs -= g_FrameMs;
  if (attackPhase == 0) return;
  const AttackRecord* r = RecordOf(attacks, attackStep);
  // Phase 5 is let through without a record because it reads nothing from it; phases 1 to 4 use r
  // unchecked.
  if (!r && attackPhase != 5) {
    // A revive clears the step but not the phase; with no step there is no record to
    // time the phase by, and the attack is simply over.
    attackPhase = 0;
    phaseMs = 0;
    runningSkill = -1;
    return;
  }
  // After a skill on a friend the unit would still have that friend as its target. It drops it and
  // takes the spot it stands on as its hold point and its one goal. A target of another side is
  // kept.
  auto letGoOfFriend = [this] {
    if (!target || !SameSide(target->side, side)) return;
    target = nullptr;
    pendingGoals.clear();
    holdPoint = position;
    AddGoalPoint(position);
    pointGoal = 1;
    RequestRoute();
  };
  switch (attackPhase) {
    case 1:
      // Through the wind-up of a skill the unit keeps turning to its target, or to the aimed point
      // when it has none. Standing exactly on that point gives no direction, so the old facing
      // stays. The angle is measured from +z: an aim of (1, 0, 0) gives a quarter turn.
      if (runningSkill >= 0) {
        const m3d::Vec3 aim = (target ? target->position : aimPoint) - position;
        if (aim.x != 0 || aim.z != 0) {
          rotation.y = std::atan2(aim.x, aim.z);
          SetFacing(aim.x, aim.z);
        }
      }
      if (phaseMs <= 0) {
        attackPhase = 2;
        phaseMs = r->timeAttacking;
        // Phase and time are set before the skill goes off. A support, warp or summon skill clears
        // runningSkill in there, while a striking one leaves it set for FindMeleeTarget to read
        // during phase 2.
        if (runningSkill >= 0) ExecuteSkill(runningSkill);
        else if (r->farAttackType != -1) FireBullet(attackStep);
      }
      break;
    // Phase 3 is phase 2 after FindMeleeTarget has found its target. Both run on the same clock;
    // the difference is that phase 3 looks for no further target.
    case 2:
    case 3:
      if (phaseMs <= 0) {
        attackPhase = 4;
        phaseMs = r->timeMovableAfter;
      }
      break;
    case 4:
      if (phaseMs <= 0) {
        runningSkill = -1;
        attackPhase = 5;
        phaseMs = AdjustRecovery(r->timeAttackAfter);
        letGoOfFriend();
      }
      break;
    case 5:
      if (phaseMs <= 0) {
        runningSkill = -1;
        // Phase 0 is what a new button press waits for, along with a negative attackRequest.
        attackPhase = 0;
        phaseMs = 0;
        letGoOfFriend();
      }
      break;
    default:
      break;
  }
}

// Starts the wind-up of a step, both for a button press in UpdateAttack and for the combo steps
// SelectAnimation chains. A step without a record leaves the phase and its clock as they were.
void C_AnimeChara::BeginAttackStep(int32_t step) {
  const AttackRecord* r = RecordOf(attacks, step);
  if (!r) return;
  attackPhase = 1;
  phaseMs = r->timeStartToAttack;
}

// SelectAnimation calls this when the attack's last set has played to its end. It goes straight to
// recovery from whatever phase the clock had reached, so an attack whose animation is over can't
// strike any more.
void C_AnimeChara::FinishAttack(int32_t step) {
  const AttackRecord* r = RecordOf(attacks, step);
  if (!r) return;
  attackPhase = 5;
  phaseMs = AdjustRecovery(r->timeAttackAfter);
}

// The same sum FindMeleeTarget measures against, without the target's body range: 1.5 and 0.5 give
// 2.0. An index outside the table gives 0.
float C_AnimeChara::GetAttackReach(int32_t index) {
  const AttackRecord* r = RecordOf(attacks, index);
  return r ? r->distAttack + r->rangeAttack : 0.0f;
}

// ---------------------------------------------------------------- skills

void C_AnimeChara::StartSkill(int32_t skill, int32_t* outRequestKind) {
  // The kind is 0 until the skill has passed both checks below, so a caller can tell a refusal
  // from the 4 or 5 of a skill that started.
  if (outRequestKind) *outRequestKind = 0;
  skillBullet = -1;
  // Covers the wind-up; ExecuteSkill sets it back to 0 when the skill goes off.
  superArmourMs = 9999;
  const SkillRecord* s = FindSkill(skill);
  if (!s) return;
  // The learned list is asked about skills below g_SkillCount; a higher number starts without an
  // entry there.
  if (skill < g_SkillCount && std::none_of(learnedSkills.begin(), learnedSkills.end(), [skill](const AllySkillEntry& e) {
        return e.skill == skill && e.learned;
      }))
    return;
  // Kinds 0 and 4 borrow attacks[3] and the others attacks[4]. FindMeleeTarget turns down step 4,
  // so a heal or a guard never lands as a blow.
  const int32_t request = s->kind == 0 || s->kind == 4 ? 4 : 5;
  if (outRequestKind) *outRequestKind = request;
  AttackRecord& r = attacks[request - 1];
  // The dot of two unit vectors runs from -1 to 1, so this limit lets a target pass at any angle,
  // even behind the unit.
  r.dotAttack = -1.0f;
  r.distAttack = s->reach;
  // A negative radius marks a skill on a single target and becomes range 0. A radius of 0 still
  // counts as a range attack.
  r.rangeAttack = s->radius >= 0 ? s->radius : 0.0f;
  r.isRangeAttack = s->radius >= 0;
  runningSkill = skill;
  // The point the skill goes off at is the one aimed at as it starts.
  skillPoint = aimPoint;
  if (IsBulletSkill(skill)) {
    r.bulletSpeed = 0.15f;
    r.trackParam = 0.1f;
    r.farAttackType = 100;
    r.pierceChara = 1;
    r.pierceMap = 1;
    r.explodeAtPos = r.explodeAtChara = 0;
    r.hitChara = 1;
    r.hitAlly = 0;
    r.hitObj = 1;
    r.trackType = 0;
    // The flight ends at the skill's reach plus its radius: reach 6 and radius 1.5 give 7.5, which
    // takes 50 updates at speed 0.15 and frame factor 1.0.
    r.lifeDist = s->reach + r.rangeAttack;
    r.firstPos = {0, 0.5f, 0.5f};
    skillBullet = skill;
  } else {
    // The record is reused from skill to skill, so the projectile type an earlier one left here
    // has to go; -1 is also what FindMeleeTarget asks for.
    r.farAttackType = -1;
  }
}

void C_AnimeChara::ExecuteSkill(int32_t skill) {
  superArmourMs = 0;
  const SkillRecord* s = FindSkill(skill);
  if (!s) {
    runningSkill = -1;
    return;
  }
  // The cost is paid as the skill goes off, not when it starts, and stops at zero: 5 points less a
  // cost of 8 leave 0. Skills from g_SkillCount up cost nothing.
  if (skill < g_SkillCount) status.nowMP = std::max(0, status.nowMP - s->mpCost);
  // Null when there is no target or it isn't a C_AnimeChara. Guards and buffs need this type,
  // while Recover is called on the base class.
  auto* const helped = dynamic_cast<C_AnimeChara*>(skillTarget);
  auto support = [&](bool recovery, float share) {
    runningSkill = -1;
    // Mode 3 works on an area round the point fixed in StartSkill. Otherwise the skill needs a
    // target: a negative radius helps that unit alone, any other radius the area round it.
    if (s->targetMode == 3) {
      if (scene) {
        if (recovery) scene->RecoverInArea(this, skillPoint, s->statusKind, share, s->radius);
        else if (s->kind == 1) scene->ApplyGuardInArea(this, skillPoint, s->statusKind, s->statusValue, s->radius);
        else scene->ApplyBuffInArea(this, skillPoint, s->statusKind, s->statusValue, s->radius);
        scene->PlayBattleSE(3);
      }
    } else if (skillTarget) {
      if (s->radius < 0) {
        if (recovery) skillTarget->Recover(s->statusKind, share);
        else if (helped && s->kind == 1) helped->ApplyGuard(s->statusKind, s->statusValue);
        else if (helped) helped->ApplyItemBuff(s->statusKind, s->statusValue);
        if (scene) scene->StartEffectAtChara(8, skillTarget);
        if (helped && (!recovery || helped != this)) helped->PlayVoice(kVoiceSupported);
      } else if (scene) {
        const m3d::Vec3 centre = skillTarget->position;
        if (recovery) scene->RecoverInArea(this, centre, s->statusKind, share, s->radius);
        else if (s->kind == 1) scene->ApplyGuardInArea(this, centre, s->statusKind, s->statusValue, s->radius);
        else scene->ApplyBuffInArea(this, centre, s->statusKind, s->statusValue, s->radius);
      }
    }
    if (scene) scene->PlayBattleSE(3);
    skillTarget = nullptr;
    ChooseTarget(true, true, true, true);
  };
  switch (s->kind) {
    case 1:
    case 3:
      support(false, 0.0f);
      break;
    case 2:
      // Share of the recovery, capped at the whole: power 0.3 with bSplit 50 gives 0.3 + 0.1 =
      // 0.4.
      support(true, std::min(1.0f, s->power + status.bSplit * 0.002f));
      break;
    case 5:
      runningSkill = -1;
      StartWarp(skillPoint);
      break;
    case 6: {
      runningSkill = -1;
      const float angle = GetAngle2D(position.x, position.z, aimPoint.x, aimPoint.z);
      // The summon has half the caster's level, at least 1, plus a bonus cut to a whole number.
      // Level 20 with bSplit 50 gives 10, and 50 * 0.005 * 10 = 2.5 adds 2, so it comes at level
      // 12.
      const int32_t level = std::max(1, status.level / 2);
      const int32_t bonus = static_cast<int32_t>(status.bSplit * 0.005f * static_cast<float>(level));
      // The skill table names the summon by its power, 0..4 in the game's data.
      const int32_t power = std::clamp(TruncToIntRange(s->power), -100, 1000000);
      if (scene) {
        if (power == 4) {
          // This summon walks out from beside the caster to the point.
          const m3d::Vec3 at = position + m3d::Vec3{std::cos(angle) * 1.1f, 0, std::sin(angle) * 1.1f};
          if (C_BaseChara* u = scene->SummonChara(power + 100, at, angle, level + bonus)) {
            u->SetManual(1);
            // Earlier goals go first, so the aimed point is the one it walks to.
            u->pendingGoals.clear();
            u->AddGoalPoint(aimPoint);
            u->pointGoal = 1;
            u->target = nullptr;
            u->RequestRoute();
          }
        } else {
          scene->SummonChara(power + 100, aimPoint, angle, level + bonus);
        }
      }
      ChooseTarget(true, false, false, true);
      break;
    }
    // Striking skills only show their effects here. The damage comes later, through
    // FindMeleeTarget in phase 2 or through the projectile, which is why runningSkill isn't
    // cleared.
    default: {
      if (scene) scene->PlayBattleSE(2);
      const m3d::Vec3* atTarget = target ? &target->position : nullptr;
      if (s->radius < 0) {
        PlaySkillEffects(skill, atTarget ? atTarget : &aimPoint);
      } else {
        // An area skill aimed at a point shows there; one aimed at a unit shows nothing when the
        // target is gone. The single-target case above falls back to the aimed point instead.
        const m3d::Vec3* at = s->targetMode == 3 ? &aimPoint : atTarget;
        if (at) PlaySkillEffects(skill, at);
        if (IsBulletSkill(skill)) FireBullet(3);
      }
      ChooseTarget(true, false, false, true);
      break;
    }
  }
  if (scene && scene->GetBattleState() == kBattleSkillPause) scene->ResumeFromSkillPause();
}

void C_AnimeChara::PlaySkillEffects(int32_t skill, const m3d::Vec3* centre) {
  const SkillEffect* e = EffectOf(skill);
  if (!e || !scene) return;
  for (const SkillEffectStep& step : e->steps) {
    // A centre handed in overrides the step's own atTarget choice; without one, the step picks the
    // target, if there is one, or the aimed point.
    const m3d::Vec3 at = centre ? *centre : step.atTarget && target ? target->position : aimPoint;
    if (step.effectNumber < 0) {
      // The step's three numbers are an offset from the point (the data's own name for
      // them); handed on as the placement's scale, a zero component would flatten the
      // effect out of sight.
      const m3d::Vec3 shifted{at.x + step.offsetX, at.y + step.offsetY, at.z + step.offsetZ};
      scene->SetEffectObject(step.fileName, shifted, 0.0f, nullptr);
    } else {
      scene->StartEffectAtPos(step.effectNumber, at);
    }
  }
}

void PlaceObjectAtCharaPoint(C_BaseChara* object, const C_AnimeChara* unit) {
  if (!object || !unit) return;
  // All three positions are set alike, so the object shows no movement from where it stood before.
  object->position = object->previousPosition = object->olderPosition = unit->skillPoint;
}

// ---------------------------------------------------------------- melee hits

int32_t C_AnimeChara::HitId() const {
  // The step sits in the top byte above the unit's number: number 5 at step 2 gives 0x02000005.
  // Each combo step so has an id of its own and can hit a unit the step before has already hit.
  return static_cast<int32_t>(static_cast<uint32_t>(Number()) | static_cast<uint32_t>(attackStep) << 24);
}

// Returns 0 for no hit, 1 for a unit written to outTarget, and 2 for a skill that strikes an area
// round a point. With 2, outTarget isn't written and the phase stays at 2.
int32_t C_AnimeChara::FindMeleeTarget(const CharaList* listA, const CharaList* listB, C_BaseChara** outTarget,
                                      uint8_t* outIsRange, float* outRange) {
  if (attackPhase != 2 || attackStep < 0 || attackStep >= 4) return 0;
  const AttackRecord& r = attacks[attackStep];
  if (r.farAttackType != -1) return 0;
  if (const SkillRecord* s = runningSkill >= 0 ? FindSkill(runningSkill) : nullptr) {
    if ((s->kind == 0 || s->kind == 4) && s->targetMode == 3) {
      if (outIsRange) *outIsRange = 1;
      if (outRange) *outRange = s->radius;
      return 2;
    }
  }
  C_BaseChara* candidate = target;
  if (!candidate && autoTarget) {
    // The steered unit swings at whoever stands nearest in front of it.
    float best = r.distAttack;
    for (const CharaList* list : {listA, listB}) {
      if (!list) continue;
      for (C_BaseChara* u : *list) {
        if (!u || !u->inUse || u == target || u->life <= 0) continue;
        const m3d::Vec3 d = u->position - position;
        const float dist = m3d::Length(d);
        // The limit shrinks to each unit found, so the nearest wins. A distance of 0 is turned
        // away before the division by it. A dotAttack of 0.5 accepts units within 60 degrees of
        // the facing.
        if (dist >= best || dist <= 0 || m3d::Dot(facing, d * (1.0f / dist)) < r.dotAttack) continue;
        best = dist;
        candidate = u;
      }
    }
  }
  if (!candidate || candidate->kind == 10001) return 0;
  const int32_t h = HitId();
  const auto* unit = dynamic_cast<const C_AnimeChara*>(candidate);
  // The same swing doesn't strike again while the unit is still staggering.
  if (h == lastHitId && unit && unit->staggerMs > 0) return 0;
  const m3d::Vec3 d = candidate->position - position;
  const float dist = m3d::Length(d);
  attackDir = m3d::Normalize(d);
  // Distance is measured to the edge of the body. With a reach of 1.5 + 0.5 and a body range of
  // 0.4, a centre 2.3 away counts as 1.9 and is hit; one 2.5 away counts as 2.1 and is missed.
  if (r.distAttack + r.rangeAttack < dist - candidate->bodyRange || candidate->life <= 0 ||
      m3d::Dot(facing, attackDir) < r.dotAttack)
    return 0;
  if (outTarget) *outTarget = candidate;
  lastHitId = h;
  // Ends the search for this swing, while the phase clock runs on.
  attackPhase = 3;
  if (outIsRange) *outIsRange = r.isRangeAttack;
  if (outRange) *outRange = r.rangeAttack;
  if (kind == 5 && scene) {
    const m3d::Vec3 size{2 * r.rangeAttack, 1, 2 * r.rangeAttack};
    scene->SetEffectObjectAtChara("EffectInit_0001.lua", candidate, &size);
  }
  return 1;
}

bool C_AnimeChara::AcceptHit(int32_t hitId) { return RegisterHitId(hitId); }

// Kept by the unit being struck: the first call with an id records it and returns true, later ones
// return false until ClearHitIds.
bool C_AnimeChara::RegisterHitId(int32_t hitId) {
  if (std::find(hitIds.begin(), hitIds.end(), hitId) != hitIds.end()) return false;
  hitIds.push_back(hitId);
  return true;
}

void C_AnimeChara::AddHitId(int32_t hitId) { hitIds.push_back(hitId); }

void C_AnimeChara::ClearHitIds() {
  hitIds.clear();
  lastHitId = 0;
}

// ---------------------------------------------------------------- projectiles

void C_AnimeChara::FireBullet(int32_t step) {
  const AttackRecord* r = RecordOf(attacks, step);
  if (!r || r->farAttackType == -1) return;
  BulletSlot b;
  b.type = r->farAttackType;
  b.trackType = r->trackType;
  // The record's offset is in the unit's own axes, so it is turned with the unit before it is
  // added.
  b.position = b.prevPosition = position + TurnedXZ(r->firstPos, -rotation.y);
  b.speed = r->bulletSpeed;
  b.lifeDist = r->lifeDist;
  b.travelled = 0;
  b.radius = r->rangeAttack;
  b.trackParam = r->trackParam;
  int32_t cond = -1, rate = 0;
  // Power and ailment are taken at the moment of firing and travel with the projectile. Both
  // ailment numbers are narrowed to 8 bits, so they have to stay within -128 to 127.
  b.power = GetAttackPower(&cond, &rate);
  b.ailment = static_cast<int8_t>(cond);
  b.ailmentRate = static_cast<int8_t>(rate);
  b.pierceChara = r->pierceChara;
  b.pierceMap = r->pierceMap;
  b.explodeAtPos = r->explodeAtPos;
  b.explodeAtChara = r->explodeAtChara;
  b.hitChara = r->hitChara;
  b.hitAlly = r->hitAlly;
  b.hitObj = r->hitObj;
  b.homingTarget = nullptr;
  b.alive = 1;
  if (b.trackType == 2) {
    // A fan of five that home in on the target.
    b.homingTarget = target;
    // In radians, so the outer two leave about 80 degrees to either side. Each takes a slot of its
    // own, and those that find none free are dropped.
    for (float turn : {0.0f, 0.7f, -0.7f, 1.4f, -1.4f}) {
      b.direction = TurnedXZ(facing, turn);
      AddBullet(b);
    }
    return;
  }
  b.direction = b.trackType == 4 ? TurnedXZ(facing, 1.5707964f) : facing;
  AddBullet(b);
}

// Copies the template into the first free slot, or returns null when every slot is in flight.
BulletSlot* C_AnimeChara::AddBullet(const BulletSlot& bulletTemplate) {
  int32_t k = 0;
  while (k < kUnitBullets && bullets[k].alive) ++k;
  if (k == kUnitBullets) return nullptr;
  BulletSlot& b = bullets[k];
  b = bulletTemplate;
  b.skill = -1;
  const int16_t type = b.type;
  // A slot is free as soon as its projectile ends, while its old trail may still be running out,
  // so that trail is stopped before the emitter is used again.
  if ((type >= 1 && type <= 5) || type == 100) StopTrail(k);
  if (type >= 1 && type <= 4) {
    // Types 1 to 4 give particle types 13 to 16.
    StartTrail(k, type == 4 ? 16 : type + 12, b.position);
  } else if (type == 5) {
    SetEffectName(b, kWindTrail);
  } else if (type == 100) {
    b.skill = skillBullet;
    if (skillBullet == -1) {
      SetEffectName(b, kWindTrail);
    } else {
      const SkillEffectStep* first = FirstEffectStep(skillBullet);
      SetEffectName(b, first ? first->fileName : "");
    }
  }
  b.alive = 1;
  return &b;
}

void C_AnimeChara::EndBullet(int32_t k) {
  bullets[k].alive = 0;
  FinishTrail(k);
}

void C_AnimeChara::UpdateBullets() {
  const float ff = g_FrameFactor;
  for (int32_t k = 0; k < kUnitBullets; ++k) {
    BulletSlot& b = bullets[k];
    if (!b.alive || b.type == -1) continue;
    // A lifeDist of 0 or less sets no limit. For track type 3 it is a time in milliseconds: 2000
    // lasts 125 updates of 16 ms. For the others it is a distance, tested before the move, so a
    // projectile that reached its end last update has had that frame to hit.
    if (b.lifeDist > 0) {
      if (b.trackType == 3) {
        b.lifeDist -= static_cast<float>(g_FrameMs);
        if (b.lifeDist <= 0) {
          EndBullet(k);
          continue;
        }
      } else if (b.travelled >= b.lifeDist) {
        EndBullet(k);
        continue;
      }
    }
    if ((b.type == 5 || b.type == 100) && g_IdleLoopCount % 4 == 0 && scene && b.effectName[0]) {
      if (b.type == 5) {
        scene->SetEffectObject(b.effectName, b.position, 0.0f, nullptr);
      } else {
        const float angle = RandRangeF(0.0f, 6.2831855f);
        const SkillEffectStep* first = FirstEffectStep(b.skill);
        // The first step's offset moves the trail's point, as it moves a skill step's.
        const m3d::Vec3 offset = first ? m3d::Vec3{first->offsetX, first->offsetY, first->offsetZ} : m3d::Vec3{};
        const m3d::Vec3 at{b.position.x + offset.x, b.position.y + offset.y, b.position.z + offset.z};
        scene->SetEffectObject(b.effectName, at, angle, nullptr);
      }
    }
    // Kept for the sweep in BulletTouches, which needs both ends of this move.
    b.prevPosition = b.position;
    const float step = b.speed * ff;
    b.position += b.direction * step;
    b.travelled += step;
    if (b.lifeDist > 0 && b.trackType != 3 && b.travelled > b.lifeDist) {
      // It ends exactly where its range does, and can still hit there.
      b.position -= b.direction * (b.travelled - b.lifeDist);
      b.travelled = b.lifeDist;
    }
    // The turn comes after the move and so takes effect in the next update. Types 3 and 4 keep
    // circling: 0.1 radians an update closes a circle in about 63.
    switch (b.trackType) {
      case 1:
        b.direction.y -= ff * b.trackParam;
        break;
      case 2:
        if (b.homingTarget) TurnVectorToward(b.homingTarget->position - b.position, b.direction, ff * b.trackParam, b.direction);
        break;
      case 3:
      case 4:
        b.direction = TurnedXZ(b.direction, ff * b.trackParam);
        break;
      default:
        break;
    }
    if (TrailActive(k)) MoveTrail(k, b.position);
    if (!b.pierceMap && map && map->GetWallAt(b.position) > 0) EndBullet(k);
  }
}

bool C_AnimeChara::BulletTouches(const BulletSlot& b, const C_BaseChara& u) const {
  // A rough box on x and z that spares distant units the exact tests. Radius 0.5, body range 0.4
  // and speed 0.15 give 1.55.
  const float reach = 2 * b.radius + u.bodyRange + b.speed;
  if (std::max(std::fabs(u.position.z - b.position.z), std::fabs(u.position.x - b.position.x)) > reach) return false;
  if (m3d::Length(u.position - b.position) <= u.bodyRange + b.radius) return true;
  // A fast projectile can pass through a unit between two frames.
  return u.SweptHitTest(b.prevPosition, b.position, b.radius);
}

void C_AnimeChara::BulletHitCheck() {
  for (int32_t k = 0; k < kUnitBullets; ++k) {
    BulletSlot& b = bullets[k];
    if (!b.alive || b.type == -1) continue;
    // The slot, counted from 1, fills the top four bits, the step the next four and the unit's
    // number the rest: number 5, step 3, slot 0 give 0x13000005. Two projectiles of one step so
    // have different ids and can both hit the same unit.
    const int32_t h = static_cast<int32_t>((static_cast<uint32_t>(Number()) & 0xFFFFFFu) |
                                           (static_cast<uint32_t>(attackStep) & 15u) << 24 |
                                           static_cast<uint32_t>(k + 1) << 28);
    auto strike = [&](const CharaList* list, bool objects) {
      if (!list) return;
      for (C_BaseChara* u : *list) {
        if (!b.alive) return;
        // AcceptHit has to come last because it records the id: asked before the touch test, it
        // would mark a unit the projectile hasn't reached yet, and the real hit would then be
        // refused.
        if (!u || u == this || u->kind == -1 || !BulletTouches(b, *u) || !u->AcceptHit(h)) continue;
        if (!scene) continue;
        if (objects) {
          scene->HitEffect(u, b.power);
        } else {
          scene->ApplyHit(this, u, b.power, b.ailment, b.ailmentRate);
          // Ending the projectile clears alive, which stops the loop at the next unit and the
          // lists after it. Objects don't end it, whatever pierceChara says.
          if (!b.pierceChara) EndBullet(k);
        }
      }
    };
    if (b.hitChara) strike(opponentsA, false);
    // Sides 0 and 1 are one camp, as in SameSide, and are both asked for as side 0.
    if (b.hitAlly && b.alive && scene) strike(scene->UnitsOfSide(side <= 1 ? 0 : side), false);
    if (b.hitObj && b.alive && scene) strike(scene->UnitsOfSide(3), true);
  }
}

// ---------------------------------------------------------------- trails

void C_AnimeChara::StopTrail(int32_t k) {
  // Stops the emitter outright for the slot's next use, where FinishTrail lets it run out.
  if (emitters[k]) StopFxEmitter(emitters[k]);
}

void C_AnimeChara::StartTrail(int32_t k, int32_t particleType, const m3d::Vec3& at) {
  C_FxPty* e = emitters[k];
  if (!e) return;
  StartFxEmitter(e, particleType);
  PlaceFxEmitter(e, at, m3d::Mat4{});
  e->attachedUnit = nullptr;
}

// The trail runs out by itself once its emitter stops rebirthing.
void C_AnimeChara::FinishTrail(int32_t k) {
  if (emitters[k]) emitters[k]->finishing = 1;
}

bool C_AnimeChara::TrailActive(int32_t k) const { return emitters[k] && emitters[k]->active; }

// Uses the emitter without a null test, so TrailActive has to be asked first, as UpdateBullets
// does.
void C_AnimeChara::MoveTrail(int32_t k, const m3d::Vec3& at) {
  emitters[k]->position = at;
  UpdateFxEmitter(emitters[k]);
}

void C_AnimeChara::UpdateAttachedEffects() {
  for (int32_t k = 0; k < kUnitBullets; ++k)
    if (bullets[k].alive && bullets[k].type != -1 && TrailActive(k)) UpdateFxEmitter(emitters[k]);
}

void C_AnimeChara::DrawAttachedEffects(fx::Effect* effect) {
  for (int32_t k = 0; k < kUnitBullets; ++k)
    if (bullets[k].alive && bullets[k].type != -1 && TrailActive(k)) DrawFxEmitterWithEffect(emitters[k], effect);
}
