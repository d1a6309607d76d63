// The two picture tables the scene's settings load reads from scriptSettings.lua: the
// stand characters' expression offsets and the parts of composed event pictures.
#include <filesystem>
#include <string>
#include <vector>

#include "core/package_index.h"
#include "core/stand_chara_offsets.h"
#include "scene/base_scene.h"
#include "scene/picture_tables.h"
#include "support/event_main_fixture.h"

namespace {

TEST(EventDiffText, NameAndThreeNumbers) {
  struct Case {
    const char* text;
    bool parsed;
    const char* name;
    EventDiffEntry entry;
  };
  const Case cases[] = {
      {"ev02_01_0:120,-40,1", true, "ev02_01_0", {120, -40, 1}},
      // Blanks and tabs anywhere go before the text is cut.
      {" ev02_01_0 :\t12 0, -4 0 ,\t2", true, "ev02_01_0", {120, -40, 2}},
      // One comma: the second number is missing, the rest after the comma is the third.
      {"a:5,7", true, "a", {5, 0, 7}},
      // No comma: everything after the colon is the third.
      {"a:9", true, "a", {0, 0, 9}},
      {"a:", true, "a", {0, 0, 0}},
      // A fourth value is read with the third, as atoi reads "2,3".
      {"a:1,2,3,4", true, "a", {1, 2, 3}},
      // Digits past the int range are held at its ends, never overflowing.
      {"a:99999999999,-99999999999,1", true, "a", {2147483647, -2147483647 - 1, 1}},
      {"no colon 1,2,3", false, "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string name;
    EventDiffEntry e{-7, -7, -7};
    ASSERT_EQ(ParseEventDiffText(c.text, name, e), c.parsed);
    if (!c.parsed) continue;
    EXPECT_EQ(name, c.name);
    EXPECT_EQ(e.x, c.entry.x);
    EXPECT_EQ(e.y, c.entry.y);
    EXPECT_EQ(e.layer, c.entry.layer);
  }
}

class PictureTablesTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    savedLoaded_ = g_ScriptSettingsLoaded;
    g_ScriptSettingsLoaded = 0;
  }
  void TearDown() override {
    g_ScriptSettingsLoaded = savedLoaded_;
    FillCharaDiffPosTable({});
    FillEventDiffMap({});
    EngineTest::TearDown();
  }
  // The game folder indexed as a run indexes it at start-up, so the settings are found as
  // the game's loose file.
  void Load() {
    ResetPackageIndexes();
    BuildLooseFileIndex(std::filesystem::current_path().string(), nullptr);
    C_BaseScene scene;
    scene.LoadScriptSettings();
    ResetPackageIndexes();
  }

 private:
  uint8_t savedLoaded_ = 0;
};

TEST_F(PictureTablesTest, OffsetsFillRowsPairwiseAndStopAtTheLastRow) {
  // 31 values: the 31st would be row 15, which the table does not have.
  std::string list;
  for (int v = 1; v <= 31; ++v) list += std::to_string(v) + ",";
  Write("scriptSettings.lua", "g_CharaDiffPos = {" + list + "}\n");
  Load();
  EXPECT_EQ(g_CharaDiffPosTable[0][0], 1);
  EXPECT_EQ(g_CharaDiffPosTable[0][1], 2);
  EXPECT_EQ(g_CharaDiffPosTable[14][0], 29);
  EXPECT_EQ(g_CharaDiffPosTable[14][1], 30);
  int x = 0, y = 0;
  GetCharaDiffPos("st02_010_0.sldt", &x, &y);
  EXPECT_EQ(x, 5);
  EXPECT_EQ(y, 6);
}

TEST_F(PictureTablesTest, AShortListLeavesTheOtherRowsAtZero) {
  g_CharaDiffPosTable[3][0] = 77;  // left over from an earlier load
  Write("scriptSettings.lua", "g_CharaDiffPos = {10, 20, 30}\n");
  Load();
  EXPECT_EQ(g_CharaDiffPosTable[0][0], 10);
  EXPECT_EQ(g_CharaDiffPosTable[0][1], 20);
  EXPECT_EQ(g_CharaDiffPosTable[1][0], 30);
  EXPECT_EQ(g_CharaDiffPosTable[1][1], 0);
  EXPECT_EQ(g_CharaDiffPosTable[3][0], 0);
}

TEST_F(PictureTablesTest, EventPartsByNameFirstEntryKept) {
  Write("scriptSettings.lua",
        "g_EventDiffData = { 'ev02_01_0: 100, 50, 0', 'nocolon', 'ev02_02_5:1,2,1', 'ev02_01_0:9,9,2', 12 }\n");
  Load();
  ASSERT_EQ(g_EventDiffMap.size(), 2u);
  EXPECT_EQ(g_EventDiffMap["ev02_01_0"].x, 100);
  EXPECT_EQ(g_EventDiffMap["ev02_01_0"].y, 50);
  EXPECT_EQ(g_EventDiffMap["ev02_01_0"].layer, 0);
  EXPECT_EQ(g_EventDiffMap["ev02_02_5"].layer, 1);
}

TEST_F(PictureTablesTest, MissingOrBrokenSettingsLeaveBothTablesEmpty) {
  for (const char* text : {"", "g_CharaDiffPos = 5 g_EventDiffData = 'x:1,2,3'", "this is not lua ("}) {
    SCOPED_TRACE(text);
    g_ScriptSettingsLoaded = 0;
    g_CharaDiffPosTable[0][0] = 1;
    g_EventDiffMap["old"] = {};
    Write("scriptSettings.lua", text);
    Load();
    EXPECT_EQ(g_CharaDiffPosTable[0][0], 0);
    EXPECT_TRUE(g_EventDiffMap.empty());
  }
}

}  // namespace
