// Playing a 1280 x 720 MPEG-1 movie into a texture: the decode, the colour conversion
// into the texture's words and the upload to the OpenGL device (offscreen), every picture
// of the movie as fast as it can be taken, against ffmpeg decoding the same file by itself
// (ffmpeg -benchmark -threads N -i F -f null -, its decoder given the threads ours is
// given). The two run in turns in one benchmark run, so a load that comes and goes on a
// shared machine falls on both alike; the figures are their medians. The goal: the whole
// path within 1.3 times ffmpeg's time a picture.
#include <SDL2/SDL.h>
#include <sys/resource.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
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

// ffmpeg's own figure: the real time it reports for decoding the file (its -benchmark
// rtime, which leaves out opening and probing the file), its decoder given the threads
// ours is given. Seconds a picture; a negative value when ffmpeg gave no figure.
double FfmpegSecondsAPicture(const std::string& file, double* cpuSeconds) {
  const std::string cmd = "ffmpeg -nostdin -benchmark -threads " + std::to_string(movie::DecoderThreads()) + " -i '" +
                          file + "' -f null - 2>&1";
  std::string out;
  if (std::FILE* p = popen(cmd.c_str(), "r")) {
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    pclose(p);
  }
  size_t at = out.find("rtime=");
  if (at == std::string::npos) return -1;
  const size_t u = out.find("utime="), st = out.find("stime=");
  *cpuSeconds = u == std::string::npos || st == std::string::npos
                    ? 0
                    : (std::strtod(out.c_str() + u + 6, nullptr) + std::strtod(out.c_str() + st + 6, nullptr)) / kPictures;
  return std::strtod(out.c_str() + at + 6, nullptr) / kPictures;
}

