// What a battle unit does each frame outside its combat rules: the housekeeping update of
// the plain unit, stick input to speed and yaw, the vertical motion with its ground rays,
// the move with map collision, knock-back, the world matrix, the unit's own route step
// with its stuck rule, the warp, the pattern-aware setters, and the draw passes with the
// cursor marker, the overlay gauge and the floating damage number.
//
// All speeds are per 1.0 of frame factor (one 60 Hz frame); every count-down runs on the
// frame's milliseconds, so a frozen game (frame ms 0) advances nothing.
#include <algorithm>
#include <cmath>

#include "chara3d/anime_chara.h"
#include "core/geometry_2d.h"
#include "core/globals.h"
#include "core/render_device.h"
#include "gfx2d/poly_square.h"
#include "gfx2d/sprite.h"
#include "gfx2d/texture_fact.h"

namespace {

// Below this on both axes the stick counts as centred: pads rest a little off zero.
constexpr int32_t kStickDeadZone = 64;
constexpr float kGroundClearance = 0.05f;
constexpr float kGroundRayReach = 9999.9f;
constexpr float kRouteReach = 0.25f;
constexpr uint32_t kRouteStuckMs = 2000;
constexpr int32_t kWarpPhaseMs = 500;
constexpr int32_t kWarpArmourMs = 99999;

float Yaw(const C_BaseChara& c) { return c.rotation.y; }

// The yaw that faces a point: the same angle a stick toward it gives.
float YawToward(const m3d::Vec3& from, const m3d::Vec3& to) { return std::atan2(to.x - from.x, to.z - from.z); }

float ModelRadius(const C_AnimeChara& u) {
  if (u.anime.sphereRadius > 0) return u.anime.sphereRadius;
  return u.boundsRadius && *u.boundsRadius > 0 ? *u.boundsRadius : 0.0f;
}

}  // namespace

// ---- the plain unit's update (the viewer's; the party and enemies have their own)

int32_t C_AnimeChara::Update(const PadInput& input) {
  if (!inUse) return 0;
  damagedThisFrame = 0;
  if (hiddenMs >= 1) {
    hiddenMs = std::max(0, hiddenMs - g_FrameMs);
    return 0;
  }
  UpdateAilment();
  UpdateBuffs();
  if (staggerMs < 1) {
    ClearHitIds();
    if (life < 1) down = 1;
  }
  olderPosition = previousPosition;
  previousPosition = position;
  UpdateStagger();
  if (anime.crossFading) StepCrossFade();
  ShiftHistory();
  lastInput = input;
  MoveAlongFacing();
  if (!animFinished) animTime += static_cast<float>(g_FrameFactorCopy * 0.000125);
  return 0;
}

bool C_AnimeChara::UpdateStagger() {
  if (superArmourMs > 0) superArmourMs -= g_FrameMs;
  if (staggerMs <= 0) {
    visible = 1;
    return true;
  }
  staggerMs -= g_FrameMs;
  return staggerMs <= 0;
}

// ---- stick input

void C_AnimeChara::ApplyStickInput(const PadInput& input, bool controlled, bool cameraRelative) {
  // Bound (ailment 3) and stopped (ailment 6) units do not steer at all.
  if (ailment == 3 || ailment == 6) return;
  auto brake = [this](float m) {
    m *= acceleration;
    if (speed > m) speed -= m;
    else if (speed < -m) speed += m;
    else speed = 0;
  };
  const int32_t x = input.axis1X, y = input.axis1Y;
  const bool attackRequested = attackRequest >= 0;
  float d = 0;
  if (cameraRelative && attackRequested && target) {
    // The steered unit attacking keeps its face to its target; once the attack animation
    // has begun it stands, so the swing lands where it was aimed.
    rotation.y = YawToward(position, target->position);
    d = GetLength2DInt(x, y) / kUnitStickFull;
    if (!jumping && anime.controller && anime.controller->GetTime() > 0.001) {
      brake(1.0f);
      return;
    }
  } else {
    if ((std::abs(x) < kStickDeadZone && std::abs(y) < kStickDeadZone) || !controlled) {
      brake(1.5f);
      return;
    }
    if (!(controlled && cameraRelative && attackRequested)) {
      rotation.y = GetAngle2DInt(y, x);
      if (cameraRelative) rotation.y -= cameraYaw;
      d = GetLength2DInt(x, y) / kUnitStickFull;
    } else {
      if (target) rotation.y = YawToward(position, target->position);
      d = 1.0f;
    }
    // Attacks, damage, arrest and knock-down animations hold the unit nearly still.
    if (animIndex >= kAnimAttack1 && anime.controller) {
      brake(0.5f);
      return;
    }
  }
  speed = std::min(speed + acceleration * d, d * GetMaxSpeed());
}

