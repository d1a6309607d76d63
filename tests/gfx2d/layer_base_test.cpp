// The page animations and pictures of a layer, run through the layer itself (Tick ->
// UpdatePage) on the null device with pictures written by the test.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "gfx2d/base_chara_layer.h"
#include "gfx2d/layer_2d_target.h"
#include "gfx2d/spline_path.h"
#include "layer_fixture.h"
#include "platform/gpu/null_device.h"
#include "platform/sprite/sprite.h"

namespace {

using layertest::LayerTest;

class LayerAnimation : public LayerTest {
 protected:
  void SetUp() override {
    LayerTest::SetUp();
    WritePicture("a.png", 64, 32, 0xFFFF0000);
    layer_ = MakeLayer("a.png", 0, 0);
  }
  // Advances the clock to t0 + ms and ticks the layer; its state flags.
  int At(uint32_t ms) {
    g_NowMs = t0_ + ms;
    return layer_->Tick();
  }
  LayerPage* page() { return layer_->Front(); }

  C_BaseCharaLayer* layer_ = nullptr;
  uint32_t t0_ = 10000;
};

// Each key's tween starts at the update that takes it up, so the second key starts at
// the first frame after the first key ended, not at the moment it ended.
TEST_F(LayerAnimation, MotionKeysRunOneAfterAnotherAcrossFrames) {
  layer_->AddMotionKey(0, 100, 0, 0, 2, 2, 1000, 0);
  layer_->AddMotionKey(0, 100, 200, 0, 1, 1, 500, 0);
  layer_->StartMotion(0);
  struct Step {
    uint32_t ms;
    float x, y, scale;
    int flags;
  };
  const Step steps[] = {
      {0, 0, 0, 1.0f, 4},       // key 0 taken up: the tween starts now
      {500, 50, 0, 1.5f, 4},    // halfway
      {1000, 100, 0, 2.0f, 4},  // key 0 done; key 1 waits for the next frame
      {1100, 100, 0, 2.0f, 4},  // key 1 taken up
      {1350, 100, 100, 1.5f, 4},
      {1600, 100, 200, 1.0f, 0},  // the last key done: the motion has ended
      {2000, 100, 200, 1.0f, 0},
  };
  for (const Step& s : steps) {
    EXPECT_EQ(At(s.ms), s.flags) << s.ms;
    EXPECT_FLOAT_EQ(page()->x, s.x) << s.ms;
    EXPECT_FLOAT_EQ(page()->y, s.y) << s.ms;
    EXPECT_FLOAT_EQ(page()->scaleX, s.scale) << s.ms;
    EXPECT_FLOAT_EQ(page()->scaleY, s.scale) << s.ms;
  }
  EXPECT_EQ(page()->motion.currentKey, -1);
  EXPECT_EQ(page()->motion.preparedKey, -1);
}

TEST_F(LayerAnimation, RelativeKeysOffsetFromThePageWhenEachIsAdded) {
  page()->x = 10;
  page()->y = 20;
  layer_->AddMotionKey(1, 5, 5, 0, 0, 0, 0, 0);
  page()->x = 1000;  // moved between the two additions
  layer_->AddMotionKey(1, 5, 5, 0, 1, 1, 0, 0);
  layer_->StartMotion(0);
  At(0);  // a key of duration 0 completes at the first update
  EXPECT_FLOAT_EQ(page()->x, 15);
  EXPECT_FLOAT_EQ(page()->y, 25);
  At(1);
  EXPECT_FLOAT_EQ(page()->x, 1005);
  EXPECT_FLOAT_EQ(page()->y, 25);
  EXPECT_FLOAT_EQ(page()->scaleX, 2);
}

// The back page animates too, and only the front page shows in the state flags.
TEST_F(LayerAnimation, BackPageAnimatesWithoutStateFlags) {
  LayerPage* back = layer_->Back();
  layer_->AddMotionKey(0, 80, 0, 0, 1, 1, 1000, 1);
  layer_->StartMotion(1);
  EXPECT_EQ(At(0), 0);
  EXPECT_EQ(At(250), 0);
  EXPECT_FLOAT_EQ(back->x, 20);
  EXPECT_FLOAT_EQ(page()->x, 0);
}

TEST_F(LayerAnimation, SplineOverTimeWithScalesPerSegment) {
  layer_->ClearSpline(0);                           // seed: (0, 0), scale 1
  layer_->AddSplinePoint(0, 100, 0, 0, 3, 3, 0);    // absolute
  layer_->AddSplinePoint(1, 0, 100, 0, -1, -1, 0);  // relative to the previous point: (100, 100), scale 2
  layer_->StartSpline(1000, 0);
  // The same path built on its own gives the positions between the points.
  const SplinePoint pts[] = {{0, 0}, {100, 0}, {100, 100}};
  SplinePath path;
  path.Build(3, pts, 10);
  struct Step {
    uint32_t ms;
    float scale;
  };
  // Both segments are 100 long: t = 0.5 is the middle point.
  const Step steps[] = {{0, 1.0f}, {250, 2.0f}, {500, 3.0f}, {750, 2.5f}, {999, 2.002f}};
  for (const Step& s : steps) {
    EXPECT_EQ(At(s.ms), 4) << s.ms;
    const SplinePoint want = path.Evaluate(s.ms / 1000.0f, nullptr, nullptr);
    EXPECT_NEAR(page()->x, want.x, 1e-3) << s.ms;
    EXPECT_NEAR(page()->y, want.y, 1e-3) << s.ms;
    EXPECT_NEAR(page()->scaleX, s.scale, 1e-3) << s.ms;
    EXPECT_NEAR(page()->scaleY, s.scale, 1e-3) << s.ms;
  }
  EXPECT_NEAR(page()->x, 100, 0.5);  // close to the end by now
  // The end: the last point and scale, the path gone.
  EXPECT_EQ(At(1000), 0);
  EXPECT_FLOAT_EQ(page()->x, 100);
  EXPECT_FLOAT_EQ(page()->y, 100);
  EXPECT_FLOAT_EQ(page()->scaleX, 2);
  EXPECT_EQ(page()->motion.splineRunning, 0);
  EXPECT_EQ(page()->motion.splinePath, nullptr);
  EXPECT_TRUE(page()->motion.splinePoints.empty());
}

TEST_F(LayerAnimation, TwoPointSplineIsAStraightLineAtConstantSpeed) {
  page()->x = -100;
  layer_->ClearSpline(0);
  layer_->AddSplinePoint(0, 300, 200, 0, 1, 1, 0);
  layer_->StartSpline(2000, 0);
  for (uint32_t ms = 0; ms < 2000; ms += 250) {
    At(ms);
    const float f = ms / 2000.0f;
    EXPECT_NEAR(page()->x, -100 + 400 * f, 1e-3) << ms;
    EXPECT_NEAR(page()->y, 200 * f, 1e-3) << ms;
  }
}

// Keys and spline at once: the spline runs second and its position wins; the keys' z
// still applies.
TEST_F(LayerAnimation, SplineWinsOverMotionKeys) {
  layer_->AddMotionKey(0, -500, -500, 0.25f, 1, 1, 1000, 0);
  layer_->StartMotion(0);
  layer_->ClearSpline(0);
  layer_->AddSplinePoint(0, 200, 0, 0, 1, 1, 0);
  layer_->StartSpline(1000, 0);
  At(0);
  At(500);
  EXPECT_NEAR(page()->x, 100, 1e-3);
  EXPECT_NEAR(page()->y, 0, 1e-3);
  EXPECT_FLOAT_EQ(page()->z, 0.125f);
}

// Each channel goes from start to target and is truncated; the start is taken again at
// the first update after the fade was set.
TEST_F(LayerAnimation, ColourFadesTruncateEachChannel) {
  struct Case {
    uint32_t start, target, duration, elapsed, want;
  };
  const Case cases[] = {
      {0x00000000, 0xFFFFFFFF, 1000, 500, 0x7F7F7F7F},  // 127.5 -> 127
      {0xFFFFFFFF, 0x00000000, 1000, 500, 0x7F7F7F7F},  // 127.5 -> 127 coming down too
      {0x80402010, 0x10204080, 1000, 250, 0x6438282C},
      {0x00000000, 0xFFFFFFFF, 1000, 999, 0xFEFEFEFE},
      {0x00000000, 0xFFFFFFFF, 1000, 1000, 0xFFFFFFFF},  // the end is the target exactly
      {0x12345678, 0x87654321, 0, 0, 0x87654321},        // 0 ms: the target at the next update
  };
  for (const Case& c : cases) {
    page()->colour = c.start;
    g_NowMs = t0_ - 3000;  // set long before: the clock starts at the first update
    layer_->FadeColour(c.target, c.duration, 0);
    EXPECT_EQ(page()->colour, c.start);
    At(0);
    At(c.elapsed);
    EXPECT_EQ(page()->colour, c.want) << std::hex << c.start << " -> " << c.target << std::dec << " at "
                                      << c.elapsed;
    At(c.duration + 1);
    EXPECT_EQ(page()->colour, c.target);
    EXPECT_EQ(page()->motion.fadeRunning, 0);
  }
}

TEST_F(LayerAnimation, AlphaFadeKeepsTheColourAndAnInvisiblePageIsNotShown) {
  page()->colour = 0xFF336699;
  layer_->FadeAlpha(0, 400, 0);
  EXPECT_EQ(At(0), 2);
  EXPECT_EQ(At(100), 2);
  EXPECT_EQ(page()->colour, 0xBF336699u);
  EXPECT_TRUE(layer_->IsShown());
  EXPECT_EQ(At(400), 0);
  EXPECT_EQ(page()->colour, 0x00336699u);
  EXPECT_FALSE(layer_->IsShown());
}

TEST_F(LayerAnimation, FinishAnimationsPutsBothPagesAtTheirEnds) {
  WritePicture("patch.png", 16, 16, 0xFF0000FF);
  layer_->SetPicture("a.png", nullptr, 1);
  for (int back = 0; back < 2; ++back) {
    layer_->Page(back)->x = 0;
    layer_->AddMotionKey(0, 10, 0, 0, 1, 1, 1000, back);
    layer_->AddMotionKey(0, 20, 0, 0, 1, 1, 1000, back);
    layer_->AddMotionKey(0, 30, 40, 0.5f, 1, 1, 1000, back);
    layer_->StartMotion(back);
    layer_->FadeColour(0x80112233, 1000, back);
    layer_->StartPatchFade("patch.png", 0, 0, 1000, back);
  }
  layer_->ClearSpline(0);
  layer_->AddSplinePoint(0, 50, 60, 0, 4, 5, 0);
  layer_->StartSpline(1000, 0);
  At(0);
  layer_->ComputeStateFlags();
  EXPECT_EQ(layer_->stateFlags, 6);
  for (int back = 0; back < 2; ++back) EXPECT_EQ(layer_->Page(back)->patchRunning, 1);
  layer_->FinishAnimations();
  layer_->ComputeStateFlags();
  EXPECT_EQ(layer_->stateFlags, 0);
  // Front: the spline's end wins over the last key's x, y; z is the key's.
  EXPECT_FLOAT_EQ(page()->x, 50);
  EXPECT_FLOAT_EQ(page()->y, 60);
  EXPECT_FLOAT_EQ(page()->z, 0.5f);
  EXPECT_FLOAT_EQ(page()->scaleX, 4);
  EXPECT_FLOAT_EQ(page()->scaleY, 5);
  EXPECT_EQ(page()->colour, 0x80112233u);
  // Back: the last used key.
  EXPECT_FLOAT_EQ(layer_->Back()->x, 30);
  EXPECT_FLOAT_EQ(layer_->Back()->y, 40);
  EXPECT_EQ(layer_->Back()->colour, 0x80112233u);
  for (int back = 0; back < 2; ++back) {
    EXPECT_EQ(layer_->Page(back)->patchRunning, 0);
    EXPECT_EQ(layer_->Page(back)->motion.fadeRunning, 0);
    EXPECT_EQ(layer_->Page(back)->motion.currentKey, -1);
  }
}

TEST_F(LayerAnimation, StateFlagsFollowTheFrontPage) {
  struct Case {
    const char* what;
    void (*start)(C_BaseLayer*);
    int flags;
  };
  const Case cases[] = {
      {"colour fade", [](C_BaseLayer* l) { l->FadeColour(0, 100, 0); }, 2},
      {"patch fade", [](C_BaseLayer* l) { l->StartPatchFade("x.png", 0, 0, 100, 0); }, 2},
      {"motion keys",
       [](C_BaseLayer* l) {
         l->AddMotionKey(0, 1, 1, 0, 1, 1, 100, 0);
         l->StartMotion(0);
       },
       4},
      {"spline",
       [](C_BaseLayer* l) {
         l->ClearSpline(0);
         l->AddSplinePoint(0, 5, 5, 0, 1, 1, 0);
         l->StartSpline(100, 0);
       },
       4},
      {"fade and keys",
       [](C_BaseLayer* l) {
         l->FadeAlpha(0, 100, 0);
         l->AddMotionKey(0, 1, 1, 0, 1, 1, 100, 0);
         l->StartMotion(0);
       },
       6},
      {"back page only", [](C_BaseLayer* l) { l->FadeColour(0, 100, 1); }, 0},
      {"start without keys", [](C_BaseLayer* l) { l->StartMotion(0); }, 0},
  };
  WritePicture("x.png", 8, 8, 0xFF00FF00);  // the patch, inside the layer's a.png
  for (const Case& c : cases) {
    C_BaseCharaLayer* l = MakeLayer("a.png", 0, 0);
    g_NowMs = t0_;
    c.start(l);
    EXPECT_EQ(l->Tick(), c.flags) << c.what;
    g_NowMs = t0_ + 100;
    l->Tick();
    EXPECT_EQ(l->Tick(), 0) << c.what << " after its end";
  }
}

// ---- pictures ----

class LayerPicture : public LayerTest {};

TEST_F(LayerPicture, SizeRectanglesAndOneCacheReferencePerPage) {
  WritePicture("wide.png", 100, 50, 0xFF00FF00);  // texture 128 x 64
  C_BaseCharaLayer* l = MakeLayer("wide.png", 0, 0);
  LayerPage* p = l->Front();
  ASSERT_NE(p->texture, nullptr);
  EXPECT_EQ(p->width, 100);
  EXPECT_EQ(p->height, 50);
  EXPECT_EQ(p->fromTextureCache, 1);
  EXPECT_EQ(std::string(l->GetPictureName()), "wide.png");
  const int32_t whole[4] = {0, 0, 128, 64};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(p->texelRect[i], whole[i]);
  EXPECT_EQ(g_TextureFact->RefCount("wide.png"), 1);

  // A source rectangle: texels are image pixels divided by the extents, truncated; the
  // size stays the picture's.
  const int32_t rect[4] = {10, 5, 60, 45};
  l->SetPicture("wide.png", rect, 0);
  const int32_t texels[4] = {12, 6, 76, 57};  // 10 / 0.78125 = 12.8, 45 / 0.78125 = 57.6
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(p->imageRect[i], rect[i]);
    EXPECT_EQ(p->texelRect[i], texels[i]) << i;
  }
  EXPECT_EQ(p->width, 100);
  // Setting a picture again does not take a second reference, and the texture stayed.
  EXPECT_EQ(g_TextureFact->RefCount("wide.png"), 1);
  EXPECT_NE(p->texture, nullptr);

