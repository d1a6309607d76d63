// The numbers of a unit's combat: attack power and defence, taking damage, the seven
// ailments, timed buffs, guards and barriers, recovery, the unit's own level-up, skill
// point regeneration, the skill list and the hold of three enemies on a party member.
//
// Real arithmetic is single precision like the rest of the battle, except where a
// duration is formed from a float constant: there the product is taken in double, so
// that quickness and spirit give the round periods the data is tuned for (spirit 20
// regenerates every 9000 ms, not every 8999).
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "chara3d/anime_chara.h"
#include "core/globals.h"
#include "core/random_source.h"
#include "core/text_helpers.h"
#include "save/skill_table.h"

int32_t g_VoiceSetTable[kAllyCount] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};

namespace {

constexpr int32_t kAilmentMs = 30000;
constexpr int32_t kHardened = 3;  // stops the unit and takes no damage; a second one kills
constexpr int32_t kSealed = 4;
constexpr int32_t kQuickened = 5;
constexpr int32_t kProtected = 6;
constexpr int32_t kBattleRunning = 2;

// Character files set the stats and Life directly, so a number from them may be anything:
// every truncation and sum is kept inside the int range.
int32_t Trunc(double v) { return TruncToIntRange(v); }
int32_t Sum(int64_t a, int64_t b) { return TruncToIntRange(static_cast<double>(a + b)); }

// A percent roll 0..99.
int32_t Roll100() { return RandInt(100); }

bool InList(const std::vector<AllySkillEntry>& list, int32_t skill, bool learnedOnly) {
  for (const AllySkillEntry& e : list)
    if (e.skill == skill && (!learnedOnly || e.learned)) return true;
  return false;
}

void EndSlot(BuffSlot& s) { s = BuffSlot{}; }

void SetSlot(BuffSlot& s, float value, int32_t ms) {
  s.active = 1;
  s.value = value;
  s.ms = ms;
}

}  // namespace

// ---------------------------------------------------------------- attack and defence

int32_t C_AnimeChara::GetAttackPower(int32_t* outAilment, int32_t* outRate) {
  int32_t cond = -1, rate = 0;
  float p = status.bPower;
  auto stepCondition = [&](const AttackRecord& r) {
    if (r.condState >= 0 && r.condRate > 0) {
      cond = r.condState;
      rate = r.condRate;
    }
  };
  switch (attackStep) {
    case 1:
      p *= 1.2f;
      stepCondition(attacks[1]);
      break;
    case 2:
      p *= 1.5f;
      stepCondition(attacks[2]);
      break;
    case 3:
    case 4:
      // A skill number outside the table counts as no running skill.
      if (const SkillRecord* s = runningSkill >= 0 ? FindSkill(runningSkill) : nullptr) {
        if (s->kind == 0 || s->kind == 4) p = s->power + s->powerRate * status.bPower;
        if (s->statusKind >= 0) {
          cond = s->statusKind;
          rate = std::min(100, s->statusValue + static_cast<int32_t>(0.2f * status.bSplit));
        }
      }
      break;
    default:
      stepCondition(attacks[0]);
      break;
  }
  p *= 2.0f;
  if (ailment == 1) p -= 0.3f * p;
  if (ailment == 2) p -= 0.2f * p;
  if (buffs[0].active) p += buffs[0].value * p;
  if (doubleDamageCount > 0) {
    --doubleDamageCount;
    p *= 2.0f;
  }
  if (outAilment) *outAilment = cond;
  if (outRate) *outRate = rate;
  return Trunc(p);
}

int32_t C_AnimeChara::GetDefence() {
  float d = status.bDefense;
  if (ailment == 0) d -= 0.3f * d;
  if (ailment == 2) d -= 0.2f * d;
  if (buffs[1].active) d += buffs[1].value * d;
  if (stateKind == kQuickened) d += 0.2f * d;
  return Trunc(d);
}

int32_t C_AnimeChara::AdjustRecovery(int32_t ms) {
  const double q = static_cast<double>(status.bQuickness) * static_cast<double>(0.01f) * static_cast<double>(0.5f);
  int32_t t = Trunc(ms - ms * q);
  if (ailment == 2) t = Trunc(t + t * static_cast<double>(0.2f));
  if (stateKind == kQuickened) t = Trunc(t - t * static_cast<double>(0.2f));
  return t;
}

// ---------------------------------------------------------------- damage

