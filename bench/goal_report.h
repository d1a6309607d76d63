// Every benchmark prints its goal beside its figure, one line a figure:
//   GOAL name | figure | goal | meets
// scripts/bench gathers these lines into one table at the end of the run. A goal is
// declared next to the benchmark it judges (a figure of one run, or the ratio of two runs
// made in the same process); the figures come from a console reporter that keeps each
// run's results as it prints them. A missed goal is printed, never turned into a failed
// run: the figures of a loaded machine are noisy, and the table is for people to read.
#pragma once
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace goal {

// One run's results: seconds an iteration and its counters (already divided out).
struct Result {
  double realSeconds = 0, cpuSeconds = 0;
  std::map<std::string, double> counters;
};
using Results = std::map<std::string, Result>;  // by "BM_Name" or "BM_Name/arg"

// Prints one goal line; programs that measure without Google Benchmark call it directly.
inline void Line(const std::string& name, const std::string& figure, const std::string& target, bool meets) {
  std::printf("GOAL %s | %s | %s | %s\n", name.c_str(), figure.c_str(), target.c_str(), meets ? "meets" : "misses");
  std::fflush(stdout);
}

// Why a goal is missed, measured in the same run; scripts/bench lists these lines under
// its table: WHY name | reason
inline void Why(const std::string& name, const std::string& reason) {
  std::printf("WHY %s | %s\n", name.c_str(), reason.c_str());
  std::fflush(stdout);
}

// A number with a few significant digits and its unit.
inline std::string Figure(double value, const char* unit) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.3g%s%s", value, *unit ? " " : "", unit);
  return buf;
}

inline std::vector<std::function<void(const Results&)>>& Goals() {
  static std::vector<std::function<void(const Results&)>> goals;
  return goals;
}

// What a goal reads of a run: a counter by name, or with no name the wall time of an
// iteration ("cpu" the process CPU time of one). Scale turns seconds into the unit shown.
struct Measure {
  std::string run = "", counter = "";
  double scale = 1;
  const char* unit = "";
};

// A counter of one run, 0 when the run or the counter is not there.
inline double CounterOf(const Results& r, const std::string& run, const char* counter) {
  auto it = r.find(run);
  if (it == r.end()) return 0;
  auto c = it->second.counters.find(counter);
  return c == it->second.counters.end() ? 0 : c->second;
}

inline bool Read(const Results& r, const Measure& m, double* out) {
  auto it = r.find(m.run);
  if (it == r.end()) return false;
  if (m.counter.empty()) {
    *out = it->second.realSeconds * m.scale;
  } else if (m.counter == "cpu") {
    *out = it->second.cpuSeconds * m.scale;
  } else {
    auto c = it->second.counters.find(m.counter);
    if (c == it->second.counters.end()) return false;
    *out = c->second * m.scale;
  }
  return true;
}

// Registrations at namespace scope: `const bool kGoal = goal::AtMost(...);`.
// The figure must be at most (or at least) the limit, both in the measure's unit.
inline bool AtMost(std::string name, Measure m, double limit, std::string target = "") {
  if (target.empty()) target = "<= " + Figure(limit, m.unit);
  Goals().push_back([=](const Results& r) {
    double v = 0;
    if (Read(r, m, &v)) Line(name, Figure(v, m.unit), target, v <= limit);
    else Line(name, "not measured", target, false);
  });
  return true;
}
inline bool AtLeast(std::string name, Measure m, double limit, std::string target = "") {
  if (target.empty()) target = ">= " + Figure(limit, m.unit);
  Goals().push_back([=](const Results& r) {
    double v = 0;
    if (Read(r, m, &v)) Line(name, Figure(v, m.unit), target, v >= limit);
    else Line(name, "not measured", target, false);
  });
  return true;
}
// The first measure over the second, at most the limit (their units cancel).
inline bool RatioAtMost(std::string name, Measure a, Measure b, double limit, std::string target = "") {
  if (target.empty()) target = "<= " + Figure(limit, "x");
  Goals().push_back([=](const Results& r) {
    double x = 0, y = 0;
    if (Read(r, a, &x) && Read(r, b, &y) && y > 0) Line(name, Figure(x / y, "x"), target, x / y <= limit);
    else Line(name, "not measured", target, false);
  });
  return true;
}

// The middle of a set of frame times (the upper middle of an even count; 0 for none):
// the alternating comparisons judge by it, so a frame that the machine's load stretched
// does not move the figure.
inline double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The console report as usual, each finished run kept for the goals.
class Collector : public benchmark::ConsoleReporter {
 public:
  // Colours only on a terminal: their escapes would stand before the goal lines in a log.
  Collector() : benchmark::ConsoleReporter(isatty(1) ? OO_Defaults : OO_None) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    benchmark::ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.error_occurred || run.iterations == 0) continue;
      std::string key = run.run_name.function_name;
      if (!run.run_name.args.empty()) key += "/" + run.run_name.args;
      Result& r = results[key];
      r.realSeconds = run.real_accumulated_time / double(run.iterations);
      r.cpuSeconds = run.cpu_accumulated_time / double(run.iterations);
      r.counters.clear();
      for (const auto& [name, counter] : run.counters) r.counters[name] = counter.value;
    }
  }
  Results results;
};

// Runs the benchmarks the command line selects; their results, for goals a program
// judges itself.
inline Results Run(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Collector collector;
  benchmark::RunSpecifiedBenchmarks(&collector);
  benchmark::Shutdown();
  std::fflush(stdout);
  return collector.results;
}

// Runs the benchmarks the command line selects and prints every declared goal.
inline void RunAndReport(int argc, char** argv) {
  const Results results = Run(argc, argv);
  for (const auto& g : Goals()) g(results);
}

}  // namespace goal

// The main of a benchmark with nothing to set up or tear down around its runs.
#define ORVANTA_BENCH_MAIN()            \
  int main(int argc, char** argv) {     \
    goal::RunAndReport(argc, argv);     \
    return 0;                           \
  }
