/*
 * Turns the engine's date number for today into a calendar row and reports it with the time of
 * day.
 */
#include "dump_calendar.h"

#include "core/globals.h"
#include "script/event_main.h"

nlohmann::ordered_json CalendarState() {
  if (!g_EventMain) return nullptr;
  const C_EventMain& e = *g_EventMain;
  const int n = e.TodayDateNo();
  // The row starts at -1 throughout, which is what shows when CalendarRow finds no such date.
  DateRow row{-1, -1, -1, -1};
  CalendarRow(n, row);
  return {{"date_no", n},
          {"year", row.year},
          {"month", row.month},
          {"day", row.day},
          {"weekday", row.weekday},
          {"time", e.TodayTime()},
          {"plates_shown", e.GetFlagNum("E_STATUS_ISDISP") > 0}};
}
