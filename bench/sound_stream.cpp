// CPU cost of the sound player on the loopback output: two music slots streaming and
// cross-fading all the time plus eight effects, for 60 s of 44.1 kHz stereo sound.
// The goal is under 1% of one core, i.e. at least 100 times faster than real time
// (the "audio_seconds" counter: seconds of sound made per second of CPU).
#include <benchmark/benchmark.h>

#include "goal_report.h"
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/globals.h"
#include "audio/sound_player.h"
#include "platform/sound/sound_device.h"

namespace {

bool Shell(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

// Sounds made once, in a scratch folder that is the current folder while the benchmark runs.
struct Fixture {
  std::string dir;
  bool ok = false;
  Fixture() {
    char tmpl[] = "/tmp/orvanta-bench-sound-XXXXXX";
    if (!mkdtemp(tmpl)) return;
    dir = tmpl;
    std::filesystem::current_path(dir);
    ok = Shell("sox -n -r 44100 -c 2 -b 16 a.wav synth 7 sine 220-880 vol 0.4 && oggenc -Q -o a.ogg a.wav") &&
         Shell("sox -n -r 44100 -c 2 -b 16 b.wav synth 5 square 330 vol 0.3 && oggenc -Q -o b.ogg b.wav") &&
         Shell("sox -n -r 44100 -c 1 -b 16 se0.wav synth 0.8 pluck 440") &&
         Shell("sox -n -r 22050 -c 2 -b 8 -e unsigned se1.wav synth 0.5 sine 600 vol 0.5") &&
         Shell("sox -n -r 44100 -c 2 -b 16 se2.wav synth 1.2 pinknoise vol 0.2 && oggenc -Q -o se2.ogg se2.wav");
  }
  ~Fixture() {
    if (dir.empty()) return;
    std::filesystem::current_path("/");
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

void BM_StreamTwoCrossFadingSlotsAndEightEffects(benchmark::State& state) {
  static Fixture fixture;
  if (!fixture.ok) {
    state.SkipWithError("sox or oggenc failed to make the sounds");
    return;
  }
  const int rate = 44100, frameMs = 16, seconds = 60;
  std::vector<int16_t> out(size_t(rate) * 2);
  for (auto _ : state) {
    state.PauseTiming();
    g_SoundPlayerInstances = 0;
    g_CurrentBgmSlot = 0;
    g_CurrentBgmName.clear();
    g_NowMs = 1000;
    g_DirectSound = snd::Device::OpenLoopback(rate).release();
    auto* player = new C_SoundPlayer;
    const char* effects[8] = {"se0.wav", "se1.wav", "se2.ogg", "se0.wav", "se1.wav", "se2.ogg", "se0.wav", "se1.wav"};
    for (int i = 0; i < 8; ++i) player->LoadSe(12 + i, effects[i]);
    player->OpenBgm("a.ogg", 0);
    player->PlayBgm(0);
    player->SetBgmVolume(0, 100);
    state.ResumeTiming();

    uint64_t renderedFrames = 0;
    const char* pieces[2] = {"a.ogg", "b.ogg"};
    int piece = 0;
    for (int ms = 0; ms < seconds * 1000; ms += frameMs) {
      // A new cross-fade every 3 s, each lasting 2.5 s: both slots stream nearly always.
      if (ms % 3000 == 0) {
        piece ^= 1;
        int old = g_CurrentBgmSlot;
        g_CurrentBgmSlot ^= 1;
        StartVolumeTween(player->BgmVolume(old), player->BgmVolume(old).value, 0, 2500);
        player->OpenBgm(pieces[piece], g_CurrentBgmSlot);
        player->PlayBgm(g_CurrentBgmSlot);
        player->SetBgmVolume(g_CurrentBgmSlot, 0);
        StartVolumeTween(player->BgmVolume(g_CurrentBgmSlot), 0, 100, 2500);
      }
      // Each effect restarts about once a second, so all eight are mostly playing.
      if (ms % 1008 < frameMs * 8) player->RestartSe(12 + (ms / frameMs) % 8);
      g_NowMs += frameMs;
      player->UpdateFades();
      uint64_t target = uint64_t(ms + frameMs) * rate / 1000;
      g_DirectSound->Render(out.data(), int(target - renderedFrames));
      renderedFrames = target;
    }
    benchmark::DoNotOptimize(out.data());

    state.PauseTiming();
    delete player;  // releases the device too
    state.ResumeTiming();
  }
  state.counters["audio_seconds"] =
      benchmark::Counter(double(seconds) * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_StreamTwoCrossFadingSlotsAndEightEffects)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Under 1% of one core: 100 seconds of sound made per second of CPU.
[[maybe_unused]] const bool kGoal = goal::AtLeast("sound, 2 streams + 8 effects", {"BM_StreamTwoCrossFadingSlotsAndEightEffects",
                                 "audio_seconds", 1, "x real time"}, 100, ">= 100x real time (< 1% core)");

}  // namespace

ORVANTA_BENCH_MAIN()
