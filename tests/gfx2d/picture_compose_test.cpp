// Composed pictures and patch fades. The blend arithmetic runs on the real OpenGL device
// (software rasteriser, offscreen window), whose textures are locked through a read-back
// and an upload, against values worked out by hand; what is held and given back (the
// private copy of a cached picture, the textures of a restarted fade, a texture that
// cannot be made) is checked on the null device.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/render_device.h"
#include "gfx2d/base_chara_layer.h"
#include "gfx2d/layer_2d_target.h"
#include "layer_fixture.h"
#include "platform/gpu/null_device.h"
#include "platform/sprite/sprite.h"
#include "support/texture_fixture.h"

namespace {

using textest::TexelsOf;

class ComposeGl : public layertest::LayerGlTest {
 protected:
  std::vector<uint32_t> PageTexels(C_BaseLayer* l, int back = 0) { return TexelsOf(l->Page(back)->texture); }
};

// Page 4 x 2 whose right half (columns 2 and 3) takes a 2 x 2 patch. Each case is one
// backup texel under one overlay texel.
struct PatchCase {
  const char* what;
  uint32_t backup, overlay;
  uint32_t at1, atHalf, at0;  // the page texel after a step at progress 1, 0.5 and 0
};
const PatchCase kPatchCases[] = {
    // 255 over 0 at full alpha stops one short of the overlay.
    {"opaque red over opaque black", 0xFF000000, 0xFFFF0000, 0xFFFE0000, 0xFF7E0000, 0xFF000000},
    // The shift floors: 255 down by half gives 127, 0 up by half gives 127 too.
    {"black at alpha 128 over white", 0xFFFFFFFF, 0x80000000, 0xFF7F7F7F, 0xFFBFBFBF, 0xFFFFFFFF},
    {"white at alpha 128 over black", 0xFF000000, 0x80FFFFFF, 0xFF7F7F7F, 0xFF3F3F3F, 0xFF000000},
    // 200 + 100 saturates at 255; at half progress 200 + 50 does not.
    {"alpha 100 over alpha 200", 0xC8204060, 0x64FFFFFF, 0xFF778A9E, 0xFA4B657F, 0xC8204060},
};

TEST_F(ComposeGl, PatchFadeStepsBlendFromTheSavedTexelsAtEachProgress) {
  const PatchCase* c = kPatchCases;
  WritePicturePixels("page.png", 4, 2,
                     {0xFF102030, 0xFF405060, c[0].backup, c[1].backup, 0xFF708090, 0xFFA0B0C0, c[2].backup,
                      c[3].backup});
  WritePicturePixels("face.png", 2, 2, {c[0].overlay, c[1].overlay, c[2].overlay, c[3].overlay});
  C_BaseCharaLayer* l = MakeLayer("page.png", 0, 0);
  l->StartPatchFade("face.png", 2, 0, 1000, 0);
  ASSERT_EQ(l->Front()->patchRunning, 1);
  EXPECT_EQ(l->Front()->patchLeft, 2);
  EXPECT_EQ(l->Front()->patchTop, 0);
  const size_t at[4] = {2, 3, 6, 7};
  // Out of order on purpose: each step starts from the saved texels, so nothing of an
  // earlier step shows in a later one.
  for (float progress : {0.5f, 1.0f, 0.0f, 0.5f}) {
    SCOPED_TRACE(progress);
    l->PatchFadeStep(progress, 0);
    const std::vector<uint32_t> t = PageTexels(l);
    ASSERT_EQ(t.size(), 8u);
    for (int i = 0; i < 4; ++i) {
      const uint32_t want = progress == 1.0f ? c[i].at1 : progress == 0.0f ? c[i].at0 : c[i].atHalf;
      EXPECT_EQ(t[at[i]], want) << c[i].what;
    }
    // Outside the rectangle nothing changes.
    EXPECT_EQ(t[0], 0xFF102030u);
    EXPECT_EQ(t[5], 0xFFA0B0C0u);
  }
}

// Where the saved texel is transparent, a step whose overlay alpha comes to 0 writes
// nothing: what an earlier step put there stays; with a transparent overlay too, the
// texel is never touched.
TEST_F(ComposeGl, PatchFadeLeavesTexelsWithNothingToBlend) {
  WritePicturePixels("page.png", 2, 1, {0x00336699, 0x00445566});
  WritePicturePixels("face.png", 2, 1, {0xFFFF0000, 0x00FFFFFF});
  C_BaseCharaLayer* l = MakeLayer("page.png", 0, 0);
  l->StartPatchFade("face.png", 0, 0, 1000, 0);
  l->PatchFadeStep(1.0f, 0);
  EXPECT_EQ(PageTexels(l), (std::vector<uint32_t>{0xFFFE0000, 0x00445566}));
  l->PatchFadeStep(0.0f, 0);
  EXPECT_EQ(PageTexels(l), (std::vector<uint32_t>{0xFFFE0000, 0x00445566}));
}

// The fade runs on the clock; at its end the last step is the full patch, the copies go
// and the blended texels stay. Another layer showing the same picture, and the cache's
// copy of it, keep the picture as it was: the fade works on a copy of the page's own.
TEST_F(ComposeGl, APatchFadeChangesOnlyItsOwnPage) {
  WritePicture("page.png", 4, 4, 0xFF000000);
  WritePicture("face.png", 2, 2, 0xFFFF0000);
  C_BaseCharaLayer* fading = MakeLayer("page.png", 0, 0);
  C_BaseCharaLayer* other = MakeLayer("page.png", 0, 0);
  gpu::Texture* cached = other->Front()->texture;
  ASSERT_EQ(fading->Front()->texture, cached);
  ASSERT_EQ(g_TextureFact->RefCount("page.png"), 2);

  g_NowMs = 5000;
  fading->StartPatchFade("face.png", 1, 1, 400, 0);
  LayerPage* p = fading->Front();
  ASSERT_EQ(p->patchRunning, 1);
  EXPECT_NE(p->texture, cached);
  EXPECT_EQ(p->fromTextureCache, 0);
  EXPECT_STREQ(p->name, "page.png");  // the name stays: the same-picture tests read it
  EXPECT_EQ(g_TextureFact->RefCount("page.png"), 1);
  EXPECT_EQ(p->Size().imageWidth, 4);

  fading->Tick();  // takes the clock
  g_NowMs += 200;
  fading->Tick();
  EXPECT_EQ(PageTexels(fading)[5], 0xFF7E0000u);  // half way: alpha 127
  g_NowMs += 200;
  fading->Tick();
  EXPECT_EQ(p->patchRunning, 0);
  EXPECT_EQ(p->patchOverlay, nullptr);
  EXPECT_EQ(p->patchBackup, nullptr);
  const std::vector<uint32_t> t = PageTexels(fading);
  EXPECT_EQ(t[5], 0xFFFE0000u);
  EXPECT_EQ(t[10], 0xFFFE0000u);
  EXPECT_EQ(t[0], 0xFF000000u);
  for (uint32_t v : TexelsOf(cached)) ASSERT_EQ(v, 0xFF000000u);

  // Drawn, the two layers differ where the patch is: the fading one shows it, the other
  // the picture as it came.
  g_Sprite = new gpu::Sprite(g_Device);
  CreateQuadVertexBuffer();
  fading->Front()->x = -16;
  other->Front()->x = 16;
  fading->Front()->scaleX = fading->Front()->scaleY = 4;
  other->Front()->scaleX = other->Front()->scaleY = 4;
  g_Device->SetRenderState(gpu::RenderState::Lighting, false);
  g_Device->SetRenderState(gpu::RenderState::AlphaBlendEnable, true);
  g_Device->Clear(gpu::ClearFlags::Target | gpu::ClearFlags::ZBuffer, 0xFF0000FF, 1.0f, 0);
  g_Device->BeginScene();
  Begin2D(0, 1);
  g_Sprite->Begin(gpu::SpriteFlags::AlphaBlend);
  fading->DrawQuad();
  other->DrawQuad();
  g_Sprite->End();
  g_Device->EndScene();
  auto pixel = [](int x, int y) {
    uint32_t v = 0;
    gpu::Rect r{x, y, x + 1, y + 1};
    EXPECT_EQ(g_Device->ReadPixels(nullptr, &r, &v, 4), gpu::kOk);
    return v | 0xFF000000u;
  };
  // Texel (1, 1) to (2, 2) of each 16 x 16 picture: the centre of the picture.
  EXPECT_ARGB_NEAR(pixel(kW / 2 - 16, kH / 2), 0xFFFE0000u, 2);
  EXPECT_ARGB_NEAR(pixel(kW / 2 + 16, kH / 2), 0xFF000000u, 2);
  ReleaseQuadVertexBuffer();
  delete g_Sprite;
  g_Sprite = nullptr;

  // The copy is the page's own: given back, the cache keeps its one other holder.
  fading->ReleaseTexture(0);
  EXPECT_EQ(g_TextureFact->RefCount("page.png"), 1);
  EXPECT_EQ(other->Front()->texture, cached);
}

// The patch must lie inside the page picture: ending exactly on the right or bottom edge
// is accepted, a pixel further (or before the left or top edge) is refused.
TEST_F(ComposeGl, APatchOutsideThePagePictureStartsNothing) {
  WritePicture("page.png", 4, 4, 0xFF000000);
  WritePicture("face.png", 2, 2, 0xFFFF0000);
  struct Case {
    int x, y;
    bool starts;
  } cases[] = {{2, 2, true}, {3, 2, false}, {2, 3, false}, {-1, 0, false}, {0, -1, false}, {0, 0, true}};
  for (const Case& c : cases) {
    C_BaseCharaLayer* l = MakeLayer("page.png", 0, 0);
    l->StartPatchFade("face.png", c.x, c.y, 100, 0);
    EXPECT_EQ(l->Front()->patchRunning, c.starts ? 1 : 0) << c.x << "," << c.y;
    // A refused fade leaves the cached picture in place.
    if (!c.starts) EXPECT_EQ(l->Front()->fromTextureCache, 1);
  }
  C_BaseCharaLayer* l = MakeLayer("page.png", 0, 0);
  l->StartPatchFade("missing.png", 0, 0, 100, 0);
  EXPECT_EQ(l->Front()->patchRunning, 0);
}

// A base with an overlay at its own alpha: the arithmetic of the patch fade at full
// progress, alpha the saturated sum.
TEST_F(ComposeGl, ComposePictureBlendsTheOverlayIntoTheBase) {
  WritePicturePixels("base.png", 3, 2,
                     {0xFF000000, 0xFFFFFFFF, 0xFF000000, 0xC8204060, 0x00000000, 0xFF123456});
  WritePicturePixels("over.png", 2, 2, {0x80000000, 0x80FFFFFF, 0x64FFFFFF, 0x00ABCDEF});
  C_BaseCharaLayer* l = MakeLayer(nullptr, 0, 0);
  std::strcpy(l->Front()->name, "base.png");  // the caller names the page
  l->ComposePicture("base.png", "over.png", 1, 0, 0);
  LayerPage* p = l->Front();
  ASSERT_NE(p->texture, nullptr);
  EXPECT_EQ(p->fromTextureCache, 0);
  EXPECT_STREQ(p->name, "base.png");
  // A 3 x 2 picture keeps its size: the texels are the pixels.
  EXPECT_EQ(PageTexels(l), (std::vector<uint32_t>{0xFF000000, 0xFF7F7F7F, 0xFF7F7F7F, 0xC8204060, 0x64636363,
                                                  0xFF123456}));
  EXPECT_EQ(p->Size().textureWidth, 3);
  EXPECT_EQ(p->Size().imageHeight, 2);
  EXPECT_FLOAT_EQ(p->Size().uExtent, 1.0f);
  EXPECT_EQ(p->width, 3);
  EXPECT_EQ(p->texelRect[2], 3);
  EXPECT_EQ(p->imageRect[3], 2);
}

// Parts blend in list order over the base. Where part and base are both transparent the
// colour comes from the part's first neighbour that shows and is not pure white (above,
// below, left, right), and the alpha stays 0.
TEST_F(ComposeGl, ComposePicturePartsBlendsPartsAndBorrowsEdgeColours) {
  const uint32_t R = 0xFFFF0000, B = 0xFF0000FF, W = 0xFFFFFFFF, T = 0x00000000, G = 0xFF00FF00;
  WritePicturePixels("base.png", 4, 4, std::vector<uint32_t>(16, 0x00000000));
  // 3 x 2 part: the transparent texel (1, 1) has red above and blue to its left.
  WritePicturePixels("red_above.png", 3, 2, {T, R, T, B, T, T});
  // The same with white above: white does not lend, so blue (left) does.
  WritePicturePixels("white_above.png", 3, 2, {T, W, T, B, T, T});
  // Partly outside the base: skipped whole.
  WritePicturePixels("outside.png", 2, 2, {G, G, G, G});
  // Over the first part's top row: later parts blend over earlier ones.
  WritePicturePixels("late.png", 1, 1, {0x80FFFFFF});
  C_BaseCharaLayer* l = MakeLayer(nullptr, 0, 0);
  const float v = l->ComposePictureParts("base.png", {"red_above.png", "white_above.png", "outside.png", "late.png"},
                                         {{0, 0}, {0, 2}, {3, 3}, {1, 0}}, 0);
  EXPECT_FLOAT_EQ(v, 1.0f);
  const std::vector<uint32_t> t = PageTexels(l);
  ASSERT_EQ(t.size(), 16u);
  EXPECT_EQ(t[1], 0xFFFE7F7Fu);             // half white over the red part, alpha saturated
  EXPECT_EQ(t[4 + 1], 0x00FF0000u);          // (1, 1): red from above, still transparent
  EXPECT_EQ(t[3 * 4 + 1], 0x000000FFu);      // (1, 3): white above is passed over, blue from the left
  EXPECT_EQ(t[4 + 0], 0xFF0000FEu);          // opaque blue over transparent black: 254
  EXPECT_EQ(t[3 * 4 + 3], 0x00000000u);      // the green part never came
  EXPECT_EQ(t[2 * 4 + 3], 0x00000000u);
}

// ---- holding and giving back, on the null device ----

// A device whose managed textures (the pages' own pictures) cannot be made.
class RefusingDevice : public gpu::NullDevice {
 public:
  using gpu::NullDevice::NullDevice;
  bool refuseManaged = false;
  gpu::Result CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, gpu::Format format,
                            gpu::Pool pool, gpu::Texture** out) override {
    if (refuseManaged && pool == gpu::Pool::Managed) {
      *out = nullptr;
      return gpu::kOutOfMemory;
    }
    return gpu::NullDevice::CreateTexture(width, height, levels, usage, format, pool, out);
  }
};

