#include "battle/standin_units.h"

#include <algorithm>

#include "world3d/astar_search.h"
#include "world3d/map_simple_pty.h"

namespace {

constexpr int32_t kAllyKind = 0;
constexpr int32_t kEnemyKinds[C_StandInUnits::kEnemies] = {1000, 1001};
// Where each unit starts and where it walks to, in world x and z: across the map, so the
// routes must bend round the inner walls.
struct Placement {
  float startX, startZ, goalX, goalZ;
};
constexpr Placement kAllyPlace = {-4.5f, -4.5f, 4.5f, 1.5f};
constexpr Placement kEnemyPlaces[C_StandInUnits::kEnemies] = {{4.5f, 4.5f, -4.5f, -1.5f},
                                                              {6.5f, -4.5f, -2.5f, 4.5f}};
constexpr int32_t kAllyHandle = 0, kFirstEnemyHandle = 100;

void Place(C_AnimeChara& u, const Placement& p, C_MapSimplePty* map, BattleServices* scene) {
  u.scene = scene;
  u.map = map;
  u.position.x = p.startX;
  u.position.z = p.startZ;
  // On the ground from the start, posed there: the units' own motion takes over at their
  // first step, and a unit that has not moved yet is drawn where it stands.
  float d = 0;
  if (map->RayDown(u.position, 0.0f, 20.0f, &d)) u.position.y -= d;
  u.previousPosition = u.olderPosition = u.position;
  u.world = m3d::Scaling(u.scale.x, u.scale.y, u.scale.z) * m3d::RotationY(u.rotation.y) * m3d::Translation(u.position);
  // Nobody to fight: the units only walk to their goals and wait there.
  u.opponentsA = u.opponentsB = nullptr;
  u.AddGoalPoint({p.goalX, 0, p.goalZ});
  u.pointGoal = 1;
  u.targetPoint = {p.goalX, 0, p.goalZ};
}

}  // namespace

C_StandInUnits::C_StandInUnits() = default;

C_StandInUnits::~C_StandInUnits() { Release(); }

void C_StandInUnits::Load(C_MapSimplePty* map) {
  Release();
  if (!map || map->gridWidth <= 0 || map->gridHeight <= 0) return;
  map_ = map;
  loaded_ = true;
  // The search grid: the map's wall cells blocked, row-major from row 0.
  std::vector<AStarCell> cells(static_cast<size_t>(map->gridWidth) * map->gridHeight);
  for (int32_t row = 0; row < map->gridHeight; ++row)
    for (int32_t column = 0; column < map->gridWidth; ++column) {
      AStarCell& c = cells[static_cast<size_t>(row) * map->gridWidth + column];
      c.x = column;
      c.y = row;
      c.state = map->GetCellWall(column, row) != 0 ? kAStarBlocked : kAStarUnvisited;
    }
  AStarInitNeighbours();
  AStarSetGrid(cells.data(), map->gridWidth, map->gridHeight);

  ally_.Setup(0, kAllyKind);
  ally_.handle = kAllyHandle;
  ally_.leader = 1;  // the player's unit chooses no target by itself
  Place(ally_, kAllyPlace, map, this);
  sides_[0].push_back(&ally_);
  for (int i = 0; i < kEnemies; ++i) {
    enemies_[i].Setup(2, kEnemyKinds[i]);
    enemies_[i].handle = kFirstEnemyHandle + i;
    Place(enemies_[i], kEnemyPlaces[i], map, this);
    sides_[2].push_back(&enemies_[i]);
  }
}

void C_StandInUnits::Release() {
  if (!loaded_) return;
  loaded_ = false;
  if (searching_) AStarCancel();
  searching_ = nullptr;
  requests_.clear();
  AStarFreeGrid();
  ally_.Reset();
  for (C_EnemyPty& e : enemies_) e.Reset();
  for (auto& list : sides_) list.clear();
  map_ = nullptr;
}

void C_StandInUnits::PrependPathRequest(C_BaseChara* object) {
  std::erase(requests_, object);
  requests_.push_front(object);
}

void C_StandInUnits::AppendPathRequest(C_BaseChara* object) {
  if (std::find(requests_.begin(), requests_.end(), object) == requests_.end()) requests_.push_back(object);
}

void C_StandInUnits::CancelPathRequests(C_BaseChara* object) {
  std::erase(requests_, object);
  if (searching_ == object) {
    AStarCancel();
    searching_ = nullptr;
  }
}

const std::vector<C_BaseChara*>* C_StandInUnits::UnitsOfSide(int32_t side) {
  return side >= 0 && side < 4 ? &sides_[side] : nullptr;
}

C_BaseChara* C_StandInUnits::GetCharaByHandle(int32_t handle) {
  for (auto& list : sides_)
    for (C_BaseChara* c : list)
      if (c->handle == handle) return c;
  return nullptr;
}

void C_StandInUnits::StepPathSearch() {
  if (AStarSearchRunning()) return;
  if (searching_) {
    C_BaseChara* unit = searching_;
    searching_ = nullptr;
    const AStarPoint* path = nullptr;
    int32_t length = 0;
    if (AStarGetResult(&path, &length) && length > 0) {
      // Entry 0 is the goal itself (SetRoute puts the exact goal there), then the cells
      // from the goal's side back to the start, at their centres.
      std::vector<float> pairs(static_cast<size_t>(length + 1) * 2);
      for (int32_t i = 0; i < length; ++i) {
        m3d::Vec3 c;
        map_->GetCellCentre(&c, static_cast<float>(path[i].x), static_cast<float>(path[i].y));
        pairs[static_cast<size_t>(i + 1) * 2] = c.x;
        pairs[static_cast<size_t>(i + 1) * 2 + 1] = c.z;
      }
      unit->SetRoute(length + 1, pairs.data());
    } else {
      unit->CancelRoute();
    }
  }
  StartNextSearch();
}

void C_StandInUnits::StartNextSearch() {
  while (!requests_.empty()) {
    C_BaseChara* unit = requests_.front();
    requests_.pop_front();
    m3d::Vec3 start, goal;
    if (!unit->GetGoalPosition(&start, &goal)) {
      unit->CancelRoute();
      continue;
    }
    g_PathRequest = PathRequest{};
    g_PathRequest.startX = g_PathRequest.currentX = map_->WorldXToColumn(start.x);
    g_PathRequest.startY = g_PathRequest.currentY = map_->WorldZToRow(start.z);
    g_PathRequest.goalX = map_->WorldXToColumn(goal.x);
    g_PathRequest.goalY = map_->WorldZToRow(goal.z);
    if (AStarCanStart() && AStarStartThread()) {
      searching_ = unit;
      return;
    }
    // A goal in a wall or the unit's own cell: no route; the unit goes on as it is.
    unit->CancelRoute();
  }
}

void C_StandInUnits::Update() {
  if (!loaded_) return;
  StepPathSearch();
  const PadInput none;
  ally_.Update(none);
  for (C_EnemyPty& e : enemies_) e.Update(none);
}

void C_StandInUnits::Draw() {
  if (!loaded_) return;
  ally_.Draw(0);
  for (C_EnemyPty& e : enemies_) e.Draw(0);
}

std::vector<const C_AnimeChara*> C_StandInUnits::Units() const {
  std::vector<const C_AnimeChara*> out;
  if (!loaded_) return out;
  out.push_back(&ally_);
  for (const C_EnemyPty& e : enemies_) out.push_back(&e);
  return out;
}
