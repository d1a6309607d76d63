// Message text on its way into a window and through the typewriter, under arbitrary
// bytes: the first bytes choose the text area, font size, spacing and font type, the
// rest is the text as a script line gives it. It goes through the message steps first
// (variable references, the voice tag), then the typewriter lays it out glyph by glyph.
// Every byte of a script's text reaches these, so lone lead bytes, tags cut short,
// breaks in odd places and areas of any size must never make them read past the text
// or write past a texture.
//
// Speed: a glyph costs in proportion to its pixels, so most inputs use the small sizes
// (up to 16, glyphs rendered at 32 pixels); one input in eight takes any size up to 63.
// The layout decisions (line breaks, the pen, lead bytes) are the same at every size
// relative to the area. Every window and font is made before the first input, and an
// input leaves its window as it found it, so that it frees what it allocates: libFuzzer
// runs its leak check only after an input that does not, and a real leak still shows.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/globals.h"
#include "core/render_device.h"
#include "core/text_helpers.h"
#include "gfx2d/window_layer.h"
#include "platform/gpu/device.h"
#include "platform/gpu/null_device.h"
#include "script/flag_store.h"
#include "script/message_text.h"

namespace {
const char* const kGothic = "\x82\x6C\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4E";
constexpr int kSizes = 64;
// Longer than an input's text is likely to be, so that the window's text buffer has
// grown before the first input. Only its first characters are typed.
const std::string kLongText(4096, 'x');
// A glyph of every kind: the glyph buffer grows to its largest at each size here.
const char kWarmText[] = "W\x88\x9f\x81\x40 \x82\xa0<n>j";

gpu::Device* g_device = nullptr;
// Opening a font costs far more than typing a text with it, so each font type and size
// has one window, set up again for every input: SetWindow clears everything of the last
// input but the font.
C_WindowLayer* g_windows[2][kSizes] = {};

// What a text can refer to: a number, a fraction (cut by "<%d"), a text.
ScriptFlags Flags() {
  ScriptFlags f;
  f.TempFlags().SetNum("T_a", 12);
  f.TempFlags().SetNum("T_b", -3.75);
  f.EventFlags().SetStr("E_name", "\x83\x41\x83\x8A\x83\x58");
  return f;
}

// The state every input starts from and is left in: the window set up without a text
// target, the device's record of calls empty. What an input allocates it then frees
// again before it ends.
void Rest(C_WindowLayer& w) {
  w.SetWindow(kWindowMessage, 40, 40, 0, 0, 0, 0);
  w.SetTextArea(20, 20, 20, 20);
  gpu::AsNullDevice(g_device)->ClearCalls();
}

}  // namespace

// Two of libFuzzer's defaults cost this target most of its time and are added to the
// command line here (a flag given there still wins, being later):
// - -detect_leaks=0: the null device names every resource it ever made in its record,
//   so an input that makes a text target allocates one entry more than it frees, and
//   libFuzzer then runs a whole-heap leak scan after it. The typewriter and the message
//   steps are leak-checked by the sanitized unit tests instead.
// - -use_counters=0: the glyph copies loop over pixels, and every new trip count of
//   those loops counted as new coverage, filling the corpus with inputs that differ
//   only in the glyphs' sizes; branch coverage alone keeps the layout's decisions.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  static std::vector<char*> args;
  static char detectLeaks[] = "-detect_leaks=0", useCounters[] = "-use_counters=0";
  args.assign(*argv, *argv + *argc);
  args.insert(args.begin() + 1, {detectLeaks, useCounters});
  args.push_back(nullptr);
  *argc = static_cast<int>(args.size() - 1);
  *argv = args.data();
  g_device = gpu::CreateNullDevice(gpu::PresentParams{});
  g_Device = g_device;
  for (uint8_t type = 0; type < 2; ++type)
    for (int size = 0; size < kSizes; ++size) {
      C_WindowLayer* w = new C_WindowLayer;
      w->SetFont(type, size, kGothic, 0);
      w->SetWindow(kWindowMessage, 1040, 300, 0, 0, 0, 0);
      w->SetTextArea(20, 20, 1020, 280);
      w->Show(0);
      w->SetText(kLongText.c_str(), 0);
      w->SetText(kWarmText, 0);
      w->ShowAllText();
      w->RenderPendingText();
      Rest(*w);
      g_windows[type][size] = w;
    }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  g_Device = g_device;
  if (size < 6) return 0;
  const float width = static_cast<float>(data[0]) * 4 - 40;  // -40 .. 980
  const float height = static_cast<float>(data[1]) - 20;     // -20 .. 235
  const bool anySize = (data[4] & 0x0E) == 0;                // one input in eight
  const int fontSize = anySize ? data[2] % kSizes : data[2] % 17;  // 0 .. 63, else 0 .. 16
  const int spacing = static_cast<int8_t>(data[3]);
  const uint8_t fontType = data[4] & 1;
  const int frameMs = data[5];
  const std::string line(reinterpret_cast<const char*>(data + 6), size - 6);

  // The steps a message window's text takes before the window gets it.
  const ScriptFlags flags = Flags();
  MessageHistory history;
  history.add = true;
  std::string voice;
  const std::string text = PrepareWindowText(
      "MES", 0, line, flags, [](const std::string& s) { return std::string(ToFullWidth(s.c_str())); }, history,
      [&voice](const std::string& tag) { voice = tag; });
  if (!voice.empty()) VoiceTag::Parse(voice);

  C_WindowLayer& w = *g_windows[fontType][fontSize];
  w.SetWindow(kWindowMessage, width + 40, height + 40, 0, 0, 0, 0);
  w.SetTextArea(20, 20, 20 + width, 20 + height);
  w.SetPitch(spacing, spacing);
  w.Show(0);
  w.SetText(text.c_str(), static_cast<int32_t>(text.size() + 1));
  g_FrameMs = frameMs;
  for (int i = 0; i < 4 && w.IsTyping(); ++i) w.RenderPendingText();
  w.ShowAllText();
  w.RenderPendingText();
  Rest(w);
  return 0;
}
