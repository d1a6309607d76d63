// The battle's unit pools and handles, the spawns into them, the moves between the unit
// lists, and the request side of the path search (grid, queue, one search at a time, the
// hand-over of its route) with the occupancy grids.
//
// A handle is slot | pool kind << 8 | reuse count << 16. Every spawn into a slot counts
// the slot's reuse up, so a handle kept by a script or a unit stops resolving as soon as
// its slot holds another unit.
//
// The search runs on its own thread, one at a time. Its result belongs to the unit and
// handle it was started for (searchingUnit, searchingHandle) and to nobody else: a unit
// that leaves the battle, goes down or cancels its route only forgets its own search,
// and a result whose unit is gone, reused or no longer waiting is thrown away.
#include <algorithm>
#include <cstdio>

#include "battle/scene_game_dummy.h"
#include "chara3d/anime_chara.h"
#include "chara3d/enemy_pty.h"
#include "chara3d/ziki_pty.h"
#include "core/debug_output.h"
#include "save/ally_status.h"
#include "world3d/map_pty.h"

namespace {

constexpr int32_t kPoolParty = 0, kPoolGuest = 1, kPoolEnemy = 2, kPoolObject = 3;
constexpr int32_t kMapObjectBreakable = 10000, kMapObjectFixed = 10001;

CharaHandle BaseHandle(int32_t slot, int32_t poolKind) { return slot | poolKind << 8; }

// The slot's handle with its reuse count one up; the count wraps within its 16 bits.
CharaHandle NextHandle(CharaHandle h) {
  const uint32_t u = static_cast<uint32_t>(h);
  const uint32_t count = ((u >> 16) + 1) & 0xFFFFu;
  return static_cast<CharaHandle>((u & 0xFFFFu) | count << 16);
}

template <class T>
T* FirstFree(T* pool, int count) {
  if (!pool) return nullptr;
  for (int i = 0; i < count; ++i)
    if (!pool[i].inUse) return &pool[i];
  return nullptr;
}

void EraseAll(std::vector<C_BaseChara*>& v, const C_BaseChara* u) { std::erase(v, u); }
bool Contains(const std::vector<C_BaseChara*>& v, const C_BaseChara* u) {
  return std::find(v.begin(), v.end(), u) != v.end();
}

// The first steps every spawn shares: position (and its history), map, yaw, ground.
void PlaceUnit(C_BaseChara* u, C_MapPty* map, const m3d::Vec3& position, float angle) {
  u->position = u->previousPosition = u->olderPosition = position;
  u->map = map;
  u->rotation.y = angle;
  u->SnapToGround();
}

// A unit placed into a running battle appears with its effect after a moment; one placed
// while the map is set up is there at once.
bool AppearsLater(int32_t battleState) {
  return battleState != kBattleScriptWait && battleState != kBattleMapRefresh;
}

// A unit placed above level 1 is raised to it and starts full of MP (and of Life, unless
// it has none).
void RaiseToLevel(C_AnimeChara* u, int32_t level) {
  if (level < 2) return;
  for (int32_t i = 1; i < level; ++i) u->LevelUp();
  if (u->life > 0) u->life = u->maxLife;
  u->status.nowMP = u->status.maxMP;
}

// The last steps every unit spawn shares: the unit holds its place, looks for a target
// among its opponents (and the map objects), joins its side's list and the field, and
// its slot's reuse count goes one up.
CharaHandle Enlist(C_AnimeChara* u, const m3d::Vec3& position, std::vector<C_BaseChara*>* opponents,
                   std::vector<C_BaseChara*>* objects, std::vector<C_BaseChara*>* side,
                   std::vector<C_BaseChara*>* field) {
  u->holdPoint = position;
  u->opponentsA = opponents;
  u->opponentsB = objects;
  u->ChooseTarget(false, true, false, true);
  side->push_back(u);
  field->push_back(u);
  u->handle = NextHandle(u->handle);
  return u->handle;
}

}  // namespace

// ---- pools and handles

