// Pixel tests of the OpenGL device's shortcuts: drawing straight into the window (and
// moving off it), skipping clears that would change nothing, and not sampling textures
// that are all white. Each shortcut must give exactly the pixels the plain path gives, so
// every check compares with a picture computed on the CPU.
#include <SDL2/SDL.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/gpu/gl_device.h"
#include "support/gl_fixture.h"

namespace {

using testsupport::GlDeviceTest;
using Want = std::function<uint32_t(uint32_t x, uint32_t y)>;

constexpr uint32_t kBlack = 0xFF000000, kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF;

void Screen2D(gpu::Device* d) {
  d->SetRenderState(gpu::RenderState::Lighting, false);
  d->SetRenderState(gpu::RenderState::CullMode, gpu::Cull::None);
  d->SetRenderState(gpu::RenderState::ZEnable, false);
}

bool In(uint32_t x, uint32_t y, const gpu::Rect& r) {
  return static_cast<int32_t>(x) >= r.left && static_cast<int32_t>(x) < r.right && static_cast<int32_t>(y) >= r.top &&
         static_cast<int32_t>(y) < r.bottom;
}

// Compares a read-back picture with the expected one; reports the first few differences.
void ExpectPicture(const std::vector<uint32_t>& got, uint32_t w, uint32_t h, const Want& want,
                   const std::string& label) {
  ASSERT_EQ(got.size(), static_cast<size_t>(w) * h) << label;
  int bad = 0;
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) {
      uint32_t g = got[y * w + x], e = want(x, y);
      if (g != e && ++bad <= 4)
        ADD_FAILURE() << label << ": pixel " << x << "," << y << std::hex << " is 0x" << g << " want 0x" << e;
    }
  EXPECT_EQ(bad, 0) << label;
}

void ExpectBackBuffer(gpu::Device* d, const Want& want, const std::string& label) {
  std::vector<uint32_t> px;
  uint32_t w = 0, h = 0;
  ASSERT_EQ(d->ReadBackBuffer(&px, &w, &h), gpu::kOk);
  ExpectPicture(px, w, h, want, label);
}

// A quad covering the pixels of r at depth z.
void Quad(gpu::Device* d, const gpu::Rect& r, uint32_t argb, float z = 0, float u0 = 0, float v0 = 0, float u1 = 1,
          float v1 = 1) {
  float x0 = static_cast<float>(r.left) - 0.5f, y0 = static_cast<float>(r.top) - 0.5f;
  float x1 = static_cast<float>(r.right) - 0.5f, y1 = static_cast<float>(r.bottom) - 0.5f;
  gpu::ScreenVertex q[4] = {{x0, y0, z, 1, argb, u0, v0},
                            {x1, y0, z, 1, argb, u1, v0},
                            {x0, y1, z, 1, argb, u0, v1},
                            {x1, y1, z, 1, argb, u1, v1}};
  d->SetVertexFormat(gpu::Fvf::kScreen);
  EXPECT_EQ(d->DrawPrimitiveUP(gpu::PrimitiveType::TriangleStrip, 2, q, sizeof q[0]), gpu::kOk);
}

void DepthDraw(gpu::Device* d, gpu::CompareFunc func, bool write) {
  d->SetRenderState(gpu::RenderState::ZEnable, true);
  d->SetRenderState(gpu::RenderState::ZFunc, func);
  d->SetRenderState(gpu::RenderState::ZWriteEnable, write);
}

void StencilDraw(gpu::Device* d, bool enable, gpu::CompareFunc func = gpu::CompareFunc::Always, uint32_t ref = 0,
                 gpu::StencilOperation pass = gpu::StencilOperation::Keep) {
  d->SetRenderState(gpu::RenderState::StencilEnable, enable);
  d->SetRenderState(gpu::RenderState::StencilFunc, func);
  d->SetRenderState(gpu::RenderState::StencilRef, ref);
  d->SetRenderState(gpu::RenderState::StencilPass, pass);
}

gpu::Viewport Vp(uint32_t x, uint32_t y, uint32_t w, uint32_t h) { return {x, y, w, h, 0, 1}; }

// --- the window as back buffer ------------------------------------------------------------

// The back buffer is the window's own framebuffer wherever the window has its size, on
// every window system the tests run on (the headless surface and X11); otherwise the
// device keeps a buffer of its own.
TEST_F(GlDeviceTest, TheBackBufferIsTheWindowWhereverItFits) {
  struct Case {
    const char* name;
    uint32_t windowWidth, windowHeight;
    bool direct;
  } cases[] = {{"same size", kWidth, kHeight, true}, {"larger window", kWidth + 16, kHeight + 8, false}};
  for (const auto& c : cases) {
    window_.reset();
    window_ = std::make_unique<testsupport::GlWindow>(kWidth, kHeight, c.windowWidth, c.windowHeight);
    ASSERT_TRUE(window_->ok()) << window_->error();
    EXPECT_EQ(gpu::GlDeviceDrawsIntoWindow(dev()), c.direct) << c.name;
    // Still so after frames have been presented.
    for (int i = 0; i < 3; ++i) {
      dev()->Clear(gpu::ClearFlags::Target, kBlue, 1, 0);
      dev()->Present();
    }
    EXPECT_EQ(gpu::GlDeviceDrawsIntoWindow(dev()), c.direct) << c.name << ", after presents";
  }
}

