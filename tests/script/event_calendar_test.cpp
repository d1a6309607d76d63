// Today's date against the calendar: the comparison behind the day check, and the script
// functions that read and move the date, the time of day and the places.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "script/calendar_functions.h"
#include "support/event_main_fixture.h"

namespace {

// A calendar of three known days (the rest zero), put back after each test.
class Calendar : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    std::memcpy(saved_, g_Calendar, sizeof saved_);
    std::memset(g_Calendar, 0, sizeof g_Calendar);
    // 2011 as the table's 8-bit field keeps it (-37), then a two-digit year.
    g_Calendar[0] = {static_cast<int8_t>(2011 & 0xFF), 4, 1, 5};
    g_Calendar[1] = {static_cast<int8_t>(2011 & 0xFF), 4, 2, 6};
    g_Calendar[364] = {11, 3, 31, 6};
  }
  void TearDown() override {
    std::memcpy(g_Calendar, saved_, sizeof saved_);
    EngineTest::TearDown();
  }
  void Today(double dateNo, double time) {
    engine->flags.EventFlags().SetNum("E_COMMON_DATE_NO", dateNo);
    engine->flags.EventFlags().SetNum("E_COMMON_TIME", time);
  }

 private:
  DateRow saved_[kCalendarDays];
};

TEST_F(Calendar, CompareToday) {
  struct Case {
    double dateNo, time;
    int year, month, day, askTime;
    int expected;
  };
  const Case cases[] = {
      {0, 0, 2011, 4, 1, 0, 1},    // the year as the data wrote it
      {0, 0, -37, 4, 1, 0, 1},     // and as the 8-bit field holds it
      {0, 0, 2011, 4, 1, 1, 0},    // daytime is not night
      {0, 1, 2011, 4, 1, 1, 1},
      {0, 0, 2012, 4, 1, 0, 0},
      {0, 0, 2011, 4, 2, 0, 0},
      {1, 0, 2011, 4, 2, 0, 1},
      {364, 0, 11, 3, 31, 0, 1},   // a two-digit table
      {364, 0, 2011, 3, 31, 0, 0},
      {365, 0, -1, -1, -1, 0, 0},  // outside the calendar there is no today to match
      {-1, 0, -1, -1, -1, 0, 0},
  };
  for (const Case& c : cases) {
    Today(c.dateNo, c.time);
    engine->flags.TempFlags().SetNum("T_IsToday", 7);
    EXPECT_EQ(engine->CompareToday("T_IsToday", c.year, c.month, c.day, c.askTime), c.expected)
        << c.dateNo << " " << c.year << "/" << c.month << "/" << c.day;
    EXPECT_EQ(engine->GetFlagNum("T_IsToday"), c.expected);
  }
}

// Runs a line of script on the engine's state and returns its number result.
double Call(lua_State* L, const std::string& code) {
  if (luaL_dostring(L, ("return " + code).c_str()) != 0) {
    ADD_FAILURE() << code << ": " << lua_tostring(L, -1);
    lua_pop(L, 1);
    return -9999;
  }
  double v = lua_tonumber(L, -1);
  lua_pop(L, 1);
  return v;
}

std::string CallText(lua_State* L, const std::string& code) {
  if (luaL_dostring(L, ("return " + code).c_str()) != 0) return std::string("error: ") + lua_tostring(L, -1);
  std::string v = lua_isstring(L, -1) ? lua_tostring(L, -1) : "nil";
  lua_pop(L, 1);
  return v;
}

// The places of days 0 and 1 by day and night; the first entry tells which was loaded.
constexpr char kPlaceTable[] =
    "g_ChaPlace_4_1_after = { 10, 11, 12 }\n"
    "g_ChaPlace_4_1_night = { 20, 21 }\n"
    "g_ChaPlace_4_2_after = { 30 }\n"
    "g_ChaPlace_3_31_after = { 40 }\n";