float C_AnimeChara::GetMaxSpeed() {
  float m = maxSpeed * (1.0f + status.bSpeed * 0.04f);
  if (ailment == 2) m *= 0.5f;
  if (stateKind == 5) m *= 1.2f;
  return m;
}

void C_AnimeChara::SetFacing(float x, float z) { facing = m3d::Normalize(m3d::Vec3{x, 0, z}); }

void C_AnimeChara::MoveAlongFacing() {
  rotationMatrix = m3d::RotationAxis(up, Yaw(*this));
  const m3d::Vec3 local{0, verticalSpeed * g_FrameFactor, speed * g_FrameFactor};
  position += m3d::TransformNormal(local, rotationMatrix);
}

// ---- vertical motion

void C_AnimeChara::UpdateVertical(const PadInput& input) {
  if (!map) return;
  const float r = ModelRadius(*this);
  float D = kGroundRayReach;
  m3d::Vec3 hit;
  if (!jumping) {
    const bool hits = map->RayDown(position, r, kGroundRayReach, &D, &hit);
    if (!hits) D = kGroundRayReach;
    heightAboveGround = std::max(0.0f, D - r + kGroundClearance);
    if (hits && D <= position.y + r + kGroundClearance) {
      position.y = position.y + r - D + kGroundClearance;
    } else {
      jumping = 1;
    }
    return;
  }
  // Letting go of the jump button while rising cuts the jump once: a short tap jumps low.
  if (verticalSpeed > 0 && !jumpReleased && !input.xButton) {
    verticalSpeed *= 0.5f;
    jumpReleased = 1;
  }
  const float limit = -(jumpSpeed * g_FrameFactor);
  if (verticalSpeed > limit) verticalSpeed = std::max(verticalSpeed - gravity * g_FrameFactor, limit);
  float dy = g_FrameFactor * verticalSpeed;
  if (dy > 0) dy = 0;
  // A falling unit looks from where it was last frame, so a fall faster than its own
  // height per frame still finds the ground it passes.
  const float startY = position.y + dy < previousPosition.y ? previousPosition.y + r : position.y + 2 * dy + r;
  const bool hits = map->RayDown({position.x, startY, position.z}, 0, kGroundRayReach, &D, &hit);
  if (!hits) D = kGroundRayReach;
  heightAboveGround = std::max(0.0f, D - r + kGroundClearance);
  if (hits && D < startY - (position.y + dy)) {
    jumping = 0;
    airborne = 0;
    jumpReleased = 0;  // each jump can be cut once
    position.y = hit.y + kGroundClearance;
    verticalSpeed = 0;
  }
}

void C_AnimeChara::UpdateKnockback() {
  if (m3d::Length(knockVelocity) > 0.01f) {
    position += knockVelocity * (0.1f * g_FrameFactor);
    // A long frame would take more than the whole velocity and turn the push around.
    knockVelocity -= knockVelocity * std::min(0.1f * g_FrameFactor, 1.0f);
  } else {
    knockVelocity = {};
  }
}

// ---- the move with map collision

