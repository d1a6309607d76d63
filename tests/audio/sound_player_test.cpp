/*
 * Checks the sound player by playing generated or installed sound files and comparing the rendered
 * samples, buffer states and globals with values worked out separately. Most tests use a fixture
 * that opens a loopback device, puts it in g_DirectSound and then constructs the player. Sound
 * advances only when a test asks for it there, so results repeat exactly. Frame moves the game
 * clock, steps the fades and renders the matching sound, in that order, while Render makes sound
 * alone and leaves clock and fades untouched. One test uses the default output instead and waits
 * on the wall clock, and another drives the recorder the way the harness does.
 */
#include "audio/sound_player.h"

#include <optional>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstring>
#include <thread>

#include "core/globals.h"
#include "audio/sound_bindings.h"
#include "support/sound_fixtures.h"
#include "platform/debug_out.h"
#include "platform/sound/sound_device.h"
#include "platform/sound/loopback_recorder.h"
#include "platform/sound/wave_file.h"
#include "support/debug_capture.h"

namespace {

using soundtest::OggdecSamples;
using soundtest::Shell;

// Gives each test a scratch folder, a capture of debug lines and a fresh player at 44100 Hz. Tests
// may call StartPlayer again for another rate or output; it replaces the player and the device
// together.
class SoundPlayerTest : public ::testing::Test {
 protected:
  // The capture begins before the player exists and TearDown ends it after the player is gone, so
  // lines printed during construction and destruction are caught as well.
  void SetUp() override {
    debugCapture_.emplace(debug_);
    StartPlayer(44100);
  }
  void TearDown() override {
    delete g_SoundPlayer;
    g_SoundPlayer = nullptr;
    debugCapture_.reset();
  }
  // A new player on a loopback device at the rate (or on the default output).
  void StartPlayer(int rate, bool loopback = true) {
    // The old player goes first because deleting it also closes its device, and because
    // constructing a second player beside a living one ends the process. The globals are then put
    // back by hand, so a test never inherits a slot, name or clock from an earlier player.
    delete g_SoundPlayer;
    g_SoundPlayer = nullptr;
    g_SoundPlayerInstances = 0;
    g_CurrentBgmSlot = 0;
    g_CurrentBgmName.clear();
    g_CurrentBgmVolume = 100;
    g_BgmPlaying = false;
    g_SeOpenSlot = 0;
    g_NowMs = 10000;
    rate_ = rate;
    renderedMs_ = 0;
    auto dev = loopback ? snd::Device::OpenLoopback(rate) : snd::Device::OpenDefault();
    ASSERT_TRUE(dev);
    // Ownership moves from the smart pointer to the global here; from now on the device is closed
    // by deleting the player. It is in place before the constructor runs.
    g_DirectSound = dev.release();
    g_SoundPlayer = new C_SoundPlayer;
    p_ = g_SoundPlayer;
  }
  // Returns interleaved stereo, two samples per frame. It does not add to renderedMs_, so a direct
  // call leaves Frame's rounding as it was.
  std::vector<int16_t> Render(int frames) {
    std::vector<int16_t> out(size_t(frames) * 2);
    g_DirectSound->Render(out.data(), frames);
    return out;
  }
  // One game frame of ms: the clock moves, the fades step, and that much sound is made.
  void Frame(int ms, std::vector<int16_t>* out = nullptr) {
    g_NowMs += uint32_t(ms);
    p_->UpdateFades();
    // The frame count is the difference of two running totals, so rounding never builds up. At
    // 44100 Hz, 16 ms is 705.6 frames: the first call renders 705, the second 1411 - 705 = 706,
    // and five calls give exactly 3528.
    uint64_t before = uint64_t(renderedMs_) * uint64_t(rate_) / 1000;
    renderedMs_ += ms;
    uint64_t after = uint64_t(renderedMs_) * uint64_t(rate_) / 1000;
    std::vector<int16_t> o = Render(int(after - before));
    if (out) out->insert(out->end(), o.begin(), o.end());
  }
  // The callers' orders, as the script commands and functions give them.
  void PlayBgmFile(const char* name, int ms) { ::PlayBgmFile(name, ms); }
  // The leading :: selects the global function; without it the name would find this member and the
  // call would recurse without end.
  void CrossFadeBgmFile(const char* name, int ms, int volume) { ::CrossFadeBgmFile(name, ms, volume); }
  // Writes a 16-bit stereo wave at 44100 Hz, 0.1 s long by default. With the default value the
  // samples run from 8000 to 8199, so none is zero and sound can be told from silence.
  void MakeWave(const char* name, int frames = 4410, int16_t value = 8000) {
    std::vector<int16_t> pcm(size_t(frames) * 2);
    for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = int16_t(value + int(i % 200));
    ASSERT_TRUE(snd::WriteWaveFile(name, snd::PcmFormat{2, 44100, 16}, pcm.data(), pcm.size() * 2));
  }