// A scene of everything that depends on the row order (perspective, culling, lighting,
// fog, a texture, blending, viewport, scissor) draws and reads back the very same bytes on
// the window's framebuffer and on the device's own, whole and in part.
void DrawOrderSensitiveScene(gpu::Device* d, gpu::Texture* tex, uint32_t width, uint32_t height) {
  d->Clear(gpu::ClearFlags::Target | gpu::ClearFlags::ZBuffer | gpu::ClearFlags::Stencil, 0xFF102030, 1, 0);
  gpu::Matrix proj = gpu::Matrix::Identity();
  proj(0, 0) = 1.2f;
  proj(1, 1) = 1.6f;
  proj(2, 2) = 1.01f;
  proj(2, 3) = 1;
  proj(3, 2) = -0.1f;
  proj(3, 3) = 0;
  d->SetTransform(gpu::TransformKind::Projection, proj);
  d->SetRenderState(gpu::RenderState::Lighting, true);
  d->SetRenderState(gpu::RenderState::ZEnable, true);
  d->SetRenderState(gpu::RenderState::CullMode, gpu::Cull::Clockwise);
  d->SetRenderState(gpu::RenderState::FogEnable, true);
  d->SetRenderState(gpu::RenderState::FogVertexMode, gpu::FogMode::Linear);
  d->SetRenderState(gpu::RenderState::FogColor, 0xFF8090A0u);
  d->SetRenderStateF(gpu::RenderState::FogStart, 2);
  d->SetRenderStateF(gpu::RenderState::FogEnd, 9);
  gpu::Light l;
  l.direction = {0.5f, -0.6f, 0.6f};
  d->SetLight(0, l);
  d->LightEnable(0, true);
  d->SetTexture(0, tex);
  d->SetVertexFormat(gpu::Fvf::kNormalTex);
  // A slanted strip from near to far, and a triangle wound the culled way.
  gpu::NormalTexVertex strip[4] = {{-2, -1, 1.5f, 0, 0.7f, -0.7f, 0, 0}, {2, -1, 1.5f, 0, 0.7f, -0.7f, 1, 0},
                                   {-2, 1.5f, 8, 0, 0.7f, -0.7f, 0, 1}, {2, 1.5f, 8, 0, 0.7f, -0.7f, 1, 1}};
  EXPECT_EQ(d->DrawPrimitiveUP(gpu::PrimitiveType::TriangleStrip, 2, strip, sizeof strip[0]), gpu::kOk);
  gpu::NormalTexVertex culled[3] = {{0, 0, 3, 0, 0, -1, 0, 0}, {1, 1, 3, 0, 0, -1, 1, 0}, {1, 0, 3, 0, 0, -1, 1, 1}};
  EXPECT_EQ(d->DrawPrimitiveUP(gpu::PrimitiveType::TriangleList, 1, culled, sizeof culled[0]), gpu::kOk);
  d->SetRenderState(gpu::RenderState::FogEnable, false);
  d->SetTexture(0, nullptr);
  Screen2D(d);
  d->SetRenderState(gpu::RenderState::AlphaBlendEnable, true);
  d->SetRenderState(gpu::RenderState::SrcBlend, gpu::BlendMode::SrcAlpha);
  d->SetRenderState(gpu::RenderState::DestBlend, gpu::BlendMode::InvSrcAlpha);
  d->SetViewport(Vp(5, 3, 40, 30));
  d->SetScissorRect({7, 9, 30, 40});
  d->SetRenderState(gpu::RenderState::ScissorTestEnable, true);
  Quad(d, {0, 0, 40, 30}, 0x80FF8000);
  d->SetRenderState(gpu::RenderState::ScissorTestEnable, false);
  d->SetRenderState(gpu::RenderState::AlphaBlendEnable, false);
  d->SetViewport(Vp(0, 0, width, height));
}