  C_BaseCharaLayer* other = MakeLayer("wide.png", 0, 0);
  EXPECT_EQ(g_TextureFact->RefCount("wide.png"), 2);
  other->ChangePicture("");
  EXPECT_EQ(g_TextureFact->RefCount("wide.png"), 1);
  EXPECT_EQ(other->Front()->texture, nullptr);
  EXPECT_EQ(other->GetPictureName()[0], '\0');
  l->ReleaseTexture(0);
  EXPECT_EQ(g_TextureFact->RefCount("wide.png"), 0);
}

TEST_F(LayerPicture, MissingPictureLeavesNoTextureAndTheDefaultSize) {
  C_BaseCharaLayer* l = MakeLayer("absent.png", 0, 0);
  EXPECT_EQ(l->Front()->texture, nullptr);
  EXPECT_EQ(l->Front()->width, 32);
  EXPECT_EQ(l->Front()->height, 32);
  EXPECT_FALSE(l->Front()->touchMap.HasBits());
}

TEST_F(LayerPicture, NameTooLongForThePageIsRefused) {
  const std::string longName = std::string(124, 'n') + ".png";  // 128 bytes
  WritePicture(longName, 8, 8, 0xFFFFFFFF);
  WritePicture("ok.png", 8, 8, 0xFFFFFFFF);
  C_BaseCharaLayer* l = MakeLayer("ok.png", 0, 0);
  l->SetPicture(longName.c_str(), nullptr, 0);
  EXPECT_EQ(l->Front()->texture, nullptr);
  EXPECT_EQ(l->GetPictureName()[0], '\0');
  EXPECT_EQ(g_TextureFact->RefCount(longName.c_str()), 0);
  EXPECT_EQ(g_TextureFact->RefCount("ok.png"), 0);  // the old picture went back
  const std::string fits = std::string(123, 'n') + ".png";  // 127 bytes
  WritePicture(fits, 8, 8, 0xFFFFFFFF);
  l->SetPicture(fits.c_str(), nullptr, 0);
  EXPECT_NE(l->Front()->texture, nullptr);
  EXPECT_EQ(std::string(l->GetPictureName()), fits);
}

