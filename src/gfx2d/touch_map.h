// Touch maps: a bitmap of region numbers laid over a picture (picture_c.bmp beside
// picture.png) and the command lines each region runs when the mouse enters it, leaves
// it or clicks in it (picture_c.clk). A picture thereby reacts to the mouse without any
// event script. Region numbers are the bitmap's palette indices; region 0 is none.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// The events of a region, in the order its three texts are kept.
enum TouchEvent : int32_t { kTouchEnter = 0, kTouchLeave = 1, kTouchClick = 2 };

// Longest region-script line kept, in bytes; the rest of a longer line is dropped so
// that a line always fits the command buffers it is handed to.
constexpr size_t kRegionScriptLineMax = 253;

struct TouchMap {
  int32_t mapWidth = 0;
  int32_t mapHeight = 0;     // rows are kept bottom-up, as the file stores them
  int32_t bitsPerPixel = 0;  // 8, 4 or 1
  int32_t byteCount = 0;     // size of bits
  std::vector<uint8_t> bits;  // the pixel rows as stored in the file; empty = no map
  // Region number -> the command text of its enter, leave and click events; each text is
  // lines joined with a line feed after each line.
  std::map<int32_t, std::array<std::string, 3>> scripts;

  bool HasBits() const { return !bits.empty(); }

  // Reads mapName and the region scripts beside it (the name with its extension replaced
  // by "clk") through the game files. False, with no map pixels, when the map is missing
  // or not a bitmap this reader takes (see ParseBitmap); the region scripts are then left
  // as they were. A missing script file gives a map whose regions run nothing.
  bool Load(const char* mapName);

  // Takes the pixels of a BMP file in memory. Accepted: an uncompressed bitmap with an
  // info header of at least 40 bytes, positive width and height (rows bottom-up), 8, 4
  // or 1 bits per pixel, and all of its rows inside the data. Anything else leaves no
  // map pixels and returns false.
  bool ParseBitmap(const uint8_t* data, size_t size);

  // Replaces the region scripts with those of a script file in memory.
  void ParseScripts(const uint8_t* data, size_t size);

  // The region at (u, v), both in 0..1 with v counted from the bottom row. Points off the
  // map, and a page without map pixels, give 0 (no region).
  int32_t Sample(float u, float v) const;

  // The region under a screen point on a page centred at (pageX, pageY) whose picture is
  // width x height image pixels drawn at scaleX, scaleY (rotation is not considered). The
  // map covers the picture's rectangle; its top edge belongs to the point above it.
  int32_t RegionAt(float pageX, float pageY, int32_t width, int32_t height, float scaleX, float scaleY,
                   int32_t pointX, int32_t pointY) const;

  // The lines of one event of a region, in order, in place of what lines held; false
  // (and no lines) when the region has no entry or the event no text.
  bool GetScriptLines(int32_t region, int32_t event, std::vector<std::string>& lines) const;

  void FreeBits();
};

// The touch-map name of a picture: everything from the last '.' replaced by "_c.bmp"
// (bg01.png gives bg01_c.bmp). False when the name has no '.', so it has no map.
bool TouchMapNameFor(const char* pictureName, std::string& mapName);

// The region-script name of a map: the text after the last '.' replaced by "clk"
// (bg01_c.bmp gives bg01_c.clk). False when the name has no '.'.
bool RegionScriptNameFor(const char* mapName, std::string& scriptName);

// One raw line of a region-script file made ready for the dispatcher: every carriage
// return removed, TABs turned into spaces, doubled spaces halved, " @[" joined to "@[",
// one leading space removed.
std::string NormaliseRegionScriptLine(const std::string& line);
