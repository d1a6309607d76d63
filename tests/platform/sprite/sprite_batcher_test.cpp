// The sprite batcher on the recording device: the states a batch sets and gives back, runs
// of one texture, and quads drawn directly on the device inside a batch.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/gpu/null_device.h"
#include "platform/sprite/sprite.h"
#include "support/texture_fixture.h"

namespace {

using gpu::RenderState;
using gpu::SamplerState;
using gpu::StageState;
using textest::TextureTest;

// Scales the three axes by s and moves x by s * 10; the fourth row holds the translation. Another
// s gives another matrix, so world, view and projection cannot be mistaken for each other when
// they are read back.
gpu::Matrix Scaled(float s) {
  gpu::Matrix m = gpu::Matrix::Identity();
  m(0, 0) = m(1, 1) = m(2, 2) = s;
  m(3, 0) = s * 10;
  return m;
}

// Compares bits, without tolerance: a matrix given back has to be the stored one, not one worked
// out again with rounding.
bool Same(const gpu::Matrix& a, const gpu::Matrix& b) { return std::memcmp(a.m, b.m, sizeof a.m) == 0; }

// Adds two textures to the base fixture and a helper that puts the device into a state unlike a
// batch's own. The textures have the same white content, because the tests tell them apart by
// pointer and never by picture. They are created after the base set-up and released before its
// tear-down.
class SpriteBatcherTest : public TextureTest {
 protected:
  void SetUp() override {
    TextureTest::SetUp();
    // Sixteen texels for a 4 x 4 picture; the 16 passed with them below is the row pitch in bytes,
    // four texels of four bytes.
    std::vector<uint32_t> px(16, 0xFFFFFFFF);
    ASSERT_EQ(gpu::CreateTextureFromArgb(g_Device, 4, 4, 1, px.data(), 16, &a_), gpu::kOk);
    ASSERT_EQ(gpu::CreateTextureFromArgb(g_Device, 4, 4, 1, px.data(), 16, &b_), gpu::kOk);
  }
  void TearDown() override {
    a_->Release();
    b_->Release();
    TextureTest::TearDown();
  }
  // What the scene's 3D code leaves on the device: far from what the batch sets.
  void SetSceneStates() {
    gpu::Device* d = g_Device;
    d->SetRenderState(RenderState::AlphaBlendEnable, false);
    d->SetRenderState(RenderState::SrcBlend, gpu::BlendMode::One);
    d->SetRenderState(RenderState::DestBlend, gpu::BlendMode::Zero);
    d->SetRenderState(RenderState::AlphaTestEnable, true);
    // Together with GreaterEqual this would drop pixels with an alpha below 250, so a batch that
    // kept the scene's test would lose its translucent parts.
    d->SetRenderState(RenderState::AlphaRef, 250u);
    d->SetRenderState(RenderState::AlphaFunc, gpu::CompareFunc::GreaterEqual);
    d->SetRenderState(RenderState::CullMode, gpu::Cull::Clockwise);
    d->SetRenderState(RenderState::Lighting, true);
    d->SetRenderState(RenderState::FogEnable, true);
    d->SetTextureStageState(0, StageState::ColorOp, gpu::TextureOp::SelectArg2);
    d->SetTextureStageState(0, StageState::AlphaOp, gpu::TextureOp::SelectArg1);
    d->SetTextureStageState(0, StageState::TextureTransformFlags, gpu::TextureTransform::Count2);
    d->SetTextureStageState(1, StageState::ColorOp, gpu::TextureOp::Add);
    d->SetSamplerState(0, SamplerState::AddressU, gpu::TextureAddress::Wrap);
    d->SetSamplerState(0, SamplerState::MagFilter, gpu::TextureFilter::Point);
    d->SetTransform(gpu::TransformKind::World, Scaled(2));
    d->SetTransform(gpu::TransformKind::View, Scaled(3));
    d->SetTransform(gpu::TransformKind::Projection, Scaled(4));
    d->SetVertexFormat(gpu::Fvf::kNormalTex);
    // The tests draw the other texture, so finding this one bound after a batch shows that the
    // binding was put back.
    d->SetTexture(0, b_);
  }
  // Asks the device and not the batcher, so the checks see what a draw would really use.
  uint32_t R(RenderState s) const { return g_Device->GetRenderState(s); }
  gpu::Matrix T(gpu::TransformKind k) const {
    gpu::Matrix m;
    g_Device->GetTransform(k, &m);
    return m;
  }

