#include "core/stand_chara_offsets.h"

#include <cstdio>
#include <cstring>

int g_CharaDiffPosTable[kCharaDiffPosRows][2] = {};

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
