// Playing a 1280 x 720 MPEG-1 movie into a texture: the decode, the two pixel steps (the
// padded blue-green-red rows, then the texture's words) and the upload to the OpenGL
// device (offscreen), every picture of the movie as fast as it can be taken, against
// ffmpeg decoding the same file by itself (ffmpeg -benchmark -i F -f null -). The goal:
// the whole path within 1.3 times ffmpeg's time, that is at least 1 / 1.3 of its pictures
// a second.
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "device_window.h"
#include "goal_report.h"
#include "platform/gpu/gl_device.h"
#include "platform/movie/movie_stream.h"

namespace {

constexpr int kPictures = 300;  // 10 s at 30 a second

const std::string& TestMovie() {
  static const std::string path = [] {
    auto dir = std::filesystem::temp_directory_path() / "orvanta-bench-movie";
    std::filesystem::create_directories(dir);
    std::string p = (dir / "bench720.mpg").string();
    std::string cmd = "ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc=size=1280x720:rate=30:duration=10 "
                      "-c:v mpeg1video -q:v 4 -an '" + p + "'";
    if (std::system(cmd.c_str()) != 0) p.clear();
    return p;
  }();
  return path;
}

// ffmpeg's own figure: the real time it reports for decoding the file, without its start.
void BM_FfmpegDecode(benchmark::State& state) {
  const std::string& file = TestMovie();
  if (file.empty()) {
    state.SkipWithError("ffmpeg cannot make the movie");
    return;
  }
  for (auto _ : state) {
    std::string out;
    if (std::FILE* p = popen(("ffmpeg -nostdin -benchmark -i '" + file + "' -f null - 2>&1").c_str(), "r")) {
      char buf[512];
      while (std::fgets(buf, sizeof buf, p)) out += buf;
      pclose(p);
    }
    size_t at = out.find("rtime=");
    if (at == std::string::npos) {
      state.SkipWithError("no rtime in ffmpeg's report");
      return;
    }
    state.SetIterationTime(std::strtod(out.c_str() + at + 6, nullptr));
  }
  state.counters["pictures_per_s"] = benchmark::Counter(kPictures, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_FfmpegDecode)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

using Window = benchgl::DeviceWindow;

// The whole path as the game plays a movie, the clock stepped to each next picture as
// soon as the last one is in the texture: the decoder on its own thread, the upload on
// this one.
void BM_MovieIntoTexture(benchmark::State& state) {
  static Window w;
  const std::string& file = TestMovie();
  if (!w.dev || file.empty()) {
    state.SkipWithError(!w.dev ? "no OpenGL device" : "ffmpeg cannot make the movie");
    return;
  }
  gpu::Texture* tex = nullptr;
  if (gpu::Failed(w.dev->CreateTexture(1280, 720, 1, 0, gpu::Format::X8R8G8B8, gpu::Pool::Managed, &tex))) std::abort();
  std::vector<uint32_t> frame;
  for (auto _ : state) {
    std::atomic<uint32_t> clock{0};
    movie::StreamOptions o;
    o.clock = [&clock] { return clock.load(); };
    std::string error;
    auto s = movie::Stream::Open(file, o, &error);
    if (!s) {
      state.SkipWithError(error.c_str());
      break;
    }
    int shown = 0;
    while (shown < kPictures) {
      if (!s->TakeFrame(frame)) {
        std::this_thread::yield();
        continue;
      }
      if (gpu::Failed(tex->Update(0, nullptr, frame.data(), 1280 * 4))) std::abort();
      ++shown;
      clock = uint32_t(shown * 1000 / 30 + 1);  // the next picture is due
      s->Nudge();
    }
  }
  tex->Release();
  state.counters["pictures_per_s"] = benchmark::Counter(kPictures, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_MovieIntoTexture)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

[[maybe_unused]] const bool kMovieGoal = goal::RatioAtMost("movie decode+upload vs ffmpeg decode",
                                                           {"BM_MovieIntoTexture"}, {"BM_FfmpegDecode"}, 1.3);

}  // namespace

ORVANTA_BENCH_MAIN()