class ComposeHolding : public layertest::LayerTest {
 protected:
  void SetUp() override {
    gpu::PresentParams params;
    params.backBufferWidth = 1280;
    params.backBufferHeight = 720;
    device_ = new RefusingDevice(params);
    saved_ = g_Device;
    g_Device = device_;
    LayerTest::SetUp();
    WritePicture("base.png", 8, 8, 0xFF000000);
    WritePicture("over.png", 4, 4, 0xFFFF0000);
    WritePicture("other.png", 4, 4, 0xFF00FF00);
  }
  void TearDown() override {
    LayerTest::TearDown();
    g_Device = saved_;
    device_->Release();
  }
  // Holds one more reference to t; true when giving it back destroys it, i.e. nobody
  // else holds it any more.
  static bool OnlyMine(gpu::Texture* t) { return t && t->Release() == 0; }

  RefusingDevice* device_ = nullptr;
  gpu::Device* saved_ = nullptr;
};

TEST_F(ComposeHolding, ComposingAgainGivesBackThePictureThePageHeld) {
  struct Step {
    const char* what;
    void (*compose)(C_BaseLayer*);
  } steps[] = {
      {"compose", [](C_BaseLayer* l) { l->ComposePicture("base.png", "over.png", 0, 0, 0); }},
      {"compose parts", [](C_BaseLayer* l) { l->ComposePictureParts("base.png", {"over.png"}, {{2, 2}}, 0); }},
      {"compose with another overlay", [](C_BaseLayer* l) { l->ComposePicture("base.png", "other.png", 4, 4, 0); }},
  };
  C_BaseCharaLayer* l = MakeLayer(nullptr, 0, 0);
  l->ComposePicture("base.png", "over.png", 0, 0, 0);
  for (const Step& s : steps) {
    gpu::Texture* before = l->Front()->texture;
    ASSERT_NE(before, nullptr) << s.what;
    before->AddRef();
    s.compose(l);
    EXPECT_NE(l->Front()->texture, before) << s.what;
    EXPECT_TRUE(OnlyMine(before)) << s.what << ": the old picture is still held";
  }
  // A cached picture given up for a composed one goes back to the cache.
  C_BaseCharaLayer* cached = MakeLayer("base.png", 0, 0);
  ASSERT_EQ(g_TextureFact->RefCount("base.png"), 1);
  std::strcpy(cached->Front()->name, "renamed.png");  // the caller may have named it already
  cached->ComposePicture("base.png", "over.png", 0, 0, 0);
  EXPECT_EQ(g_TextureFact->RefCount("base.png"), 0);
  EXPECT_EQ(cached->Front()->fromTextureCache, 0);
}

