// The once-a-run load of the designers' settings: the reading modes and the voice range
// from scriptSettings.lua, the skill tables, the party, and the user settings applied.
#include <filesystem>
#include <string>

#include "audio/sound_player.h"
#include "core/globals.h"
#include "core/package_index.h"
#include "platform/text.h"
#include "save/ally_status.h"
#include "save/skill_table.h"
#include "scene/base_scene.h"
#include "support/event_main_fixture.h"

namespace {

class ScriptSettingsTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    savedLoaded_ = g_ScriptSettingsLoaded;
    savedFullScreen_ = g_FullScreenAllowed;
    g_ScriptSettingsLoaded = 0;
    g_SoundPlayerInstances = 0;
    g_SoundPlayer = new C_SoundPlayer;
  }
  void TearDown() override {
    delete g_SoundPlayer;
    g_SoundPlayer = nullptr;
    g_ScriptSettingsLoaded = savedLoaded_;
    g_FullScreenAllowed = savedFullScreen_;
    FreeAllyTables();
    g_SkillTable.clear();
    g_SkillEffectTable.clear();
    g_SkillCount = g_SpecialCount = 0;
    ResetPackageIndexes();
    EngineTest::TearDown();
  }
  // The game folder indexed as a run indexes it at start-up.
  void Load(C_BaseScene& scene) {
    ResetPackageIndexes();
    BuildLooseFileIndex(std::filesystem::current_path().string(), nullptr);
    scene.engine = engine.get();
    scene.LoadScriptSettings();
  }

 private:
  uint8_t savedLoaded_ = 0;
  uint8_t savedFullScreen_ = 0;
};

TEST_F(ScriptSettingsTest, ReadingModesAndAutoWaits) {
  Write("scriptSettings.lua",
        "g_Scr_IsSkipMode = true g_Scr_IsSkipWaitTime = 1 g_Scr_IsAutoMode = false\n"
        "g_Scr_AutoModeTime_FAST = 1000 g_Scr_AutoModeTime_MID = 2000.9 g_Scr_AutoModeTime_SLOW = 4000\n"
        "g_Scr_IsAutoModeTimeType = 2 g_Scr_SlipDamageTime = 1500\n");
  C_BaseScene scene;
  Load(scene);
  EXPECT_EQ(scene.skipMode, 1);
  EXPECT_EQ(scene.skipWaitTime, 1);  // Lua truth: any number is true
  EXPECT_EQ(scene.autoMode, 0);
  EXPECT_EQ(scene.autoTimes[0], 1000);
  EXPECT_EQ(scene.autoTimes[1], 2000);
  EXPECT_EQ(scene.autoTimes[2], 4000);
  EXPECT_EQ(scene.autoWait, 4000);
  EXPECT_EQ(scene.eventFields.autoCountdown, -1);
  EXPECT_EQ(scene.slipDamageTime, 1500);
}

TEST_F(ScriptSettingsTest, OddSettingsKeepTheScenesOwnValues) {
  // A speed index outside the three waits, and a tick that is no number.
  Write("scriptSettings.lua", "g_Scr_IsAutoModeTimeType = 3 g_Scr_AutoModeTime_FAST = 10 g_Scr_SlipDamageTime = 'slow'\n");
  C_BaseScene scene;
  scene.autoWait = 777;
  Load(scene);
  EXPECT_EQ(scene.autoWait, 777);
  EXPECT_EQ(scene.slipDamageTime, 2000);
  EXPECT_EQ(scene.skipMode, 0);
}

TEST_F(ScriptSettingsTest, TheVoiceRangeStaysInsideTheThirtySlots) {
  struct Case {
    const char* settings;
    int first, end;
  };
  const Case cases[] = {
      {"g_Scr_SoundBufFirst = 0 g_Scr_SoundBufEnd = 12", 0, 12},
      {"", 0, 0},
      {"g_Scr_SoundBufFirst = -5 g_Scr_SoundBufEnd = 40", 0, 30},
      {"g_Scr_SoundBufFirst = 25 g_Scr_SoundBufEnd = 10", 25, 25},
      {"g_Scr_SoundBufFirst = 1e12 g_Scr_SoundBufEnd = -1e12", 30, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settings);
    g_ScriptSettingsLoaded = 0;
    Write("scriptSettings.lua", c.settings);
    C_BaseScene scene;
    Load(scene);
    EXPECT_EQ(g_SoundPlayer->m_VoiceFirst, c.first);
    EXPECT_EQ(g_SoundPlayer->m_VoiceEnd, c.end);
  }
}

