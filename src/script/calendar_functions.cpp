/*
 * Gives Lua scripts the calendar, the time of day, the places of the characters and the party
 * queries, through the table at the end. Each function reads its arguments from the Lua stack,
 * works on the calendar data or the event engine, and returns one value. Today's date and time are
 * kept as engine variables, and the functions that change them reload the character places
 * afterwards, so the two stay in step.
 */
#include "script/calendar_functions.h"

#include <string>

#include "core/globals.h"
#include "core/text_helpers.h"
#include "script/event_main.h"

// Tries the other allies in a circle and returns current when none of them is present. The range
// check also keeps the loop finite, since it ends only when n comes back to current.
int NextPresentAlly(int current, int direction, const std::function<bool(int ally)>& present) {
  constexpr int kAllies = 11;
  if (current < 0 || current >= kAllies || !present) return current;
  // Backwards is a step of 10 modulo 11, which avoids negative remainders: from 0 it goes to 10,
  // from 5 to (5 + 10) % 11 = 4.
  const int step = direction >= 0 ? 1 : kAllies - 1;
  for (int n = (current + step) % kAllies; n != current; n = (n + step) % kAllies)
    if (present(n)) return n;
  return current;
}

namespace {

C_EventMain& Engine(lua_State* L) {
  // luaL_error does not return, so the dereference below is reached only with an engine.
  if (!g_EventMain) luaL_error(L, "no event engine");
  return *g_EventMain;
}

// A missing or non-numeric argument raises a Lua error here and ends the calling function.
int Int(lua_State* L, int at) { return static_cast<int>(luaL_checkinteger(L, at)); }

int Push(lua_State* L, double v) {
  lua_pushnumber(L, v);
  return 1;
}

// One field of the row of date number n; -1 outside the calendar.
template <int8_t DateRow::*Field>
int FieldOf(int n) {
  DateRow row{};
  return CalendarRow(n, row) ? row.*Field : -1;
}

// The member pointer picks the column at compile time, so one body serves all four fields. They
// are int8_t, so a year read this way cannot have four digits.
template <int8_t DateRow::*Field>
int ScGetField(lua_State* L) {
  int n = Int(L, 1);
  return Push(L, FieldOf<Field>(n));
}

template <int8_t DateRow::*Field>
int ScGetNowField(lua_State* L) {
  return Push(L, FieldOf<Field>(Engine(L).TodayDateNo()));
}

int ScGetNowYoubiStr(lua_State* L) {
  // "日" to "土" and "？" in the engine's code page.
  static const char* const kDays[] = {"\x93\xFA", "\x8C\x8E", "\x89\xCE", "\x90\x85",
                                      "\x96\xD8", "\x8B\xE0", "\x93\x79"};
  // Outside the calendar this is -1, which fails the range test and selects the question mark.
  int weekday = FieldOf<&DateRow::weekday>(Engine(L).TodayDateNo());
  lua_pushstring(L, weekday >= 0 && weekday <= 6 ? kDays[weekday] : "\x81\x48");
  return 1;
}

// A date not in the calendar reads as the first day, as the data's own lookups expect.
int ScGetPeriodFromDate(lua_State* L) {
  int year = Int(L, 1), month = Int(L, 2), day = Int(L, 3);
  int n = FindCalendarDate(year, month, day);
  return Push(L, n < 0 ? 0 : n);
}

// A number outside the calendar returns -1 and leaves both date and places alone. The date is
// written before the reload, so the reload can see the new day.
int SetToday(C_EventMain& e, int n) {
  if (n < 0 || n >= kCalendarDays) return -1;
  e.SetFlagNum("E_COMMON_DATE_NO", n);
  e.UpdateTodayCharaPlace();
  return n;
}

int ScSetDateNo(lua_State* L) {
  int n = Int(L, 1);
  return Push(L, SetToday(Engine(L), n));
}

// The step is added, so -1 goes back a day and 3 goes forward three. From day 0 a step of -1
// returns -1 and changes nothing.
int ScPrevDay(lua_State* L) {
  const lua_Integer step = luaL_checkinteger(L, 1);
  C_EventMain& e = Engine(L);
  // The range is checked on the wide sum before the cast, so a large step is not cut down to a
  // valid day number.
  const long long d = static_cast<long long>(e.TodayDateNo()) + step;
  return Push(L, d < 0 || d >= kCalendarDays ? -1 : SetToday(e, static_cast<int>(d)));
}

// The places are reloaded even for a date the calendar lacks: the script asked for a new
// day, and the places must at least match the day that stays.
int ScSetDate(lua_State* L) {
  int year = Int(L, 1), month = Int(L, 2), day = Int(L, 3);
  C_EventMain& e = Engine(L);
  int n = FindCalendarDate(year, month, day);
  if (n >= 0) e.SetFlagNum("E_COMMON_DATE_NO", n);
  e.UpdateTodayCharaPlace();
  return Push(L, n);
}

// Setting the current time again skips the reload; the result is 0 either way.
int ScChangeTime(lua_State* L) {
  int time = Int(L, 1);
  C_EventMain& e = Engine(L);
  if (time != e.TodayTime()) {
    e.SetFlagNum("E_COMMON_TIME", time);
    e.UpdateTodayCharaPlace();
  }
  return Push(L, 0);
}

int ScCheckDay(lua_State* L) {
  int year = Int(L, 1), month = Int(L, 2), day = Int(L, 3), time = Int(L, 4);
  size_t n = 0;
  const char* name = luaL_checklstring(L, 5, &n);
  return Push(L, Engine(L).CompareToday(std::string(name, n), year, month, day, time));
}

int ScGetPlaceNo(lua_State* L) { return Push(L, Engine(L).placeNo); }

// Only the place number changes; no character places are reloaded.
int ScSetPlaceNo(lua_State* L) {
  int place = Int(L, 1);
  Engine(L).placeNo = place;
  return Push(L, 0);
}

int ScUpdateCharaPlaceTodayData(lua_State* L) {
  Engine(L).UpdateTodayCharaPlace();
  return Push(L, 0);
}

// The day is chosen by argument, and neither the date nor the time variable is written here.
int ScUpdateCharaPlaceSelDayData(lua_State* L) {
  int month = Int(L, 1), day = Int(L, 2), time = Int(L, 3);
  Engine(L).LoadCharaPlaceTable(month, day, time);
  return Push(L, 0);
}

int ScGetStayCharaNoInPlace(lua_State* L) {
  int place = Int(L, 1);
  return Push(L, Engine(L).StayCharaInPlace(place));
}

int ScSetCharaPlace(lua_State* L) {
  int place = Int(L, 1), chara = Int(L, 2);
  return Push(L, Engine(L).SetCharaPlace(place, chara));
}

// With only allies 2 and 9 present, current 9 and direction 1 try 10, 0 and 1 before returning 2.
int ScGetNextStatusCharaNo2D(lua_State* L) {
  int current = Int(L, 1), direction = Int(L, 2);
  C_EventMain& e = Engine(L);
  return Push(L, NextPresentAlly(current, direction, [&e](int n) {
    return e.GetFlagNum("E_S_Ally_isExist[" + std::to_string(n) + "]") > 0;
  }));
}

// A party slot that does not exist reads 0, which counts as a member: the party screens
// count the slots a script has not emptied with -1.
int ScGetLastPartyCount(lua_State* L) {
  // Slots holding 3, nothing and -1 give a count of 2.
  C_EventMain& e = Engine(L);
  int count = 0;
  for (const char* slot : {"T_PartyChara_0", "T_PartyChara_1", "T_PartyChara_2"})
    if (e.GetFlagNum(slot) >= 0) ++count;
  return Push(L, count);
}

}  // namespace

