// The lighting state: its start-up values, what each setter leaves on the device, the
// restore after a pass that changed the states, the shadow map's light view, and fog on
// the real GL device against the fog formula computed here.
#include "world3d/scene_conf.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>

#include "core/render_device.h"
#include "support/gl_fixture.h"
#include "support/null_device.h"

namespace {

using testsupport::OrthoLH;

using gpu::RenderState;

// The state comes back as raw 32 bits, so a float state is read by reinterpreting them. A numeric
// cast would turn the bits of 1.0f, 0x3F800000, into about 1.07e9.
float StateF(gpu::Device* d, RenderState s) { return std::bit_cast<float>(d->GetRenderState(s)); }

// Checks members that the default light sets. Alpha, ambient, position, attenuation and the cone
// angles are left out on purpose: a default laid over an earlier light keeps that light's values
// there, so the callers check those themselves.
void ExpectDefaultLight(const gpu::Light& l) {
  EXPECT_EQ(l.type, gpu::LightType::Directional);
  EXPECT_FLOAT_EQ(l.diffuse.r, 1.0f);
  EXPECT_FLOAT_EQ(l.diffuse.g, 1.0f);
  EXPECT_FLOAT_EQ(l.diffuse.b, 1.0f);
  EXPECT_FLOAT_EQ(l.specular.r, 1.0f);
  EXPECT_FLOAT_EQ(l.specular.b, 1.0f);
  // The direction is (5, -4, 4) brought to unit length: the length is the root of 57, about 7.55,
  // and 5 / 7.55 gives 0.6623. The tolerance covers the four digits written here.
  EXPECT_NEAR(l.direction.x, 0.6623f, 1e-4);
  EXPECT_NEAR(l.direction.y, -0.5298f, 1e-4);
  EXPECT_NEAR(l.direction.z, 0.5298f, 1e-4);
  EXPECT_FLOAT_EQ(l.range, 1000.0f);
}

// The colour and the two distances have to match exactly, since they are stored and read back
// rather than computed.
void ExpectFogOnDevice(gpu::Device* d, uint32_t colour, float start, float end) {
  EXPECT_EQ(d->GetRenderState(RenderState::FogEnable), 1u);
  EXPECT_EQ(d->GetRenderState(RenderState::FogColor), colour);
  EXPECT_EQ(StateF(d, RenderState::FogStart), start);
  EXPECT_EQ(StateF(d, RenderState::FogEnd), end);
  // Both modes are checked because a pass can change either one: the restore test leaves the
  // vertex mode at None and the table mode at Exp before it calls this.
  EXPECT_EQ(d->GetRenderState(RenderState::FogVertexMode), static_cast<uint32_t>(gpu::FogMode::Linear));
  EXPECT_EQ(d->GetRenderState(RenderState::FogTableMode), static_cast<uint32_t>(gpu::FogMode::None));
}

// The constructor fills the object's fields and Init sends them, so the device has to be looked at
// between the two. Light 0 and fog still being off there proves that construction made no device
// call for them.
TEST(SceneConf, StartsWithTheDefaultsAndSendsThemOnlyOnInit) {
  testsupport::NullDeviceScope device;
  gpu::Device* d = device.Device();
  C_SceneConf c;
  ExpectDefaultLight(c.light);
  // These members are not part of the default light, so in a new object they show the zeros it
  // started with.
  EXPECT_FLOAT_EQ(c.light.diffuse.a, 0.0f);
  EXPECT_FLOAT_EQ(c.light.specular.a, 0.0f);
  EXPECT_FLOAT_EQ(c.light.ambient.r, 0.0f);
  EXPECT_FLOAT_EQ(c.light.position.x, 0.0f);
  EXPECT_FLOAT_EQ(c.light.attenuation0, 0.0f);
  EXPECT_FLOAT_EQ(c.light.theta, 0.0f);
  EXPECT_EQ(c.ambient, 0xFF888888u);
  EXPECT_EQ(c.fogStart, 1.0f);
  EXPECT_EQ(c.fogEnd, 30.0f);
  EXPECT_EQ(c.fogColour, 0xFFC8C8E6u);
  EXPECT_FALSE(d->IsLightEnabled(0)) << "nothing reaches the device at construction";
  EXPECT_EQ(d->GetRenderState(RenderState::FogEnable), 0u);

  c.Init();
  gpu::Light l;
  ASSERT_EQ(d->GetLight(0, &l), gpu::kOk);
  ExpectDefaultLight(l);
  EXPECT_TRUE(d->IsLightEnabled(0));
  EXPECT_EQ(d->GetRenderState(RenderState::Lighting), 1u);
  EXPECT_EQ(d->GetRenderState(RenderState::SpecularEnable), 1u);
  EXPECT_EQ(d->GetRenderState(RenderState::Ambient), 0xFF888888u);
  ExpectFogOnDevice(d, 0xFFC8C8E6u, 1.0f, 30.0f);
}

// SetLight with a null pointer writes the default's members over the light already held instead of
// starting from an empty one. The spot light is set first to give the other members values that
// can be told apart from zero.
TEST(SceneConf, TheDefaultLightKeepsWhatAnEarlierLightGaveItsOtherMembers) {
  testsupport::NullDeviceScope device;
  C_SceneConf c;
  gpu::Light spot;
  spot.type = gpu::LightType::Spot;
  spot.diffuse = {0.2f, 0.3f, 0.4f, 1.0f};
  spot.ambient = {0.1f, 0.1f, 0.1f, 0.0f};
  spot.position = {1, 2, 3};
  spot.direction = {0, 0, 1};
  spot.attenuation1 = 0.5f;
  spot.theta = 0.3f;
  spot.phi = 0.6f;
  c.SetLight(&spot);
  c.SetLight(nullptr);
  ExpectDefaultLight(c.light);
  EXPECT_FLOAT_EQ(c.light.ambient.r, 0.1f);
  EXPECT_FLOAT_EQ(c.light.position.y, 2.0f);
  EXPECT_FLOAT_EQ(c.light.attenuation1, 0.5f);
  EXPECT_FLOAT_EQ(c.light.phi, 0.6f);
  EXPECT_FLOAT_EQ(c.light.diffuse.a, 1.0f) << "the default sets red, green and blue only";
  gpu::Light onDevice;
  // The device gets the merged light: its position is still the spot light's (1, 2, 3).
  ASSERT_EQ(device.Device()->GetLight(0, &onDevice), gpu::kOk);
  EXPECT_FLOAT_EQ(onDevice.position.z, 3.0f);
}

// The setters keep their values in the object as well as sending them, and Restore sends the kept
// ones again. The light, ambient and fog all differ from the start-up values, so a Restore that
// fell back to the defaults would fail too.
TEST(SceneConf, RestoreBringsBackWhatAPassSwitchedOff) {
  testsupport::NullDeviceScope device;
  gpu::Device* d = device.Device();
  C_SceneConf c;
  gpu::Light map;
  map.type = gpu::LightType::Point;
  map.diffuse = {0.8f, 0.7f, 0.6f, 0.0f};
  map.direction = {0, -1, 0};
  map.range = 500;
  c.SetLight(&map);
  c.SetAmbient(0xFF404850u);
  c.SetFog(0xFF102030u, 10.0f, 25.0f);
  // What the 2D states and a shadow pass leave behind.
  d->SetRenderState(RenderState::Lighting, false);
  // These calls go straight to the device, so the object does not learn of them. Each value
  // differs from the one the object holds, so a state that Restore leaves out fails its check
  // below.
  d->LightEnable(0, false);
  gpu::Light other;
  other.direction = {1, 0, 0};
  d->SetLight(0, other);
  d->SetRenderState(RenderState::Ambient, 0u);
  d->SetRenderState(RenderState::FogEnable, false);
  d->SetRenderState(RenderState::FogColor, 0xFFFFFFFFu);
  d->SetRenderStateF(RenderState::FogStart, 0.0f);
  d->SetRenderStateF(RenderState::FogEnd, 1.0f);
  d->SetRenderState(RenderState::FogVertexMode, gpu::FogMode::None);
  d->SetRenderState(RenderState::FogTableMode, gpu::FogMode::Exp);

  c.Restore();
  EXPECT_EQ(d->GetRenderState(RenderState::Lighting), 1u);
  EXPECT_TRUE(d->IsLightEnabled(0));
  gpu::Light l;
  ASSERT_EQ(d->GetLight(0, &l), gpu::kOk);
  EXPECT_EQ(l.type, gpu::LightType::Point);
  EXPECT_FLOAT_EQ(l.diffuse.g, 0.7f);
  EXPECT_FLOAT_EQ(l.direction.y, -1.0f);
  EXPECT_FLOAT_EQ(l.range, 500.0f);
  EXPECT_EQ(d->GetRenderState(RenderState::Ambient), 0xFF404850u);
  ExpectFogOnDevice(d, 0xFF102030u, 10.0f, 25.0f);
}

// The 2D draw of every scene ends by putting the lighting back: the one lighting state
// is what it reaches.
TEST(SceneConf, TheSceneLightingIsWhatThe2DDrawRestores) {
  // This compares identity, not contents: the global is cast to its base type so that both sides
  // are the same kind of pointer.
  EXPECT_EQ(SceneLight(), static_cast<SceneLightHooks*>(&g_SceneConf));
  C_SceneConf other;  // a second object does not take its place
  EXPECT_EQ(SceneLight(), static_cast<SceneLightHooks*>(&g_SceneConf));
}

// The eye is the light's direction brought to unit length and multiplied by -36, with the target
// at the origin. For (3, 0, -4) the length is 5, the unit direction (0.6, 0, -0.8) and the eye
// (-21.6, 0, 28.8).
TEST(SceneConf, ShadowLightViewStands36UnitsAgainstTheLight) {
  // A zero direction has no length to divide by, so the last case expects the eye that the default
  // direction gives.
  const gpu::Vec3 def = DefaultLightDirection();
  struct Case {
    const char* what;
    gpu::LightType type;
    gpu::Vec3 direction;
    m3d::Vec3 eye;
  } cases[] = {
      {"a point light straight down", gpu::LightType::Point, {0, -2, 0}, {0, 36, 0}},
      {"a spot light, not normalised", gpu::LightType::Spot, {3, 0, -4}, {-21.6f, 0, 28.8f}},
      {"a directional light", gpu::LightType::Directional, {0, 0, 0.5f}, {0, 0, -36}},
      // Map data can give no direction: the default one stands in for it.
      {"no direction", gpu::LightType::Directional, {0, 0, 0}, {-36 * def.x, -36 * def.y, -36 * def.z}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    C_SceneConf conf;
    gpu::Light l;
    l.type = c.type;
    l.direction = c.direction;
    l.position = {5, 5, 5};  // not used
    conf.SetLight(&l);
    // Both start away from the expected results, so a call that wrote nothing could not pass.
    m3d::Vec3 target{9, 9, 9}, eye{9, 9, 9};
    conf.GetShadowLightView(&target, &eye);
    EXPECT_FLOAT_EQ(target.x, 0.0f);
    EXPECT_FLOAT_EQ(target.y, 0.0f);
    EXPECT_FLOAT_EQ(target.z, 0.0f);
    EXPECT_NEAR(eye.x, c.eye.x, 1e-4);
    EXPECT_NEAR(eye.y, c.eye.y, 1e-4);
    EXPECT_NEAR(eye.z, c.eye.z, 1e-4);
  }
  // A light of no known type leaves both as they were.
  C_SceneConf conf;
  // The type is written into the field directly, without going through SetLight. Target and eye
  // start with different values, so copying one into the other would also be noticed.
  conf.light.type = static_cast<gpu::LightType>(0);
  m3d::Vec3 target{9, 9, 9}, eye{7, 7, 7};
  conf.GetShadowLightView(&target, &eye);
  EXPECT_FLOAT_EQ(target.x, 9.0f);
  EXPECT_FLOAT_EQ(eye.z, 7.0f);
}

// ----- fog on the real device

uint32_t Mix(uint32_t fog, uint32_t colour, float f) {
  // Here f is the share of the quad's own colour: 1 is no fog and 0 is all fog. Alpha is fixed at
  // full. For red 0xF0 under fog red 0xC8 with f 0.5, the result is 0.5 * 240 + 0.5 * 200 = 220,
  // or 0xDC.
  uint32_t out = 0xFF000000u;
  for (int shift = 0; shift < 24; shift += 8) {
    const float a = static_cast<float>((colour >> shift) & 0xFF), b = static_cast<float>((fog >> shift) & 0xFF);
    out |= static_cast<uint32_t>(std::lround(f * a + (1 - f) * b)) << shift;
  }
  return out;
}

// Points the global device at the fixture's GL device for the length of a test, because the calls
// on C_SceneConf name no device. The base SetUp has to run first so that dev() has a device to
// give.
class SceneConfFog : public testsupport::GlDeviceTest {
 protected:
  void SetUp() override {
    GlDeviceTest::SetUp();
    saved_ = g_Device;
    g_Device = dev();
  }
  void TearDown() override {
    // The old pointer goes back before the base class tears down, so the global is not left
    // pointing at a device that is going away.
    g_Device = saved_;
    GlDeviceTest::TearDown();
  }
  // The quad is 80 x 60 in a 64 x 48 view, so it covers the whole picture. Its four corners share
  // one z, which gives them the same fog and keeps the colour even across the quad.
  void DrawQuadAt(float z, uint32_t colour) {
    gpu::ColorTexVertex q[4] = {{-40, 30, z, colour, 0, 0}, {40, 30, z, colour, 1, 0},
                                {-40, -30, z, colour, 0, 1}, {40, -30, z, colour, 1, 1}};
    dev()->SetVertexFormat(gpu::Fvf::kColorTex);
    EXPECT_EQ(dev()->DrawPrimitiveUP(gpu::PrimitiveType::TriangleStrip, 2, q, sizeof q[0]), gpu::kOk);
  }
  gpu::Device* saved_ = nullptr;
};

// One object is used for all cases, so each SetFog also has to replace the fog of the case before
// it.
TEST_F(SceneConfFog, LinearFogBlendsTowardsTheFogColourWithDistance) {
  dev()->SetRenderState(RenderState::CullMode, gpu::Cull::None);
  // The projection is orthographic and the test sets no view or world transform, so the z given to
  // the quad is the distance the fog formula uses.
  dev()->SetTransform(gpu::TransformKind::Projection, OrthoLH(64, 48, 0, 100));
  C_SceneConf conf;
  const uint32_t quad = 0xFFF0E0D0u;
  struct Case {
    uint32_t fog;
    float start, end, z;
    bool restoredAfterA2DPass;
  } cases[] = {
      {0xFFC8C8E6u, 1, 30, 15.5f, false},  // the start-up fog, half way
      {0xFF204060u, 10, 25, 5, false},     // nearer than the start: no fog
      {0xFF204060u, 10, 25, 31, false},    // beyond the end: all fog
      {0xFF802010u, 0, 80, 20, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.z);
    conf.SetFog(c.fog, c.start, c.end);
    if (c.restoredAfterA2DPass) {
      dev()->SetRenderState(RenderState::FogEnable, false);
      dev()->SetRenderState(RenderState::FogColor, 0xFF000000u);
      // Fog is off and black at this point, so the expected colour appears only if Restore sends
      // the fog again. Restore also turns lighting on, which is why lighting is switched off after
      // it and not before the loop.
      conf.Restore();
    }
    // Vertex colours as they are: the lighting is not what is measured here.
    dev()->SetRenderState(RenderState::Lighting, false);
    dev()->Clear(gpu::ClearFlags::Target | gpu::ClearFlags::ZBuffer, 0xFF000000, 1, 0);
    DrawQuadAt(c.z, quad);
    // The four cases give (30 - 15.5) / 29 = 0.5, then 20 / 15 = 1.33 held to 1, then -6 / 15 =
    // -0.4 held to 0, and last 60 / 80 = 0.75.
    const float f = std::fmin(std::fmax((c.end - c.z) / (c.end - c.start), 0.0f), 1.0f);
    // The middle pixel is well inside the quad, and the tolerance of 2 allows for rounding on the
    // device.
    EXPECT_ARGB_NEAR(Pixel(32, 24), Mix(c.fog, quad, f), 2);
  }
}

}  // namespace