void C_SceneGame_Dummy::CreatePools() {
  DeletePools();
  partyPool = new C_ZikiPty[kPartyPoolSize];
  guestPool = new C_ZikiPty[kGuestPoolSize];
  enemyPool = new C_EnemyPty[kEnemyPoolSize];
  objectPool = new C_AnimeChara[kObjectPoolSize];
  auto own = [this](C_BaseChara& u, int slot, int poolKind) {
    u.scene = this;
    u.handle = BaseHandle(slot, poolKind);
  };
  for (int i = 0; i < kPartyPoolSize; ++i) {
    own(partyPool[i], i, kPoolParty);
    // Slot 0 is the unit the player steers; the others speak through panel slot - 1.
    partyPool[i].leader = i == 0;
    partyPool[i].voiceSlot = i - 1;
  }
  for (int i = 0; i < kGuestPoolSize; ++i) own(guestPool[i], i, kPoolGuest);
  for (int i = 0; i < kEnemyPoolSize; ++i) own(enemyPool[i], i, kPoolEnemy);
  for (int i = 0; i < kObjectPoolSize; ++i) own(objectPool[i], i, kPoolObject);
}

void C_SceneGame_Dummy::DeletePools() {
  delete[] partyPool;
  delete[] guestPool;
  delete[] enemyPool;
  delete[] objectPool;
  partyPool = guestPool = nullptr;
  enemyPool = nullptr;
  objectPool = nullptr;
}

C_BaseChara* C_SceneGame_Dummy::GetCharaByHandle(CharaHandle handle) {
  const uint32_t h = static_cast<uint32_t>(handle);
  const int32_t slot = static_cast<int32_t>(h & 0xFFu), poolKind = static_cast<int32_t>(h >> 8 & 0xFu);
  C_BaseChara* u = nullptr;
  // Only party slots 0..3 are placed by the scripts; the rest of the party pool is
  // never handed out.
  if (poolKind == kPoolParty && slot < kPartyReachable && partyPool) u = &partyPool[slot];
  else if (poolKind == kPoolGuest && slot < kGuestPoolSize && guestPool) u = &guestPool[slot];
  else if (poolKind == kPoolEnemy && slot < kEnemyPoolSize && enemyPool) u = &enemyPool[slot];
  else if (poolKind == kPoolObject && slot < kObjectPoolSize && objectPool) u = &objectPool[slot];
  return u && u->handle == handle ? u : nullptr;
}

const std::vector<C_BaseChara*>* C_SceneGame_Dummy::UnitsOfSide(int32_t side) {
  switch (side) {
    case 0:
    case 1: return &allies;
    case 2: return &enemies;
    case 3: return &objectUnits;
    default: return nullptr;
  }
}

int32_t C_SceneGame_Dummy::PartyMemberNumber(int32_t slot) {
  if (!partyPool || slot < 0 || slot > 2) return -1;
  const C_ZikiPty& u = partyPool[slot + 1];
  return u.inUse ? u.kind : -1;
}

bool C_SceneGame_Dummy::IsDowned(const C_BaseChara* unit) { return unit && Contains(downed, unit); }

// ---- spawns

CharaHandle C_SceneGame_Dummy::SetAlly(const m3d::Vec3& position, int32_t kind, float angle) {
  C_ZikiPty* u = FirstFree(partyPool, kPartyReachable);
  if (!u) return -1;
  const int32_t slot = static_cast<int32_t>(u - partyPool);
  u->Setup(0, kind);
  PlaceUnit(u, map, position, angle);
  u->Update(PadInput{});
  CharaStatus* records = allyStatus ? allyStatus : g_AllyStatus;
  if (kind >= 0 && kind < kAllyCount && records) {
    CharaStatus& record = records[kind];
    record.inBattle = 1;
    u->SetActionPattern(record.actionPat);
    u->LoadStatus(record);
    u->status.inBattle = 1;
    u->SetSkills(allySkills[kind] ? *allySkills[kind] : g_AllySkills[kind]);
    u->EquipSkill(0, record.scut01);
    u->EquipSkill(1, record.scut02);
    u->EquipSkill(2, record.scut03);
    u->voiceSlot = slot - 1;
    partyMembers.push_back(u);
  }
  return Enlist(u, position, &enemies, &objectUnits, &allies, &allUnits);
}

CharaHandle C_SceneGame_Dummy::SetEnemy(const m3d::Vec3& position, int32_t kind, float angle, int32_t level) {
  if (enemyQuota >= 1 && spawnedCount >= enemyQuota) return -1;
  C_EnemyPty* u = FirstFree(enemyPool, kEnemyPoolSize);
  if (!u) return -1;
  u->Setup(2, kind);
  PlaceUnit(u, map, position, angle);
  u->SetTargetPoint(position);
  u->hiddenMs = AppearsLater(battleState) ? 700 : 0;
  if (u->hiddenMs) StartEffectAtChara(6, u);
  u->Update(PadInput{});
  const CharaHandle h = Enlist(u, position, &allies, &objectUnits, &enemies, &allUnits);
  RaiseToLevel(u, level);
  ++spawnedCount;
  return h;
}