TEST_F(GlDeviceTest, BothBackBuffersReadBackTheSameBytes) {
  struct Run {
    uint32_t windowWidth, windowHeight;
    bool direct;
    std::vector<uint32_t> whole, part;
  } runs[] = {{kWidth, kHeight, true, {}, {}}, {kWidth + 16, kHeight + 8, false, {}, {}}};
  const gpu::Rect part{3, 5, 41, 29};
  for (auto& r : runs) {
    window_.reset();
    window_ = std::make_unique<testsupport::GlWindow>(kWidth, kHeight, r.windowWidth, r.windowHeight);
    ASSERT_TRUE(window_->ok()) << window_->error();
    ASSERT_EQ(gpu::GlDeviceDrawsIntoWindow(dev()), r.direct);
    std::vector<uint32_t> texels(16 * 16);
    for (uint32_t i = 0; i < texels.size(); ++i) texels[i] = 0xFF000000u | (i * 0x0F1B37u);
    gpu::Texture* tex = nullptr;
    ASSERT_EQ(gpu::CreateTextureFromArgb(dev(), 16, 16, 1, texels.data(), 16 * 4, &tex), gpu::kOk);
    // Drawn over a presented frame, as a game draws.
    DrawOrderSensitiveScene(dev(), tex, kWidth, kHeight);
    dev()->Present();
    DrawOrderSensitiveScene(dev(), tex, kWidth, kHeight);
    tex->Release();
    r.whole = ReadAll();
    r.part.resize(static_cast<size_t>(part.right - part.left) * (part.bottom - part.top));
    ASSERT_EQ(dev()->ReadPixels(nullptr, &part, r.part.data(), (part.right - part.left) * 4), gpu::kOk);
    EXPECT_EQ(gpu::GlDeviceDrawsIntoWindow(dev()), r.direct);
  }
  ASSERT_EQ(runs[0].whole.size(), runs[1].whole.size());
  int differ = 0;
  for (size_t i = 0; i < runs[0].whole.size(); ++i)
    if (runs[0].whole[i] != runs[1].whole[i] && ++differ <= 4)
      ADD_FAILURE() << "pixel " << i % kWidth << "," << i / kWidth << std::hex << ": window 0x" << runs[0].whole[i]
                    << ", own buffer 0x" << runs[1].whole[i];
  EXPECT_EQ(differ, 0);
  EXPECT_EQ(runs[0].part, runs[1].part);
  // The scene is not one colour: the comparison would prove nothing.
  EXPECT_GT(std::count_if(runs[0].whole.begin(), runs[0].whole.end(),
                          [&](uint32_t p) { return p != runs[0].whole[0]; }),
            static_cast<long>(runs[0].whole.size() / 4));
}

// Viewport and scissor limit draws and clears to the same pixels on the window's own
// buffer (rows bottom first) and on the device's renderbuffer (after a Reset to a size the
// window does not have). Rectangles are placed off centre so a flip would show.
TEST_F(GlDeviceTest, ViewportAndScissorLimitDrawsOnEitherBackBuffer) {
  struct Case {
    const char* name;
    gpu::Viewport vp;
    bool scissor;
    gpu::Rect sc;
  } cases[] = {
      {"full viewport", Vp(0, 0, 40, 30), false, {}},
      {"upper-left viewport", Vp(3, 2, 17, 9), false, {}},
      {"lower-right viewport", Vp(22, 19, 18, 11), false, {}},
      {"scissor near the bottom", Vp(0, 0, 40, 30), true, {5, 24, 33, 29}},
      {"scissor across a partial viewport", Vp(10, 4, 25, 20), true, {0, 0, 16, 9}},
      {"one-row scissor", Vp(0, 0, 40, 30), true, {0, 1, 40, 2}},
  };
  struct Size {
    const char* name;
    uint32_t w, h;
  } sizes[] = {{"window", kWidth, kHeight}, {"own buffer", 40, 30}};
  for (const auto& s : sizes) {
    gpu::PresentParams p = dev()->GetPresentParams();
    p.backBufferWidth = s.w;
    p.backBufferHeight = s.h;
    ASSERT_EQ(dev()->Reset(p), gpu::kOk);
    Screen2D(dev());
    for (const auto& c : cases) {
      std::string label = std::string(s.name) + ", " + c.name;
      dev()->SetViewport(Vp(0, 0, s.w, s.h));
      dev()->SetRenderState(gpu::RenderState::ScissorTestEnable, false);
      dev()->Clear(gpu::ClearFlags::Target, kBlack, 1, 0);
      dev()->SetViewport(c.vp);
      // A clear fills the viewport only (the scissor does not apply to it).
      dev()->Clear(gpu::ClearFlags::Target, kBlue, 1, 0);
      dev()->SetScissorRect(c.sc);
      dev()->SetRenderState(gpu::RenderState::ScissorTestEnable, c.scissor);
      Quad(dev(), {0, 0, static_cast<int32_t>(s.w), static_cast<int32_t>(s.h)}, kRed);
      dev()->SetRenderState(gpu::RenderState::ScissorTestEnable, false);
      gpu::Rect vr{static_cast<int32_t>(c.vp.x), static_cast<int32_t>(c.vp.y),
                   static_cast<int32_t>(c.vp.x + c.vp.width), static_cast<int32_t>(c.vp.y + c.vp.height)};
      Want want = [&](uint32_t x, uint32_t y) {
        if (!In(x, y, vr)) return kBlack;
        return !c.scissor || In(x, y, c.sc) ? kRed : kBlue;
      };
      ExpectBackBuffer(dev(), want, label);
      // A part read back keeps its rows in order too.
      gpu::Rect part{2, 3, 31, 27};
      std::vector<uint32_t> px(29 * 24);
      ASSERT_EQ(dev()->ReadPixels(nullptr, &part, px.data(), 29 * 4), gpu::kOk);
      ExpectPicture(px, 29, 24, [&](uint32_t x, uint32_t y) { return want(x + 2, y + 3); }, label + " (part)");
    }
  }
}

