// The combat numbers of a battle unit on the test battle: attack and defence, damage and
// its refusals, guards and barriers, recovery times, regeneration, ailments with their
// rolls and their damage over time, buffs, recovery, the unit's level-up and the hold of
// three enemies.
#include <gtest/gtest.h>

#include "chara3d/unit_combat_fixture.h"
#include "core/random_source.h"

using unittest::UnitCombatTest;

namespace {

// The draw r for which trunc(r / 32768 * n) is first v.
int DrawFor(int v, int n) { return (v * 32768 + n - 1) / n; }

// The product is cut to an int at the end: 10 x 1.2 x 2 x 0.7 is 16.8 and gives 16, and the last
// case is 46.2 and gives 46. Factors that do not apply count as 1, as does a step of -1.
TEST_F(UnitCombatTest, AttackPowerMultipliesStepAilmentBuffAndDoubling) {
  struct Case {
    const char* what;
    int32_t step, ailment;
    float buff;  // 0: slot 0 inactive
    int32_t doubles;
    int32_t want;
  };
  const std::vector<Case> cases = {
      {"the worked case: 10 x 1.2 x 2 x 0.7", 1, 1, 0, 0, 16},
      {"no step", -1, -1, 0, 0, 20},
      {"first hit", 0, -1, 0, 0, 20},
      {"third hit", 2, -1, 0, 0, 30},
      {"ailment 2 weakens by a fifth", 0, 2, 0, 0, 16},
      {"ailment 0 leaves attack alone", 0, 0, 0, 0, 20},
      {"attack buff of 0.2", 0, -1, 0.2f, 0, 24},
      {"doubled", 0, -1, 0, 1, 40},
      {"everything: 10 x 1.5 x 2 x 0.7 x 1.1 x 2", 2, 1, 0.1f, 2, 46},
  };
  for (const Case& c : cases) {
    C_AnimeChara u;
    Prepare(u);
    u.attackStep = c.step;
    u.ailment = c.ailment;
    // A slot holds the time left in ms, the value and the active flag. Slot 0 is the attack buff.
    if (c.buff != 0) u.buffs[0] = {1000, c.buff, 1};
    u.doubleDamageCount = c.doubles;
    // Both outputs may be null when the caller wants just the power.
    EXPECT_EQ(u.GetAttackPower(nullptr, nullptr), c.want) << c.what;
    // Asking for the power uses up one doubling, so a second call for the same blow would give
    // another result. At 0 the count stays there.
    EXPECT_EQ(u.doubleDamageCount, std::max(0, c.doubles - 1)) << c.what << ": one doubling used";
  }
}

// For steps 0 and -1 the ailment and its rate come from an attack record, for the skill steps from
// the running skill. A spirit of 40 adds 0.2 x 40 = 8 to the skill's rate of 90; 60 would make it
// 102, which is held at 100.
TEST_F(UnitCombatTest, AttackCarriesTheAilmentOfItsStepOrSkill) {
  InstallSkills(3);
  g_SkillTable[1].kind = 0;
  g_SkillTable[1].power = 5;
  g_SkillTable[1].powerRate = 1.0f;
  g_SkillTable[1].statusKind = 4;
  g_SkillTable[1].statusValue = 90;
  g_SkillTable[2].kind = 2;  // not an attack: the power stays the unit's own
  g_SkillTable[2].statusKind = -1;
  struct Case {
    const char* what;
    int32_t step, skill;
    int8_t condState;
    uint8_t condRate;
    float spirit;
    int32_t wantPower, wantAilment, wantRate;
  };
  const std::vector<Case> cases = {
      {"first hit uses record 0", 0, -1, 2, 30, 0, 20, 2, 30},
      {"no step uses record 0", -1, -1, 2, 30, 0, 20, 2, 30},
      {"a rate of 0 carries nothing", 0, -1, 2, 0, 0, 20, -1, 0},
      {"attack skill: (5 + 1 x 10) x 2, rate 90 + 0.2 x 40", 3, 1, -1, 0, 40, 30, 4, 98},
      {"attack skill rate held at 100", 3, 1, -1, 0, 60, 30, 4, 100},
      {"support skill keeps the unit's power", 4, 2, -1, 0, 0, 20, -1, 0},
      {"skill step with no skill running", 3, -1, 2, 30, 0, 20, -1, 0},
  };
  for (const Case& c : cases) {
    C_AnimeChara u;
    Prepare(u);
    u.attackStep = c.step;
    u.runningSkill = c.skill;
    u.status.bSplit = c.spirit;
    // Every record gets the same ailment. The case of a skill step without a running skill
    // therefore shows that its record is not used: it carries nothing although the record has an
    // ailment.
    for (AttackRecord& r : u.attacks) r.condState = c.condState, r.condRate = c.condRate;
    // Start values that no case expects, so the outputs must be written even when the attack
    // carries nothing.
    int32_t ailment = 7, rate = 7;
    EXPECT_EQ(u.GetAttackPower(&ailment, &rate), c.wantPower) << c.what;
    EXPECT_EQ(ailment, c.wantAilment) << c.what;
    EXPECT_EQ(rate, c.wantRate) << c.what;
  }
}

// Defence is multiplied by 0.7 under ailment 0, by 0.8 under ailment 2 and by 1.2 in state 5, then
// cut: 10 x 0.8 x 1.2 is 9.6 and gives 9. Recovery loses half a percent per point of quickness,
// and ailment 2 lengthens it by a fifth: 1900 becomes 2280.
TEST_F(UnitCombatTest, DefenceAndRecoveryTimes) {
  struct Case {
    const char* what;
    int32_t ailment, stateKind;
    float quickness;
    int32_t wantDefence, wantRecovery;  // defence 10; recovery of 2000 ms
  };
  // The recovery products are formed in double from the float constants: quickened, 1900
  // becomes 1519 (1900 x 0.2f is a little above 380), where float arithmetic gives 1520.
  const std::vector<Case> cases = {
      {"plain", -1, -1, 0, 10, 2000},
      {"quickness 1", -1, -1, 1, 10, 1990},
      {"quickness 10", -1, -1, 10, 10, 1900},
      {"ailment 0 burns defence", 0, -1, 10, 7, 1900},
      {"ailment 2 slows and weakens", 2, -1, 10, 8, 2280},
      {"quickened", -1, 5, 10, 12, 1519},
      {"quickened under ailment 2", 2, 5, 10, 9, 1823},
  };
  for (const Case& c : cases) {
    C_AnimeChara u;
    Prepare(u);
    u.status.bDefense = 10;
    u.status.bQuickness = c.quickness;
    u.ailment = c.ailment;
    u.stateKind = c.stateKind;
    EXPECT_EQ(u.GetDefence(), c.wantDefence) << c.what;
    EXPECT_EQ(u.AdjustRecovery(2000), c.wantRecovery) << c.what;
  }
  C_AnimeChara u;
  Prepare(u);
  u.status.bDefense = 10;
  // Slot 1 is the defence buff, added as a share: 10 x (1 + 0.5) = 15.
  u.buffs[1] = {1000, 0.5f, 1};
  EXPECT_EQ(u.GetDefence(), 15) << "defence buff";
}

// Defence comes off first, with at least 1 left, and the guard then takes its share: 11 - 2 = 9,
// halved and cut to 4. A barrier takes the whole blow even when it is smaller: 50 against 30
// breaks it, but the other 20 do not reach Life.
TEST_F(UnitCombatTest, DamageIsDefencedCutAbsorbedAndTakenOncePerFrame) {
  struct Case {
    const char* what;
    int32_t amount;
    float defence, guard, barrier;
    int32_t armourMs, ailment, flags;
    bool hitEarlier;
    int32_t wantLife;
    float wantBarrier;
  };
  const std::vector<Case> cases = {
      {"5 against defence 5 deals 1", 5, 5, 0, 0, 0, -1, 0, false, 99, 0},
      {"5 against defence 7 deals 1", 5, 7, 0, 0, 0, -1, 0, false, 99, 0},
      {"guard 0.5 halves 9 to 4", 11, 2, 0.5f, 0, 0, -1, 0, false, 96, 0},
      {"a barrier of 30 takes a hit of 50 and ends", 50, 0, 0, 30, 0, -1, 0, false, 100, 0},
      {"a barrier of 30 takes 20 and holds", 20, 0, 0, 30, 0, -1, 0, false, 100, 10},
      {"a second hit in a frame is refused", 10, 0, 0, 0, 0, -1, 0, true, 100, 0},
      {"forcing does not pass the frame rule", 10, 0, 0, 0, 0, -1, kHitForced, true, 100, 0},
      {"super armour refuses", 10, 0, 0, 0, 500, -1, 0, false, 100, 0},
      {"a forced hit passes super armour", 10, 0, 0, 0, 500, -1, kHitForced, false, 90, 0},
      {"hardened takes nothing", 10, 0, 0, 0, 0, 3, kHitForced, false, 100, 0},
  };
  for (const Case& c : cases) {
    C_AnimeChara u;
    Prepare(u);
    u.status.bDefense = c.defence;
    if (c.guard > 0) u.guardCut = {1000, c.guard, 1};
    if (c.barrier > 0) u.barrier = {1000, c.barrier, 1};
    u.superArmourMs = c.armourMs;
    u.ailment = c.ailment;
    // Stands for a blow taken earlier in the same frame. Even a forced hit is refused then,
    // although it passes super armour.
    u.damagedThisFrame = c.hitEarlier;
    // The return value is the Life left, not the damage dealt, and callers tell a fatal hit by it.
    EXPECT_EQ(u.TakeDamage(nullptr, c.amount, c.flags), c.wantLife) << c.what;
    EXPECT_EQ(u.life, c.wantLife) << c.what;
    EXPECT_FLOAT_EQ(u.barrier.value, c.wantBarrier) << c.what;
    EXPECT_EQ(u.barrier.active, c.wantBarrier > 0) << c.what;
    // A refused blow sets the flag too. A hit stopped by super armour or hardening therefore uses
    // up the frame, and a later one in that frame does nothing.
    EXPECT_TRUE(u.damagedThisFrame) << c.what;
  }
}

// Converting a float beyond the int range to int is undefined in C++, so the results must be held
// at the limits before the conversion.
TEST_F(UnitCombatTest, WildNumbersOfACharacterFileStayInTheIntRange) {
  unit.status.bPower = 1e20f;
  EXPECT_EQ(unit.GetAttackPower(nullptr, nullptr), INT32_MAX);
  unit.status.bDefense = -1e20f;
  EXPECT_EQ(unit.GetDefence(), INT32_MIN);
  // The defence is INT32_MIN here, and 10 minus that does not fit in an int. The damage is held at
  // INT32_MAX, and 100 minus that still fits.
  EXPECT_EQ(unit.TakeDamage(nullptr, 10, 0), 100 - INT32_MAX) << "a hit as large as an int holds";
  C_AnimeChara u;
  Prepare(u);
  u.maxLife = INT32_MAX;
  // Just 5 below the maximum, so adding the full ratio in plain int arithmetic would overflow.
  u.life = INT32_MAX - 5;
  u.AddLifeRatio(1.0f);
  EXPECT_EQ(u.life, INT32_MAX);
  u.status.maxMP = u.status.nowMP = INT32_MAX;
  u.Recover(2, 1.0f);
  EXPECT_EQ(u.status.nowMP, INT32_MAX);
}

// A hit that gets through ends the attack in every field it uses: request, step, phase, time and
// effect delay. All are given values first, so that each reset shows.
TEST_F(UnitCombatTest, AHitCancelsTheAttackPushesAndStaggers) {
  C_AnimeChara attacker;
  Prepare(attacker, 2);
  // The attacker stands behind the unit on the z axis, so the push points along +z, with a size of
  // 1.0 - 0.25 = 0.75.
  attacker.position = {0, 0, -2};
  attacker.knockGiven = 1.0f;
  unit.knockTaken = 0.25f;
  unit.attackRequest = unit.attackStep = 1;
  unit.attackPhase = 2;
  unit.phaseMs = 300;
  unit.effectDelayMs = 40;
  EXPECT_EQ(unit.TakeDamage(&attacker, 30, 0), 70);
  EXPECT_EQ(unit.attackRequest, -1);
  EXPECT_EQ(unit.attackStep, -1);
  EXPECT_EQ(unit.attackPhase, 0);
  EXPECT_EQ(unit.phaseMs, 0);
  EXPECT_EQ(unit.effectDelayMs, 0);
  EXPECT_EQ(unit.staggerMs, 1000);
  EXPECT_FLOAT_EQ(unit.knockVelocity.z, 0.75f) << "pushed away from the attacker by given - taken";
  EXPECT_EQ(battle.sounds, std::vector<int32_t>{1});

  // A fatal hit: the route is dropped and the stagger is halved.
  NextFrame(unit);
  unit.routeState = kRouteFollowing;
  // This blow depends on the new frame begun above. Within the first blow's frame it would be
  // refused and Life would stay at 70.
  EXPECT_LE(unit.TakeDamage(nullptr, 500, 0), 0);
  EXPECT_EQ(unit.routeState, kRouteIdle);
  EXPECT_EQ(unit.staggerMs, 500);
}

// A light hit draws a voice by quarters of 100, so rolls 24 and 25 fall on either side of a
// border. At a fifth of Life or less the draw is by halves, with the border between 49 and 50. A
// fatal blow has its own voices, and forcing changes which one is heard.
TEST_F(UnitCombatTest, HitVoicesFollowLifeAndForcing) {
  struct Case {
    const char* what;
    int32_t amount, flags, roll;
    const char* want;
  };
  // Party slot 0 holds member 1: voice set 1.
  const std::vector<Case> cases = {
      {"a light hit, roll 24", 10, 0, DrawFor(24, 100), "bv01_023.wav"},
      {"a light hit, roll 25", 10, 0, DrawFor(25, 100), "bv01_024.wav"},
      {"a light hit, roll 99", 10, 0, DrawFor(99, 100), "bv01_026.wav"},
      {"down to a fifth", 80, 0, DrawFor(49, 100), "bv01_036.wav"},
      {"down to a fifth, roll 50", 80, 0, DrawFor(50, 100), "bv01_037.wav"},
      {"knocked down", 200, 0, DrawFor(10, 100), "bv01_038.wav"},
      {"knocked down by force", 200, kHitForced, DrawFor(10, 100), "bv01_035.wav"},
  };
  // The unit's voiceSlot is a place in the party, and the member number found there picks the
  // voice set: slot 0 holds member 1, so the files begin with bv01_.
  battle.partyNumbers[0] = 1;
  for (const Case& c : cases) {
    battle.voices.clear();
    C_AnimeChara u;
    Prepare(u);
    u.voiceSlot = 0;
    // The draw for 25 of 100 is 8192, since 8192 / 32768 x 100 is exactly 25, while 8191 would
    // still give 24.
    battle.SetRolls({c.roll});
    u.TakeDamage(nullptr, c.amount, c.flags);
    EXPECT_EQ(battle.voices, std::vector<std::string>{c.want}) << c.what;
  }
  battle.voices.clear();
  // The volume stays at 0 for the rest of the test, so the muted unit comes after the cases that
  // expect a voice.
  battle.voiceVolume = 0;
  C_AnimeChara muted;
  Prepare(muted);
  muted.voiceSlot = 0;
  muted.TakeDamage(nullptr, 10, 0);
  EXPECT_TRUE(battle.voices.empty()) << "a muted voice channel says nothing";
}

// A set manual flag makes this unit burst when its Life runs out. The flag is cleared on the way.
TEST_F(UnitCombatTest, ASelfDestructingUnitSwingsAndBurstsAsItDies) {
  unit.manual = 1;
  unit.attacks[0].rangeAttack = 1.5f;
  unit.TakeDamage(nullptr, 500, 0);
  EXPECT_EQ(unit.manual, 0);
  EXPECT_TRUE(battle.Logged("se 4"));
  EXPECT_TRUE(battle.Logged("burst"));
  // Phase 2 without a wind-up: a dying unit has no time left for phase 1.
  EXPECT_EQ(unit.attackPhase, 2) << "its first attack went off at once";
}

// The period is 10000 ms less half a percent per point of spirit: 20 gives 9000 and 44 gives 7800.
// A point comes when the time passes a multiple of the period between two frames, so 17990 to
// 18007 counts although neither is a multiple itself.
TEST_F(UnitCombatTest, RegenerationComesOncePerPeriodOfSpirit) {
  struct Case {
    const char* what;
    float spirit;
    int32_t previous, current;
    int32_t wantMP;
  };
  // The period is formed in double from the float constant: spirit 44 gives 7800 ms,
  // where a float product gives 7799.
  const std::vector<Case> cases = {
      {"crossing 9000", 20, 8999, 9000, 4},
      {"just before 9000", 20, 8990, 8999, 3},
      {"crossing 18000", 20, 17990, 18007, 4},
      {"within a period", 20, 9000, 17999, 3},
      {"spirit 44: crossing 7800", 44, 7799, 7800, 4},
      {"spirit 44: not at 7799", 44, 7790, 7799, 3},
  };
  for (const Case& c : cases) {
    C_AnimeChara u;
    Prepare(u);
    u.status.bSplit = c.spirit;
    u.status.nowMP = 3;
    u.status.maxMP = 10;
    // The battle time before and after the frame. Reaching a multiple exactly counts as passing
    // it, as 8999 to 9000 shows.
    u.RegenerateMP(c.previous, c.current);
    EXPECT_EQ(u.status.nowMP, c.wantMP) << c.what;
  }
}

TEST_F(UnitCombatTest, RegenerationIsRefused) {
  struct Case {
    const char* what;
    // A plain function pointer is enough because the lambdas below capture nothing.
    void (*change)(C_AnimeChara&, testsupport::BattleServicesDouble&);
  };
  const std::vector<Case> cases = {
      {"outside the running battle", [](C_AnimeChara&, testsupport::BattleServicesDouble& b) { b.battleState = 6; }},
      {"hardened", [](C_AnimeChara& u, testsupport::BattleServicesDouble&) { u.ailment = 3; }},
      {"down", [](C_AnimeChara& u, testsupport::BattleServicesDouble&) { u.down = 1; }},
      {"a summon", [](C_AnimeChara& u, testsupport::BattleServicesDouble&) { u.kind = 100; }},
      {"not in play", [](C_AnimeChara& u, testsupport::BattleServicesDouble&) { u.inUse = 0; }},
      {"already full", [](C_AnimeChara& u, testsupport::BattleServicesDouble&) { u.status.nowMP = 10; }},
      // Spirit 200 leaves no period: nothing regenerates and nothing divides by zero.
      {"spirit 200", [](C_AnimeChara& u, testsupport::BattleServicesDouble&) { u.status.bSplit = 200; }},
      {"spirit 250", [](C_AnimeChara& u, testsupport::BattleServicesDouble&) { u.status.bSplit = 250; }},
  };
  for (const Case& c : cases) {
    // Some cases change the battle and not the unit, so each gets its own.
    testsupport::BattleServicesDouble b;
    C_AnimeChara u;
    Prepare(u);
    u.scene = &b;
    // Leaves room below the maximum of 10, so that a refusal is not mistaken for full points.
    u.status.nowMP = std::min(u.status.nowMP, 3);
    u.status.maxMP = 10;
    // Applied after the common setup, so that the case has the last word over it.
    c.change(u, b);
    // Read after the change, because the case that is already full sets the points to 10.
    const int32_t before = u.status.nowMP;
    // The span covers many periods of an ordinary unit, so it would gain a point here if the
    // refusal did not work.
    u.RegenerateMP(0, 100000);
    EXPECT_EQ(u.status.nowMP, before) << c.what;
  }
}

// In these cases the chance is one less than rate minus resistance, and at least 0: 50 - 33 - 1 =
// 16 and 10 - 9 - 1 = 0. A roll up to and including the chance inflicts, so a roll of 0 succeeds
// even against a chance of 0.
TEST_F(UnitCombatTest, AilmentRollAgainstResistance) {
  struct Case {
    const char* what;
    int32_t current, inflicted, rate, resistance, protectedFloor, roll;
    bool want;
  };
  // Rate 50 against resistance 33: chance 16, so a roll of 16 (of 0..100) inflicts and 17 does not.
  const std::vector<Case> cases = {
      {"roll 16", -1, 1, 50, 33, -1, DrawFor(16, 101), true},
      {"roll 17", -1, 1, 50, 33, -1, DrawFor(17, 101), false},
      {"roll 0 against chance 0", -1, 1, 10, 9, -1, 0, true},
      {"chance below 0 is 0", -1, 1, 10, 50, -1, DrawFor(1, 101), false},
      {"protection raises the resistance", -1, 1, 50, 0, 33, DrawFor(17, 101), false},
      {"protection below the own resistance", -1, 1, 50, 33, 10, DrawFor(16, 101), true},
      {"one ailment at a time", 2, 1, 200, 0, -1, 0, false},
  };
  for (const Case& c : cases) {
    C_AnimeChara u;
    Prepare(u);
    u.ailment = c.current;
    // The resistance that counts against ailment 1, which is the one inflicted in every case here.
    u.status.bEnIce = c.resistance;
    // State 6 is a protection whose value is a floor under the resistance. The higher of the two
    // counts: own 0 with floor 33 gives 33, and own 33 with floor 10 stays 33.
    if (c.protectedFloor >= 0) {
      u.stateKind = 6;
      u.stateValue = static_cast<float>(c.protectedFloor);
    }
    battle.SetRolls({c.roll});
    EXPECT_EQ(u.TryInflictStatus(c.inflicted, c.rate), c.want) << c.what;
    // A refused attempt leaves an ailment that is already there unchanged.
    EXPECT_EQ(u.ailment, c.want ? c.inflicted : c.current) << c.what;
    if (c.want) {
      EXPECT_EQ(u.ailmentMs, 30000) << c.what;
    }
  }
}

// Ailment 3 stops the unit where it stands. Inflicting it again is the exception to one ailment at
// a time: the second one kills.
TEST_F(UnitCombatTest, HardeningRootsTheUnitAndASecondOneKillsInTheSameFrame) {
  unit.position = {2, 0, 3};
  unit.speed = 0.4f;
  C_AnimeChara enemy;
  Prepare(enemy, 2);
  unit.target = &enemy;
  // The lowest roll, which inflicts whatever the chance is.
  battle.SetRolls({0});
  ASSERT_TRUE(unit.TryInflictStatus(3, 100));
  EXPECT_EQ(unit.speed, 0.0f);
  EXPECT_EQ(unit.target, nullptr);
  EXPECT_EQ(unit.pointGoal, 1);
  // The one goal left is the unit's own position, so a path asked for now keeps it in place.
  ASSERT_EQ(unit.pendingGoals.size(), 1u);
  EXPECT_FLOAT_EQ(unit.pendingGoals.front().x, 2);
  EXPECT_EQ(unit.routeState, kRouteWaiting);
  EXPECT_EQ(battle.pathQueue.front(), &unit) << "first in line for a path";

  // The second hardening arrives with the blow that the hardened unit refused in this
  // very frame, while it wears super armour: the kill must still happen.
  unit.TakeDamage(&enemy, 10, 0);
  EXPECT_EQ(unit.life, 100);
  // With this armour and the blow already taken in this frame, an ordinary hit would be refused
  // twice over. The kill has to get past both.
  unit.superArmourMs = 9999;
  battle.SetRolls({0});
  // The result is true although no ailment remains afterwards: it says that the attempt took
  // effect, here as a death.
  EXPECT_TRUE(unit.TryInflictStatus(3, 100));
  EXPECT_EQ(unit.ailment, -1);
  EXPECT_LE(unit.life, 0);
}

// A tick falls where the time left passes a multiple of the tick length: 5000 gives 25000, 20000
// and so on down to 5000, five in all. Lengths of 0 or less must be caught before any division by
// them.
TEST_F(UnitCombatTest, BurningAndFreezingHurtOnePointEveryTick) {
  struct Case {
    const char* what;
    int32_t ailment, tick, state;
    int32_t wantLoss;
  };
  // 30000 ms of 17 ms frames: every 2000 ms from 28000 down to 2000 (the first frame
  // does not count).
  const std::vector<Case> cases = {
      {"burning", 0, 2000, 2, 14},
      {"freezing", 1, 2000, 2, 14},
      {"a tick of 5000", 0, 5000, 2, 5},
      {"ailment 2 does not hurt", 2, 2000, 2, 0},
      {"a tick of 0 hurts nothing", 0, 0, 2, 0},
      {"a negative tick hurts nothing", 0, -5, 2, 0},
      {"paused battle", 0, 2000, 3, 0},
  };
  for (const Case& c : cases) {
    testsupport::BattleServicesDouble b;
    b.slipTickMs = c.tick;
    b.battleState = c.state;
    C_AnimeChara u;
    Prepare(u);
    u.scene = &b;
    // High enough that 14 points of loss cannot kill the unit and end the count early.
    u.life = u.maxLife = 500;
    u.status.bDefense = 5;  // damage over time is still at least 1
    u.ailment = c.ailment;
    u.ailmentMs = 30000;
    // The ailment needs 30000 / 17, about 1765 frames, so 2000 are enough. The paused case uses
    // all of them, as its ailment does not run down.
    for (int frame = 0; frame < 2000 && u.ailment >= 0; ++frame) {
      // Begins a new frame for the unit, so the one hit per frame does not keep later ticks from
      // hurting.
      NextFrame(u);
      u.UpdateAilment();
    }
    EXPECT_EQ(500 - u.life, c.wantLoss) << c.what;
    // In the paused battle the ailment stays as it was, because neither its damage nor its time
    // goes on.
    EXPECT_EQ(u.ailment, c.state == 2 ? -1 : c.ailment) << c.what << ": the ailment ends after 30000 ms";
  }
}

// The kind picks the slot or state and the grade picks strength and duration. Kind 8 writes two
// slots with opposite signs, +0.4 for attack and -0.4 for defence. Kind 6 sets a state and kind 7
// a counter, so the first two slots stay at 0.
TEST_F(UnitCombatTest, BuffsGuardsAndBarriers) {
  struct Case {
    const char* what;
    int32_t kind, grade;
    int32_t wantSlot0Ms;
    float wantSlot0, wantSlot1;
    int32_t wantState, wantDoubles;
  };
  const std::vector<Case> cases = {
      {"attack, grade 1", 0, 1, 300000, 0.1f, 0, -1, 0},
      {"defence, grade 2", 1, 2, 0, 0, 0.2f, -1, 0},
      {"all five, grade 3", 5, 3, 120000, 0.2f, 0.2f, -1, 0},
      {"protection, grade 2", 6, 2, 0, 0, 0, 6, 0},
      {"double damage", 7, 1, 0, 0, 0, -1, 1},
      {"strength for frailty, grade 3", 8, 3, 180000, 0.4f, -0.4f, -1, 0},
  };
  for (const Case& c : cases) {
    C_AnimeChara u;
    Prepare(u);
    EXPECT_TRUE(u.ApplyItemBuff(c.kind, c.grade)) << c.what;
    EXPECT_EQ(u.buffs[0].ms, c.wantSlot0Ms) << c.what;
    EXPECT_FLOAT_EQ(u.buffs[0].value, c.wantSlot0) << c.what;
    EXPECT_FLOAT_EQ(u.buffs[1].value, c.wantSlot1) << c.what;
    EXPECT_EQ(u.stateKind, c.wantState) << c.what;
    EXPECT_EQ(u.doubleDamageCount, c.wantDoubles) << c.what;
  }
  unit.ApplyItemBuff(6, 2);
  EXPECT_FLOAT_EQ(unit.stateValue, 66);
  EXPECT_EQ(unit.stateMs, 240000);
  // Grade 3 comes while the grade 2 protection still runs. The first one keeps its value, so using
  // another item does not raise it.
  unit.ApplyItemBuff(6, 3);
  EXPECT_FLOAT_EQ(unit.stateValue, 66) << "a running protection is not replaced";

  // Mode 0 sets a cut that takes a share of each blow for 180 seconds, and mode 1 a barrier with a
  // stock of points for 60 seconds. The kind picks the size within the mode.
  struct Guard {
    int32_t mode, kind;
    float wantCut, wantPoints;
  };
  for (const Guard& g : std::vector<Guard>{{0, 2, 0.25f, 0}, {0, 4, 0.05f, 0}, {0, 9, 0.5f, 0}, {1, 3, 0, 300}, {1, 4, 0, 30}}) {
    C_AnimeChara u;
    Prepare(u);
    u.ApplyGuard(g.mode, g.kind);
    EXPECT_FLOAT_EQ(u.guardCut.value, g.wantCut) << g.mode << " " << g.kind;
    EXPECT_FLOAT_EQ(u.barrier.value, g.wantPoints) << g.mode << " " << g.kind;
    EXPECT_EQ(g.mode == 0 ? u.guardCut.ms : u.barrier.ms, g.mode == 0 ? 180000 : 60000);
  }

  // Time runs the slots out; the clearing ends the ailment and its effect but leaves
  // the guard and the barrier.
  C_AnimeChara u;
  Prepare(u);
  // One frame takes 17 ms. This slot has 3 left and stays active, the barrier reaches exactly 0
  // and ends, and the state with 10 ms ends as well.
  u.buffs[2] = {20, 0.1f, 1};
  u.barrier = {17, 50, 1};
  u.guardCut = {5000, 0.25f, 1};
  u.stateKind = 5;
  u.stateMs = 10;
  u.UpdateBuffs();
  EXPECT_EQ(u.buffs[2].active, 1);
  EXPECT_EQ(u.barrier.active, 0);
  EXPECT_EQ(u.stateKind, -1);
  u.ailment = 1;
  // The handle of the ailment's effect. ClearBuffs has to delete the effect and forget the handle,
  // or the effect would stay on screen after the ailment.
  u.ailmentEffect = 7;
  u.ClearBuffs();
  EXPECT_EQ(u.buffs[2].active, 0);
  EXPECT_EQ(u.ailment, -1);
  EXPECT_EQ(u.ailmentEffect, -1);
  EXPECT_TRUE(battle.Logged("delete effect 7"));
  EXPECT_EQ(u.guardCut.active, 1);
}

// The flags are bits: 1 for Life, 2 for points and 4 for the cure, so 7 asks for all three. The
// cure must come first, since a hardened unit takes neither Life nor points: flags 3 change
// nothing, while 7 heals 50 to 100.
TEST_F(UnitCombatTest, RecoveryAndConditions) {
  struct Case {
    const char* what;
    int32_t life, mp, ailment, flags;
    float share;
    int32_t wantLife, wantMP, wantAilment;
  };
  // 100 Life, 20 points at most.
  const std::vector<Case> cases = {
      {"life by a share", 50, 5, -1, 1, 0.25f, 75, 5, -1},
      {"life held at the maximum", 90, 5, -1, 1, 0.25f, 100, 5, -1},
      {"no life for the fallen", 0, 5, -1, 1, 0.5f, 0, 5, -1},
      {"points by a share", 50, 5, -1, 2, 0.5f, 50, 15, -1},
      {"points held at the maximum", 50, 15, -1, 2, 0.5f, 50, 20, -1},
      {"hardened gets nothing", 50, 5, 3, 3, 0.5f, 50, 5, 3},
      {"cured first, then healed", 50, 5, 3, 7, 0.5f, 100, 15, -1},
  };
  for (const Case& c : cases) {
    C_AnimeChara u;
    Prepare(u);
    u.life = c.life;
    u.status.nowMP = c.mp;
    u.status.maxMP = 20;
    u.ailment = c.ailment;
    u.Recover(c.flags, c.share);
    EXPECT_EQ(u.life, c.wantLife) << c.what;
    EXPECT_EQ(u.status.nowMP, c.wantMP) << c.what;
    EXPECT_EQ(u.ailment, c.wantAilment) << c.what;
  }

  // HasCondition uses the same three bits for what a recovery could mend, and 8 for a fallen unit.
  struct Cond {
    const char* what;
    int32_t side, life, mp, ailment, flags;
    bool downed, want;
  };
  const std::vector<Cond> conds = {
      {"hurt", 0, 50, 20, -1, 1, false, true},
      {"whole", 0, 100, 20, -1, 1, false, false},
      {"fallen is not hurt", 0, 0, 20, -1, 1, false, false},
      {"short of points", 0, 100, 19, -1, 2, false, true},
      {"ailing", 0, 100, 20, 4, 4, false, true},
      {"a party member among the downed", 0, 0, 20, -1, 8, true, true},
      {"a party member at 0 Life not yet downed", 0, 0, 20, -1, 8, false, false},
      {"an enemy at 0 Life", 2, 0, 20, -1, 8, false, true},
  };
  for (const Cond& c : conds) {
    testsupport::BattleServicesDouble b;
    C_AnimeChara u;
    Prepare(u, c.side);
    u.scene = &b;
    // Life 0 is not enough for a party member to count as fallen. It must also be among the
    // battle's downed units, while for an enemy 0 Life is enough.
    u.life = c.life;
    u.status.nowMP = c.mp;
    u.status.maxMP = 20;
    u.ailment = c.ailment;
    if (c.downed) b.downed.push_back(&u);
    EXPECT_EQ(u.HasCondition(c.flags), c.want) << c.what;
  }
}

// With each draw at 0 the gains are fixed, and just the caps change the outcome: Life 995 + 5 is
// held at 999 and power 98.5 + 2 at 99. At level 22 the level stays, but the other gains are still
// given.
TEST_F(UnitCombatTest, LevelUpGrowsWithinTheCaps) {
  struct Case {
    const char* what;
    int32_t level, maxLife, maxMP;
    float power;
    int32_t wantLevel, wantMaxLife, wantMaxMP, wantExp;
    float wantPower;
  };
  // Every draw 0: each gain is its minimum (life 5, points 1, experience 10, power 2).
  const std::vector<Case> cases = {
      {"plain", 3, 100, 10, 10, 4, 105, 11, 10, 12},
      {"21 to 22: nothing left to earn", 21, 100, 10, 10, 22, 105, 11, 0, 12},
      {"at 22 it stays 22", 22, 100, 10, 10, 22, 105, 11, 0, 12},
      {"Life held at 999", 3, 995, 10, 10, 4, 999, 11, 10, 12},
      {"points have no cap", 3, 100, 999, 10, 4, 105, 1000, 10, 12},
      {"power held at 99", 3, 100, 10, 98.5f, 4, 105, 11, 10, 99},
      {"points at the int limit stay there", 3, 100, 2147483647, 10, 4, 105, 2147483647, 10, 12},
  };
  for (const Case& c : cases) {
    C_AnimeChara u;
    Prepare(u);
    u.status.level = c.level;
    u.maxLife = c.maxLife;
    u.life = 40;
    // Points have no cap of their own, but one more than 2147483647 would overflow an int, so the
    // value stays at the limit.
    u.status.maxMP = c.maxMP;
    u.status.nowMP = 2;
    u.status.maxExp = 0;
    u.status.bPower = c.power;
    // Eight draws of 0 are set anew for each case, so that a case does not depend on how many the
    // last one used.
    battle.SetRolls(std::vector<int>(8, 0));
    u.LevelUp();
    EXPECT_EQ(u.status.level, c.wantLevel) << c.what;
    EXPECT_EQ(u.maxLife, c.wantMaxLife) << c.what;
    EXPECT_EQ(u.status.maxMP, c.wantMaxMP) << c.what;
    EXPECT_EQ(u.status.maxExp, c.wantExp) << c.what;
    // A level-up sets the current experience to the new maximum, which is 0 from level 22 on.
    EXPECT_EQ(u.status.nowExp, c.wantExp) << c.what;
    EXPECT_FLOAT_EQ(u.status.bPower, c.wantPower) << c.what;
    EXPECT_EQ(u.life, 40) << c.what << ": Life is not refilled";
    EXPECT_EQ(u.status.nowMP, 2) << c.what << ": points are not refilled";
  }
}

// A reservation needs a learned skill of the table, enough points, no hardening or sealing, no
// skill step running and no other reservation. Each refused case breaks one of these.
TEST_F(UnitCombatTest, SkillReservationAndTheSkillList) {
  InstallSkills(200);
  g_SkillTable[10].mpCost = 5;
  g_SkillTable[11].kind = 7;
  g_SkillTable[160].kind = 7;
  g_SkillTable[161].kind = 7;
  struct Case {
    const char* what;
    int32_t skill, mp, ailment, step, reserved;
    bool want;
  };
  const std::vector<Case> cases = {
      {"cost 5 with 5 points", 10, 5, -1, -1, -1, true},
      {"cost 5 with 4 points", 10, 4, -1, -1, -1, false},
      {"not learned", 12, 5, -1, -1, -1, false},
      {"hardened", 10, 5, 3, -1, -1, false},
      {"sealed", 10, 5, 4, -1, -1, false},
      {"a skill already running", 10, 5, -1, 3, -1, false},
      {"one already reserved", 10, 5, -1, -1, 13, false},
      {"outside the table", 500, 5, -1, -1, -1, false},
      {"negative", -2, 5, -1, -1, -1, false},
  };
  for (const Case& c : cases) {
    C_AnimeChara u;
    Prepare(u);
    // Skill 500 is marked as learned, so the table's size of 200 is what refuses it. Skill 12 is
    // in the table but not learned.
    u.SetSkills({{10, 0, 1}, {12, 0, 0}, {500, 0, 1}});
    u.status.nowMP = c.mp;
    u.ailment = c.ailment;
    u.attackStep = c.step;
    u.reservedSkill = c.reserved;
    EXPECT_EQ(u.ReserveSkill(c.skill), c.want) << c.what;
  }

  // The list mixes an ordinary skill, an unlearned one, items of kind 7 and a number past the
  // table, to show how SetSkills sorts them.
  unit.SetSkills({{11, 0, 1}, {10, 0, 1}, {12, 0, 0}, {161, 0, 1}, {160, 0, 1}, {250, 0, 1}});
  // Five of the six entries lie within the table. The unlearned 12 is among them, so being in this
  // list does not by itself mean that a skill can be used.
  ASSERT_EQ(unit.learnedSkills.size(), 5u);
  EXPECT_EQ(unit.specialSkills.size(), 1u) << "numbers from the skill count on are specials";
  EXPECT_EQ(unit.comboLevel, 3) << "the three-hit item wins over the two-hit one";
  EXPECT_EQ(unit.GetUsableSkill(0), 10) << "items are skipped";
  // After 10 come the unlearned skill and two items, none of which can be used, so there is no
  // second one.
  EXPECT_EQ(unit.GetUsableSkill(1), -1);
  EXPECT_EQ(unit.GetUsableSkill(-1), -1);
  EXPECT_FALSE(unit.HasSkill185());
  // The slots run from 0 to 2, and slot 2 is stored in the status as scut03. A refused call names
  // either an unlearned skill or a slot outside that range.
  EXPECT_TRUE(unit.EquipSkill(2, 10));
  EXPECT_EQ(unit.status.scut03, 10);
  EXPECT_FALSE(unit.EquipSkill(1, 12)) << "not learned";
  EXPECT_FALSE(unit.EquipSkill(3, 10));
  EXPECT_FALSE(unit.EquipSkill(-1, 10));

  CharaStatus saved;
  unit.life = 42;
  // During battle Life is kept in the unit and not in its status, so saving has to copy it into
  // nowHP and maxHP.
  unit.SaveStatus(&saved);
  EXPECT_EQ(saved.nowHP, 42);
  EXPECT_EQ(saved.maxHP, 100);
  // Different from the saved values, so the checks on the other unit show what LoadStatus read.
  saved.nowHP = 7;
  saved.scut01 = 10;
  C_AnimeChara other;
  Prepare(other);
  other.SetSkills({{10, 0, 1}});
  other.LoadStatus(saved);
  EXPECT_EQ(other.life, 7);
  EXPECT_EQ(other.shortcuts[0], 10);
}

// Adds four enemies that are ready to seize the unit. One more than can hold at once, so that the
// refusal of the fourth can be tested.
class UnitHoldTest : public UnitCombatTest {
 protected:
  // The base setup runs first because it prepares the unit and the battle that the lines after it
  // change.
  void SetUp() override {
    UnitCombatTest::SetUp();
    unit.voiceSlot = 0;
    battle.partyNumbers[0] = 2;
    Regroup({0, 0, 0});
  }
  // The unit free again, at a place, with the four enemies around it ready to grab.
  void Regroup(const m3d::Vec3& at) {
    // The same unit is used again from case to case, so its place and the traces of an earlier
    // hold are reset together.
    unit.position = at;
    unit.holderCount = unit.holdState = unit.holdMs = 0;
    for (C_AnimeChara*& h : unit.holders) h = nullptr;
    for (C_AnimeChara& h : holders) {
      // Prepare comes before the fields below, which are set on top of it. A holder counts while
      // it is alive, not down, close by and has the unit as its target, so all four are put right
      // here.
      Prepare(h, 2);
      h.kind = 1000;
      h.target = &unit;
      h.position = at;
      h.life = 100;
      h.down = 0;
    }
  }
  // Returns the result of the last attempt. On a free unit that is the refused fourth, so the
  // value is 0 although three enemies hold on.
  int32_t GrabAll() {
    int32_t n = 0;
    for (C_AnimeChara& h : holders) n = C_AnimeChara::AddHolder(&h, &unit);
    return n;
  }
  C_AnimeChara holders[4];
};

// AddHolder returns the new number of holders, or 0 for a refusal: an enemy that already holds on,
// or a fourth one. The third holder changes the state from 1 to 2 and starts the clock.
TEST_F(UnitHoldTest, TheThirdHolderStartsTheDeadlyHold) {
  EXPECT_EQ(C_AnimeChara::AddHolder(&holders[0], &unit), 1);
  EXPECT_EQ(unit.holdState, 1);
  EXPECT_EQ(C_AnimeChara::AddHolder(&holders[0], &unit), 0) << "already holding";
  EXPECT_EQ(C_AnimeChara::AddHolder(&holders[1], &unit), 2);
  // Set to show that the deadly hold starts a new animation: the flag has to be 0 again
  // afterwards.
  unit.animFinished = 1;
  EXPECT_EQ(C_AnimeChara::AddHolder(&holders[2], &unit), 3);
  EXPECT_EQ(unit.holdState, 2);
  EXPECT_EQ(unit.holdMs, 19999);
  EXPECT_EQ(unit.animFinished, 0);
  EXPECT_TRUE(battle.Logged("deadly hold"));
  ASSERT_EQ(battle.voices.size(), 1u);
  // No roll is set here, so either of the two voices may come.
  EXPECT_TRUE(battle.voices[0] == "bv02_029.wav" || battle.voices[0] == "bv02_030.wav") << battle.voices[0];
  EXPECT_EQ(C_AnimeChara::AddHolder(&holders[3], &unit), 0) << "three at most";
}

TEST_F(UnitHoldTest, TheDeadlyHoldKillsAfter19999MsWithoutAPush) {
  Regroup({40, 0, 30});  // far from the origin: a push by the position would show
  GrabAll();
  // The start of the hold already made the unit cry out, and that voice must not be counted with
  // the three below.
  battle.voices.clear();
  // 1176 frames of 17 ms are 19992 ms, which leaves 7 of the 19999. The next update takes the
  // clock below 0 and kills.
  for (int frame = 0; frame < 1176; ++frame) {
    NextFrame(unit);
    unit.UpdateHold();
  }
  EXPECT_GT(unit.life, 0) << "7 ms of the hold are left";
  // During the hold the unit wears this armour, so the final blow has to pass it as well as the
  // frame rule.
  EXPECT_EQ(unit.superArmourMs, 99999);
  EXPECT_EQ(battle.voices.size(), 3u) << "a cry at 15000, 10000 and 5000 ms";
  // A holder's blow earlier in the last frame does not save the unit.
  unit.damagedThisFrame = 1;
  unit.UpdateHold();
  EXPECT_LE(unit.life, 0);
  EXPECT_EQ(unit.holdState, 0);
  EXPECT_EQ(unit.holderCount, 0);
  // The death comes without an attacker, so there is no direction to push in and the velocity
  // stays 0.
  EXPECT_FLOAT_EQ(m3d::Length(unit.knockVelocity), 0.0f);
}

// UpdateHold checks the holders again on each call. With fewer than three left the deadly hold
// falls back to the ordinary one, and its clock goes to 0 instead of pausing.
TEST_F(UnitHoldTest, HoldersThatLetGoEndTheDeadlyHold) {
  struct Case {
    const char* what;
    void (*leave)(C_AnimeChara&);
  };
  const std::vector<Case> cases = {
      {"dead", [](C_AnimeChara& h) { h.life = 0; }},
      {"down", [](C_AnimeChara& h) { h.down = 1; }},
      {"another target", [](C_AnimeChara& h) { h.target = nullptr; }},
      {"moved away", [](C_AnimeChara& h) { h.position = {3, 0, 0}; }},
  };
  for (const Case& c : cases) {
    Regroup({0, 0, 0});
    GrabAll();
    // The middle one of the three leaves, so the last has to move up from index 2 to 1. If the
    // last one left, a gap in the list could not show.
    c.leave(holders[1]);
    unit.UpdateHold();
    EXPECT_EQ(unit.holderCount, 2) << c.what;
    EXPECT_EQ(unit.holders[0], &holders[0]) << c.what;
    EXPECT_EQ(unit.holders[1], &holders[2]) << c.what << ": the list closes up";
    EXPECT_EQ(unit.holdState, 1) << c.what;
    EXPECT_EQ(unit.holdMs, 0) << c.what;
  }
}

}  // namespace
