// The random battle floors: the walls of a grid map generated from the engine's random
// source instead of read from map data (mazes with corridors one or two cells wide, with
// or without gaps between their posts; one room with four walls grown from its sides; one
// room with a lattice of pillars), and the floor's light, ambient colour and fog, darker
// the deeper the floor. The same generator state always gives the same floor, draw for
// draw, so a floor can be made again from its seed.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/gpu/device.h"

enum RandomDungeonKind : int32_t {
  kDungeonMaze1 = 0,       // corridor 1 cell, every post
  kDungeonMaze2 = 1,       // corridor 2 cells, every post
  kDungeonMazeGaps1 = 2,   // corridor 1 cell, posts with gaps
  kDungeonMazeGaps2 = 3,   // corridor 2 cells, posts with gaps
  kDungeonWalledRoom = 4,  // one room, four walls grown from its sides
  kDungeonPillarRoom = 5,  // one room, a lattice of pillars
};
constexpr int32_t kDungeonKindCount = 6;

// The walls of one floor, row-major (cell (column, row) at row x width + column), 1 a wall.
struct DungeonLayout {
  int32_t width = 0, height = 0;
  std::vector<uint8_t> cells;

  // Cells off the grid read as walls, so no measure of free space runs past an edge.
  bool Wall(int32_t column, int32_t row) const {
    if (column < 0 || row < 0 || column >= width || row >= height) return true;
    return cells[size_t(row) * width + column] != 0;
  }
  // A cell off the grid is not set (tiny grids put a wall's first cell past the edge).
  void Set(int32_t column, int32_t row) {
    if (column < 0 || row < 0 || column >= width || row >= height) return;
    cells[size_t(row) * width + column] = 1;
  }
};

// Generates the walls of a floor of width x height (each 1 or more) by kind; any other
// kind leaves the floor empty inside (no border either). Draws from the engine's random
// source in the fixed order the floors depend on.
void GenerateDungeonLayout(DungeonLayout* out, int32_t width, int32_t height, int32_t kind);

// The light, ambient colour and fog of a floor.
struct DungeonLighting {
  gpu::Light light;
  uint32_t ambient = 0;
  uint32_t fogColour = 0;
  float fogStart = 10.0f, fogEnd = 25.0f;
};

// The brightness of a floor: 0.95 for floors 0 to 9, 0.9 for 10 to 19, ... 0.1 for 90
// and deeper.
float DungeonBrightness(int32_t floor);
// Exactly nine draws: three for the light's diffuse colour, three for the ambient
// colour, three for the fog colour.
DungeonLighting LightDungeonFloor(int32_t floor);

// What the battle shows of a kind (code page 932, ending in a line break); null for a
// kind without one.
const char* DungeonCaption(int32_t kind);