// Pairing the back buffer with another depth surface, the automatic depth surface with
// another target, or resizing the window moves the picture, depth and stencil off the
// window; all three must arrive unchanged and the right way up.
TEST_F(GlDeviceTest, MovingOffTheWindowKeepsPictureDepthAndStencil) {
  enum class Move { OtherDepth, OtherTarget, WindowResized };
  struct Case {
    const char* name;
    Move move;
  } cases[] = {{"another depth surface", Move::OtherDepth},
               {"another target", Move::OtherTarget},
               {"window resized", Move::WindowResized}};
  const gpu::Rect drawn{4, 2, 20, 11}, other{40, 30, 50, 44}, all{0, 0, kWidth, kHeight};
  for (const auto& c : cases) {
    // A fresh window each time: the move happens once per device.
    window_.reset();
    window_ = std::make_unique<testsupport::GlWindow>(kWidth, kHeight);
    ASSERT_TRUE(window_->ok()) << window_->error();
    Screen2D(dev());
    dev()->Clear(gpu::ClearFlags::Target | gpu::ClearFlags::ZBuffer | gpu::ClearFlags::Stencil, kBlack, 1, 0);
    DepthDraw(dev(), gpu::CompareFunc::LessEqual, true);
    StencilDraw(dev(), true, gpu::CompareFunc::Always, 3, gpu::StencilOperation::Replace);
    Quad(dev(), drawn, kRed, 0.5f);
    StencilDraw(dev(), false);
    dev()->SetRenderState(gpu::RenderState::ZEnable, false);
    bool drewOther = false;
    switch (c.move) {
      case Move::OtherDepth: {
        gpu::Surface *depth = nullptr, *autoDepth = nullptr;
        ASSERT_EQ(dev()->CreateDepthStencilSurface(kWidth, kHeight, gpu::Format::D24S8, &depth), gpu::kOk);
        dev()->GetDepthStencilSurface(&autoDepth);
        dev()->SetDepthStencilSurface(depth);
        Quad(dev(), other, kGreen);
        drewOther = true;
        dev()->SetDepthStencilSurface(autoDepth);
        autoDepth->Release();
        depth->Release();
        break;
      }
      case Move::OtherTarget: {
        gpu::Texture* rt = nullptr;
        gpu::Surface *level = nullptr, *back = nullptr;
        ASSERT_EQ(dev()->CreateTexture(kWidth, kHeight, 1, gpu::Usage::RenderTarget, gpu::Format::A8R8G8B8,
                                       gpu::Pool::Default, &rt),
                  gpu::kOk);
        ASSERT_EQ(rt->GetSurfaceLevel(0, &level), gpu::kOk);
        dev()->GetRenderTarget(0, &back);
        dev()->SetRenderTarget(0, level);
        Quad(dev(), all, kGreen);
        dev()->SetRenderTarget(0, back);
        back->Release();
        level->Release();
        rt->Release();
        break;
      }
      case Move::WindowResized:
        SDL_SetWindowSize(window_->window(), kWidth + 16, kHeight + 8);
        break;
    }
    Want picture = [&](uint32_t x, uint32_t y) {
      if (In(x, y, drawn)) return kRed;
      return drewOther && In(x, y, other) ? kGreen : kBlack;
    };
    ExpectBackBuffer(dev(), picture, std::string(c.name) + ": picture");
    // Depth: blue at 0.7 fails where red wrote 0.5 and passes where the depth is 1.
    DepthDraw(dev(), gpu::CompareFunc::LessEqual, false);
    Quad(dev(), all, kBlue, 0.7f);
    ExpectBackBuffer(dev(), [&](uint32_t x, uint32_t y) { return In(x, y, drawn) ? kRed : kBlue; },
                     std::string(c.name) + ": depth");
    // Stencil: only where red wrote 3.
    dev()->SetRenderState(gpu::RenderState::ZEnable, false);
    StencilDraw(dev(), true, gpu::CompareFunc::Equal, 3);
    Quad(dev(), all, kGreen);
    StencilDraw(dev(), false);
    ExpectBackBuffer(dev(), [&](uint32_t x, uint32_t y) { return In(x, y, drawn) ? kGreen : kBlue; },
                     std::string(c.name) + ": stencil");
  }
}

// --- clears that change nothing ---------------------------------------------------------

