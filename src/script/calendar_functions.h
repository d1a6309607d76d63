// The script functions of the calendar, the places and the party screens: today's date
// and time of day, the characters' places, and stepping through the party.
#pragma once
#include <lua.hpp>

#include <functional>

// The next ally from `current` whose `present` holds, stepping by +1 (direction 0 or
// above) or -1 and wrapping between 10 and 0. `current` itself when no other is present,
// and when it is no ally number at all: stepping from outside 0..10 would never meet the
// wrap and would walk on without end.
int NextPresentAlly(int current, int direction, const std::function<bool(int ally)>& present);

// ScGetPeriodFromDate, ScGetYear, ScGetMonth, ScGetDay, ScGetYoubi, ScGetNowYear,
// ScGetNowMonth, ScGetNowDay, ScGetNowYoubi, ScGetNowYoubiStr, ScSetDate, ScSetDateNo,
// ScPrevDay, ScCheckDay, ScChangeTime, ScGetPlaceNo, ScSetPlaceNo,
// ScUpdateCharaPlaceTodayData, ScUpdateCharaPlaceSelDayData, ScGetStayCharaNoInPlace,
// ScSetCharaPlace, ScGetNextStatusCharaNo2D, ScGetLastPartyCount. Arguments are read from
// the first; without an engine they raise a script error.
extern const luaL_Reg kCalendarScriptFunctions[];