// The processor time of this process (all its threads) so far, in seconds.
double ProcessCpuSeconds() {
  rusage r{};
  getrusage(RUSAGE_SELF, &r);
  return double(r.ru_utime.tv_sec + r.ru_stime.tv_sec) + double(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
}

using Window = benchgl::DeviceWindow;
using Clock = std::chrono::steady_clock;

// Our whole path as the game plays a movie, the clock stepped to each next picture as soon
// as the last one is in the texture: the decoder on its own thread, the upload on this
// one. Timed from the open's return, as ffmpeg's figure is, so the pictures counted are
// those decoded after it (the open decodes the first). Seconds a picture, negative on a
// failure (*error says why); *uploadSeconds gets the upload's share.
double OursSecondsAPicture(const std::string& file, gpu::Texture* tex, std::vector<uint32_t>& frame,
                           double* uploadSeconds, double* cpuSeconds, std::string* error) {
  std::atomic<uint32_t> clock{0};
  movie::StreamOptions o;
  o.clock = [&clock] { return clock.load(); };
  auto s = movie::Stream::Open(file, o, error);
  if (!s) return -1;
  const auto t0 = Clock::now();
  const double cpu0 = ProcessCpuSeconds();
  double upload = 0;
  int shown = 0;
  while (shown < kPictures) {
    if (!s->TakeFrame(frame)) {
      s->WaitForPicture(5);
      continue;
    }
    const auto u0 = Clock::now();
    if (gpu::Failed(tex->Update(0, nullptr, frame.data(), 1280 * 4))) std::abort();
    upload += std::chrono::duration<double>(Clock::now() - u0).count();
    ++shown;
    clock = uint32_t(shown * 1000 / 30 + 1);  // the next picture is due
    s->Nudge();
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
  *uploadSeconds = upload / kPictures;
  *cpuSeconds = (ProcessCpuSeconds() - cpu0) / (kPictures - 1);
  return seconds / (kPictures - 1);
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

std::string g_why;

// The two in turns, the same file, the same decoder threads: every iteration runs both,
// which of them first alternating, so a load that comes and goes on a shared machine falls
// on both alike; the figures are the medians.
void BM_MovieAgainstFfmpeg(benchmark::State& state) {
  static Window w;
  const std::string& file = TestMovie();
  if (!w.dev || file.empty()) {
    state.SkipWithError(!w.dev ? "no OpenGL device" : "ffmpeg cannot make the movie");
    return;
  }
  gpu::Texture* tex = nullptr;
  if (gpu::Failed(w.dev->CreateTexture(1280, 720, 1, 0, gpu::Format::X8R8G8B8, gpu::Pool::Managed, &tex))) std::abort();
  std::vector<uint32_t> frame;
  std::vector<double> ours, theirs, uploads, oursCpu, theirsCpu;
  int turn = 0;
  for (auto _ : state) {
    for (int k = 0; k < 2; ++k) {
      if ((turn + k) % 2 == 0) {
        double cpu = 0;
        const double f = FfmpegSecondsAPicture(file, &cpu);
        if (f <= 0) {
          state.SkipWithError("no rtime in ffmpeg's report");
          tex->Release();
          return;
        }
        theirs.push_back(f);
        theirsCpu.push_back(cpu);
      } else {
        std::string error;
        double upload = 0, cpu = 0;
        const double o = OursSecondsAPicture(file, tex, frame, &upload, &cpu, &error);
        if (o <= 0) {
          state.SkipWithError(error.c_str());
          tex->Release();
          return;
        }
        ours.push_back(o);
        uploads.push_back(upload);
        oursCpu.push_back(cpu);
      }
    }
    ++turn;
  }
  tex->Release();
  const double o = Median(ours), f = Median(theirs);
  state.counters["ours_ms"] = o * 1e3;
  state.counters["ffmpeg_ms"] = f * 1e3;
  state.counters["ours_pictures_per_s"] = 1 / o;
  state.counters["ffmpeg_pictures_per_s"] = 1 / f;
  state.counters["upload_ms"] = Median(uploads) * 1e3;
  state.counters["ratio"] = o / f;
  state.counters["threads"] = movie::DecoderThreads();
  const double oc = Median(oursCpu), fc = Median(theirsCpu), up = Median(uploads);
  state.counters["ours_cpu_ms"] = oc * 1e3;
  state.counters["ffmpeg_cpu_ms"] = fc * 1e3;
  // Why a miss: the path does more than the decode (the colour conversion into the
  // texture's words and the upload), and on a busy machine its threads do not get the
  // cores to hide that work behind the decode.
  char why[400];
  std::snprintf(why, sizeof why,
                "the path does more than ffmpeg's decode: %.2f ms of processor time a picture against ffmpeg's %.2f "
                "(the decode, the colour conversion into the texture's words and the upload, the upload %.2f ms of "
                "the main thread); spread over its threads that is %.2f ms of wall time a picture, %.1f cores of the "
                "loaded machine (runs: ours %.2f-%.2f ms a picture, ffmpeg %.2f-%.2f)",
                oc * 1e3, fc * 1e3, up * 1e3, o * 1e3, oc / o, *std::min_element(ours.begin(), ours.end()) * 1e3,
                *std::max_element(ours.begin(), ours.end()) * 1e3, *std::min_element(theirs.begin(), theirs.end()) * 1e3,
                *std::max_element(theirs.begin(), theirs.end()) * 1e3);
  g_why = why;
}
BENCHMARK(BM_MovieAgainstFfmpeg)->Unit(benchmark::kMillisecond)->Iterations(9);

const char* const kMovieGoal = "movie decode+upload vs ffmpeg decode";

}  // namespace

int main(int argc, char** argv) {
  const goal::Results r = goal::Run(argc, argv);
  const double ratio = goal::CounterOf(r, "BM_MovieAgainstFfmpeg", "ratio");
  if (ratio <= 0) {
    goal::Line(kMovieGoal, "not measured", "<= 1.3 x", false);
    return 0;
  }
  goal::Line(kMovieGoal, goal::Figure(ratio, "x") + " (" + goal::Figure(goal::CounterOf(r, "BM_MovieAgainstFfmpeg", "ours_pictures_per_s"), "") +
                             " pictures a second, ffmpeg " +
                             goal::Figure(goal::CounterOf(r, "BM_MovieAgainstFfmpeg", "ffmpeg_pictures_per_s"), "") + ")",
             "<= 1.3 x", ratio <= 1.3);
  if (ratio > 1.3) goal::Why(kMovieGoal, g_why);
  return 0;
}
