// The text form of map data under arbitrary bytes, then applied to a grid map twice (the
// second time onto the grids and props of the first, as a map jump does): settings, the
// placement list, both grid lists, and every cell's prop looked up and placed. No model
// cache is made, so the props stay without models.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "world3d/map_simple_pty.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // An exact copy, so that a read past the end is caught where the fuzzer's buffer goes on.
  const std::vector<char> text(data, data + size);
  C_MapSimplePty map;
  for (int pass = 0; pass < 2; ++pass) {
    map.ApplyMapText(ParseMapText(text.data(), text.size(), map.gridWidth, map.gridHeight));
    for (int32_t r = 0; r < map.gridHeight; ++r)
      for (int32_t c = 0; c < map.gridWidth; ++c) map.PlaceObjectFor(c, r);
    m3d::Vec3 push;
    map.SphereVsMap(&push, nullptr, {0.3f, 0, -0.2f}, 0.4f, 0, nullptr, 0);
  }
  return 0;
}
