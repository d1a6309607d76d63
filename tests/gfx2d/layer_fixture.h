// A small game folder for layer tests: pictures and touch maps written by the test, the
// texture cache on a device (the null device unless a test brings its own), the clock and
// the mouse under the test's control, and the layer hooks recording what reaches them.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/render_device.h"
#include "core/globals.h"
#include "core/package_index.h"
#include "gfx2d/base_chara_layer.h"
#include "gfx2d/layer_2d_target.h"
#include "gfx2d/texture_fact.h"
#include "platform/image/png_write.h"
#include "support/package_fixture.h"
#include "support/engine_state.h"
#include "support/gl_fixture.h"
#include "support/null_device.h"

namespace layertest {

inline void PutU16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
  b[at] = uint8_t(v);
  b[at + 1] = uint8_t(v >> 8);
}
inline void PutU32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}

// An 8-bit palette bitmap of region numbers; rows[0] is the TOP row as seen on screen
// (the file stores them bottom-up, which this writes).
inline std::vector<uint8_t> RegionBmp(const std::vector<std::vector<uint8_t>>& rows) {
  const int h = static_cast<int>(rows.size()), w = static_cast<int>(rows[0].size());
  const int stride = (w + 3) & ~3;
  std::vector<uint8_t> b(54 + 1024, 0);
  b[0] = 'B';
  b[1] = 'M';
  PutU32(b, 10, uint32_t(b.size()));
  PutU32(b, 14, 40);
  PutU32(b, 18, uint32_t(w));
  PutU32(b, 22, uint32_t(h));
  PutU16(b, 26, 1);
  PutU16(b, 28, 8);
  for (int y = h - 1; y >= 0; --y) {
    std::vector<uint8_t> row(rows[y]);
    row.resize(stride, 0);
    b.insert(b.end(), row.begin(), row.end());
  }
  PutU32(b, 2, uint32_t(b.size()));
  return b;
}

class LayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    cwd_ = std::make_unique<pkgtest::CwdGuard>(dir_.path());
    ResetPackageIndexes();
    savedDevice_ = g_Device;
    if (!g_Device) ownDevice_ = std::make_unique<testsupport::NullDeviceScope>(1280, 720);
    g_TextureFact = new C_TextureFact();
    testsupport::ResetScreenState(1280, 720);
    g_NowMs = 10000;
    g_MouseX = g_MouseY = 0;
    g_MouseEvents = 0;
  }

  void TearDown() override {
    layers_.clear();
    delete g_TextureFact;
    g_TextureFact = nullptr;
    ownDevice_.reset();
    g_Device = savedDevice_;
    g_MouseEvents = 0;
    cwd_.reset();
  }

  // A picture of one colour (PNG with alpha).
  void WritePicture(const std::string& name, int w, int h, uint32_t argb) {
    std::vector<uint32_t> px(static_cast<size_t>(w) * h, argb);
    ASSERT_TRUE(img::WritePng(dir_ / name, px.data(), w, h, w, true));
  }
  void WritePicturePixels(const std::string& name, int w, int h, const std::vector<uint32_t>& px) {
    ASSERT_TRUE(img::WritePng(dir_ / name, px.data(), w, h, w, true));
  }
  void WriteBytes(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::ofstream(dir_ / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
  void WriteText(const std::string& name, const std::string& text) {
    std::ofstream(dir_ / name, std::ios::binary) << text;
  }

  // A picture layer owned by the test, its front page showing file at (x, y) (centred
  // screen pixels), enabled and taking the mouse.
  C_BaseCharaLayer* MakeLayer(const char* file, float x, float y) {
    layers_.push_back(std::make_unique<C_BaseCharaLayer>());
    C_BaseCharaLayer* l = layers_.back().get();
    if (file) l->SetPicture(file, nullptr, 0);
    l->Front()->x = x;
    l->Front()->y = y;
    l->Front()->enabled = 1;
    l->mouseEnabled = 1;
    return l;
  }

  // One frame's mouse: position (centred) and the button bits of this frame.
  static void Mouse(int x, int y, uint32_t events = 0) {
    g_MouseX = x;
    g_MouseY = y;
    g_MouseEvents = events;
  }

  pkgtest::TempDir dir_;
  std::unique_ptr<pkgtest::CwdGuard> cwd_;
  gpu::Device* savedDevice_ = nullptr;
  std::unique_ptr<testsupport::NullDeviceScope> ownDevice_;
  std::vector<std::unique_ptr<C_BaseCharaLayer>> layers_;
};

// The same on the real OpenGL device of a small hidden window (skipped where there is
// none), the screen the window's size.
class LayerGlTest : public LayerTest {
 protected:
  static constexpr uint32_t kW = 64, kH = 48;
  void SetUp() override {
    window_ = std::make_unique<testsupport::GlWindow>(kW, kH);
    if (!window_->ok()) GTEST_SKIP() << window_->error();
    savedGlobal_ = g_Device;
    g_Device = window_->device();
    LayerTest::SetUp();
    SetScreenSize(kW, kH);
    RecomputeLayoutScale();
  }
  void TearDown() override {
    if (!window_->ok()) return;
    LayerTest::TearDown();
    g_Device = savedGlobal_;
    window_.reset();
  }
  bool HasWindow() const { return window_ && window_->ok(); }

  // A pixel of a render-target surface (null: the back buffer).
  uint32_t Read(gpu::Surface* s, int x, int y) {
    uint32_t v = 0;
    gpu::Rect r{x, y, x + 1, y + 1};
    EXPECT_EQ(g_Device->ReadPixels(s, &r, &v, 4), gpu::kOk);
    return v;
  }
  // The shared 2D target's surface, where layers drawn for the scene land.
  gpu::Surface* TargetSurface() {
    gpu::Surface* s = nullptr;
    EXPECT_EQ(g_Shared2DTarget->texture->GetSurfaceLevel(0, &s), gpu::kOk);
    return s;
  }

  std::unique_ptr<testsupport::GlWindow> window_;
  gpu::Device* savedGlobal_ = nullptr;
};

// Colours as fractions, to compute what a blend should leave in an 8-bit target.
struct Rgba {
  double r, g, b, a;
};
inline Rgba FromArgb(uint32_t c) {
  return {((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0, (c >> 24) / 255.0};
}
inline uint32_t ToArgb(const Rgba& c) {
  auto q = [](double v) { return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0)); };
  return q(c.a) << 24 | q(c.r) << 16 | q(c.g) << 8 | q(c.b);
}

}  // namespace layertest