m3d::Vec3 C_AnimeChara::KnockbackFrom(const C_BaseChara* attacker) const {
  if (!attacker) return {};
  const float k = std::max(0.0f, attacker->knockGiven - knockTaken);
  return m3d::Normalize(position - attacker->position) * k;
}

int32_t C_AnimeChara::TakeDamage(C_BaseChara* attacker, int32_t amount, int32_t flags) {
  return TakeHit(KnockbackFrom(attacker), amount, flags);
}

int32_t C_AnimeChara::TakeHit(const m3d::Vec3& impulse, int32_t amount, int32_t flags) {
  const bool forced = flags & kHitForced;
  if (damagedThisFrame && !(flags & kHitThroughFrameRule)) return life;
  damagedThisFrame = 1;
  if ((superArmourMs > 0 && !forced) || ailment == kHardened) return life;
  AddKnockback(impulse);
  staggerMs = maxDmgTime;
  attackRequest = attackStep = -1;
  attackPhase = phaseMs = 0;
  attackLatch = 0;
  effectDelayMs = 0;

  int32_t damage = std::max(1, Sum(amount, -static_cast<int64_t>(GetDefence())));
  if (scene) scene->PlayBattleSE(1);
  if (guardCut.active) damage = Trunc(damage - damage * guardCut.value);
  if (barrier.active) {
    // The barrier takes the whole hit, however little of it is left.
    barrier.value -= static_cast<float>(damage);
    if (barrier.value <= 0) EndSlot(barrier);
    return life;
  }
  ShowNumber(damage, side == 0 || side == 1 ? 0 : side == 2 ? 1 : 2);
  life = Sum(life, -static_cast<int64_t>(damage));
  if (life > 0) {
    // Life at most a fifth of the maximum makes the weaker cry.
    PlayVoice(static_cast<int64_t>(life) * 5 > maxLife ? kVoiceHit : kVoiceHitLow);
    staggerMs = maxDmgTime;
    return life;
  }
  if (manual) {
    // A self-destructing unit swings its first attack once as it goes, so a projectile
    // it carries flies, and bursts.
    attackRequest = attackStep = 0;
    attackPhase = 1;
    phaseMs = 0;
    PadInput swing;
    swing.button = 1;
    UpdateAttack(swing, false);
    SetManual(0);
    if (scene) {
      scene->PlayBattleSE(4);
      scene->BurstEffect(position, attacks[0].rangeAttack);
    }
  }
  PlayVoice(forced ? kVoiceKnockedDownForced : kVoiceKnockedDown);
  routeState = kRouteIdle;
  staggerMs = maxDmgTime / 2;
  return life;
}

// ---------------------------------------------------------------- ailments

bool C_AnimeChara::TryInflictStatus(int32_t newAilment, int32_t rate) {
  if (!(ailment == -1 || (ailment == kHardened && newAilment == kHardened))) return false;
  const int32_t resistances[7] = {status.bEnFire, status.bEnIce,  status.bEnGrv, status.bEnHard,
                                  status.bEnSeal, status.bEnLess, status.bEnStop};
  int32_t res = newAilment >= 0 && newAilment <= 6 ? resistances[newAilment] : 0;
  if (stateKind == kProtected) res = std::max(res, static_cast<int32_t>(stateValue));
  const int32_t chance = static_cast<int32_t>(std::clamp<int64_t>(static_cast<int64_t>(rate) - res - 1, 0, 100));
  if (chance < RandInt(101)) return false;
  if (ailment == kHardened) {
    // The second hardening kills. The hit comes in the frame of the blow that carried it,
    // which has already marked the unit hit, and the unit may wear super armour: forced
    // through both, or the kill would be reported and never happen.
    ailment = -1;
    ailmentMs = 0;
    TakeHit({}, 9999, kHitForced | kHitThroughFrameRule);
    return true;
  }
  ailment = newAilment;
  ailmentMs = kAilmentMs;
  if (newAilment == kHardened || newAilment == 6) {
    // Rooted to the spot: it keeps its place as its goal, so the route does not carry it on.
    speed = 0;
    pendingGoals.clear();
    holdPoint = position;
    AddGoalPoint(position);
    pointGoal = 1;
    target = nullptr;
    RequestRoute();
  }
  return true;
}

void C_AnimeChara::UpdateAilment() {
  if (ailment < 0 || !scene || scene->GetBattleState() != kBattleRunning) return;
  const int32_t before = ailmentMs;
  ailmentMs -= g_FrameMs;
  const int32_t after = ailmentMs;
  if (ailmentMs <= 0) {
    ailment = -1;
    return;
  }
  if (ailment != 0 && ailment != 1) return;
  // A tick of 0 or less (a settings file may set one) would divide by zero: no damage.
  const int32_t tick = scene->SlipDamageTickMs();
  if (tick <= 0) return;
  if (after < kAilmentMs - g_FrameMs && before % tick < after % tick) TakeHit({}, 1, kHitForced);
}

