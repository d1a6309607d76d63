// Loading and translating a large event file (about 200 KB, the size of the longest
// story scripts): the engine does this on every jump or call to another file, inside one
// frame, so it must stay well under a frame's budget.
#include <benchmark/benchmark.h>

#include "goal_report.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "script/event_file.h"

namespace {

// A script shaped like real ones: labels, commands, Lua lines, remarks and paragraphs of
// double-byte text (some with "\" trail bytes), one multi-line string.
std::string MakeScript(size_t bytes) {
  std::string s;
  int n = 0;
  while (s.size() < bytes) {
    s += "*scene_" + std::to_string(n++) + "\r\n";
    s += "@[DrawWindow type=\"MES\" page=\"0\"] ; show the window\r\n";
    s += "\x82\xb1\x82\xf1\x82\xc9\x82\xbf\x82\xcd\x81\x41\x83\x5c\x83\x74\x83\x42\x83\x41\x82\xc5\x82\xb7\x81\x42\r\n";
    s += "\t\x95\x5c\x82\xcc\x90\xa2\x8a\x45\x82\xc9\x82\xe6\x82\xa4\x82\xb1\x82\xbb\x81\x42\r\n";
    s += "@[WaitClick]\r\n";
    s += "ScSetFlag(\"E_count\", ScGetFlagNum(\"E_count\") + 1) -- count the visits\r\n";
    s += "if ScGetFlagNum(\"E_count\") > 3 then ScEventJump(\"\", \"*end\") end\r\n";
    s += "// a remark line\r\n";
    s += "ScSetTextWindow(\"PLN\", 1, [[\r\n\x82\xa0\x82\xa2\x82\xa4\r\n\x82\xa6\x82\xa8]])\r\n";
    s += "\r\n";
  }
  return s;
}

void BM_LoadAndTranslate(benchmark::State& state) {
  namespace fs = std::filesystem;
  fs::path dir = fs::current_path() / "bench_evt_files";
  fs::create_directories(dir);
  std::string script = MakeScript(200 * 1024);
  std::ofstream(dir / "big.evt", std::ios::binary) << script;
  std::vector<std::string> lines;
  for (auto _ : state) {
    bool ok = LoadEventScript("bench_evt_files/big.evt", lines);
    benchmark::DoNotOptimize(ok);
    benchmark::DoNotOptimize(lines.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(script.size()));
  state.counters["lines"] = static_cast<double>(lines.size());
  fs::remove_all(dir);
}
BENCHMARK(BM_LoadAndTranslate)->Unit(benchmark::kMillisecond);

void BM_TranslateOnly(benchmark::State& state) {
  std::string script = MakeScript(200 * 1024);
  std::vector<std::string> lines;
  for (auto _ : state) {
    TranslateEventScript(script, lines);
    benchmark::DoNotOptimize(lines.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(script.size()));
}
BENCHMARK(BM_TranslateOnly)->Unit(benchmark::kMillisecond);

// Well under a frame: half of one at 60 Hz.
[[maybe_unused]] const bool kLoadGoal = goal::AtMost("200 KB event file loaded+translated", {"BM_LoadAndTranslate", "", 1e3, "ms"},
                                    8.3, "<= 8.3 ms (half a frame)");

}  // namespace

ORVANTA_BENCH_MAIN()
