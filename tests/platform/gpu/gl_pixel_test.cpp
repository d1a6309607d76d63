// Pixel tests of the OpenGL device against CPU computations. Tolerances are per 8-bit
// channel and stated at each check: 1 where only rounding differs, 2-3 where per-vertex
// values are interpolated in floating point.
#include <cmath>
#include <cstring>

#include "support/gl_fixture.h"

namespace {

using testsupport::GlDeviceTest;
using testsupport::OrthoLH;

// Builds the matrix for row vectors, so the rows are the images of the axes: (0, 0, 1) times it
// gives row 2, (sin a, 0, cos a), and a positive angle turns +z towards +x. The lighting test
// takes its rotated normal from row 2, so transposing this would turn its expected values the
// other way.
gpu::Matrix RotationY(float a) {
  gpu::Matrix m = gpu::Matrix::Identity();
  m(0, 0) = std::cos(a);
  m(0, 2) = -std::sin(a);
  m(2, 0) = std::sin(a);
  m(2, 2) = std::cos(a);
  return m;
}

// Shifts are 24 for alpha, 16 for red, 8 for green and 0 for blue: Ch(0xC080FF40, 24) is 0xC0.
uint8_t Ch(uint32_t c, int shift) { return static_cast<uint8_t>((c >> shift) & 0xFF); }

// Takes alpha first and channels from 0 to 1, while the arrays in the tests run red, green, blue,
// alpha; callers reorder them. Halves round up, so 0.5 becomes 127.5 and then 128.
uint32_t Pack(float a, float r, float g, float b) {
  auto q = [](float v) {
    // The clamp has to come before the conversion. The reverse subtraction below gives a red of
    // about -8 / 255, which as an unsigned number would set the high bits and spoil the other
    // channels; sums above 1 saturate to 255.
    v = std::fmin(std::fmax(v, 0.0f), 1.0f);
    return static_cast<uint32_t>(std::lround(v * 255.0f));
  };
  return q(a) << 24 | q(r) << 16 | q(g) << 8 | q(b);
}

// 2D states as the engine sets them for screen drawing.
void Screen2D(gpu::Device* d) {
  // Lighting is on by default, as the loss test reads it after a reset, so a test that draws by
  // plain vertex colour has to turn it off, again after each Reset.
  d->SetRenderState(gpu::RenderState::Lighting, false);
  d->SetRenderState(gpu::RenderState::CullMode, gpu::Cull::None);
  // With the depth test off, tests may clear the colour target alone and draw several quads in a
  // row without an older depth value hiding one.
  d->SetRenderState(gpu::RenderState::ZEnable, false);
}

// Creates a single-level managed texture and hands the caller a reference to release. The pixels
// must hold w * h entries packed without row padding, as the pitch passed on is w times the pixel
// size. An empty vector skips the upload, which lets the A8 test write its one-byte texel itself.
gpu::Texture* MakeTexture(gpu::Device* d, uint32_t w, uint32_t h, const std::vector<uint32_t>& px,
                          gpu::Format f = gpu::Format::A8R8G8B8) {
  gpu::Texture* t = nullptr;
  EXPECT_EQ(d->CreateTexture(w, h, 1, 0, f, gpu::Pool::Managed, &t), gpu::kOk);
  if (t && !px.empty()) EXPECT_EQ(t->Update(0, nullptr, px.data(), static_cast<int32_t>(w * gpu::BytesPerPixel(f))), gpu::kOk);
  return t;
}

// Reads the whole back buffer after each quad and counts the pixels that differ from the clear
// colour. The coordinate checks run for lit pixels and would pass on an empty picture, so the
// count of exactly one is needed as well.
TEST_F(GlDeviceTest, ScreenVertexAtIntegerCoordinatesLightsThatPixel) {
  Screen2D(dev());
  // For 10, 5 the quad runs to 11, 6. The centre of pixel 10, 5 lies on its top and left edges,
  // which belong to it; the centres at 11 or 6 lie on its right and bottom edges, which do not.
  struct Case {
    float x, y;
  } cases[] = {{0, 0}, {10, 5}, {63, 47}, {31, 20}};
  for (const auto& c : cases) {
    dev()->Clear(gpu::ClearFlags::Target, 0xFF000000, 1, 0);
    // A 1x1 quad whose corners sit at the pixel's centre and the next one: with centres on
    // integers it covers exactly one pixel.
    DrawScreenQuad(c.x, c.y, c.x + 1, c.y + 1, 0xFFFFFFFF);
    auto px = ReadAll();
    int lit = 0;
    for (uint32_t y = 0; y < kHeight; ++y)
      for (uint32_t x = 0; x < kWidth; ++x)
        if (px[y * kWidth + x] != 0xFF000000u) {
          ++lit;
          EXPECT_EQ(x, static_cast<uint32_t>(c.x));
          EXPECT_EQ(y, static_cast<uint32_t>(c.y));
        }
    EXPECT_EQ(lit, 1) << c.x << "," << c.y;
  }
}

// Draws an 8 x 8 texture over 8 x 8 pixels and compares them one by one. Pixel 20 lies half a
// pixel inside the left edge at 19.5, so u is 0.5 / 8, the centre of texel 0. There a linear
// filter gives its neighbours no weight, and both filters must return the same texels.
TEST_F(GlDeviceTest, HalfPixelOffsetQuadMapsTexelsOneToOne) {
  Screen2D(dev());
  std::vector<uint32_t> texels(8 * 8);
  // Gives the 64 texels different colours, so a shift by one row or column shows. Red reaches 63 *
  // 4 = 252 and green falls to 255 - 189 = 66, so neither spills into the next channel; blue would
  // pass 255 and is wrapped.
  for (uint32_t i = 0; i < texels.size(); ++i) texels[i] = 0xFF000000u | (i * 4) << 16 | (255 - i * 3) << 8 | (i * 7 % 256);
  gpu::Texture* t = MakeTexture(dev(), 8, 8, texels);
  dev()->SetTexture(0, t);
  for (auto filter : {gpu::TextureFilter::Point, gpu::TextureFilter::Linear}) {
    dev()->SetSamplerState(0, gpu::SamplerState::MinFilter, filter);
    dev()->SetSamplerState(0, gpu::SamplerState::MagFilter, filter);
    dev()->Clear(gpu::ClearFlags::Target, 0xFF000000, 1, 0);
    // Pixel edges lie half a pixel off the integers; the engine subtracts 0.5 to hit them.
    DrawScreenQuad(20 - 0.5f, 10 - 0.5f, 28 - 0.5f, 18 - 0.5f, 0xFFFFFFFF);
    for (uint32_t y = 0; y < 8; ++y)
      for (uint32_t x = 0; x < 8; ++x) EXPECT_ARGB_NEAR(Pixel(20 + x, 10 + y), texels[y * 8 + x], 1);
    // The quad spans 19.5 to 27.5, so the columns just outside it, 19 and 28, must keep the clear
    // colour.
    EXPECT_EQ(Pixel(19, 10), 0xFF000000u);
    EXPECT_EQ(Pixel(28, 10), 0xFF000000u);
  }
  dev()->SetTexture(0, nullptr);
  t->Release();
}

// Recomputes the blend on the CPU for each case: a factor for each channel, then the sum or the
// reversed difference, clamped and rounded by Pack.
TEST_F(GlDeviceTest, BlendingMatchesTheBlendEquation) {
  Screen2D(dev());
  using B = gpu::BlendMode;
  // srcA and dstA go to the device in each case but count only when separate is set. The first
  // case proves they are ignored otherwise: alpha must blend to 96 * 96 / 255 + 128 * 159 / 255,
  // about 116, whereas One and Zero would leave the source's 96.
  struct Case {
    B src, dst;
    bool separate;
    B srcA, dstA;
    gpu::BlendOperation op;
  } cases[] = {
      {B::SrcAlpha, B::InvSrcAlpha, false, B::One, B::Zero, gpu::BlendOperation::Add},
      {B::One, B::One, false, B::One, B::Zero, gpu::BlendOperation::Add},
      {B::One, B::InvSrcAlpha, true, B::One, B::InvSrcAlpha, gpu::BlendOperation::Add},  // back page
      {B::SrcAlpha, B::InvSrcAlpha, true, B::One, B::One, gpu::BlendOperation::Add},     // front page
      {B::DestColor, B::Zero, false, B::One, B::Zero, gpu::BlendOperation::Add},
      {B::SrcAlpha, B::One, false, B::One, B::Zero, gpu::BlendOperation::RevSubtract},
      {B::BlendFactor, B::InvBlendFactor, false, B::One, B::Zero, gpu::BlendOperation::Add},
  };
  const uint32_t dstColor = 0x80406080, srcColor = 0x60C02040, factor = 0x88FFB17B;
  // Models the blend modes that the table uses; a new case with another mode fails through the
  // default branch until it is added here. Alpha-based modes read index 3 whatever the channel,
  // while DestColor and BlendFactor read the channel being computed, so for alpha they use alpha.
  auto factorOf = [&](B b, const float s[4], const float d[4], int ch) -> float {
    const float f[4] = {Ch(factor, 16) / 255.f, Ch(factor, 8) / 255.f, Ch(factor, 0) / 255.f, Ch(factor, 24) / 255.f};
    switch (b) {
      case B::Zero: return 0;
      case B::One: return 1;
      case B::SrcAlpha: return s[3];
      case B::InvSrcAlpha: return 1 - s[3];
      case B::DestColor: return d[ch];
      case B::BlendFactor: return f[ch];
      case B::InvBlendFactor: return 1 - f[ch];
      default: ADD_FAILURE(); return 0;
    }
  };
  for (const auto& c : cases) {
    dev()->SetRenderState(gpu::RenderState::AlphaBlendEnable, false);
    dev()->Clear(gpu::ClearFlags::Target, dstColor, 1, 0);
    dev()->SetRenderState(gpu::RenderState::AlphaBlendEnable, true);
    dev()->SetRenderState(gpu::RenderState::SrcBlend, c.src);
    dev()->SetRenderState(gpu::RenderState::DestBlend, c.dst);
    dev()->SetRenderState(gpu::RenderState::BlendOp, c.op);
    dev()->SetRenderState(gpu::RenderState::SeparateAlphaBlendEnable, c.separate);
    dev()->SetRenderState(gpu::RenderState::SrcBlendAlpha, c.srcA);
    dev()->SetRenderState(gpu::RenderState::DestBlendAlpha, c.dstA);
    dev()->SetRenderState(gpu::RenderState::BlendFactor, factor);
    DrawScreenQuad(0, 0, 4, 4, srcColor);
    float s[4] = {Ch(srcColor, 16) / 255.f, Ch(srcColor, 8) / 255.f, Ch(srcColor, 0) / 255.f, Ch(srcColor, 24) / 255.f};
    float d[4] = {Ch(dstColor, 16) / 255.f, Ch(dstColor, 8) / 255.f, Ch(dstColor, 0) / 255.f, Ch(dstColor, 24) / 255.f};
    float out[4];
    for (int ch = 0; ch < 4; ++ch) {
      // The separate factors replace the common ones for channel 3 alone; colour keeps src and dst
      // even when separate is on.
      B sf = ch == 3 && c.separate ? c.srcA : c.src;
      B df = ch == 3 && c.separate ? c.dstA : c.dst;
      float a = s[ch] * factorOf(sf, s, d, ch), b = d[ch] * factorOf(df, s, d, ch);
      // RevSubtract is destination minus source and holds for alpha too. With the colours above,
      // red is 64 - 192 * 96 / 255, below zero and clamped to 0, and alpha is 128 - 96 * 96 / 255,
      // about 92.
      out[ch] = c.op == gpu::BlendOperation::RevSubtract ? b - a : a + b;
    }
    uint32_t want = Pack(out[3], out[0], out[1], out[2]);
    EXPECT_ARGB_NEAR(Pixel(1, 1), want, 1) << "case src " << static_cast<int>(c.src) << " dst "
                                           << static_cast<int>(c.dst) << " separate " << c.separate;
  }
}

// Draws alphas one below, at and one above the reference, so each comparison is checked on both
// sides of its boundary. A pixel counts as passed when it no longer holds the clear colour.
TEST_F(GlDeviceTest, AlphaTestComparesEightBitAlphaWithTheReference) {
  Screen2D(dev());
  dev()->SetRenderState(gpu::RenderState::AlphaTestEnable, true);
  dev()->SetRenderState(gpu::RenderState::AlphaRef, 250u);
  struct Case {
    gpu::CompareFunc func;
    bool pass249, pass250, pass251;
  } cases[] = {{gpu::CompareFunc::Greater, false, false, true},
               {gpu::CompareFunc::GreaterEqual, false, true, true},
               {gpu::CompareFunc::Less, true, false, false},
               {gpu::CompareFunc::Equal, false, true, false},
               {gpu::CompareFunc::Always, true, true, true}};
  for (const auto& c : cases) {
    dev()->SetRenderState(gpu::RenderState::AlphaFunc, c.func);
    dev()->Clear(gpu::ClearFlags::Target, 0xFF000000, 1, 0);
    // The three quads stand four pixels apart and do not overlap, so one clear serves all three
    // alphas.
    DrawScreenQuad(0, 0, 2, 2, 0xF9FFFFFF);  // 249
    DrawScreenQuad(4, 0, 6, 2, 0xFAFFFFFF);  // 250
    DrawScreenQuad(8, 0, 10, 2, 0xFBFFFFFF);  // 251
    EXPECT_EQ(Pixel(0, 0) != 0xFF000000u, c.pass249) << static_cast<int>(c.func);
    EXPECT_EQ(Pixel(4, 0) != 0xFF000000u, c.pass250) << static_cast<int>(c.func);
    EXPECT_EQ(Pixel(8, 0) != 0xFF000000u, c.pass251) << static_cast<int>(c.func);
  }
  // Texture alpha counts too: a texel of alpha 250 modulated by opaque white fails "greater".
  dev()->SetRenderState(gpu::RenderState::AlphaFunc, gpu::CompareFunc::Greater);
  // 250 * 255 / 255 is still 250, which is not greater than 250, so the pixel must keep the clear
  // colour. The vertex alpha of 255 alone would have passed, so this shows the test runs after the
  // texture stage.
  gpu::Texture* t = MakeTexture(dev(), 1, 1, {0xFAFFFFFF});
  dev()->SetTexture(0, t);
  dev()->Clear(gpu::ClearFlags::Target, 0xFF000000, 1, 0);
  DrawScreenQuad(0, 0, 2, 2, 0xFFFFFFFF);
  EXPECT_EQ(Pixel(0, 0), 0xFF000000u);
  dev()->SetTexture(0, nullptr);
  t->Release();
}

// Draws one texel through a table of stage set-ups and compares it with the same operation done on
// the CPU. Texture, diffuse colour and factor are shared by all cases; the six stage states are
// set anew for each, so the order of the table does not matter.
TEST_F(GlDeviceTest, TextureStagesModulateAndUseTheTextureFactor) {
  Screen2D(dev());
  const uint32_t texel = 0xC080FF40, diffuse = 0xFF806040, factor = 0x80FFFFFF;
  gpu::Texture* t = MakeTexture(dev(), 1, 1, {texel});
  dev()->SetTexture(0, t);
  // Divides by 255 twice, once for each operand, to give the 0 to 1 value that Pack expects: red
  // 0x80 times 0x80 is about 0.252 and packs to 64.
  auto mod = [](uint32_t a, uint32_t b, int s) { return Ch(a, s) * Ch(b, s) / 255.0f / 255.0f; };
  using Op = gpu::TextureOp;
  namespace A = gpu::TextureArg;
  // Colour and alpha have separate operations and arguments. Sums must saturate: green 0xFF + 0x60
  // in the Add case ends at 0xFF. The Complement flag inverts the argument, alpha included, so
  // 0xC080FF40 becomes 0x3F7F00BF. Blending by 0x80 gives an alpha of 192 * 128 / 255 + 255 * 127
  // / 255, about 223.
  struct Case {
    Op colorOp;
    uint32_t c1, c2;
    Op alphaOp;
    uint32_t a1, a2;
    uint32_t want;
  } cases[] = {
      // Engine default for 3D: texture modulated by diffuse in colour and alpha.
      {Op::Modulate, A::Texture, A::Diffuse, Op::Modulate, A::Texture, A::Diffuse,
       Pack(mod(texel, diffuse, 24), mod(texel, diffuse, 16), mod(texel, diffuse, 8), mod(texel, diffuse, 0))},
      // Quad pages: alpha = texture alpha times the texture factor.
      {Op::Modulate, A::Texture, A::Diffuse, Op::Modulate, A::Texture, A::Factor,
       Pack(mod(texel, factor, 24), mod(texel, diffuse, 16), mod(texel, diffuse, 8), mod(texel, diffuse, 0))},
      {Op::SelectArg2, A::Texture, A::Diffuse, Op::SelectArg1, A::Texture, A::Diffuse, (texel & 0xFF000000u) | (diffuse & 0xFFFFFF)},
      {Op::SelectArg1, A::Factor, A::Diffuse, Op::SelectArg1, A::Factor, A::Diffuse, factor},
      {Op::Add, A::Texture, A::Diffuse, Op::SelectArg1, A::Diffuse, A::Diffuse,
       Pack(1.0f, (0x80 + 0x80) / 255.f, (0xFF + 0x60) / 255.f, (0x40 + 0x40) / 255.f)},
      {Op::SelectArg1, A::Texture | A::Complement, A::Diffuse, Op::SelectArg1, A::Texture | A::Complement, A::Diffuse,
       ~texel},
      // Blend by the factor's alpha (0x80): the particle overlay's operation.
      {Op::SelectArg1, A::Texture, A::Diffuse, Op::BlendFactorAlpha, A::Texture, A::Diffuse,
       Pack((Ch(texel, 24) * (128 / 255.f) + Ch(diffuse, 24) * (1 - 128 / 255.f)) / 255.f, Ch(texel, 16) / 255.f,
            Ch(texel, 8) / 255.f, Ch(texel, 0) / 255.f)},
  };
  dev()->SetRenderState(gpu::RenderState::TextureFactor, factor);
  for (const auto& c : cases) {
    dev()->SetTextureStageState(0, gpu::StageState::ColorOp, c.colorOp);
    dev()->SetTextureStageState(0, gpu::StageState::ColorArg1, c.c1);
    dev()->SetTextureStageState(0, gpu::StageState::ColorArg2, c.c2);
    dev()->SetTextureStageState(0, gpu::StageState::AlphaOp, c.alphaOp);
    dev()->SetTextureStageState(0, gpu::StageState::AlphaArg1, c.a1);
    dev()->SetTextureStageState(0, gpu::StageState::AlphaArg2, c.a2);
    dev()->Clear(gpu::ClearFlags::Target, 0xFF000000, 1, 0);
    DrawScreenQuad(0, 0, 2, 2, diffuse);
    EXPECT_ARGB_NEAR(Pixel(0, 0), c.want, 1) << "colour op " << static_cast<int>(c.colorOp) << " alpha op "
                                             << static_cast<int>(c.alphaOp);
  }
  // Without a texture, the texture argument reads white: untextured draws show diffuse.
  dev()->SetTexture(0, nullptr);
  // The last case left SelectArg1 and BlendFactorAlpha in the stage, so the modulation must be set
  // again before the untextured draw. There is no clear in between; the draw has to replace the
  // colour that case left in the pixel.
  dev()->SetTextureStageState(0, gpu::StageState::ColorOp, Op::Modulate);
  dev()->SetTextureStageState(0, gpu::StageState::ColorArg1, A::Texture);
  dev()->SetTextureStageState(0, gpu::StageState::ColorArg2, A::Diffuse);
  dev()->SetTextureStageState(0, gpu::StageState::AlphaOp, Op::Modulate);
  dev()->SetTextureStageState(0, gpu::StageState::AlphaArg1, A::Texture);
  dev()->SetTextureStageState(0, gpu::StageState::AlphaArg2, A::Diffuse);
  DrawScreenQuad(0, 0, 2, 2, diffuse);
  EXPECT_ARGB_NEAR(Pixel(0, 0), diffuse, 1);
  t->Release();
}

// Shrinks the coordinates to u' from 0.5 to 1 and v' from 0 to 0.5, the quarter that holds texel
// 1, green. The pixels fall inside that texel but not on its centre, so the exact match also needs
// unfiltered sampling; a linear filter would mix in the neighbours.
TEST_F(GlDeviceTest, TextureTransformOffsetsAndScalesCoordinates) {
  Screen2D(dev());
  std::vector<uint32_t> texels = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};  // 2x2
  gpu::Texture* t = MakeTexture(dev(), 2, 2, texels);
  dev()->SetTexture(0, t);
  // u' = u * 0.5 + 0.5, v' = v * 0.5: the quad shows only the top-right texel.
  gpu::Matrix m = gpu::Matrix::Identity();
  m(0, 0) = 0.5f;
  m(1, 1) = 0.5f;
  // The offset of a two-component coordinate sits in the third row, not the fourth as for a
  // position: u and v are taken as the row vector (u, v, 1).
  m(2, 0) = 0.5f;
  dev()->SetTransform(gpu::TransformKind::Texture0, m);
  dev()->SetTextureStageState(0, gpu::StageState::TextureTransformFlags, gpu::TextureTransform::Count2);
  dev()->Clear(gpu::ClearFlags::Target, 0xFF000000, 1, 0);
  DrawScreenQuad(-0.5f, -0.5f, 3.5f, 3.5f, 0xFFFFFFFF);
  for (uint32_t y = 0; y < 4; ++y)
    for (uint32_t x = 0; x < 4; ++x) EXPECT_EQ(Pixel(x, y), 0xFF00FF00u) << x << "," << y;
  dev()->SetTexture(0, nullptr);
  t->Release();
}

