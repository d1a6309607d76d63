// Touch maps and their region scripts come from game data: neither may read outside its
// bytes whatever they hold. Input: two bytes (little-endian) giving the length of the
// bitmap part, the bitmap, then the region-script text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "gfx2d/touch_map.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  size_t bmpSize = size_t(data[0]) | size_t(data[1]) << 8;
  data += 2;
  size -= 2;
  if (bmpSize > size) bmpSize = size;
  TouchMap map;
  if (map.ParseBitmap(data, bmpSize)) {
    // Every pixel centre, the corners and the edges just outside.
    const int32_t w = map.mapWidth < 64 ? map.mapWidth : 64;
    const int32_t h = map.mapHeight < 64 ? map.mapHeight : 64;
    for (int32_t r = 0; r < h; ++r)
      for (int32_t c = 0; c < w; ++c) map.Sample((c + 0.5f) / w, (r + 0.5f) / h);
    for (float u : {0.0f, 0.99999994f, 1.0f, -0.0f, -1e-7f})
      for (float v : {0.0f, 0.99999994f, 1.0f}) map.Sample(u, v);
  }
  map.ParseScripts(data + bmpSize, size - bmpSize);
  std::vector<std::string> lines;
  for (const auto& entry : map.scripts)
    for (int32_t event = -1; event <= 3; ++event) map.GetScriptLines(entry.first, event, lines);
  NormaliseRegionScriptLine(std::string(reinterpret_cast<const char*>(data + bmpSize), size - bmpSize));
  return 0;
}