int32_t C_AnimeChara::Move() {
  int32_t event = -1;
  if (map) {
    const float radius = mapSphere.radius;
    const m3d::Vec3 off = mapSphere.offset;
    const m3d::Vec3 a = olderPosition + off, b = position + off;
    const float moved = m3d::Length(b - a);
    m3d::Vec3 h;
    // A step longer than the sphere could jump a thin wall between two sphere tests.
    if (moved > radius && map->SegmentHit(&h, nullptr, a, b, moved)) {
      const m3d::Vec3 dir = (b - a) * (1.0f / moved);
      position.x = h.x - radius * dir.x;
      position.z = h.z - radius * dir.z;
    }
    int32_t column = 0, row = 0;
    float dx = 0, dz = 0;
    if (map->GetWallAt(position) != 0 && map->FindFreeNeighbour(position, &column, &row, &dx, &dz) >= 0) {
      position.x += 1.01f * dx;
      position.z -= 1.01f * dz;
    }
    const m3d::Vec3 centre = position + off;
    m3d::Vec3 push;
    if (map->SphereVsMap(&push, nullptr, centre, radius, map->CellIndex(centre), &event, 1)) position += push;
    if (routeState == kRouteFollowing && currentPoint == 0 && !routePoints.empty()) {
      const m3d::Vec2 p = routePoints[0];
      const float ex = p.x - position.x, ez = p.y - position.z, ey = position.y;
      if (std::sqrt(ex * ex + ez * ez + ey * ey) <= radius) {
        currentPoint = -1;
        routeState = kRouteIdle;
        stuckMs = 0;
      }
    }
  }
  UpdateWorldMatrix();
  if (g_FrameFactor > 0) measuredSpeed = m3d::Length(position - previousPosition) / g_FrameFactor;
  return event >= 0 && event < 255 ? event : -1;
}

void C_AnimeChara::UpdateWorldMatrix() {
  // The models face -z; yaw 0 walks toward +z.
  world = m3d::Scaling(scale) * m3d::RotationY(Yaw(*this) + m3d::kPi) * m3d::Translation(position);
  groundPoint.x = position.x;
  groundPoint.z = position.z;
}

// ---- the unit's route step

void C_AnimeChara::FollowRoute(int32_t* stick) {
  if (ailment == 3 || ailment == 6) return;
  const int32_t count = static_cast<int32_t>(routePoints.size());
  if (currentPoint >= count) currentPoint = count - 1;
  if (currentPoint >= 0) {
    // A goal in plain sight is walked to straight, past the bends the search laid out.
    if (currentPoint > 0) {
      const m3d::Vec3 goal{routePoints[0].x, position.y, routePoints[0].y};
      if (LineOfSight(goal, position) == 0) currentPoint = 0;
    }
    const m3d::Vec2 p = routePoints[currentPoint];
    facing = m3d::Normalize(m3d::Vec3{p.x - position.x, position.y, p.y - position.z});
    if (std::hypot(p.x - position.x, p.y - position.z) <= kRouteReach && --currentPoint < 0) {
      routeState = kRouteIdle;
      stuckMs = 0;
    }
    if (routeState == kRouteFollowing && currentPoint >= 0) {
      if (animIndex > kAnimMove2) {
        speed = 0;
      } else {
        const m3d::Vec2 q = routePoints[currentPoint];
        const float a = GetAngle2D(position.x, -position.z, q.x, -q.y) + kUnitQuarterTurn;
        if (stick) {
          stick[0] = static_cast<int32_t>(std::sin(a) * kUnitStickFull);
          stick[1] = static_cast<int32_t>(std::cos(a) * kUnitStickFull);
        } else {
          speed = GetMaxSpeed();
          rotation.y = a;
        }
      }
    }
  }
  if (currentPoint < 0 || currentPoint != previousPoint) {
    stuckMs = 0;
  } else {
    stuckMs += static_cast<uint32_t>(std::max(g_FrameMs, 0));
    if (stuckMs > kRouteStuckMs && measuredSpeed < 0.1f * maxSpeed) {
      if (pointGoal && currentPoint == 0) {
        // Held off the last point (another unit stands on it): near enough.
        currentPoint = -1;
        routeState = kRouteIdle;
        holdPoint = position;
      } else {
        ChooseTarget(true, true, true, true);
        if (target) targetPoint = target->position;
        pendingGoals.push_back(targetPoint);
        QueueRoute();
      }
      stuckMs = 0;
    }
  }
  previousPoint = currentPoint;
}