// Draws red at depth 0.25 and then blue at 0.4 into a buffer cleared to 0.5. Red uses Always, so
// it reaches the target in every case, and the blue draw alone decides the result.
TEST_F(GlDeviceTest, DepthTestKeepsTheNearerSurface) {
  Screen2D(dev());
  dev()->SetRenderState(gpu::RenderState::ZEnable, true);
  struct Case {
    bool zEnable;
    gpu::CompareFunc func;
    bool zWrite;
    uint32_t want;
  } cases[] = {{true, gpu::CompareFunc::LessEqual, true, 0xFFFF0000},  // near red drawn first wins
               {true, gpu::CompareFunc::Greater, true, 0xFF0000FF},    // farther blue passes "greater"
               {false, gpu::CompareFunc::LessEqual, true, 0xFF0000FF},  // no test: last wins
               {true, gpu::CompareFunc::LessEqual, false, 0xFF0000FF}};  // red wrote no depth: 0.4 <= 0.5
  for (const auto& c : cases) {
    // The third case turns the depth test off, so it is switched on again here and each clear runs
    // under the same state.
    dev()->SetRenderState(gpu::RenderState::ZEnable, true);
    // The clear depth must lie above 0.4. In the last case red leaves no depth behind, and blue
    // passes against the 0.5 from this clear; had red written its 0.25, blue would fail.
    dev()->Clear(gpu::ClearFlags::Target | gpu::ClearFlags::ZBuffer, 0xFF000000, 0.5f, 0);
    dev()->SetRenderState(gpu::RenderState::ZEnable, c.zEnable);
    dev()->SetRenderState(gpu::RenderState::ZFunc, gpu::CompareFunc::Always);
    dev()->SetRenderState(gpu::RenderState::ZWriteEnable, c.zWrite);
    DrawScreenQuad(0, 0, 4, 4, 0xFFFF0000, 0, 0, 1, 1, 0.25f);
    // Restores depth writes after the red quad, so that the case's zWrite setting applies to that
    // quad alone.
    dev()->SetRenderState(gpu::RenderState::ZWriteEnable, true);
    dev()->SetRenderState(gpu::RenderState::ZFunc, c.func);
    DrawScreenQuad(0, 0, 4, 4, 0xFF0000FF, 0, 0, 1, 1, 0.4f);
    EXPECT_EQ(Pixel(1, 1), c.want) << static_cast<int>(c.func) << " zEnable " << c.zEnable << " zWrite " << c.zWrite;
  }
}

