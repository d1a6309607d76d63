// The picture commands on a scene whose pictures are the real layers: the stand
// characters' same-picture test and expressions, the place numbers of backgrounds, sizes
// asked of pictures without a size, refused pages and counts, scenes with fewer than three
// slots, and the event picture composed from part numbers.
#include "commands/picture_commands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/stand_chara_offsets.h"
#include "gfx2d/solid_chara_layer.h"
#include "gfx2d/solid_event_layer.h"
#include "support/picture_scene.h"

namespace {

using pictest::PictureSceneTest;
using pictest::QuadSldt;

class PictureCommandsTest : public PictureSceneTest {
 protected:
  void TearDown() override {
    FillCharaDiffPosTable({});
    g_ForceBaseStandChara = 0;
    PictureSceneTest::TearDown();
  }
};

TEST_F(PictureCommandsTest, SimpleStandCharaKeepsTheSamePictureAtTheSamePlace) {
  // Without a mesh file each picture shows on a flat quad of its own size.
  for (const char* name : {"st01_000_0.png", "st01_000_1.png", "st01_001_0.png", "st02_000_0.png"})
    textest::WriteSolid(name, 200, 400, 0xFF808080);
  ASSERT_EQ(Pictures().InitStandCharas(2), 2);
  g_CharaDiffPosTable[1][0] = 30;
  g_CharaDiffPosTable[1][1] = 40;
  struct Case {
    const char* name;
    const char* attributes;
    bool reloaded;
  };
  const Case cases[] = {
      {"the same file, place and scale", "file=\"st01_000_0.sldt\" pos_x=\"100\" pos_y=\"-20\"", false},
      {"the same, and a new expression is not applied", "file=\"st01_000_0.sldt\" pos_x=\"100\" pos_y=\"-20\" diff=\"1\"",
       false},
      {"another expression of the same character: the first eight characters agree",
       "file=\"st01_000_1.sldt\" pos_x=\"100\" pos_y=\"-20\"", false},
      {"within one design pixel", "file=\"st01_000_0.sldt\" pos_x=\"100.9\" pos_y=\"-20\"", false},
      {"moved by two design pixels", "file=\"st01_000_0.sldt\" pos_x=\"102\" pos_y=\"-20\"", true},
      {"another scale", "file=\"st01_000_0.sldt\" pos_x=\"100\" pos_y=\"-20\" scale_w=\"1.1\"", true},
      {"another pose: the eighth character differs", "file=\"st01_001_0.sldt\" pos_x=\"100\" pos_y=\"-20\"", true},
      {"another character", "file=\"st02_000_0.sldt\" pos_x=\"100\" pos_y=\"-20\"", true},
      // Placed by its left edge: 200 wide, so its centre is 100 from the left of the screen.
      {"the same place given by the edge", "file=\"st01_000_0.sldt\" left=\"640\" pos_y=\"-20\"", false},
      {"another place given by the edge", "file=\"st01_000_0.sldt\" left=\"0\" pos_y=\"-20\"", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Shown first at (100, -20), scale 1, with a click event of its own.
    ASSERT_TRUE(Run("@[SimpleStandChara page=\"1\" file=\"st01_000_0.sldt\" pos_x=\"100\" pos_y=\"-20\"]"));
    C_SolidCharaLayer& layer = Slot(1);
    layer.overlayName.clear();
    layer.AddEventString("eventMacro.evt?*lbl_clickclick");
    const LayerPage* shown = layer.Front();
    ASSERT_TRUE(Run(std::string("@[SimpleStandChara page=\"1\" ") + c.attributes + "]"));
    EXPECT_EQ(layer.Front() != shown, c.reloaded);
    EXPECT_TRUE(layer.overlayName.empty());
    // In every case the click action goes.
    EXPECT_TRUE(layer.eventStrings.empty());
    if (c.reloaded) {
      const bool scaled = std::string(c.attributes).find("1.1") != std::string::npos;
      EXPECT_NEAR(layer.Front()->scaleX, kScale * (scaled ? 1.1f : 1.0f), 1e-5f);
      EXPECT_FLOAT_EQ(layer.Front()->y, -20 * kScale);
    }
    // Slot 0 is never touched.
    EXPECT_EQ(Slot(0).FrontMesh()->meshName[0], '\0');
  }
  // The last case placed it by its left edge: 200 wide, its centre 100 from the left.
  EXPECT_FLOAT_EQ(Slot(1).Front()->x, (100.0f - 640.0f) * kScale);
}

TEST_F(PictureCommandsTest, SimpleStandCharaExpressionsAndTheForcedBasePicture) {
  textest::WriteSolid("st02_010_0.png", 200, 400, 0xFF808080);
  textest::WriteSolid("st12_000_1.png", 200, 400, 0xFF808080);
  ASSERT_EQ(Pictures().InitStandCharas(1), 1);
  g_CharaDiffPosTable[0][0] = 5;  // row 0: a "diff" written before "file"
  g_CharaDiffPosTable[2][0] = 12;
  g_CharaDiffPosTable[2][1] = 0;

  // The offset of st02 has x above 0: the expression comes with the picture.
  ASSERT_TRUE(Run("@[SimpleStandChara file=\"st02_010_0.sldt\" diff=\"3\"]"));
  EXPECT_EQ(Slot(0).overlayName, "3");
  EXPECT_EQ(Slot(0).compositionKey, "3,12,0");
  // Before "file" the row is 0 (5, 0), looked up at once: still above 0.
  ASSERT_TRUE(Run("@[SimpleStandChara diff=\"4\" file=\"st02_010_0.sldt\" pos_x=\"300\"]"));
  EXPECT_EQ(Slot(0).compositionKey, "4,5,0");
  // An offset of 0, 0 shows the picture without its expression.
  g_CharaDiffPosTable[2][0] = 0;
  ASSERT_TRUE(Run("@[SimpleStandChara file=\"st02_010_0.sldt\" diff=\"3\" pos_x=\"-300\"]"));
  EXPECT_EQ(Slot(0).overlayName, "");

  // The base pictures forced: a character's file becomes its base, st11 and above stay.
  g_ForceBaseStandChara = 1;
  ASSERT_TRUE(Run("@[SimpleStandChara file=\"st02_030_4.sldt\"]"));
  EXPECT_EQ(Slot(0).sldtName, "st02_010_0.sldt");
  ASSERT_TRUE(Run("@[SimpleStandChara file=\"st12_000_1.sldt\"]"));
  EXPECT_EQ(Slot(0).sldtName, "st12_000_1.sldt");

  // An event picture on the screen keeps the stand characters away.
  Pictures().solidEvent->active = 1;
  ASSERT_TRUE(Run("@[SimpleStandChara file=\"st02_010_0.sldt\" pos_x=\"7\"]"));
  EXPECT_EQ(Slot(0).sldtName, "st12_000_1.sldt");
  // SimpleStandCharaDiff takes its place again, and names the expression after the
  // picture the character shows.
  ASSERT_TRUE(Run("@[SimpleStandCharaDiff diff=\"12\"]"));
  EXPECT_EQ(Pictures().solidEvent->active, 0);
  EXPECT_EQ(Slot(0).overlayName, "12");
  EXPECT_EQ(Slot(0).compositionKey, "12,0,0,");
}

TEST_F(PictureCommandsTest, PagesOutsideTheSlotsAndSlotCountsAreRefused) {
  ASSERT_EQ(Pictures().InitStandCharas(2), 2);
  for (const char* line :
       {"@[SimpleStandChara page=\"2\" file=\"a.sldt\"]", "@[SimpleStandChara page=\"-1\" file=\"a.sldt\"]",
        "@[ShakeStandChara page=\"5\"]", "@[AutoShakeStart page=\"-3\"]", "@[MoveStandCharaData page=\"9\"]",
        "@[SimpleStandCharaDiff page=\"2\" diff=\"1\"]", "@[SimpleDeleteChara page=\"100000\"]"}) {
    SCOPED_TRACE(line);
    EXPECT_TRUE(Run(line));
  }
  for (int i = 0; i < 2; ++i) EXPECT_TRUE(Slot(i).sldtName.empty());
  // A file name passes through a 255-byte buffer: 254 bytes fit, a longer one is refused
  // rather than cut into another name.
  const std::string fits(249, 'a'), over(250, 'a');
  EXPECT_TRUE(Run("@[SimpleStandChara file=\"" + fits + ".sldt\"]"));
  EXPECT_EQ(Slot(0).sldtName, fits + ".sldt");
  EXPECT_FALSE(Run("@[SimpleStandChara file=\"" + over + ".sldt\"]"));
  EXPECT_FALSE(Run("@[SimpleEvent file=\"" + over + ".sldt\"]"));
  EXPECT_EQ(Slot(0).sldtName, fits + ".sldt");
  // A count below 0 or far above what a scene shows leaves the slots as they were.
  C_SolidCharaLayer* before = Pictures().standChars;
  EXPECT_EQ(Pictures().InitStandCharas(-1), -1);
  EXPECT_EQ(Pictures().InitStandCharas(1 << 20), -1);
  EXPECT_EQ(Pictures().standChars, before);
  EXPECT_EQ(Pictures().standCharCount, 2);
}

TEST_F(PictureCommandsTest, AnEventPictureOfFewerThanThreeSlotsTouchesOnlyThoseItHas) {
  textest::WriteBytes("ev01.sldt", QuadSldt("ev01.png"));
  textest::WriteSolid("ev01.png", 64, 32, 0xFF204060);
  for (int count : {0, 1, 2}) {
    SCOPED_TRACE(count);
    ASSERT_EQ(Pictures().InitStandCharas(count), count);
    EXPECT_EQ(Pictures().solidEvent->parts.size(), static_cast<size_t>(count));
    EXPECT_TRUE(Run("@[SimpleEvent file=\"ev01.sldt\" pos_x=\"10\" width=\"100\"]"));
    EXPECT_TRUE(Run("@[ShakeEventLayer power_horizon=\"1,2,3,4\" power_vertical=\"5\"]"));
    EXPECT_TRUE(Run("@[AutoShakeEventLayerStart power=\"1,2,3\" round_time=\"600\"]"));
    EXPECT_TRUE(Run("@[ShakeEvent]"));
    EXPECT_TRUE(Run("@[AutoShakeEventStart power=\"2\"]"));
    EXPECT_TRUE(Run("@[SimpleDeleteEvent time=\"10\"]"));
    for (int i = 0; i < count; ++i) EXPECT_EQ(Slot(i).FrontMesh()->autoSway, 1) << i;
  }
  // The event variables record the sway for a loaded game.
  EXPECT_EQ(engine.flags.GetEventFlagNum("E_IsNowAutoShakeEvent"), 1.0);
  EXPECT_TRUE(Run("@[AutoShakeEventEnd]"));
  EXPECT_EQ(engine.flags.GetEventFlagNum("E_IsNowAutoShakeEvent"), 0.0);
}

TEST_F(PictureCommandsTest, ShakeEventLayerGivesEachOfTheFirstThreeSlotsItsEntry) {
  for (const char* name : {"ev02.png", "ev02_l1.png", "ev02_l2.png"}) textest::WriteSolid(name, 64, 64, 0xFF000000);
  for (const char* name : {"ev02", "ev02_l1", "ev02_l2"})
    textest::WriteBytes(std::string(name) + ".sldt", QuadSldt(std::string(name) + ".png"));
  ASSERT_EQ(Pictures().InitStandCharas(4), 4);
  ASSERT_TRUE(Run("@[SimpleEvent file=\"ev02.sldt\"]"));
  ASSERT_TRUE(Run("@[ShakeEventLayer power_horizon=\"1,2,3,4\" power_vertical=\"0\" rangetime=\"50\"]"));
  for (int i = 0; i < 3; ++i) {
    ASSERT_FALSE(Slot(i).FrontMesh()->impulse.empty()) << i;
    EXPECT_FLOAT_EQ(Slot(i).FrontMesh()->impulse[0], static_cast<float>(i + 1)) << i;
  }
  EXPECT_TRUE(Slot(3).FrontMesh()->impulse.empty());
  ASSERT_TRUE(Run("@[AutoShakeEventLayerStart power=\"1,2\" angle=\"0\" round_time=\"600,1200\"]"));
  EXPECT_NEAR(Slot(1).FrontMesh()->swayPeriod, 1200 * 0.15915495f, 1e-3f);
  EXPECT_NEAR(Slot(2).FrontMesh()->swayPeriod, 1000 * 0.15915495f, 1e-3f);  // the default
  EXPECT_FLOAT_EQ(Slot(0).FrontMesh()->swayAngle, 0.0f);
  EXPECT_NEAR(Slot(2).FrontMesh()->swayAngle, 90 * 0.01745329f, 1e-5f);
}

TEST_F(PictureCommandsTest, SimpleEventComposesThePartNumbersItIsGiven) {
  textest::WriteBytes("vg05_00_1.sldt", QuadSldt("vg05_00_1.png"));
  textest::WriteSolid("vg05_00_1.png", 64, 32, 0xFF204060);
  // The pre-composed picture of these parts, which a loaded game shows too.
  textest::WriteSolid("vg05_00_1[2@3_h@-@-@-].png", 64, 32, 0xFF604020);
  ASSERT_EQ(Pictures().InitStandCharas(3), 3);
  ASSERT_TRUE(Run("@[SimpleEvent file=\"vg05_00_1.sldt\" df1=\"2\" df2=\"3h\" time=\"0\"]"));
  EXPECT_STREQ(Slot(0).Front()->name, "vg05_00_1[2@3_h@-@-@-].png");
  EXPECT_EQ(Pictures().solidEvent->active, 1);
  // Without part numbers the file's own picture.
  ASSERT_TRUE(Run("@[SimpleEvent file=\"vg05_00_1.sldt\" pos_x=\"8\" time=\"0\"]"));
  EXPECT_STREQ(Slot(0).Front()->name, "vg05_00_1.png");
  // Placed times the layout scale, on the black background.
  EXPECT_FLOAT_EQ(Slot(0).Front()->x, 8 * kScale);
  ASSERT_NE(Pictures().background, nullptr);
  EXPECT_STREQ(Pictures().background->Front()->name, "bg_black.jpg");
}

TEST_F(PictureCommandsTest, AlreadyPictureLines) {
  struct Case {
    int number;
    uint32_t record;
    const char* line;
  };
  const Case cases[] = {
      {5, 0xFFFFFFFFu, "@[SimpleDeleteEvent time=\"500\"]"},
      {5, (2u << 26) | (1u << 31),
       "@[SimpleEvent file=\"vg05_00_2_h.sldt\" time=\"500\" df1=\"-1\" df2=\"-1\" df3=\"-1\" df4=\"-1\" df5=\"-1\" "
       "auto_hyp=\"false\"]"},
      {12, (1u << 26) | 3u | (1u << 5) | (5u << 6) | (31u << 21),
       "@[SimpleEvent file=\"vg12_00_1.sldt\" time=\"500\" df1=\"2h\" df2=\"4\" df3=\"-1\" df4=\"-1\" df5=\"30\" "
       "auto_hyp=\"false\"]"},
  };
  for (const Case& c : cases) EXPECT_EQ(AlreadyPictureLine(c.number, c.record, 500), c.line);
  // The seen-variant lists are empty: no picture, and a count of 0 by any prefix.
  EXPECT_TRUE(Run("@[GetAlreadyPictureCount number=\"3\" vovoder=\"E_count\"]"));
  EXPECT_EQ(engine.flags.GetTempFlagNum("E_count"), 0.0);
}

TEST_F(PictureCommandsTest, PlaceNumbersOfBackgrounds) {
  for (int k = 0; k <= 27; ++k) {
    char name[32];
    std::snprintf(name, sizeof name, "town_bg%02d_night.png", k);
    EXPECT_EQ(PlaceNumberOf(name), k) << name;
  }
  struct Case {
    const char* file;
    int place;
  };
  const Case cases[] = {{"bg12_bg05.png", 5}, {"bg28.png", -1}, {"bg2.png", -1}, {"", -1}, {"BG03.png", -1}};
  for (const Case& c : cases) EXPECT_EQ(PlaceNumberOf(c.file), c.place) << c.file;
  EXPECT_EQ(PlacePlateName(-1), "pd_place_NULL.png");
  EXPECT_EQ(PlacePlateName(0), "pd_place_0.png");
  EXPECT_EQ(PlacePlateName(21), "pd_place_21.png");
  EXPECT_EQ(PlacePlateName(22), "pd_place_NULL.png");
}

TEST_F(PictureCommandsTest, SimpleBGSetsThePlaceAndItsPlateOnlyWhenItChanges) {
  for (const char* name : {"town_bg03_night.png", "street_bg03.png", "sky_bg25.png", "plain.png"})
    textest::WriteSolid(name, 64, 32, 0xFF000000);
  for (int i = 0; i < 4; ++i) Pictures().AppendPlainPicture();
  struct Step {
    const char* file;
    int place;
    const char* plate;  // plain picture 3 afterwards
  };
  const Step steps[] = {
      {"town_bg03_night.png", 3, "pd_place_3.png"},
      {"street_bg03.png", 3, "pd_place_3.png"},  // the same place: the plate is not set again
      {"sky_bg25.png", 25, "pd_place_NULL.png"},
      {"plain.png", -1, "pd_place_NULL.png"},
  };
  int changes = 0;
  std::string lastPlate;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.file);
    C_BaseCharaLayer* plate = Pictures().PlainPicture(3);
    plate->Front()->name[0] = '\0';
    ASSERT_TRUE(Run(std::string("@[SimpleBG file=\"") + s.file + "\"]"));
    EXPECT_EQ(engine.placeNo, s.place);
    EXPECT_EQ(engine.flags.GetEventFlagNum("E_NowPlaceNo"), s.place);
    if (plate->Front()->name[0]) {
      ++changes;
      EXPECT_STREQ(plate->Front()->name, s.plate);
    }
    EXPECT_STREQ(Pictures().background->Front()->name, s.file);
  }
  // The second background of place 3 left the plate alone; the move from 25 to none
  // changed it, to the same picture.
  EXPECT_EQ(changes, 3);
}