TEST_F(LayerPicture, TouchMapFollowsThePicture) {
  WritePicture("door.png", 4, 4, 0xFFFFFFFF);
  WriteBytes("door_c.bmp", layertest::RegionBmp({{1, 1, 2, 2}, {1, 1, 2, 2}}));
  WritePicture("plain.png", 4, 4, 0xFFFFFFFF);
  WriteBytes("noext_c.bmp", layertest::RegionBmp({{3}}));
  C_BaseCharaLayer* l = MakeLayer("door.png", 0, 0);
  EXPECT_TRUE(l->Front()->touchMap.HasBits());
  EXPECT_EQ(l->Front()->touchMap.mapWidth, 4);
  l->SetPicture("plain.png", nullptr, 0);  // no map beside it: the old one goes
  EXPECT_FALSE(l->Front()->touchMap.HasBits());
  l->SetPicture("door.png", nullptr, 0);
  EXPECT_TRUE(l->Front()->touchMap.HasBits());
  l->SetPicture("noext", nullptr, 0);  // a name without '.' has no map
  EXPECT_FALSE(l->Front()->touchMap.HasBits());
  // A map of a depth the reader does not take is refused: no regions at all.
  std::vector<uint8_t> deep = layertest::RegionBmp({{1, 1, 1, 1}});
  deep[28] = 24;
  WritePicture("deep.png", 4, 4, 0xFFFFFFFF);
  WriteBytes("deep_c.bmp", deep);
  l->SetPicture("door.png", nullptr, 0);
  l->SetPicture("deep.png", nullptr, 0);
  EXPECT_FALSE(l->Front()->touchMap.HasBits());
  EXPECT_NE(l->Front()->texture, nullptr);  // the picture itself shows
}