// Draws one triangle with three different corner colours, first flat and then smooth. OpenGL by
// default takes a flat colour from the last vertex, which would be blue here, so the device has to
// see to it that the first one counts.
TEST_F(GlDeviceTest, FlatShadingTakesTheFirstVertexColour) {
  Screen2D(dev());
  gpu::ScreenVertex tri[3] = {{0, 0, 0, 1, 0xFFFF0000, 0, 0}, {16, 0, 0, 1, 0xFF00FF00, 0, 0}, {0, 16, 0, 1, 0xFF0000FF, 0, 0}};
  dev()->SetVertexFormat(gpu::Fvf::kScreen);
  dev()->SetRenderState(gpu::RenderState::ShadeMode, gpu::Shade::Flat);
  dev()->Clear(gpu::ClearFlags::Target, 0xFF000000, 1, 0);
  dev()->DrawPrimitiveUP(gpu::PrimitiveType::TriangleList, 1, tri, sizeof tri[0]);
  EXPECT_EQ(Pixel(1, 1), 0xFFFF0000u);
  // This pixel lies close to the green corner, so red here shows that the colour is neither
  // interpolated nor taken from the nearest vertex.
  EXPECT_EQ(Pixel(12, 2), 0xFFFF0000u);
  dev()->SetRenderState(gpu::RenderState::ShadeMode, gpu::Shade::Gouraud);
  dev()->DrawPrimitiveUP(gpu::PrimitiveType::TriangleList, 1, tri, sizeof tri[0]);
  // The weights at 12, 2 are 12 / 16 for green and 2 / 16 for blue, with 2 / 16 left for red.
  // Green is then about 191, well above the limit of 128.
  EXPECT_GT(Ch(Pixel(12, 2), 8), 0x80);  // mostly the second vertex's green
}

