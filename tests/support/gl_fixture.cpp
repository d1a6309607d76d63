#include "support/gl_fixture.h"

#include <SDL2/SDL.h>

#include <cstdlib>
#include <memory>

#include "platform/gpu/gl_device.h"

namespace testsupport {

GlWindow::GlWindow(uint32_t width, uint32_t height, uint32_t windowWidth, uint32_t windowHeight) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error_ = "SDL video did not start";
    return;
  }
  // One extra hold on the GL library for the whole run: SDL unloads it with the last GL
  // window, and the driver's own allocations would then be reported as leaks of an
  // unknown module.
  static bool held = SDL_GL_LoadLibrary(nullptr) == 0;
  (void)held;
  gpu::PrepareGlWindowAttributes();
  window_ = SDL_CreateWindow("orvanta-test", 0, 0, static_cast<int>(windowWidth ? windowWidth : width),
                             static_cast<int>(windowHeight ? windowHeight : height),
                             SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (!window_) {
    error_ = "no window";
    return;
  }
  gpu::PresentParams p;
  p.backBufferWidth = width;
  p.backBufferHeight = height;
  if (gpu::Failed(gpu::CreateGlDevice(window_, p, &device_))) {
    device_ = nullptr;
    error_ = "no OpenGL device";
    return;
  }
  device_->SetFramePacing(false);
}

GlWindow::~GlWindow() {
  if (device_) device_->Release();
  if (window_) SDL_DestroyWindow(window_);
  // SDL video stays up: quitting it unloads the GL driver, and the driver's own
  // allocations would then be reported as leaks of an unknown module.
}

void GlDeviceTest::SetUp() {
  window_ = std::make_unique<GlWindow>(kWidth, kHeight);
  ASSERT_TRUE(window_->ok()) << window_->error();
}

void GlDeviceTest::TearDown() { window_.reset(); }

std::vector<uint32_t> GlDeviceTest::ReadAll() const {
  std::vector<uint32_t> px;
  uint32_t w = 0, h = 0;
  EXPECT_EQ(dev()->ReadBackBuffer(&px, &w, &h), gpu::kOk);
  return px;
}

uint32_t GlDeviceTest::Pixel(uint32_t x, uint32_t y) const {
  uint32_t v = 0;
  gpu::Rect r{static_cast<int32_t>(x), static_cast<int32_t>(y), static_cast<int32_t>(x + 1),
              static_cast<int32_t>(y + 1)};
  EXPECT_EQ(dev()->ReadPixels(nullptr, &r, &v, 4), gpu::kOk);
  return v;
}

void GlDeviceTest::DrawScreenQuad(float x0, float y0, float x1, float y1, uint32_t argb, float u0, float v0, float u1,
                                  float v1, float z) const {
  gpu::ScreenVertex q[4] = {{x0, y0, z, 1, argb, u0, v0},
                            {x1, y0, z, 1, argb, u1, v0},
                            {x0, y1, z, 1, argb, u0, v1},
                            {x1, y1, z, 1, argb, u1, v1}};
  dev()->SetVertexFormat(gpu::Fvf::kScreen);
  EXPECT_EQ(dev()->DrawPrimitiveUP(gpu::PrimitiveType::TriangleStrip, 2, q, sizeof q[0]), gpu::kOk);
}

gpu::Matrix OrthoLH(float w, float h, float zn, float zf) {
  gpu::Matrix m = gpu::Matrix::Identity();
  m(0, 0) = 2 / w;
  m(1, 1) = 2 / h;
  m(2, 2) = 1 / (zf - zn);
  m(3, 2) = zn / (zn - zf);
  return m;
}

int ChannelDistance(uint32_t a, uint32_t b) {
  int d = 0;
  for (int s = 0; s < 32; s += 8) {
    int x = static_cast<int>((a >> s) & 0xFF) - static_cast<int>((b >> s) & 0xFF);
    d = std::max(d, x < 0 ? -x : x);
  }
  return d;
}

}  // namespace testsupport
