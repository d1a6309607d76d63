// The texture upload path of a full-screen picture: decoding a 1280 x 720 PNG and
// stretching it to 2048 x 1024, against libpng decoding the same file alone.
#include <benchmark/benchmark.h>

#include "goal_report.h"
#include <png.h>

#include "png_baseline.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/image/image.h"

namespace {

using pngbench::kH;
using pngbench::kW;
using pngbench::TestPng;
using pngbench::BM_LibpngDecode;

BENCHMARK(BM_LibpngDecode)->Unit(benchmark::kMillisecond);

void BM_Decode(benchmark::State& state) {
  const auto& file = TestPng();
  for (auto _ : state) {
    img::Image im;
    if (!img::Decode(file.data(), file.size(), im)) std::abort();
    benchmark::DoNotOptimize(im.pixels.data());
  }
}
BENCHMARK(BM_Decode)->Unit(benchmark::kMillisecond);

void BM_Stretch(benchmark::State& state) {
  const auto& file = TestPng();
  img::Image im;
  if (!img::Decode(file.data(), file.size(), im)) std::abort();
  for (auto _ : state) {
    img::Image tex = img::Stretch(im, 2048, 1024);
    benchmark::DoNotOptimize(tex.pixels.data());
  }
}
BENCHMARK(BM_Stretch)->Unit(benchmark::kMillisecond);

using pngbench::BM_DecodeTexture;
BENCHMARK(BM_DecodeTexture)->Unit(benchmark::kMillisecond);

// The decode and stretch are part of a picture load, whose goal is 1.2 times libpng alone.
[[maybe_unused]] const bool kDecodeGoal =
    goal::RatioAtMost("PNG decode+stretch vs libpng", {"BM_DecodeTexture"}, {"BM_LibpngDecode"}, 1.2);

}  // namespace

ORVANTA_BENCH_MAIN()