// Draws the same triangle in both windings under each cull mode. The mode names the winding that
// is dropped, so CounterClockwise leaves the clockwise triangle standing.
TEST_F(GlDeviceTest, CullingFollowsScreenWinding) {
  Screen2D(dev());
  // Clockwise on screen (y down): (0,0) -> (8,0) -> (0,8).
  gpu::ScreenVertex cw[3] = {{0, 0, 0, 1, 0xFFFFFFFF, 0, 0}, {8, 0, 0, 1, 0xFFFFFFFF, 0, 0}, {0, 8, 0, 1, 0xFFFFFFFF, 0, 0}};
  // Swapping the last two vertices reverses the winding but keeps the area, so pixel 1, 1 lies
  // inside both triangles and can serve for either.
  gpu::ScreenVertex ccw[3] = {cw[0], cw[2], cw[1]};
  struct Case {
    gpu::Cull cull;
    bool cwDrawn, ccwDrawn;
  } cases[] = {{gpu::Cull::CounterClockwise, true, false}, {gpu::Cull::Clockwise, false, true}, {gpu::Cull::None, true, true}};
  dev()->SetVertexFormat(gpu::Fvf::kScreen);
  for (const auto& c : cases) {
    dev()->SetRenderState(gpu::RenderState::CullMode, c.cull);
    for (int w = 0; w < 2; ++w) {
      dev()->Clear(gpu::ClearFlags::Target, 0xFF000000, 1, 0);
      dev()->DrawPrimitiveUP(gpu::PrimitiveType::TriangleList, 1, w == 0 ? cw : ccw, sizeof cw[0]);
      EXPECT_EQ(Pixel(1, 1) != 0xFF000000u, w == 0 ? c.cwDrawn : c.ccwDrawn) << static_cast<int>(c.cull) << " " << w;
    }
  }
}

// Transformed geometry: a quad facing the camera at view depth z, covering the view.
void DrawFacingQuad(gpu::Device* d, float z, uint32_t fvf) {
  // The format picks the vertex layout: kNormalTex has normals towards the camera and no colour,
  // for the lighting tests. Any other value is drawn with ColorTexVertex data, so kColorTex is the
  // one that fits there. The corners at 40 and 30 reach past the 64 x 48 view of the callers,
  // which keeps the centre pixel away from the edges.
  if (fvf == gpu::Fvf::kNormalTex) {
    gpu::NormalTexVertex q[4] = {{-40, 30, z, 0, 0, -1, 0, 0}, {40, 30, z, 0, 0, -1, 1, 0},
                                 {-40, -30, z, 0, 0, -1, 0, 1}, {40, -30, z, 0, 0, -1, 1, 1}};
    d->SetVertexFormat(fvf);
    EXPECT_EQ(d->DrawPrimitiveUP(gpu::PrimitiveType::TriangleStrip, 2, q, sizeof q[0]), gpu::kOk);
  } else {
    gpu::ColorTexVertex q[4] = {{-40, 30, z, 0xFFFFFFFF, 0, 0}, {40, 30, z, 0xFFFFFFFF, 1, 0},
                                {-40, -30, z, 0xFFFFFFFF, 0, 1}, {40, -30, z, 0xFFFFFFFF, 1, 1}};
    d->SetVertexFormat(fvf);
    EXPECT_EQ(d->DrawPrimitiveUP(gpu::PrimitiveType::TriangleStrip, 2, q, sizeof q[0]), gpu::kOk);
  }
}

