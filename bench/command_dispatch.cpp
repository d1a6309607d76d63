// Cutting and dispatching command tag lines. A scene set-up runs a few hundred tags in one
// frame and the load replay of a saved game many more, so 100,000 lines should take well
// under a second.
#include <benchmark/benchmark.h>

#include "goal_report.h"

#include <string>
#include <vector>

#include "commands/attributes.h"
#include "commands/command_map.h"
#include "commands/command_tokens.h"
#include "commands/if_expression.h"

namespace {

std::vector<std::string> MakeLines(size_t count) {
  const char* shapes[] = {
      "@[SetWindow type=\"MES\" page=\"0\" file=\"win_h.png\" width=\"400\" height=\"250\" pos_x=\"0\" pos_y=\"0\"]",
      "@[Wait time=\"100\"]",
      "@[SetFont type=\"MES\" page=\"0\" fontname=\"\x82\x6c\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4e\" size=\"20\"]",
      "@[If exp=\"{&T_Count}>=3\"]",
      "@[SimplePlainChara page=\"3\" file=\"\x83\x5D\x82\xA0.png\" left=\"10\" top=\"20\" center_h=\"R\" time=\"500\"]",
      "@[DrawName name=\"\x8e\x71\x8b\x9f\"]",
      "@[ShakeEventLayer power_horizon={1, 2, 3} rangetime=\"1000\"]",
      "@[Unknown a=\"b\"]",
  };
  std::vector<std::string> lines;
  lines.reserve(count);
  for (size_t i = 0; i < count; ++i) lines.emplace_back(shapes[i % std::size(shapes)]);
  return lines;
}

void BM_SplitCommandLines(benchmark::State& state) {
  std::vector<std::string> lines = MakeLines(100000);
  CommandTokens tokens;
  for (auto _ : state) {
    size_t n = 0;
    for (const std::string& l : lines) {
      SplitCommandLine(l, tokens);
      n += tokens.size();
    }
    benchmark::DoNotOptimize(n);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(lines.size()));
}
BENCHMARK(BM_SplitCommandLines)->Unit(benchmark::kMillisecond);

// Dispatch with handlers that read their attributes the way the engine's do.
void BM_DispatchCommandLines(benchmark::State& state) {
  std::vector<std::string> lines = MakeLines(100000);
  CommandMap map;
  int sink = 0;
  auto reader = [&sink](const CommandTokens& t) {
    PositionSet set;
    for (const Attribute& a : ReadAttributes(t, NoVariables()))
      if (!ReadPositionAttribute(set, a.key, a.value)) sink += ReadInt(a.value);
    return true;
  };
  for (const auto& e : CommandTable()) map.Register(e.name, reader);
  map.Register("If", [&sink](const CommandTokens& t) {
    sink += EvaluateIfTokens(t, NoVariables()).value_or(false);
    return true;
  });
  // Unknown commands would write to the debug output; the one in the lines stays out.
  map.Register("Unknown", reader);
  for (auto _ : state) {
    for (const std::string& l : lines) DispatchCommandLine(l, {"bench.evt", 0}, map);
    benchmark::DoNotOptimize(sink);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(lines.size()));
}
BENCHMARK(BM_DispatchCommandLines)->Unit(benchmark::kMillisecond);

[[maybe_unused]] const bool kSplitGoal = goal::AtMost("command lines cut, 100k", {"BM_SplitCommandLines", "", 1e3, "ms"}, 1000);
[[maybe_unused]] const bool kDispatchGoal =
    goal::AtMost("command lines dispatched, 100k", {"BM_DispatchCommandLines", "", 1e3, "ms"}, 1000);

}  // namespace

ORVANTA_BENCH_MAIN()