TEST_F(PictureCommandsTest, SimpleBGSizesOnlyTheSidesItIsGiven) {
  textest::WriteSolid("bg_wide.png", 600, 300, 0xFF000000);
  struct Case {
    const char* attributes;
    float scaleX, scaleY;  // over the layout scale
  };
  const Case cases[] = {
      {"", 1.0f, 1.0f},
      {"width=\"300\"", 0.5f, 1.0f},
      {"height=\"600\"", 1.0f, 2.0f},
      {"width=\"1200\" height=\"150\"", 2.0f, 0.5f},
      {"scale_w=\"3\" scale_h=\"3\"", 1.0f, 1.0f},  // accepted, no effect
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.attributes);
    ASSERT_TRUE(Run(std::string("@[SimpleBG file=\"bg_wide.png\" ") + c.attributes + "]"));
    const LayerPage* p = Pictures().background->Front();
    EXPECT_NEAR(p->scaleX, c.scaleX * kScale, 1e-5f);
    EXPECT_NEAR(p->scaleY, c.scaleY * kScale, 1e-5f);
  }
  // A background placed by its left edge: its left side on the screen's.
  ASSERT_TRUE(Run("@[SimpleBG file=\"bg_wide.png\" left=\"0\"]"));
  EXPECT_FLOAT_EQ(Pictures().background->Front()->x, (300.0f - 640.0f) * kScale);
}

