// A hidden SDL window with the real OpenGL device on it, for pixel tests. Runs headless
// with SDL_VIDEODRIVER=offscreen (set when the environment has none). Each test gets a
// fresh device with pacing off; helpers read pixels back as 0xAARRGGBB.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gpu/device.h"

struct SDL_Window;

namespace testsupport {

// Owns the window and device; usable outside GoogleTest fixtures too. The back buffer is
// width x height; the window is too unless another size is given (then the back buffer
// cannot be the window's own framebuffer).
class GlWindow {
 public:
  GlWindow(uint32_t width, uint32_t height, uint32_t windowWidth = 0, uint32_t windowHeight = 0);
  ~GlWindow();
  GlWindow(const GlWindow&) = delete;
  GlWindow& operator=(const GlWindow&) = delete;

  bool ok() const { return device_ != nullptr; }
  const char* error() const { return error_; }
  gpu::Device* device() const { return device_; }
  SDL_Window* window() const { return window_; }

 private:
  SDL_Window* window_ = nullptr;
  gpu::Device* device_ = nullptr;
  const char* error_ = "";
};

class GlDeviceTest : public ::testing::Test {
 protected:
  static constexpr uint32_t kWidth = 64, kHeight = 48;
  void SetUp() override;
  void TearDown() override;

  gpu::Device* dev() const { return window_->device(); }
  // The back buffer, top row first.
  std::vector<uint32_t> ReadAll() const;
  uint32_t Pixel(uint32_t x, uint32_t y) const;
  // Draws a screen-space quad covering [x0, x1) x [y0, y1) pixel centres with texture
  // coordinates (u0, v0)-(u1, v1); vertices lie at the given coordinates exactly.
  void DrawScreenQuad(float x0, float y0, float x1, float y1, uint32_t argb, float u0 = 0, float v0 = 0,
                      float u1 = 1, float v1 = 1, float z = 0) const;

  std::unique_ptr<GlWindow> window_;
};

// A left-handed orthographic projection of a w x h view from depth zn to zf onto clip
// depth 0..1, so a point's view-space z is its distance for the fog.
gpu::Matrix OrthoLH(float w, float h, float zn, float zf);

// Channel distance: the largest difference of the four 8-bit channels.
int ChannelDistance(uint32_t a, uint32_t b);

}  // namespace testsupport

// Fails unless two colours agree within tol per channel.
#define EXPECT_ARGB_NEAR(actual, expected, tol)                                                       \
  EXPECT_LE(::testsupport::ChannelDistance((actual), (expected)), (tol))                               \
      << std::hex << "actual 0x" << (actual) << " expected 0x" << (expected) << std::dec
