// C_EventMain: today's date and time of day, read against the calendar.
#include <cstdint>
#include <cstdio>

#include "core/globals.h"
#include "core/lua_state.h"
#include "core/package_index.h"
#include "core/text_helpers.h"
#include "script/event_main.h"
#include "script/event_scene_hooks.h"

// Answers what day and time it is from two flags, and builds on that answer. The date flag holds a
// row number in g_Calendar, and CalendarRow guards the step from number to row. The row's month
// and day then choose the Lua table of character places and the plate pictures. The place list
// must be loaded by UpdateTodayCharaPlace before places are read or changed. Years match on their
// low byte alone: 2024 is 0x7E8, so 0xE8 is compared, and years 256 apart count as equal.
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

// On failure row keeps what the caller put there, so callers pass a zeroed row or test the result.
bool CalendarRow(int n, DateRow& row) {
  if (n < 0 || n >= kCalendarDays) return false;
  row = g_Calendar[n];
  return true;
}

int C_EventMain::TodayDateNo() const { return TruncToIntRange(flags.GetFlagNum("E_COMMON_DATE_NO")); }

int C_EventMain::TodayTime() const { return TruncToIntRange(flags.GetFlagNum("E_COMMON_TIME")); }

// The result is 1 only when date and time all match. A date number outside the calendar gives 0,
// and the variable is written in either case.
int C_EventMain::CompareToday(const std::string& variable, int year, int month, int day, int time) {
  DateRow today{};
  int result = 0;
  if (CalendarRow(TodayDateNo(), today))
    result = SameCalendarYear(year, today.year) && today.month == month && today.day == day && TodayTime() == time;
  SetFlagNum(variable, result);
  return result;
}

void C_EventMain::TodayMonthDay(int& month, int& day) const {
  DateRow today{};
  month = day = 0;
  if (!CalendarRow(TodayDateNo(), today)) return;
  month = today.month;
  day = today.day;
}

// Today's places -------------------------------------------------------------------------

void C_EventMain::LoadCharaPlaceTable(int month, int day, int time) {
  char name[64];
  // Month 4, day 12, time 1 gives "g_ChaPlace_4_12_night"; a time of 0 or less gives "_after".
  std::snprintf(name, sizeof name, "g_ChaPlace_%d_%d_%s", month, day, time > 0 ? "night" : "after");
  // Emptied before anything can fail, so a missing file or table leaves no places rather than
  // those of an earlier day.
  placeList_.clear();
  lua_State* L = NewDataLuaState();
  if (!L) return;
  if (RunLuaFile(L, "charaPlaceTable.lua") == 0) {
    lua_getglobal(L, name);
    if (lua_istable(L, -1)) {
      lua_pushnil(L);
      while (lua_next(L, -2) != 0) {
        // A value that is not a number still takes a slot, as 0, so the places after it keep their
        // numbers.
        placeList_.push_back(lua_isnumber(L, -1) ? TruncToIntRange(lua_tonumber(L, -1)) : 0);
        // Only the value is popped: lua_next needs the key left on the stack to find the next
        // entry.
        lua_pop(L, 1);
      }
    }
    lua_pop(L, 1);
  }
  lua_close(L);
}

void C_EventMain::UpdateTodayCharaPlace() {
  DateRow today{};
  int month = -1, day = -1;
  if (CalendarRow(TodayDateNo(), today)) {
    month = today.month;
    day = today.day;
  }
  LoadCharaPlaceTable(month, day, TodayTime());
}

// Places count from 1, so place 1 reads element 0. A place outside the list gives -1, while 0 can
// be a stored value.
int C_EventMain::StayCharaInPlace(int place) const {
  if (place < 1 || place > static_cast<int>(placeList_.size())) return -1;
  return placeList_[static_cast<size_t>(place - 1)];
}

// Replaces an entry but never adds one; the next table load discards the change.
int C_EventMain::SetCharaPlace(int place, int chara) {
  if (place < 1 || place > static_cast<int>(placeList_.size())) return -1;
  placeList_[static_cast<size_t>(place - 1)] = chara;
  return 0;
}

// The plates ------------------------------------------------------------------------------

namespace {
constexpr int kDatePlatePictures = 4;

// The plate pictures are shown as every script shows a plain picture, so they fade,
// save and load like the story's own.
std::string PlateCommand(int page, const std::string& file, int x, int y) {
  return "@[SimplePlainChara page=\"" + std::to_string(page) + "\" file=\"" + file + "\" pos_x=\"" +
         std::to_string(x) + "\" pos_y=\"" + std::to_string(y) + "\" time=\"0\"]";
}

// The whole picture, through the texture-coordinate transform the level digits use on
// other plain pictures.
void WholePicture(ScenePictureSet* set, int n) {
  C_BaseCharaLayer* p = set ? set->PlainPicture(n) : nullptr;
  if (!p || set->PlainPictureIndex(p) != n) return;
  LayerPage* f = p->Front();
  // Offset 0 with scale 1 maps the texture onto itself, so no part is cut off.
  f->uvTransform = 1;
  f->uvOffsetU = f->uvOffsetV = 0.0f;
  f->uvScaleU = f->uvScaleV = 1.0f;
}
}  // namespace

// The frame on page 0 answers for the whole set, since ShowDatePlace issues it unconditionally
// while month and day can be left out.
bool C_EventMain::DatePlaceUp() const {
  ScenePictureSet* set = scene_ ? scene_->Pictures() : nullptr;
  if (!set || set->PlainPictureCount() < kDatePlatePictures) return false;
  C_BaseCharaLayer* frame = set->PlainPicture(0);
  return frame && frame->IsShown();
}

void C_EventMain::ShowDatePlace(bool always) {
  if (!scene_) return;
  ScenePictureSet* set = scene_->Pictures();
  if (!always && set && set->solidEvent && set->solidEvent->active) return;
  // Set before the check for plates already up, so the flag records the request even when nothing
  // new is drawn.
  SetFlagNum("E_STATUS_ISDISP", 1);
  if (DatePlaceUp()) return;

  int month = 0, day = 0;
  TodayMonthDay(month, day);
  ExecCommandLine(PlateCommand(0, "win_dateplace.png", -414, -270));
  WholePicture(set, 0);
  // TodayMonthDay gives 0 for both off the calendar, which skips these two pictures and leaves
  // frame and place.
  if (month >= 1 && month <= 12) {
    ExecCommandLine(PlateCommand(1, "pd_month_" + std::to_string(month) + ".png", -420, -323));
    WholePicture(set, 1);
  }
  if (day >= 1 && day <= 31) {
    ExecCommandLine(PlateCommand(2, "pd_date_" + std::to_string(day) + ".png", -440, -278));
    WholePicture(set, 2);
  }
  ExecCommandLine(PlateCommand(3, PlacePlateName(placeNo), -414, -206));
  WholePicture(set, 3);
  SetFlagNum("T_OldMonth", month);
  SetFlagNum("T_OldDay", day);
}

void C_EventMain::HideDatePlace() {
  SetFlagNum("E_STATUS_ISDISP", 0);
  if (!DatePlaceUp()) return;
  for (int page = 0; page < kDatePlatePictures; ++page)
    ExecCommandLine("@[SimpleDeletePlainChara page=\"" + std::to_string(page) + "\" time=\"0\"]");
}
