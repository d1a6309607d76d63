// What a load reads of the save record and the "E_" variables alone: the part numbers of
// a composed event picture, and the command lines that put the history settings, the
// shake and the text target back.
#include <gtest/gtest.h>

#include <limits>

#include "save/load_replay_steps.h"
#include "script/flag_store.h"

namespace {

// Feeds hand-made part names, SaveStateRecords and FlagStores to the load's conversion functions
// and compares what comes back, with no engine or Lua state behind them. Part names turn into a
// number for each slot, saved variables into script command lines or if levels, and saved reals
// into ints. Much of the input is missing, damaged or out of range on purpose, since a load has to
// give a defined result for that as well.
TEST(LoadReplaySteps, PartNamesGiveTheirSlotsNumbersAndNeverASlotOutsideTheFive) {
  using P = std::vector<int32_t>;
  const struct {
    const char* what;
    std::vector<std::string> parts;
    // Indexed by slot minus one, with -1 where no part filled the slot. "base_2_010_h.png" goes to
    // index 1 as 1010: its number 10, plus 1000 for the "_h" mark.
    P positions;
  } cases[] = {
      {"a number, and one marked _h", {"base_1_003", "base_2_010_h.png"}, {3, 1010, -1, -1, -1}},
      {"a slot with a leading zero", {"ev01_05_7.png"}, {-1, -1, -1, -1, 7}},
      {"slot 0 places nothing", {"base_0_004"}, {-1, -1, -1, -1, -1}},
      {"slot 6 places nothing", {"base_6_004"}, {-1, -1, -1, -1, -1}},
      {"a slot that is no number", {"base_x_004", "base__004"}, {-1, -1, -1, -1, -1}},
      {"a huge slot", {"base_99999999999_1"}, {-1, -1, -1, -1, -1}},
      {"no second separator", {"base_1", "base"}, {-1, -1, -1, -1, -1}},
      {"the later part of a slot wins", {"base_3_001", "base_3_002"}, {-1, -1, 2, -1, -1}},
  };
  for (const auto& c : cases) EXPECT_EQ(EventPartPositions(c.parts), c.positions) << c.what;
}

TEST(LoadReplaySteps, SavedPartsAreThoseOfTheEventPictureWithTheFirstPicturesBase) {
  SaveStateRecord r;
  r.stands.resize(3);
  r.stands[0].name = "ev02.sldt";
  r.stands[0].eventPart = true;
  // Part names are joined with ":". "bs01_1_002.png" drops out because its base is not the "ev02"
  // of the first picture's name.
  r.stands[0].overlay = "ev02_1_003.png:bs01_1_002.png:ev02_2_010_h.png";
  r.stands[1].eventPart = false;  // a stand character's expression is no part
  r.stands[1].overlay = "ev02_3_001.png";
  // This stand has no name of its own; its overlay is still matched against the base "ev02" taken
  // from stands[0].
  r.stands[2].eventPart = true;
  r.stands[2].overlay = "ev02_4_001.png";
  EXPECT_EQ(SavedEventParts(r), (std::vector<std::string>{"ev02_1_003.png", "ev02_2_010_h.png", "ev02_4_001.png"}));
  EXPECT_TRUE(SavedEventParts(SaveStateRecord{}).empty());
}

TEST(LoadReplaySteps, SettingLinesFollowTheSavedVariables) {
  FlagStore none;
  // Variables that were never saved count as on, so an empty store gives "true" twice; it takes a
  // saved -1 to give "false".
  EXPECT_EQ(HistorySettingLine(none), "@[HistorySetting lock=\"true\" add=\"true\"]");
  FlagStore off;
  off.SetNum("E_PROGFLAG_HIST_LOCK", -1);
  off.SetNum("E_PROGFLAG_HIST_WRITE", -1);
  EXPECT_EQ(HistorySettingLine(off), "@[HistorySetting lock=\"false\" add=\"false\"]");

  FlagStore shake;
  shake.SetNum("E_IsNowAutoShakeEvent", 0.3);
  EXPECT_EQ(AutoShakeLine(shake), "@[AutoShakeEventEnd page=\"0\"]") << "exactly 0.3 ends the shake";
  shake.SetNum("E_IsNowAutoShakeEvent", 0.31);
  // The time is held at the largest int, 2147483647. Angle and power were never set and print as
  // 0.000000.
  shake.SetNum("E_AutoShakeEventTime", 1e300);  // a damaged value never converts out of range
  EXPECT_EQ(AutoShakeLine(shake),
            "@[AutoShakeEventStart angle=\"0.000000\" round_time=\"2147483647\" power=\"0.000000\"]");
}

TEST(LoadReplaySteps, TheTextTargetLineTakesOnlyAPlainTypeName) {
  EXPECT_EQ(DrawWindowLine("MES", 1), "@[DrawWindow type=\"MES\" page=\"1\"]");
  // A quote would close the type attribute early and bring in a second page, and a bracket would
  // end the command. The empty name and the 15-character one are refused too, each with an empty
  // line.
  for (const char* type : {"", "MES\" page=\"9", "MES]", "A_TYPE_TOO_LONG"})
    EXPECT_EQ(DrawWindowLine(type, 0), "") << type;
}

TEST(LoadReplaySteps, SavedRealsBecomeIntsWithinRange) {
  // The fraction is cut towards zero, so -3.5 gives -3, not -4. Converting a double outside int's
  // range is undefined in C++, hence the limits for 1e12 and -1e12 and the 0 for NaN.
  EXPECT_EQ(SavedInt(12.9), 12);
  EXPECT_EQ(SavedInt(-3.5), -3);
  EXPECT_EQ(SavedInt(1e12), std::numeric_limits<int>::max());
  EXPECT_EQ(SavedInt(-1e12), std::numeric_limits<int>::min());
  EXPECT_EQ(SavedInt(std::numeric_limits<double>::quiet_NaN()), 0);
}

TEST(LoadReplaySteps, IfLevelsAreOnOnlyForExactlyT) {
  FlagStore e;
  e.SetNum("E_PRG_IF_NST", 1);
  e.SetStr("E_PRG_IF_STAT0", "t");
  e.SetStr("E_PRG_IF_STRT0", "t");
  e.SetStr("E_PRG_IF_FINI0", "f");
  // Starts with "t" but is longer, so level 1 must stay closed.
  e.SetStr("E_PRG_IF_STAT1", "true");
  int depth = -1;
  IfLevel levels[IfStack::kLevels];
  SavedIfState(e, depth, levels);
  EXPECT_EQ(depth, 1);
  EXPECT_EQ(levels[0].open, 1);
  EXPECT_EQ(levels[0].taken, 1);
  EXPECT_EQ(levels[0].done, 0);
  EXPECT_EQ(levels[1].open, 0);
}

}  // namespace