// ---- warp

void C_AnimeChara::StartWarp(const m3d::Vec3& point) {
  warpState = 1;
  warpMs = kWarpPhaseMs;
  warpTarget = point;
  superArmourMs = kWarpArmourMs;
}

bool C_AnimeChara::UpdateWarp() {
  if (warpState == 0) return false;
  warpMs -= g_FrameMs;
  if (warpMs > 0) return true;
  switch (warpState) {
    case 1:
      warpState = 2;
      warpMs = kWarpPhaseMs;
      break;
    case 2:
      position = warpTarget;
      warpState = 3;
      warpMs = kWarpPhaseMs;
      holdPoint = position;
      ReturnToHoldPoint();
      break;
    default:
      warpState = 0;
      warpMs = 0;
      superArmourMs = 0;
      break;
  }
  return true;
}

// ---- pattern-aware setters

void C_AnimeChara::SetManual(uint8_t on) {
  manual = on;
  if (on != 1) return;
  if (actionPattern != 3) {
    actionPattern = 3;
    status.actionPat = 3;
  }
  subPattern = 0;
}

void C_AnimeChara::SetTarget(C_BaseChara* t) {
  // Holding (4) and target-less (5) units take no target from anyone.
  target = actionPattern == 4 || actionPattern == 5 ? nullptr : t;
}

void C_AnimeChara::SetTargetPoint(const m3d::Vec3& point) {
  if (actionPattern == 4) {
    targetPoint = position;
    pointGoal = 0;
    return;
  }
  targetPoint = point;
  pointGoal = 1;
}

void C_AnimeChara::AddGoalPoint(const m3d::Vec3& point) {
  if (actionPattern == 4) {
    pendingGoals.clear();
    return;
  }
  pendingGoals.push_back(point);
}

// ---- draw passes: the plain unit's (the viewer's) skip rules over the passes the party
// and the enemies share

void C_AnimeChara::Draw(uint8_t cull) {
  if (kind == -1 || !inUse || hiddenMs > 0) return;
  DrawModelPass(UnitPass::kFixed, nullptr, nullptr, cull);
}

void C_AnimeChara::DrawWithEffect(fx::Effect* effect, uint8_t cull) {
  if (kind == -1 || !inUse || hiddenMs > 0 || !effect) return;
  DrawModelPass(UnitPass::kEffect, effect, nullptr, cull);
}

void C_AnimeChara::DrawShadowed(fx::Effect* effect, const ShadowPassParams& params) {
  DrawModelPass(UnitPass::kShadowed, effect, &params, 0);
}

void C_AnimeChara::DrawShadowDepth(fx::Effect* effect, const ShadowPassParams& params) {
  if (hiddenMs > 0) return;
  DrawModelPass(UnitPass::kShadowDepth, effect, &params, 0);
}

void C_AnimeChara::DrawTinted(uint32_t blendFactor) {
  if (kind == -1 || hiddenMs > 0 || !g_Device) return;
  if (!PoseForDraw(true) || !visible) return;
  UpdateScreenPos();
  // Well off the screen the tint would cost a whole model pass for nothing.
  constexpr float kMargin = 100.0f;
  if (screenPos.x < -kMargin || screenPos.x > g_ScreenWidth + kMargin || screenPos.y < -kMargin ||
      screenPos.y > g_ScreenHeight + kMargin)
    return;
  g_Device->SetRenderState(gpu::RenderState::AlphaBlendEnable, true);
  g_Device->SetRenderState(gpu::RenderState::SrcBlend, gpu::BlendMode::BlendFactor);
  g_Device->SetRenderState(gpu::RenderState::DestBlend, gpu::BlendMode::InvBlendFactor);
  g_Device->SetRenderState(gpu::RenderState::BlendFactor, blendFactor);
  MY_HIERARCHY::DrawFrameFixedNoTexture(g_Device, anime.frameRoot, true);
  g_Device->SetRenderState(gpu::RenderState::BlendFactor, 0xFFFFFFFFu);
}

void C_AnimeChara::DrawHighlight() { DrawTinted(0x64FF2002u); }
void C_AnimeChara::DrawDimmed() { DrawTinted(0x40767676u); }

