// The player's settings on the scene: the load rules, the window setting's guard, the
// first start's defaults, the pass over the settings with the system data, and the
// system data written when a scene ends.
#include <filesystem>
#include <string>
#include <vector>

#include "audio/sound_player.h"
#include "core/globals.h"
#include "save/keyed_text_file.h"
#include "save/system_data.h"
#include "scene/base_scene.h"
#include "support/system_data_fixture.h"

namespace {

class UserSettingsTest : public SystemDataFixture {
 protected:
  void SetUp() override {
    SystemDataFixture::SetUp();
    saved_[0] = g_WindowMode;
    saved_[1] = g_WindowModeRequest;
    saved_[2] = g_FullScreenAllowed;
    g_WindowMode = 1;
    g_WindowModeRequest = 0;
    g_FullScreenAllowed = 1;
    scene = std::make_unique<C_BaseScene>();  // on the engine of the test
  }
  void TearDown() override {
    scene.reset();
    g_WindowMode = saved_[0];
    g_WindowModeRequest = saved_[1];
    g_FullScreenAllowed = saved_[2];
    SystemDataFixture::TearDown();
  }
  // A system data file of this game with these "S_" entries.
  void WriteSystemFile(const std::vector<std::string>& sysflagStrings, const std::vector<std::string>& sysflagNumbers) {
    std::vector<std::string> l = {"@saveID", "1", "{", g_SaveId, "}", "@sysflag_number", std::to_string(sysflagNumbers.size()), "{"};
    l.insert(l.end(), sysflagNumbers.begin(), sysflagNumbers.end());
    l.insert(l.end(), {"}", "@sysflag_string", std::to_string(sysflagStrings.size()), "{"});
    l.insert(l.end(), sysflagStrings.begin(), sysflagStrings.end());
    l.push_back("}");
    WriteFile(l);
  }

  std::unique_ptr<C_BaseScene> scene;

