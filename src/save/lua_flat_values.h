// The flat Lua tables of the data files (skill rows, effect steps, party skill lists,
// picture offsets): a table's values, copied out in the table's traversal order, so the
// readers can consume them as one run of consecutive values.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/lua_state.h"

struct LuaFlatValue {
  bool isNumber = false;  // a Lua number (not a numeric text)
  bool hasNumber = false; // a number, or a text that reads as one
  bool hasText = false;   // a text, or a number (as Lua writes it)
  double number = 0.0;    // 0 unless hasNumber
  std::string text;       // empty unless hasText

  // The value where a number is expected: anything that is not one reads 0.
  double Num() const { return hasNumber ? number : 0.0; }
  // Truncated toward zero, held to the int range.
  int32_t Int() const;
};

// The values of the global `name`, in traversal order; empty when the global is missing
// or not a table. The stack is left as it was.
std::vector<LuaFlatValue> ReadFlatGlobal(lua_State* L, const char* name);

// The values of a group of number globals, taken only when every one is a number: a data
// file that gets one key of a group wrong keeps the whole group at its defaults rather
// than a mix of its own values and the defaults. out is left alone otherwise. The stack is
// left as it was.
bool ReadNumberGroup(lua_State* L, const char* const* keys, int count, double* out);

// A number truncated into an int16, wrapping as a 16-bit store does.
int16_t LuaNumberTo16(double v);
