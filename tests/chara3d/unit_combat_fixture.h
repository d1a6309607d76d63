// A battle unit standing in the test battle: no model, no character file, a 17 ms frame,
// the skill table replaced for the test and given back afterwards.
#pragma once
#include <gtest/gtest.h>

#include <vector>

#include "chara3d/anime_chara.h"
#include "core/globals.h"
#include "save/skill_table.h"
#include "support/battle_services_double.h"

namespace unittest {

class UnitCombatTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedMs_ = g_FrameMs;
    savedFactor_ = g_FrameFactor;
    savedTotal_ = g_TotalMs;
    savedSkills_ = g_SkillTable;
    savedCount_ = g_SkillCount;
    savedEffects_ = g_SkillEffectTable;
    testsupport::BattleServicesDouble::SetFrame17();
    Prepare(unit);
  }
  void TearDown() override {
    g_FrameMs = savedMs_;
    g_FrameFactor = savedFactor_;
    g_TotalMs = savedTotal_;
    g_SkillTable = savedSkills_;
    g_SkillCount = savedCount_;
    g_SkillEffectTable = savedEffects_;
  }

  // A live unit of the party with plain numbers: power 10, defence 0, 100 Life.
  void Prepare(C_AnimeChara& u, int32_t side = 0) {
    u.scene = &battle;
    u.inUse = 1;
    u.side = side;
    u.kind = 1;
    u.life = u.maxLife = 100;
    u.status.bPower = 10;
    u.status.bDefense = 0;
    u.status.bQuickness = 0;
    u.status.bSplit = 0;
    u.maxDmgTime = 1000;
    u.bodyRange = 0.5f;
    u.facing = {0, 0, 1};
    for (HitSphere& s : u.hitSpheres) s.radius = 0.5f;
  }

  // Skill rows 0..n-1, all ordinary, each an attack with no cost unless changed.
  static void InstallSkills(int n) {
    g_SkillTable.assign(static_cast<size_t>(n), SkillRecord{});
    for (int i = 0; i < n; ++i) g_SkillTable[static_cast<size_t>(i)].number = static_cast<int16_t>(i);
    g_SkillCount = n;
    g_SkillEffectTable.assign(static_cast<size_t>(n), SkillEffect{});
  }

  // One frame of the unit's own damage flag, as the per-frame update clears it.
  static void NextFrame(C_AnimeChara& u) { u.damagedThisFrame = 0; }

  testsupport::BattleServicesDouble battle;
  C_AnimeChara unit;

 private:
  int savedMs_ = 0, savedTotal_ = 0;
  float savedFactor_ = 0;
  std::vector<SkillRecord> savedSkills_;
  int32_t savedCount_ = 0;
  std::vector<SkillEffect> savedEffects_;
};

}  // namespace unittest