TEST_F(PictureCommandsTest, SimplePlainCharaMakesTheSlotsUpToItsPageAndRefusesOthers) {
  textest::WriteSolid("p.png", 100, 50, 0xFFFFFFFF);
  for (int i = 0; i < 2; ++i) Pictures().AppendPlainPicture();
  ASSERT_TRUE(Run("@[SimplePlainChara page=\"5\" file=\"p.png\" width=\"200\" color=\"80FFFFFF\" Upper=\"TRUE\"]"));
  ASSERT_EQ(Pictures().PlainPictureCount(), 6);
  C_BaseCharaLayer* p = Pictures().PlainPicture(5);
  EXPECT_STREQ(p->Front()->name, "p.png");
  EXPECT_EQ(p->upper, 1);
  EXPECT_NEAR(p->Front()->scaleX, 2.0f * kScale, 1e-5f);
  EXPECT_NEAR(p->Front()->scaleY, 1.0f * kScale, 1e-5f);
  EXPECT_EQ(Pictures().PlainPicture(3)->Front()->name[0], '\0');
  // A page before the first, or one that would make a mistaken number of layers.
  for (const char* page : {"-1", "100000", "2147483647"}) {
    SCOPED_TRACE(page);
    EXPECT_FALSE(Run(std::string("@[SimplePlainChara page=\"") + page + "\" file=\"p.png\"]"));
    EXPECT_EQ(Pictures().PlainPictureCount(), 6);
  }
}

