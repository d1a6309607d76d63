#include "audio/sound_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "core/globals.h"
#include "audio/sound_bindings.h"
#include "support/sound_fixtures.h"
#include "platform/sound/sound_device.h"
#include "platform/sound/wave_file.h"

namespace {

using soundtest::ReadBytes;
using soundtest::ToneLevel;

constexpr int kRate = SoundCapture::kRate;
constexpr int kFrameMs = 17;

// A fresh player on whatever output OpenSoundDevice chooses; planned, the output opens at
// the first sound, as the game's start-up makes it.
void StartPlayer(bool loopback, bool planned = false) {
  delete g_SoundPlayer;
  g_SoundPlayer = nullptr;
  g_SoundPlayerInstances = 0;
  g_CurrentBgmSlot = 0;
  g_CurrentBgmName.clear();
  g_CurrentBgmVolume = 100;
  g_BgmPlaying = false;
  g_SeOpenSlot = 0;
  g_NowMs = 5000;
  SoundCapture::UseLoopbackOutput(loopback ? kRate : 0);
  g_SoundPlayer = new C_SoundPlayer;
  if (planned) {
    PlanSoundDevice();
  } else {
    OpenSoundDevice();
    SoundCapture::UseLoopbackOutput(0);
  }
  ApplyDefaultVoiceRange();
}

void StopPlayer() {
  delete g_SoundPlayer;  // also releases the output
  g_SoundPlayer = nullptr;
  SoundCapture::UseLoopbackOutput(0);
}

std::vector<int16_t> WaveSamples(const std::string& path) {
  std::vector<uint8_t> file = ReadBytes(path);
  snd::WaveInfo info;
  if (snd::ParseWave(file.data(), file.size(), info) != snd::WaveError::None) return {};
  if (info.format.channels != 2 || info.format.rate != kRate || info.format.bitsPerSample != 16) return {};
  std::vector<int16_t> s(info.dataBytes / 2);
  std::memcpy(s.data(), info.data, info.dataBytes);
  return s;
}

// Largest sample magnitude of a stretch of interleaved stereo, in frames.
int Peak(const std::vector<int16_t>& s, size_t first, size_t frames) {
  int peak = 0;
  for (size_t i = first * 2; i < (first + frames) * 2 && i < s.size(); ++i) peak = std::max(peak, std::abs(int(s[i])));
  return peak;
}

size_t FrameOf(int ms) { return size_t(ms) * kRate / 1000; }

// The harness's loop: the frame's update (fades, then what the script starts), then that
// frame's milliseconds of sound. Music starts at frame 10, a short burst at frame 40, the
// music stops at frame 70; 90 frames in all. Snapshots are taken after frames 42 and 89.
struct LoopRun {
  bool begun = false, finished = false;
  uint64_t rendered = 0;
  SoundSnapshot during, after;
};
LoopRun HarnessLoop(const std::string& path, bool planned = false) {
  LoopRun r;
  StartPlayer(true, planned);
  SoundCapture capture;
  r.begun = capture.Begin(path);
  for (int frame = 0; frame < 90; ++frame) {
    g_NowMs += kFrameMs;
    g_SoundPlayer->UpdateFades();
    if (frame == 10) PlayBgmFile("music.ogg", 0);
    if (frame == 40) PlaySeFile(3, "burst.wav");
    if (frame == 70) FadeOutBgm(0);
    EXPECT_TRUE(capture.Advance(kFrameMs));
    if (frame == 42) r.during = TakeSoundSnapshot();
  }
  r.after = TakeSoundSnapshot();
  r.rendered = capture.RenderedFrames();
  r.finished = capture.Finish();
  StopPlayer();
  return r;
}

TEST(SoundCapture, MusicAndEffectSoundFromTheFramesThatStartThem) {
  soundtest::ScratchFolder dir;
  ASSERT_TRUE(soundtest::MakeOgg("music.ogg", 44100, 2, "3 sine 440"));
  // The burst: 0.1 s of 2 kHz at half scale.
  std::vector<int16_t> burst(size_t(FrameOf(100)) * 2);
  for (size_t i = 0; i < burst.size(); ++i) burst[i] = int16_t(16000 * std::sin(2 * M_PI * 2000 * double(i / 2) / kRate));
  ASSERT_TRUE(snd::WriteWaveFile("burst.wav", snd::PcmFormat{2, kRate, 16}, burst.data(), burst.size() * 2));

  LoopRun a = HarnessLoop("a.wav");
  ASSERT_TRUE(a.begun);
  EXPECT_TRUE(a.finished);
  EXPECT_EQ(a.rendered, FrameOf(90 * kFrameMs));
  std::vector<int16_t> s = WaveSamples("a.wav");
  ASSERT_EQ(s.size(), FrameOf(90 * kFrameMs) * 2);

  const int musicAt = 10 * kFrameMs, burstAt = 40 * kFrameMs, stopAt = 70 * kFrameMs;
  EXPECT_EQ(Peak(s, 0, FrameOf(musicAt)), 0) << "silence before the music";
  // The piece's first samples are the first samples after its start.
  std::vector<int16_t> piece = soundtest::OggdecSamples("music.ogg");
  ASSERT_GT(piece.size(), 2000u);
  EXPECT_TRUE(std::equal(piece.begin(), piece.begin() + 2000, s.begin() + FrameOf(musicAt) * 2));
  struct Window { const char* what; int fromMs, toMs; double music, burst; };
  const Window windows[] = {
      {"music alone", musicAt + 50, burstAt - 10, 0.5, 0.0},
      {"the frame before the burst", burstAt - kFrameMs, burstAt, 0.5, 0.0},
      {"the burst's first frame", burstAt, burstAt + kFrameMs, 0.5, 0.49},
      {"music and burst", burstAt + 10, burstAt + 90, 0.5, 0.49},
      {"the frame after the burst", burstAt + 100, burstAt + 100 + kFrameMs, 0.5, 0.0},
      {"music after the burst", burstAt + 110, stopAt - 10, 0.5, 0.0},
      {"silence after the stop", stopAt + 10, 90 * kFrameMs, 0.0, 0.0},
  };
  for (const Window& w : windows) {
    size_t from = FrameOf(w.fromMs), n = FrameOf(w.toMs) - from;
    for (int ch = 0; ch < 2; ++ch) {
      EXPECT_NEAR(ToneLevel(s, ch, from, n, 440, kRate), w.music, 0.05) << w.what << " channel " << ch;
      EXPECT_NEAR(ToneLevel(s, ch, from, n, 2000, kRate), w.burst, 0.05) << w.what << " channel " << ch;
    }
  }
  EXPECT_EQ(Peak(s, FrameOf(stopAt + 10), FrameOf(90 * kFrameMs) - FrameOf(stopAt + 10)), 0);

  // What the state dump reports, while the burst sounds and at the end.
  EXPECT_TRUE(a.during.player && a.during.output && a.during.bgmPlaying);
  EXPECT_EQ(a.during.bgmName, "music.ogg");
  EXPECT_EQ(a.during.bgmVolumes[a.during.bgmSlot], 100);
  EXPECT_TRUE(a.during.bgmSounding[a.during.bgmSlot]);
  EXPECT_EQ(a.during.sePlaying, std::vector<int>{3});
  EXPECT_EQ(a.during.seVolumes, std::vector<int>{100});
  EXPECT_FALSE(a.after.bgmPlaying);
  EXPECT_FALSE(a.after.bgmSounding[0] || a.after.bgmSounding[1]);
  EXPECT_TRUE(a.after.sePlaying.empty()) << "the burst has ended";

  // The same run gives the same samples; without a file the sound runs all the same.
  LoopRun b = HarnessLoop("b.wav");
  EXPECT_EQ(ReadBytes("a.wav"), ReadBytes("b.wav"));
  // An output the game opens at its first sound (frame 10, 170 ms in, not on a tick of
  // the sample clock) gives the same file as one open from the start.
  LoopRun planned = HarnessLoop("c.wav", true);
  EXPECT_TRUE(planned.begun && planned.finished);
  EXPECT_TRUE(planned.during.output);
  EXPECT_EQ(ReadBytes("a.wav"), ReadBytes("c.wav"));
  EXPECT_EQ(planned.rendered, a.rendered);
  LoopRun quiet = HarnessLoop("");
  EXPECT_TRUE(quiet.begun && quiet.finished);
  EXPECT_EQ(quiet.rendered, a.rendered);
  EXPECT_EQ(quiet.during.sePlaying, std::vector<int>{3});
  EXPECT_TRUE(quiet.after.sePlaying.empty()) << "effects end only as sound is rendered";
}

TEST(SoundCapture, BeginRefusesWhatCannotBeRecorded) {
  soundtest::ScratchFolder dir;
  struct Case { const char* what; int output; std::string path; bool begins; };
  enum { kNone, kLoopback, kSystem, kPlannedLoopback, kPlannedSystem };
  const Case cases[] = {
      {"no player, no file", kNone, "", true},
      {"no player, a file", kNone, "x.wav", false},
      {"the system's output", kSystem, "x.wav", false},
      {"a folder that does not exist", kLoopback, "missing/x.wav", false},
      {"loopback, a file", kLoopback, "x.wav", true},
      {"the system's output, not open yet", kPlannedSystem, "x.wav", false},
      {"loopback not open yet, a folder that does not exist", kPlannedLoopback, "missing/x.wav", false},
      {"loopback not open yet, a file", kPlannedLoopback, "x.wav", true},
  };
  for (const Case& c : cases) {
    if (c.output != kNone)
      StartPlayer(c.output == kLoopback || c.output == kPlannedLoopback,
                  c.output == kPlannedLoopback || c.output == kPlannedSystem);
    SoundCapture capture;
    EXPECT_EQ(capture.Begin(c.path), c.begins) << c.what;
    EXPECT_EQ(capture.Error().empty(), c.begins) << c.what;
    EXPECT_EQ(capture.Advance(kFrameMs), c.begins) << c.what << ": later steps carry the failure";
    EXPECT_EQ(capture.Finish(), c.begins) << c.what;
    StopPlayer();
  }
}

}  // namespace
