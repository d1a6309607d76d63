// Event pictures on the null device: the names of composed pictures and of their parts,
// the parts found beside the base mesh, composition from the part table, the life of the
// picture through a fade-out, and scenes with fewer than three stand-character slots.
#include <gtest/gtest.h>

#include <memory>

#include "core/globals.h"
#include "gfx2d/solid_event_layer.h"
#include "layer_fixture.h"
#include "sldt_fixture.h"

namespace {

// A number below 1000 is written as it is; from 1000 up it loses 1000 and gains _h, so 1003
// becomes 3_h and 1000 becomes 0_h; a negative one becomes a dash. The bracket goes before the
// extension.
TEST(EventPictureNames, CompositeNamesJoinTheTokensOfThePartNumbers) {
  const struct {
    const char* picture;
    std::vector<int32_t> numbers;
    const char* expected;
  } cases[] = {
      {"vg05_00_1.png", {2, 1003, -1}, "vg05_00_1[2@3_h@-].png"},
      {"vg05_00_1.png", {1004}, "vg05_00_1[4_h].png"},
      {"vg05_00_1.png", {0, 999, 1000}, "vg05_00_1[0@999@0_h].png"},
      // No numbers: the bracket is opened and never closed.
      {"vg05_00_1.png", {}, "vg05_00_1[.png"},
      {"ev\\vg05.png", {1}, "ev\\vg05[1].png"},
  };
  for (const auto& c : cases) EXPECT_EQ(CompositePictureName(c.picture, c.numbers), c.expected) << c.expected;
}

// The slot becomes index + 1 behind a 0 and the variant becomes the number's token: index 1 and
// number 5 turn ev02_00_1 into ev02_02_5. An _h on the base is dropped, since the number decides
// it. An empty result means no such part.
TEST(EventPictureNames, PartNamesCarryTheSlotAndTheVariant) {
  const struct {
    const char* picture;
    size_t index;
    int32_t number;
    const char* expected;
  } cases[] = {
      {"ev02_00_1.png", 0, 0, "ev02_01_0.png"},
      {"ev02_00_1.png", 1, 5, "ev02_02_5.png"},
      {"ev02_00_1.png", 0, 1004, "ev02_01_4_h.png"},
      {"ev02_00_1_h.png", 2, 3, "ev02_03_3.png"},
      // Slot ten: the name grows and the variant stays before the extension.
      {"ev02_00_1.png", 9, 7, "ev02_010_7.png"},
      // The slot is counted in the file's own name, never in its folder.
      {"event\\ev02_00_1.png", 0, 2, "event\\ev02_01_2.png"},
      {"ev_h/ev02_00_1.png", 0, 2, "ev_h/ev02_01_2.png"},
      // Names too short to hold the slot apart from the variant, and absent parts.
      {"ev02_0.png", 0, 1, ""},
      {"abcdefg.png", 0, 1, ""},
      {"event\\ev.png", 0, 1, ""},
      {"ev02_00_1", 0, 1, ""},
      {"ev02_00_1.png", 0, -1, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(EventPartPictureName(c.picture, c.index, c.number), c.expected) << c.picture << " " << c.number;
}

class EventLayer : public layertest::LayerTest {
 protected:
  void SetUp() override {
    LayerTest::SetUp();
    sldttest::ResetMotionGlobals();
    // The part table is global, so entries left by one test would change what the next one
    // composes.
    g_EventDiffMap.clear();
  }
  void TearDown() override {
    // The event picture goes before the slots, because its parts are pointers into that array.
    event_.reset();
    slots_.reset();
    g_EventDiffMap.clear();
    LayerTest::TearDown();
  }
  // The scene's stand-character slots, and the event picture on the first of them.
  C_SolidEventLayer* MakeEvent(int slots) {
    slots_.reset(slots > 0 ? new C_SolidCharaLayer[slots] : nullptr);
    event_ = std::make_unique<C_SolidEventLayer>();
    // A count of zero or less comes with a null array and is passed on as it is, so CreateParts
    // has to cope with -4 too.
    event_->CreateParts(slots_.get(), slots);
    return event_.get();
  }
  void WriteMesh(const std::string& sldt, const std::string& picture) {
    sldttest::Mesh q = sldttest::Quad();
    q.picture = picture;
    WriteText(sldt, sldttest::Text(q));
    WritePicture(picture, 32, 32, 0xFF808080);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      // Moving g_NowMs is enough for the fades timed here. The parts are updated through the event
      // picture, not directly.
      g_NowMs += 17;
      event_->Update(0);
    }
  }

  std::unique_ptr<C_SolidCharaLayer[]> slots_;
  std::unique_ptr<C_SolidEventLayer> event_;
};

TEST_F(EventLayer, TheLayersBesideTheBaseMeshBecomeParts) {
  WriteMesh("ev01.sldt", "ev01.png");
  WriteMesh("ev01_l2.sldt", "ev01_l2.png");
  std::string l1, l2;
  // A layer without a file gives an empty name but keeps its place: _l2 stays part 2 and part 1 is
  // hidden, instead of the later layer moving up.
  C_SolidEventLayer::BuildPartNames("ev01.sldt", &l1, &l2);
  EXPECT_EQ(l1, "");
  EXPECT_EQ(l2, "ev01_l2.sldt");
  C_SolidEventLayer* e = MakeEvent(5);
  EXPECT_EQ(e->parts.size(), 3u);
  e->LoadParts("ev01.sldt", 0, nullptr);
  EXPECT_EQ(e->active, 1);
  EXPECT_EQ(e->partShown[0], 1);
  EXPECT_EQ(e->partShown[1], 0);
  EXPECT_EQ(e->partShown[2], 1);
  EXPECT_STREQ(e->Part(2)->Front()->name, "ev01_l2.png");
  EXPECT_EQ(e->Part(0)->FrontMesh()->composite, 1);
  EXPECT_EQ(e->Part(1)->FrontMesh()->releasePending, 1);
}

TEST_F(EventLayer, PartsAreComposedFromThePartTableByLayer) {
  WriteMesh("ev02_00_1.sldt", "ev02_00_1.png");
  WriteMesh("ev02_00_1_l1.sldt", "ev02_00_1_l1.png");
  // Keys carry no extension, and the last value of an entry picks the part its picture is composed
  // onto.
  g_EventDiffMap["ev02_01_0"] = {10, 20, 0};
  g_EventDiffMap["ev02_02_5"] = {30, 40, 1};
  g_EventDiffMap["ev02_03_4"] = {50, 60, 0};
  C_SolidEventLayer* e = MakeEvent(3);
  // The third part is the _h variant of number 4; the fourth has no table entry.
  e->LoadComposite("ev02_00_1.sldt", {0, 5, 1004, 7});
  EXPECT_EQ(e->active, 1);
  // The list {0, 5, 1004, 7} fills slots 1 to 4. 1004 is looked up as ev02_03_4, yet its file name
  // keeps the _h; slot 4 has no entry and is left out. Slots 1 and 3 go to part 0 in list order,
  // slot 2 to part 1.
  EXPECT_EQ(e->Part(0)->compositionKey, "ev02_01_0.png:ev02_03_4_h.png");
  EXPECT_EQ(e->Part(1)->compositionKey, "ev02_02_5.png");
  EXPECT_EQ(e->partShown[0], 1);
  EXPECT_EQ(e->partShown[1], 1);
  EXPECT_EQ(e->partShown[2], 0);
  EXPECT_EQ(e->Part(0)->FrontMesh()->composite, 1);
}

TEST_F(EventLayer, APreComposedPictureIsShownOnEveryPartsMesh) {
  WriteMesh("vg05_00_1.sldt", "vg05_00_1.png");
  WriteMesh("vg05_00_1_l1.sldt", "vg05_00_1_l1.png");
  // Because a file with the composite name exists, it replaces the pictures both meshes name, and
  // the part table, empty here, is not needed.
  WritePicture("vg05_00_1[2@3_h@-].png", 32, 32, 0xFF112233);
  C_SolidEventLayer* e = MakeEvent(3);
  e->LoadComposite("vg05_00_1.sldt", {2, 1003, -1});
  EXPECT_STREQ(e->Part(0)->Front()->name, "vg05_00_1[2@3_h@-].png");
  EXPECT_STREQ(e->Part(1)->Front()->name, "vg05_00_1[2@3_h@-].png");
  EXPECT_EQ(e->partShown[2], 0);
}

TEST_F(EventLayer, AMissingBaseMeshShowsTheDummyAlone) {
  WritePicture("dummy_sldt.png", 16, 16, 0xFF000000);
  C_SolidEventLayer* e = MakeEvent(3);
  // Without the base mesh the part numbers have no effect. No dummy mesh is written either, so
  // dummy_sldt.png has to appear on a flat quad.
  e->LoadComposite("nothing.sldt", {1, 2});
  EXPECT_STREQ(e->Part(0)->GetPictureName(), "dummy_sldt.sldt");
  EXPECT_EQ(e->partShown[0], 1);
  EXPECT_EQ(e->partShown[1], 0);
  EXPECT_EQ(e->partShown[2], 0);
}

TEST_F(EventLayer, DeletingKeepsThePictureActiveUntilTheLastPartIsFreed) {
  WriteMesh("ev01.sldt", "ev01.png");
  WriteMesh("ev01_l1.sldt", "ev01_l1.png");
  C_SolidEventLayer* e = MakeEvent(3);
  e->LoadParts("ev01.sldt", 0, nullptr);
  Frames(2);
  // The first frame is 17 ms into the 50 ms fade; five more make 102 ms, by which time the parts
  // are freed and active drops to 0.
  e->Delete(50);
  Frames(1);
  EXPECT_EQ(e->active, 1);
  Frames(5);
  EXPECT_EQ(e->active, 0);
  EXPECT_FALSE(e->Part(1)->HasMesh());
  EXPECT_EQ(g_TextureFact->RefCount("ev01_l1.png"), 0);
}

TEST_F(EventLayer, AScaleAndPositionFollowTheLayoutScale) {
  WriteMesh("ev01.sldt", "ev01.png");
  C_SolidEventLayer* e = MakeEvent(3);
  e->LoadParts("ev01.sldt", 0, nullptr);
  EXPECT_FLOAT_EQ(e->Part(0)->FrontMesh()->positions[0], 1.0f);
  // A 1280-pixel screen at layout scale 0.5 is a design 2560 wide: the meshes, made for
  // 1280, are doubled.
  g_LayoutScale = 0.5f;
  // The scale goes into the vertices during the load, hence the second load: 1280 / 0.5 = 2560,
  // and 2560 / 1280 = 2.
  e->LoadParts("ev01.sldt", 0, nullptr);
  EXPECT_FLOAT_EQ(e->Part(0)->FrontMesh()->positions[0], 2.0f);
  e->SetScale(2, 4);
  e->SetPosition(100, 200, 6);
  // Parts without a mesh of their own get the values too, each multiplied by 0.5: scale 4 becomes
  // 2 and x 100 becomes 50.
  for (C_SolidCharaLayer* p : e->parts) {
    EXPECT_FLOAT_EQ(p->Front()->scaleX, 1.0f);
    EXPECT_FLOAT_EQ(p->Front()->scaleY, 2.0f);
    EXPECT_FLOAT_EQ(p->Front()->x, 50.0f);
    EXPECT_FLOAT_EQ(p->Front()->y, 100.0f);
    EXPECT_FLOAT_EQ(p->Front()->z, 3.0f);
  }
}

TEST_F(EventLayer, ScenesWithFewerThanThreeSlotsOnlyUseTheSlotsThatExist) {
  WriteMesh("ev01.sldt", "ev01.png");
  WriteMesh("ev01_l1.sldt", "ev01_l1.png");
  WriteMesh("ev01_l2.sldt", "ev01_l2.png");
  g_EventDiffMap["ev01_01_0"] = {0, 0, 0};
  // With 0 or -4 slots there is no part to act on, and each of the calls below must still return
  // normally.
  for (int slots : {0, 1, 2, -4}) {
    C_SolidEventLayer* e = MakeEvent(slots);
    const size_t expected = slots > 0 ? static_cast<size_t>(slots) : 0u;
    ASSERT_EQ(e->parts.size(), expected) << slots;
    e->LoadParts("ev01.sldt", 0, nullptr);
    e->LoadComposite("ev01.sldt", {0, 1});
    e->StartAutoShake(1000, 2, 0);
    e->Shake(1, 1, 0, 0.9f, 100);
    e->SetScale(1, 1);
    e->SetPosition(0, 0, 0);
    Frames(2);
    e->Draw();
    e->Delete(0);
    Frames(2);
    // Part and partShown accept every index below kEventPartCount whatever the slot count, giving
    // null and 0 past the slots that exist.
    for (int k = static_cast<int>(expected); k < kEventPartCount; ++k) {
      EXPECT_EQ(e->Part(k), nullptr);
      EXPECT_EQ(e->partShown[k], 0) << slots << " " << k;
    }
    // The deletion has to complete even when there is no part whose fade could end it.
    EXPECT_EQ(e->active, 0) << slots;
  }
  C_SolidEventLayer none;
  // A null array outweighs the count of 3 given with it.
  none.CreateParts(nullptr, 3);
  EXPECT_TRUE(none.parts.empty());
}

}  // namespace