void C_AnimeChara::UpdateBuffs() {
  auto tick = [](BuffSlot& s) {
    if (!s.active) return;
    s.ms -= g_FrameMs;
    if (s.ms <= 0) EndSlot(s);
  };
  for (BuffSlot& s : buffs) tick(s);
  tick(guardCut);
  tick(barrier);
  if (stateKind != -1) {
    stateMs -= g_FrameMs;
    if (stateMs <= 0) {
      stateKind = -1;
      stateMs = 0;
    }
  }
}

void C_AnimeChara::ClearBuffs() {
  for (BuffSlot& s : buffs) EndSlot(s);
  doubleDamageCount = 0;
  ailment = -1;
  ailmentMs = 0;
  stateKind = -1;
  stateMs = 0;
  if (ailmentEffect != -1) {
    if (scene) scene->DeleteEffectObject(ailmentEffect);
    ailmentEffect = -1;
  }
}

// ---------------------------------------------------------------- buffs and guards

bool C_AnimeChara::ApplyItemBuff(int32_t buffKind, int32_t grade) {
  const int32_t g = std::clamp(grade, 1, 3);
  if (buffKind >= 0 && buffKind <= 4) {
    SetSlot(buffs[buffKind], g == 1 ? 0.1f : 0.2f, g == 1 ? 300000 : 180000);
  } else if (buffKind == 5) {
    for (BuffSlot& s : buffs) SetSlot(s, g == 1 ? 0.1f : 0.2f, g == 1 ? 240000 : 120000);
  } else if (buffKind == 6) {
    if (stateKind != kProtected) {
      static constexpr int32_t kFloor[3] = {33, 66, 99}, kMs[3] = {300000, 240000, 180000};
      stateKind = kProtected;
      stateValue = static_cast<float>(kFloor[g - 1]);
      stateMs = kMs[g - 1];
    }
  } else if (buffKind == 7) {
    doubleDamageCount = 1;
  } else if (buffKind == 8) {
    // Strength for frailty: the odd slots gain what the even ones lose.
    static constexpr float kSwing[3] = {0.2f, 0.3f, 0.4f};
    static constexpr int32_t kMs[3] = {300000, 240000, 180000};
    for (int i = 0; i < kUnitBuffs; ++i) SetSlot(buffs[i], i % 2 ? -kSwing[g - 1] : kSwing[g - 1], kMs[g - 1]);
  }
  stateMs = static_cast<int32_t>(status.bSplit * 0.002f + static_cast<float>(stateMs));
  return true;
}

bool C_AnimeChara::ApplyGuard(int32_t mode, int32_t guardKind) {
  if (mode == 0) {
    static constexpr float kCut[10] = {-1, 0.1f, 0.25f, 0.5f, 0.05f, 0.15f, 0.3f, 0.1f, 0.25f, 0.5f};
    if (guardKind >= 1 && guardKind <= 9) guardCut.value = kCut[guardKind];
    guardCut.active = 1;
    guardCut.ms = static_cast<int32_t>(status.bSplit * 0.002f + 180000.0f);
  } else if (mode == 1) {
    static constexpr float kPoints[7] = {-1, 50, 150, 300, 30, 100, 200};
    if (guardKind >= 1 && guardKind <= 6) barrier.value = kPoints[guardKind];
    barrier.active = 1;
    barrier.ms = static_cast<int32_t>(status.bSplit * 0.002f + 60000.0f);
  }
  return true;
}

// ---------------------------------------------------------------- recovery

void C_AnimeChara::Recover(int32_t flags, float share) {
  bool revived = false;
  if ((flags & 8) && side == 0 && scene) {
    // The revival succeeds exactly when it brings a unit at 0 Life back.
    const int32_t before = life;
    scene->ReviveChara(this, share);
    revived = before <= 0 && life > 0;
  }
  if (flags & 4) {
    ailment = -1;
    ailmentMs = 0;
  }
  if (ailment == kHardened) return;
  if (flags & 2) status.nowMP = std::min(status.maxMP, Sum(status.nowMP, Trunc(share * status.maxMP)));
  if ((flags & 1) && !revived) {
    const int32_t before = life;
    AddLifeRatio(share);
    ShowNumber(Sum(life, -static_cast<int64_t>(before)), 3);
  }
}

