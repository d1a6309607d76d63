/*
 * Checks how the text of command attributes becomes values: plain readers first, then fixed-size
 * fields, then a PositionSet that is filled key by key, scaled and anchored. Anchored positions
 * stay in design pixels until ToPagePlacement multiplies them by g_LayoutScale, so the LayoutScale
 * fixture swaps the layout globals and puts them back. The last tests compare a stand layer with a
 * wanted place, scale or name, where an empty mesh name means that nothing is shown.
 */
#include "commands/attributes.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "core/globals.h"
#include "gfx2d/solid_chara_layer.h"
#include "platform/debug_out.h"

namespace {

// A stand character whose front page shows the .sldt name at that place and scale
// (screen units); an empty name leaves its mesh page without a picture.
void ShowOn(C_SolidCharaLayer& layer, const char* sldtName, float x, float y, float scaleX, float scaleY) {
  layer.sldtName = sldtName;
  std::strncpy(layer.FrontMesh()->meshName, sldtName, sizeof layer.FrontMesh()->meshName - 1);
  LayerPage* p = layer.Front();
  p->x = x;
  p->y = y;
  p->scaleX = scaleX;
  p->scaleY = scaleY;
}
// Leaves sldtName, place and scale as they were, so a comparison that turns false afterwards does
// so because the mesh name is empty.
void HidePicture(C_SolidCharaLayer& layer) { layer.FrontMesh()->meshName[0] = '\0'; }

TEST(AttributeValues, IntegersAndNumbers) {
  struct IntCase {
    const char* text;
    int want;
  };
  // Reading stops at the first character that cannot continue an integer, so 3.000000 gives 3 and
  // -0.500000 gives 0. Values out of range are clamped: 2147483648 is one past INT_MAX and gives
  // INT_MAX. The text -99999 reads as kAbsent itself.
  const IntCase ints[] = {
      {"12", 12},          {"-7", -7},          {"+3", 3},        {"3.000000", 3}, {"-0.500000", 0},
      {" 42", 42},         {"abc", 0},          {"", 0},          {"-", 0},        {"12px", 12},
      {"-99999", kAbsent}, {"99999999999", INT_MAX}, {"-99999999999", INT_MIN}, {"2147483648", INT_MAX},
      {"-2147483648", INT_MIN},
  };
  for (const auto& c : ints) EXPECT_EQ(ReadInt(c.text), c.want) << c.text;

  struct NumCase {
    const char* text;
    double want;
  };
  // An exponent is accepted but a hexadecimal form is not: 0x10 stops at the x and gives 0.
  const NumCase nums[] = {
      {"2.5", 2.5}, {"-0.25", -0.25}, {"1e3", 1000}, {".5", 0.5}, {"7x", 7},
      {"0x10", 0},  {"inf", 0},       {"nan", 0},    {"", 0},     {"\x82\x50", 0},
  };
  for (const auto& c : nums) EXPECT_EQ(ReadNumber(c.text), c.want) << c.text;
  EXPECT_FLOAT_EQ(ReadFloat("0.95"), 0.95f);
}

TEST(AttributeValues, AbsentIsBelowMinus99998) {
  // INT_MIN counts as absent too, so a number clamped there, such as -99999999999, looks like an
  // attribute that was not given.
  EXPECT_FALSE(IsPresent(kAbsent));
  EXPECT_FALSE(IsPresent(INT_MIN));
  EXPECT_TRUE(IsPresent(-99998));
  EXPECT_TRUE(IsPresent(0));
}

TEST(AttributeValues, BooleansByTheSpellingsEachCommandAccepts) {
  struct Case {
    const char* text;
    bool anyCase, only, orUpper;
  };
  // kTrueAnyCase takes true, TRUE and True but not tRUE, so it does not simply ignore case. The
  // whole text must match: a trailing space makes it false under each rule.
  const Case cases[] = {
      {"true", true, true, true},     {"TRUE", true, false, true},   {"True", true, false, false},
      {"tRUE", false, false, false},  {"1", false, false, false},    {"yes", false, false, false},
      {"", false, false, false},      {"true ", false, false, false}, {"false", false, false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReadBool(c.text), c.anyCase) << c.text;
    EXPECT_EQ(ReadBool(c.text, BoolSpelling::kTrueAnyCase), c.anyCase) << c.text;
    EXPECT_EQ(ReadBool(c.text, BoolSpelling::kTrueOnly), c.only) << c.text;
    EXPECT_EQ(ReadBool(c.text, BoolSpelling::kTrueOrUpper), c.orUpper) << c.text;
  }
}

TEST(AttributeValues, ColoursAreHexadecimalArgb) {
  struct Case {
    const char* text;
    uint32_t want;
  };
  // Short values fill from the low end, so ff0000 has alpha 0. Saturation depends on the value and
  // not on the length: 123456789 needs more than 32 bits, while 000000001 has nine digits and
  // still gives 1.
  const Case cases[] = {
      {"FFFFFFFF", 0xFFFFFFFFu}, {"0xFF00FF00", 0xFF00FF00u}, {"0X80ff0000", 0x80FF0000u},
      {"ff0000", 0x00FF0000u},   {"FFFFFF", 0x00FFFFFFu},     {"7fzz", 0x7Fu},
      {"zz", 0},                 {"", 0},                     {"0x", 0},
      {"123456789", 0xFFFFFFFFu},  // more than eight digits saturate
      {"000000001", 1u},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadColour(c.text), c.want) << c.text;
}

TEST(AttributeFields, AValueThatDoesNotFitIsRefusedWhole) {
  struct Case {
    const char* value;
    size_t bytes;
    bool fits;
  };
  // The byte count includes the terminator. STATUS_CHECK has 12 characters and fits, the 13 of
  // STATUS_CHECKS do not, so kTypeFieldBytes is 13.
  const Case cases[] = {
      {"MES", kTypeFieldBytes, true},
      {"STATUS_CHECK", kTypeFieldBytes, true},  // the longest window type names fit
      {"STATUS_SLIDE", kTypeFieldBytes, true},
      {"STATUS_CHECKS", kTypeFieldBytes, false},
      {"", kTypeFieldBytes, true},
      {"abc", 4, true},
      {"abcd", 4, false},  // no room for the terminator
  };
  for (const auto& c : cases) {
    // Starts from known text in each case, to show that a refused value leaves the old content and
    // not a cut-off copy.
    std::string field = "before";
    EXPECT_EQ(StoreField(c.value, c.bytes, field), c.fits) << c.value;
    EXPECT_EQ(field, c.fits ? c.value : "before");
  }
  std::string text(255, 'a');
  std::string field;
  EXPECT_TRUE(StoreField(text, kTextFieldBytes, field));
  EXPECT_FALSE(StoreField(text + "a", kTextFieldBytes, field));
  EXPECT_EQ(field, text);

  // A character array is written only when the value fits, terminator included, and never
  // past its end.
  char buf[kTypeFieldBytes + 4];
  // The array is 4 bytes longer than the size passed to StoreField, so a write past the stated end
  // would replace a Z there.
  std::memset(buf, 'Z', sizeof buf);
  EXPECT_FALSE(StoreField("STATUS_SLIDE_X", buf, kTypeFieldBytes));
  EXPECT_EQ(buf[0], 'Z');
  EXPECT_TRUE(StoreField("STATUS_SLIDE", buf, kTypeFieldBytes));
  EXPECT_STREQ(buf, "STATUS_SLIDE");
  for (size_t i = kTypeFieldBytes; i < sizeof buf; ++i) EXPECT_EQ(buf[i], 'Z');
  EXPECT_FALSE(StoreField("a", nullptr, 4));
}

TEST(AttributeFields, ARefusedValueIsReported) {
  std::string got;
  // The sink refers to a local string, so it has to be removed before the test returns.
  sys::SetDebugSink([&](const std::string& t) { got = t; });
  ReportOverlongValue("SetWindow", "type", kTypeFieldBytes);
  sys::SetDebugSink(nullptr);
  EXPECT_NE(got.find("SetWindow"), std::string::npos);
  EXPECT_NE(got.find("type"), std::string::npos);
  // The message gives the characters that fit, 12, which is the field's 13 bytes less the
  // terminator.
  EXPECT_NE(got.find("12"), std::string::npos);
}

TEST(Placement, AttributesFillThePositionSet) {
  PositionSet s;
  // Edges and sizes start as kAbsent, which leaves 0 free to be a real distance.
  EXPECT_EQ(s.width, kAbsent);
  EXPECT_EQ(s.left, kAbsent);
  EXPECT_EQ(s.scaleX, 1.0f);
  EXPECT_EQ(s.x, 0.0f);
  const std::pair<const char*, const char*> attrs[] = {
      {"left", "10"},     {"top", "-5"},    {"right", "7"},      {"bottom", "8"},     {"width", "300"},
      {"height", "200"},  {"pos_x", "1.5"}, {"pos_y", "-2.5"},   {"scale_w", "0.5"},  {"scale_h", "2"},
      {"center_h", "R"},  {"center_v", "t"},
  };
  for (const auto& [k, v] : attrs) EXPECT_TRUE(ReadPositionAttribute(s, k, v)) << k;
  EXPECT_EQ(s.left, 10);
  EXPECT_EQ(s.top, -5);
  EXPECT_EQ(s.right, 7);
  EXPECT_EQ(s.bottom, 8);
  EXPECT_EQ(s.width, 300);
  EXPECT_EQ(s.height, 200);
  EXPECT_FLOAT_EQ(s.x, 1.5f);
  EXPECT_FLOAT_EQ(s.y, -2.5f);
  EXPECT_FLOAT_EQ(s.scaleX, 0.5f);
  EXPECT_FLOAT_EQ(s.scaleY, 2.0f);
  EXPECT_EQ(s.anchorX, 1);
  EXPECT_EQ(s.anchorY, -1);
  EXPECT_TRUE(s.anchorXGiven && s.anchorYGiven);
  PositionSet before = s;
  EXPECT_FALSE(ReadPositionAttribute(s, "Left", "99"));  // keys are exact
  EXPECT_FALSE(ReadPositionAttribute(s, "time", "99"));
  EXPECT_EQ(s.left, before.left);
}

TEST(Placement, AnchorLetters) {
  struct Case {
    const char* text;
    int h, v;
  };
  // Each text goes through both parsers, and a letter of the other axis gives 0: L is -1 across
  // and 0 down. Left reads like L. Empty text gives 0 yet still marks the anchor as given.
  const Case cases[] = {
      {"-", -1, -1}, {"L", -1, 0}, {"l", -1, 0}, {"T", 0, -1}, {"t", 0, -1}, {"1", 1, 1},
      {"R", 1, 0},   {"r", 1, 0},  {"B", 0, 1},  {"b", 0, 1},  {"C", 0, 0},  {"", 0, 0},
      {"Left", -1, 0}, {"0", 0, 0},
  };
  for (const auto& c : cases) {
    PositionSet s;
    EvParseHAlign(c.text, s);
    EvParseVAlign(c.text, s);
    EXPECT_EQ(s.anchorX, c.h) << c.text;
    EXPECT_EQ(s.anchorY, c.v) << c.text;
    EXPECT_TRUE(s.anchorXGiven && s.anchorYGiven);
  }
}

TEST(Placement, ComputeScaleFromAGivenSize) {
  struct Case {
    int width, height;
    float pw, ph;
    float sx, sy;
  };
  // The scale is the wanted size over the picture's size: 400 / 200 = 2 and 100 / 200 = 0.5. A
  // width of 0 is a given value and yields scale 0, unlike kAbsent, which leaves 1.
  const Case cases[] = {
      {400, 100, 200, 200, 2.0f, 0.5f},
      {kAbsent, kAbsent, 200, 200, 1.0f, 1.0f},  // nothing given: scales stay
      {400, 300, 0, 0, 1.0f, 1.0f},              // a picture of no size: scales stay
      {0, kAbsent, 50, 50, 0.0f, 1.0f},
  };
  for (const auto& c : cases) {
    PositionSet s;
    s.width = c.width;
    s.height = c.height;
    EXPECT_TRUE(EvComputeScale(s, c.pw, c.ph));
    EXPECT_EQ(s.scaled, 1);
    EXPECT_FLOAT_EQ(s.scaleX, c.sx);
    EXPECT_FLOAT_EQ(s.scaleY, c.sy);
  }
}

// The expected positions below rest on the design size of 1280 x 720 set here; the layout scale is
// the test parameter.
class LayoutScale : public ::testing::TestWithParam<float> {
 protected:
  void SetUp() override {
    saved_ = {g_DesignWidth, g_DesignHeight, g_LayoutScale};
    g_DesignWidth = 1280;
    g_DesignHeight = 720;
    g_LayoutScale = GetParam();
  }
  // The globals outlive the test and would carry its sizes into the next one.
  void TearDown() override {
    g_DesignWidth = saved_.w;
    g_DesignHeight = saved_.h;
    g_LayoutScale = saved_.s;
  }

