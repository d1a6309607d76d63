// The map data file read as plain text, for map jumps: the four grid settings and the
// three lists, found by their names. The text comes from any game folder, so every read
// is bounded: the text, each value and each name have a largest size, and what lies
// beyond is cut.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Text beyond this many bytes is not read.
constexpr size_t kMapTextMaxBytes = 307199;
// A setting's value beyond this many characters is cut.
constexpr size_t kMapTextMaxValue = 254;
// A model name beyond this many bytes is cut (the models' name fields hold 127).
constexpr size_t kMapTextMaxName = 127;
// Grid sides outside 1..256 are refused: a map has at most 65,536 cells.
constexpr int32_t kMapGridMaxSide = 256;

struct MapTextData {
  // A setting that is missing (or, for the sides, out of range, and for the cell sizes not
  // above 0) stays empty.
  std::optional<int32_t> width, height;
  std::optional<float> cellWidth, cellDepth;
  bool hasPlacement = false;  // the name was found: the old placement objects go
  std::vector<std::string> placementNames;  // by placement index; "" for an empty entry
  bool hasWalls = false, hasObjects = false;  // the list and its "{" were found
  std::vector<int32_t> walls, objects;         // in row-major order, as many as were given
};

// Reads the text (its first kMapTextMaxBytes bytes). Each grid list gives at most width x
// height values, the size the text sets or else the current one.
MapTextData ParseMapText(const char* text, size_t size, int32_t currentWidth, int32_t currentHeight);

// The integer at the start of a value: leading white space, a sign, then digits up to the
// first other character; 0 without digits, and saturated far beyond any grid value.
int32_t LeadingInt(const std::string& value);