TEST_F(ComposeHolding, AComposedTextureThatCannotBeMadeLeavesThePageAsItWas) {
  C_BaseCharaLayer* l = MakeLayer("other.png", 0, 0);
  gpu::Texture* shown = l->Front()->texture;
  device_->refuseManaged = true;
  l->ComposePicture("base.png", "over.png", 0, 0, 0);
  EXPECT_EQ(l->ComposePictureParts("base.png", {"over.png"}, {{0, 0}}, 0), 1.0f);
  device_->refuseManaged = false;
  EXPECT_EQ(l->Front()->texture, shown);
  EXPECT_EQ(l->Front()->fromTextureCache, 1);
  EXPECT_STREQ(l->Front()->name, "other.png");
  EXPECT_EQ(l->Front()->width, 4);
  EXPECT_EQ(g_TextureFact->RefCount("other.png"), 1);

  // Nor do a missing picture, an overlay outside the base, or a missing base of parts.
  l->ComposePicture("base.png", "missing.png", 0, 0, 0);
  l->ComposePicture("missing.png", "over.png", 0, 0, 0);
  l->ComposePicture("base.png", "over.png", 5, 0, 0);
  EXPECT_EQ(l->ComposePictureParts("missing.png", {"over.png"}, {{0, 0}}, 0), 1.0f);
  EXPECT_EQ(l->Front()->texture, shown);
  // Ending exactly on the edge is accepted.
  l->ComposePicture("base.png", "over.png", 4, 4, 0);
  EXPECT_NE(l->Front()->texture, shown);
  EXPECT_EQ(g_TextureFact->RefCount("other.png"), 0);
}

