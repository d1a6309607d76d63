/*
 * Compiles effect texts into fx::Effect objects and checks parsing, parameters, pass control and
 * the pixels drawn. Tests on the null device read back device states and the call log, so they
 * need no GL context; the EffectGlTest ones compile the demo effects, draw with them and compare
 * pixels. The working order is the same throughout: compile, set parameters by name, Begin,
 * BeginPass, draw, EndPass, End. BeginPass sends the values set so far, and a value changed inside
 * a pass needs CommitChanges before the draw.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>

#include "platform/effect/effect.h"
#include "platform/gpu/null_device.h"
#include "support/gl_fixture.h"

namespace {

using testsupport::OrthoLH;

// A file that cannot be opened gives an empty string, which Compile refuses as invalid data, so a
// missing demo fails the caller's assertion on the result.
std::string ReadDemo(const char* name) {
  std::ifstream f(std::string(ORVANTA_SOURCE_DIR) + "/demo/" + name, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// An effect is given back through Release, not delete. unique_ptr skips the deleter for a null
// pointer, so a refused compile needs no special case.
struct EffectDeleter {
  void operator()(fx::Effect* e) const { e->Release(); }
};
using EffectPtr = std::unique_ptr<fx::Effect, EffectDeleter>;

// The returned pointer owns the effect that Create hands out and is null when the compile is
// refused. Result and message are optional. Callers declare the device first, so the effect is
// released before it.
EffectPtr Compile(gpu::Device* dev, const std::string& text, gpu::Result* result = nullptr, std::string* msg = nullptr) {
  fx::Effect* e = nullptr;
  std::string m;
  gpu::Result r = fx::Effect::Create(dev, text.data(), text.size(), &e, &m);
  if (result) *result = r;
  if (msg) *msg = m;
  return EffectPtr(e);
}

// The states in the pass are chosen to differ from what the device starts with (blending off,
// SrcBlend One, AddressU Wrap), so both setting and restoring them can be seen. Tint has a default
// value and matW has none, which lets the parameter test look at an element nobody has set.
const char* kSmall =
    "effect 1\n"
    "param float4 Tint = 1 1 1 1\n"
    "param float4x4 matW[4]\n"
    "param int colorFogInt\n"
    "param texture DecalTexture\n"
    "glsl vertex VS\n"
    "void main() { gl_Position = matW[0] * vec4(in_Position.xyz, 1.0); }\n"
    "end\n"
    "glsl fragment PS\n"
    "void main() { o_Color = texture(DecalTexture, vec2(0.5)) * Tint; }\n"
    "end\n"
    "technique main\n"
    "pass\n"
    "  vertex VS\n"
    "  fragment PS\n"
    "  state AlphaBlendEnable true\n"
    "  state SrcBlend SrcAlpha\n"
    "  sampler 0 AddressU Clamp\n";

TEST(Effect, PassesSetAndEndRestoresDeviceStates) {
  gpu::PresentParams pp;
  std::unique_ptr<gpu::Device, void (*)(gpu::Device*)> dev(gpu::CreateNullDevice(pp), [](gpu::Device* d) { d->Release(); });
  gpu::Result r;
  std::string msg;
  EffectPtr e = Compile(dev.get(), kSmall, &r, &msg);
  ASSERT_EQ(r, gpu::kOk) << msg;
  auto* nd = gpu::AsNullDevice(dev.get());
  nd->ClearCalls();
  uint32_t passes = 0;
  ASSERT_EQ(e->Begin(&passes, 0), gpu::kOk);
  EXPECT_EQ(passes, 1u);
  // Pass indices count from 0, so with one pass index 1 is already out of range. The refused call
  // leaves the effect usable: pass 0 still begins on the next line.
  EXPECT_EQ(e->BeginPass(1), gpu::kInvalidArg);
  ASSERT_EQ(e->BeginPass(0), gpu::kOk);
  EXPECT_EQ(dev->GetRenderState(gpu::RenderState::AlphaBlendEnable), 1u);
  EXPECT_EQ(dev->GetRenderState(gpu::RenderState::SrcBlend), static_cast<uint32_t>(gpu::BlendMode::SrcAlpha));
  EXPECT_EQ(dev->GetSamplerState(0, gpu::SamplerState::AddressU), static_cast<uint32_t>(gpu::TextureAddress::Clamp));
  float tint[4] = {0.5f, 0.25f, 1, 1};
  ASSERT_EQ(e->SetVector("Tint", tint), gpu::kOk);
  // The log is emptied after SetVector, so the one match counted below has to come from
  // CommitChanges.
  nd->ClearCalls();
  ASSERT_EQ(e->CommitChanges(), gpu::kOk);
  EXPECT_EQ(nd->CountCalls("Uniform Tint 0.5 0.25 1 1"), 1);
  ASSERT_EQ(e->EndPass(), gpu::kOk);
  ASSERT_EQ(e->End(), gpu::kOk);
  // The test never set these states itself, so the values expected here are the device's initial
  // ones, back in place once the pass and the effect have ended.
  EXPECT_EQ(dev->GetRenderState(gpu::RenderState::AlphaBlendEnable), 0u);
  EXPECT_EQ(dev->GetRenderState(gpu::RenderState::SrcBlend), static_cast<uint32_t>(gpu::BlendMode::One));
  EXPECT_EQ(dev->GetSamplerState(0, gpu::SamplerState::AddressU), static_cast<uint32_t>(gpu::TextureAddress::Wrap));
  EXPECT_EQ(e->BeginPass(0), gpu::kInvalidCall);  // outside Begin/End
}

TEST(Effect, ParametersAreSetByNameWithinTheirBounds) {
  gpu::PresentParams pp;
  std::unique_ptr<gpu::Device, void (*)(gpu::Device*)> dev(gpu::CreateNullDevice(pp), [](gpu::Device* d) { d->Release(); });
  EffectPtr e = Compile(dev.get(), kSmall);
  ASSERT_TRUE(e);
  gpu::Matrix m = gpu::Matrix::Identity();
  // Row 3, column 0 is flat index 3 * 4 + 0 = 12, the element read back as got[12]. Identity has 0
  // there, so a 7 shows that this matrix was stored.
  m(3, 0) = 7;
  EXPECT_EQ(e->SetMatrix("matW[2]", m), gpu::kOk);
  float got[16];
  ASSERT_EQ(e->GetFloats("matW[2]", got, 16), gpu::kOk);
  EXPECT_EQ(got[12], 7.0f);
  ASSERT_EQ(e->GetFloats("matW[1]", got, 16), gpu::kOk);
  EXPECT_EQ(got[12], 0.0f);  // untouched neighbour, still identity
  EXPECT_EQ(got[0], 1.0f);
  // Five matrices despite the name: the refused call with a count of 5 still points at enough real
  // memory.
  gpu::Matrix four[5] = {m, m, m, m, m};
  EXPECT_EQ(e->SetMatrixArray("matW", four, 4), gpu::kOk);
  EXPECT_EQ(e->SetMatrixArray("matW", four, 5), gpu::kInvalidArg);  // one more than declared
  // The bound applies to start plus count: 1 + 4 = 5 passes the four declared elements, although a
  // count of 4 alone would fit.
  EXPECT_EQ(e->SetMatrixArray("matW[1]", four, 4), gpu::kInvalidArg);
  EXPECT_EQ(e->SetMatrix("matW[4]", m), gpu::kInvalidArg);
  EXPECT_EQ(e->SetMatrix("matW[x]", m), gpu::kInvalidArg);
  EXPECT_EQ(e->SetMatrix("Tint", m), gpu::kInvalidArg);  // wrong type
  EXPECT_EQ(e->SetFloat("Missing", 1), gpu::kInvalidArg);
  EXPECT_EQ(e->SetTexture("Tint", nullptr), gpu::kInvalidArg);
  // Packed colours keep all 32 bits.
  EXPECT_EQ(e->SetInt("colorFogInt", static_cast<int32_t>(0x7FC8C8E6)), gpu::kOk);
  auto* nd = gpu::AsNullDevice(dev.get());
  uint32_t passes;
  e->Begin(&passes, 0);
  // Cleared between Begin and BeginPass, so the upload counted below is the one BeginPass makes,
  // with no CommitChanges call.
  nd->ClearCalls();
  e->BeginPass(0);
  // The number tells an integer path from a float one: 0x7FC8C8E6 is 2143865062, which a 32-bit
  // float would round to 2143865088.
  EXPECT_EQ(nd->CountCalls("Uniform colorFogInt " + std::to_string(0x7FC8C8E6)), 1);
  e->EndPass();
  e->End();
}

TEST(Effect, MalformedFilesAreRefusedWithTheLine) {
  gpu::PresentParams pp;
  std::unique_ptr<gpu::Device, void (*)(gpu::Device*)> dev(gpu::CreateNullDevice(pp), [](gpu::Device* d) { d->Release(); });
  const std::string vsfs =
      "glsl vertex VS\nvoid main() { gl_Position = vec4(0.0); }\nend\n"
      "glsl fragment PS\nvoid main() { o_Color = vec4(1.0); }\nend\n";
  // The text ends inside an open pass, so a case can append one bad state or sampler line to an
  // otherwise valid file.
  const std::string pass = "technique t\npass\n  vertex VS\n  fragment PS\n";
  // Each case pairs a text with a fragment its message must contain. The zero byte case gives
  // std::string an explicit length, because building it from a plain C string would stop at the
  // zero and keep just the first line.
  struct Case {
    std::string text;
    const char* says;
  } cases[] = {
      {"", "empty"},
      {"effect 2\n", "line 1"},
      {"effect 1\nparam float\n", "line 2"},
      {"effect 1\nparam double x\n", "unknown parameter type"},
      {"effect 1\nparam float x[0]\n", "array size"},
      {"effect 1\nparam float x[100000000]\n", "array size"},
      {"effect 1\nparam float x[3\n", "bad array size"},
      {"effect 1\nparam float x\nparam float4 x\n", "declared twice"},
      {"effect 1\nparam float gl_Pos\n", "bad parameter name"},
      {"effect 1\nparam float2 v = 1 2 3\n", "too many values"},
      {"effect 1\nparam float v = abc\n", "bad value"},
      {"effect 1\nparam texture t stage 9\n", "stage"},
      {"effect 1\nglsl vertex VS\nvoid main() {}\n", "without 'end'"},
      {"effect 1\npass\n", "outside a technique"},
      {"effect 1\n" + vsfs + pass + "  state NoSuchState true\n", "unknown state"},
      {"effect 1\n" + vsfs + pass + "  state SrcBlend Purple\n", "bad value"},
      {"effect 1\n" + vsfs + pass + "  sampler 12 AddressU Clamp\n", "bad unit"},
      {"effect 1\n" + vsfs + "technique t\npass\n  vertex VS\n  fragment Other\n", "fragment program"},
      {"effect 1\n" + vsfs + "technique t\n", "has no pass"},
      {"effect 1\n" + vsfs, "no technique"},
      {"effect 1\nfrobnicate\n", "unknown directive"},
      {std::string("effect 1\n\0param float x\n", 23), "zero byte"},
  };
  for (const auto& c : cases) {
    gpu::Result r;
    std::string msg;
    EffectPtr e = Compile(dev.get(), c.text, &r, &msg);
    // Errors in the effect text give kInvalidData; a shader that does not compile gives kFail, as
    // GlslErrorsAreReported checks.
    EXPECT_EQ(r, fx::kInvalidData) << c.text;
    EXPECT_FALSE(e);
    EXPECT_NE(msg.find(c.says), std::string::npos) << "message '" << msg << "' for:\n" << c.text;
  }
  // A well-formed file passes, so the cases above fail for their own reason.
  gpu::Result r;
  std::string msg;
  EXPECT_TRUE(Compile(dev.get(), "effect 1\n" + vsfs + pass, &r, &msg)) << msg;
}

using EffectGlTest = testsupport::GlDeviceTest;

TEST_F(EffectGlTest, DemoEffectsCompileWithTheirPasses) {
  // The drawing tests below pick passes by number, 2 in baseLightShader.fx and 2 and 3 in
  // ShadowMap.fx, so a demo that gains or loses passes should be noticed here first.
  struct Case {
    const char* file;
    const char* technique;
    uint32_t passes;
  } cases[] = {{"baseLightShader.fx", "tecRenderScene", 10}, {"ShadowMap.fx", "tecRenderScene", 6}, {"2DShader.fx", "tecRender2D", 1}};
  for (const auto& c : cases) {
    gpu::Result r;
    std::string msg;
    EffectPtr e = Compile(dev(), ReadDemo(c.file), &r, &msg);
    ASSERT_EQ(r, gpu::kOk) << c.file << ": " << msg;
    // GetPassCount takes no technique name, so the technique is selected before counting.
    EXPECT_EQ(e->SetTechnique(c.technique), gpu::kOk);
    EXPECT_EQ(e->GetPassCount(), c.passes) << c.file;
  }
}

TEST_F(EffectGlTest, GlslErrorsAreReported) {
  gpu::Result r;
  std::string msg;
  // The effect syntax is valid and the only mistake is an undeclared name in the vertex GLSL. The
  // message has to name the program block, VS, so that the faulty shader can be found.
  EffectPtr e = Compile(dev(),
                        "effect 1\nglsl vertex VS\nvoid main() { gl_Position = nonsense; }\nend\n"
                        "glsl fragment PS\nvoid main() { o_Color = vec4(1.0); }\nend\n"
                        "technique t\npass\n  vertex VS\n  fragment PS\n",
                        &r, &msg);
  EXPECT_EQ(r, gpu::kFail);
  EXPECT_FALSE(e);
  EXPECT_NE(msg.find("VS"), std::string::npos) << msg;
}

TEST_F(EffectGlTest, LightEffectDrawsWithParametersSetByName) {
  gpu::Result r;
  std::string msg;
  EffectPtr e = Compile(dev(), ReadDemo("baseLightShader.fx"), &r, &msg);
  ASSERT_EQ(r, gpu::kOk) << msg;
  gpu::Texture* tex = nullptr;
  // With a single texel the quad's texture coordinates do not affect the colour, which keeps the
  // expected value computable by hand.
  ASSERT_EQ(dev()->CreateTexture(1, 1, 1, 0, gpu::Format::A8R8G8B8, gpu::Pool::Managed, &tex), gpu::kOk);
  uint32_t texel = 0xFFFF8040;
  tex->Update(0, nullptr, &texel, 4);

  // No culling, so the winding of the quad's strip does not matter.
  dev()->SetRenderState(gpu::RenderState::CullMode, gpu::Cull::None);
  dev()->Clear(gpu::ClearFlags::Target | gpu::ClearFlags::ZBuffer, 0xFF000000, 1, 0);
  const float ambient[4] = {0.2f, 0.1f, 0.1f, 0}, light[4] = {1, 1, 0.5f, 1};
  const float dir[4] = {0, 0.6f, -0.8f, 0};  // towards the light; the quad faces -z
  const float diffuse[4] = {1, 0.5f, 1, 1};
  gpu::Matrix world = gpu::Matrix::Identity();
  EXPECT_EQ(e->SetMatrix("matW[0]", world), gpu::kOk);
  EXPECT_EQ(e->SetInt("blendNum", 1), gpu::kOk);
  EXPECT_EQ(e->SetMatrix("matCamView", gpu::Matrix::Identity()), gpu::kOk);
  EXPECT_EQ(e->SetMatrix("matCamProj", OrthoLH(64, 48, 0, 100)), gpu::kOk);
  EXPECT_EQ(e->SetVector("vecLightDir", dir), gpu::kOk);
  EXPECT_EQ(e->SetVector("colorLight", light), gpu::kOk);
  EXPECT_EQ(e->SetVector("colorAmbient", ambient), gpu::kOk);
  EXPECT_EQ(e->SetBool("bFogEnable", false), gpu::kOk);
  EXPECT_EQ(e->SetBool("bAlphaTestEnable", true), gpu::kOk);
  // The reference 250 is 0xFA. The first texel has alpha 255 and passes; the second, further down,
  // has exactly 250.
  EXPECT_EQ(e->SetInt("iAlphaRef", 250), gpu::kOk);
  EXPECT_EQ(e->SetTechnique("tecRenderScene"), gpu::kOk);
  uint32_t passes = 0;
  ASSERT_EQ(e->Begin(&passes, 0), gpu::kOk);
  ASSERT_EQ(e->BeginPass(2), gpu::kOk);
  EXPECT_EQ(e->SetVector("Diffuse", diffuse), gpu::kOk);
  EXPECT_EQ(e->SetTexture("DecalTexture", tex), gpu::kOk);
  // Diffuse and the texture were set after BeginPass, so they must be committed before the draw.
  EXPECT_EQ(e->CommitChanges(), gpu::kOk);
  // The quad reaches x -40..40 and y -30..30, past the 64 x 48 view of -32..32 and -24..24, so the
  // sampled centre pixel is well inside it.
  gpu::NormalTexVertex q[4] = {{-40, 30, 20, 0, 0, -1, 0, 0}, {40, 30, 20, 0, 0, -1, 1, 0},
                               {-40, -30, 20, 0, 0, -1, 0, 1}, {40, -30, 20, 0, 0, -1, 1, 1}};
  dev()->SetVertexFormat(gpu::Fvf::kNormalTex);
  EXPECT_EQ(dev()->DrawPrimitiveUP(gpu::PrimitiveType::TriangleStrip, 2, q, sizeof q[0]), gpu::kOk);
  e->EndPass();
  e->End();
  // The quad's normal (0, 0, -1) dotted with the light direction (0, 0.6, -0.8) gives 0.8.
  float lambert = 0.8f;
  float out[3];
  const float t[3] = {1.0f, 0x80 / 255.f, 0x40 / 255.f};
  // Red is min(0.2 + 0.8, 1) * 1 * 1 = 1, or 255. Green is 0.9 * 0.5 * 128/255, or 58. Blue is
  // (0.1 + 0.5 * 0.8) * 1 * 64/255, or 32. The pixel wanted is 0xFFFF3A20, give or take 2 per
  // channel for rounding on the GPU.
  for (int i = 0; i < 3; ++i) out[i] = std::fmin(ambient[i] + light[i] * lambert, 1.0f) * diffuse[i] * t[i];
  auto q8 = [](float v) { return static_cast<uint32_t>(std::lround(v * 255)); };
  uint32_t want = 0xFF000000u | q8(out[0]) << 16 | q8(out[1]) << 8 | q8(out[2]);
  EXPECT_ARGB_NEAR(Pixel(32, 24), want, 2);

  // With the texel's alpha at the reference, the alpha test of the effect drops it.
  texel = 0xFAFFFFFF;
  // The new texel is white, so a pixel that wrongly passed would stand out against the black
  // clear. No parameter is set again: the effect keeps its values and the texture from the first
  // draw.
  tex->Update(0, nullptr, &texel, 4);
  dev()->Clear(gpu::ClearFlags::Target | gpu::ClearFlags::ZBuffer, 0xFF000000, 1, 0);
  e->Begin(&passes, 0);
  e->BeginPass(2);
  dev()->SetVertexFormat(gpu::Fvf::kNormalTex);
  dev()->DrawPrimitiveUP(gpu::PrimitiveType::TriangleStrip, 2, q, sizeof q[0]);
  e->EndPass();
  e->End();
  EXPECT_EQ(Pixel(32, 24), 0xFF000000u);
  // Unbound before the release, so the device's unit 0 no longer refers to the texture.
  dev()->SetTexture(0, nullptr);
  tex->Release();
}

}  // namespace

namespace {

TEST_F(EffectGlTest, ShadowMapDepthPassThenShadowedPass) {
  gpu::Result r;
  std::string msg;
  EffectPtr e = Compile(dev(), ReadDemo("ShadowMap.fx"), &r, &msg);
  ASSERT_EQ(r, gpu::kOk) << msg;
  gpu::Texture* shadow = nullptr;
  gpu::Surface* shadowDepth = nullptr;
  ASSERT_EQ(dev()->CreateTexture(64, 48, 1, gpu::Usage::RenderTarget, gpu::Format::R32F, gpu::Pool::Default, &shadow),
            gpu::kOk);
  // Same size as the shadow texture, since the two are used together as colour and depth targets.
  ASSERT_EQ(dev()->CreateDepthStencilSurface(64, 48, gpu::Format::D16, &shadowDepth), gpu::kOk);
  gpu::Surface* level = nullptr;
  shadow->GetSurfaceLevel(0, &level);
  gpu::Surface *bb = nullptr, *bbDepth = nullptr;
  // The current target and depth surface are fetched so that the second pass can go back to them.
  // These references are released at the end with the objects created here.
  dev()->GetRenderTarget(0, &bb);
  dev()->GetDepthStencilSurface(&bbDepth);
  dev()->SetRenderState(gpu::RenderState::CullMode, gpu::Cull::None);

  // The light looks down +z like the camera, so shadow texels line up with pixels.
  gpu::Matrix proj = OrthoLH(64, 48, 0, 100);
  e->SetMatrix("matW[0]", gpu::Matrix::Identity());
  e->SetInt("blendNum", 1);
  e->SetMatrix("matLightView", gpu::Matrix::Identity());
  e->SetMatrix("matLightProj", proj);
  e->SetMatrix("matCamView", gpu::Matrix::Identity());
  e->SetMatrix("matCamProj", proj);
  // Maps clip space to texture space with the translation in row 3: u = 0.5x + 0.5 and v = -0.5y +
  // 0.5. The top left corner (-1, 1) becomes (0, 0); y is flipped because v runs downwards. Depth
  // passes through unchanged.
  gpu::Matrix texSpace{};
  texSpace(0, 0) = 0.5f;
  texSpace(1, 1) = -0.5f;
  texSpace(2, 2) = 1;
  texSpace(3, 3) = 1;
  texSpace(3, 0) = 0.5f;
  texSpace(3, 1) = 0.5f;
  e->SetMatrix("matTexSpace", texSpace);
  // The light direction is opposite to the view and equal to the quads' normal, so the diffuse
  // term is 1. With white light and no ambient, an unshadowed pixel comes out pure white.
  const float lightDir[4] = {0, 0, -1, 0}, light[4] = {1, 1, 1, 1}, none[4] = {0, 0, 0, 0}, noFog[4] = {1, 0, 1, 0};
  e->SetVector("vecLightDir", lightDir);
  e->SetVector("colorLight", light);
  e->SetVector("colorAmbient", none);
  e->SetVector("vecFog", noFog);
  e->SetFloat("TexWidth", 64);
  e->SetFloat("TexHeight", 48);
  e->SetBool("bAlphaTestEnable", false);

  auto quad = [&](float x0, float x1, float z) {
    gpu::NormalTexVertex q[4] = {{x0, 30, z, 0, 0, -1, 0, 0}, {x1, 30, z, 0, 0, -1, 1, 0},
                                 {x0, -30, z, 0, 0, -1, 0, 1}, {x1, -30, z, 0, 0, -1, 1, 1}};
    dev()->SetVertexFormat(gpu::Fvf::kNormalTex);
    EXPECT_EQ(dev()->DrawPrimitiveUP(gpu::PrimitiveType::TriangleStrip, 2, q, sizeof q[0]), gpu::kOk);
  };
  // Depth pass: an occluder over the left half, near the light.
  dev()->SetRenderTarget(0, level);
  dev()->SetDepthStencilSurface(shadowDepth);
  // White clears the R32F target to 1, the farthest depth, so texels the occluder does not cover
  // cast no shadow.
  dev()->Clear(gpu::ClearFlags::Target | gpu::ClearFlags::ZBuffer, 0xFFFFFFFF, 1, 0);
  uint32_t passes;
  e->Begin(&passes, 0);
  e->BeginPass(2);
  e->CommitChanges();
  // With a depth range of 0..100 the occluder at z 10 has depth 0.1 and the receiver drawn later
  // at z 50 has 0.5. On the left 0.1 is nearer the light than 0.5, so the receiver is shaded; on
  // the right the cleared 1 is farther, so it is lit.
  quad(-40, 0, 10);
  e->EndPass();
  e->End();
  // Shadowed pass: a receiver behind it across the whole view.
  dev()->SetRenderTarget(0, bb);
  dev()->SetDepthStencilSurface(bbDepth);
  dev()->Clear(gpu::ClearFlags::Target | gpu::ClearFlags::ZBuffer, 0xFF000000, 1, 0);
  // Set after the render target has moved back to bb: sampling a texture while drawing into it is
  // undefined in OpenGL.
  e->SetTexture("DepthTex", shadow);
  e->Begin(&passes, 0);
  e->BeginPass(3);
  e->CommitChanges();
  quad(-40, 40, 50);
  e->EndPass();
  e->End();
  // Pixel 10 lies at view x of about -22, behind the occluder; pixel 50 lies at about 18, beyond
  // its edge at 0. The shaded value is 0.55 * 255 = 140, or 0x8C.
  EXPECT_ARGB_NEAR(Pixel(10, 24), 0xFF8C8C8Cu, 3);  // shaded: 0.55
  EXPECT_ARGB_NEAR(Pixel(50, 24), 0xFFFFFFFFu, 1);  // lit
  dev()->SetTexture(1, nullptr);
  bb->Release();
  bbDepth->Release();
  level->Release();
  shadow->Release();
  shadowDepth->Release();
}

}  // namespace
