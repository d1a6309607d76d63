// The billboard particle emitter: one short effect of at most 128 particles, all drawn as
// the same quad cut from the shared effect atlas "al_fx.png", each with its own position,
// scale, roll, colour and timing. The effect type (0 to 16) decides how many particles
// there are and how they are born, move, grow and fade (fx_pty_types.cpp); this file is
// what every type shares: start, place, update, draw and stop.
//
// Owners (the units' nine projectile trails, the battle's pool of 128, the viewer) call
// StartFxEmitter, then make it active at a place (PlaceFxEmitter, or the fields written
// directly), then UpdateFxEmitter once a frame and one of the draws in the render pass.
// A non-looping effect ends by itself: when its last particle has finished the emitter
// gives the atlas back and turns inactive, which frees it for reuse. Looping types run
// until stopped, or until the finishing flag lets their particles run out.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/effect/effect.h"
#include "platform/gpu/device.h"
#include "platform/gpu/vertex_formats.h"
#include "platform/math3d/math3d.h"
#include "world3d/character.h"

class C_BaseChara;

constexpr int32_t kFxMaxParticles = 128;
constexpr int32_t kFxTypeCount = 17;
constexpr const char* kFxAtlasName = "al_fx.png";

// Particle states.
constexpr int32_t kFxWaiting = 0;
constexpr int32_t kFxAlive = 1;
constexpr int32_t kFxDying = 2;
constexpr int32_t kFxFinished = 3;

// Blend modes.
constexpr int32_t kFxBlendAlpha = 0;
constexpr int32_t kFxBlendAdditive = 1;
constexpr int32_t kFxBlendReverseSubtract = 2;

struct FxParticle {
  int32_t life = 0;   // ms left while alive
  int32_t state = kFxWaiting;
  int32_t delay = 0;  // ms left before birth
  m3d::Vec3 position;   // world position, or the centre a spiral circles
  m3d::Vec3 direction;  // unit direction chosen at birth
  float angle = 0, angularSpeed = 0, riseSpeed = 0;  // the spiralling types only
  m3d::Vec3 scale{1, 1, 1};
  float roll = 0;        // about the view axis, radians
  float speed = 0;       // per frame unit along the direction; the spiral radius
  float startSpeed = 0;  // as set up, kept for reference
  gpu::Color4 colour{1, 1, 1, 1};
  m3d::Mat4 world;  // of the last step
  uint8_t visible = 0;
};

class C_FxPty : public C_Character {
 public:
  C_FxPty();
  ~C_FxPty() override;

  C_BaseChara* attachedUnit = nullptr;  // when set, the emitter follows this unit
  m3d::Mat4 spawnOrientation;           // turns the random directions drawn at birth
  int32_t particleCount = 1;
  int32_t blendMode = kFxBlendAlpha;
  gpu::Color4 baseColour{0, 0, 0, 0};  // what a looping type gives a reborn particle
  gpu::Texture* atlasTexture = nullptr;  // the reference taken at start; null when none
  float atlasWidth = 0, atlasHeight = 0;  // 0 or less: looked up again
  // Top-left, top-right, bottom-left, bottom-right: a two-triangle strip.
  gpu::ColorTexVertex quad[4] = {};
  std::vector<FxParticle> particles;
  uint8_t finishing = 0;  // looping types stop rebirthing
  int32_t effectType = 0;
};

// Visible 0, life 0, position, direction and the spiral values 0, scale 1, roll, speeds 0,
// colour white, world the identity. State and delay are the set-up's.
void InitFxTransform(FxParticle* p);

// Sets the emitter up as the type (it stays inactive) and takes one reference on the
// atlas; a reference still held from an earlier start is given back first. A type outside
// 0..16 gets no particles, so its emitter shows nothing. Returns 0.
int32_t StartFxEmitter(C_FxPty* e, int32_t type);
// Active at the position, random directions turned by the orientation. Returns 0.
int32_t PlaceFxEmitter(C_FxPty* e, const m3d::Vec3& position, const m3d::Mat4& orientation);
// One step of every particle while active (the attached unit's position first). Returns 0.
int32_t UpdateFxEmitter(C_FxPty* e);
// The visible alive particles through the fixed-function stages on g_Device, blended by
// the emitter's mode. Leaves the blend factors set and the blend operation at add.
void DrawFxEmitter(C_FxPty* e);
// The same through an effect whose pass the caller has begun ("DecalTexture", "matW[0]",
// "blendNum", "Diffuse").
void DrawFxEmitterWithEffect(C_FxPty* e, fx::Effect* effect);
// Gives the atlas back if held and clears the active flag; the particles stay as they are.
void StopFxEmitter(C_FxPty* e);
void SetFxEmitterFinishing(C_FxPty* e);
// Quad x from -width/2 to width/2, top at height * (1 - pivot), bottom at -height * pivot.
void SetFxQuadSize(C_FxPty* e, float width, float height, float pivot);
// Texture coordinates of a cell given in atlas pixels (the atlas size is looked up when
// not known yet).
void SetFxAtlasCell(C_FxPty* e, float x, float y, float w, float h);
// A particle colour as 0xAARRGGBB. Each channel is value x 255 truncated and held to
// 0..255: a fading particle passes below zero before its life ends, and a wrapped byte
// would flash it back to full.
uint32_t PackFxColour(const gpu::Color4& c);

// The type table (fx_pty_types.cpp): the set-up run by StartFxEmitter and the step run
// by UpdateFxEmitter for each particle, and the end-of-step bookkeeping they share.
void SetUpFxType(C_FxPty* e);
void StepFxType(C_FxPty* e);