// A depth clear to the value the surface held before a depth-writing draw must still
// clear: afterwards a draw that the draw's depth would have rejected passes.
TEST_F(GlDeviceTest, DepthClearAfterADepthWritingDrawReallyClears) {
  enum class Target { BackBuffer, Texture };
  struct Case {
    const char* name;
    Target target;
    gpu::Format depthFormat;
    bool partialFirst;     // a part of the surface is cleared to the same value before the draw
    bool switchSurfaces;   // another depth surface is cleared between the draw and the clear
    bool stencilToo;       // the clear names the stencil as well
  } cases[] = {
      {"back buffer", Target::BackBuffer, gpu::Format::D24S8, false, false, false},
      {"back buffer, partial clear first", Target::BackBuffer, gpu::Format::D24S8, true, false, false},
      {"back buffer, depth and stencil", Target::BackBuffer, gpu::Format::D24S8, false, false, true},
      {"texture, packed depth", Target::Texture, gpu::Format::D24S8, false, false, false},
      {"texture, depth only", Target::Texture, gpu::Format::D16, false, false, false},
      {"texture, another surface cleared between", Target::Texture, gpu::Format::D24S8, false, true, false},
  };
  const uint32_t w = 32, h = 24;
  const gpu::Rect drawn{3, 2, 19, 15}, all{0, 0, static_cast<int32_t>(w), static_cast<int32_t>(h)};
  for (const auto& c : cases) {
    Screen2D(dev());
    gpu::Texture* rt = nullptr;
    gpu::Surface *level = nullptr, *depth = nullptr, *spare = nullptr, *back = nullptr, *autoDepth = nullptr;
    dev()->GetRenderTarget(0, &back);
    dev()->GetDepthStencilSurface(&autoDepth);
    if (c.target == Target::Texture) {
      ASSERT_EQ(dev()->CreateTexture(w, h, 1, gpu::Usage::RenderTarget, gpu::Format::A8R8G8B8, gpu::Pool::Default, &rt),
                gpu::kOk);
      ASSERT_EQ(rt->GetSurfaceLevel(0, &level), gpu::kOk);
      ASSERT_EQ(dev()->CreateDepthStencilSurface(w, h, c.depthFormat, &depth), gpu::kOk);
      ASSERT_EQ(dev()->CreateDepthStencilSurface(w, h, c.depthFormat, &spare), gpu::kOk);
      dev()->SetRenderTarget(0, level);
      dev()->SetDepthStencilSurface(depth);
    }
    uint32_t zs = gpu::ClearFlags::ZBuffer | (c.stencilToo ? gpu::ClearFlags::Stencil : 0);
    dev()->Clear(gpu::ClearFlags::Target | gpu::ClearFlags::ZBuffer | gpu::ClearFlags::Stencil, kBlack, 1, 0);
    if (c.partialFirst) {
      dev()->SetViewport(Vp(5, 5, 10, 10));
      dev()->Clear(gpu::ClearFlags::ZBuffer, 0, 1, 0);
      dev()->SetViewport(Vp(0, 0, c.target == Target::Texture ? w : kWidth, c.target == Target::Texture ? h : kHeight));
    }
    DepthDraw(dev(), gpu::CompareFunc::Always, true);
    Quad(dev(), drawn, kRed, 0.2f);
    if (c.switchSurfaces) {
      dev()->SetDepthStencilSurface(spare);
      dev()->Clear(gpu::ClearFlags::ZBuffer, 0, 1, 0);
      dev()->SetDepthStencilSurface(depth);
    }
    dev()->Clear(zs, 0, 1, 0);
    DepthDraw(dev(), gpu::CompareFunc::LessEqual, true);
    Quad(dev(), all, kBlue, 0.6f);
    dev()->SetRenderState(gpu::RenderState::ZEnable, false);
    std::vector<uint32_t> px(w * h);
    ASSERT_EQ(dev()->ReadPixels(level, &all, px.data(), static_cast<int32_t>(w * 4)), gpu::kOk);
    ExpectPicture(px, w, h, [](uint32_t, uint32_t) { return kBlue; }, c.name);
    dev()->SetRenderTarget(0, back);
    dev()->SetDepthStencilSurface(autoDepth);
    back->Release();
    autoDepth->Release();
    if (level) level->Release();
    if (rt) rt->Release();
    if (depth) depth->Release();
    if (spare) spare->Release();
  }
}