  soundtest::ScratchFolder dir_;
  // Declared before debugCapture_, which is built on this vector, so the vector is destroyed after
  // it.
  std::vector<std::string> debug_;
  std::optional<testsupport::DebugCapture> debugCapture_;
  // The same object as g_SoundPlayer, not a second owner; a test that replaces the global must set
  // this too.
  C_SoundPlayer* p_ = nullptr;
  int rate_ = 44100;
  // Milliseconds passed to Frame since the last StartPlayer; the running total its frame counts
  // are taken from.
  int renderedMs_ = 0;
};

// The result is in hundredths of a decibel, 2000 * log10(percent / 100), truncated toward zero: 50
// gives -602.06, so -602, and 99 gives -8.7, so -8. Zero and below map to the floor of -10000, and
// anything above 100 counts as full volume.
TEST(SoundPlayerRules, AttenuationOfPercentages) {
  struct Case { int effective, want; };
  const Case cases[] = {{100, 0}, {50, -602}, {10, -2000}, {1, -4000}, {0, -10000}, {-7, -10000}, {250, 0}, {99, -8}};
  for (const auto& c : cases) EXPECT_EQ(VolumeToAttenuation(c.effective), c.want) << c.effective;
}

TEST(SoundPlayerRules, VolumeTweenSteps) {
  // r is the expected return value: 0 while the fade runs, 1 on the step that reaches the end, -1
  // when no fade is active.
  struct Step { uint32_t now; int r, value; };
  struct Case {
    const char* what;
    int from, to;
    uint32_t duration, startedAt;
    std::vector<Step> steps;
  };
  // Values are interpolated from the stamped start and the result is truncated: 100 of 300 ms from
  // 100 down to 0 is 66.7, so 66. Elapsed time is an unsigned difference, which is why the
  // wrapping clock works: from 0xFFFFFFF0 to 0x22 is 50 ms, half of the 100 ms fade.
  const Case cases[] = {
      {"0 ms ends at the first step", 30, 80, 0, 500, {{500, 1, 80}, {600, -1, 80}}},
      // Started at 500 but first stepped at 2000: the start is stamped then.
      {"the start is stamped at the first step", 0, 100, 1000, 500, {{2000, 0, 0}, {2250, 0, 25}, {2999, 0, 99}, {3000, 1, 100}}},
      {"down, truncated", 100, 0, 300, 0, {{10, 0, 100}, {110, 0, 66}, {310, 1, 0}}},
      {"across the wrap of the clock", 0, 100, 100, 0, {{0xFFFFFFF0u, 0, 0}, {0x00000022u, 0, 50}, {0x00000054u, 1, 100}}},
  };
  for (const auto& c : cases) {
    VolumeTween t;
    g_NowMs = c.startedAt;
    // The clock already shows startedAt at this point, yet the expected values count from the
    // first step, so a wait between request and first frame does not shorten the fade.
    StartVolumeTween(t, c.from, c.to, c.duration);
    for (const auto& s : c.steps) {
      g_NowMs = s.now;
      EXPECT_EQ(AdvanceVolumeTween(t), s.r) << c.what << " at " << s.now;
      EXPECT_EQ(t.value, s.value) << c.what << " at " << s.now;
    }
  }
  // A tween that was never started reports -1, the same as one that has finished.
  VolumeTween idle;
  EXPECT_EQ(AdvanceVolumeTween(idle), -1);
}

TEST_F(SoundPlayerTest, VolumesReachTheBuffersAsAttenuation) {
  MakeWave("a.wav");
  ASSERT_TRUE(soundtest::MakeOgg("m.ogg", 44100, 2, "2 sine 440"));
  p_->LoadSe(4, "a.wav");
  PlayBgmFile("m.ogg", 0);
  ASSERT_TRUE(p_->SeBuffer(4));
  ASSERT_TRUE(p_->BgmBuffer(0));
  struct Case { int value, master, want; };
  // The percentage that reaches the buffer is value * master / 100, so 50 under a master of 100
  // and 100 under a master of 50 both end at -602. The last row goes over 100: the attenuation
  // stops at 0 while value and effective stay at 200.
  const Case cases[] = {{100, 100, 0}, {50, 100, -602}, {100, 50, -602}, {10, 100, -2000}, {1, 100, -4000}, {0, 100, -10000}, {100, 0, -10000}, {200, 100, 0}};
  for (const auto& c : cases) {
    p_->SeVolume(4).master = c.master;
    p_->SetSeVolume(4, c.value);
    EXPECT_EQ(p_->SeBuffer(4)->Volume(), c.want) << c.value << " " << c.master;
    EXPECT_EQ(p_->SeVolume(4).effective, c.value * c.master / 100);
    p_->BgmVolume(0).master = c.master;
    p_->SetBgmVolume(0, c.value);
    EXPECT_EQ(p_->BgmBuffer(0)->Volume(), c.want) << c.value << " " << c.master;
    EXPECT_EQ(g_CurrentBgmVolume, c.value);
  }
  // A negative volume keeps the value and applies a changed master.
  p_->SetSeVolume(4, 50);
  // A new master has no effect on the buffer until the volume is set again. Here 50 * 20 / 100 =
  // 10 percent, which is -2000.
  p_->SeVolume(4).master = 20;
  p_->SetSeVolume(4, -1);
  EXPECT_EQ(p_->SeVolume(4).value, 50);
  EXPECT_EQ(p_->SeBuffer(4)->Volume(), -2000);
  // Only the current slot is copied to g_CurrentBgmVolume.
  p_->BgmVolume(1).master = 100;
  // Slot 0 is current, so the 33 given to slot 1 must leave the 200 from the last table row in the
  // global.
  p_->SetBgmVolume(1, 33);
  EXPECT_EQ(g_CurrentBgmVolume, 200);
  // Effects without a buffer are left alone.
  p_->SetSeVolume(5, 10);
  EXPECT_EQ(p_->SeVolume(5).value, 100);
}

TEST_F(SoundPlayerTest, FadesStepAndAFadeToZeroStopsItsSlot) {
  // One second of sound outlasts the 240 ms this test renders, so an effect found stopped was
  // stopped by its fade and did not simply run out.
  MakeWave("a.wav", 44100);
  MakeWave("b.wav", 44100);
  ASSERT_TRUE(soundtest::MakeOgg("m.ogg", 44100, 2, "2 sine 440"));
  PlayBgmFile("m.ogg", 0);
  p_->LoadSe(0, "a.wav");
  p_->LoadSe(1, "b.wav");
  p_->RestartSe(0);
  p_->RestartSe(1);
  // Three fades with different ends: slot 0 reaches zero after 100 ms, slot 1 jumps to 40 at once,
  // and the music reaches zero after 200 ms. None of them counts time until the first Frame stamps
  // its start.
  StartVolumeTween(p_->SeVolume(0), 100, 0, 100);
  StartVolumeTween(p_->SeVolume(1), 100, 40, 0);
  StartVolumeTween(p_->BgmVolume(0), 100, 0, 200);
  Frame(16);
  EXPECT_EQ(p_->SeVolume(1).value, 40) << "a 0 ms fade ends at its first step";
  EXPECT_EQ(p_->SeVolume(1).active, 0);
  EXPECT_EQ(p_->SeBuffer(1)->Volume(), -795);
  EXPECT_EQ(p_->SeVolume(0).value, 100) << "the first step stamps the start";
  // Seven more frames are 112 ms after the stamp: past the effect's 100 ms, still short of the
  // music's 200 ms.
  for (int i = 0; i < 7; ++i) Frame(16);
  EXPECT_EQ(p_->SeVolume(0).value, 0);
  EXPECT_FALSE(p_->SeBuffer(0)->IsPlaying()) << "an effect faded to 0 stops";
  EXPECT_TRUE(p_->SeBuffer(1)->IsPlaying()) << "an effect faded to 40 plays on";
  EXPECT_TRUE(g_BgmPlaying);
  // Now 224 ms after the stamp, so the music's fade has ended too. Ending at zero stops the buffer
  // and its stream, and because the slot is the current one, g_BgmPlaying and the name are cleared
  // as well.
  for (int i = 0; i < 7; ++i) Frame(16);
  EXPECT_FALSE(p_->BgmBuffer(0)->IsPlaying()) << "the music faded to 0 stops";
  EXPECT_FALSE(p_->IsStreamRunning(0));
  EXPECT_FALSE(g_BgmPlaying);
  EXPECT_EQ(g_CurrentBgmName, "");
  EXPECT_TRUE(p_->IsCurrentBgm("")) << "after the current slot stopped, an empty name is current";
}


TEST_F(SoundPlayerTest, CrossFadeTimingOnTheRenderedOutput) {
  ASSERT_TRUE(soundtest::MakeOgg("a.ogg", 44100, 2, "3 sine 440"));
  ASSERT_TRUE(soundtest::MakeOgg("b.ogg", 44100, 2, "3 sine 660"));
  // Each slot refills by its own buffer's halves, also when the pieces differ in format.
  ASSERT_TRUE(soundtest::MakeOgg("b_low.ogg", 11025, 1, "3 sine 660"));
  for (const char* b : {"b.ogg", "b_low.ogg"}) {
    StartPlayer(44100);
    EXPECT_TRUE(p_->IsCurrentBgm("")) << "nothing opened yet";
    // Kept as a lambda so the same requests can be replayed on a second player. The cross-fade
    // puts the new piece in the other slot, and the 1600 ms that follow outlast the 1000 ms fade,
    // so the old slot has been stopped by the end.
    auto run = [&] {
      std::vector<int16_t> out;
      PlayBgmFile("a.ogg", 0);
      for (int i = 0; i < 25; ++i) Frame(16, &out);  // 400 ms of A
      CrossFadeBgmFile(b, 1000, 100);
      EXPECT_EQ(g_CurrentBgmSlot, 1);
      for (int i = 0; i < 100; ++i) Frame(16, &out);  // 1600 ms
      return out;
    };
    std::vector<int16_t> out = run();
    EXPECT_EQ(g_CurrentBgmName, b) << "stopping the old slot keeps the current name";
    EXPECT_TRUE(g_BgmPlaying);
    EXPECT_FALSE(p_->BgmBuffer(0)->IsPlaying());
    EXPECT_FALSE(p_->IsStreamRunning(0));
    EXPECT_TRUE(p_->BgmBuffer(1)->IsPlaying());
    EXPECT_TRUE(p_->IsStreamRunning(1));

    // The fade starts with the first frame step after the request (400 + 16 ms) and
    // lasts 1000 ms; gain is linear in the percentage, and the tones have amplitude 0.5.
    const double fadeStart = 0.416;
    // Each window is 1102 frames, about 25 ms, centred on t. The two pieces differ in pitch, so
    // each level can be measured on its own while both sound.
    for (double t = 0.05; t < 1.95; t += 0.05) {
      size_t first = size_t((t - 0.0125) * 44100);
      double la = soundtest::ToneLevel(out, 0, first, 1102, 440, 44100);
      double lb = soundtest::ToneLevel(out, 1, first, 1102, 660, 44100);
      // f is the finished share of the fade, held within 0 and 1. At t = 0.9 it is 0.484, so A
      // should measure 0.5 * 0.516 = 0.258 and B 0.242.
      double f = std::clamp((t - fadeStart) / 1.0, 0.0, 1.0);
      double wantA = t < 0.4 ? 0.5 : 0.5 * (1 - f), wantB = t < 0.4 ? 0.0 : 0.5 * f;
      EXPECT_NEAR(la, wantA, 0.03) << b << ": A at " << t;
      EXPECT_NEAR(lb, wantB, 0.03) << b << ": B at " << t;
    }

    // The same requests at the same frames give the same output on another run.
    StartPlayer(44100);
    // StartPlayer put the clock and the rendered total back to their starting values, so both runs
    // split time into the same frame counts and can be compared sample for sample.
    EXPECT_EQ(run(), out) << b;
  }
}

// The stream's output equals an independent decode of the file, looped: the first second
// holds the start of the piece (a piece shorter than that is followed by silence), and
// from then on the piece repeats without gaps.
TEST_F(SoundPlayerTest, StreamedMusicEqualsThePieceLooped) {
  ASSERT_TRUE(Shell("cp /usr/share/sounds/freedesktop/stereo/complete.oga complete.ogg"));
  // An empty synth means the file is already in the folder, as with the copied one, and is not
  // generated.
  struct Case { const char* name; int rate, channels; std::string synth; };
  const Case cases[] = {
      {"long.ogg", 44100, 2, "2.3 sine 300-900"},
      {"short.ogg", 44100, 2, "0.4 sine 500"},
      {"low.ogg", 11025, 1, "1.7 sine 200-1200"},
      {"low2.ogg", 11025, 2, "1.3 square 220"},
      {"complete.ogg", 44100, 2, ""},
  };
  for (const auto& c : cases) {
    if (!c.synth.empty()) ASSERT_TRUE(soundtest::MakeOgg(c.name, c.rate, c.channels, c.synth)) << c.name;
    std::vector<int16_t> piece = OggdecSamples(c.name);
    ASSERT_FALSE(piece.empty()) << c.name;
    StartPlayer(c.rate);  // output at the file's own rate: no resampling
    PlayBgmFile(c.name, 0);
    ASSERT_TRUE(p_->BgmBuffer(0)) << c.name;
    size_t frames = piece.size() / size_t(c.channels);
    // The size of the slot's buffer in frames, at two bytes per sample. It is read from the buffer
    // rather than assumed, as it may be a little under one second.
    size_t second = p_->BgmBuffer(0)->Bytes() / size_t(2 * c.channels);  // whole frames
    EXPECT_LE(second, size_t(c.rate));
    std::vector<int16_t> out;
    for (int i = 0; i < 250; ++i) Frame(16, &out);  // 4 s
    // Where the decoder stands after the first fill: at the end of a short piece, or one buffer
    // into a longer one.
    size_t pos = std::min(frames, second);
    size_t mismatches = 0, firstBad = SIZE_MAX;
    for (size_t f = 0; f < out.size() / 2; ++f) {
      // Maps an output frame to a frame of the piece. With second = 44100 and a piece of 17640
      // frames, output frames 17640 to 44099 are silent and frame 44100 is (17640 + 0) % 17640 =
      // 0, the start again.
      size_t at = f < second ? f : (pos + (f - second)) % frames;
      bool silent = f < second && f >= frames;
      for (int ch = 0; ch < 2; ++ch) {
        // The silent test comes first because there the index can lie past the end of the piece.
        // For a mono piece both output channels are compared with its single sample.
        int16_t want = silent ? 0 : piece[at * size_t(c.channels) + size_t(c.channels == 2 ? ch : 0)];
        // The counter moves only on a mismatch, since && skips the rest otherwise, so firstBad
        // keeps the first differing frame.
        if (out[2 * f + size_t(ch)] != want && mismatches++ == 0) firstBad = f;
      }
    }
    EXPECT_EQ(mismatches, 0u) << c.name << ": first difference at frame " << firstBad;
  }
}

TEST_F(SoundPlayerTest, APieceWithoutSamplesPlaysSilenceAndDoesNotHang) {
  ASSERT_TRUE(Shell("sox -n -r 44100 -c 2 -b 16 empty.wav trim 0 0 && oggenc -Q -o empty.ogg empty.wav"));
  PlayBgmFile("empty.ogg", 0);
  ASSERT_TRUE(p_->BgmBuffer(0));
  std::vector<int16_t> out;
  // 1.6 s is longer than the stream buffer, so the refill meets the end of the piece again and
  // again with nothing to decode; a loop waiting for data would never return.
  for (int i = 0; i < 100; ++i) Frame(16, &out);  // refills with looping on
  EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](int16_t s) { return s == 0; }));
  EXPECT_TRUE(p_->IsStreamRunning(0));
}