// Fogs a white quad at one depth and compares the centre pixel with the linear formula. All four
// corners have the same depth and so the same fog factor, which interpolation leaves unchanged.
TEST_F(GlDeviceTest, LinearVertexFogMatchesTheFogFactor) {
  dev()->SetRenderState(gpu::RenderState::CullMode, gpu::Cull::None);
  dev()->SetRenderState(gpu::RenderState::Lighting, false);
  dev()->SetTransform(gpu::TransformKind::Projection, OrthoLH(64, 48, 0, 100));
  dev()->SetRenderState(gpu::RenderState::FogEnable, true);
  dev()->SetRenderState(gpu::RenderState::FogVertexMode, gpu::FogMode::Linear);
  dev()->SetRenderState(gpu::RenderState::FogColor, 0xFFC8C8E6u);
  // The factors are 25 / 40 = 0.625, then 1 at the start distance, then -10 / 29 clamped to 0
  // beyond the end, and 0.25. They cover both ends of the clamp and the range between.
  struct Case {
    float start, end, z;
  } cases[] = {{10, 50, 25}, {1, 30, 1}, {1, 30, 40}, {0, 100, 75}};
  for (const auto& c : cases) {
    dev()->SetRenderStateF(gpu::RenderState::FogStart, c.start);
    dev()->SetRenderStateF(gpu::RenderState::FogEnd, c.end);
    dev()->Clear(gpu::ClearFlags::Target | gpu::ClearFlags::ZBuffer, 0xFF000000, 1, 0);
    DrawFacingQuad(dev(), c.z, gpu::Fvf::kColorTex);
    float f = std::fmin(std::fmax((c.end - c.z) / (c.end - c.start), 0.0f), 1.0f);
    // The quad is white, so its share of each channel is f itself. For f = 0.625 red is 159.4 +
    // 0.375 * 200, about 234, and blue is 159.4 + 0.375 * 230, about 246. Alpha is expected to
    // stay at one, untouched by the fog.
    uint32_t want = Pack(1, f + (1 - f) * 0xC8 / 255.f, f + (1 - f) * 0xC8 / 255.f, f + (1 - f) * 0xE6 / 255.f);
    EXPECT_ARGB_NEAR(Pixel(32, 24), want, 2) << c.start << ".." << c.end << " at " << c.z;
  }
}

// Compares a lit quad with ambient plus diffuse light computed on the CPU, for three rotations of
// the world. A second part then feeds the diffuse colour from the vertices.
TEST_F(GlDeviceTest, DirectionalLightFollowsTheLightingFormula) {
  dev()->SetRenderState(gpu::RenderState::CullMode, gpu::Cull::None);
  dev()->SetTransform(gpu::TransformKind::Projection, OrthoLH(64, 48, 0, 100));
  dev()->SetRenderState(gpu::RenderState::Lighting, true);
  dev()->SetRenderState(gpu::RenderState::NormalizeNormals, true);
  dev()->SetRenderState(gpu::RenderState::Ambient, 0xFF202040u);
  gpu::Material mat;
  mat.diffuse = {0.8f, 0.6f, 0.4f, 1.0f};
  mat.ambient = {0.5f, 0.5f, 1.0f, 1.0f};
  dev()->SetMaterial(mat);
  gpu::Light light;
  light.type = gpu::LightType::Directional;
  light.diffuse = {1.0f, 0.9f, 0.8f, 0.0f};
  // This is the length of (1, -0.8, 0.8), about 1.51; dividing by it makes the direction a unit
  // vector, which the dot products below rely on.
  float n = std::sqrt(1 + 0.64f + 0.64f);
  light.direction = {1 / n, -0.8f / n, 0.8f / n};
  dev()->SetLight(0, light);
  dev()->LightEnable(0, true);
  struct Case {
    float yaw;     // world rotation about y
    // The loop overwrites this value with the one computed from the rotation, so the numbers in
    // the table do not decide the test. That is why the loop takes its cases by non-const
    // reference.
    float ndl;     // N.L with N the rotated normal (0, 0, -1) and L against the light
  } cases[] = {{0.0f, 0.8f / n}, {0.5f, 0}, {-0.7f, 0}};
  for (auto& c : cases) {
    // Rotated normal, row vector: (0, 0, -1) * R = -(row 2 of R).
    gpu::Matrix r = RotationY(c.yaw);
    float nx = -r(2, 0), ny = -r(2, 1), nz = -r(2, 2);
    // The direction points away from the light, hence the minus. Without rotation the result is
    // 0.8 / n, about 0.53, and with yaw 0.5 about 0.78. With yaw -0.7 it is about -0.02 and clamps
    // to 0: the surface faces just away from the light and keeps its ambient part alone.
    c.ndl = std::fmax(0.0f, -(nx * light.direction.x + ny * light.direction.y + nz * light.direction.z));
    dev()->SetTransform(gpu::TransformKind::World, r);
    dev()->Clear(gpu::ClearFlags::Target | gpu::ClearFlags::ZBuffer, 0xFF000000, 1, 0);
    // The quad turns about the origin and not its own centre, so it also moves sideways. At yaw
    // -0.7 its right edge comes in to about x = 18, which still leaves the centre pixel covered.
    DrawFacingQuad(dev(), 20, gpu::Fvf::kNormalTex);
    const float ga[3] = {0x20 / 255.f, 0x20 / 255.f, 0x40 / 255.f};
    const float md[3] = {0.8f, 0.6f, 0.4f}, ma[3] = {0.5f, 0.5f, 1.0f}, ld[3] = {1.0f, 0.9f, 0.8f};
    float out[3];
    // Unrotated, red is 0.5 * 32 / 255 + 0.8 * 1.0 * 0.53, about 0.487, and packs to 124.
    for (int i = 0; i < 3; ++i) out[i] = ma[i] * ga[i] + md[i] * ld[i] * c.ndl;
    EXPECT_ARGB_NEAR(Pixel(32, 24), Pack(1, out[0], out[1], out[2]), 2) << "yaw " << c.yaw;
  }
  // Vertex colour as the diffuse source (the engine's 3D default) replaces the material's.
  dev()->SetTransform(gpu::TransformKind::World, gpu::Matrix::Identity());
  // With the global ambient at zero the diffuse term stands alone, so the check below depends on
  // the vertex colour and no longer on the material's ambient.
  dev()->SetRenderState(gpu::RenderState::Ambient, 0u);
  gpu::NormalColorTexVertex q[4] = {{-40, 30, 20, 0, 0, -1, 0xFF4080C0, 0, 0}, {40, 30, 20, 0, 0, -1, 0xFF4080C0, 1, 0},
                                    {-40, -30, 20, 0, 0, -1, 0xFF4080C0, 0, 1}, {40, -30, 20, 0, 0, -1, 0xFF4080C0, 1, 1}};
  dev()->SetVertexFormat(gpu::Fvf::kNormalColorTex);
  dev()->Clear(gpu::ClearFlags::Target | gpu::ClearFlags::ZBuffer, 0xFF000000, 1, 0);
  dev()->DrawPrimitiveUP(gpu::PrimitiveType::TriangleStrip, 2, q, sizeof q[0]);
  float ndl = 0.8f / n;
  // Red comes to 64 * 0.53, about 34; the material's diffuse of 0.8 would have given about 108, so
  // the tolerance of 2 clearly tells the two sources apart.
  EXPECT_ARGB_NEAR(Pixel(32, 24), Pack(1, 0x40 / 255.f * ndl, 0x80 / 255.f * 0.9f * ndl, 0xC0 / 255.f * 0.8f * ndl), 2);
}

