// The music and effect commands, dispatched as script lines through a command map holding
// their handlers, on a loopback sound device whose rendered output is measured.
#include "commands/sound_commands.h"

#include <optional>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>

#include "core/globals.h"
#include "audio/sound_bindings.h"
#include "support/sound_fixtures.h"
#include "audio/sound_player.h"
#include "platform/debug_out.h"
#include "platform/sound/sound_device.h"
#include "support/debug_capture.h"

namespace {

using soundtest::Shell;

constexpr int kRate = 44100;

class TestVariables : public VariableReader {
 public:
  double GetFlagNum(const std::string& name) const override { return std::atof(GetFlagStr(name).c_str()); }
  std::string GetFlagStr(const std::string& name) const override {
    auto it = values.find(name);
    return it == values.end() ? "" : it->second;
  }
  std::map<std::string, std::string> values;
};

class SoundCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    debugCapture_.emplace(debug_);
    g_SoundPlayerInstances = 0;
    g_CurrentBgmSlot = 0;
    g_CurrentBgmName.clear();
    g_CurrentBgmVolume = 100;
    g_BgmPlaying = false;
    g_NowMs = 10000;
    auto dev = snd::Device::OpenLoopback(kRate);
    ASSERT_TRUE(dev);
    g_DirectSound = dev.release();
    g_SoundPlayer = new C_SoundPlayer;
    p_ = g_SoundPlayer;
    RegisterSoundCommands(map_, vars_);
  }
  void TearDown() override {
    delete g_SoundPlayer;  // releases the device too
    g_SoundPlayer = nullptr;
    debugCapture_.reset();
  }
  void Run(std::string_view line) {
    EXPECT_EQ(DispatchCommandLine(line, CommandSite{"test.evt", 1}, map_), DispatchResult::kHandled) << line;
  }
  // One game frame: the clock moves, the fades step and that much sound is rendered.
  void Frame(int ms, std::vector<int16_t>* out = nullptr) {
    g_NowMs += uint32_t(ms);
    p_->UpdateFades();
    uint64_t before = renderedMs_ * kRate / 1000;
    renderedMs_ += uint64_t(ms);
    std::vector<int16_t> o(size_t(renderedMs_ * kRate / 1000 - before) * 2);
    g_DirectSound->Render(o.data(), int(o.size() / 2));
    if (out) out->insert(out->end(), o.begin(), o.end());
  }
  void Frames(int count, std::vector<int16_t>* out = nullptr) {
    for (int i = 0; i < count; ++i) Frame(16, out);
  }
  // Amplitude of the tone on the left channel in the 25 ms around t seconds of out.
  static double Level(const std::vector<int16_t>& out, double t, double freq) {
    return soundtest::ToneLevel(out, 0, size_t((t - 0.0125) * kRate), 1102, freq, kRate);
  }
  bool DebugSaid(const std::string& part) const {
    for (const auto& d : debug_)
      if (d.find(part) != std::string::npos) return true;
    return false;
  }

  soundtest::ScratchFolder dir_;
  std::vector<std::string> debug_;
  std::optional<testsupport::DebugCapture> debugCapture_;
  TestVariables vars_;
  CommandMap map_;
  C_SoundPlayer* p_ = nullptr;
  uint64_t renderedMs_ = 0;
};