// A depth-only clear leaves the stencil as it was, whether the stencil holds one value
// everywhere, was written by a draw, or was partly cleared.
TEST_F(GlDeviceTest, DepthOnlyClearsKeepTheStencil) {
  enum class Prep { WholeClear, DrawnPatch, PartialClear, DrawnAfterWholeClear };
  struct Case {
    const char* name;
    Prep prep;
    float depthClear;  // the depth-only clear; 1 is the value the surface already holds
  } cases[] = {
      {"one value everywhere", Prep::WholeClear, 0.5f},
      {"one value, depth clear to the same depth", Prep::WholeClear, 1.0f},
      {"patch drawn", Prep::DrawnPatch, 0.5f},
      {"patch drawn, same depth", Prep::DrawnPatch, 1.0f},
      {"patch cleared", Prep::PartialClear, 0.5f},
      {"patch drawn over one value", Prep::DrawnAfterWholeClear, 0.25f},
  };
  const gpu::Rect patch{6, 30, 25, 41}, all{0, 0, kWidth, kHeight};
  const uint32_t colours[] = {kRed, kGreen, kBlue, 0xFFFFFF00, 0xFF00FFFF};
  for (bool onTexture : {false, true}) {
    Screen2D(dev());
    gpu::Texture* rt = nullptr;
    gpu::Surface *level = nullptr, *depth = nullptr, *back = nullptr, *autoDepth = nullptr;
    dev()->GetRenderTarget(0, &back);
    dev()->GetDepthStencilSurface(&autoDepth);
    if (onTexture) {
      ASSERT_EQ(dev()->CreateTexture(kWidth, kHeight, 1, gpu::Usage::RenderTarget, gpu::Format::A8R8G8B8,
                                     gpu::Pool::Default, &rt),
                gpu::kOk);
      ASSERT_EQ(rt->GetSurfaceLevel(0, &level), gpu::kOk);
      ASSERT_EQ(dev()->CreateDepthStencilSurface(kWidth, kHeight, gpu::Format::D24S8, &depth), gpu::kOk);
      dev()->SetRenderTarget(0, level);
      dev()->SetDepthStencilSurface(depth);
    }
    for (const auto& c : cases) {
      std::string label = std::string(onTexture ? "texture: " : "back buffer: ") + c.name;
      uint32_t base = 0, inPatch = 0;
      switch (c.prep) {
        case Prep::WholeClear:
          dev()->Clear(gpu::ClearFlags::ZBuffer | gpu::ClearFlags::Stencil, 0, 1, 2);
          base = inPatch = 2;
          break;
        case Prep::DrawnPatch:
        case Prep::DrawnAfterWholeClear:
          dev()->Clear(gpu::ClearFlags::ZBuffer | gpu::ClearFlags::Stencil, 0, 1,
                       c.prep == Prep::DrawnPatch ? 0 : 1);
          StencilDraw(dev(), true, gpu::CompareFunc::Always, 4, gpu::StencilOperation::Replace);
          Quad(dev(), patch, kBlack);
          StencilDraw(dev(), false);
          base = c.prep == Prep::DrawnPatch ? 0 : 1;
          inPatch = 4;
          break;
        case Prep::PartialClear:
          dev()->Clear(gpu::ClearFlags::ZBuffer | gpu::ClearFlags::Stencil, 0, 1, 1);
          dev()->SetViewport(Vp(patch.left, patch.top, patch.right - patch.left, patch.bottom - patch.top));
          dev()->Clear(gpu::ClearFlags::Stencil, 0, 1, 3);
          dev()->SetViewport(Vp(0, 0, kWidth, kHeight));
          base = 1;
          inPatch = 3;
          break;
      }
      dev()->Clear(gpu::ClearFlags::ZBuffer, 0, c.depthClear, 0);
      // Each stencil value paints its own colour; every pixel holds exactly one value.
      dev()->Clear(gpu::ClearFlags::Target, kBlack, 1, 0);
      for (uint32_t v = 0; v < 5; ++v) {
        StencilDraw(dev(), true, gpu::CompareFunc::Equal, v);
        Quad(dev(), all, colours[v]);
      }
      StencilDraw(dev(), false);
      std::vector<uint32_t> px(kWidth * kHeight);
      ASSERT_EQ(dev()->ReadPixels(level, &all, px.data(), kWidth * 4), gpu::kOk);
      ExpectPicture(px, kWidth, kHeight,
                    [&](uint32_t x, uint32_t y) { return colours[In(x, y, patch) ? inPatch : base]; }, label);
    }
    dev()->SetRenderTarget(0, back);
    dev()->SetDepthStencilSurface(autoDepth);
    back->Release();
    autoDepth->Release();
    if (level) level->Release();
    if (rt) rt->Release();
    if (depth) depth->Release();
  }
}

// --- white textures ---------------------------------------------------------------------