// ---- cursor marker

void C_AnimeChara::SetCursorTexture(gpu::Texture* texture) {
  if (cursorRing) cursorRing->texture = texture;
}

void C_AnimeChara::SetCursorState(int32_t state) { cursorState = state; }

void C_AnimeChara::DrawCursor() {
  if (cursorState < 0 || !cursorRing) return;
  cursorAngle += g_FrameFactor * 0.05f;
  cursorScale = 0.6f;
  cursorRing->yaw = kUnitQuarterTurn - cursorAngle;
  cursorRing->posX = position.x + std::cos(cursorAngle) * 0.6f;
  cursorRing->posY = position.y + 0.8f;
  cursorRing->posZ = position.z + std::sin(cursorAngle) * 0.6f;
  cursorRing->scaleX = cursorRing->scaleY = cursorRing->scaleZ = 0.75f;
  cursorRing->visible = 1;
  if (g_Device) cursorRing->Draw();
}

// ---- overlay: life gauge, ailment icon, damage number

namespace {

// The overlay's pictures are cells of the effect atlas, addressed in its pixels; its size
// comes from the texture the caller has set, or the application's record of the atlas
// when that cannot be read.
struct AtlasSize {
  float w, h;
};

AtlasSize BoundAtlasSize() {
  AtlasSize a{g_EffectAtlasWidth, g_EffectAtlasHeight};
  if (gpu::Texture* t = g_Device ? g_Device->GetTexture(0) : nullptr) {
    gpu::SurfaceDesc desc{};
    if (!gpu::Failed(t->GetLevelDesc(0, &desc)) && desc.width && desc.height)
      a = {static_cast<float>(desc.width), static_cast<float>(desc.height)};
  }
  return a;
}

AtlasSize g_Atlas{512.0f, 512.0f};  // of the draw under way

gpu::ScreenVertex AtlasVertex(float x, float y, uint32_t colour, float u, float v) {
  return {x, y, 0, 1.0f, colour, u / g_Atlas.w, v / g_Atlas.h};
}

// Two triangles of a screen rectangle: (left-top, right-top, right-bottom) and
// (left-bottom, left-top, right-bottom).
void PutQuad(gpu::ScreenVertex* out, float l, float t, float r, float b, uint32_t colour, float u0, float v0,
             float u1, float v1) {
  out[0] = AtlasVertex(l, t, colour, u0, v0);
  out[1] = AtlasVertex(r, t, colour, u1, v0);
  out[2] = AtlasVertex(r, b, colour, u1, v1);
  out[3] = AtlasVertex(l, b, colour, u0, v1);
  out[4] = AtlasVertex(l, t, colour, u0, v0);
  out[5] = AtlasVertex(r, b, colour, u1, v1);
}

}  // namespace

uint32_t UnitGaugeColour(int32_t number) {
  if (number >= 1000 && number <= 9999) return 0xFFE92C20u;
  if (number == 10000) return 0xFFFFF90Au;
  return 0xFF00BF2Fu;
}

void DrawUnitGauge(const C_BaseChara& unit, int32_t ailmentIcon, uint32_t fillColour) {
  if (!g_Device) return;
  g_Atlas = BoundAtlasSize();
  const float sx = unit.screenPos.x, sy = unit.screenPos.y;
  const float ratio = unit.life >= 1 && unit.maxLife > 0 ? static_cast<float>(unit.life) / unit.maxLife : 0.0f;
  gpu::ScreenVertex v[12];
  PutQuad(v, sx - 20.5f, sy - 2.5f, sx + 19.5f, sy + 1.5f, 0xFFFFFFFFu, 40, 232, 80, 236);
  PutQuad(v + 6, sx - 19.5f, sy - 1.5f, sx - 19.5f + 38.0f * ratio, sy + 0.5f, fillColour, 40, 240, 40, 240);
  g_Device->SetVertexFormat(gpu::Fvf::kScreen);
  g_Device->DrawPrimitiveUP(gpu::PrimitiveType::TriangleList, 4, v, sizeof(gpu::ScreenVertex));
  if (ailmentIcon < 0 || ailmentIcon > 6) return;  // only the seven ailments have icons
  const float u = 128.0f + 32.0f * (ailmentIcon % 4), w = 192.0f + 32.0f * (ailmentIcon / 4);
  gpu::ScreenVertex icon[6];
  PutQuad(icon, sx - 16, sy - 38, sx + 16, sy - 6, 0xFFFFFFFFu, u, w, u + 32, w + 32);
  g_Device->DrawPrimitiveUP(gpu::PrimitiveType::TriangleList, 2, icon, sizeof(gpu::ScreenVertex));
}