// The tones of the pieces have amplitude 0.5; gain is linear in the percentage.
TEST_F(SoundCommandsTest, PlayBgmOnTheCurrentSlotAndTheSamePieceAgain) {
  // The piece starts with half a second of silence, so a piece opened again is heard.
  ASSERT_TRUE(soundtest::MakeOgg("a.ogg", kRate, 2, "3 sine 440 pad 0.5"));
  ASSERT_TRUE(soundtest::MakeOgg("b.ogg", kRate, 2, "3 sine 660"));
  vars_.values["T_Bgm"] = "a.ogg";
  std::vector<int16_t> out;
  Run(R"(@[PlayBGM file="&T_Bgm" volume="50"])");
  EXPECT_EQ(g_CurrentBgmName, "a.ogg");
  EXPECT_TRUE(g_BgmPlaying);
  ASSERT_TRUE(p_->BgmBuffer(0));
  EXPECT_TRUE(p_->BgmBuffer(0)->IsPlaying());
  EXPECT_EQ(p_->BgmVolume(0).value, 50);
  EXPECT_EQ(p_->BgmBuffer(0)->Volume(), -602);
  EXPECT_EQ(g_CurrentBgmVolume, 50);
  Frames(50, &out);  // 800 ms
  EXPECT_LT(Level(out, 0.3, 440), 0.01);
  EXPECT_NEAR(Level(out, 0.7, 440), 0.25, 0.02);

  // The same name again: the piece goes on where it was, only its volume changes.
  Run(R"(@[PlayBGM file="a.ogg" volume="100"])");
  Frames(25, &out);  // to 1200 ms
  EXPECT_NEAR(Level(out, 0.9, 440), 0.5, 0.03) << "no second start (its silence would be heard)";
  EXPECT_NEAR(Level(out, 1.1, 440), 0.5, 0.03);
  EXPECT_EQ(g_CurrentBgmSlot, 0);

  // A new piece with time 1 fades in over 1 ms and ends at 100 whatever volume says.
  Run(R"(@[PlayBGM file="b.ogg" time="1" volume="30"])");
  EXPECT_EQ(g_CurrentBgmName, "b.ogg");
  EXPECT_EQ(g_CurrentBgmSlot, 0);
  Frames(3);
  EXPECT_EQ(p_->BgmVolume(0).value, 100);
  EXPECT_EQ(p_->BgmVolume(0).active, 0);
}

TEST_F(SoundCommandsTest, PlayBgmWithATimeCrossFadesOnTheRenderedOutput) {
  ASSERT_TRUE(soundtest::MakeOgg("a.ogg", kRate, 2, "4 sine 440"));
  ASSERT_TRUE(soundtest::MakeOgg("b.ogg", kRate, 2, "4 sine 660"));
  std::vector<int16_t> out;
  Run(R"(@[PlayBGM file="a.ogg"])");
  Frames(25, &out);  // 400 ms of A
  Run(R"(@[PlayBGM file="b.ogg" time="1000" volume="80"])");
  EXPECT_EQ(g_CurrentBgmSlot, 1) << "the other slot is current at once";
  EXPECT_EQ(g_CurrentBgmName, "b.ogg");
  Frames(100, &out);  // 1600 ms
  // The fades start at the first frame step after the command (400 + 16 ms).
  const double fadeStart = 0.416;
  for (double t = 0.1; t < 1.95; t += 0.1) {
    double f = std::clamp((t - fadeStart) / 1.0, 0.0, 1.0);
    EXPECT_NEAR(Level(out, t, 440), t < 0.4 ? 0.5 : 0.5 * (1 - f), 0.03) << "A at " << t;
    EXPECT_NEAR(Level(out, t, 660), t < 0.4 ? 0.0 : 0.4 * f, 0.03) << "B at " << t;
  }
  EXPECT_FALSE(p_->BgmBuffer(0)->IsPlaying()) << "the old slot stops at the end of its fade";
  EXPECT_EQ(p_->BgmVolume(1).value, 80);
  EXPECT_TRUE(g_BgmPlaying);
  EXPECT_EQ(g_CurrentBgmName, "b.ogg");
}

TEST_F(SoundCommandsTest, StopBgmAndPropBgmFadeTheCurrentSlot) {
  ASSERT_TRUE(soundtest::MakeOgg("a.ogg", kRate, 2, "3 sine 440"));
  struct Case {
    const char* line;
    int stoppedAfterMs;  // -1: still playing after 1 s
    int valueAfter;      // the slot's value then
  };
  const Case cases[] = {
      {R"(@[StopBGM])", 0, 100},
      {R"(@[StopBGM time="500"])", 500, 0},
      {R"(@[PropBGM volume="0" time="300"])", 300, 0},
      {R"(@[PropBGM volume="40" time="400"])", -1, 40},
      {R"(@[PropBGM volume="40"])", -1, 40},
      {R"(@[PropBGM volume="99999999999" time="0"])", -1, kMaxSoundVolume},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Run(R"(@[StopBGM])");
    Run(R"(@[PlayBGM file="a.ogg"])");
    Frames(5);
    Run(c.line);
    if (c.stoppedAfterMs == 0) {
      EXPECT_EQ(g_CurrentBgmName, "") << "a stop at once forgets the piece at once";
      EXPECT_FALSE(g_BgmPlaying);
      EXPECT_FALSE(p_->BgmBuffer(0)->IsPlaying());
      EXPECT_FALSE(p_->IsStreamRunning(0));
      continue;
    }
    std::vector<int16_t> out;
    int elapsed = 0;
    while (elapsed < 1000 && p_->BgmBuffer(0)->IsPlaying()) {
      Frame(16, &out);
      elapsed += 16;
      if (c.stoppedAfterMs > 0 && elapsed < c.stoppedAfterMs) {
        EXPECT_EQ(g_CurrentBgmName, "a.ogg") << "the name stays while the fade runs";
      }
    }
    if (c.stoppedAfterMs < 0) {
      EXPECT_TRUE(p_->BgmBuffer(0)->IsPlaying());
      EXPECT_TRUE(g_BgmPlaying);
    } else {
      // The fade is stamped at its first step, one frame after the command.
      EXPECT_NEAR(elapsed, c.stoppedAfterMs + 16, 17);
      EXPECT_EQ(g_CurrentBgmName, "");
      EXPECT_FALSE(g_BgmPlaying);
    }
    EXPECT_EQ(p_->BgmVolume(0).value, c.valueAfter);
    if (c.stoppedAfterMs == 500) {
      EXPECT_NEAR(Level(out, 0.266, 440), 0.25, 0.03) << "half-way down the fade";
    }
  }
}

