// The save-state record: what a capture takes from a layer's current page (design
// pixels whatever the screen, shown only while drawn), the bounded names, the reset and
// the save's copy of a checkpoint.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/globals.h"
#include "gfx2d/base_layer.h"
#include "gfx2d/slide_layer.h"
#include "save/save_state_record.h"

namespace {

// Fills live layers and records by hand and checks what capturing, naming, copying and resetting
// make of them. Capturing depends on the global g_LayoutScale, which the tests change freely, so
// the fixture keeps the value it finds and puts it back afterwards. The copy test runs in the
// order reset, name, copy, then reset again, because what the copy leaves alone must still hold
// what was there before it.
class SaveStateRecordTest : public ::testing::Test {
 protected:
  void SetUp() override { savedScale_ = g_LayoutScale; }
  void TearDown() override { g_LayoutScale = savedScale_; }

 private:
  float savedScale_ = 1.0f;
};

TEST_F(SaveStateRecordTest, APictureIsCapturedInDesignPixelsAndShownOnlyWhileDrawn) {
  // The page is 100 wide with scaleX 2, so 200 screen pixels; a layout scale of 2 makes that 100
  // and turns x 640 into 320. A scale of 0 cannot be divided by and leaves the pixels as they are.
  // To count as shown, a picture needs a nonzero alpha (the top byte of the colour), a shown layer
  // and an enabled page; each of the last three rows takes away one of these.
  const struct {
    const char* what;
    float scale;
    uint32_t colour;
    uint8_t layerShown, pageEnabled;
    float x, width;
    bool shown;
  } cases[] = {
      {"scale 1", 1.0f, 0xFF102030u, 1, 1, 640, 200, true},
      {"scale 2 halves", 2.0f, 0xFF102030u, 1, 1, 320, 100, true},
      {"scale 0 keeps", 0.0f, 0xFF102030u, 1, 1, 640, 200, true},
      {"alpha 0", 1.0f, 0x00FFFFFFu, 1, 1, 640, 200, false},
      {"layer hidden", 1.0f, 0xFF102030u, 0, 1, 640, 200, false},
      {"page disabled", 1.0f, 0xFF102030u, 1, 0, 640, 200, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    g_LayoutScale = c.scale;
    C_SlideLayer layer;  // any layer; the slider is one that builds without a device
    LayerPage* p = layer.Front();
    p->x = 640;
    p->y = -40;
    p->width = 100;
    p->height = 50;
    p->scaleX = 2.0f;
    p->scaleY = 0.5f;
    // Only the U offset and the V scale are set, so a mix-up of the two axes would show; the U
    // scale is expected at its default of 1.
    p->uvOffsetU = 0.25f;
    p->uvScaleV = 0.5f;
    p->colour = c.colour;
    p->enabled = c.pageEnabled;
    layer.shown = c.layerShown;
    std::strcpy(p->name, "win_a.png");
    PictureState s;
    // A name left from an earlier capture has to be replaced, not kept.
    s.name = "stale";
    s.Capture(layer);
    EXPECT_EQ(s.x, c.x);
    EXPECT_EQ(s.width, c.width);
    EXPECT_EQ(s.texOffsetU, 0.25f);
    EXPECT_EQ(s.texScaleU, 1.0f);
    EXPECT_EQ(s.texScaleV, 0.5f);
    EXPECT_EQ(s.colour, c.colour);
    EXPECT_EQ(s.name, "win_a.png");
    EXPECT_TRUE(s.used);
    EXPECT_EQ(s.shown, c.shown);
  }
}

TEST_F(SaveStateRecordTest, ASliderIsCapturedWithItsRangeValueAndColours) {
  // Positions and knob sizes are lengths and are halved: x 100 to 50, the knob 40 by 20 to 20 by
  // 10. The minimum, maximum and value are not lengths and must come through unscaled.
  g_LayoutScale = 2.0f;
  C_SlideLayer slider;
  slider.Front()->enabled = 1;
  slider.Front()->x = 100;
  slider.vertical = 1;
  slider.knobWidth = 40;
  slider.knobHeight = 20;
  slider.minimum = -10;
  slider.maximum = 90;
  slider.value = 33;
  // Four different values, so that two colours swapped in the capture would be noticed.
  slider.trackColour = 1;
  slider.trackActiveColour = 2;
  slider.knobColour = 3;
  slider.knobActiveColour = 0xFFFFFFFFu;
  SlideState s;
  s.Capture(slider);
  EXPECT_EQ(s.x, 50);
  EXPECT_EQ(s.orientation, 1);
  EXPECT_EQ(s.knobWidth, 20);
  EXPECT_EQ(s.knobHeight, 10);
  EXPECT_EQ(s.minimum, -10);
  EXPECT_EQ(s.maximum, 90);
  EXPECT_EQ(s.value, 33);
  EXPECT_EQ(s.baseColour, 1u);
  EXPECT_EQ(s.baseActiveColour, 2u);
  EXPECT_EQ(s.knobColour, 3u);
  EXPECT_EQ(s.knobActiveColour, 0xFFFFFFFFu);
  EXPECT_TRUE(s.shown);
}

// Names longer than their fields are cut at a whole character: a two-byte character is
// never split at the end.
TEST_F(SaveStateRecordTest, NamesAreBoundedAtWholeCharacters) {
  // A picture name keeps at most 127 bytes. In the last row the two-byte character would take
  // bytes 127 and 128, so both are dropped and 126 remain.
  const struct {
    std::string given;
    size_t kept;
  } names[] = {{std::string(127, 'a'), 127}, {std::string(200, 'a'), 127}, {std::string(126, 'a') + "\x8a\xbf", 126}};
  for (const auto& n : names) {
    PictureState p;
    p.SetName(n.given);
    EXPECT_EQ(p.name, n.given.substr(0, n.kept));
  }
  WindowState w;
  // The font face holds 62 bytes. 61 letters and a two-byte character make 63, so the whole
  // character goes and 61 are left, while 70 plain letters fill all 62.
  w.SetFontFace(std::string(61, 'f') + "\x8a\xbf");  // a two-byte character across the end
  EXPECT_EQ(w.fontFace, std::string(61, 'f'));
  w.SetFontFace(std::string(70, 'f'));
  EXPECT_EQ(w.fontFace.size(), 62u);
}

TEST_F(SaveStateRecordTest, TheSaveCopiesTheCheckpointButNotItsMusicDateOrName) {
  SaveStateRecord checkpoint;
  checkpoint.eventFile = "a.evt";
  checkpoint.eventLine = 12;
  checkpoint.callStackFiles = {"m.evt"};
  checkpoint.callStackLines = {3};
  checkpoint.bgmName = "old.ogg";
  checkpoint.saveName = "checkpoint";
  checkpoint.drawWindowType = "SEL";
  checkpoint.historyAdd = false;
  checkpoint.background.name = "bg.png";
  // Each list gets its own length, so the checks below can tell whether every one was copied to
  // the right place.
  checkpoint.stands.resize(3);
  checkpoint.mesWindows.resize(2);
  checkpoint.checks.resize(1);
  checkpoint.checks[0].ticked = true;
  checkpoint.sliders.resize(4);

  SaveStateRecord save;
  // Longer than the checkpoint's two windows, so entries left over from before would show in the
  // size check.
  save.mesWindows.resize(7);
  save.Reset();
  // Set before the copy, which must not replace it with "checkpoint".
  save.saveName = "mine";
  save.CopyFromCheckpoint(checkpoint);
  EXPECT_EQ(save.eventFile, "a.evt");
  EXPECT_EQ(save.eventLine, 12);
  EXPECT_EQ(save.callStackFiles, checkpoint.callStackFiles);
  EXPECT_EQ(save.drawWindowType, "SEL");
  EXPECT_FALSE(save.historyAdd);
  EXPECT_EQ(save.background.name, "bg.png");
  EXPECT_EQ(save.stands.size(), 3u);
  EXPECT_EQ(save.mesWindows.size(), 2u) << "exactly the checkpoint's lengths";
  ASSERT_EQ(save.checks.size(), 1u);
  EXPECT_TRUE(save.checks[0].ticked);
  EXPECT_EQ(save.sliders.size(), 4u);
  EXPECT_EQ(save.saveName, "mine");
  // The checkpoint's "old.ogg" did not come across: the music fields still have a reset record's
  // empty name and volume 100.
  EXPECT_EQ(save.bgmName, "");
  EXPECT_EQ(save.bgmVolume, 100);

  // Serves only as a recognisable address; the test compares the pointer and never reads a
  // FlagStore through it.
  FlagStore* marker = reinterpret_cast<FlagStore*>(&save);
  save.eventNumbers = marker;
  save.Reset();
  EXPECT_EQ(save.eventNumbers, marker) << "the reset leaves the live stores";
  EXPECT_TRUE(save.stands.empty());
  EXPECT_EQ(save.drawWindowType, "MES");
  EXPECT_TRUE(save.historyAdd);
  EXPECT_TRUE(save.btnWindows.empty());
}

TEST_F(SaveStateRecordTest, TheSaveDateHasItsFixedForm) {
  const std::string d = FormatSaveDate();
  // Four characters, "/", two, "/", two, "/", a blank, then three pairs joined by ":" make 11 + 1
  // + 8 = 20. The third slash, at index 10, stands directly before the blank. A wrong length stops
  // the test here, so the indexes below stay inside the string.
  ASSERT_EQ(d.size(), 20u) << d;
  for (size_t i : {4u, 7u, 10u}) EXPECT_EQ(d[i], '/') << d;
  EXPECT_EQ(d[11], ' ');
  EXPECT_EQ(d[14], ':');
  EXPECT_EQ(d[17], ':');
}

}  // namespace