TEST_F(LayerPicture, PlacementOfTheScaledPage) {
  WritePicture("p.png", 40, 20, 0xFFFFFFFF);
  C_BaseCharaLayer* l = MakeLayer("p.png", 100, 50);
  l->Front()->scaleX = 2;
  l->Front()->scaleY = 0.5f;
  EXPECT_FLOAT_EQ(l->GetLeft(0), 60);
  EXPECT_FLOAT_EQ(l->GetTop(0), 45);
  EXPECT_FLOAT_EQ(l->GetScaledWidth(0), 80);
  EXPECT_FLOAT_EQ(l->GetScaledHeight(0), 10);
  SetScreenSize(640, 360);
  RecomputeLayoutScale();  // 0.5
  l->SetLeft(100);
  l->SetTop(100);
  EXPECT_FLOAT_EQ(l->Front()->x, 40 + 50);
  EXPECT_FLOAT_EQ(l->Front()->y, 5 + 50);
  // The other page's placement is its own.
  EXPECT_FLOAT_EQ(l->GetScaledWidth(1), 0);
}

TEST_F(LayerPicture, CrossFadeKeepsTheOldPictureUntilTheNewOneIsIn) {
  WritePicture("old.png", 8, 8, 0xFFFF0000);
  WritePicture("new.png", 8, 8, 0xFF0000FF);
  C_BaseCharaLayer* l = MakeLayer("old.png", 0, 0);
  l->Front()->colour = 0xFF808080;
  g_NowMs = 20000;
  l->CrossFadePicture(500, "new.png");
  EXPECT_STREQ(l->Front()->name, "new.png");
  EXPECT_STREQ(l->Back()->name, "old.png");
  EXPECT_EQ(l->Front()->colour, 0x00FFFFFFu);  // alpha 0, its own colour kept
  EXPECT_EQ(l->Front()->enabled, 1);
  EXPECT_TRUE(l->IsBackPageShown());
  EXPECT_EQ(g_TextureFact->RefCount("old.png"), 1);
  EXPECT_EQ(g_TextureFact->RefCount("new.png"), 1);
  EXPECT_EQ(l->Tick(), 2);
  g_NowMs += 250;
  l->Tick();
  EXPECT_EQ(l->Front()->Alpha(), 127u);
  EXPECT_EQ(l->Back()->Alpha(), 127u);  // 255 -> 0: 127.5 truncated
  EXPECT_EQ(g_TextureFact->RefCount("old.png"), 1);
  g_NowMs += 250;
  EXPECT_EQ(l->Tick(), 0);  // both fades end here; the old picture goes at once
  EXPECT_EQ(l->Front()->Alpha(), 255u);
  EXPECT_EQ(g_TextureFact->RefCount("old.png"), 0);
  EXPECT_EQ(l->Back()->name[0], '\0');
  EXPECT_FALSE(l->IsBackPageShown());
  EXPECT_EQ(g_TextureFact->RefCount("new.png"), 1);
}

