/*
 * Looks up an x, y offset by the "stNN" tag inside a name, from a table filled beforehand out of a
 * flat list.
 */
#include "core/stand_chara_offsets.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

int g_CharaDiffPosTable[kCharaDiffPosRows][2] = {};

// The lowest matching row wins; a null or untagged name gets row 0.
void GetCharaDiffPos(const char* name, int* x, int* y) {
  int row = 0;
  for (int k = 0; k < kCharaDiffPosRows; ++k) {
    char tag[8];
    std::snprintf(tag, sizeof tag, "st%02d", k);
    if (name && std::strstr(name, tag)) {
      row = k;
      break;
    }
  }
  *x = g_CharaDiffPosTable[row][0];
  *y = g_CharaDiffPosTable[row][1];
}

void FillCharaDiffPosTable(const std::vector<int>& values) {
  std::memset(g_CharaDiffPosTable, 0, sizeof g_CharaDiffPosTable);
  const size_t n = std::min(values.size(), static_cast<size_t>(kCharaDiffPosRows) * 2);
  // Values alternate x and y: values[5] becomes row 2's y.
  for (size_t k = 0; k < n; ++k) g_CharaDiffPosTable[k / 2][k % 2] = values[k];
}