 private:
  uint8_t saved_[3] = {};
};

TEST_F(UserSettingsTest, LoadRules) {
  struct Case {
    const char* text;  // nullptr: the variable does not exist
    uint8_t windowed;  // S_IsWindowScreen: windowed unless exactly "f"
    uint8_t on;        // the on/off settings: on only for exactly "t"
  };
  const Case cases[] = {{"t", 1, 1}, {"f", 0, 0}, {"x", 1, 0}, {"T", 1, 0}, {"F", 1, 0},
                        {"true", 1, 0}, {"", 1, 0}, {nullptr, 1, 0}};
  for (const Case& c : cases) {
    const std::string shown = c.text ? c.text : "(missing)";
    S() = FlagStore{};
    if (c.text)
      for (const char* n : {"S_IsWindowScreen", "S_IsShake", "S_IsSkipVoice", "S_IsSkipEffect", "S_IsSkipOnlyAlready"})
        S().SetStr(n, c.text);
    scene->windowed = 9;
    EXPECT_EQ(scene->LoadWindowScreen(), c.windowed) << shown;
    EXPECT_EQ(scene->windowed, c.windowed) << shown;
    EXPECT_EQ(scene->LoadShake(), c.on) << shown;
    EXPECT_EQ(scene->LoadSkipVoice(), c.on) << shown;
    EXPECT_EQ(scene->LoadSkipEffect(), c.on) << shown;
    EXPECT_EQ(scene->LoadSkipOnlyAlready(), c.on) << shown;
    EXPECT_EQ(g_WindowModeRequest, 0) << "a load switches nothing";
  }
}

TEST_F(UserSettingsTest, TheWindowSettingSwitchesOnlyWhereAllowedAndOnAChange) {
  // Full screen not allowed: the game stays windowed and a pending switch is called off.
  g_FullScreenAllowed = 0;
  g_WindowModeRequest = 1;
  scene->SetWindowScreen(0);
  EXPECT_EQ(g_WindowMode, 1);
  EXPECT_EQ(scene->windowed, 1);
  EXPECT_EQ(g_WindowModeRequest, 0);
  EXPECT_EQ(S().GetStr("S_IsWindowScreen"), "t");

  g_FullScreenAllowed = 1;
  S() = FlagStore{};
  scene->SetWindowScreen(1);  // the mode it is in already
  EXPECT_FALSE(engine->flags.IsFlagExist("S_IsWindowScreen")) << "the same mode writes nothing";
  EXPECT_EQ(g_WindowModeRequest, 0);
  scene->SetWindowScreen(0);
  EXPECT_EQ(g_WindowMode, 0);
  EXPECT_EQ(g_WindowModeRequest, 1);
  EXPECT_EQ(S().GetStr("S_IsWindowScreen"), "f");
  // Leaving full screen before a browser or a movie goes through the same setting.
  g_WindowModeRequest = 0;
  scene->LeaveFullScreen();
  EXPECT_EQ(g_WindowMode, 1);
  EXPECT_EQ(g_WindowModeRequest, 1);
  EXPECT_EQ(S().GetStr("S_IsWindowScreen"), "t");
}

TEST_F(UserSettingsTest, AFirstRunWithoutSystemDataCreatesEveryDefault) {
  ASSERT_FALSE(std::filesystem::exists(SystemDataPath()));
  g_FullScreenAllowed = 0;
  scene->windowed = 0;  // where only a window is allowed the default is windowed anyway
  scene->ApplyUserSettings();
  const std::vector<std::pair<const char*, const char*>> texts = {
      {"S_IsSkipOnlyAlready", "t"}, {"S_IsSkipEffect", "f"}, {"S_IsSkipVoice", "f"},
      {"S_IsShake", "t"},           {"S_IsWindowScreen", "t"}};
  for (const auto& [n, v] : texts) EXPECT_EQ(S().GetStr(n), v) << n;
  std::vector<std::pair<std::string, double>> nums = {
      {"S_MessageSpeed", 50}, {"S_MessageAutoSpeed", 50}, {"S_Volume_BGM", 100}, {"S_Volume_SE", 100}};
  for (int c = 0; c < 12; ++c) nums.push_back({"S_Volume_Voice_" + std::to_string(c), 100});
  for (const auto& [n, v] : nums) {
    EXPECT_TRUE(S().HasNum(n)) << n;
    EXPECT_EQ(S().GetNum(n), v) << n;
  }
  EXPECT_EQ(S().nums.size() + S().strs.size(), texts.size() + nums.size()) << "nothing else is made up";
  EXPECT_EQ(g_SoundPlayer->BgmVolume(0).master, 100);
  EXPECT_EQ(g_SoundPlayer->SeVolume(29).master, 100);
  EXPECT_EQ(scene->messageSpeed, 50.0f);
}

TEST_F(UserSettingsTest, TheSystemDataDecidesTheSettingsAndNoDefaultReplacesThem) {
  g_SoundPlayer->SetVoiceRange(0, 12);
  struct Case {
    const char* window;
    uint8_t mode;     // g_WindowMode after the pass
    uint8_t request;  // a switch asked of the next render
  };
  // The window read as the load reads it: only "f" means full screen.
  const Case cases[] = {{"t", 1, 0}, {"x", 1, 0}, {"T", 1, 0}, {"", 1, 0}, {"f", 0, 1}};
  for (const Case& c : cases) {
    S() = FlagStore{};
    g_WindowMode = 1;
    g_WindowModeRequest = 0;
    WriteSystemFile({std::string("S_IsWindowScreen=") + c.window, "S_IsShake=f", "S_IsSkipOnlyAlready=T"},
                    {"S_Volume_SE=40.000000", "S_Volume_Voice_3=20.000000", "S_MessageSpeed=80.000000"});
    scene->ApplyUserSettings();
    EXPECT_EQ(g_WindowMode, c.mode) << c.window;
    EXPECT_EQ(g_WindowModeRequest, c.request) << c.window;
    EXPECT_EQ(scene->shake, 0) << c.window;
    EXPECT_EQ(scene->skipOnlyAlready, 0) << c.window << ": \"T\" is not \"t\"";
    EXPECT_EQ(scene->messageSpeed, 80.0f);
    EXPECT_EQ(S().GetNum("S_Volume_SE"), 40.0) << "no default is written over it";
    for (int slot = 12; slot < kSeSlotCount; ++slot) EXPECT_EQ(g_SoundPlayer->SeVolume(slot).master, 40) << slot;
    EXPECT_EQ(g_SoundPlayer->SeVolume(3).master, 20);
    EXPECT_EQ(g_SoundPlayer->SeVolume(11).master, 100);
  }
}

TEST_F(UserSettingsTest, ASceneEndWritesTheSystemDataThatTheNextRunReads) {
  scene->ApplyUserSettings();
  scene->SetShake(0);
  scene->SetBgmVolume(35);
  scene->SetMessageSpeed(20.0f);
  engine->flags.SetSystemFlagStr("S_Note", "a&b $c;\nd");
  g_FullScreenAllowed = 1;
  g_WindowMode = 0;  // the render step switched to full screen
  scene.reset();     // the scene ends: its Finish writes the system data
  ASSERT_TRUE(std::filesystem::exists(SystemDataPath()));

  // The next run: fresh stores, a fresh scene.
  S() = FlagStore{};
  g_SoundPlayer->BgmVolume(0).master = g_SoundPlayer->BgmVolume(1).master = 100;
  g_WindowMode = 1;
  scene = std::make_unique<C_BaseScene>();
  scene->ApplyUserSettings();
  EXPECT_EQ(scene->shake, 0);
  EXPECT_EQ(g_SoundPlayer->BgmVolume(0).master, 35);
  EXPECT_EQ(g_SoundPlayer->BgmVolume(1).master, 35);
  EXPECT_EQ(scene->messageSpeed, 20.0f);
  EXPECT_EQ(S().GetStr("S_IsWindowScreen"), "f");
  EXPECT_EQ(g_WindowMode, 0) << "the run starts in the mode the last one ended in";
  EXPECT_EQ(S().GetStr("S_Note"), "a&b $c;\nd");
}

TEST_F(UserSettingsTest, VolumesChangeOnlyWhenTheyDiffer) {
  g_SoundPlayer->SetVoiceRange(0, 12);
  S().SetNum("S_Volume_BGM", 7);
  g_SoundPlayer->BgmVolume(0).master = 60;
  scene->SetBgmVolume(60);
  EXPECT_EQ(S().GetNum("S_Volume_BGM"), 7.0) << "the stored volume already: nothing changes";
  scene->SetSeVolume(30);
  for (int slot = 0; slot < kSeSlotCount; ++slot) EXPECT_EQ(g_SoundPlayer->SeVolume(slot).master, slot < 12 ? 100 : 30);
  EXPECT_EQ(S().GetNum("S_Volume_SE"), 30.0);
  // Every slot a voice: no ordinary slot to set, the setting is still kept.
  g_SoundPlayer->SetVoiceRange(0, 30);
  scene->SetSeVolume(10);
  EXPECT_EQ(g_SoundPlayer->SeVolume(29).master, 30);
  EXPECT_EQ(S().GetNum("S_Volume_SE"), 10.0);
  // A wild range from a settings file stays within the slots.
  g_SoundPlayer->SetVoiceRange(-5, 2147483647);
  EXPECT_EQ(g_SoundPlayer->m_VoiceFirst, -1);
  EXPECT_EQ(g_SoundPlayer->m_VoiceEnd, 30);
  g_SoundPlayer->SetVoiceRange(2147483647, 2147483647);
  EXPECT_EQ(g_SoundPlayer->m_VoiceFirst + g_SoundPlayer->m_VoiceEnd, 60) << "no overflow in the sum";
}

}  // namespace
