// The skill, effect and party-list readers under arbitrary flat tables: the bytes build
// g_SkillState, g_SpecialState and g_SkillEffect value by value (numbers of any size,
// texts of any length, tables and booleans where numbers or names belong), and the
// readers walk them. Lua's own parser is not the target: the tables are built directly.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/lua_state.h"
#include "save/skill_table.h"

namespace {

// One value from the bytes at p, pushed on L; returns the bytes used.
size_t PushValue(lua_State* L, const uint8_t* p, size_t n) {
  const uint8_t kind = p[0] % 5;
  if (kind == 0 && n >= 9) {
    double d;
    std::memcpy(&d, p + 1, sizeof d);
    lua_pushnumber(L, d);
    return 9;
  }
  if (kind == 1 && n >= 2) {
    const size_t len = p[1] < n - 2 ? p[1] : n - 2;
    lua_pushlstring(L, reinterpret_cast<const char*>(p + 2), len);
    return 2 + len;
  }
  if (kind == 2) {
    lua_newtable(L);
    return 1;
  }
  if (kind == 3) {
    lua_pushboolean(L, p[0] & 0x80);
    return 1;
  }
  lua_pushinteger(L, static_cast<int8_t>(p[0]) * 8);
  return 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  lua_State* L = NewDataLuaState();
  if (!L) return 0;
  static const char* const kTables[] = {"g_SkillState", "g_SpecialState", "g_SkillEffect"};
  size_t at = 0;
  for (const char* name : kTables) {
    lua_newtable(L);
    // A byte 0xFF ends one table; the tables share the input in turn.
    for (int i = 1; at < size && data[at] != 0xFF; ++i) {
      at += PushValue(L, data + at, size - at);
      lua_rawseti(L, -2, i);
    }
    if (at < size) ++at;
    lua_setglobal(L, name);
  }
  ReadSkillTables(L);
  ReadSkillEffects(L);
  for (const SkillRecord& r : g_SkillTable)
    if (std::memchr(r.name, 0, sizeof r.name) == nullptr) __builtin_trap();
  for (const SkillEffect& e : g_SkillEffectTable)
    if (e.stepCount != static_cast<int32_t>(e.steps.size())) __builtin_trap();
  lua_close(L);
  return 0;
}
