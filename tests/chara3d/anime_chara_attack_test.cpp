// A battle unit's attacks on the test battle: the attack input and the phases, reserved
// skills and what they do when they go off, the melee target test with its hit ids, and
// the projectiles (range, the nine slots, piercing, the homing fan, the effect name).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "chara3d/unit_combat_fixture.h"
#include "core/geometry_2d.h"
#include "world3d/fx_pty.h"

using unittest::UnitCombatTest;

namespace {

// An attack record whose projectile flies straight ahead, hits units and pierces them.
AttackRecord Shot(float speed, float lifeDist) {
  // Fields not set here keep the record's defaults, so a test that needs more, such as homing or
  // hits on allies, sets it on the returned record.
  AttackRecord r;
  r.farAttackType = 0;
  r.trackType = 0;
  r.bulletSpeed = speed;
  r.lifeDist = lifeDist;
  r.rangeAttack = 0.1f;
  r.hitChara = 1;
  r.pierceChara = 1;
  // The start lies 0.8 above the unit and 0.2 ahead of it. The collision tests put their targets
  // at height 0.8 to meet it.
  r.firstPos = {0, 0.8f, 0.2f};
  return r;
}

// Adds up the alive flags over the whole slot array, so gaps between live slots do not matter. The
// sum is a count because a flag is 0 or 1.
int AliveBullets(const C_AnimeChara& u) {
  int n = 0;
  for (const BulletSlot& b : u.bullets) n += b.alive;
  return n;
}

// The button value is the attack level itself. Whether it counts as a new press depends on the
// unit's lastInput.button, which the tests set separately.
PadInput Level(int32_t level) {
  PadInput p;
  p.button = level;
  return p;
}

// A fresh press of level n becomes request n - 1, with n held at 5: level 3 gives 2 and level 7
// gives 4. A refused press leaves the request at -1 and the phase at 0. Each case has its own
// unit, so no attack carries over.
TEST_F(UnitCombatTest, AttackLevelStartsOneAttackPerPress) {
  struct Case {
    const char* what;
    int32_t level, held, ailment;
    bool allowNew;
    int32_t wantRequest;
  };
  const std::vector<Case> cases = {
      {"level 1: the single attack", 1, 0, -1, true, 0},
      {"level 3: the three-hit combo", 3, 0, -1, true, 2},
      {"level 7 is held at 5", 7, 0, -1, true, 4},
      {"a held button starts nothing", 1, 1, -1, true, -1},
      {"no new attacks allowed", 1, 0, -1, false, -1},
      {"ailment 5 forbids new attacks", 1, 0, 5, true, -1},
      {"hardened", 1, 0, 3, true, -1},
  };
  for (const Case& c : cases) {
    C_AnimeChara u;
    Prepare(u);
    // The button of the frame before. With 1 here and 1 in the new input there is no fresh press,
    // so nothing starts.
    u.lastInput.button = c.held;
    u.ailment = c.ailment;
    u.UpdateAttack(Level(c.level), c.allowNew);
    EXPECT_EQ(u.attackRequest, c.wantRequest) << c.what;
    EXPECT_EQ(u.attackPhase, c.wantRequest >= 0 ? 1 : 0) << c.what;
    if (c.wantRequest >= 0) {
      // The wind-up begins at 1200 ms and the same call already takes one 17 ms frame off it,
      // which leaves 1183.
      EXPECT_EQ(u.phaseMs, 1200 - 17) << c.what;
    }
  }
}

TEST_F(UnitCombatTest, PhasesRunWindUpAttackMovableAndRecovery) {
  AttackRecord& r = unit.attacks[0];
  r.timeStartToAttack = 100;
  r.timeAttacking = 50;
  r.timeMovableAfter = 30;
  r.timeAttackAfter = 200;
  // Each point of quickness takes half a percent off the recovery, so 10 points take 5 percent,
  // here 10 ms.
  unit.status.bQuickness = 10;  // recovery 200 -> 190
  C_AnimeChara friendOf;
  Prepare(friendOf, 1);
  unit.target = &friendOf;  // a guest: same side as the party
  // BeginAttackStep is called directly, without a press, so the request and the step that
  // UpdateAttack works with are set by hand first.
  unit.attackRequest = unit.attackStep = 0;
  unit.BeginAttackStep(0);
  // The loop below notes a phase only when it changes, so the starting phase and its time go in
  // beforehand.
  std::vector<int32_t> phases{unit.attackPhase};
  std::vector<int32_t> entered{unit.phaseMs};
  // The four phases need about 23 frames of 17 ms. The limit of 100 keeps a phase that gets stuck
  // from looping forever.
  for (int frame = 0; frame < 100 && unit.attackPhase != 0; ++frame) {
    // Marks level 1 as already held, so the input passed below cannot start another attack once
    // this one is over.
    unit.lastInput.button = 1;
    unit.UpdateAttack(Level(1), true);
    if (unit.attackPhase != phases.back()) {
      phases.push_back(unit.attackPhase);
      entered.push_back(unit.phaseMs);
    }
  }
  // Phase 3 is entered by a melee hit in FindMeleeTarget. Nothing calls that here, so the attack
  // goes from 2 straight to 4.
  EXPECT_EQ(phases, (std::vector<int32_t>{1, 2, 4, 5, 0}));
  // Each phase starts with its full time. Six frames take 102 ms from a wind-up of 100, and the 2
  // ms too many are not taken from the next phase, which still starts at 50.
  EXPECT_EQ(entered, (std::vector<int32_t>{100, 50, 30, 190, 0}));
  EXPECT_EQ(unit.target, nullptr) << "a friend is let go when the attack ends";
  EXPECT_EQ(unit.routeState, kRouteWaiting);
  EXPECT_EQ(unit.pointGoal, 1);
}

// SetLifeRatio sets the step to -1 while an attack is under way, so the running phase has no
// attack record behind it. The next UpdateAttack has to bring the phase to 0 even without input
// and with new attacks forbidden.
TEST_F(UnitCombatTest, AStepClearedByARevivalEndsTheAttack) {
  unit.attackPhase = 2;
  unit.phaseMs = 0;
  unit.SetLifeRatio(1.0f);
  EXPECT_EQ(unit.attackStep, -1);
  unit.UpdateAttack(PadInput{}, false);
  EXPECT_EQ(unit.attackPhase, 0);
}

// A reserved skill starts through UpdateAttack without any button. The skill's kind picks the
// step: kind 0 goes to step 3 and kind 2 to step 4. An unlearned skill falls back to step 0, and
// the reservation is used up all the same.
TEST_F(UnitCombatTest, ReservedSkillsStartTheirStep) {
  InstallSkills(8);
  g_SkillTable[2].kind = 0;  // an area attack of reach 3, radius 2
  g_SkillTable[2].reach = 3;
  g_SkillTable[2].radius = 2;
  g_SkillTable[3].kind = 2;  // a single-target recovery
  g_SkillTable[3].radius = -1;
  g_SkillTable[4].kind = 0;  // a projectile skill
  g_SkillTable[4].shotCode = 11;
  g_SkillTable[4].reach = 6;
  g_SkillTable[4].radius = 0.5f;
  struct Case {
    const char* what;
    int32_t skill;
    bool learned;
    int32_t wantStep;
    const char* wantEffect;
  };
  const std::vector<Case> cases = {
      {"an unlearned skill makes a single attack", 2, false, 0, nullptr},
      {"an attack skill: step 3", 2, true, 3, "effect EffectInit_0002.lua"},
      {"a support skill: step 4", 3, true, 4, "effect EffectInit_0003.lua"},
  };
  for (const Case& c : cases) {
    // The effects are counted per case, so lines from an earlier case must not remain in the log.
    battle.log.clear();
    C_AnimeChara u;
    Prepare(u);
    // The third value of an entry is the learned flag. The unlearned case still lists the skill,
    // so it is the flag that decides and not a missing entry.
    u.SetSkills({{c.skill, 0, static_cast<uint8_t>(c.learned)}});
    u.reservedSkill = c.skill;
    // Starting the step must drop the unit's point goal, so one is set here to be cleared.
    u.pointGoal = 1;
    u.UpdateAttack(PadInput{}, true);
    EXPECT_EQ(u.reservedSkill, -1) << c.what;
    EXPECT_EQ(u.attackRequest, c.wantStep) << c.what;
    EXPECT_EQ(u.attackStep, c.wantStep) << c.what;
    EXPECT_EQ(u.attackPhase, 1) << c.what;
    EXPECT_EQ(u.pointGoal, 0) << c.what;
    // The fallback to a single attack gets this super armour too, not just the two skills.
    EXPECT_EQ(u.superArmourMs, 9999) << c.what;
    EXPECT_EQ(u.runningSkill, c.learned ? c.skill : -1) << c.what;
    const long placed = std::count(battle.log.begin(), battle.log.end(), c.wantEffect ? c.wantEffect : "");
    EXPECT_EQ(placed, c.wantEffect ? 2 : 0) << c.what;
  }

  C_AnimeChara u;
  Prepare(u);
  u.SetSkills({{2, 0, 1}, {4, 0, 1}});
  int32_t request = 0;
  // The request comes back as a level, one above the step, in the way button levels are counted: 4
  // stands for step 3.
  u.StartSkill(2, &request);
  EXPECT_EQ(request, 4);
  EXPECT_FLOAT_EQ(u.attacks[3].dotAttack, -1.0f);
  EXPECT_FLOAT_EQ(u.GetAttackReach(3), 5.0f) << "reach + radius";
  EXPECT_EQ(u.attacks[3].isRangeAttack, 1);
  EXPECT_EQ(u.attacks[3].farAttackType, -1);
  // The second skill overwrites the record of step 3 that the first one filled. The far attack
  // type changes from -1 to 100, and the flight range becomes reach plus radius, 6 + 0.5.
  u.StartSkill(4, &request);
  EXPECT_EQ(u.attacks[3].farAttackType, 100);
  EXPECT_FLOAT_EQ(u.attacks[3].lifeDist, 6.5f);
  // AddBullet later looks up the projectile's effect name through this skill number.
  EXPECT_EQ(u.skillBullet, 4);
  // A step outside the attack records has a reach of 0, both below the first record and past the
  // last.
  EXPECT_EQ(u.GetAttackReach(-1), 0.0f);
  EXPECT_EQ(u.GetAttackReach(5), 0.0f);
}

// ExecuteSkill is called directly, so neither the reservation nor the wind-up plays a part. Three
// kinds run one after another on the same caster: a guard for an ally, an area recovery and a
// summon.
TEST_F(UnitCombatTest, SkillsGoOff) {
  InstallSkills(8);
  SkillRecord& guard = g_SkillTable[1];
  guard.kind = 1;
  guard.radius = -1;
  guard.statusKind = 0;  // damage cut
  guard.statusValue = 3;  // by a half
  guard.mpCost = 4;
  SkillRecord& area = g_SkillTable[2];
  area.kind = 2;
  area.targetMode = 3;
  area.radius = 3;
  area.statusKind = 1;
  SkillRecord& summon = g_SkillTable[3];
  summon.kind = 6;
  summon.power = 4;

  C_AnimeChara ally;
  Prepare(ally);
  ally.voiceSlot = 1;
  // The ally's voice slot 1 leads to party member 3, and that number picks the voice files
  // starting with bv03_.
  battle.partyNumbers[1] = 3;
  // One point less than the cost of 4. ExecuteSkill does not refuse for this, as ReserveSkill
  // does, so 3 - 4 must stop at 0.
  unit.status.nowMP = 3;
  unit.skillTarget = &ally;
  unit.runningSkill = 1;
  unit.ExecuteSkill(1);
  EXPECT_EQ(unit.status.nowMP, 0) << "the cost, not below 0";
  EXPECT_EQ(ally.guardCut.active, 1);
  EXPECT_FLOAT_EQ(ally.guardCut.value, 0.5f);
  EXPECT_TRUE(battle.Logged("start effect 8"));
  ASSERT_EQ(battle.voices.size(), 1u) << "the guarded ally thanks";
  EXPECT_EQ(battle.voices[0].substr(0, 5), "bv03_");
  EXPECT_EQ(unit.skillTarget, nullptr);
  EXPECT_EQ(unit.runningSkill, -1);

  // Clears the lines of the guard skill, so that the checks below see what the area skill logs.
  battle.log.clear();
  battle.battleState = 6;
  unit.ExecuteSkill(2);
  EXPECT_TRUE(battle.Logged("recover area 1"));
  EXPECT_TRUE(battle.Logged("se 3"));
  EXPECT_TRUE(battle.Logged("resume")) << "the skill pause gives way";

  // The summon of power 4 walks out 1.1 from the caster toward the point.
  C_AnimeChara summoned;
  Prepare(summoned, 1);
  // The test battle hands this unit back when a summon is asked for, so its goal and flags can be
  // checked afterwards.
  battle.summonResult = &summoned;
  unit.status.level = 10;
  unit.status.bSplit = 60;
  unit.aimPoint = {0, 0, 5};
  unit.ExecuteSkill(3);
  // The number 104 is 100 plus the skill's power of 4. The level is 5 + trunc(1.5) = 6.
  EXPECT_TRUE(battle.Logged("summon 104 level 6")) << "level 10 / 2 + trunc(60 x 0.005 x 5)";
  ASSERT_EQ(battle.summons.size(), 1u);
  EXPECT_NEAR(battle.summons[0].second.z, 1.1f, 1e-5f);
  EXPECT_EQ(summoned.manual, 1);
  EXPECT_EQ(summoned.routeState, kRouteWaiting);
  // The summon appears at z 1.1 but is sent on to the aim point itself, at z 5.
  ASSERT_EQ(summoned.pendingGoals.size(), 1u);
  EXPECT_FLOAT_EQ(summoned.pendingGoals.front().z, 5);
}

// With a fixed target the limit is 1.2 + 0.1 + 0.5 = 1.8, and a target exactly there is still hit.
// The case wide of the cone stands about 1.12 away, well within reach, but its cosine is 0.5 /
// 1.118 = 0.447, below 0.6, so the cone alone refuses it.
TEST_F(UnitCombatTest, MeleeHitsWhatStandsInTheCone) {
  struct Case {
    const char* what;
    m3d::Vec3 at;
    int32_t targetLife, targetKind;
    bool byTarget;  // else the steered unit finds it
    int32_t want;
  };
  // Reach 1.2 + 0.1 beyond the target's body range 0.5; cone cosine 0.6.
  const std::vector<Case> cases = {
      {"in front", {0, 0, 1}, 100, 1, true, 1},
      {"at the edge of reach", {0, 0, 1.8f}, 100, 1, true, 1},
      {"beyond reach", {0, 0, 1.9f}, 100, 1, true, 0},
      {"behind", {0, 0, -1}, 100, 1, true, 0},
      {"wide of the cone", {1, 0, 0.5f}, 100, 1, true, 0},
      {"dead", {0, 0, 1}, 0, 1, true, 0},
      {"an untouchable object", {0, 0, 1}, 100, 10001, true, 0},
      {"found in front by the steered unit", {0, 0, 1}, 100, 1, false, 1},
      {"the steered unit looks only within reach 1.2", {0, 0, 1.3f}, 100, 1, false, 0},
  };
  for (const Case& c : cases) {
    C_AnimeChara u, foe;
    Prepare(u);
    Prepare(foe, 2);
    foe.position = c.at;
    foe.life = c.targetLife;
    foe.kind = c.targetKind;
    CharaList foes{&foe};
    // With a target set, that unit is the one tested. Otherwise autoTarget makes the unit look
    // through the list of foes, with the shorter reach.
    if (c.byTarget) u.target = &foe;
    else u.autoTarget = 1;
    u.attackStep = 0;
    // The hit test belongs to phase 2. A hit moves the phase to 3, and a miss leaves it at 2, so a
    // later frame can try again.
    u.attackPhase = 2;
    C_BaseChara* hit = nullptr;
    uint8_t isRange = 9;
    float range = 0;
    EXPECT_EQ(u.FindMeleeTarget(&foes, nullptr, &hit, &isRange, &range), c.want) << c.what;
    EXPECT_EQ(hit, c.want ? &foe : nullptr) << c.what;
    EXPECT_EQ(u.attackPhase, c.want ? 3 : 2) << c.what;
  }
}

// A hit is known by the attacker's number and its step together. The same pair is refused while
// the target still staggers, and accepted once the stagger is over or the step has changed.
TEST_F(UnitCombatTest, MeleeSkipsAUnitStillReelingFromTheSameStep) {
  C_AnimeChara foe;
  Prepare(foe, 2);
  foe.position = {0, 0, 1};
  unit.target = &foe;
  unit.attackStep = 1;
  unit.attackPhase = 2;
  C_BaseChara* hit = nullptr;
  ASSERT_EQ(unit.FindMeleeTarget(nullptr, nullptr, &hit, nullptr, nullptr), 1);
  // The shift binds tighter than the |, so this is the number with step 1 placed in bits 24 and
  // up.
  EXPECT_EQ(unit.lastHitId, unit.Number() | 1 << 24);
  foe.staggerMs = 300;
  // The first hit moved the phase to 3. It goes back to 2 so that the refusal below comes from the
  // stagger and not from the phase.
  unit.attackPhase = 2;
  EXPECT_EQ(unit.FindMeleeTarget(nullptr, nullptr, &hit, nullptr, nullptr), 0);
  foe.staggerMs = 0;
  EXPECT_EQ(unit.FindMeleeTarget(nullptr, nullptr, &hit, nullptr, nullptr), 1) << "recovered";
  unit.attackPhase = 2;
  // Another step makes another hit id, so the stagger of 300 ms set below no longer protects the
  // target.
  unit.attackStep = 2;
  foe.staggerMs = 300;
  EXPECT_EQ(unit.FindMeleeTarget(nullptr, nullptr, &hit, nullptr, nullptr), 1) << "the next step hits again";

  // A unit takes each hit id once, until its ids are cleared.
  EXPECT_TRUE(foe.AcceptHit(77));
  EXPECT_FALSE(foe.AcceptHit(77));
  // A value other than 0, so that ClearHitIds has something to reset besides the list with 77 in
  // it.
  foe.lastHitId = 5;
  foe.ClearHitIds();
  EXPECT_EQ(foe.lastHitId, 0);
  EXPECT_TRUE(foe.AcceptHit(77));
}

// At speed 2 and range 5 the projectile is 2, then 4, then 5 away from its start: the third move
// is cut from 2 to 1. The fourth update ends it.
TEST_F(UnitCombatTest, AProjectileEndsExactlyAtItsRange) {
  unit.attacks[0] = Shot(2, 5);
  unit.FireBullet(0);
  ASSERT_EQ(AliveBullets(unit), 1);
  // A copy, because the position in the slot moves with the projectile and the distances below are
  // measured from the start.
  const m3d::Vec3 start = unit.bullets[0].position;
  EXPECT_FLOAT_EQ(start.y, 0.8f);
  EXPECT_FLOAT_EQ(start.z, 0.2f);
  for (int i = 0; i < 3; ++i) unit.UpdateBullets();
  EXPECT_EQ(unit.bullets[0].alive, 1) << "it can still hit at its range";
  EXPECT_FLOAT_EQ(m3d::Length(unit.bullets[0].position - start), 5.0f);
  unit.UpdateBullets();
  EXPECT_EQ(unit.bullets[0].alive, 0);
  EXPECT_FLOAT_EQ(m3d::Length(unit.bullets[0].position - start), 5.0f) << "it ends without moving on";
}

// Facing +x, the 0.2 ahead is added to x and not to z: 1 + 0.2 = 1.2. One update at speed 1 then
// gives 2.2, so a range of 0 does not stop the flight.
TEST_F(UnitCombatTest, AProjectileStartsAtTheOffsetTurnedWithTheUnit) {
  unit.attacks[0] = Shot(1, 0);
  unit.position = {1, 0, 1};
  unit.rotation.y = 1.5707964f;  // facing +x
  unit.facing = {1, 0, 0};
  unit.FireBullet(0);
  EXPECT_NEAR(unit.bullets[0].position.x, 1.2f, 1e-5f);
  EXPECT_NEAR(unit.bullets[0].position.z, 1.0f, 1e-5f);
  unit.UpdateBullets();
  EXPECT_NEAR(unit.bullets[0].position.x, 2.2f, 1e-5f);
}

// Track type 2 fires five projectiles at once, each turned by its own angle and all homing on the
// same target.
TEST_F(UnitCombatTest, TheHomingFanFillsTheNineSlotsAndATenthIsDropped) {
  C_AnimeChara foe;
  Prepare(foe, 2);
  foe.position = {0, 0, 10};
  unit.target = &foe;
  unit.attacks[0] = Shot(0.5f, 0);
  unit.attacks[0].trackType = 2;
  unit.attacks[0].trackParam = 0.5f;
  unit.FireBullet(0);
  ASSERT_EQ(AliveBullets(unit), 5);
  const float turns[5] = {0.0f, 0.7f, -0.7f, 1.4f, -1.4f};
  for (int k = 0; k < 5; ++k) {
    Vec3f want{0, 0, 1};
    // Input and output are the same vector, so RotateXZ has to read both components before it
    // writes either.
    RotateXZ(&want, &want, turns[k]);
    EXPECT_NEAR(unit.bullets[k].direction.x, want.x, 1e-5f) << k;
    EXPECT_NEAR(unit.bullets[k].direction.z, want.z, 1e-5f) << k;
    EXPECT_EQ(unit.bullets[k].homingTarget, &foe) << k;
  }
  // Slot 3 started at 1.4 radians, almost sideways, with z about 0.17. Any turn toward the target
  // ahead raises z, which the straight projectile in slot 0 could not show.
  const float before = unit.bullets[3].direction.z;
  unit.UpdateBullets();
  EXPECT_GT(unit.bullets[3].direction.z, before) << "a side projectile turns toward the target";

  // The second fan needs five slots but four are free, so its last projectile is dropped and nine
  // remain.
  unit.FireBullet(0);
  EXPECT_EQ(AliveBullets(unit), 9);
  BulletSlot extra = unit.bullets[0];
  EXPECT_EQ(unit.AddBullet(extra), nullptr) << "no tenth slot";
}

// After one update the projectile is at z 0.2 + 2 = 2.2, exactly on the near unit and 0.3 short of
// the far one, so one check can reach both.
TEST_F(UnitCombatTest, ProjectilesPierceOrStopAndHitEachUnitOnce) {
  struct Case {
    const char* what;
    uint8_t pierce;
    size_t wantHits;
    bool wantAlive;
  };
  for (const Case& c : std::vector<Case>{{"piercing", 1, 2, true}, {"stopped by the first", 0, 1, false}}) {
    // A battle of its own for each case, so the hits of one case are not counted in the next.
    testsupport::BattleServicesDouble b;
    C_AnimeChara u, near, far;
    Prepare(u);
    u.scene = &b;
    Prepare(near, 2);
    Prepare(far, 2);
    near.position = {0, 0.8f, 2.2f};
    far.position = {0, 0.8f, 2.5f};
    CharaList foes{&near, &far};
    u.opponentsA = &foes;
    u.attacks[0] = Shot(2, 0);
    u.attacks[0].pierceChara = c.pierce;
    u.FireBullet(0);
    u.UpdateBullets();
    // Repeated without moving the projectile: it overlaps the same units three times, and the hit
    // ids must keep that from becoming more hits.
    for (int i = 0; i < 3; ++i) u.BulletHitCheck();
    ASSERT_EQ(b.hits.size(), c.wantHits) << c.what;
    EXPECT_EQ(b.hits[0].target, &near) << c.what;
    EXPECT_EQ(b.hits[0].power, 20) << c.what;
    EXPECT_EQ(b.hits[0].ailment, -1) << c.what;
    EXPECT_EQ(u.bullets[0].alive, c.wantAlive) << c.what;
    // Projectile 0 of no step: (number & 0xFFFFFF) | 15 << 24 | 1 << 28.
    const int32_t id = (u.Number() & 0xFFFFFF) | 15 << 24 | 1 << 28;
    EXPECT_EQ(near.hitIds, std::vector<int32_t>{id}) << c.what;
  }
}

TEST_F(UnitCombatTest, AProjectileHitsAlliesAndObjectsOnlyWhenAskedTo) {
  C_AnimeChara u, friendly, crate;
  Prepare(u);
  Prepare(friendly, 1);
  Prepare(crate, 3);
  // Ally and object share the spot the projectile reaches after one update, so one check meets
  // both.
  friendly.position = crate.position = {0, 0.8f, 2.2f};
  battle.sides[0] = {&u, &friendly};
  battle.sides[3] = {&crate};
  u.attacks[0] = Shot(2, 0);
  u.attacks[0].hitChara = 0;
  u.attacks[0].hitAlly = 1;
  u.attacks[0].hitObj = 1;
  u.FireBullet(0);
  u.UpdateBullets();
  u.BulletHitCheck();
  // Neither the shooter, which stands in the same list as the ally, nor the crate adds an entry
  // here.
  ASSERT_EQ(battle.hits.size(), 1u);
  EXPECT_EQ(battle.hits[0].target, &friendly) << "the shooter itself is skipped";
  EXPECT_TRUE(battle.Logged("hit effect 20"));
}

// The types that leave a trail here map to particle type 12 + type, so 1 gives 13. Types 0 and 6
// leave the emitter inactive.
TEST_F(UnitCombatTest, ATrailFollowsItsProjectileAndRunsOutAfterIt) {
  struct Case {
    int16_t type;
    int32_t wantParticles;  // -1: the emitter is not touched
  };
  for (const Case& c : std::vector<Case>{{1, 13}, {3, 15}, {4, 16}, {0, -1}, {6, -1}}) {
    C_AnimeChara u;
    Prepare(u);
    u.attacks[0] = Shot(1, 2.5f);
    u.attacks[0].farAttackType = c.type;
    u.FireBullet(0);
    C_FxPty* trail = u.emitters[0];
    ASSERT_NE(trail, nullptr);
    EXPECT_EQ(trail->active, c.wantParticles >= 0) << c.type;
    if (c.wantParticles < 0) continue;
    EXPECT_EQ(trail->effectType, c.wantParticles) << c.type;
    EXPECT_EQ(trail->attachedUnit, nullptr) << c.type;
    u.UpdateBullets();
    EXPECT_FLOAT_EQ(trail->position.z, u.bullets[0].position.z) << c.type << ": moved with its projectile";
    // With this range of 2.5 at speed 1, the first update and two of these reach the end, and the
    // last one ends the projectile.
    for (int i = 0; i < 3; ++i) u.UpdateBullets();
    EXPECT_EQ(u.bullets[0].alive, 0) << c.type;
    EXPECT_EQ(trail->finishing, 1) << c.type << ": the trail runs out";
  }
}

TEST_F(UnitCombatTest, ASkillStepsOffsetMovesItsEffectAndLeavesItsSize) {
  // A step's three numbers shift the effect from its point; taken as a scale, the zero
  // components would flatten the effect out of sight.
  InstallSkills(3);
  SkillEffectStep step;
  // The sizeof of the literal counts its terminator, so the name in the step is a complete string.
  std::memcpy(step.fileName, "EffectInit_0001.lua", sizeof "EffectInit_0001.lua");
  step.offsetY = 0.5f;
  g_SkillEffectTable[2].steps = {step};
  g_SkillEffectTable[2].stepCount = 1;
  battle.log.clear();
  C_AnimeChara u;
  Prepare(u);
  const m3d::Vec3 centre{1.0f, 0.0f, 2.0f};
  u.PlaySkillEffects(2, &centre);
  ASSERT_TRUE(battle.Logged("effect EffectInit_0001.lua"));
  EXPECT_FLOAT_EQ(battle.lastEffectAt.x, 1.0f);
  EXPECT_FLOAT_EQ(battle.lastEffectAt.y, 0.5f);
  EXPECT_FLOAT_EQ(battle.lastEffectAt.z, 2.0f);
  EXPECT_FALSE(battle.lastEffectScaled);
}

// A name needs one byte more for its terminator: 31 characters fill 32 bytes, while 32 characters
// no longer fit. A name that is too long is dropped whole, not cut, since a cut name would ask for
// a different effect.
TEST_F(UnitCombatTest, ASkillProjectileTakesItsEffectNameOnlyWhenItFits) {
  struct Case {
    const char* what;
    size_t length;
    bool kept;
  };
  const std::vector<Case> cases = {
      {"31 bytes fit", 31, true},
      {"32 bytes do not", 32, false},
      {"63 bytes do not", 63, false},
  };
  for (const Case& c : cases) {
    InstallSkills(3);
    const std::string name(c.length, 'e');
    SkillEffectStep step;
    std::memcpy(step.fileName, name.c_str(), name.size() + 1);
    g_SkillEffectTable[2].steps = {step};
    g_SkillEffectTable[2].stepCount = 1;
    battle.log.clear();
    C_AnimeChara u;
    Prepare(u);
    // Names the skill whose first effect step gives the projectile of type 100 its effect.
    u.skillBullet = 2;
    BulletSlot shot;
    shot.type = 100;
    shot.speed = 0.1f;
    BulletSlot* b = u.AddBullet(shot);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->skill, 2) << c.what;
    EXPECT_EQ(std::string(b->effectName), c.kept ? name : "") << c.what;
    // Sets the global loop counter to the same start for each case, so UpdateBullets does not
    // depend on earlier tests.
    g_IdleLoopCount = 0;
    u.UpdateBullets();
    EXPECT_EQ(battle.Logged("effect " + name), c.kept) << c.what << ": the trail effect is placed only by a whole name";
  }
  C_AnimeChara u;
  Prepare(u);
  BulletSlot wind;
  wind.type = 100;
  EXPECT_STREQ(u.AddBullet(wind)->effectName, "EffectInit_Wind.lua") << "no skill: the wind";
}

}  // namespace