// Draws a quad facing the light with the specular term off and then on. Lighting itself is on by
// default and is not set here.
TEST_F(GlDeviceTest, SpecularHighlightIsAddedWhenEnabled) {
  dev()->SetRenderState(gpu::RenderState::CullMode, gpu::Cull::None);
  dev()->SetTransform(gpu::TransformKind::Projection, OrthoLH(64, 48, 0, 100));
  gpu::Material mat;
  mat.diffuse = {0.5f, 0.5f, 0.5f, 1};
  mat.specular = {0.5f, 0.25f, 0.5f, 1};
  mat.power = 8;
  dev()->SetMaterial(mat);
  gpu::Light light;
  light.diffuse = {1, 1, 1, 0};
  light.specular = {1, 1, 1, 0};
  light.direction = {0, 0, 1};
  dev()->SetLight(0, light);
  dev()->LightEnable(0, true);
  // Every corner (+-40, +-30, 20) sees the same half vector: N.H = h.z / |h| with
  // h = normalize(-corner) + (0, 0, -1), N = (0, 0, -1).
  float len = std::sqrt(40.f * 40 + 30 * 30 + 20 * 20);
  // The highlight is computed at the corners and interpolated. By symmetry the four values are
  // equal, so the centre pixel shows the corner value; worked out at the centre itself, N.H would
  // be 1 and the highlight full.
  float hx = 40 / len, hy = 30 / len, hz = 20 / len + 1;
  float ndh = hz / std::sqrt(hx * hx + hy * hy + hz * hz);
  // N.H is about 0.828 and its eighth power about 0.221. With the base of 0.5 from the diffuse
  // term, red and blue rise to about 156 and green, with half the specular colour, to about 142.
  float highlight = std::pow(ndh, 8.0f);
  for (bool on : {false, true}) {
    dev()->SetRenderState(gpu::RenderState::SpecularEnable, on);
    dev()->Clear(gpu::ClearFlags::Target | gpu::ClearFlags::ZBuffer, 0xFF000000, 1, 0);
    DrawFacingQuad(dev(), 20, gpu::Fvf::kNormalTex);
    float s = on ? highlight : 0;
    EXPECT_ARGB_NEAR(Pixel(32, 24), Pack(1, 0.5f + 0.5f * s, 0.5f + 0.25f * s, 0.5f + 0.5f * s), 2) << on;
  }
}

// Draws into a 16 x 8 texture, reads it back directly, then draws that texture to the back buffer.
// The first read checks the stored texels and the second that sampling them does not turn the
// picture over.
TEST_F(GlDeviceTest, RenderTargetDrawsAndReadsBack) {
  Screen2D(dev());
  gpu::Texture* rt = nullptr;
  gpu::Surface* depth = nullptr;
  ASSERT_EQ(dev()->CreateTexture(16, 8, 1, gpu::Usage::RenderTarget, gpu::Format::A8R8G8B8, gpu::Pool::Default, &rt),
            gpu::kOk);
  ASSERT_EQ(dev()->CreateDepthStencilSurface(16, 8, gpu::Format::D24S8, &depth), gpu::kOk);
  gpu::Surface* level = nullptr;
  ASSERT_EQ(rt->GetSurfaceLevel(0, &level), gpu::kOk);
  // The current surfaces are fetched before the switch so they can be put back later. Each getter
  // hands out a reference, which is why both are released after the restore.
  gpu::Surface *savedTarget = nullptr, *savedDepth = nullptr;
  dev()->GetRenderTarget(0, &savedTarget);
  dev()->GetDepthStencilSurface(&savedDepth);
  ASSERT_EQ(dev()->SetRenderTarget(0, level), gpu::kOk);
  dev()->SetDepthStencilSurface(depth);
  gpu::Viewport vp;
  dev()->GetViewport(&vp);
  // Setting the target also sets the viewport to the size of the target; the test never sets one
  // itself.
  EXPECT_EQ(vp.width, 16u);
  EXPECT_EQ(vp.height, 8u);
  dev()->Clear(gpu::ClearFlags::Target | gpu::ClearFlags::ZBuffer, 0x00000000, 1, 0);
  DrawScreenQuad(2, 1, 5, 3, 0x80FF8000);  // top-left area, half alpha kept in the target
  std::vector<uint32_t> px(16 * 8);
  ASSERT_EQ(dev()->ReadPixels(level, nullptr, px.data(), 16 * 4), gpu::kOk);
  for (uint32_t y = 0; y < 8; ++y)
    for (uint32_t x = 0; x < 16; ++x) {
      // The quad from 2, 1 to 5, 3 covers columns 2 to 4 and rows 1 and 2, six pixels in all; its
      // right and bottom edges are left out.
      bool in = x >= 2 && x < 5 && y >= 1 && y < 3;
      EXPECT_EQ(px[y * 16 + x], in ? 0x80FF8000u : 0u) << x << "," << y;
    }
  // Back to the back buffer, and the target drawn as a texture keeps its orientation.
  dev()->SetRenderTarget(0, savedTarget);
  dev()->SetDepthStencilSurface(savedDepth);
  savedTarget->Release();
  savedDepth->Release();
  dev()->Clear(gpu::ClearFlags::Target, 0xFF000000, 1, 0);
  dev()->SetTexture(0, rt);
  DrawScreenQuad(-0.5f, -0.5f, 15.5f, 7.5f, 0xFFFFFFFF);
  // The drawn area is near the top, in rows 1 and 2 of 8. If the picture came out upside down it
  // would land in rows 5 and 6, and this pixel would read 0.
  EXPECT_EQ(Pixel(2, 1), 0x80FF8000u);
  EXPECT_EQ(Pixel(4, 2), 0x80FF8000u);
  // The texel here is transparent black and replaces the opaque clear colour, so 0 shows that the
  // quad was drawn and copied alpha as well.
  EXPECT_EQ(Pixel(5, 2), 0u);
  EXPECT_EQ(Pixel(2, 3), 0u);
  dev()->SetTexture(0, nullptr);
  gpu::LockedRect lr;
  EXPECT_EQ(rt->LockRect(0, &lr, nullptr, 0), gpu::kInvalidCall);  // targets are not lockable
  level->Release();
  rt->Release();
  depth->Release();
}

// Changes two texels through a partial lock and checks by drawing that they arrive and that the
// others stay.
TEST_F(GlDeviceTest, LockedTexturesKeepTheirPixels) {
  Screen2D(dev());
  gpu::Texture* t = MakeTexture(dev(), 4, 4, std::vector<uint32_t>(16, 0xFF112233));
  gpu::LockedRect lr;
  // The edges are left, top, right and bottom, with the last two exclusive: row 2, columns 1 and
  // 2. The locked pointer starts at texel 1, 2, so row[0] and row[1] are the whole rectangle.
  gpu::Rect r{1, 2, 3, 3};
  ASSERT_EQ(t->LockRect(0, &lr, &r, 0), gpu::kOk);
  auto* row = static_cast<uint32_t*>(lr.bits);
  EXPECT_EQ(row[0], 0xFF112233u);  // current contents come back
  row[0] = 0x80FF0000;
  row[1] = 0x8000FF00;
  ASSERT_EQ(t->UnlockRect(0), gpu::kOk);
  dev()->SetTexture(0, t);
  dev()->Clear(gpu::ClearFlags::Target, 0xFF000000, 1, 0);
  DrawScreenQuad(-0.5f, -0.5f, 3.5f, 3.5f, 0xFFFFFFFF);
  EXPECT_EQ(Pixel(1, 2), 0x80FF0000u);
  EXPECT_EQ(Pixel(2, 2), 0x8000FF00u);
  EXPECT_EQ(Pixel(1, 1), 0xFF112233u);
  // An alpha-only texture samples as black with that alpha.
  gpu::Texture* a8 = MakeTexture(dev(), 1, 1, {}, gpu::Format::A8);
  uint8_t alpha = 0x60;
  ASSERT_EQ(a8->Update(0, nullptr, &alpha, 1), gpu::kOk);
  dev()->SetTexture(0, a8);
  DrawScreenQuad(0, 0, 1, 1, 0xFFFFFFFF);
  // There is no clear before this draw, so the pixel still held the opaque colour of the first
  // texture; all four channels must be replaced.
  EXPECT_EQ(Pixel(0, 0), 0x60000000u);
  dev()->SetTexture(0, nullptr);
  a8->Release();
  t->Release();
}

