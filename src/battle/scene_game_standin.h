// Stand-in for the battle scene until it exists: it loads the demo's models through the
// model cache while the loading screen shows, draws the props and two units (one waiting,
// one walking, on one shared skeleton) with the sword in a hand, and runs "3dfirst.evt",
// whose scene request takes the game back.
#pragma once
#include "chara3d/other_chara.h"
#include "chara3d/weapon.h"
#include "scene/base_scene.h"

class C_SceneGameStandIn : public C_BaseScene {
 public:
  C_SceneGameStandIn() : C_BaseScene(kSceneGame) {}
  ~C_SceneGameStandIn() override;
  void Init() override;
  void Finish() override;
  int Update(const PadInput& input) override;
  gpu::Result Render() override;
  void SetRenderStates() override;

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

  static constexpr const char* kUnitModel = "unit01.x";
  Unit units_[2];
  bool unitsLoaded_ = false;
  C_OtherChara ground_, tree_, ball_;
  C_Weapon sword_;
  bool loaded_ = false;
};
