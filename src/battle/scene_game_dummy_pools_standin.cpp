// Stands for scene_game_dummy_pools.cpp (pools, handles, spawning, path requests) until
// it lands, and goes when it does: the pools exist with their handles and owner, but
// nothing spawns, no handle resolves and no path is asked for.
#include "battle/scene_game_dummy.h"
#include "chara3d/anime_chara.h"
#include "chara3d/enemy_pty.h"
#include "chara3d/ziki_pty.h"

void C_SceneGame_Dummy::CreatePools() {
  partyPool = new C_ZikiPty[kPartyPoolSize];
  guestPool = new C_ZikiPty[kGuestPoolSize];
  enemyPool = new C_EnemyPty[kEnemyPoolSize];
  objectPool = new C_AnimeChara[kObjectPoolSize];
  auto own = [this](C_BaseChara& u, int slot, int kind) {
    u.scene = this;
    u.handle = slot | kind << 8;
  };
  for (int i = 0; i < kPartyPoolSize; ++i) own(partyPool[i], i, 0);
  for (int i = 0; i < kGuestPoolSize; ++i) own(guestPool[i], i, 1);
  for (int i = 0; i < kEnemyPoolSize; ++i) own(enemyPool[i], i, 2);
  for (int i = 0; i < kObjectPoolSize; ++i) own(objectPool[i], i, 3);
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

void C_SceneGame_Dummy::AddAllyTemplate(int32_t) {}
void C_SceneGame_Dummy::AddEnemyTemplate(int32_t) {}
C_BaseChara* C_SceneGame_Dummy::GetCharaByHandle(CharaHandle) { return nullptr; }
const std::vector<C_BaseChara*>* C_SceneGame_Dummy::UnitsOfSide(int32_t) { return nullptr; }
int32_t C_SceneGame_Dummy::PartyMemberNumber(int32_t) { return -1; }
C_BaseChara* C_SceneGame_Dummy::SummonChara(int32_t, const m3d::Vec3&, float, int32_t) { return nullptr; }
void C_SceneGame_Dummy::ReviveChara(C_BaseChara*, float) {}
void C_SceneGame_Dummy::AppendPathRequest(C_BaseChara*) {}
void C_SceneGame_Dummy::PrependPathRequest(C_BaseChara*) {}
void C_SceneGame_Dummy::CancelPathRequests(C_BaseChara*) {}
void C_SceneGame_Dummy::DispatchPathRequest() {}
void C_SceneGame_Dummy::TakePathResult() {}
void C_SceneGame_Dummy::MarkOccupancy(const m3d::Vec3&) {}
bool C_SceneGame_Dummy::IsCellOccupied(int32_t, int32_t) { return false; }
// What the map loading asks of the pools: no unit is placed, no path grid is built, and
// no party exists to be down.
CharaHandle C_SceneGame_Dummy::SetAlly(const m3d::Vec3&, int32_t, float) { return -1; }
void C_SceneGame_Dummy::BuildPathGrid() {}
bool C_SceneGame_Dummy::IsAllAllyDown() const { return false; }
// What the scripts ask of the pools, standing in the same way: nothing is placed or
// preloaded, no unit is dead, nothing is broken, and the party's level is that of an
// empty party.
CharaHandle C_SceneGame_Dummy::SetEnemy(const m3d::Vec3&, int32_t, float, int32_t) { return -1; }
CharaHandle C_SceneGame_Dummy::SetObject(const char*, bool, const m3d::Vec3&, float) { return -1; }
int C_SceneGame_Dummy::SetEnemyInMemory(const std::vector<int32_t>&) { return 0; }
bool C_SceneGame_Dummy::IsDeadChara(CharaHandle) const { return false; }
int C_SceneGame_Dummy::CountBrokenObj() const { return 0; }
int C_SceneGame_Dummy::GetPartyAverageLevel() const { return 1; }
void C_SceneGame_Dummy::ClearMapObjects() {}
