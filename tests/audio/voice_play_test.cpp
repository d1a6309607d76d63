// A message's voice tag played on the sound player: the voice channels stop first, then
// the tag's slot plays its file once, unless the tag names no slot or the slot is muted.
#include <gtest/gtest.h>

#include <string>

#include "core/globals.h"
#include "support/sound_fixtures.h"
#include "audio/sound_player.h"
#include "platform/sound/sound_device.h"
#include "script/window_registry.h"

namespace {

using soundtest::Shell;

class VoicePlayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_SoundPlayerInstances = 0;
    g_NowMs = 10000;
    auto dev = snd::Device::OpenLoopback(44100);
    ASSERT_TRUE(dev);
    g_DirectSound = dev.release();
    g_SoundPlayer = new C_SoundPlayer;
    ASSERT_TRUE(Shell("sox -n -r 44100 -c 2 -b 16 v.wav synth 2 sine 700 vol 0.5"));
    ASSERT_TRUE(Shell("sox -n -r 44100 -c 2 -b 16 other.wav synth 2 sine 900 vol 0.5"));
    g_SoundPlayer->SetVoiceRange(3, 6);
  }
  void TearDown() override {
    delete g_SoundPlayer;  // releases the device too
    g_SoundPlayer = nullptr;
  }
  bool Playing(int slot) const { return g_SoundPlayer->SeBuffer(slot) && g_SoundPlayer->SeBuffer(slot)->IsPlaying(); }

  soundtest::ScratchFolder folder_;
};

TEST_F(VoicePlayTest, TagStopsTheVoicesAndPlaysItsSlot) {
  struct Case {
    const char* tag;
    int master;  // of slot 3
    bool othersStop, plays;
  } cases[] = {
      {"<voice buf='3' file='v.wav'>", 100, true, true},
      {"<voice buf='3' file='v.wav'>", 0, true, false},  // muted: the others stop all the same
      {"<voice file='v.wav'>", 100, false, false},
      {"<voice buf='-1' file='v.wav'>", 100, false, false},
      {"<voice buf='30' file='v.wav'>", 100, false, false},  // no such slot
      {"", 100, false, false},
  };
  for (const Case& c : cases) {
    g_SoundPlayer->StopAllSe();
    g_SoundPlayer->FreeSeData(3);
    g_SoundPlayer->LoadSe(4, "other.wav");
    g_SoundPlayer->RestartSe(4);
    ASSERT_TRUE(Playing(4));
    g_SoundPlayer->SeVolume(3).master = c.master;
    PlayVoice(c.tag);
    EXPECT_EQ(!Playing(4), c.othersStop) << c.tag << " master " << c.master;
    EXPECT_EQ(Playing(3), c.plays) << c.tag << " master " << c.master;
  }
}

}  // namespace