CharaHandle C_SceneGame_Dummy::SummonChara(const m3d::Vec3& position, int32_t kind, float angle, int32_t level) {
  C_ZikiPty* u = FirstFree(guestPool, kGuestPoolSize);
  if (!u) return -1;
  u->Setup(1, kind);
  PlaceUnit(u, map, position, angle);
  u->hiddenMs = AppearsLater(battleState) ? 700 : 0;
  if (u->hiddenMs) StartEffectAtChara(7, u);
  u->Update(PadInput{});
  if (u->actionPattern != 1) u->SetActionPattern(1);
  const CharaHandle h = Enlist(u, position, &enemies, &objectUnits, &allies, &allUnits);
  RaiseToLevel(u, level);
  return h;
}

C_BaseChara* C_SceneGame_Dummy::SummonChara(int32_t number, const m3d::Vec3& position, float angle,
                                            int32_t level) {
  return GetCharaByHandle(SummonChara(position, number, angle, level));
}

CharaHandle C_SceneGame_Dummy::SetObject(const char* dataName, bool breakable, const m3d::Vec3& position,
                                         float angle) {
  C_AnimeChara* u = FirstFree(objectPool, kObjectPoolSize);
  if (!u || !dataName) return -1;
  u->Load(dataName);
  u->side = 3;
  u->kind = breakable ? kMapObjectBreakable : kMapObjectFixed;
  PlaceUnit(u, map, position, angle);
  u->Update(PadInput{});
  objectUnits.push_back(u);
  allUnits.push_back(u);
  u->handle = NextHandle(u->handle);
  return u->handle;
}

// Templates only bring the models of a kind into the model cache before the first unit
// of it is placed; they are never updated or drawn.
void C_SceneGame_Dummy::AddAllyTemplate(int32_t kind) {
  auto* t = new C_ZikiPty();
  allyTemplates.push_back(t);
  t->Setup(1, kind);
}

void C_SceneGame_Dummy::AddEnemyTemplate(int32_t kind) {
  auto* t = new C_EnemyPty();
  enemyTemplates.push_back(t);
  t->Setup(2, kind);
}

int C_SceneGame_Dummy::SetEnemyInMemory(const std::vector<int32_t>& kinds) {
  for (int32_t k : kinds) AddEnemyTemplate(k);
  return 0;
}

// ---- going down, revival, map change

void C_SceneGame_Dummy::OnCharaDown(C_BaseChara* u) {
  if (!u) return;
  if (u->kind >= 100) {
    if (!Contains(removalQueue, u)) removalQueue.push_back(u);
    return;
  }
  u->speed = 0;
  EraseAll(allies, u);
  // Only this unit's own requests and search go; another unit's search keeps its route.
  CancelPathRequests(u);
  if (!Contains(downed, u)) downed.push_back(u);
}

void C_SceneGame_Dummy::ReviveChara(C_BaseChara* u, float rate) {
  if (!u || !Contains(downed, u) || u->life > 0) return;
  EraseAll(downed, u);
  allies.push_back(u);
  u->SetLifeRatio(1.0f);
  if (auto* a = dynamic_cast<C_AnimeChara*>(u)) a->AddLifeRatio(rate);
  StartEffectAtPos(8, u->position);
}

void C_SceneGame_Dummy::ClearMapObjects() {
  // The party's state goes back to the member records before the units are cleared, so
  // the next map places them as they left this one. Each record is that of the unit's own
  // member kind: a party placed out of kind order must not write one member's state into
  // another's record.
  CharaStatus* records = allyStatus ? allyStatus : g_AllyStatus;
  for (int slot = 1; partyPool && records && slot < kPartyReachable; ++slot) {
    const C_ZikiPty& u = partyPool[slot];
    if (!u.inUse || u.kind < 0 || u.kind >= kAllyCount) continue;
    records[u.kind] = u.status;
    records[u.kind].nowHP = u.life;
    records[u.kind].maxHP = u.maxLife;
  }
  if (map) map->Reset();
  std::fill(std::begin(mapProgramName), std::end(mapProgramName), '\0');
  for (int i = 0; partyPool && i < kPartyReachable; ++i)
    if (partyPool[i].inUse) partyPool[i].Reset();
  for (int i = 0; enemyPool && i < kEnemyPoolSize; ++i)
    if (enemyPool[i].inUse) enemyPool[i].Reset();
  for (int i = 0; objectPool && i < kObjectPoolSize; ++i)
    if (objectPool[i].inUse) objectPool[i].Reset();
  ResetEffectObjects();
  // The guest pool is left alone: summons stay with the party.
  allUnits.clear();
  allies.clear();
  enemies.clear();
  objectUnits.clear();
}