void C_AnimeChara::AddLifeRatio(float ratio) {
  if (life <= 0) return;
  life = std::min(maxLife, Sum(life, Trunc(static_cast<float>(maxLife) * ratio)));
}

void C_AnimeChara::SetLifeRatio(float ratio) {
  life = Trunc(static_cast<float>(maxLife) * ratio);
  attackRequest = attackStep = -1;
  attackLatch = 0;
  down = 0;
  staggerMs = 0;
  animFinished = 0;
  animRestart = 1;
}

bool C_AnimeChara::HasCondition(int32_t flags) {
  if (flags & 8) {
    const bool isDown = side == 0 ? scene && scene->IsDowned(this) : life < 1;
    if (isDown) return true;
  }
  if ((flags & 4) && ailment >= 0) return true;
  if ((flags & 2) && status.nowMP < status.maxMP) return true;
  return (flags & 1) && life > 0 && life < maxLife;
}

// ---------------------------------------------------------------- growth

void C_AnimeChara::LevelUp() {
  // Held to the int range on the way: a character file may start a unit anywhere, and
  // the points have no cap of their own.
  status.level = Sum(status.level, 1);
  maxLife = Sum(maxLife, RandRangeInt(growth.lifeAddMax, growth.lifeAddMin));
  status.maxMP = Sum(status.maxMP, RandRangeInt(growth.mpAddMax, growth.mpAddMin));
  status.maxExp = Sum(status.maxExp, RandRangeInt(growth.expAddMax, growth.expAddMin));
  status.nowExp = status.maxExp;
  AddStatGains(status, growth);
  CapLevelAndStats(status);
  // Unlike a party member's, the points have no cap here and nothing is refilled.
  if (maxLife > kMaxAllyPoints) maxLife = kMaxAllyPoints;
}

void C_AnimeChara::RegenerateMP(int32_t previousTotalMs, int32_t currentTotalMs) {
  if (!scene || scene->GetBattleState() != kBattleRunning) return;
  const double period =
      (1.0 - static_cast<double>(status.bSplit) * static_cast<double>(0.005f)) * 10000.0;
  // Spirit of 200 or more leaves no period to divide by: no regeneration at all.
  const int32_t ms = Trunc(period);
  if (ms < 1) return;
  if (previousTotalMs / ms >= currentTotalMs / ms) return;
  if (!inUse || kind >= 100 || down || ailment == kHardened) return;
  status.nowMP = std::min(status.maxMP, Sum(status.nowMP, 1));
}

// ---------------------------------------------------------------- skills

bool C_AnimeChara::ReserveSkill(int32_t skill) {
  if (reservedSkill != -1 || attackStep >= 3 || ailment == kHardened || ailment == kSealed) return false;
  const SkillRecord* s = FindSkill(skill);
  if (!s) return false;
  if (skill < g_SkillCount && !InList(learnedSkills, skill, true)) return false;
  if (s->mpCost > status.nowMP) return false;
  reservedSkill = skill;
  return true;
}

int32_t C_AnimeChara::GetUsableSkill(int32_t n) {
  if (n < 0 || n > static_cast<int32_t>(learnedSkills.size())) return -1;
  int32_t seen = 0;
  for (const AllySkillEntry& e : learnedSkills) {
    if (!e.learned) continue;
    const SkillRecord* s = FindSkill(e.skill);
    if (!s || s->kind == 7) continue;
    if (seen++ == n) return e.skill;
  }
  return -1;
}

bool C_AnimeChara::HasSkill185() { return InList(learnedSkills, 185, true); }

bool C_AnimeChara::EquipSkill(int32_t slot, int32_t skill) {
  if (slot < 0 || slot >= 3 || !InList(learnedSkills, skill, true)) return false;
  shortcuts[slot] = skill;
  int16_t* scut[3] = {&status.scut01, &status.scut02, &status.scut03};
  *scut[slot] = static_cast<int16_t>(skill);
  return true;
}

void C_AnimeChara::SetSkills(const std::vector<AllySkillEntry>& skills) {
  learnedSkills.clear();
  specialSkills.clear();
  for (const AllySkillEntry& e : skills) (e.skill >= g_SkillCount ? specialSkills : learnedSkills).push_back(e);
  // The two combo items lengthen the unit's combo; the longer one wins.
  for (auto it = learnedSkills.rbegin(); it != learnedSkills.rend(); ++it) {
    if (!it->learned) continue;
    const SkillRecord* s = FindSkill(it->skill);
    if (!s || s->kind != 7) continue;
    if (s->number == 160) comboLevel = std::max(comboLevel, 2);
    else if (s->number == 161) comboLevel = std::max(comboLevel, 3);
  }
}

