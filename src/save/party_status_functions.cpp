/*
 * Holds the party members' values to fixed caps and lets scripts step between members. Each capped
 * value exists twice, as an indexed event variable and as a CharaStatus field; the variable
 * decides, and Cap then lowers both in one go. Without records in g_AllyStatus the capping does
 * nothing and the step returns the current member. Scripts reach both functions through the table
 * at the end.
 */
#include "save/party_status_functions.h"

#include <string>

#include "core/text_helpers.h"
#include "save/ally_status.h"
#include "script/calendar_functions.h"
#include "script/flag_functions.h"
#include "script/flag_store.h"
#include "script/script_functions.h"

namespace {

constexpr int kMaxStatusLevel = kMaxAllyLevel;
constexpr int kMaxStatusPoints = kMaxAllyPoints;
constexpr int kMaxStatusStat = 99;

// The level of ally 2, for example, is the variable "E_S_Ally_level[2]".
std::string Indexed(const char* name, int ally) { return std::string(name) + "[" + std::to_string(ally) + "]"; }

// Caps one variable and, through `write`, its record field. True when it was above.
template <class Write>
bool Cap(ScriptFlags& f, int ally, const char* name, int cap, Write write) {
  const std::string v = Indexed(name, ally);
  // The truncated value is compared, so with cap 99 a variable of 99.5 stays as it is and 100
  // becomes 99.
  if (TruncToIntRange(f.GetEventFlagNum(v)) <= cap) return false;
  write();
  f.SetEventFlagNum(v, cap);
  return true;
}

int ScGetNextStatusCharaNo(lua_State* L) {
  // luaL_checkinteger leaves the function with a Lua error when an argument is missing or no
  // number, so nothing below runs then.
  int current = static_cast<int>(luaL_checkinteger(L, 1));
  int direction = static_cast<int>(luaL_checkinteger(L, 2));
  int next = current;
  if (g_AllyStatus)
    next = NextPresentAlly(current, direction, [](int n) { return g_AllyStatus[n].isExist == 1; });
  lua_pushnumber(L, next);
  return 1;
}

int ScCheckStatusLimitAll(lua_State* L) {
  CheckStatusLimitAll();
  lua_pushnumber(L, 0);
  return 1;
}

}  // namespace

void CheckStatusLimitAll() {
  if (!g_AllyStatus) return;
  ScriptFlags& f = ScriptFunctionFlags();
  for (int a = 0; a < kAllyCount; ++a) {
    CharaStatus& s = g_AllyStatus[a];
    // At the top level no experience is gathered any more: the counters stop at 0.
    if (Cap(f, a, "E_S_Ally_level", kMaxStatusLevel, [&] { s.level = kMaxStatusLevel; })) {
      s.nowExp = s.maxExp = 0;
      f.SetEventFlagNum(Indexed("E_S_Ally_nowExp", a), 0);
      f.SetEventFlagNum(Indexed("E_S_Ally_maxExp", a), 0);
    }
    // Each row pairs a variable with its record field. A member pointer has one field type, so the
    // float stats need a list apart from the int32_t ones; a new capped field goes into the list
    // of its type.
    const struct {
      const char* name;
      int32_t CharaStatus::*field;
    } points[] = {{"E_S_Ally_nowHP", &CharaStatus::nowHP},
                  {"E_S_Ally_maxHP", &CharaStatus::maxHP},
                  {"E_S_Ally_nowMP", &CharaStatus::nowMP},
                  {"E_S_Ally_maxMP", &CharaStatus::maxMP}};
    for (const auto& p : points) Cap(f, a, p.name, kMaxStatusPoints, [&] { s.*p.field = kMaxStatusPoints; });
    const struct {
      const char* name;
      float CharaStatus::*field;
    } stats[] = {{"E_S_Ally_bPower", &CharaStatus::bPower},
                 {"E_S_Ally_bDefense", &CharaStatus::bDefense},
                 {"E_S_Ally_bQuickness", &CharaStatus::bQuickness},
                 {"E_S_Ally_bSplit", &CharaStatus::bSplit},
                 {"E_S_Ally_bSpeed", &CharaStatus::bSpeed}};
    // The variable is set to 99, while the float in the record takes kMaxAllyStat.
    for (const auto& p : stats) Cap(f, a, p.name, kMaxStatusStat, [&] { s.*p.field = kMaxAllyStat; });
    const struct {
      const char* name;
      int32_t CharaStatus::*field;
    } resists[] = {{"E_S_Ally_bEnFire", &CharaStatus::bEnFire}, {"E_S_Ally_bEnIce", &CharaStatus::bEnIce},
                   {"E_S_Ally_bEnGrv", &CharaStatus::bEnGrv},   {"E_S_Ally_bEnHard", &CharaStatus::bEnHard},
                   {"E_S_Ally_bEnSeal", &CharaStatus::bEnSeal}, {"E_S_Ally_bEnLess", &CharaStatus::bEnLess},
                   {"E_S_Ally_bEnStop", &CharaStatus::bEnStop}};
    for (const auto& p : resists) Cap(f, a, p.name, kMaxStatusStat, [&] { s.*p.field = kMaxStatusStat; });
  }
}

// The extern declaration in the header gives this const array external linkage; the null pair
// marks its end for code that walks it.
const luaL_Reg kPartyStatusScriptFunctions[] = {
    {"ScGetNextStatusCharaNo", ScGetNextStatusCharaNo},
    {"ScCheckStatusLimitAll", ScCheckStatusLimitAll},
    {nullptr, nullptr},
};

void AddPartyStatusScriptFunctions() { AddScriptFunctionTable(kPartyStatusScriptFunctions); }
