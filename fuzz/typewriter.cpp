// The typewriter under arbitrary text and layout: the first bytes choose the text area,
// font size, spacing and font type, the rest is the text. Every byte of a script's text
// reaches the typewriter, so lone lead bytes, breaks in odd places and areas of any size
// must never make it read past the text or write past a texture.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/render_device.h"
#include "core/globals.h"
#include "gfx2d/window_layer.h"
#include "platform/gpu/device.h"
#include "platform/gpu/null_device.h"

namespace {
const char* const kGothic = "\x82\x6C\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4E";

// Opening a font costs far more than typing a text with it, so each font type and size
// gets one window, made on its first use and set up again for every input after that:
// SetWindow clears everything of the last input but the font.
C_WindowLayer& WindowFor(uint8_t fontType, int fontSize) {
  static C_WindowLayer* windows[2][64] = {};
  C_WindowLayer*& w = windows[fontType][fontSize];
  if (!w) {
    w = new C_WindowLayer;
    w->SetFont(fontType, fontSize, kGothic, 0);
  }
  return *w;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static gpu::Device* device = gpu::CreateNullDevice(gpu::PresentParams{});
  g_Device = device;
  gpu::AsNullDevice(device)->ClearCalls();  // the record of calls would grow run by run
  if (size < 6) return 0;
  const float width = static_cast<float>(data[0]) * 4 - 40;   // -40 .. 980
  const float height = static_cast<float>(data[1]) - 20;      // -20 .. 235
  const int fontSize = data[2] % 64;                          // 0 .. 63
  const int spacing = static_cast<int8_t>(data[3]);
  const uint8_t fontType = data[4] & 1;
  const int frameMs = data[5];
  const std::string text(reinterpret_cast<const char*>(data + 6), size - 6);

  C_WindowLayer& w = WindowFor(fontType, fontSize);
  w.SetWindow(kWindowMessage, width + 40, height + 40, 0, 0, 0, 0);
  w.SetTextArea(20, 20, 20 + width, 20 + height);
  w.SetPitch(spacing, spacing);
  w.Show(0);
  w.SetText(text.c_str(), 0);
  g_FrameMs = frameMs;
  for (int i = 0; i < 4 && w.IsTyping(); ++i) w.RenderPendingText();
  w.ShowAllText();
  w.RenderPendingText();
  return 0;
}
