// Today's date against the calendar: the comparison behind the day check, and the script
// functions that read and move the date, the time of day and the places.
#include <gtest/gtest.h>

#include <cstring>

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

}  // namespace