// The names are what scripts call; the null pair must stay last, as it marks the end of the list.
const luaL_Reg kCalendarScriptFunctions[] = {
    {"ScGetYear", ScGetField<&DateRow::year>},
    {"ScGetMonth", ScGetField<&DateRow::month>},
    {"ScGetDay", ScGetField<&DateRow::day>},
    {"ScGetYoubi", ScGetField<&DateRow::weekday>},
    {"ScGetNowYear", ScGetNowField<&DateRow::year>},
    {"ScGetNowMonth", ScGetNowField<&DateRow::month>},
    {"ScGetNowDay", ScGetNowField<&DateRow::day>},
    {"ScGetNowYoubi", ScGetNowField<&DateRow::weekday>},
    {"ScGetNowYoubiStr", ScGetNowYoubiStr},
    {"ScGetPeriodFromDate", ScGetPeriodFromDate},
    {"ScSetDate", ScSetDate},
    {"ScSetDateNo", ScSetDateNo},
    {"ScPrevDay", ScPrevDay},
    {"ScCheckDay", ScCheckDay},
    {"ScChangeTime", ScChangeTime},
    {"ScGetPlaceNo", ScGetPlaceNo},
    {"ScSetPlaceNo", ScSetPlaceNo},
    {"ScUpdateCharaPlaceTodayData", ScUpdateCharaPlaceTodayData},
    {"ScUpdateCharaPlaceSelDayData", ScUpdateCharaPlaceSelDayData},
    {"ScGetStayCharaNoInPlace", ScGetStayCharaNoInPlace},
    {"ScSetCharaPlace", ScSetCharaPlace},
    {"ScGetNextStatusCharaNo2D", ScGetNextStatusCharaNo2D},
    {"ScGetLastPartyCount", ScGetLastPartyCount},
    {nullptr, nullptr},
};