// ---- counts

int C_SceneGame_Dummy::CountBrokenObj() const {
  return static_cast<int>(std::count_if(objectUnits.begin(), objectUnits.end(),
                                        [](const C_BaseChara* u) { return u->kind == kMapObjectBreakable; }));
}

bool C_SceneGame_Dummy::IsDeadChara(CharaHandle handle) const {
  return std::any_of(removalQueue.begin(), removalQueue.end(),
                     [handle](const C_BaseChara* u) { return u->handle == handle; });
}

int C_SceneGame_Dummy::GetPartyAverageLevel() const {
  if (partyMembers.empty()) return 1;
  int64_t sum = 0;
  for (const C_BaseChara* u : partyMembers) sum += static_cast<const C_AnimeChara*>(u)->status.level;
  return static_cast<int>(sum / static_cast<int64_t>(partyMembers.size()));
}

bool C_SceneGame_Dummy::IsAllAllyDown() const {
  return std::none_of(partyMembers.begin(), partyMembers.end(), [](const C_BaseChara* u) { return u->life > 0; });
}

// ---- the path search's grid and requests

void C_SceneGame_Dummy::BuildPathGrid() {
  const int32_t* size = map ? map->GetLayoutSize() : nullptr;
  const int32_t* layout = map ? map->GetLayoutCells() : nullptr;
  const int32_t w = size ? size[0] : 0, h = size ? size[1] : 0;
  // Whatever search still runs was asked on the old grid: its result is nobody's now.
  searchingUnit = nullptr;
  searchingHandle = -1;
  pathInFlight.clear();
  occupancy.clear();
  occupancyPrev.clear();
  gridWidth = gridHeight = 0;
  if (!layout || w <= 0 || h <= 0 || w > 1 << 15 || h > 1 << 15) {
    // A map without a layout has no grid: every search is refused until one is built.
    AStarFreeGrid();
    return;
  }
  // The routes must land where the map's own cell conversions put their cells: a map
  // that knows its cell size gives it; a hand-made map's cells share out its model's
  // extent; a flat model has no extent to share out, and one unit stands in.
  float own[2] = {0, 0};
  map->GetCellSize(own);
  const float ex = map->maximum.x - map->minimum.x, ez = map->maximum.z - map->minimum.z;
  cellSizeX = own[0] > 0 ? own[0] : ex > 0 ? ex / w : 1.0f;
  cellSizeZ = own[1] > 0 ? own[1] : ez > 0 ? ez / h : 1.0f;
  const size_t n = static_cast<size_t>(w) * static_cast<size_t>(h);
  std::vector<AStarCell> cells(n);
  for (int32_t r = 0; r < h; ++r)
    for (int32_t c = 0; c < w; ++c) {
      AStarCell& cell = cells[static_cast<size_t>(r) * w + c];
      cell.x = c;
      cell.y = r;
      cell.state = layout[static_cast<size_t>(r) * w + c] == 1 ? kAStarBlocked : kAStarUnvisited;
    }
  // Setting the grid cancels and joins a running search first.
  if (AStarSetGrid(cells.data(), w, h) != kAStarOk) {
    DebugPrintf("path grid %dx%d could not be made: no routes on this map\n", w, h);
    return;
  }
  gridWidth = w;
  gridHeight = h;
  occupancy.assign(n, 0);
  occupancyPrev.assign(n, 0);
}

void C_SceneGame_Dummy::AppendPathRequest(C_BaseChara* unit) {
  if (unit) pathQueue.push_back(unit);
}

void C_SceneGame_Dummy::PrependPathRequest(C_BaseChara* unit) {
  if (unit) pathQueue.push_front(unit);
}

void C_SceneGame_Dummy::CancelPathRequests(C_BaseChara* unit) {
  if (!unit) return;
  pathQueue.remove(unit);
  pathInFlight.remove(unit);
  // The running search goes on (it cannot be stopped half-way without joining), but its
  // route will be handed to nobody.
  if (searchingUnit == unit) {
    searchingUnit = nullptr;
    searchingHandle = -1;
  }
}