TEST_F(LayerPicture, SerialsGrowAndDestructionGivesEverythingBack) {
  WritePicture("s.png", 8, 8, 0xFFFFFFFF);
  const int32_t before = LayerSerialCount();
  {
    C_BaseCharaLayer a, b;
    EXPECT_EQ(a.serial, before + 1);
    EXPECT_EQ(b.serial, before + 2);
    a.SetPicture("s.png", nullptr, 0);
    a.SetPicture("s.png", nullptr, 1);
    b.SetPicture("s.png", nullptr, 0);
    EXPECT_EQ(g_TextureFact->RefCount("s.png"), 3);
  }
  EXPECT_EQ(g_TextureFact->RefCount("s.png"), 0);
  C_BaseCharaLayer c;
  EXPECT_EQ(c.serial, before + 3);
}

// What each drawing path leaves out: the draws the null device counts.
TEST_F(LayerPicture, PagesThatCannotBeSeenAreNotDrawn) {
  WritePicture("d.png", 8, 8, 0xFFFFFFFF);
  gpu::NullDevice* null = gpu::AsNullDevice(g_Device);
  ASSERT_NE(null, nullptr);
  gpu::Sprite sprite(g_Device);
  g_Sprite = &sprite;
  CreateQuadVertexBuffer();
  struct Case {
    const char* what;
    void (*change)(C_BaseCharaLayer*);
    int quadDraws, spriteDraws;
  };
  const Case cases[] = {
      {"both pages", [](C_BaseCharaLayer*) {}, 2, 1},  // the batcher draws both in one go
      {"layer hidden", [](C_BaseCharaLayer* l) { l->shown = 0; }, 0, 0},
      {"front disabled", [](C_BaseCharaLayer* l) { l->Front()->enabled = 0; }, 1, 1},
      {"front transparent", [](C_BaseCharaLayer* l) { l->Front()->colour = 0x00FFFFFF; }, 1, 1},
      {"back without a picture", [](C_BaseCharaLayer* l) { l->ReleaseTexture(1); }, 1, 1},
      {"no pictures", [](C_BaseCharaLayer* l) {
         l->ReleaseTexture(0);
         l->ReleaseTexture(1);
       }, 0, 0},
  };
  for (const Case& c : cases) {
    C_BaseCharaLayer* l = MakeLayer("d.png", 0, 0);
    l->SetPicture("d.png", nullptr, 1);
    l->Back()->enabled = 1;
    c.change(l);
    Begin2D(0, 1);
    null->ClearCalls();
    const int before = null->DrawCount();
    sprite.Begin(gpu::SpriteFlags::AlphaBlend);
    l->DrawQuad();
    sprite.End();
    EXPECT_EQ(null->DrawCount() - before, c.quadDraws) << c.what << " (quads)";
    const int between = null->DrawCount();
    sprite.Begin(gpu::SpriteFlags::AlphaBlend);
    l->DrawPages(0.5f);
    sprite.End();
    EXPECT_EQ(null->DrawCount() - between, c.spriteDraws) << c.what << " (sprite)";
  }
  ReleaseQuadVertexBuffer();
  g_Sprite = nullptr;
}

}  // namespace