TEST_F(Calendar, DateFunctionsReadTheRowsAndRefuseDaysOutsideTheCalendar) {
  Today(1, 0);
  struct Case {
    const char* code;
    double expected;
  };
  const Case cases[] = {
      {"ScGetYear(0)", -37},  // the stored 8-bit form
      {"ScGetMonth(1)", 4},
      {"ScGetDay(364)", 31},
      {"ScGetYoubi(1)", 6},
      {"ScGetYear(365)", -1},
      {"ScGetDay(-1)", -1},
      {"ScGetNowDay()", 2},
      {"ScGetNowYoubi()", 6},
      {"ScGetPeriodFromDate(2011, 4, 2)", 1},
      {"ScGetPeriodFromDate(11, 3, 31)", 364},
      {"ScGetPeriodFromDate(2011, 5, 5)", 0},  // not in the calendar: the first day
  };
  for (const Case& c : cases) EXPECT_EQ(Call(L, c.code), c.expected) << c.code;
  EXPECT_EQ(CallText(L, "ScGetNowYoubiStr()"), "\x93\x79");  // Saturday
  Today(400, 0);
  EXPECT_EQ(Call(L, "ScGetNowMonth()"), -1);
  EXPECT_EQ(CallText(L, "ScGetNowYoubiStr()"), "\x81\x48");
}

TEST_F(Calendar, MovingTheDateReloadsThePlacesOnlyWhenItMoves) {
  Write("charaPlaceTable.lua", kPlaceTable);
  struct Case {
    const char* name;
    double startDay, startTime;
    const char* code;
    double result;
    double dayAfter;
    int firstPlace;  // entry 1 of the place list afterwards; 99 when not reloaded
  };
  const Case cases[] = {
      {"prev day before the first", 0, 0, "ScPrevDay(-1)", -1, 0, 99},
      {"next day after the last", 364, 0, "ScPrevDay(1)", -1, 364, 99},
      {"prev day inside", 1, 0, "ScPrevDay(-1)", 0, 0, 10},
      {"set date no", 0, 0, "ScSetDateNo(1)", 1, 1, 30},
      {"set date no outside", 0, 0, "ScSetDateNo(365)", -1, 0, 99},
      {"set date", 0, 0, "ScSetDate(11, 3, 31)", 364, 364, 40},
      // A date the calendar lacks moves nothing but still reloads today's places.
      {"set missing date", 0, 1, "ScSetDate(2011, 9, 9)", -1, 0, 20},
      {"change to night", 0, 0, "ScChangeTime(1)", 0, 0, 20},
      {"change to the same time", 0, 1, "ScChangeTime(1)", 0, 0, 99},
  };
  for (const Case& c : cases) {
    Today(c.startDay, c.startTime);
    engine->LoadCharaPlaceTable(4, 2, 0);
    ASSERT_EQ(engine->SetCharaPlace(1, 99), 0);
    EXPECT_EQ(Call(L, c.code), c.result) << c.name;
    EXPECT_EQ(engine->TodayDateNo(), c.dayAfter) << c.name;
    EXPECT_EQ(engine->StayCharaInPlace(1), c.firstPlace) << c.name;
  }
}

TEST_F(Calendar, PlaceList) {
  Write("charaPlaceTable.lua", kPlaceTable);
  EXPECT_EQ(Call(L, "ScUpdateCharaPlaceSelDayData(4, 1, 0)"), 0);
  const struct {
    const char* code;
    double expected;
  } cases[] = {
      {"ScGetStayCharaNoInPlace(1)", 10}, {"ScGetStayCharaNoInPlace(3)", 12},
      {"ScGetStayCharaNoInPlace(0)", -1}, {"ScGetStayCharaNoInPlace(4)", -1},
      {"ScSetCharaPlace(4, 5)", -1},      {"ScSetCharaPlace(2, 5)", 0},
      {"ScGetStayCharaNoInPlace(2)", 5},
  };
  for (const auto& c : cases) EXPECT_EQ(Call(L, c.code), c.expected) << c.code;
  // A day without a table, or no file at all, leaves no places.
  Call(L, "ScUpdateCharaPlaceSelDayData(4, 9, 0)");
  EXPECT_TRUE(engine->PlaceList().empty());
  std::remove("charaPlaceTable.lua");
  Today(0, 0);
  Call(L, "ScUpdateCharaPlaceTodayData()");
  EXPECT_TRUE(engine->PlaceList().empty());
}