TEST_F(ComposeHolding, RestartingAPatchFadeFreesTheRunningOnesTextures) {
  C_BaseCharaLayer* l = MakeLayer("base.png", 0, 0);
  l->StartPatchFade("over.png", 0, 0, 1000, 0);
  LayerPage* p = l->Front();
  ASSERT_EQ(p->patchRunning, 1);
  gpu::Texture* overlay = p->patchOverlay;
  gpu::Texture* backup = p->patchBackup;
  overlay->AddRef();
  backup->AddRef();
  l->StartPatchFade("other.png", 4, 4, 1000, 0);
  EXPECT_EQ(p->patchRunning, 1);
  EXPECT_TRUE(OnlyMine(overlay));
  EXPECT_TRUE(OnlyMine(backup));

  // A restart that is refused ends the running fade at once: it has nothing left to
  // blend from.
  overlay = p->patchOverlay;
  overlay->AddRef();
  l->StartPatchFade("other.png", 6, 6, 1000, 0);
  EXPECT_EQ(p->patchRunning, 0);
  EXPECT_EQ(p->patchOverlay, nullptr);
  EXPECT_TRUE(OnlyMine(overlay));
  l->FinishAnimations();  // nothing to step

  // A picture set on the page while a fade runs is not the fade's to write.
  l->StartPatchFade("over.png", 0, 0, 1000, 0);
  l->SetPicture("base.png", nullptr, 0);
  gpu::Texture* cached = l->Front()->texture;
  l->FinishAnimations();
  for (uint32_t v : TexelsOf(cached)) ASSERT_EQ(v, 0xFF000000u);
  EXPECT_EQ(l->Front()->patchRunning, 0);
}