// A new texture reads as zeros in every level, also where the memory it gets was just
// given back by a texture full of colour, and a texel written into a part of it leaves
// the rest cleared.
TEST_F(GlDeviceTest, NewTexturesStartCleared) {
  // Covers the smallest size, an odd one and a larger one. For 37 the chain is 37, 18, 9, 4, 2 and
  // 1, each level half of the one before, rounded down.
  for (uint32_t side : {1u, 37u, 300u}) {
    SCOPED_TRACE(side);
    gpu::Texture* full = MakeTexture(dev(), side, side, std::vector<uint32_t>(size_t(side) * side, 0xFFABCDEF));
    // Released before the next texture is created, so its memory is free to be handed out again
    // with the old colour still in it.
    full->Release();
    gpu::Texture* t = nullptr;
    ASSERT_EQ(dev()->CreateTexture(side, side, 0, 0, gpu::Format::A8R8G8B8, gpu::Pool::Managed, &t), gpu::kOk);
    const uint32_t green = 0xFF00FF00;
    const gpu::Rect corner{0, 0, 1, 1};
    // Skipped for side 1, where the corner would be the whole texture and nothing would be left to
    // check for zeros.
    if (side > 1) ASSERT_EQ(t->Update(0, &corner, &green, 4), gpu::kOk);
    for (uint32_t level = 0; level < t->GetLevelCount(); ++level) {
      gpu::LockedRect lr;
      ASSERT_EQ(t->LockRect(level, &lr, nullptr, gpu::LockFlags::ReadOnly), gpu::kOk);
      const uint32_t w = std::max(1u, side >> level), h = std::max(1u, side >> level);
      int nonZero = 0;
      // Rows are stepped by the pitch of the lock, given in bytes and so divided by 4, and not by
      // the width, as a level's rows may be padded.
      for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x)
          nonZero += static_cast<const uint32_t*>(lr.bits)[size_t(y) * (lr.pitch / 4) + x] != 0;
      if (side > 1 && level == 0) EXPECT_EQ(*static_cast<const uint32_t*>(lr.bits), green);
      t->UnlockRect(level);
      // The one written texel may show in level 0 alone. The smaller levels must still be zero, so
      // updating a part of level 0 is not expected to refill them.
      EXPECT_EQ(nonZero, side > 1 && level == 0 ? 1 : 0) << "level " << level;
    }
    t->Release();
  }
}

TEST_F(GlDeviceTest, ArgbPixelsWithAFullChainSampleTheAveragedLevel) {
  Screen2D(dev());
  std::vector<uint32_t> checker(4 * 4);
  // Row plus column decides the colour, so each 2 x 2 block holds two black and two white texels
  // and averages to 127.5, which is mid grey in each smaller level.
  for (uint32_t i = 0; i < 16; ++i) checker[i] = ((i / 4 + i % 4) % 2) ? 0xFFFFFFFF : 0xFF000000;
  gpu::Texture* t = nullptr;
  // Zero levels asks for the full chain of 4, 2 and 1, the three levels checked next; 16 is the
  // row pitch in bytes, four texels of four bytes.
  ASSERT_EQ(gpu::CreateTextureFromArgb(dev(), 4, 4, 0, checker.data(), 16, &t), gpu::kOk);
  EXPECT_EQ(t->GetLevelCount(), 3u);
  dev()->SetTexture(0, t);
  dev()->SetSamplerState(0, gpu::SamplerState::MinFilter, gpu::TextureFilter::Linear);
  dev()->SetSamplerState(0, gpu::SamplerState::MipFilter, gpu::TextureFilter::Point);
  dev()->Clear(gpu::ClearFlags::Target, 0xFF000000, 1, 0);
  // The whole texture on one pixel: the 1x1 level, half black and half white.
  DrawScreenQuad(-0.5f, -0.5f, 0.5f, 0.5f, 0xFFFFFFFF);
  // Four texels fall on one pixel in each direction, and log2(4) = 2 selects level 2, the 1 x 1
  // one.
  EXPECT_ARGB_NEAR(Pixel(0, 0), 0xFF808080u, 2);
  // Without a mip filter level 0 is sampled at its texel centres: pure black or white.
  dev()->SetSamplerState(0, gpu::SamplerState::MinFilter, gpu::TextureFilter::Point);
  dev()->SetSamplerState(0, gpu::SamplerState::MipFilter, gpu::TextureFilter::None);
  DrawScreenQuad(-0.5f, -0.5f, 0.5f, 0.5f, 0xFFFFFFFF);
  uint32_t p = Pixel(0, 0);
  // The pixel centre is at u = v = 0.5, on the border between texels 1 and 2. Rounding decides
  // which one is taken, so either colour is accepted, but not a mixture.
  EXPECT_TRUE(p == 0xFF000000u || p == 0xFFFFFFFFu) << std::hex << p;
  dev()->SetTexture(0, nullptr);
  t->Release();
}

// Draws the 4 x 4 checker at its own size, where level 0 is the natural choice, and lets the bias
// move the sampling to a smaller level.
TEST_F(GlDeviceTest, TheLodBiasMovesTheSampledMipLevel) {
  Screen2D(dev());
  std::vector<uint32_t> checker(4 * 4);
  for (uint32_t i = 0; i < 16; ++i) checker[i] = ((i / 4 + i % 4) % 2) ? 0xFFFFFFFF : 0xFF000000;
  gpu::Texture* t = nullptr;
  ASSERT_EQ(gpu::CreateTextureFromArgb(dev(), 4, 4, 0, checker.data(), 16, &t), gpu::kOk);
  dev()->SetTexture(0, t);
  dev()->SetSamplerState(0, gpu::SamplerState::MipFilter, gpu::TextureFilter::Point);
  // The plain getter returns the bits of the float, and 0.0f has all bits zero.
  EXPECT_EQ(dev()->GetSamplerState(0, gpu::SamplerState::MipMapLodBias), 0u);  // 0.0 by default
  // Zero comes again after 2.0 to show that the bias can be taken back and does not stick to the
  // sampler or the texture.
  struct Case {
    float bias;
    bool grey;  // the 1x1 level, half black and half white
  } cases[] = {{0.0f, false}, {2.0f, true}, {0.0f, false}};
  for (const Case& c : cases) {
    dev()->SetSamplerStateF(0, gpu::SamplerState::MipMapLodBias, c.bias);
    dev()->Clear(gpu::ClearFlags::Target, 0xFF000000, 1, 0);
    // Texel for pixel: level 0 without a bias, two levels further with 2.0.
    DrawScreenQuad(-0.5f, -0.5f, 3.5f, 3.5f, 0xFFFFFFFF);
    const uint32_t p = Pixel(1, 1);
    if (c.grey)
      EXPECT_ARGB_NEAR(p, 0xFF808080u, 2) << "bias " << c.bias;
    else
      EXPECT_TRUE(p == 0xFF000000u || p == 0xFFFFFFFFu) << std::hex << p << " at bias " << c.bias;
  }
  dev()->SetSamplerStateF(0, gpu::SamplerState::MipMapLodBias, 0.0f);
  dev()->SetTexture(0, nullptr);
  t->Release();
}

