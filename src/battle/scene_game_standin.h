// Stand-in for the battle scene until it exists: it loads the demo's battle map as a grid
// map and the demo's models through the model cache while the loading screen shows, draws
// the map with its walls, the props and two units (one waiting, one walking, on one shared
// skeleton) with the sword in a hand, rolls the ball along a route over the map with the
// follow camera behind it (turned by Q and W), and runs "3dfirst.evt", whose scene request
// takes the game back.
#pragma once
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
  // One frame of the ball's walk: towards the route's next point, standing on the map's
  // ground and pushed out of its walls.
  void MoveMarker();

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
  C_StandInUnits battleUnits_;
};
