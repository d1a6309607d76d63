// What the battle's pointer and order tests share: a battle scene on an event engine in a
// scratch game folder, with the menu and cut-in event files written so that each says
// where it was started; the mouse, the skill table and the right-click state put back
// after each test.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "battle/flat_map.h"
#include "battle/scene_game_dummy.h"
#include "chara3d/base_chara.h"
#include "core/globals.h"
#include "save/skill_table.h"
#include "support/engine_state.h"
#include "support/event_main_fixture.h"

namespace battletest {

constexpr uint32_t kLeftPress = 1u << 0, kRightPress = 1u << 3, kRightRelease = 1u << 4;

class BattleControlTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    testsupport::ResetInputState();
    g_DesignWidth = 1280;
    g_DesignHeight = 720;
    RecomputeLayoutScale();
    g_MouseX = g_MouseY = g_ClickX = g_ClickY = 0;
    g_MouseEvents = 0;
    g_WheelSteps = 0;
    g_DimWorld = 0;
    g_BattleInput = BattleInputState{};
    savedSkills_ = g_SkillTable;
    savedSkillCount_ = g_SkillCount;
    // Every event the scene may start, each label saying where it was started.
    for (const char* f : {"RightMenu.evt", "RightMenu_sub.evt", "ConfMenu.evt", "StatusMenu.evt", "CharaMenu_3D.evt",
                          "CharaMenu_sub_3D.evt", "CharaMenu_sub_sub_3D.evt", "SpecialCutin.evt", "idle.evt"})
      WriteLines(f, {"*lbl_Init", std::string("g_at = '") + f + " *lbl_Init'", "@[Wait]", "*lbl_Destroy",
                     std::string("g_at = '") + f + " *lbl_Destroy'", "@[Wait]"});
    battle = std::make_unique<C_SceneGame_Dummy>();
    battle->engine = engine.get();
    Idle();
  }
  void TearDown() override {
    battle.reset();
    g_SkillTable = savedSkills_;
    g_SkillCount = savedSkillCount_;
    g_MouseEvents = 0;
    g_WheelSteps = 0;
    g_DimWorld = 0;
    g_LeftDoubleClick = 0;
    g_MouseX = g_MouseY = g_ClickX = g_ClickY = 0;
    g_BattleInput = BattleInputState{};
    testsupport::ResetInputState();
    EngineTest::TearDown();
  }
  // The event the scene started last, file and label, as its first line says once run.
  std::string Started() {
    engine->Update();
    return Global("g_at");
  }
  // Back to a plain event, so that the next start shows.
  void Idle() {
    engine->ClearWaits();
    engine->StartEvent("idle.evt", "*lbl_Init", battle.get());
    engine->Update();
  }

  std::unique_ptr<C_SceneGame_Dummy> battle;

 private:
  std::vector<SkillRecord> savedSkills_;
  int32_t savedSkillCount_ = 0;
};

}  // namespace battletest
