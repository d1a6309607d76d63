// An engine in a game folder with its save folder and a sound player (no output): the
// live stores the system data is written from and read into.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "audio/sound_player.h"
#include "core/globals.h"
#include "save/keyed_text_file.h"
#include "save/system_data.h"
#include "support/event_main_fixture.h"

class SystemDataFixture : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    std::filesystem::create_directory(g_SaveFolder);
    g_SoundPlayerInstances = 0;
    g_SoundPlayer = new C_SoundPlayer;
    savedId_ = g_SaveId;
  }
  void TearDown() override {
    delete g_SoundPlayer;
    g_SoundPlayer = nullptr;
    g_SoundPlayerInstances = 0;
    g_SaveId = savedId_;
    EngineTest::TearDown();
  }
  // A system data file of these lines (each ends in CR LF), scrambled as the game does.
  void WriteFile(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& l : lines) text += l + "\r\n";
    ASSERT_TRUE(WriteKeyedTextFile(SystemDataPath(), text));
  }
  FlagStore& S() { return engine->flags.SystemFlags(); }

 private:
  std::string savedId_;
};
