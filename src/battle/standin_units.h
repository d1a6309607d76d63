// The units of the battle stand-in: one party unit and two enemies on the demo's grid
// map, each walking a route from the path search to a goal of its own. This object
// stands for the battle scene's side of the units (its unit pools, its path-request
// lists and the search grid) until the battle scene exists; everything else a unit may
// ask of the battle is answered as an empty battle answers it.
#pragma once
#include <deque>
#include <vector>

#include "chara3d/battle_services.h"
#include "chara3d/enemy_pty.h"
#include "chara3d/ziki_pty.h"
#include "core/base_object.h"

class C_MapSimplePty;

class C_StandInUnits : public C_BaseObject, public BattleServices {
 public:
  static constexpr int kEnemies = 2;

  C_StandInUnits();
  ~C_StandInUnits() override;
  C_StandInUnits(const C_StandInUnits&) = delete;
  C_StandInUnits& operator=(const C_StandInUnits&) = delete;

  // Sets the units up on the map (null: nowhere to walk, nothing placed) and gives each
  // its goal; the search grid is made from the map's wall cells.
  void Load(C_MapSimplePty* map);
  void Release();
  // One frame: the path search hands out a finished route and starts the next request,
  // then every unit updates.
  void Update();
  void Draw();

  // Every placed unit, the party first.
  std::vector<const C_AnimeChara*> Units() const;

  void PrependPathRequest(C_BaseChara* object) override;
  void AppendPathRequest(C_BaseChara* object) override;
  void CancelPathRequests(C_BaseChara* object) override;
  const std::vector<C_BaseChara*>* UnitsOfSide(int32_t side) override;
  C_BaseChara* GetCharaByHandle(int32_t handle) override;

 private:
  void StepPathSearch();
  void StartNextSearch();

  C_ZikiPty ally_;
  C_EnemyPty enemies_[kEnemies];
  std::vector<C_BaseChara*> sides_[4];
  C_MapSimplePty* map_ = nullptr;
  std::deque<C_BaseChara*> requests_;
  C_BaseChara* searching_ = nullptr;  // whose search runs
  bool loaded_ = false;
};