TEST_F(SoundCommandsTest, EffectCommandsPlayStopAndSetVolumes) {
  ASSERT_TRUE(Shell("sox -n -r 44100 -c 2 -b 16 se.wav synth 0.3 sine 1000 vol 0.5"));
  ASSERT_TRUE(Shell("sox -n -r 44100 -c 2 -b 16 se2.wav synth 2 sine 1500 vol 0.5"));
  std::vector<int16_t> out;
  Run(R"(@[PlaySE file="se.wav" buf="3" volume="50"])");
  ASSERT_TRUE(p_->SeBuffer(3));
  EXPECT_TRUE(p_->SeBuffer(3)->IsPlaying());
  EXPECT_EQ(p_->SeBuffer(3)->Volume(), -602);
  Frames(25, &out);  // 400 ms: it played once and ended
  EXPECT_NEAR(Level(out, 0.15, 1000), 0.25, 0.02);
  EXPECT_LT(Level(out, 0.35, 1000), 0.01);
  EXPECT_FALSE(p_->SeBuffer(3)->IsPlaying()) << "effects do not loop";

  Run(R"(@[PlaySE file="se2.wav"])");  // buf 0, volume 100
  Run(R"(@[PlaySE file="se.wav" buf="29"])");
  ASSERT_TRUE(p_->SeBuffer(0));
  EXPECT_EQ(p_->SeBuffer(0)->Volume(), 0);
  EXPECT_TRUE(p_->SeBuffer(29)->IsPlaying());
  Run(R"(@[PropSE buf="0" volume="10"])");
  EXPECT_EQ(p_->SeBuffer(0)->Volume(), -2000);
  Run(R"(@[StopSE buf="29"])");
  EXPECT_FALSE(p_->SeBuffer(29)->IsPlaying());
  EXPECT_TRUE(p_->SeBuffer(0)->IsPlaying());
  Run(R"(@[PlaySE file="se.wav" buf="29"])");
  Run(R"(@[StopAllSE])");
  EXPECT_FALSE(p_->SeBuffer(0)->IsPlaying());
  EXPECT_FALSE(p_->SeBuffer(29)->IsPlaying());

  // No file: nothing is loaded or started.
  Run(R"(@[PlaySE buf="5"])");
  EXPECT_EQ(p_->SeBuffer(5), nullptr);
}

