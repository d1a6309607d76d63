// Mesh effects of the battle: an animated .x model used as a slash, a burst, a meteor or
// a status aura, described by a small "EffectInit_*.lua" data file that gives the model,
// its blending, colour and colour change, spin, growth, texture scrolling and life time.
// The battle keeps a pool of them; an effect started on a unit rides on it until its life
// time runs out.
//
// The skinned model is shared with every other effect of the same file through the model
// cache; each effect holds one cache reference and its own controller clone, and gives the
// reference back exactly once, whichever of the life time, Reset or the destructor comes
// first.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "chara3d/anime_chara_factory.h"
#include "chara3d/base_chara.h"

// How an effect is blended over what lies behind it.
enum FxAlphaType : int32_t { kFxAlphaNormal = 0, kFxAlphaAdditive = 1, kFxAlphaSubtractive = 2 };

// The packed 0xAARRGGBB colour of four 0..1 floats, each byte truncated. Values outside
// 0..1 are held to it first: a byte that went past 255 or below 0 would otherwise carry
// into its neighbour's bits.
uint32_t PackFxColour(float r, float g, float b, float a);

class C_FXChara : public C_BaseChara {
 public:
  // owner: the scene the effect reports to (may be null for templates and tests).
  explicit C_FXChara(BattleServices* owner = nullptr);
  ~C_FXChara() override;

  // ---- operations added after the base's
  // Resets the object, reads the EffectInit file (missing keys keep their group's
  // defaults), loads the model and switches the object on. Returns 0.
  virtual int32_t Load(const char* file);
  // The plain meteor look without a file. Returns 0.
  virtual int32_t Setup(int32_t side, int32_t kind);

  // ---- replaced operations
  // Life time -1, the model given back, the radar icon deleted, in use 0.
  void Reset() override;
  // The frame step: life time, colour, spin and growth, following the target, movement
  // and the world matrix. Only while in use. Returns 0.
  int32_t Update(const PadInput& input) override;
  void Reserved4() override {}
  // Fixed-function draw with the effect's blending (the cull flag skips it off screen).
  void Draw(uint8_t cull) override;
  // The same through the light effect: "Diffuse" is the packed colour.
  void DrawWithEffect(fx::Effect* effect, uint8_t cull) override;
  void DrawShadowDepth(fx::Effect* effect, const ShadowPassParams& params) override {}
  void DrawShadowed(fx::Effect* effect, const ShadowPassParams& params) override {}

  // ---- steps the scene runs when it places an effect
  // rotation matrix := rotation about its up row by the yaw; position moves by the speeds.
  void MoveAlongFacing();
  // world := Scaling(scale) x RotationY(yaw + pi) x Translation(position).
  void UpdateWorldMatrix();

  bool InUse() const { return inUse != 0; }
  // Life time left in ms; -1 unlimited.
  int32_t LifeTime() const { return lifeTime; }
  // The unit the effect follows (position and yaw), or null: C_BaseChara::SetTarget.
  C_BaseChara* FollowTarget() const { return target; }
  // True while the effect holds a reference on its model in the cache.
  bool HoldsModel() const { return !heldModel_.empty(); }

  // ---- members (defaults as after construction)
  char modelName[256] = {};
  int32_t spare = 0;
  int32_t setCount = 0;
  float animTime = 0;
  int32_t alphaType = kFxAlphaNormal;
  uint32_t colour = 0xFFFFFFFFu;
  float red = 1.0f, green = 1.0f, blue = 1.0f, alpha = 1.0f;
  float colourMove[4] = {};  // red, green, blue, alpha per 1/60 s
  uint8_t colourMoving = 0;
  PadInput inputCopy{};
  AnimeState anime;
  const std::vector<mesh::AnimationSet*>* setTable = nullptr;
  std::vector<m3d::Mat4> boneMatrices;  // one per frame, identity at load
  float uvOffset[2] = {};
  float uvScale[2] = {1.0f, 1.0f};
  float uvMove[4] = {};  // u offset, v offset, u scale, v scale per 1/60 s
  uint8_t uvMoveLoop = 1;  // stored only: no drawing consults it
  m3d::Vec3 moveScale;
  int32_t lifeTime = -1;
  std::string initFile;  // the EffectInit file of the last Load, for the debug dump

 private:
  // Controller clone and cache reference back, bone matrices and goals cleared, in use
  // 0. Does nothing the second time: only what was taken is given back.
  void ReleaseModel();
  void LoadModel();
  void ResetForLoad();
  void ReadInitFile(const char* file);
  // Blend states of the alpha type; srcForAdditive is the source of type 1.
  void SetBlendStates(gpu::BlendMode srcForAdditive) const;
  // Poses the shared tree for this effect; false when there is nothing to draw.
  bool PoseForDraw();
  bool HasUvMove() const;
  void AdvanceUv();

  std::string heldModel_;  // the name of the cache reference held, "" none
};