TEST_F(SoundPlayerTest, AFailedOpenForgetsThePieceAndSaysSo) {
  ASSERT_TRUE(soundtest::MakeOgg("a.ogg", 44100, 2, "1 sine 440"));
  // A wave file under an Ogg name: it exists and can be read, but it is not Vorbis.
  MakeWave("notvorbis.ogg");
  for (const char* bad : {"missing.ogg", "notvorbis.ogg", "../outside.ogg", "/etc/passwd"}) {
    // A good piece plays first in each round, so there is a buffer, a name and a playing flag for
    // the failed open to clear.
    PlayBgmFile("a.ogg", 0);
    ASSERT_TRUE(g_BgmPlaying);
    ASSERT_EQ(g_CurrentBgmName, "a.ogg");
    debug_.clear();
    p_->OpenBgm(bad, g_CurrentBgmSlot);
    EXPECT_FALSE(p_->BgmBuffer(g_CurrentBgmSlot)) << bad;
    EXPECT_FALSE(g_BgmPlaying) << bad;
    EXPECT_EQ(g_CurrentBgmName, "") << bad;
    // One line from the player; a name outside the game folder also gets the lookup's refusal.
    ASSERT_EQ(debug_.size(), bad[0] == '.' || bad[0] == '/' ? 2u : 1u) << bad;
    EXPECT_NE(debug_.back().find(bad), std::string::npos) << debug_.back();
    p_->PlayBgm(g_CurrentBgmSlot);  // the callers skip this; it must do nothing
    EXPECT_FALSE(g_BgmPlaying);
  }
}