 private:
  struct {
    int w, h;
    float s;
  } saved_{};
};

// Positions are design pixels whatever the screen; only what a layer page stores is
// multiplied by the layout scale.
TEST_P(LayoutScale, AnchoredPositions) {
  struct Case {
    const char* what;
    std::vector<std::pair<const char*, const char*>> attrs;
    int baseW, baseH;
    float pw, ph;
    float x, y;
    int anchorX, anchorY;
  };
  // Positions count from the centre of the base area; a base of 0 x 0 means the design size. From
  // the left, x = -640 + left - anchor * shown width / 2: left 0 and width 200 choose anchor -1,
  // so x = -640 + 100 = -540, while a given anchor R makes it -640 - 100 = -740. From the right, x
  // = 640 - 40 - 200 = 400 at scale 2.
  const Case cases[] = {
      {"left edge at left edge", {{"left", "0"}}, 0, 0, 200, 100, -540, 0, -1, 0},
      {"right edge at right edge", {{"right", "0"}}, 0, 0, 200, 100, 540, 0, 1, 0},
      {"top edge at top edge", {{"top", "0"}}, 0, 0, 200, 100, 0, -310, 0, -1},
      {"bottom 10 above bottom", {{"bottom", "10"}}, 0, 0, 200, 100, 0, 300, 0, 1},
      {"left with centre anchor", {{"left", "100"}, {"center_h", "c"}}, 0, 0, 200, 100, -540, 0, 0, 0},
      {"left with right anchor", {{"left", "0"}, {"center_h", "R"}}, 0, 0, 200, 100, -740, 0, 1, 0},
      {"bottom with top anchor", {{"bottom", "0"}, {"center_v", "T"}}, 0, 0, 200, 100, 0, 410, 0, -1},
      {"left wins over right", {{"right", "0"}, {"left", "0"}}, 0, 0, 200, 100, -540, 0, -1, 0},
      {"top wins over bottom", {{"bottom", "0"}, {"top", "20"}}, 0, 0, 200, 100, 0, -290, 0, -1},
      {"no edge keeps pos", {{"pos_x", "12.5"}, {"pos_y", "-3"}}, 0, 0, 200, 100, 12.5f, -3, 0, 0},
      {"scaled by width", {{"left", "0"}, {"width", "100"}}, 0, 0, 200, 100, -590, 0, -1, 0},
      {"scale_w given", {{"right", "40"}, {"scale_w", "2"}}, 0, 0, 200, 100, 400, 0, 1, 0},
      {"parent base area", {{"left", "10"}, {"top", "10"}}, 400, 300, 100, 50, -140, -115, -1, -1},
      {"odd base halves drop the remainder", {{"left", "0"}}, 401, 301, 100, 50, -150, 0, -1, 0},
      {"negative distances", {{"left", "-50"}}, 0, 0, 100, 100, -640, 0, -1, 0},
  };
  for (const auto& c : cases) {
    PositionSet s;
    for (const auto& [k, v] : c.attrs) ASSERT_TRUE(ReadPositionAttribute(s, k, v)) << c.what;
    // The scale has to come first, because anchoring uses the scaled size: width 100 on a picture
    // of 200 gives x = -640 + 50 = -590, not -540.
    EvComputeScale(s, c.pw, c.ph);
    // The base height is the last argument, behind the picture's size.
    EXPECT_EQ(EvComputeAnchoredPos(s, c.baseW, c.pw, c.ph, c.baseH), 1);
    EXPECT_FLOAT_EQ(s.x, c.x) << c.what;
    EXPECT_FLOAT_EQ(s.y, c.y) << c.what;
    EXPECT_EQ(s.anchorX, c.anchorX) << c.what;
    EXPECT_EQ(s.anchorY, c.anchorY) << c.what;
    PagePlacement p = ToPagePlacement(s);
    EXPECT_FLOAT_EQ(p.x, c.x * GetParam()) << c.what;
    EXPECT_FLOAT_EQ(p.y, c.y * GetParam()) << c.what;
    EXPECT_FLOAT_EQ(p.scaleX, s.scaleX * GetParam()) << c.what;
    EXPECT_FLOAT_EQ(p.scaleY, s.scaleY * GetParam()) << c.what;
  }
}

TEST_P(LayoutScale, StandLayerAtPlaceAndScale) {
  const float L = GetParam();
  C_SolidCharaLayer layer;
  ShowOn(layer, "st01_000_0.sldt", -540 * L, 300 * L, 1.5f * L, 0.5f * L);
  struct Case {
    float x, y;
    bool at;
  };
  // Half a pixel off on both axes still counts as the same place, 1.5 off on one axis does not.
  // For scales, 0.005 off passes and 0.02 does not.
  const Case pos[] = {{-540, 300, true}, {-539.5f, 300.5f, true}, {-541.5f, 300, false}, {-540, 298.5f, false}};
  for (const auto& c : pos) EXPECT_EQ(EvLayerAtPosition(layer, c.x, c.y), c.at) << c.x << "," << c.y;
  EXPECT_TRUE(EvLayerAtScale(layer, 1.5f, 0.5f));
  EXPECT_TRUE(EvLayerAtScale(layer, 1.495f, 0.505f));
  EXPECT_FALSE(EvLayerAtScale(layer, 1.52f, 0.5f));
  EXPECT_FALSE(EvLayerAtScale(layer, 1.5f, 0.48f));
  HidePicture(layer);
  EXPECT_FALSE(EvLayerAtPosition(layer, -540, 300));
  EXPECT_FALSE(EvLayerAtScale(layer, 1.5f, 0.5f));
}

// At 1 the design and page values are equal, so a missing or doubled multiplication shows up in
// the second run.
INSTANTIATE_TEST_SUITE_P(Scales, LayoutScale, ::testing::Values(1.0f, 0.78055556f));

TEST(StandLayerNames, SamePictureTests) {
  struct Case {
    const char* layerName;
    const char* name;
    bool prefix7, char8;
  };
  // The first test compares the leading seven bytes, the second the eighth byte alone. st01_000_0
  // and st01_002_0 share st01_00 but have 0 against 2 as eighth byte; st02_000_0 differs early yet
  // has the same eighth byte as st01_000_0.
  const Case cases[] = {
      {"st01_001_0.sldt", "st01_001_1.sldt", true, true},
      {"st01_000_0.sldt", "st01_002_0.sldt", true, false},
      {"st01_000_0.sldt", "st02_000_0.sldt", false, true},
      {"st01_00", "st01_00", true, true},  // the end of a 7-byte name is its 8th byte
      {"st01_000", "st01_00", true, false},
      {"st01", "st01", true, false},  // too short for the 8th-byte test
      {"st01_0", "st01_00", false, false},
      {"", "", true, false},
  };
  for (const auto& c : cases) {
    C_SolidCharaLayer layer;
    // The mesh page names the picture it holds; the tests compare the layer's .sldt name.
    ShowOn(layer, "shown.sldt", 0, 0, 1, 1);
    layer.sldtName = c.layerName;
    // The two functions take their arguments in opposite order.
    EXPECT_EQ(EvMatchNamePrefix7(c.name, layer), c.prefix7) << c.layerName << " / " << c.name;
    EXPECT_EQ(EvMatchNameChar8(layer, c.name), c.char8) << c.layerName << " / " << c.name;
    HidePicture(layer);
    EXPECT_FALSE(EvMatchNamePrefix7(c.name, layer));
    EXPECT_FALSE(EvMatchNameChar8(layer, c.name));
  }
}

TEST(StandLayerNames, NameWithSuffix) {
  // An empty name stays empty in both fields, so no key made of the suffix alone arises.
  LayerNames n = EvSetNameWithSuffix("ev01");
  EXPECT_EQ(n.compositionKey, "ev01,0,0,");
  EXPECT_EQ(n.overlayName, "ev01");
  n = EvSetNameWithSuffix("");
  EXPECT_EQ(n.compositionKey, "");
  EXPECT_EQ(n.overlayName, "");
}

}  // namespace