// Walks the device through a loss: lost, then ready for a reset, then working again. Reset is
// refused while the default-pool target exists and accepted once it is released, whereas the
// managed texture is held throughout.
TEST_F(GlDeviceTest, SimulatedLossNeedsDefaultPoolReleasedBeforeReset) {
  gpu::Texture* managed = MakeTexture(dev(), 2, 2, std::vector<uint32_t>(4, 0xFF00FF00));
  gpu::Texture* rt = nullptr;
  ASSERT_EQ(dev()->CreateTexture(8, 8, 1, gpu::Usage::RenderTarget, gpu::Format::A8R8G8B8, gpu::Pool::Default, &rt),
            gpu::kOk);
  dev()->SimulateDeviceLoss(1);
  EXPECT_EQ(dev()->TestCooperativeLevel(), gpu::kDeviceLost);
  EXPECT_EQ(dev()->Present(), gpu::kDeviceLost);
  EXPECT_EQ(dev()->TestCooperativeLevel(), gpu::kDeviceNotReset);
  // The refused reset must not end the recovery: the same call succeeds right after the release
  // below.
  EXPECT_EQ(dev()->Reset(dev()->GetPresentParams()), gpu::kInvalidCall);
  rt->Release();
  EXPECT_EQ(dev()->Reset(dev()->GetPresentParams()), gpu::kOk);
  EXPECT_EQ(dev()->TestCooperativeLevel(), gpu::kOk);
  EXPECT_EQ(dev()->Present(), gpu::kOk);
  // States are back at their defaults; the managed texture still draws.
  EXPECT_EQ(dev()->GetRenderState(gpu::RenderState::Lighting), 1u);
  // The reset has put the render states back to their defaults, so the 2D states must be set again
  // before drawing.
  Screen2D(dev());
  dev()->SetTexture(0, managed);
  DrawScreenQuad(0, 0, 2, 2, 0xFFFFFFFF);
  EXPECT_EQ(Pixel(1, 1), 0xFF00FF00u);
  dev()->SetTexture(0, nullptr);
  managed->Release();
}

// Resets twice, first to a new size and then to a format without alpha. The read uses
// ReadBackBuffer, which reports the size, because the fixture's fixed width and height no longer
// apply.
TEST_F(GlDeviceTest, ResetResizesTheBackBuffer) {
  gpu::PresentParams p = dev()->GetPresentParams();
  p.backBufferWidth = 20;
  p.backBufferHeight = 10;
  ASSERT_EQ(dev()->Reset(p), gpu::kOk);
  dev()->Clear(gpu::ClearFlags::Target, 0xFF0000FF, 1, 0);
  std::vector<uint32_t> px;
  uint32_t w = 0, h = 0;
  ASSERT_EQ(dev()->ReadBackBuffer(&px, &w, &h), gpu::kOk);
  EXPECT_EQ(w, 20u);
  EXPECT_EQ(h, 10u);
  // The last pixel is the far corner, so the clear must have reached the full new size.
  EXPECT_EQ(px.back(), 0xFF0000FFu);
  EXPECT_EQ(dev()->Present(), gpu::kOk);

  // A back buffer without alpha keeps alpha at one: destination alpha reads opaque.
  p.backBufferFormat = gpu::Format::X8R8G8B8;
  // The parameters still carry the size of 20 x 10, so this reset changes the format alone.
  ASSERT_EQ(dev()->Reset(p), gpu::kOk);
  Screen2D(dev());
  dev()->Clear(gpu::ClearFlags::Target, 0x00404040, 1, 0);
  dev()->SetRenderState(gpu::RenderState::AlphaBlendEnable, true);
  dev()->SetRenderState(gpu::RenderState::SrcBlend, gpu::BlendMode::InvDestAlpha);
  dev()->SetRenderState(gpu::RenderState::DestBlend, gpu::BlendMode::DestAlpha);
  DrawScreenQuad(0, 0, 2, 2, 0x10FFFFFF);
  // Destination alpha reads as one, so the source is weighted 1 - 1 = 0 and the old colour 1, and
  // the grey stays. Had the cleared alpha of 0 been stored, the weights would swap and the pixel
  // would turn white.
  EXPECT_EQ(Pixel(0, 0), 0xFF404040u);
}

// Fills a vertex and an index buffer through locks and draws a square of two triangles from them,
// then asks for more indices than there are.
TEST_F(GlDeviceTest, IndexedDrawsFromBuffers) {
  Screen2D(dev());
  gpu::VertexBuffer* vb = nullptr;
  gpu::IndexBuffer* ib = nullptr;
  ASSERT_EQ(dev()->CreateVertexBuffer(4 * sizeof(gpu::ScreenVertex), 0, gpu::Pool::Managed, &vb), gpu::kOk);
  ASSERT_EQ(dev()->CreateIndexBuffer(6 * 2, 0, gpu::IndexFormat::Index16, gpu::Pool::Managed, &ib), gpu::kOk);
  void* p = nullptr;
  // A size of zero locks the whole buffer, which the copy of all four vertices below depends on.
  ASSERT_EQ(vb->Lock(0, 0, &p, 0), gpu::kOk);
  gpu::ScreenVertex v[4] = {{4, 4, 0, 1, 0xFF00FFFF, 0, 0}, {8, 4, 0, 1, 0xFF00FFFF, 0, 0},
                            {4, 8, 0, 1, 0xFF00FFFF, 0, 0}, {8, 8, 0, 1, 0xFF00FFFF, 0, 0}};
  std::memcpy(p, v, sizeof v);
  vb->Unlock();
  ASSERT_EQ(ib->Lock(0, 0, &p, 0), gpu::kOk);
  // The two triangles share the edge between vertices 1 and 2 and have the same winding; together
  // they cover pixels 4 to 7 in both directions.
  uint16_t idx[6] = {0, 1, 2, 2, 1, 3};
  std::memcpy(p, idx, sizeof idx);
  ib->Unlock();
  dev()->SetStreamSource(vb, 0, sizeof(gpu::ScreenVertex));
  dev()->SetIndices(ib);
  dev()->SetVertexFormat(gpu::Fvf::kScreen);
  dev()->Clear(gpu::ClearFlags::Target, 0xFF000000, 1, 0);
  EXPECT_EQ(dev()->DrawIndexedPrimitive(gpu::PrimitiveType::TriangleList, 0, 0, 4, 0, 2), gpu::kOk);
  EXPECT_EQ(Pixel(4, 4), 0xFF00FFFFu);
  EXPECT_EQ(Pixel(7, 7), 0xFF00FFFFu);
  EXPECT_EQ(Pixel(8, 8), 0xFF000000u);
  // Reading past the index buffer is refused rather than drawn.
  EXPECT_EQ(dev()->DrawIndexedPrimitive(gpu::PrimitiveType::TriangleList, 0, 0, 4, 3, 2), gpu::kInvalidCall);
  // Both buffers are unbound before their references are given up, so the device is not left
  // pointing at them.
  dev()->SetStreamSource(nullptr, 0, 0);
  dev()->SetIndices(nullptr);
  vb->Release();
  ib->Release();
}

}  // namespace