TEST_F(SoundPlayerTest, EffectsPlayTheirFilesSampleForSample) {
  ASSERT_TRUE(Shell("cp /usr/share/sounds/freedesktop/stereo/bell.oga bell.ogg"));
  ASSERT_TRUE(Shell("cp /usr/share/sounds/freedesktop/stereo/message.oga MESSAGE.OGG"));
  // 1001 one-byte samples make an odd data size, which a wave file pads to an even one; the pad
  // byte must not be heard as a sample.
  ASSERT_TRUE(Shell("sox -n -r 44100 -c 1 -b 8 -e unsigned u8.wav synth 1001s sine 300"));
  ASSERT_TRUE(Shell("sox -n -r 44100 -c 2 -b 16 upper.WAV synth 0.05 sine 440"));
  // The title adds a metadata chunk, so the reader has to step over chunks it does not need.
  ASSERT_TRUE(Shell("ffmpeg -nostdin -y -f lavfi -i sine=frequency=700:duration=0.05 -ar 44100 -ac 1 -c:a pcm_s16le -metadata title=x ff.wav"));
  struct Case { const char* name; bool ogg; int channels, bits; };
  const Case cases[] = {{"bell.ogg", true, 2, 16}, {"MESSAGE.OGG", true, 2, 16}, {"u8.wav", false, 1, 8},
                        {"upper.WAV", false, 2, 16}, {"ff.wav", false, 1, 16}};
  for (const auto& c : cases) {
    std::vector<int16_t> want;  // stereo, as the output gives it
    if (c.ogg) {
      want = OggdecSamples(c.name);
    } else {
      ASSERT_TRUE(Shell(std::string("sox ") + c.name + " -t raw file.raw"));
      std::vector<uint8_t> raw = soundtest::ReadBytes("file.raw");
      // 8-bit wave samples are unsigned with silence at 128, so they are shifted and scaled to 16
      // bits: 128 becomes 0, 255 becomes 32512 and 0 becomes -32768.
      if (c.bits == 8)
        for (uint8_t u : raw) want.push_back(int16_t((u - 128) * 256));
      else
        want = soundtest::ToSamples(raw);
    }
    // A mono effect is heard equally on both sides, so each expected sample is doubled.
    if (c.channels == 1) {
      std::vector<int16_t> st;
      for (int16_t s : want) st.insert(st.end(), {s, s});
      want = st;
    }
    p_->LoadSe(7, c.name);
    ASSERT_TRUE(p_->SeBuffer(7)) << c.name;
    EXPECT_FALSE(p_->SeBuffer(7)->IsPlaying()) << "loading does not start it";
    p_->RestartSe(7);
    // The 100 extra frames carry the output past the end of the effect, which shows that silence
    // follows and that the buffer stops without being told to.
    std::vector<int16_t> out = Render(int(want.size() / 2) + 100);
    EXPECT_TRUE(std::equal(want.begin(), want.end(), out.begin())) << c.name;
    EXPECT_TRUE(std::all_of(out.begin() + long(want.size()), out.end(), [](int16_t s) { return s == 0; })) << c.name;
    EXPECT_FALSE(p_->SeBuffer(7)->IsPlaying()) << c.name << " ends by itself";
  }
}