TEST_F(PictureCommandsTest, SizesAskedOfAPictureWithoutASizeKeepTheScale) {
  // A plain picture and a stand character that were never given a picture have no size.
  Pictures().AppendPlainPicture();
  ASSERT_EQ(Pictures().InitStandCharas(1), 1);
  C_BaseCharaLayer* p = Pictures().PlainPicture(0);
  ASSERT_EQ(p->Front()->width, 0);
  p->Front()->scaleX = p->Front()->scaleY = 0.5f;
  Slot(0).Front()->scaleX = Slot(0).Front()->scaleY = 0.5f;
  const char* lines[] = {
      "@[MovePlainCharaData page=\"0\" type=\"REL\" width=\"100\" height=\"100\"]",
      "@[MovePlainCharaData page=\"0\" width=\"100\" height=\"100\" left=\"0\" top=\"0\"]",
      "@[MoveSplinePlainCharaData page=\"0\" width=\"100\" height=\"100\"]",
      "@[MoveStandCharaData page=\"0\" type=\"REL\" width=\"100\" height=\"100\"]",
      "@[MoveStandCharaData page=\"0\" width=\"100\"]",
  };
  for (const char* line : lines) EXPECT_TRUE(Run(line)) << line;
  ASSERT_TRUE(Run("@[MovePlainCharaStart page=\"0\"]"));
  ASSERT_TRUE(Run("@[MoveStandCharaStart page=\"0\"]"));
  g_NowMs += 10000;
  p->Tick();
  Slot(0).Tick();
  for (const LayerPage* f : {p->Front(), Slot(0).Front()}) {
    EXPECT_FLOAT_EQ(f->scaleX, 0.5f);
    EXPECT_FLOAT_EQ(f->scaleY, 0.5f);
    EXPECT_TRUE(std::isfinite(f->x) && std::isfinite(f->y));
  }
}

TEST_F(PictureCommandsTest, MovePlainCharaDataSteps) {
  textest::WriteSolid("p.png", 100, 50, 0xFFFFFFFF);
  ASSERT_TRUE(Run("@[SimplePlainChara page=\"0\" file=\"p.png\"]"));
  C_BaseCharaLayer* p = Pictures().PlainPicture(0);
  // Absolute: pos_x is screen pixels as it stands, "left" is design pixels.
  ASSERT_TRUE(Run("@[MovePlainCharaData pos_x=\"100\" time=\"0\"]"));
  ASSERT_TRUE(Run("@[MovePlainCharaStart]"));
  g_NowMs += 100;
  p->Tick();
  EXPECT_FLOAT_EQ(p->Front()->x, 100.0f);
  ASSERT_TRUE(Run("@[MovePlainCharaReset]"));
  ASSERT_TRUE(Run("@[MovePlainCharaData left=\"100\" time=\"0\"]"));
  ASSERT_TRUE(Run("@[MovePlainCharaStart]"));
  g_NowMs += 100;
  p->Tick();
  EXPECT_FLOAT_EQ(p->Front()->x, 0.5f * 100 * 1.0f + kScale * 100 - 640.0f);
}

}  // namespace