bool C_SceneGame_Dummy::StartPathSearch(const m3d::Vec3& start, const m3d::Vec3& goal) {
  if (g_PathSearchRunning.load()) {
    DebugPrintf("Aスタースレッド起動中に起動しようとした\n");
    return false;
  }
  if (!map || gridWidth <= 0 || gridHeight <= 0) return false;
  const int32_t sc = map->WorldXToColumn(start.x), sr = map->WorldZToRow(start.z);
  const int32_t gc = map->WorldXToColumn(goal.x), gr = map->WorldZToRow(goal.z);
  g_PathRequest = PathRequest{0, sc, sr, gc, gr, sc, sr};
  if (gc < 0 || !AStarCanStart()) return false;
  return AStarStartThread();
}

void C_SceneGame_Dummy::DispatchPathRequest() {
  if (AStarSearchRunning()) return;
  // Units that left the battle since they asked have nothing to wait for.
  while (!pathQueue.empty() && !pathQueue.front()->inUse) pathQueue.pop_front();
  if (pathQueue.empty()) return;
  C_BaseChara* u = pathQueue.front();
  // The player steers the leader: it waits at the back for as long as it is the leader.
  if (!allies.empty() && u == allies.front()) {
    pathQueue.pop_front();
    pathQueue.push_back(u);
    return;
  }
  pathQueue.pop_front();
  m3d::Vec3 start, goal;
  if (u->GetGoalPosition(&start, &goal) && StartPathSearch(start, goal)) {
    searchingUnit = u;
    searchingHandle = u->handle;
    pathInFlight.push_back(u);
    return;
  }
  // Refused: the unit stays waiting until its route following asks again.
  searchingUnit = nullptr;
  searchingHandle = -1;
}

m3d::Vec2 C_SceneGame_Dummy::RoutePoint(int32_t column, int32_t row) const {
  // The centre of the cell on a map centred on the origin, rows running towards -z. Half
  // a cell, not half a unit: the maps' cells need not be one unit wide.
  return {(static_cast<float>(column) + 0.5f - static_cast<float>(gridWidth) * 0.5f) * cellSizeX,
          -((static_cast<float>(row) + 0.5f - static_cast<float>(gridHeight) * 0.5f) * cellSizeZ)};
}

void C_SceneGame_Dummy::TakePathResult() {
  if (AStarSearchRunning()) return;
  // The search has ended (or none ran): its result goes to the unit it was started for,
  // and only while that unit is the same one (its slot not reused) and alive. A search
  // that found no path leaves the unit waiting; its route following asks again after its
  // waiting limit.
  const bool found = g_PathSearchDone.load() != 0;
  const AStarPoint* path = nullptr;
  int32_t length = 0;
  const bool hasPath = AStarGetResult(&path, &length);
  C_BaseChara* u = searchingUnit;
  const CharaHandle h = searchingHandle;
  searchingUnit = nullptr;
  searchingHandle = -1;
  if (!u) return;
  pathInFlight.remove(u);
  if (!u->inUse || u->handle != h || u->life <= 0) return;
  if (!found) return;
  std::vector<float> points;
  if (hasPath)
    for (int32_t i = 0; i < length; ++i) {
      const m3d::Vec2 p = RoutePoint(path[i].x, path[i].y);
      points.push_back(p.x);
      points.push_back(p.y);
    }
  // Next to its goal the search has no cell in between: the route is the goal alone.
  if (points.empty()) points = {u->goalX, u->goalZ};
  u->SetRoute(static_cast<int32_t>(points.size() / 2), points.data());
}

void C_SceneGame_Dummy::MarkOccupancy(const m3d::Vec3& position) {
  if (!map || occupancy.empty()) return;
  const int32_t c = map->WorldXToColumn(position.x), r = map->WorldZToRow(position.z);
  if (c < 0 || r < 0 || c >= gridWidth || r >= gridHeight) return;
  ++occupancy[static_cast<size_t>(r) * gridWidth + c];
}

bool C_SceneGame_Dummy::IsCellOccupied(int32_t column, int32_t row) {
  if (column < 0 || row < 0 || column >= gridWidth || row >= gridHeight || occupancyPrev.empty()) return false;
  return occupancyPrev[static_cast<size_t>(row) * gridWidth + column] > 0;
}