// The built-in pictures come from the cache and go back to it; the blank page is a render
// target with a depth surface of its own.
TEST_F(ComposeHolding, BuiltInAndBlankPagesAreGivenBackAsTheyWereTaken) {
  std::filesystem::create_directories(dir_ / "obj/img");
  WritePicture("obj/img/tipSquare.png", 8, 8, 0xFFFFFFFF);
  C_BaseCharaLayer* l = MakeLayer("base.png", 0, 0);
  l->CreateSpriteFromTextureFact(2, 0);
  EXPECT_EQ(g_TextureFact->RefCount("base.png"), 0);
  EXPECT_EQ(g_TextureFact->RefCount("obj\\img\\tipSquare.png"), 1);
  EXPECT_EQ(l->Front()->builtinId, 2);
  l->ReleaseTexture(0);
  EXPECT_EQ(g_TextureFact->RefCount("obj\\img\\tipSquare.png"), 0);

  const int before = g_Device->DefaultPoolResourceCount();
  EXPECT_EQ(l->CreateSpriteInitTexture(64, 32, 0, 0), gpu::kOk);
  EXPECT_EQ(l->Front()->builtinId, -1);
  ASSERT_NE(l->Front()->depthSurface, nullptr);
  EXPECT_EQ(g_Device->DefaultPoolResourceCount(), before + 2);
  l->ComposePicture("base.png", "over.png", 0, 0, 0);  // replaces both
  EXPECT_EQ(l->Front()->depthSurface, nullptr);
  EXPECT_EQ(g_Device->DefaultPoolResourceCount(), before);
  EXPECT_LT(l->CreateSpriteInitTexture(0, 32, 0, 0), 0);
}

}  // namespace