TEST_F(Calendar, NextAllyWrapsAndStaysOutsideTheParty) {
  struct Case {
    std::vector<int> present;
    int current, direction, expected;
  };
  const Case cases[] = {
      {{0, 10}, 10, 1, 0},  {{0, 10}, 0, -1, 10}, {{10}, 10, 1, 10}, {{2, 5}, 2, 1, 5},
      {{2, 5}, 2, -1, 5},   {{2, 5}, 5, 0, 2},     {{}, 3, 1, 3},
      {{0, 1}, 11, 1, 11},  {{0, 1}, -1, -1, -1},  // no ally number: returned as it is
  };
  for (const Case& c : cases) {
    auto present = [&c](int n) { return std::find(c.present.begin(), c.present.end(), n) != c.present.end(); };
    EXPECT_EQ(NextPresentAlly(c.current, c.direction, present), c.expected) << c.current << " " << c.direction;
    for (int n = 0; n <= 10; ++n)
      engine->SetFlagNum("E_S_Ally_isExist[" + std::to_string(n) + "]", present(n) ? 1 : 0);
    EXPECT_EQ(Call(L, "ScGetNextStatusCharaNo2D(" + std::to_string(c.current) + ", " + std::to_string(c.direction) + ")"),
              c.expected);
  }
}

TEST_F(Calendar, LastPartyCountCountsSlotsNotEmptied) {
  EXPECT_EQ(Call(L, "ScGetLastPartyCount()"), 3);  // slots never set read 0
  engine->SetFlagNum("T_PartyChara_1", -1);
  EXPECT_EQ(Call(L, "ScGetLastPartyCount()"), 2);
}

TEST_F(Calendar, DatePlatesNameTodaysPictures) {
  struct Case {
    double dateNo;
    int place;
    std::vector<std::string> plates;
  };
  const Case cases[] = {
      {0, 3,
       {"@[SimplePlainChara page=\"0\" file=\"win_dateplace.png\" pos_x=\"-414\" pos_y=\"-270\" time=\"0\"]",
        "@[SimplePlainChara page=\"1\" file=\"pd_month_4.png\" pos_x=\"-420\" pos_y=\"-323\" time=\"0\"]",
        "@[SimplePlainChara page=\"2\" file=\"pd_date_1.png\" pos_x=\"-440\" pos_y=\"-278\" time=\"0\"]",
        "@[SimplePlainChara page=\"3\" file=\"pd_place_3.png\" pos_x=\"-414\" pos_y=\"-206\" time=\"0\"]"}},
      // A place without a plate shows the empty one; a day outside the calendar has no
      // month or day picture.
      {400, 22,
       {"@[SimplePlainChara page=\"0\" file=\"win_dateplace.png\" pos_x=\"-414\" pos_y=\"-270\" time=\"0\"]",
        "@[SimplePlainChara page=\"3\" file=\"pd_place_NULL.png\" pos_x=\"-414\" pos_y=\"-206\" time=\"0\"]"}},
  };
  engine->SetScene(&scene);
  for (const Case& c : cases) {
    Today(c.dateNo, 0);
    engine->placeNo = c.place;
    commands.clear();
    engine->ShowDatePlace(false);
    EXPECT_EQ(commands, c.plates) << c.dateNo;
    EXPECT_EQ(engine->GetFlagNum("E_STATUS_ISDISP"), 1);
    int month = 0, day = 0;
    engine->TodayMonthDay(month, day);
    EXPECT_EQ(engine->GetFlagNum("T_OldMonth"), month);
    EXPECT_EQ(engine->GetFlagNum("T_OldDay"), day);
  }
  // Without the plates up (this scene has no pictures), hiding deletes none.
  commands.clear();
  engine->HideDatePlace();
  EXPECT_TRUE(commands.empty());
  EXPECT_EQ(engine->GetFlagNum("E_STATUS_ISDISP"), 0);
}

}  // namespace