TEST_F(SoundPlayerTest, RequestsThatLoadNothingKeepTheOldSoundStopped) {
  MakeWave("a.wav", 44100);
  // Extensions count in all lower or all upper case, so mixed.Wav loads nothing although upper.WAV
  // does in the test above. The folder named se.wav checks that a dot earlier in the path is not
  // taken for the file's extension.
  ASSERT_TRUE(Shell("cp a.wav mixed.Wav && cp a.wav a.txt && cp a.wav noext && mkdir se.wav && cp a.wav se.wav/noext"));
  // A valid RIFF/WAVE header with no chunks after it: no format and no data.
  soundtest::WriteBytes("broken.wav", {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'});
  soundtest::WriteBytes("broken.ogg", {'O', 'g', 'g', 'S', 0, 1, 2});
  struct Case { const char* name; bool message; };
  const Case cases[] = {{"mixed.Wav", false}, {"a.txt", false}, {"noext", false}, {"se.wav/noext", false}, {"missing.wav", false},
                        {"missing.ogg", false}, {"broken.wav", true}, {"broken.ogg", false}, {"../a.wav", true /* the lookup refuses it */}};
  for (const auto& c : cases) {
    p_->LoadSe(3, "a.wav");
    snd::Buffer* old = p_->SeBuffer(3);
    ASSERT_TRUE(old);
    p_->RestartSe(3);
    Render(100);
    debug_.clear();
    // The request stops the slot's sound even though nothing replaces it, and the slot keeps the
    // very same buffer, so a later restart would play the old sound.
    p_->LoadSe(3, c.name);
    EXPECT_EQ(p_->SeBuffer(3), old) << c.name;
    EXPECT_FALSE(old->IsPlaying()) << c.name;
    EXPECT_EQ(!debug_.empty(), c.message) << c.name;
  }
}

TEST_F(SoundPlayerTest, SlotNumbersOutsideTheSlotsAreRefused) {
  MakeWave("a.wav");
  ASSERT_TRUE(soundtest::MakeOgg("m.ogg", 44100, 2, "1 sine 440"));
  // Effect slots run from 0 to 29, so 30 is the first number refused; the extreme integers would
  // expose a check that does arithmetic on the slot.
  for (int slot : {-1, 30, 31, 1000, INT_MIN, INT_MAX}) {
    p_->LoadSe(slot, "a.wav");
    p_->SetSeVolume(slot, 50);
    p_->RestartSe(slot);
    p_->StopSe(slot);
    p_->FreeSeData(slot);
    EXPECT_EQ(p_->SeBuffer(slot), nullptr) << slot;
  }
  // There are two music slots, 0 and 1.
  for (int slot : {-1, 2, 1000, INT_MIN}) {
    p_->OpenBgm("m.ogg", slot);
    p_->PlayBgm(slot);
    p_->SetBgmVolume(slot, 10);
    p_->StopBgm(slot);
    p_->StopStreamThread(slot);
    EXPECT_EQ(p_->BgmBuffer(slot), nullptr) << slot;
  }
  EXPECT_FALSE(g_BgmPlaying);
  for (int s = 0; s < kSeSlotCount; ++s) EXPECT_EQ(p_->SeBuffer(s), nullptr);
}

TEST_F(SoundPlayerTest, VoiceRangeAndTheOrdinaryEffectSlots) {
  MakeWave("a.wav", 44100);
  for (int s = 0; s < kSeSlotCount; ++s) p_->LoadSe(s, "a.wav");
  struct Case { int first, end; bool anyPlaying; };
  // The range is half-open: 1..2 covers slot 1 alone. IsAnySePlaying and StopSeRange look only
  // inside it, so a negative bound, an empty range or a reversed one matches nothing even though
  // slots 1 and 3 are playing.
  const Case cases[] = {{-1, -1, false}, {3, 3, false}, {5, 2, false}, {-1, 4, false}, {0, 3, true}, {1, 2, true}, {28, 40, false}};
  for (const auto& c : cases) {
    p_->SetVoiceRange(c.first, c.end);
    p_->StopAllSe();
    p_->RestartSe(1);
    p_->RestartSe(3);
    EXPECT_EQ(p_->IsAnySePlaying(), c.anyPlaying) << c.first << ".." << c.end;
    p_->StopSeRange();
    bool inRange = c.first >= 0 && c.end >= 0 && c.first < c.end;
    EXPECT_EQ(p_->SeBuffer(1)->IsPlaying(), !(inRange && c.first <= 1 && 1 < c.end)) << c.first << ".." << c.end;
    EXPECT_EQ(p_->SeBuffer(3)->IsPlaying(), !(inRange && c.first <= 3 && 3 < c.end)) << c.first << ".." << c.end;
    EXPECT_FALSE(p_->IsAnySePlaying());
  }

  // The user's effect volume reaches the slots from first + end on.
  struct Apply { int first, end, firstTouched; };
  // ApplySeVolumes starts at the sum of the two numbers, not at the end of the range: 2 and 5 give
  // 7. A negative sum starts at slot 0, and 20 + 15 = 35 lies past the 30 slots, so none is
  // touched.
  for (const Apply& a : {Apply{0, 12, 12}, Apply{-1, -1, 0}, Apply{20, 15, 30}, Apply{2, 5, 7}}) {
    for (int s = 0; s < kSeSlotCount; ++s) {
      p_->SeVolume(s).master = 100;
      p_->SetSeVolume(s, 100);
      // The master changes after the volume was applied, so every buffer still stands at 0 and a
      // slot shows -602 only if ApplySeVolumes reached it.
      p_->SeVolume(s).master = 50;
    }
    p_->SetVoiceRange(a.first, a.end);
    p_->ApplySeVolumes();
    for (int s = 0; s < kSeSlotCount; ++s)
      EXPECT_EQ(p_->SeBuffer(s)->Volume(), s >= a.firstTouched ? -602 : 0) << a.first << "+" << a.end << " slot " << s;
  }
}

TEST_F(SoundPlayerTest, RestartKeepsThePositionAndAFreshLoadStartsAtTheBeginning) {
  MakeWave("a.wav", 2000);
  p_->LoadSe(0, "a.wav");
  p_->RestartSe(0);
  Render(500);
  // Position counts bytes: 500 frames of 16-bit stereo are 2000.
  EXPECT_EQ(p_->SeBuffer(0)->Position(), 2000u);
  p_->RestartSe(0);  // stop and play once more: it goes on from where it was
  Render(500);
  EXPECT_EQ(p_->SeBuffer(0)->Position(), 4000u);
  p_->LoadSe(0, "a.wav");
  EXPECT_EQ(p_->SeBuffer(0)->Position(), 0u);
  p_->RestartSe(0);
  // The effect has 2000 frames, so 2100 carry it past its end.
  Render(2100);
  EXPECT_FALSE(p_->SeBuffer(0)->IsPlaying());
  p_->RestartSe(0);  // after its end it plays from the start
  Render(100);
  EXPECT_EQ(p_->SeBuffer(0)->Position(), 400u);
}

TEST_F(SoundPlayerTest, LongVorbisEffectsAreCutBelowTheLimit) {
  // 47 s of 44.1 kHz stereo is more than 8,192,000 bytes of sound.
  ASSERT_TRUE(soundtest::MakeOgg("long.ogg", 44100, 2, "47 sine 440"));
  std::vector<int16_t> full = OggdecSamples("long.ogg");
  // Guards the premise: 47 * 44100 * 4 = 8,290,800 bytes, so the uncut piece really is over the
  // limit.
  ASSERT_GT(full.size() * 2, size_t(kSeDecodeLimit));
  p_->LoadSe(9, "long.ogg");
  ASSERT_TRUE(p_->SeBuffer(9));
  size_t bytes = p_->SeBuffer(9)->Bytes();
  EXPECT_LT(bytes, size_t(kSeDecodeLimit));
  // Decoding goes in steps and stays below the limit, so the cut effect falls short of it by no
  // more than one kDecodeStep.
  EXPECT_GE(bytes, size_t(kSeDecodeLimit - kDecodeStep));
  p_->RestartSe(9);
  std::vector<int16_t> head = Render(44100);
  EXPECT_TRUE(std::equal(head.begin(), head.end(), full.begin()));
}

TEST_F(SoundPlayerTest, ASecondPlayerEndsTheProcess) {
  // The fixture's player already exists, so this is the second one. The statement runs in a child
  // process, which leaves the test's own player untouched, and the empty pattern accepts whatever
  // is printed.
  EXPECT_DEATH({ C_SoundPlayer second; }, "");
}

// On the real-time output the refill runs on its own thread.
TEST_F(SoundPlayerTest, RefillThreadsStartStopAndReopenSafely) {
  StartPlayer(44100, false);
  ASSERT_FALSE(g_DirectSound->IsLoopback());
  ASSERT_TRUE(soundtest::MakeOgg("a.ogg", 44100, 2, "0.4 sine 440"));
  ASSERT_TRUE(soundtest::MakeOgg("b.ogg", 22050, 1, "0.7 sine 300"));

  // A stop right after the start is never lost.
  for (int i = 0; i < 20; ++i) {
    PlayBgmFile("a.ogg", 0);
    p_->StopBgm(0);
    EXPECT_FALSE(p_->IsStreamRunning(0));
  }
  // Gives a refill thread that started late time to show itself; the slot must still count as
  // stopped.
  std::this_thread::sleep_for(std::chrono::milliseconds(40));
  EXPECT_FALSE(p_->IsStreamRunning(0));

  // Re-opening the current slot, and cross-fades faster than their fade time, while
  // refill threads run on the slots (and between pieces of different formats).
  for (int i = 0; i < 6; ++i) {
    // Each round's cross-fade leaves the piece that the next round asks for: round 0 ends on a.ogg
    // and round 1 begins with it. Clearing the name makes that a new request.
    g_CurrentBgmName.clear();
    PlayBgmFile(i % 2 ? "a.ogg" : "b.ogg", 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Frame is never called here, so the 500 ms fade makes no progress and the old slot is still
    // streaming when the next round reopens a slot.
    CrossFadeBgmFile(i % 2 ? "b.ogg" : "a.ogg", 500, 100);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(p_->IsStreamRunning(g_CurrentBgmSlot));
  }

  // The refill keeps a short piece going on the wall clock.
  PlayBgmFile(g_CurrentBgmName == "a.ogg" ? "b.ogg" : "a.ogg", 0);
  // 1300 ms is longer than either piece and longer than the buffer, so the music is still going
  // only if the thread has been refilling it.
  std::this_thread::sleep_for(std::chrono::milliseconds(1300));
  EXPECT_TRUE(p_->BgmBuffer(g_CurrentBgmSlot)->IsPlaying());
  EXPECT_TRUE(p_->IsStreamRunning(g_CurrentBgmSlot));
}

}  // namespace

namespace {

// The demo's own sounds load and play through the player.
TEST_F(SoundPlayerTest, DemoSoundsPlay) {
  std::filesystem::current_path(std::string(ORVANTA_SOURCE_DIR) + "/demo");
  PlayBgmFile("bgm_title.ogg", 0);
  ASSERT_TRUE(p_->BgmBuffer(0));
  p_->LoadSe(0, "se_click.wav");
  ASSERT_TRUE(p_->SeBuffer(0));
  p_->RestartSe(0);
  std::vector<int16_t> out;
  // 20 frames are 320 ms, within which the click has to end.
  for (int i = 0; i < 20; ++i) Frame(16, &out);
  EXPECT_TRUE(std::any_of(out.begin(), out.end(), [](int16_t s) { return s != 0; }));
  EXPECT_FALSE(p_->SeBuffer(0)->IsPlaying()) << "the click is short";
}

}  // namespace

namespace {

// The harness's way of running: a loopback output chosen before start-up, advanced by the
// frame clock, its sound written to a wave file.
TEST(SoundHarnessOutput, RecordsTheFramesItAdvances) {
  soundtest::ScratchFolder dir;
  ASSERT_TRUE(soundtest::MakeOgg("m.ogg", 44100, 2, "1.5 sine 440"));
  delete g_SoundPlayer;
  g_SoundPlayer = nullptr;
  g_SoundPlayerInstances = 0;
  g_CurrentBgmSlot = 0;
  g_CurrentBgmName.clear();
  // The choice must be made before OpenSoundDevice, which reads it. Setting it back to 0
  // afterwards affects later opens only; the device already open stays a loopback.
  UseLoopbackSoundOutput(44100);
  ASSERT_TRUE(OpenSoundDevice());
  UseLoopbackSoundOutput(0);
  ASSERT_TRUE(g_DirectSound->IsLoopback());
  g_SoundPlayer = new C_SoundPlayer;
  g_SoundPlayer->OpenBgm("m.ogg", 0);
  g_SoundPlayer->PlayBgm(0);
  {
    snd::LoopbackRecorder rec;
    ASSERT_TRUE(rec.Open(g_DirectSound, "out.wav"));
    // 125 steps of 16 ms are 2000 ms, or 88200 frames. Cutting every step to 705 frames would give
    // 88125.
    for (int i = 0; i < 125; ++i) ASSERT_TRUE(rec.Advance(16));  // 2 s
    EXPECT_EQ(rec.RenderedFrames(), 88200u) << "no drift from 705.6 frames per 16 ms";
    ASSERT_TRUE(rec.Close());
  }
  std::vector<uint8_t> file = soundtest::ReadBytes("out.wav");
  snd::WaveInfo info;
  ASSERT_EQ(snd::ParseWave(file.data(), file.size(), info), snd::WaveError::None);
  EXPECT_EQ(info.dataBytes, 88200u * 4);
  // What was written is the piece, looped past its end.
  std::vector<int16_t> piece = OggdecSamples("m.ogg"), written(info.dataBytes / 2);
  std::memcpy(written.data(), info.data, info.dataBytes);
  EXPECT_TRUE(std::equal(piece.begin(), piece.end(), written.begin()));
  // The piece is 1.5 s, or 66150 frames, so its second pass begins there. The 20000 frames
  // compared end at 86150, inside the 88200 written; the factor 2 is for the two channels.
  EXPECT_TRUE(std::equal(piece.begin(), piece.begin() + 2 * 20000, written.begin() + 2 * 66150));
  // Reads the length with a separate tool, so the header is not judged by the project's own parser
  // alone.
  ASSERT_TRUE(Shell("(soxi -s out.wav > frames.txt)"));
  EXPECT_EQ(soundtest::ReadBytes("frames.txt"), (std::vector<uint8_t>{'8', '8', '2', '0', '0', '\n'}));

  // Without a file it renders all the same: the stream keeps moving.
  snd::LoopbackRecorder quiet;
  ASSERT_TRUE(quiet.Open(g_DirectSound, ""));
  uint32_t before = g_SoundPlayer->BgmBuffer(0)->Cursor();
  quiet.Advance(100);
  EXPECT_NE(g_SoundPlayer->BgmBuffer(0)->Cursor(), before);
  delete g_SoundPlayer;
  g_SoundPlayer = nullptr;
  EXPECT_EQ(g_DirectSound, nullptr);
  EXPECT_FALSE(snd::LoopbackRecorder().Open(nullptr, ""));
}

// With no output at all the game runs on: nothing can be loaded, nothing plays.
TEST_F(SoundPlayerTest, WithoutAnOutputEverySlotStaysEmpty) {
  MakeWave("a.wav");
  ASSERT_TRUE(soundtest::MakeOgg("m.ogg", 44100, 2, "1 sine 440"));
  delete g_SoundPlayer;  // also closes the device
  g_SoundPlayerInstances = 0;
  ASSERT_EQ(g_DirectSound, nullptr);
  // The player is built with no device, and p_ is set with the global because the old pointer was
  // just deleted.
  g_SoundPlayer = p_ = new C_SoundPlayer;
  p_->SetVoiceRange(0, 4);
  p_->LoadSe(0, "a.wav");
  p_->RestartSe(0);
  PlayBgmFile("m.ogg", 0);
  EXPECT_EQ(p_->SeBuffer(0), nullptr);
  EXPECT_EQ(p_->BgmBuffer(0), nullptr);
  EXPECT_FALSE(p_->IsAnySePlaying());
  EXPECT_FALSE(g_BgmPlaying);
  EXPECT_EQ(p_->UpdateFades(), 0);
}

}  // namespace

namespace {

// A page damaged in the middle of a file: the effect keeps the sound before it, and the
// music stream goes round without stalling.
TEST_F(SoundPlayerTest, DamagedVorbisPagesAreSkipped) {
  ASSERT_TRUE(soundtest::MakeOgg("good.ogg", 44100, 2, "3 sine 300-600"));
  std::vector<uint8_t> bytes = soundtest::ReadBytes("good.ogg");
  size_t good = OggdecSamples("good.ogg").size() * 2;
  ASSERT_GT(bytes.size(), 8000u);
  const uint8_t capture[] = {'O', 'g', 'g', 'S'};
  // Finds the first page that starts in the second half of the file. If there is none, page equals
  // the file size and the next assertion fails before anything is overwritten.
  size_t page = size_t(std::search(bytes.begin() + long(bytes.size() / 2), bytes.end(), capture, capture + 4) - bytes.begin());
  ASSERT_LT(page + 60, bytes.size());
  // The page's opening marker stays whole while 20 later bytes change. Ogg keeps a checksum over
  // each page, so the decoder can tell that this one is damaged and drop it.
  for (size_t i = page + 40; i < page + 60; ++i) bytes[i] ^= 0x5A;
  soundtest::WriteBytes("bad.ogg", bytes);

  p_->LoadSe(2, "bad.ogg");
  ASSERT_TRUE(p_->SeBuffer(2));
  // The damage lies near the middle, so the effect must keep a fair part of the sound but not the
  // full length.
  EXPECT_GT(p_->SeBuffer(2)->Bytes(), good / 4);
  EXPECT_LT(p_->SeBuffer(2)->Bytes(), good);

  PlayBgmFile("bad.ogg", 0);
  ASSERT_TRUE(p_->BgmBuffer(0));
  std::vector<int16_t> out;
  for (int i = 0; i < 500; ++i) Frame(16, &out);  // 8 s: more than two passes
  EXPECT_TRUE(p_->BgmBuffer(0)->IsPlaying());
  // Sound in the last second: the piece went round again after the damage.
  EXPECT_TRUE(std::any_of(out.end() - 2 * 44100, out.end(), [](int16_t s) { return s != 0; }));
}

}  // namespace
