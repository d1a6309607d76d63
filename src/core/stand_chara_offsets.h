// The stand characters' expression offsets, read from the script settings.
#pragma once
#include <vector>

// Expression offset per stand character "st00".."st14" (from scriptSettings.lua).
constexpr int kCharaDiffPosRows = 15;
extern int g_CharaDiffPosTable[kCharaDiffPosRows][2];

// Row of the first of "st00".."st14" that occurs in name (row 0 when none does).
void GetCharaDiffPos(const char* name, int* x, int* y);

// The flat list of g_CharaDiffPos into the table, two values a row from row 0; the rows it
// does not reach are 0. Values past the last row are dropped: the table has 15 rows, and
// a longer list must not write past them.
void FillCharaDiffPosTable(const std::vector<int>& values);