// Slot numbers outside 0..29 and names that do not fit refuse the command: no slot is
// loaded, started, stopped or given a volume.
TEST_F(SoundCommandsTest, OutOfRangeSlotsAndOverlongNamesAreRefused) {
  ASSERT_TRUE(Shell("sox -n -r 44100 -c 2 -b 16 se.wav synth 1 sine 1000 vol 0.5"));
  for (int s = 0; s < kSeSlotCount; ++s) p_->LoadSe(s, "se.wav");
  for (int s = 0; s < kSeSlotCount; ++s) p_->RestartSe(s);
  const char* lines[] = {
      R"(@[PlaySE file="se.wav" buf="-1" volume="10"])",
      R"(@[PlaySE file="se.wav" buf="30" volume="10"])",
      R"(@[PlaySE file="se.wav" buf="99999999999" volume="10"])",
      R"(@[PropSE buf="30" volume="10"])",
      R"(@[PropSE buf="-2147483648" volume="10"])",
      R"(@[StopSE buf="30"])",
      R"(@[StopSE buf="-1"])",
      R"(@[StopSE buf="4294967296"])",  // saturates: never wraps onto slot 0
  };
  for (const char* line : lines) {
    debug_.clear();
    Run(line);
    EXPECT_TRUE(DebugSaid("is not one of 0..29")) << line;
    for (int s = 0; s < kSeSlotCount; ++s) {
      EXPECT_TRUE(p_->SeBuffer(s)->IsPlaying()) << line << " slot " << s;
      EXPECT_EQ(p_->SeBuffer(s)->Volume(), 0) << line << " slot " << s;
      EXPECT_EQ(p_->SeVolume(s).value, 100) << line << " slot " << s;
    }
  }

  // Names up to 254 bytes are used; 255 bytes are refused, even when such a file exists.
  std::string fits = std::string(250, 'm') + ".ogg", tooLong = std::string(251, 'm') + ".ogg";
  ASSERT_TRUE(soundtest::MakeOgg("a.ogg", kRate, 2, "2 sine 440"));
  ASSERT_TRUE(Shell("cp a.ogg " + fits + " && cp a.ogg " + tooLong));
  Run(R"(@[PlayBGM file="a.ogg"])");
  debug_.clear();
  Run("@[PlayBGM file=\"" + tooLong + "\"]");
  EXPECT_TRUE(DebugSaid("longer than 254 bytes"));
  EXPECT_EQ(g_CurrentBgmName, "a.ogg");
  Run("@[PlaySE file=\"" + tooLong + "\" buf=\"2\"]");
  EXPECT_TRUE(p_->SeBuffer(2)->IsPlaying()) << "slot 2 keeps its old sound, still playing";
  Run("@[PlayBGM file=\"" + fits + "\"]");
  EXPECT_EQ(g_CurrentBgmName, fits);
  EXPECT_TRUE(p_->BgmBuffer(0)->IsPlaying());
}

TEST(SoundCommandBinding, BindsExactlyTheSevenSoundCommandsOfTheTable) {
  const char* names[] = {"PlayBGM", "StopBGM", "PropBGM", "PlaySE", "StopSE", "PropSE", "StopAllSE"};
  CommandMap map;
  RegisterSoundCommands(map, NoVariables());
  EXPECT_EQ(map.Size(), std::size(names));
  for (const char* n : names) {
    EXPECT_TRUE(map.Contains(n)) << n;
    EXPECT_TRUE(BindSoundCommand(n, NoVariables())) << n;
  }
  // Every name is one the engine's table lists among the sound commands.
  EXPECT_TRUE(UnlistedCommands(map).empty());
  for (const CommandTableEntry& e : CommandTable()) {
    if (map.Contains(e.name)) {
      EXPECT_EQ(e.group, CommandGroup::kSoundAndState) << e.name;
    }
  }
  for (const char* other : {"AllFadeOut", "SaveData", "playbgm", ""}) {
    EXPECT_FALSE(BindSoundCommand(other, NoVariables())) << other;
  }
}

// Without a sound object (a run without sound output made none) the commands do nothing.
TEST(SoundCommandBinding, WithoutAPlayerTheCommandsDoNothing) {
  ASSERT_EQ(g_SoundPlayer, nullptr);
  g_CurrentBgmName.clear();
  g_BgmPlaying = false;
  CommandMap map;
  RegisterSoundCommands(map, NoVariables());
  for (const char* line : {R"(@[PlayBGM file="a.ogg" time="500"])", R"(@[PlayBGM file="a.ogg"])",
                           R"(@[StopBGM time="10"])", R"(@[StopBGM])", R"(@[PropBGM volume="3"])",
                           R"(@[PlaySE file="a.wav" buf="1"])", R"(@[StopSE])", R"(@[PropSE])", R"(@[StopAllSE])"}) {
    EXPECT_EQ(DispatchCommandLine(line, CommandSite{}, map), DispatchResult::kHandled) << line;
  }
  EXPECT_EQ(g_CurrentBgmName, "");
  EXPECT_FALSE(g_BgmPlaying);
}

}  // namespace
