// Cost of rendering the glyphs of one full message window: four lines of forty
// distinct full-width characters (kana and kanji) at the message font's size of 30,
// that is a 60-pixel cell, each rasterised and converted to the 17 coverage levels.
// The goal is under 50 microseconds a glyph, so that a window shown at once (a click
// during typing) costs well under one frame.
#include <benchmark/benchmark.h>

#include "goal_report.h"

#include <vector>

#include "platform/font/font.h"

namespace {

const char* const kGothic = "\x82\x6C\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4E";

// 160 distinct two-byte characters: hiragana, katakana and the first kanji.
std::vector<uint32_t> WindowCodes() {
  std::vector<uint32_t> codes;
  for (uint32_t c = 0x829F; c <= 0x82F1 && codes.size() < 50; ++c) codes.push_back(c);
  for (uint32_t c = 0x8340; c <= 0x8396 && codes.size() < 80; ++c)
    if (c != 0x837F) codes.push_back(c);
  for (uint32_t c = 0x889F; c <= 0x88FC && codes.size() < 160; ++c) codes.push_back(c);
  for (uint32_t c = 0x8940; c <= 0x89FC && codes.size() < 160; ++c)
    if (c != 0x897F) codes.push_back(c);
  return codes;
}

void RenderWindow(benchmark::State& state, int weight) {
  auto font = font::OpenFont({kGothic, 60, weight, false});
  if (!font) {
    state.SkipWithError("no font");
    return;
  }
  const std::vector<uint32_t> codes = WindowCodes();
  font::Glyph glyph;
  for (auto _ : state) {
    for (uint32_t code : codes) {
      font->GetGlyph(code, glyph);
      benchmark::DoNotOptimize(glyph.coverage.data());
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(codes.size()));
  // Seconds a glyph; the report shows it scaled (u for microseconds).
  state.counters["per_glyph"] = benchmark::Counter(static_cast<double>(state.iterations() * codes.size()),
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_WindowGlyphsRegular(benchmark::State& state) { RenderWindow(state, 0); }
void BM_WindowGlyphsBold(benchmark::State& state) { RenderWindow(state, 700); }

// The copy of one glyph into the 60 x 60 glyph texture's texels, which the typewriter
// does for every glyph before its upload.
void BM_GlyphToTexels(benchmark::State& state) {
  auto font = font::OpenFont({kGothic, 60, 0, false});
  if (!font) {
    state.SkipWithError("no font");
    return;
  }
  font::Glyph glyph;
  font->GetGlyph(0x8ABF, glyph);
  std::vector<uint32_t> texels(60 * 60);
  for (auto _ : state) {
    font::CopyGlyphToTexels(glyph, font->GetTextMetrics().ascent, font->GetTextMetrics().height, texels.data(), 60, 60, 60);
    benchmark::DoNotOptimize(texels.data());
  }
}

BENCHMARK(BM_WindowGlyphsRegular)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WindowGlyphsBold)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GlyphToTexels);

[[maybe_unused]] const bool kRegularGoal =
    goal::AtMost("window glyph rendered, regular", {"BM_WindowGlyphsRegular", "per_glyph", 1e6, "us"}, 50);
[[maybe_unused]] const bool kBoldGoal = goal::AtMost("window glyph rendered, bold", {"BM_WindowGlyphsBold", "per_glyph", 1e6, "us"}, 50);

}  // namespace

ORVANTA_BENCH_MAIN()