  gpu::Texture* a_ = nullptr;
  gpu::Texture* b_ = nullptr;
};

template <class E>
uint32_t U(E e) {
  // The getters return plain 32-bit values, and scoped enumerators do not convert to them by
  // themselves.
  return static_cast<uint32_t>(e);
}

TEST_F(SpriteBatcherTest, ABatchSetsThePictureStatesAndGivesTheSceneItsOwnBack) {
  SetSceneStates();
  // A known size that is not square, so that a projection mixing up width and height would fail
  // the corner checks below.
  gpu::Viewport vp{0, 0, 640, 360, 0, 1};
  g_Device->SetViewport(vp);
  ASSERT_EQ(g_Sprite->Begin(gpu::SpriteFlags::AlphaBlend), gpu::kOk);
  // One row for each render state: its value inside the batch and after it. The last column
  // repeats what SetSceneStates wrote. AlphaTestEnable is on in both, while its reference and
  // function change: greater than 0 inside the batch drops just the fully transparent pixels.
  struct Want {
    RenderState s;
    uint32_t during, after;
  } states[] = {
      {RenderState::AlphaBlendEnable, 1, 0},
      {RenderState::SrcBlend, U(gpu::BlendMode::SrcAlpha), U(gpu::BlendMode::One)},
      {RenderState::DestBlend, U(gpu::BlendMode::InvSrcAlpha), U(gpu::BlendMode::Zero)},
      {RenderState::AlphaTestEnable, 1, 1},
      {RenderState::AlphaRef, 0, 250},
      {RenderState::AlphaFunc, U(gpu::CompareFunc::Greater), U(gpu::CompareFunc::GreaterEqual)},
      {RenderState::CullMode, U(gpu::Cull::None), U(gpu::Cull::Clockwise)},
      {RenderState::Lighting, 0, 1},
      {RenderState::FogEnable, 0, 1},
  };
  for (const Want& w : states) EXPECT_EQ(R(w.s), w.during) << static_cast<int>(w.s);
  EXPECT_EQ(g_Device->GetTextureStageState(0, StageState::ColorOp), U(gpu::TextureOp::Modulate));
  EXPECT_EQ(g_Device->GetTextureStageState(0, StageState::AlphaOp), U(gpu::TextureOp::Modulate));
  EXPECT_EQ(g_Device->GetTextureStageState(0, StageState::TextureTransformFlags), 0u);
  EXPECT_EQ(g_Device->GetTextureStageState(1, StageState::ColorOp), U(gpu::TextureOp::Disable));
  EXPECT_EQ(g_Device->GetSamplerState(0, SamplerState::AddressU), U(gpu::TextureAddress::Clamp));
  EXPECT_EQ(g_Device->GetSamplerState(0, SamplerState::MagFilter), U(gpu::TextureFilter::Linear));
  // Screen space: world and view identity, the projection maps pixels of the viewport.
  EXPECT_TRUE(Same(T(gpu::TransformKind::World), gpu::Matrix::Identity()));
  EXPECT_TRUE(Same(T(gpu::TransformKind::View), gpu::Matrix::Identity()));
  gpu::Matrix p = T(gpu::TransformKind::Projection);
  // Pixel x maps to x * p(0, 0) + p(3, 0), so the edges 0 and 640 landing on -1 and 1 mean a scale
  // of 2 / 640 and an offset of -1. In y the scale is negative, -2 / 360 with an offset of 1,
  // because pixel rows count downwards and clip space upwards.
  EXPECT_FLOAT_EQ(0 * p(0, 0) + p(3, 0), -1.0f);
  EXPECT_FLOAT_EQ(640 * p(0, 0) + p(3, 0), 1.0f);
  EXPECT_FLOAT_EQ(0 * p(1, 1) + p(3, 1), 1.0f);
  EXPECT_FLOAT_EQ(360 * p(1, 1) + p(3, 1), -1.0f);
  EXPECT_FLOAT_EQ(p(2, 2), 1.0f);

  // A real draw comes between the two sets of checks, so texture, vertex format and states have
  // been used, not merely set, before End restores them.
  g_Sprite->Draw(a_, nullptr, nullptr, nullptr, 0xFFFFFFFF);
  ASSERT_EQ(g_Sprite->End(), gpu::kOk);
  for (const Want& w : states) EXPECT_EQ(R(w.s), w.after) << static_cast<int>(w.s);
  EXPECT_EQ(g_Device->GetTextureStageState(0, StageState::ColorOp), U(gpu::TextureOp::SelectArg2));
  EXPECT_EQ(g_Device->GetTextureStageState(0, StageState::TextureTransformFlags), U(gpu::TextureTransform::Count2));
  EXPECT_EQ(g_Device->GetTextureStageState(1, StageState::ColorOp), U(gpu::TextureOp::Add));
  EXPECT_EQ(g_Device->GetSamplerState(0, SamplerState::AddressU), U(gpu::TextureAddress::Wrap));
  EXPECT_EQ(g_Device->GetSamplerState(0, SamplerState::MagFilter), U(gpu::TextureFilter::Point));
  EXPECT_TRUE(Same(T(gpu::TransformKind::World), Scaled(2)));
  EXPECT_TRUE(Same(T(gpu::TransformKind::View), Scaled(3)));
  EXPECT_TRUE(Same(T(gpu::TransformKind::Projection), Scaled(4)));
  EXPECT_EQ(g_Device->GetVertexFormat(), gpu::Fvf::kNormalTex);
  EXPECT_EQ(g_Device->GetTexture(0), b_);
}

TEST_F(SpriteBatcherTest, FlagsChooseBlendingAndWhetherStatesComeBack) {
  struct Case {
    uint32_t flags;
    uint32_t blendDuring, testDuring;  // alpha blending and alpha test inside the batch
    bool restored;
  } cases[] = {
      {gpu::SpriteFlags::AlphaBlend, 1, 1, true},
      {0, 0, 0, true},  // opaque pictures: every texel drawn
      {gpu::SpriteFlags::AlphaBlend | gpu::SpriteFlags::DontSaveState, 1, 1, false},
  };
  for (const Case& c : cases) {
    // Set anew for each case, so that no case depends on what the batch before it left on the
    // device.
    SetSceneStates();
    ASSERT_EQ(g_Sprite->Begin(c.flags), gpu::kOk);
    EXPECT_EQ(R(RenderState::AlphaBlendEnable), c.blendDuring) << c.flags;
    EXPECT_EQ(R(RenderState::AlphaTestEnable), c.testDuring) << c.flags;
    ASSERT_EQ(g_Sprite->End(), gpu::kOk);
    // Lighting and the view matrix stand for the whole saved state. The scene has lighting on and
    // a batch turns it off, so 1 after End means restored and 0 means the batch's own value
    // stayed, as DontSaveState asks.
    EXPECT_EQ(R(RenderState::Lighting), c.restored ? 1u : 0u) << c.flags;
    EXPECT_EQ(Same(T(gpu::TransformKind::View), Scaled(3)), c.restored) << c.flags;
  }
  // Nesting and unmatched ends are refused.
  ASSERT_EQ(g_Sprite->Begin(0), gpu::kOk);
  EXPECT_EQ(g_Sprite->Begin(0), gpu::kInvalidCall);
  // The refused second Begin leaves the first batch open, so one End still succeeds and the next
  // has nothing to close.
  EXPECT_EQ(g_Sprite->End(), gpu::kOk);
  EXPECT_EQ(g_Sprite->End(), gpu::kInvalidCall);
  EXPECT_EQ(g_Sprite->Draw(a_, nullptr, nullptr, nullptr, 0xFFFFFFFF), gpu::kInvalidCall);
  EXPECT_EQ(g_Sprite->Flush(), gpu::kInvalidCall);
}

TEST_F(SpriteBatcherTest, RunsOfOneTextureGoOutAsOneDraw) {
  ASSERT_EQ(g_Sprite->Begin(gpu::SpriteFlags::AlphaBlend), gpu::kOk);
  Null()->ClearCalls();
  // Three runs: three quads, two and one, at two triangles a quad, which gives the 6, 4 and 2
  // expected below. The last run is not merged with the first although the texture is the same,
  // since that would change which picture lies on top.
  gpu::Texture* order[] = {a_, a_, a_, b_, b_, a_};
  for (gpu::Texture* t : order) EXPECT_EQ(g_Sprite->Draw(t, nullptr, nullptr, nullptr, 0xFFFFFFFF), gpu::kOk);
  // A null texture is refused without touching the queue, so the count after it is still the
  // single quad of the last run.
  EXPECT_EQ(g_Sprite->Draw(nullptr, nullptr, nullptr, nullptr, 0xFFFFFFFF), gpu::kInvalidArg);
  EXPECT_EQ(g_Sprite->PendingQuads(), 1u);  // the last run is still queued
  ASSERT_EQ(g_Sprite->End(), gpu::kOk);
  std::vector<std::string> draws;
  for (const std::string& line : Null()->Calls())
    if (line.rfind("DrawPrimitiveUP", 0) == 0) draws.push_back(line);
  EXPECT_EQ(draws, (std::vector<std::string>{"DrawPrimitiveUP TriangleList 6", "DrawPrimitiveUP TriangleList 4",
                                             "DrawPrimitiveUP TriangleList 2"}));
}

// The 2D code draws quads of its own (another vertex format, its own texture) between the
// sprites of one batch; the sprites after them must still be read as screen vertices.
TEST_F(SpriteBatcherTest, DirectDrawsInsideABatchLeaveTheNextRunIntact) {
  gpu::VertexBuffer* vb = nullptr;
  // Room for the four vertices of one strip. They are never filled, as the test looks at the
  // recorded calls and not at pixels.
  ASSERT_EQ(g_Device->CreateVertexBuffer(4 * sizeof(gpu::ColorTexVertex), 0, gpu::Pool::Managed, &vb), gpu::kOk);
  ASSERT_EQ(g_Sprite->Begin(gpu::SpriteFlags::AlphaBlend), gpu::kOk);
  g_Sprite->Draw(a_, nullptr, nullptr, nullptr, 0xFFFFFFFF);
  // Sends the queued sprite out before the direct draw; left in the queue it would be drawn after
  // that quad and so on top of it.
  g_Sprite->Flush();
  g_Device->SetVertexFormat(gpu::Fvf::kColorTex);
  g_Device->SetTexture(0, b_);
  g_Device->SetStreamSource(vb, 0, sizeof(gpu::ColorTexVertex));
  g_Device->DrawPrimitive(gpu::PrimitiveType::TriangleStrip, 0, 2);
  // Forgets the calls up to here, so a format or texture set found below can come only from the
  // sprite drawn after the direct quad.
  Null()->ClearCalls();
  g_Sprite->Draw(a_, nullptr, nullptr, nullptr, 0xFFFFFFFF);
  ASSERT_EQ(g_Sprite->End(), gpu::kOk);
  // Before the run goes out: the screen format and the run's texture again.
  const auto& calls = Null()->Calls();
  auto draw = std::find(calls.begin(), calls.end(), "DrawPrimitiveUP TriangleList 2");
  ASSERT_NE(draw, calls.end());
  std::string lastFormat, lastTexture;
  // Later calls overwrite earlier ones, so what remains at the draw is the format and the texture
  // actually in force for it.
  for (auto it = calls.begin(); it != draw; ++it) {
    if (it->rfind("SetVertexFormat", 0) == 0) lastFormat = *it;
    if (it->rfind("SetTexture 0", 0) == 0) lastTexture = *it;
  }
  char want[32];
  std::snprintf(want, sizeof want, "SetVertexFormat 0x%08x", gpu::Fvf::kScreen);
  EXPECT_EQ(lastFormat, want);
  EXPECT_FALSE(lastTexture.empty());
  vb->Release();
}

TEST_F(SpriteBatcherTest, DeviceLossEndsAnOpenBatch) {
  SetSceneStates();
  ASSERT_EQ(g_Sprite->Begin(gpu::SpriteFlags::AlphaBlend), gpu::kOk);
  g_Sprite->Draw(a_, nullptr, nullptr, nullptr, 0xFFFFFFFF);
  // Takes the place of End: the batch is closed and the scene's states return, which the lighting
  // check shows. The next Begin must then succeed and not be refused as nested.
  g_Sprite->OnLostDevice();
  EXPECT_FALSE(g_Sprite->InBatch());
  EXPECT_EQ(R(RenderState::Lighting), 1u);
  EXPECT_EQ(g_Sprite->Begin(gpu::SpriteFlags::AlphaBlend), gpu::kOk);
  g_Sprite->End();
}

// A texture whose only reference left is its binding (its owner gave it back after its last
// draw) survives a batch that draws other pictures, and is bound again at the batch's end.
TEST_F(SpriteBatcherTest, ATextureHeldOnlyByItsBindingComesBackAfterTheBatch) {
  std::vector<uint32_t> px(16, 0xFF00FF00);
  gpu::Texture* orphan = nullptr;
  ASSERT_EQ(gpu::CreateTextureFromArgb(g_Device, 4, 4, 1, px.data(), 16, &orphan), gpu::kOk);
  g_Device->SetTexture(0, orphan);
  // Gives up the test's own reference, so from here the pointer is valid only as long as the
  // device's binding, or whoever takes over from it, holds the texture.
  orphan->Release();
  ASSERT_EQ(g_Sprite->Begin(gpu::SpriteFlags::AlphaBlend), gpu::kOk);
  // Drawing another picture replaces that binding. Unless a reference is held for the length of
  // the batch, the texture would be destroyed here and End would bind a dead pointer.
  g_Sprite->Draw(a_, nullptr, nullptr, nullptr, 0xFFFFFFFF);
  g_Sprite->Flush();
  g_Sprite->End();
  ASSERT_EQ(g_Device->GetTexture(0), orphan);
  gpu::SurfaceDesc desc{};
  // Equal pointers do not prove that the object is alive, so it is also used: its description must
  // still give the width it was made with.
  EXPECT_EQ(orphan->GetLevelDesc(0, &desc), gpu::kOk);
  EXPECT_EQ(desc.width, 4u);
  // Unbinding drops the last reference. There is no Release here because the test gave its own
  // back above, and a second one would be one too many.
  g_Device->SetTexture(0, nullptr);
}

}  // namespace
