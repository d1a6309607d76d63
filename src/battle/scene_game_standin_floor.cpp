// The battle stand-in's map: the map set the script names, its lighting, and on a random
// floor a walk along the path search's routes.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "battle/map_setting.h"
#include "battle/scene_game_standin.h"
#include "core/random_source.h"
#include "script/event_main.h"
#include "world3d/astar_search.h"
#include "world3d/dungeon_generator.h"
#include "world3d/scene_conf.h"

namespace {
constexpr const char* kDefaultMapSet = "map_0000set.lua";
constexpr const char* kRandomMapSet = "map_Random_set.lua";

// The centre cell of a sector of the 3 x 3 blocks the battle cuts a floor into.
void SectorCentre(int32_t width, int32_t height, int32_t bx, int32_t by, int32_t* column, int32_t* row) {
  const int32_t w3 = width / 3, h3 = height / 3;
  *column = bx * w3 + w3 / 2;
  *row = by * h3 + h3 / 2;
}

// Stands for the battle's free-cell search (which probes its rings in a fixed order):
// the first open cell met on rings of growing distance round (column, row).
void NearestFreeCell(C_MapSimplePty& map, int32_t* column, int32_t* row) {
  const int32_t c = *column, r = *row;
  const int32_t most = std::max(map.gridWidth, map.gridHeight);
  for (int32_t i = 0; i < most; ++i)
    for (int32_t dr = -i; dr <= i; ++dr)
      for (int32_t dc = -i; dc <= i; ++dc) {
        if (std::abs(dr) != i && std::abs(dc) != i) continue;
        if (map.GetCellWall(c + dc, r + dr) == 0) {
          *column = c + dc;
          *row = r + dr;
          return;
        }
      }
}

}  // namespace

void C_SceneGameStandIn::LoadBattleMap() {
  std::string name = engine ? engine->GetFlagStr("T_BattleMapFile") : std::string();
  if (name.empty()) name = kDefaultMapSet;
  if (!engine) return;
  const MapSetting set = LoadMapSetting(*engine, name.c_str());
  // The map without its models is no map: the scene then draws the props on their own.
  mapLoaded_ = set.HasNames() && map_.Create(0, set.names[0], set.names[1], set.names[2]) == 0;
  if (mapLoaded_ && name.find(kRandomMapSet) != std::string::npos) {
    const double f = engine ? engine->GetFlagNum("T_BattleRandomFloor") : 0.0;
    const int32_t floor = std::fabs(f) < 2147483648.0 ? static_cast<int32_t>(f) : 0;
    // The side before the kind: a seed's floors depend on the order of the draws.
    const int32_t side = 2 * (10 + RandInt(5));
    const int32_t kind = RandInt(6);
    map_.GenerateDungeon(side, side, 1.0f, kind, floor);
    floor_ = RandomFloor{kind, side, floor, DungeonCaption(kind)};
  } else if (mapLoaded_) {
    map_.LoadLayoutLua();
  }
  camera_.fogStart = g_SceneConf.fogStart;
  camera_.fogEnd = g_SceneConf.fogEnd;
  camera_.fogColour = g_SceneConf.fogColour;
}

void C_SceneGameStandIn::StartFloorWalk() {
  const int32_t w = map_.gridWidth, h = map_.gridHeight;
  std::vector<AStarCell> cells(size_t(w) * h);
  for (int32_t r = 0; r < h; ++r)
    for (int32_t c = 0; c < w; ++c) {
      AStarCell& cell = cells[size_t(r) * w + c];
      cell.x = c;
      cell.y = r;
      cell.state = map_.layoutCells[size_t(r) * w + c] == 1 ? kAStarBlocked : kAStarUnvisited;
    }
  pathGrid_ = AStarSetGrid(cells.data(), w, h) == kAStarOk;
  // From the top left sector to the bottom right one.
  SectorCentre(w, h, 0, 0, &walkFrom_[0], &walkFrom_[1]);
  SectorCentre(w, h, 2, 2, &walkTo_[0], &walkTo_[1]);
  NearestFreeCell(map_, &walkFrom_[0], &walkFrom_[1]);
  NearestFreeCell(map_, &walkTo_[0], &walkTo_[1]);
  m3d::Vec3 start;
  map_.GetCellCentre(&start, float(walkFrom_[0]), float(walkFrom_[1]));
  ball_.SetPlacement(ball_.scale, {start.x, ball_.position.y, start.z}, 0);
  // Seen from higher up: the walls of a floor stand closer than those of the demo map.
  camera_.distance = 6.0f;
  camera_.followHeight = 7.0f;
  RequestFloorRoute();
}

void C_SceneGameStandIn::RequestFloorRoute() {
  if (!pathGrid_ || AStarSearchRunning()) return;
  g_PathRequest = PathRequest{0, walkFrom_[0], walkFrom_[1], walkTo_[0], walkTo_[1], walkFrom_[0], walkFrom_[1]};
  routeAsked_ = AStarCanStart() && AStarStartThread();
}

void C_SceneGameStandIn::WalkFloorRoute() {
  if (routeAsked_ && !AStarSearchRunning()) {
    routeAsked_ = false;
    const AStarPoint* path = nullptr;
    int32_t length = 0;
    if (AStarGetResult(&path, &length)) {
      // The path runs from the goal's parent back to the start; the goal is not in it.
      floorRoute_.clear();
      for (int32_t i = length - 1; i >= 0; --i) {
        m3d::Vec3 p;
        map_.GetCellCentre(&p, float(path[i].x), float(path[i].y));
        floorRoute_.push_back(p);
      }
      m3d::Vec3 goal;
      map_.GetCellCentre(&goal, float(walkTo_[0]), float(walkTo_[1]));
      floorRoute_.push_back(goal);
      floorPoint_ = 0;
    }
  }
  if (floorPoint_ >= floorRoute_.size()) return;
  if (!StepMarker(floorRoute_[floorPoint_].x, floorRoute_[floorPoint_].z)) return;
  if (++floorPoint_ < floorRoute_.size()) return;
  // At the end of the route: back the other way.
  std::swap(walkFrom_, walkTo_);
  floorRoute_.clear();
  floorPoint_ = 0;
  RequestFloorRoute();
}