// Stages that read an all-white texture in any way other than a plain multiply must still
// see it: its complement, selecting it, adding it, or a border of another colour.
TEST_F(GlDeviceTest, WhiteTexturesGiveWhatSamplingThemGives) {
  namespace A = gpu::TextureArg;
  using Op = gpu::TextureOp;
  struct Case {
    const char* name;
    gpu::Format format;
    uint32_t texel;
    Op colorOp;
    uint32_t c1, c2;
    Op alphaOp;
    uint32_t a1, a2;
    uint32_t diffuse;
    uint32_t want;
  } cases[] = {
      {"modulate", gpu::Format::A8R8G8B8, 0xFFFFFFFF, Op::Modulate, A::Texture, A::Diffuse, Op::Modulate, A::Texture,
       A::Diffuse, 0x80204060, 0x80204060},
      {"complement of the texture", gpu::Format::A8R8G8B8, 0xFFFFFFFF, Op::Modulate, A::Texture | A::Complement,
       A::Diffuse, Op::SelectArg1, A::Diffuse, A::Current, 0x80204060, 0x80000000},
      {"complement as second argument", gpu::Format::A8R8G8B8, 0xFFFFFFFF, Op::Modulate, A::Diffuse,
       A::Texture | A::Complement, Op::Modulate, A::Diffuse, A::Texture | A::Complement, 0x80204060, 0x00000000},
      {"select the texture", gpu::Format::A8R8G8B8, 0xFFFFFFFF, Op::SelectArg1, A::Texture, A::Diffuse, Op::SelectArg1,
       A::Texture, A::Diffuse, 0x80204060, 0xFFFFFFFF},
      {"select the texture as second argument", gpu::Format::A8R8G8B8, 0xFFFFFFFF, Op::SelectArg2, A::Diffuse,
       A::Texture, Op::SelectArg1, A::Diffuse, A::Texture, 0x80204060, 0x80FFFFFF},
      {"default alpha selects the texture", gpu::Format::A8R8G8B8, 0xFFFFFFFF, Op::Modulate, A::Texture, A::Diffuse,
       Op::SelectArg1, A::Texture, A::Current, 0x40204060, 0xFF204060},
      {"add", gpu::Format::A8R8G8B8, 0xFFFFFFFF, Op::Add, A::Texture, A::Diffuse, Op::SelectArg1, A::Diffuse,
       A::Current, 0x80204060, 0x80FFFFFF},
      {"select diffuse", gpu::Format::A8R8G8B8, 0xFFFFFFFF, Op::SelectArg1, A::Diffuse, A::Texture, Op::SelectArg2,
       A::Texture, A::Diffuse, 0x80204060, 0x80204060},
      {"nearly white alpha", gpu::Format::A8R8G8B8, 0xFEFFFFFF, Op::Modulate, A::Texture, A::Diffuse, Op::Modulate,
       A::Texture, A::Diffuse, 0xFF204060, 0xFE204060},
      {"nearly white colour", gpu::Format::A8R8G8B8, 0xFFFFFEFF, Op::Modulate, A::Texture, A::Diffuse, Op::Modulate,
       A::Texture, A::Diffuse, 0xFFFFFFFF, 0xFFFFFEFF},
      {"white without alpha", gpu::Format::X8R8G8B8, 0x00FFFFFF, Op::Modulate, A::Texture, A::Diffuse, Op::Modulate,
       A::Texture, A::Diffuse, 0x80204060, 0x80204060},
      {"white without alpha, alpha selected", gpu::Format::X8R8G8B8, 0x00FFFFFF, Op::Modulate, A::Texture, A::Diffuse,
       Op::SelectArg1, A::Texture, A::Diffuse, 0x80204060, 0xFF204060},
  };
  Screen2D(dev());
  for (const auto& c : cases) {
    gpu::Texture* t = nullptr;
    ASSERT_EQ(dev()->CreateTexture(4, 4, 1, 0, c.format, gpu::Pool::Managed, &t), gpu::kOk);
    std::vector<uint32_t> px(16, c.texel);
    ASSERT_EQ(t->Update(0, nullptr, px.data(), 16), gpu::kOk);
    dev()->SetTexture(0, t);
    dev()->SetTextureStageState(0, gpu::StageState::ColorOp, static_cast<uint32_t>(c.colorOp));
    dev()->SetTextureStageState(0, gpu::StageState::ColorArg1, c.c1);
    dev()->SetTextureStageState(0, gpu::StageState::ColorArg2, c.c2);
    dev()->SetTextureStageState(0, gpu::StageState::AlphaOp, static_cast<uint32_t>(c.alphaOp));
    dev()->SetTextureStageState(0, gpu::StageState::AlphaArg1, c.a1);
    dev()->SetTextureStageState(0, gpu::StageState::AlphaArg2, c.a2);
    dev()->Clear(gpu::ClearFlags::Target, kBlack, 1, 0);
    Quad(dev(), {2, 3, 6, 7}, c.diffuse);
    EXPECT_ARGB_NEAR(Pixel(3, 4), c.want, 1) << c.name;
    EXPECT_EQ(Pixel(7, 4), kBlack) << c.name;
    dev()->SetTexture(0, nullptr);
    t->Release();
  }
}

