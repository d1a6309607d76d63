// The stand characters' expression offsets, read from the script settings.
#pragma once

// Expression offset per stand character "st00".."st14" (from scriptSettings.lua).
constexpr int kCharaDiffPosRows = 15;
extern int g_CharaDiffPosTable[kCharaDiffPosRows][2];

// Row of the first of "st00".."st14" that occurs in name (row 0 when none does).
void GetCharaDiffPos(const char* name, int* x, int* y);
