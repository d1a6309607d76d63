// The base of every object of the 3D battle: units, static models, maps, mesh effects, the
// camera and the model cache. It holds what they share (position and motion, matrices,
// model bounds, collision and hit spheres, the route from the path search and the goals
// waiting for one, the target, life, the projected screen position) and the table of
// operations through which the battle, the maps and the viewer drive every object. Most
// operations do nothing here; the units give them their meaning.
#pragma once
#include <cstdint>
#include <deque>
#include <vector>

#include "chara3d/battle_services.h"
#include "core/base_object.h"
#include "core/pad_input.h"
#include "platform/gpu/device.h"
#include "platform/gpu/vertex_formats.h"

class C_Sprite;

// 0 idle, 2 following a found route, 3 waiting for the path search.
enum RouteState : int32_t { kRouteIdle = 0, kRouteFollowing = 2, kRouteWaiting = 3 };

struct HitSphere {
  m3d::Vec3 offset;
  float radius = -1.0f;  // negative: none
  int32_t kind = 0;
};

class C_BaseChara : public C_BaseObject {
 public:
  C_BaseChara() = default;
  ~C_BaseChara() override;

  // ---- the operation table
  virtual void FollowRoute(int32_t* stick);  // stick[2] or null
  virtual void Reserved2() {}
  virtual void ReloadModels() {}
  virtual void Reserved4() {}
  virtual void Reset();
  virtual int32_t Update(const PadInput& input) { return 0; }
  virtual int32_t Reserved7() { return 0; }
  virtual void Draw(uint8_t cull) {}
  virtual void DrawOverlay() {}
  virtual void DrawShadowDepth(fx::Effect* effect, const ShadowPassParams& params) {}
  virtual void DrawShadowed(fx::Effect* effect, const ShadowPassParams& params) {}
  virtual void DrawWithEffect(fx::Effect* effect, uint8_t cull) {}
  virtual void DrawRadarIcon(int32_t width, int32_t height);
  virtual void DrawTargetLine(uint32_t colour);
  virtual void DrawHighlight();
  virtual void DrawDimmed() {}
  virtual void DrawCursor() {}
  virtual void SetCursorTexture(gpu::Texture* texture) {}
  virtual void UpdateScreenPos();
  virtual int32_t TakeDamage(C_BaseChara* attacker, int32_t amount, int32_t flags) { return 1; }
  virtual bool AcceptHit(int32_t hitId) { return false; }
  virtual void AddHitId(int32_t hitId) {}
  virtual void ClearHitIds() {}
  virtual bool RegisterHitId(int32_t hitId) { return false; }
  virtual float GetMaxSpeed() { return maxSpeed; }
  virtual int32_t Move();
  virtual bool SnapToGround();
  virtual void DrawCollisionSpheres();
  virtual void SetManual(uint8_t on) { manual = on; }
  virtual void AddGoalPoint(const m3d::Vec3& point) { pendingGoals.push_back(point); }
  virtual float GetAttackReach(int32_t index) { return 1.0f; }
  virtual void Recover(int32_t flags, float value) {}
  virtual bool HasCondition(int32_t flags) { return false; }
  virtual void SetLifeRatio(float ratio);
  virtual void SetTarget(C_BaseChara* t) { target = t; }
  virtual void SetTargetPoint(const m3d::Vec3& point) {
    targetPoint = point;
    pointGoal = 1;
  }
  virtual void UpdateAttachedEffects() {}
  virtual void DrawAttachedEffects(fx::Effect* effect) {}

  // ---- routes and goals
  void SetRoute(int32_t count, const float* pairs);
  void CancelRoute();
  int32_t RequestRoute();
  int32_t QueueRoute();
  bool GetGoalPosition(m3d::Vec3* start, m3d::Vec3* goal);
  float GoalDelta(m3d::Vec3* out) const;
  float DistanceToGoal() const;

  // ---- spheres and pushes
  float CollisionOverlap(const C_BaseChara& other, const m3d::Mat4* matrix) const;
  bool SweptHitTest(const m3d::Vec3& otherStart, const m3d::Vec3& otherEnd, float otherRadius) const;
  float AddKnockback(const m3d::Vec3& impulse);
  // The radar icon at the object's place on the radar, scaled to size x size pixels.
  void DrawRadarIconSized(int32_t width, int32_t height, float size);
  int32_t GetWallHere() const;

  // ---- members (defaults as after construction)
  int32_t routeState = kRouteIdle;
  std::vector<m3d::Vec2> routePoints;  // [0] the goal, the last the point nearest the start
  int32_t currentPoint = -1, previousPoint = -1;
  uint32_t stuckMs = 0;
  float goalX = 0, goalZ = 0;
  int32_t routeCounter = 0;
  BattleServices* scene = nullptr;
  uint8_t inUse = 0, visible = 0, manual = 0, damagedThisFrame = 0;
  int32_t handle = -1, side = -1, kind = -1, spareId = -1;
  float goalDistance = -1.0f;
  m3d::Vec3 position, previousPosition, olderPosition;
  float bodyRange = 0;
  m3d::Vec3 screenPos;
  float heightAboveGround = 0;
  m3d::Vec3 groundPoint;
  // Into the model's record (set when a model is loaded by name); the record owns them.
  const m3d::Vec3* boundsCentre = nullptr;
  const float* boundsRadius = nullptr;
  const m3d::Vec3* boxMin = nullptr;
  const m3d::Vec3* boxMax = nullptr;
  float knockGiven = 1.0f, knockTaken = 0.5f;
  HitSphere mapSphere;
  HitSphere hitSpheres[2];
  int32_t hitSphereCount = 2;
  uint8_t onScreen = 1, jumping = 0, airborne = 0;
  float verticalSpeed = 0;
  float jumpSpeed = 0, gravity = 0;
  uint8_t jumpReleased = 0;
  float jumpHeight = 0;
  m3d::Vec3 knockVelocity;
  float knockResistance = 1.0f;
  m3d::Vec3 facing;
  m3d::Vec3 up{0, 1, 0};
  float speed = 0, maxSpeed = 0, acceleration = 0, measuredSpeed = 0;
  m3d::Vec3 rotation;
  m3d::Vec3 rotationSpeed{0, 1.0f, 0};
  m3d::Vec3 maxAngleSpeed{0, 1, 0};
  float angleAcceleration = 0, cameraYaw = 0;
  m3d::Vec3 scale{1, 1, 1};
  m3d::Mat4 rotationMatrix, world;
  int32_t life = 0, maxLife = 0;
  uint8_t down = 0, statusChanged = 0;
  C_BaseChara* target = nullptr;
  m3d::Vec3 targetPoint, aimPoint;
  uint8_t pointGoal = 0;
  std::deque<m3d::Vec3> pendingGoals;
  C_Sprite* radarIcon = nullptr;
  std::vector<gpu::ScreenVertex> highlightVertices;
  MapQueries* map = nullptr;
  float screenDepth = 100.0f;

 private:
  gpu::Texture* highlightTexture_ = nullptr;  // "white.bmp", taken at the first highlight
};

float DistancePointToChara(const m3d::Vec3& point, const C_BaseChara& object);
float DistanceCharaToChara(const C_BaseChara* a, const C_BaseChara& b);
float CharaDelta(m3d::Vec3* out, const C_BaseChara* a, const C_BaseChara& b);