// A texture stops being white once any texel is not: patches written by Update or through
// a lock, a whole level replaced, a lower level of the chain that is not white, or the
// border colour shown around it.
TEST_F(GlDeviceTest, ChangedOrBorderedWhiteTexturesSampleTheirTexels) {
  enum class Change { None, PatchUpdate, PatchLocked, WholeLevel, LowerLevel, Border, WhiteBorder, WhiteAgain };
  struct Case {
    const char* name;
    Change change;
  } cases[] = {{"untouched", Change::None},          {"patch updated", Change::PatchUpdate},
               {"patch through a lock", Change::PatchLocked}, {"whole level replaced", Change::WholeLevel},
               {"lower level not white", Change::LowerLevel}, {"blue border", Change::Border},
               {"white border", Change::WhiteBorder},        {"patched then white again", Change::WhiteAgain}};
  // The border is blue, so a border given in the wrong byte order reads red.
  const uint32_t patch = 0xFF3366CC, border = 0xFF0000FF;
  const gpu::Rect patchRect{1, 2, 3, 4};
  Screen2D(dev());
  // Colour and alpha both multiply texture and diffuse: the case that may skip sampling.
  dev()->SetTextureStageState(0, gpu::StageState::ColorOp, static_cast<uint32_t>(gpu::TextureOp::Modulate));
  dev()->SetTextureStageState(0, gpu::StageState::ColorArg1, gpu::TextureArg::Texture);
  dev()->SetTextureStageState(0, gpu::StageState::ColorArg2, gpu::TextureArg::Diffuse);
  dev()->SetTextureStageState(0, gpu::StageState::AlphaOp, static_cast<uint32_t>(gpu::TextureOp::Modulate));
  dev()->SetTextureStageState(0, gpu::StageState::AlphaArg1, gpu::TextureArg::Texture);
  dev()->SetTextureStageState(0, gpu::StageState::AlphaArg2, gpu::TextureArg::Diffuse);
  dev()->SetSamplerState(0, gpu::SamplerState::MinFilter, gpu::TextureFilter::Point);
  dev()->SetSamplerState(0, gpu::SamplerState::MagFilter, gpu::TextureFilter::Point);
  for (const auto& c : cases) {
    bool chain = c.change == Change::LowerLevel;
    gpu::Texture* t = nullptr;
    ASSERT_EQ(dev()->CreateTexture(4, 4, chain ? 2 : 1, 0, gpu::Format::A8R8G8B8, gpu::Pool::Managed, &t), gpu::kOk);
    std::vector<uint32_t> white(16, 0xFFFFFFFF), patchPx(4, patch);
    ASSERT_EQ(t->Update(0, nullptr, white.data(), 16), gpu::kOk);
    if (chain) {
      ASSERT_EQ(t->Update(1, nullptr, white.data(), 8), gpu::kOk);
    }
    // Drawn once while still white and left bound, so the change below must reach a
    // texture the device has already seen.
    dev()->SetTexture(0, t);
    Quad(dev(), {0, 0, 2, 2}, 0xFFFFFFFF);
    // Expected texel of level 0.
    std::vector<uint32_t> texels = white;
    switch (c.change) {
      case Change::PatchUpdate:
      case Change::WhiteAgain:
        ASSERT_EQ(t->Update(0, &patchRect, patchPx.data(), 8), gpu::kOk);
        break;
      case Change::PatchLocked: {
        gpu::LockedRect lr;
        ASSERT_EQ(t->LockRect(0, &lr, &patchRect, 0), gpu::kOk);
        for (int y = 0; y < 2; ++y)
          for (int x = 0; x < 2; ++x) reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(lr.bits) + y * lr.pitch)[x] = patch;
        ASSERT_EQ(t->UnlockRect(0), gpu::kOk);
        break;
      }
      case Change::WholeLevel: {
        std::vector<uint32_t> all(16, patch);
        ASSERT_EQ(t->Update(0, nullptr, all.data(), 16), gpu::kOk);
        texels = all;
        break;
      }
      case Change::LowerLevel:
        ASSERT_EQ(t->Update(1, nullptr, patchPx.data(), 8), gpu::kOk);
        break;
      default: break;
    }
    if (c.change == Change::PatchUpdate || c.change == Change::PatchLocked)
      for (int y = patchRect.top; y < patchRect.bottom; ++y)
        for (int x = patchRect.left; x < patchRect.right; ++x) texels[y * 4 + x] = patch;
    if (c.change == Change::WhiteAgain) {
      ASSERT_EQ(t->Update(0, nullptr, white.data(), 16), gpu::kOk);
    }
    bool bordered = c.change == Change::Border || c.change == Change::WhiteBorder;
    uint32_t borderColour = c.change == Change::WhiteBorder ? 0xFFFFFFFF : border;
    auto address = bordered ? gpu::TextureAddress::Border : gpu::TextureAddress::Clamp;
    dev()->SetSamplerState(0, gpu::SamplerState::AddressU, address);
    dev()->SetSamplerState(0, gpu::SamplerState::AddressV, address);
    dev()->SetSamplerState(0, gpu::SamplerState::BorderColor, borderColour);
    dev()->SetSamplerState(0, gpu::SamplerState::MipFilter, chain ? gpu::TextureFilter::Point : gpu::TextureFilter::None);
    dev()->Clear(gpu::ClearFlags::Target, kBlack, 1, 0);
    std::string label = c.name;
    if (chain) {
      // Two pixels across four texels minify by two: level 1 is sampled.
      Quad(dev(), {0, 0, 2, 2}, 0xFFFFFFFF);
      for (uint32_t y = 0; y < 2; ++y)
        for (uint32_t x = 0; x < 2; ++x) EXPECT_EQ(Pixel(x, y), patch) << label << " " << x << "," << y;
    } else {
      // One pixel per texel, with a ring of two pixels outside the texture around it.
      Quad(dev(), {10, 10, 18, 18}, 0xFFFFFFFF, 0, -0.5f, -0.5f, 1.5f, 1.5f);
      for (uint32_t y = 0; y < 8; ++y)
        for (uint32_t x = 0; x < 8; ++x) {
          int tx = static_cast<int>(x) - 2, ty = static_cast<int>(y) - 2;
          bool inside = tx >= 0 && tx < 4 && ty >= 0 && ty < 4;
          uint32_t want = inside ? texels[ty * 4 + tx] : bordered ? borderColour : texels[std::clamp(ty, 0, 3) * 4 + std::clamp(tx, 0, 3)];
          EXPECT_EQ(Pixel(10 + x, 10 + y), want) << label << " " << x << "," << y;
        }
    }
    dev()->SetTexture(0, nullptr);
    t->Release();
  }
}

}  // namespace
