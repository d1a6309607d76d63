// C_EventMain: today's date and time of day, read against the calendar.
#include <cstdint>

#include "core/globals.h"
#include "core/text_helpers.h"
#include "script/event_main.h"

bool SameCalendarYear(int given, int stored) {
  return static_cast<int8_t>(static_cast<uint8_t>(given & 0xFF)) == static_cast<int8_t>(stored);
}

int FindCalendarDate(int year, int month, int day) {
  for (int n = 0; n < kCalendarDays; ++n) {
    const DateRow& r = g_Calendar[n];
    if (SameCalendarYear(year, r.year) && r.month == month && r.day == day) return n;
  }
  return -1;
}

bool CalendarRow(int n, DateRow& row) {
  if (n < 0 || n >= kCalendarDays) return false;
  row = g_Calendar[n];
  return true;
}

int C_EventMain::TodayDateNo() const { return TruncToIntRange(flags.GetFlagNum("E_COMMON_DATE_NO")); }

int C_EventMain::TodayTime() const { return TruncToIntRange(flags.GetFlagNum("E_COMMON_TIME")); }

int C_EventMain::CompareToday(const std::string& variable, int year, int month, int day, int time) {
  DateRow today{};
  int result = 0;
  if (CalendarRow(TodayDateNo(), today))
    result = SameCalendarYear(year, today.year) && today.month == month && today.day == day && TodayTime() == time;
  SetFlagNum(variable, result);
  return result;
}
