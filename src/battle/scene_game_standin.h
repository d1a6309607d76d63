// Stand-in for the battle scene until it exists: it loads the demo's battle map as a grid
// map and the demo's models through the model cache while the loading screen shows, draws
// the map with its walls, the props and two units (one waiting, one walking, on one shared
// skeleton) with the sword in a hand, rolls the ball along a route over the map with the
// follow camera behind it (turned by Q and W), and runs "3dfirst.evt", whose scene request
// takes the game back.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "battle/standin_units.h"
#include "chara3d/camera.h"
#include "chara3d/other_chara.h"
#include "chara3d/weapon.h"
#include "scene/base_scene.h"
#include "world3d/map_simple_pty.h"

class C_SceneGameStandIn : public C_BaseScene {
 public:
  C_SceneGameStandIn() : C_BaseScene(kSceneGame) {}
  ~C_SceneGameStandIn() override;
  void Init() override;
  void Finish() override;
  int Update(const PadInput& input) override;
  gpu::Result Render() override;
  void SetRenderStates() override;

  // What the state dump shows of the battle: the map (null until it is loaded) and the
  // follow camera.
  const C_MapSimplePty* Map() const { return mapLoaded_ ? &map_ : nullptr; }
  const C_Camera& Camera() const { return camera_; }
  // A random floor the scene generated: its kind, side in cells, floor number and the
  // caption of its kind (code page 932); null on a hand-made map.
  struct RandomFloor {
    int32_t kind = 0, side = 0, floor = 0;
    std::string caption;
  };
  const RandomFloor* Floor() const { return floor_ ? &*floor_ : nullptr; }
  const C_StandInUnits& BattleUnits() const { return battleUnits_; }

 private:
  struct Unit {
    AnimeState state;
    const std::vector<mesh::AnimationSet*>* sets = nullptr;
    m3d::Vec3 position;
    float yaw = 0;
    int set = 0;  // table entry it plays
  };
  void LoadModels();
  void ReleaseModels();
  void Draw3D();
  // One frame of the ball's walk along its route.
  void MoveMarker();
  // One frame of the ball towards (x, z), standing on the map's ground and pushed out of
  // its walls; true once it is there.
  bool StepMarker(float x, float z);
  // The map the map set names (the demo's own when the script names none), lit by its
  // light, ambient colour and fog; a random floor when the map set is the random one.
  void LoadBattleMap();
  // On a random floor the ball walks routes of the path search between two corners of
  // the floor, back and forth.
  void StartFloorWalk();
  void RequestFloorRoute();
  void WalkFloorRoute();

  static constexpr const char* kUnitModel = "unit01.x";
  Unit units_[2];
  bool unitsLoaded_ = false;
  C_OtherChara ground_, tree_, ball_;
  C_Weapon sword_;
  bool loaded_ = false;
  C_MapSimplePty map_;
  bool mapLoaded_ = false;
  C_Camera camera_;
  int routePoint_ = 0;
  std::optional<RandomFloor> floor_;
  bool pathGrid_ = false;  // the path search holds this floor's grid
  bool routeAsked_ = false;
  int32_t walkFrom_[2] = {}, walkTo_[2] = {};
  std::vector<m3d::Vec3> floorRoute_;
  size_t floorPoint_ = 0;
  C_StandInUnits battleUnits_;
};
