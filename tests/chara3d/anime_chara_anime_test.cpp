// The battle unit's animation on the demo's skinned unit: which sets an attack request
// plays in turn, how long a cross-fade takes, and the one-shot knock-down held on its
// last pose.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "chara3d/anime_chara.h"
#include "core/globals.h"
#include "support/battle_services_double.h"
#include "unit_fixture.h"

namespace {

class UnitAnimationTest : public unittest::UnitModelTest {
 protected:
  void SetUp() override {
    UnitModelTest::SetUp();
    testsupport::BattleServicesDouble::SetFrame17();
    textest::WriteBytes("u.lua", "g_ChaInit_XFileName = \"unit01.x\"\n g_ChaInit_MaxSpeed = 0.1\n"
                                 "g_ChaInit_MaxLife = 10\n");
    unit_ = std::make_unique<C_AnimeChara>();
    unit_->Load("u.lua");
    ASSERT_NE(unit_->anime.controller, nullptr);
  }
  void TearDown() override {
    unit_.reset();
    UnitModelTest::TearDown();
  }
  // Plays the set now chosen to its end, as the draw passes advance the controller.
  void PlayToEnd() {
    const mesh::AnimationSet* s = (*unit_->animSets)[unit_->animIndex];
    unit_->anime.controller->AdvanceTime(s->GetPeriod());
  }
  // The sets an attack request plays, each to its end, until the unit waits again.
  std::vector<int32_t> SetsOfRequest(int32_t request) {
    std::vector<int32_t> sets;
    unit_->attackRequest = request;
    for (int guard = 0; guard < 10; ++guard) {
      unit_->SelectAnimation();
      if (unit_->animIndex == kAnimWait) break;
      sets.push_back(unit_->animIndex);
      PlayToEnd();
    }
    return sets;
  }
  std::unique_ptr<C_AnimeChara> unit_;
};

TEST_F(UnitAnimationTest, AttackRequestsPlayTheirCombosAndEnd) {
  const std::pair<int32_t, std::vector<int32_t>> cases[] = {
      {0, {kAnimAttack1}},
      {1, {kAnimAttack1b, kAnimAttack2}},
      {2, {kAnimAttack1b, kAnimAttack2b, kAnimAttack3}},
      {3, {kAnimSkill1}},
      {4, {kAnimSkill2}},
  };
  for (const auto& [request, sets] : cases) {
    EXPECT_EQ(SetsOfRequest(request), sets) << "request " << request;
    EXPECT_EQ(unit_->attackRequest, -1);
    EXPECT_EQ(unit_->attackStep, -1);
  }
}

TEST_F(UnitAnimationTest, StepsOfTheComboAndTheirEffectsFollowTheSets) {
  unit_->attackEffects[1] = {"EffectInit_0002.lua", 120, 1};
  unit_->attackRequest = 1;
  unit_->SelectAnimation();
  EXPECT_EQ(unit_->attackStep, 0);
  EXPECT_EQ(unit_->effectDelayMs, 0);  // attack effect 0 is undefined
  PlayToEnd();
  unit_->SelectAnimation();
  EXPECT_EQ(unit_->animIndex, kAnimAttack2);
  EXPECT_EQ(unit_->attackStep, 1);
  EXPECT_EQ(unit_->effectDelayMs, 120);
}

TEST_F(UnitAnimationTest, SpeedPicksWaitWalkOrRun) {
  const std::pair<float, int32_t> cases[] = {
      {0.0f, kAnimWait}, {0.05f, kAnimMove1}, {0.08f, kAnimMove1}, {0.0801f, kAnimMove2}, {0.0f, kAnimWait}};
  unit_->status.bSpeed = 0;  // no speed bonus: the effective maximum is the file's 0.1
  for (auto [speed, set] : cases) {
    unit_->speed = speed;
    unit_->SelectAnimation();
    EXPECT_EQ(unit_->animIndex, set) << speed;
  }
}

TEST_F(UnitAnimationTest, CrossFadeEndsOnTheFifthStepAtFrameFactorOne) {
  unit_->speed = 0.05f;
  unit_->SelectAnimation();  // the switch starts the fade and takes its first step
  int steps = 1;
  while (unit_->anime.crossFading && steps < 20) {
    unit_->SelectAnimation();
    ++steps;
  }
  EXPECT_EQ(steps, 5);
  EXPECT_FLOAT_EQ(unit_->anime.crossFadeWeight, 1.0f);
  mesh::TrackDesc d;
  unit_->anime.controller->GetTrackDesc(1, &d);
  EXPECT_FALSE(d.enable);
}

TEST_F(UnitAnimationTest, CrossFadeRefusesAnIndexOutsideTheSetTable) {
  for (int32_t index : {unit_->animCount, unit_->animCount + 1, -1}) {
    EXPECT_FALSE(unit_->StartCrossFade(0.23f, -1, index)) << index;
    EXPECT_FALSE(unit_->anime.crossFading);
  }
  EXPECT_TRUE(unit_->StartCrossFade(0.23f, -1, unit_->animCount - 1));
}

TEST_F(UnitAnimationTest, KnockdownPlaysOnceAndHoldsItsLastPose) {
  unit_->life = 0;
  unit_->staggerMs = 500;
  unit_->SelectAnimation();
  EXPECT_EQ(unit_->animIndex, kAnimKnockdown2);
  PlayToEnd();
  unit_->SelectAnimation();
  EXPECT_TRUE(unit_->animFinished);
  EXPECT_EQ(unit_->staggerMs, 0);
  // The unit's update marks it down once it has fallen; the set then stays.
  unit_->down = 1;
  unit_->animTime = 0;
  for (int i = 0; i < 3; ++i) unit_->UpdateAnimation();
  EXPECT_EQ(unit_->animIndex, kAnimKnockdown2);
  EXPECT_FLOAT_EQ(unit_->animTime, 0.0f);
}

TEST_F(UnitAnimationTest, HitWhileAliveReturnsToWaitAndAFullHoldPlaysArrest) {
  unit_->life = 5;
  unit_->staggerMs = 300;
  unit_->SelectAnimation();
  EXPECT_EQ(unit_->animIndex, kAnimDamage);
  PlayToEnd();
  unit_->SelectAnimation();
  EXPECT_EQ(unit_->animIndex, kAnimWait);
  EXPECT_EQ(unit_->staggerMs, 0);

  unit_->holdState = 2;
  unit_->SelectAnimation();
  EXPECT_EQ(unit_->animIndex, kAnimArrest);
  unit_->holdState = 0;
  unit_->SelectAnimation();
  EXPECT_EQ(unit_->animIndex, kAnimWait);
}

}  // namespace
