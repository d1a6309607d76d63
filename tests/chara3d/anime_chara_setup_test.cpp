// The battle unit's set-up: the character file chosen by number, the keys it reads with
// their fallbacks and bounds, and the model and weapon released exactly once.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "chara3d/anime_chara.h"
#include "chara3d/weapon.h"
#include "support/battle_services_double.h"
#include "unit_fixture.h"

namespace {

// CharaInitFileName does two jobs in one call: it returns the file name and writes the number into
// the unit passed to it. One unit serves all rows, so each row overwrites the kind left by the row
// before.
TEST(CharaInitFileNameTest, NumbersPickTheirFilesAndTheRestFallBack) {
  // The rows sit on both sides of each range's end: 10 has its own file and 11 falls back, and
  // likewise 104 and 105, 1029 and 1030, 2029 and 2030. 50 and 51 share one file. -1 has a file of
  // its own, but -2 falls back like any unlisted number.
  const std::pair<int, const char*> cases[] = {
      {0, "charaInit_0000.lua"},  {10, "charaInit_0010.lua"}, {11, "charaInit_1004.lua"},
      {50, "charaInit_0001.lua"}, {51, "charaInit_0001.lua"}, {52, "charaInit_0008.lua"},
      {53, "charaInit_0009.lua"}, {54, "charaInit_1004.lua"}, {100, "charaInit_0100.lua"},
      {104, "charaInit_0104.lua"}, {105, "charaInit_1004.lua"}, {999, "charaInit_1004.lua"},
      {1000, "charaInit_1000.lua"}, {1029, "charaInit_1029.lua"}, {1030, "charaInit_1004.lua"},
      {2000, "charaInit_2000.lua"}, {2029, "charaInit_2029.lua"}, {2030, "charaInit_1004.lua"},
      {-1, "charaInit_NULL.lua"},  {-2, "charaInit_1004.lua"},  {1 << 30, "charaInit_1004.lua"},
  };
  C_AnimeChara unit;
  for (auto [number, file] : cases) {
    EXPECT_STREQ(CharaInitFileName(number, &unit), file) << number;
    // The unit keeps the number asked for even when the file is the fallback: 1030 reads
    // charaInit_1004.lua and is still kind 1030.
    EXPECT_EQ(unit.kind, number);
  }
}

// The height is a sum over frames: the speed is added, then lowered by gravity, for as long as it
// stays positive. A start speed of 0 or less therefore adds nothing.
TEST(UnitJumpHeightTest, SumsThePositiveTermsAndStopsWhenGravityNeverWould) {
  struct Case {
    float speed, gravity, height;
  };
  // For 0.25 and 0.1 the terms are 0.25, 0.15 and 0.05, which make 0.45; the next would be -0.05
  // and is left out. Without gravity the terms never shrink, and 300 is what 600 terms of 0.5 come
  // to.
  const Case cases[] = {
      {0.3f, 0.1f, 0.3f + 0.2f + 0.1f},  // the last term is a float hair above 0
      {0.25f, 0.1f, 0.25f + 0.15f + 0.05f},
      {0.0f, 0.1f, 0.0f},
      {-1.0f, 0.1f, 0.0f},
      {0.5f, 0.0f, 300.0f},   // no gravity: the climb is cut, not endless
      {0.5f, -0.1f, -1.0f},   // rising for ever: bounded (checked below)
  };
  for (const Case& c : cases) {
    const float h = UnitJumpHeight(c.speed, c.gravity);
    // A negative height in the table is a marker, not an expected result: that row only has to
    // give something above 0 and below a million.
    if (c.height >= 0) EXPECT_NEAR(h, c.height, 1e-3f) << c.speed << " " << c.gravity;
    else EXPECT_TRUE(h > 0 && h < 1e6f) << h;
  }
}

class UnitSetupTest : public unittest::UnitModelTest {
 protected:
  // The tests below rely on these values: 0.06 for the speed, 50 for the life, 800 for the damage
  // time and unit01.x for the model. The script holds no attack, effect, level or skill keys, so a
  // unit file that omits those shows the defaults built into the code.
  void SetUp() override {
    UnitModelTest::SetUp();
    // The shared defaults every unit file runs over.
    textest::WriteBytes("3dVovoderChara.lua",
                        "g_ChaInit_MaxSpeed = 0.06\n"
                        "g_ChaInit_MoveG = 0.01\n"
                        "g_ChaInit_AngleG = 0.02\n"
                        "g_ChaInit_Range = 0.5\n"
                        "g_ChaInit_MaxDmgTime = 800\n"
                        "g_ChaInit_DmgMovableTime = 400\n"
                        "g_ChaInit_MaxLife = 50\n"
                        "g_ChaInit_MaxJumpPwr = 0.3\n"
                        "g_ChaInit_FallG = 0.1\n"
                        "g_ChaInit_AtariMap_Range = 0.4\n"
                        "g_ChaInit_AtariVSCharaCount = 2\n"
                        "g_ChaInit_AtariVSChara0_Range = 0.3\n"
                        "g_ChaInit_AtariVSChara1_Range = 0.2\n"
                        "g_ChaInit_XFileName = \"unit01.x\"\n");
  }
  // Units keep a plain pointer to this double. They are locals of the test bodies, so they are
  // destroyed before the fixture and its double.
  testsupport::BattleServicesDouble battle_;
};

// Plain keys are overridden one by one: the unit file's life of 80 replaces the shared 50, while
// the speed it does not mention stays 0.06. Keys that belong together are taken only as a complete
// set.
TEST_F(UnitSetupTest, UnitFileOverridesTheSharedDefaultsAndGroupsFallBackWhole) {
  // The three attack steps cover different cases: step 0 is complete, step 2 lacks one timing key
  // and one condition key, and step 1 has bullet keys only.
  textest::WriteBytes("enemy.lua",
                      "g_ChaInit_MaxLife = 80\n"
                      "g_ChaInit_Attack0_timeStartToAttack = 300\n"
                      "g_ChaInit_Attack0_timeAttacking = 200\n"
                      "g_ChaInit_Attack0_timeMovableAfter = 50\n"
                      "g_ChaInit_Attack0_timeAttackAfter = 900\n"
                      "g_ChaInit_Attack0_dotAttack = 0.5\n"
                      "g_ChaInit_Attack0_distAttack = 1.5\n"
                      "g_ChaInit_Attack0_rangeAttack = 0.3\n"
                      "g_ChaInit_Attack0_isRangeAttack = 1\n"
                      "g_ChaInit_Attack0_CondState = 2\n"
                      "g_ChaInit_Attack0_CondRate = 40\n"
                      // Step 2 misses distAttack: its whole timing group takes the defaults.
                      "g_ChaInit_Attack2_timeStartToAttack = 300\n"
                      "g_ChaInit_Attack2_timeAttacking = 200\n"
                      "g_ChaInit_Attack2_timeMovableAfter = 50\n"
                      "g_ChaInit_Attack2_timeAttackAfter = 900\n"
                      "g_ChaInit_Attack2_dotAttack = 0.5\n"
                      "g_ChaInit_Attack2_rangeAttack = 0.3\n"
                      "g_ChaInit_Attack2_isRangeAttack = 1\n"
                      "g_ChaInit_Attack2_CondState = 3\n"  // a pair without its rate
                      "g_ChaInit_Attack1_Bullet_FarAttackType = 2\n"
                      "g_ChaInit_Attack1_Bullet_Speed = 0.4\n"
                      "g_ChaInit_Attack1_Bullet_FirstPos = {1, 2, 3}\n"
                      "g_Attack0Effect_File = \"EffectInit_0001.lua\"\n"
                      "g_Attack0Effect_Time = 250\n"
                      "g_Attack1Effect_File = \"EffectInit_0002.lua\"\n"  // no time: undefined
                      "g_ChaInit_Level = 1\n g_ChaInit_Exp = 7\n g_ChaInit_Power = 9\n"
                      "g_ChaInit_Defense = 4\n g_ChaInit_Quickness = 2\n g_ChaInit_Speed = 3\n"
                      "g_ChaInit_Spilit = 250\n"
                      "g_ChaInit_KnockBack_Attack = 2.0\n"
                      "g_ChaInit_NormalActionPattern = 1\n"
                      "g_UsableSkillNo = {4, 1, 1, 7, 0, 3}\n"
                      "g_ChaInit_Scale = {0.02, 0.02, 0.02}\n"
                      "g_ChaInit_ViewOfsetPos = 5\n");  // not a table: unchanged
  C_AnimeChara unit;
  // Scene, side and kind are filled in before the load because what is read and preloaded depends
  // on the unit: this one gets the file's skills and preloads nothing, the side 0 unit in the next
  // test does the opposite.
  unit.scene = &battle_;
  unit.side = 2;
  unit.kind = 1000;
  // A value the script never gives, so the check at the end can tell a field left alone from one
  // reset to zero.
  unit.viewOffset = {9, 9, 9};
  unit.LoadParameters("enemy.lua");
  EXPECT_FLOAT_EQ(unit.maxSpeed, 0.06f);
  EXPECT_EQ(unit.maxLife, 80);
  EXPECT_EQ(unit.maxDmgTime, 800);
  EXPECT_STREQ(unit.modelFile, "unit01.x");

  const AttackRecord& a0 = unit.attacks[0];
  EXPECT_EQ(a0.timeStartToAttack, 300);
  EXPECT_FLOAT_EQ(a0.distAttack, 1.5f);
  EXPECT_EQ(a0.isRangeAttack, 1);
  EXPECT_EQ(a0.condState, 2);
  EXPECT_EQ(a0.condRate, 40);
  // Step 0 has no bullet keys, and its complete timing group does not change that: the two are
  // read separately.
  EXPECT_EQ(a0.farAttackType, -1);
  const AttackRecord& a2 = unit.attacks[2];
  // A freshly built record is the yardstick, so these checks follow the defaults if they are
  // changed.
  const AttackRecord defaults;
  EXPECT_EQ(a2.timeStartToAttack, defaults.timeStartToAttack);
  EXPECT_EQ(a2.timeAttacking, defaults.timeAttacking);
  EXPECT_EQ(a2.timeMovableAfter, defaults.timeMovableAfter);
  EXPECT_EQ(a2.timeAttackAfter, defaults.timeAttackAfter);
  EXPECT_FLOAT_EQ(a2.dotAttack, defaults.dotAttack);
  EXPECT_FLOAT_EQ(a2.distAttack, defaults.distAttack);
  EXPECT_FLOAT_EQ(a2.rangeAttack, defaults.rangeAttack);
  // The script sets this to 1, so 0 shows that even the keys present are dropped when their group
  // is incomplete.
  EXPECT_EQ(a2.isRangeAttack, 0);
  // State 3 came without a rate, so neither half of the pair is taken.
  EXPECT_EQ(a2.condState, -1);
  EXPECT_EQ(a2.condRate, 0);
  const AttackRecord& a1 = unit.attacks[1];
  // Bullet keys are read singly, unlike the timing group: type, speed and first position come from
  // the script, while the missing life distance keeps its default.
  EXPECT_EQ(a1.farAttackType, 2);
  EXPECT_FLOAT_EQ(a1.bulletSpeed, 0.4f);
  EXPECT_FLOAT_EQ(a1.lifeDist, defaults.lifeDist);
  EXPECT_EQ(a1.pierceChara, 1);
  EXPECT_FLOAT_EQ(a1.firstPos.z, 3.0f);

  EXPECT_TRUE(unit.attackEffects[0].defined);
  EXPECT_EQ(unit.attackEffects[0].file, "EffectInit_0001.lua");
  EXPECT_EQ(unit.attackEffects[0].delayMs, 250);
  // An effect needs both its file and its time; step 1 names only the file.
  EXPECT_FALSE(unit.attackEffects[1].defined);
  EXPECT_TRUE(battle_.preloadedEffects.empty());  // only the party's effects are preloaded

  EXPECT_EQ(unit.status.nowExp, 7);
  EXPECT_FLOAT_EQ(unit.status.bPower, 9.0f);
  // The script asks for 250, so the value is bounded on reading. The test pins only that it ends
  // below 200, not the exact bound.
  EXPECT_LT(unit.status.bSplit, 200.0f);  // the spirit a skill-point regeneration divides by
  EXPECT_FLOAT_EQ(unit.knockGiven, 2.0f);
  // The default for a missing key depends on the unit: 0 here, but 0.5 for the side 0 unit in the
  // next test.
  EXPECT_FLOAT_EQ(unit.knockTaken, 0.0f);
  EXPECT_FLOAT_EQ(unit.searchDist, 100.0f);
  EXPECT_EQ(unit.subPattern, 1);
  // The list is read in threes: skill, learned flag, required level. Six numbers make two entries,
  // the second being skill 7, not learned, from level 3.
  ASSERT_EQ(unit.learnedSkills.size(), 2u);
  EXPECT_EQ(unit.learnedSkills[1].skill, 7);
  EXPECT_EQ(unit.learnedSkills[1].learned, 0);
  EXPECT_EQ(unit.learnedSkills[1].requiredLevel, 3);
  EXPECT_FLOAT_EQ(unit.scale.x, 0.02f);
  EXPECT_FLOAT_EQ(unit.viewOffset.x, 9.0f);
}

// A level without the rest of its group brings in the built-in power, defense and spirit. The
// level check alone proves little, since the values beside it are what show the fallback.
TEST_F(UnitSetupTest, MissingGroupsTakeTheirDefaultsAndThePartyIgnoresTheFileSkills) {
  textest::WriteBytes("member.lua",
                      "g_UsableSkillNo = {4, 1, 1}\n"
                      "g_Attack0Effect_File = \"EffectInit_0001.lua\"\n g_Attack0Effect_Time = 10\n"
                      "g_ChaInit_Level = 1\n");  // the rest of its group missing
  C_AnimeChara unit;
  unit.scene = &battle_;
  // With side 0 the skill list in the file is ignored and the attack effect is preloaded through
  // the scene, the reverse of the enemy above.
  unit.side = 0;
  unit.kind = 3;
  unit.LoadParameters("member.lua");
  EXPECT_TRUE(unit.learnedSkills.empty());
  EXPECT_EQ(unit.status.level, 1);
  EXPECT_FLOAT_EQ(unit.status.bPower, 3.0f);
  EXPECT_FLOAT_EQ(unit.status.bDefense, 2.0f);
  EXPECT_FLOAT_EQ(unit.status.bSplit, 2.0f);
  EXPECT_FLOAT_EQ(unit.growth.spilitAddMax, 3.0f);
  EXPECT_FLOAT_EQ(unit.knockGiven, 1.0f);
  EXPECT_FLOAT_EQ(unit.knockTaken, 0.5f);
  ASSERT_EQ(battle_.preloadedEffects.size(), 1u);
  EXPECT_EQ(battle_.preloadedEffects[0], "EffectInit_0001.lua");
}

// The unit file runs after the shared one, so nil or a table wipes out unit01.x and leaves an
// empty name. A name that is too long is cut to the field size less one, which keeps room for the
// closing zero.
TEST_F(UnitSetupTest, ModelNamesStayInsideTheirField) {
  struct Case {
    const char* line;
    size_t length;
  };
  const std::string longName(300, 'a');
  const Case cases[] = {
      {"g_ChaInit_XFileName = nil\n", 0},
      {"g_ChaInit_XFileName = {}\n", 0},
      {nullptr, kUnitModelFileSize - 1},
  };
  for (const Case& c : cases) {
    textest::WriteBytes("odd.lua", c.line ? std::string(c.line) : "g_ChaInit_XFileName = \"" + longName + "\"\n");
    // The unit lives for one pass of the loop, so its destructor has run before the cache's
    // reference counts are checked below.
    C_AnimeChara unit;
    unit.Load("odd.lua");
    EXPECT_EQ(std::strlen(unit.modelFile), c.length);
    // Neither an empty name nor one without a model behind it fails the load: the unit simply has
    // no controller.
    EXPECT_EQ(unit.anime.controller, nullptr);
  }
  // An empty name asks nothing of the cache, so no reference is left held under it.
  for (const ModelCacheEntryInfo& e : g_AnimeCharaFactory->Describe())
    if (e.kind == std::string("anime")) EXPECT_EQ(e.references, 0) << e.name;
}

TEST_F(UnitSetupTest, LoadBringsAPooledUnitBackAtRestWithItsModel) {
  // Setting the gravity to nil removes the shared 0.1, which leaves a jump speed of 0.5 with
  // nothing to slow it.
  textest::WriteBytes("charaInit_1000.lua", "g_ChaInit_FallG = nil\n g_ChaInit_MaxJumpPwr = 0.5\n");
  C_AnimeChara unit;
  // Leftovers of an earlier use. Load has to clear them itself, because a pooled unit is not
  // constructed again.
  unit.ailment = 3;
  unit.buffs[0].active = 1;
  unit.comboLevel = 3;
  unit.Load("charaInit_1000.lua");
  EXPECT_EQ(unit.ailment, -1);
  EXPECT_EQ(unit.buffs[0].active, 0);
  EXPECT_EQ(unit.comboLevel, 1);
  // Life is filled up to the maximum of 50 from the shared script, as the unit file gives none.
  EXPECT_EQ(unit.life, 50);
  EXPECT_FLOAT_EQ(unit.position.y, 5.0f);
  EXPECT_EQ(unit.attackRequest, -1);
  EXPECT_TRUE(unit.inUse && unit.visible);
  EXPECT_GT(unit.jumpHeight, 0.0f);  // a jump without gravity is bounded, not endless
  EXPECT_NE(unit.anime.controller, nullptr);
  EXPECT_EQ(unit.animCount, kNamedAnimationSets);
  EXPECT_EQ(unit.boneMatrices.size(), 20u);
  EXPECT_EQ(References("unit01.x"), 1);
  EXPECT_NE(unit.FindFrame(unit.anime.frameRoot, "Frame30_born_te_right"), nullptr);
  EXPECT_EQ(unit.FindFrame(unit.anime.frameRoot, "no such frame"), nullptr);
  // A second load gives the first model back before it takes the next.
  unit.Load("charaInit_1000.lua");
  // If the first model were not given back, the count would be 2 here.
  EXPECT_EQ(References("unit01.x"), 1);
}

// Units with the same model share one cached copy and hold one reference each. A release too many
// by one unit would take the reference of the other, so each step checks the count and then the
// other unit's frames.
TEST_F(UnitSetupTest, ModelAndWeaponAreReleasedOnceWhateverTheOrder) {
  textest::WriteBytes("u.lua", "");
  // This unit is on the heap so that its destructor runs in the middle of the test, while b still
  // uses the model.
  C_AnimeChara* a = new C_AnimeChara();
  C_AnimeChara b;
  a->Load("u.lua");
  b.Load("u.lua");
  ASSERT_EQ(References("unit01.x"), 2);
  // The unit owns the weapon from here on; the test never deletes it.
  a->weapon = new C_Weapon();
  // Reset gives the model and the weapon back; the destructor then has nothing left to
  // give: the other unit keeps its reference and its frames.
  a->Reset();
  EXPECT_EQ(a->weapon, nullptr);
  EXPECT_EQ(References("unit01.x"), 1);
  // A repeated Reset followed by the destructor must change nothing: a second release would bring
  // the count to 0 although b still holds the model.
  a->Reset();
  delete a;
  EXPECT_EQ(References("unit01.x"), 1);
  EXPECT_NE(b.FindFrame(b.anime.frameRoot, "Frame30_born_te_right"), nullptr);

  // The viewer's release hands the model back to the cache instead of destroying the
  // frames the cache shares.
  C_AnimeChara viewer;
  viewer.Load("u.lua");
  EXPECT_EQ(References("unit01.x"), 2);
  viewer.ReleaseSkinnedModel();
  // The second call finds nothing to release, so the count falls from 2 to 1 and not to 0.
  viewer.ReleaseSkinnedModel();
  EXPECT_EQ(References("unit01.x"), 1);
  EXPECT_EQ(viewer.modelFile[0], '\0');
  EXPECT_NE(b.FindFrame(b.anime.frameRoot, "Frame30_born_te_right"), nullptr);
  b.Reset();
  // The last holder lets go, which shows that no reference was leaked on the way. The destructors
  // of b and viewer still run after this with nothing left to give back.
  EXPECT_EQ(References("unit01.x"), 0);
}

}  // namespace