void C_AnimeChara::DrawOverlay() {
  if (!visible || !onScreen || kind == 10001 || hiddenMs >= 1) return;
  DrawUnitGauge(*this, ailment, UnitGaugeColour(kind));
  DrawDamageNumber();
}

void C_AnimeChara::ShowNumber(int32_t value, int32_t numberKind) {
  damageNumber.active = 1;
  damageNumber.kind = static_cast<uint8_t>(numberKind);
  damageNumber.value = value;
  damageNumber.velocity = 4.0f;
  damageNumber.rise = 0;
  damageNumber.alpha = 255;
}

uint32_t DamageNumberColour(int32_t kind) {
  switch (kind) {
    case 0: return 0xFF1111u;
    case 2: return 0xFFFF11u;
    case 3: return 0x33FF70u;
    case 1:
    case 4: return 0xFFFFFFu;
    default: return 0x000000u;
  }
}

void C_AnimeChara::DrawDamageNumber() {
  DamageNumber& n = damageNumber;
  if (!n.active) return;
  if (g_Device) {
    g_Atlas = BoundAtlasSize();
    g_Device->SetRenderState(gpu::RenderState::DiffuseMaterialSource, gpu::MaterialSource::Color1);
    g_Device->SetRenderState(gpu::RenderState::ColorVertex, true);
    g_Device->SetRenderState(gpu::RenderState::AlphaBlendEnable, true);
    g_Device->SetRenderState(gpu::RenderState::SrcBlend, gpu::BlendMode::SrcAlpha);
    g_Device->SetRenderState(gpu::RenderState::DestBlend, gpu::BlendMode::InvSrcAlpha);
    // Values of 1000 and more show their last three digits; a negative value shows its size.
    const int32_t value = std::abs(n.value % 1000);
    const int digits = value < 10 ? 1 : value < 100 ? 2 : 3;
    static constexpr float kShift[3][3] = {{0, 0, 0}, {9, -9, 0}, {18, 0, -18}};
    const uint32_t colour = DamageNumberColour(n.kind) | static_cast<uint32_t>(std::clamp(n.alpha, 0, 255)) << 24;
    gpu::ScreenVertex v[18];
    int32_t rest = value;
    for (int i = 0; i < digits; ++i, rest /= 10) {
      const int digit = rest % 10;
      const float x = screenPos.x + kShift[digits - 1][i];
      const float u = 18.0f * digit;
      PutQuad(v + 6 * i, x - 9, screenPos.y - 15 + n.rise, x + 8, screenPos.y + 11 + n.rise, colour, u, 320,
              u + 17, 346);
    }
    g_Device->SetVertexFormat(gpu::Fvf::kScreen);
    g_Device->DrawPrimitiveUP(gpu::PrimitiveType::TriangleList, 2 * digits, v, sizeof(gpu::ScreenVertex));
  }
  n.rise -= n.velocity * g_FrameFactor;
  n.velocity -= 0.25f * g_FrameFactor;
  n.alpha += static_cast<int32_t>(g_FrameFactor * -10.0f);
  if (n.alpha < 1 || n.velocity < 0) n.active = 0;
}

// ---- radar icons

void C_AnimeChara::ShowRadarIconA() {
  MakeRadarIcon("lader02.png", 0xFFFFFFFFu);
  radarIconA = 1;
}

void C_AnimeChara::ShowRadarIconB() {
  MakeRadarIcon("lader03.png", 0xFFFFFFFFu);
  radarIconB = 1;
}