void C_AnimeChara::SaveStatus(CharaStatus* out) {
  if (!out) return;
  *out = status;
  out->nowHP = life;
  out->maxHP = maxLife;
}

void C_AnimeChara::LoadStatus(const CharaStatus& in) {
  status.Assign(in);
  life = in.nowHP;
  maxLife = in.maxHP;
  EquipSkill(0, in.scut01);
  EquipSkill(1, in.scut02);
  EquipSkill(2, in.scut03);
}

// ---------------------------------------------------------------- holds

int32_t C_AnimeChara::AddHolder(C_AnimeChara* holder, C_AnimeChara* held) {
  if (!holder || !held) return 0;
  if (held->holderCount < 0) held->holderCount = 0;
  if (held->holdState == 2 || held->holderCount >= kUnitHolders) return 0;
  for (int32_t i = 0; i < held->holderCount; ++i)
    if (held->holders[i] == holder) return 0;
  held->holders[held->holderCount++] = holder;
  if (held->holderCount < kUnitHolders) {
    held->holdState = 1;
    return held->holderCount;
  }
  held->holdState = 2;
  held->holdMs = 19999;
  held->PlayVoice(kVoiceGrabbed);
  if (held->scene) held->scene->OnDeadlyHold(held);
  held->animFinished = 0;
  return held->holderCount;
}

int32_t C_AnimeChara::UpdateHold() {
  holderCount = std::clamp(holderCount, 0, kUnitHolders);
  for (int32_t i = holderCount - 1; i >= 0; --i) {
    C_AnimeChara* h = holders[i];
    const bool keeps = h && h->life > 0 && !h->down && h->target == this && h->CollisionOverlap(*this, nullptr) >= -0.3f;
    if (keeps) continue;
    for (int32_t j = i; j + 1 < holderCount; ++j) holders[j] = holders[j + 1];
    holders[--holderCount] = nullptr;
  }
  if (holderCount == 0) {
    holdState = 0;
    holdMs = 0;
  } else if (holderCount < kUnitHolders) {
    holdMs = 0;
    holdState = 1;
  } else if (holdState == 2) {
    superArmourMs = 99999;
    const int32_t before = holdMs;
    holdMs -= g_FrameMs;
    if (holdMs <= 0) {
      for (C_AnimeChara*& h : holders) h = nullptr;
      holderCount = holdState = holdMs = 0;
      animFinished = 0;
      // The hold ends in death. The unit is pushed nowhere (the holders pin it), and the
      // blow goes through the frame rule: a holder's hit earlier in this frame must not
      // leave it alive with the hold already gone.
      TakeHit({}, 99999, kHitForced | kHitThroughFrameRule);
    } else if (before / 5000 != holdMs / 5000) {
      PlayVoice(kVoiceHoldTick);
    }
  }
  return 0;
}

// ---------------------------------------------------------------- voices

void C_AnimeChara::PlayVoice(int32_t situation) {
  if (voiceSlot < 0 || voiceSlot > 2 || !scene || scene->VoiceVolume(voiceSlot) <= 0) return;
  const int32_t number = scene->PartyMemberNumber(voiceSlot);
  int32_t set = number >= 0 && number < kAllyCount ? g_VoiceSetTable[number] : -1;
  if (set <= 0 && g_PlayerSexFlag) set = 99;
  if (set < 0) return;
  const int32_t r = Roll100();
  const int32_t h = r >= 50 ? 1 : 0;
  const int32_t quarter = r / 25;  // 0..3
  int32_t n = -1;
  switch (situation) {
    case kVoiceSpecial: n = 17 + h; break;
    case kVoiceHit: n = 23 + quarter; break;
    case kVoiceGrabbed: n = 29 + h; break;
    case kVoiceHoldTick: n = 31 + quarter; break;
    case kVoiceKnockedDownForced: n = 35; break;
    case kVoiceHitLow: n = 36 + h; break;
    case kVoiceKnockedDown: n = 38 + h; break;
    case kVoiceSupported: n = 40 + h; break;
    default: return;
  }
  char file[32];
  std::snprintf(file, sizeof file, "bv%02d_%03d.wav", static_cast<int>(set), static_cast<int>(n));
  scene->PlayUnitVoice(voiceSlot, file);
}