TEST_F(ScriptSettingsTest, SkillTablesAndThePartyLoadOnceARun) {
  // Two whole rows and an extra name; 200 skill points kept in 8 signed bits.
  Write("skillSettings.lua",
        "g_SkillState = { 'Cut', 0, 0, 1, 2, -1, 5, 200, 10, 1, -1, 0,"
        " 'Shot', 12, 0, 1, 9, -1, 5, 3, 8, 1, -1, 0, 'Extra' }\n"
        "g_SpecialState = { 'Nova', 0, 5, 3, 9, 4, 0, 0, 50, 2, -1, 0 }\n");
  Write("skillEffect.lua", "g_SkillEffect = { 1, 4, 1, 0, 0, 0,  0 }\n");
  Write("charaInit_0000.lua", "g_UsableSkillNo = { 1, 1, 1 } g_UsableSpecialNo = { 0, 1 }\n");
  C_BaseScene scene;
  Load(scene);
  EXPECT_EQ(g_SkillCount, 2);
  EXPECT_EQ(g_SpecialCount, 1);
  ASSERT_EQ(g_SkillTable.size(), 3u);
  EXPECT_EQ(g_SkillTable[0].mpCost, -56);
  EXPECT_EQ(g_SkillTable[2].number, 2);
  EXPECT_TRUE(IsBulletSkill(1));
  // Two effect entries for three skills: said on the debug output, and the load goes on.
  EXPECT_EQ(g_SkillEffectTable.size(), 2u);
  const std::string mismatch = sys::Utf8ToCp932("スキルの設定数とスキル用エフェクトの設定数が合わない\n  2/3").value();
  EXPECT_NE(debug.find(mismatch), std::string::npos);
  // The member's special is numbered after the two ordinary skills.
  EXPECT_EQ(engine->flags.GetEventFlagNum("E_SKL_Able_Cha0_No[1]"), 2);
  EXPECT_EQ(engine->flags.GetEventFlagNum("E_S_Ally_level[10]"), 1);

  // Later scene starts of the run do not read the files again.
  g_ScriptSettingsLoaded = 1;
  Write("skillSettings.lua", "g_SkillState = {}\n");
  C_BaseScene later;
  Load(later);
  EXPECT_EQ(g_SkillCount, 2);
}

TEST_F(ScriptSettingsTest, TheWindowSettingIsReadAsTheLoadReadsIt) {
  struct Case {
    const char* value;
    uint8_t windowed;
  };
  const Case cases[] = {{"t", 1}, {"f", 0}, {"x", 1}, {"T", 1}, {"", 1}};
  g_FullScreenAllowed = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    g_ScriptSettingsLoaded = 0;
    engine->flags.SetSystemFlagStr("S_IsWindowScreen", c.value);
    C_BaseScene scene;
    Load(scene);
    // An unknown value never switches to full screen.
    EXPECT_EQ(scene.windowed, c.windowed);
  }
}

TEST_F(ScriptSettingsTest, FirstStartCreatesEveryDefault) {
  C_BaseScene scene;
  Load(scene);
  const ScriptFlags& f = engine->flags;
  EXPECT_EQ(f.GetSystemFlagStr("S_IsSkipOnlyAlready"), "t");
  EXPECT_EQ(f.GetSystemFlagNum("S_MessageSpeed"), 50);
  EXPECT_EQ(f.GetSystemFlagStr("S_IsShake"), "t");
  EXPECT_EQ(f.GetSystemFlagNum("S_Volume_BGM"), 100);
  EXPECT_EQ(f.GetSystemFlagNum("S_Volume_SE"), 100);
  for (int c = 0; c < 12; ++c) EXPECT_EQ(f.GetSystemFlagNum("S_Volume_Voice_" + std::to_string(c)), 100) << c;
  EXPECT_FALSE(f.IsFlagExist("S_Volume_Voice_12"));
}

}  // namespace
