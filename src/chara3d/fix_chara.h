// Static .x meshes taken from the model cache and drawn in the battle's passes:
// C_FixChara, the static-mesh object the props, the weapon and the maps build on.
#pragma once
#include <cstdint>

#include "chara3d/anime_chara_factory.h"
#include "chara3d/base_chara.h"

class C_FixChara : public C_BaseChara {
 public:
  ~C_FixChara() override = default;

  void Reset() override {}
  void Reserved4() override {}
  void Draw(uint8_t cull) override {}
  int32_t Update(const PadInput& input) override { return 0; }
  int32_t Reserved7() override { return 0; }
  void DrawShadowDepth(fx::Effect* effect, const ShadowPassParams& params) override;
  void DrawShadowed(fx::Effect* effect, const ShadowPassParams& params) override;
  void DrawWithEffect(fx::Effect* effect, uint8_t cull) override;

  // Takes the named mesh from the cache (what the object held before goes back first) and
  // points the bounds at its record. Names of 128 bytes or more are cut to 127, and the
  // cut name is the one loaded and given back. Returns 0.
  virtual int32_t LoadModel(const char* name);
  // A built-in prop by number; the bounds are not set. Returns 0.
  virtual int32_t LoadPropModel(int32_t number);
  // Gives back the mesh taken by name. Returns 0.
  virtual int32_t ReleaseModel();

  MeshRecord* model = nullptr;
  char modelName[128] = {};
  int32_t propNumber = 0;

 protected:
  // Position, motion, turning and matrices back to rest; in use 0, visible 1.
  void ClearPlacementFields();
  void SetModelName(const char* name);

 private:
  // Only what this object took by name is given back by name, so a release never takes
  // another object's reference.
  bool heldByName_ = false;
};

// world := Scaling(scale) x Translation(position) of any static-mesh object.
void SetWorldScalePos(const m3d::Vec3& scale, const m3d::Vec3& position, C_FixChara* object);
