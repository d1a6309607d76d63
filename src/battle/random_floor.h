// The rules of a random battle floor, apart from the scene that applies them: how many
// enemies a floor holds and how they are split into spawner groups, which kinds and
// levels they are, the 3 x 3 sectors the party and the spawners are placed in, the
// party's formation round its leader, and the search for a free cell near a wanted one.
// Every draw comes from the engine's random source in a fixed order, so a seed always
// furnishes the same floor.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

constexpr int32_t kSectorCount = 9;
constexpr int32_t kMaxFloorGroups = 6;

// What a floor number makes of a floor; nothing here is drawn.
struct RandomFloorPlan {
  int32_t floor = 0;
  int32_t defeatTarget = 0;  // also the number of enemies the spawners hold together
  int32_t mapExp = 0;        // "T_GetMapExp"
  int32_t groups = 0;        // spawners, one a sector after the party's
  int32_t groupCounts[kMaxFloorGroups] = {};
  std::vector<int32_t> kinds;  // the enemy kinds of every group
  int32_t levelLow = 0, levelHigh = 0;
};

// The floor number read from its variable: truncated, and kept where the formulas
// neither overflow nor make kind lists of millions of entries.
int32_t RandomFloorNumber(double value);
RandomFloorPlan PlanRandomFloor(int32_t floor);
// One group's spawn interval in ms: (30 + s) x 100 with s drawn from 0 to 19.
int32_t DrawSpawnInterval();

// A random order of the nine sectors: each draw takes an entry of the remaining list and
// moves the last remaining one into its place.
void DrawSectorOrder(int32_t order[kSectorCount]);
// The centre cell of a sector of a width x height grid; sector 8 is the middle one.
void SectorCentreCell(int32_t width, int32_t height, int32_t sector, int32_t* column, int32_t* row);

// A party member's place in the formation of a start sector: its cell as an offset from
// the leader's and the way it faces (radians). The formation faces the party towards the
// middle of the floor.
struct FormationPlace {
  int32_t dc = 0, dr = 0;
  float angle = 0;
};
// The three members' places for a sector 0 to 8 (the first sector's for any other).
const FormationPlace* PartyFormation(int32_t sector);

// A grid's wall answer for a cell: 0 free, anything else a wall.
using CellWallFn = std::function<int32_t(int32_t column, int32_t row)>;
// The free cell nearest (column, row) in ring order: the start cell clamped to the grid,
// then the rings at distance 1, 2, ... each probed above, below, left, right, from the
// middle of the side outwards. False, and the cell left alone, when no cell of the grid
// is free: a unit put there would stand in a wall or off the map.
bool FindFreeCellOn(int32_t width, int32_t height, const CellWallFn& wall, int32_t* column, int32_t* row);

// The action period for the party's average feel: 2000 - trunc(feel x 0.01 x 1000) ms
// with single-precision products, never below 1 ms, since the battle clock divides by it.
int32_t ActionPeriodFor(int32_t averageFeel);
