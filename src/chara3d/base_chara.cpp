/*
 * Walks an object along a found route, works out its place on the screen and the radar, draws its
 * markers and measures collisions. Routes go round in a loop: RequestRoute or QueueRoute puts the
 * object in the scene's line, GetGoalPosition gives start and goal, SetRoute stores the points,
 * and FollowRoute steers along them and asks again when the object is stuck. UpdateScreenPos has
 * to run before DrawHighlight, which draws at screenPos, and Move supplies the measuredSpeed that
 * the stuck test reads. Scene, map, target and device may be null, so each use is guarded.
 */
#include "chara3d/base_chara.h"

#include <algorithm>
#include <cmath>

#include "chara3d/other_chara.h"
#include "core/geometry_2d.h"
#include "core/geometry_3d.h"
#include "core/globals.h"
#include "core/render_device.h"
#include "gfx2d/sprite.h"
#include "gfx2d/texture_fact.h"

m3d::Mat4 g_ViewMatrix, g_ProjMatrix, g_RadarView, g_RadarProj;
uint8_t g_DimWorld = 0;
uint8_t g_ShowCollisionSpheres = 0;

namespace {

constexpr const char* kHighlightPicture = "white.bmp";

float Distance(const m3d::Vec3& a, const m3d::Vec3& b) { return m3d::Length(a - b); }

}  // namespace

C_BaseChara::~C_BaseChara() {
  // Acquire in DrawHighlight took the picture by name, so it goes back by name, and only if this
  // object ever got it.
  if (highlightTexture_ && g_TextureFact) g_TextureFact->Release(kHighlightPicture);
}

void C_BaseChara::Reset() {
  pendingGoals.clear();
  inUse = 0;
}

// Points are walked from the last index down to 0, the goal; index -1 means there is nothing to
// follow. With a stick the heading becomes stick deflection, without one it sets speed and
// rotation directly.
void C_BaseChara::FollowRoute(int32_t* stick) {
  const int32_t count = static_cast<int32_t>(routePoints.size());
  if (currentPoint >= 0 && currentPoint < count) {
    const m3d::Vec2 p = routePoints[currentPoint];
    if (Distance(position, {p.x, 0, p.y}) < 0.5f && --currentPoint < 0) {
      routeState = kRouteIdle;
      stuckMs = 0;
    }
    // A route in the waiting state is still steered along, so the object keeps moving on its old
    // points until the new route arrives.
    if (routeState != kRouteIdle && currentPoint >= 0) {
      const m3d::Vec2 q = routePoints[currentPoint];
      const float angle = GetAngle2D(position.x, -position.z, q.x, -q.y) + 1.5707964f;
      if (stick) {
        stick[1] = static_cast<int32_t>(std::cos(angle) * 32767.0f);
        stick[0] = static_cast<int32_t>(std::sin(angle) * 32767.0f);
      } else {
        speed = maxSpeed;
        rotation.y = angle;
      }
    }
  }
  if (currentPoint < 0 || currentPoint != previousPoint) {
    stuckMs = 0;
  } else {
    // A negative frame time would wrap to a huge unsigned value and trip the stuck test at once,
    // hence the floor of 0.
    stuckMs += static_cast<uint32_t>(std::max(g_FrameMs, 0));
    // Stuck means over 2 seconds on the same point and now slower than 2% of maxSpeed: with
    // maxSpeed 0.1, below 0.002. The goal goes back to the front of the queue, because
    // GetGoalPosition removed it when the search took it.
    if (stuckMs > 2000u && maxSpeed * 0.02f > measuredSpeed) {
      pendingGoals.push_front(targetPoint);
      if (scene) {
        scene->AppendPathRequest(this);
        routeState = kRouteWaiting;
      }
      stuckMs = 0;
    }
  }
  previousPoint = currentPoint;
}

void C_BaseChara::UpdateScreenPos() {
  // The marker point sits 1.5 above the object's origin, while the visibility test below uses the
  // model's box.
  ProjectToScreen(screenPos, position + m3d::Vec3{0, 1.5f, 0}, g_ScreenWidth, g_ScreenHeight, g_ViewMatrix,
                  g_ProjMatrix);
  screenDepth = screenPos.z;
  // Without bounds the object counts as the point at its origin.
  const m3d::Vec3 lo = boxMin ? *boxMin : m3d::Vec3{};
  const m3d::Vec3 hi = boxMax ? *boxMax : m3d::Vec3{};
  const m3d::Mat4 wvp = world * g_ViewMatrix * g_ProjMatrix;
  onScreen = 0;
  // Bits 0, 1 and 2 of i choose the high or low side in x, z and y, giving the eight corners. The
  // first one inside the view volume settles it. The world matrix has to be current, since the box
  // is in model space.
  for (int i = 0; i < 8 && !onScreen; ++i) {
    const m3d::Vec3 corner{i & 1 ? hi.x : lo.x, i & 4 ? hi.y : lo.y, i & 2 ? hi.z : lo.z};
    const m3d::Vec3 c = m3d::TransformCoord(corner, wvp);
    if (c.z >= 0 && c.z <= 1 && c.x >= -1 && c.x <= 1 && c.y >= -1 && c.y <= 1) onScreen = 1;
  }
}

void C_BaseChara::DrawRadarIcon(int32_t width, int32_t height) { DrawRadarIconSized(width, height, 24.0f); }

void C_BaseChara::DrawRadarIconSized(int32_t width, int32_t height, float size) {
  if (!radarIcon) return;
  m3d::Vec3 p;
  ProjectToScreen(p, position, width, height, g_RadarView, g_RadarProj);
  // Offsets count from the centre of the view: at width 200, a projected x of 150 gives offset 50.
  radarIcon->offsetX = p.x - width / 2.0f;
  radarIcon->offsetY = p.y - height / 2.0f;
  // A picture 32 wide drawn at size 24 gets scale 0.75. The check avoids dividing by zero and
  // leaves the old scale.
  if (radarIcon->width > 0) radarIcon->scaleX = size / radarIcon->width;
  if (radarIcon->height > 0) radarIcon->scaleY = size / radarIcon->height;
  radarIcon->Draw(width, height, false, 0.1f);
}

void C_BaseChara::DrawTargetLine(uint32_t colour) {
  if (!target || !g_Device) return;
  const float d = Distance(position, target->position);
  // Opacity fades with distance: 255 at 0, 152 at 5 and 48 (0x30) at 10, where it meets the
  // constant used beyond, so there is no jump.
  const uint32_t alpha = d > 10.0f ? 0x30u : static_cast<uint32_t>(255 - static_cast<int32_t>(d * 0.1f * 207.0f));
  const uint32_t c = (colour & 0x00FFFFFFu) | alpha << 24;
  const float lift = d / 2.0f + 1.0f;
  const m3d::Vec3 a = position, b = target->position;
  // Builds an upright strip from this object to the target; its top edge is raised by half the
  // distance plus 1, so 4 at distance 6.
  auto v = [&](const m3d::Vec3& p, float raise, float u, float vv) {
    return gpu::NormalColorTexVertex{p.x, p.y + raise, p.z, 0, 0, 0, c, u, vv};
  };
  const gpu::NormalColorTexVertex tri[6] = {v(a, 0, 0, 1), v(a, lift, 0, 0), v(b, 0, 1, 1),
                                            v(b, 0, 1, 1), v(a, lift, 0, 0), v(b, lift, 1, 0)};
  // The vertices are already in world coordinates, so the world matrix of the last drawn object
  // must not apply.
  g_Device->SetTransform(gpu::TransformKind::World, gpu::Matrix::Identity());
  g_Device->SetVertexFormat(gpu::Fvf::kNormalColorTex);
  g_Device->DrawPrimitiveUP(gpu::PrimitiveType::TriangleList, 2, tri, sizeof(gpu::NormalColorTexVertex));
}

void C_BaseChara::DrawHighlight() {
  if (kind == -1 || !visible || !g_Device) return;
  // Taken once and kept for the destructor to release; a failed Acquire is tried again at the next
  // draw.
  if (!highlightTexture_ && g_TextureFact)
    if (TexEntry* e = g_TextureFact->Acquire(kHighlightPicture, 1)) highlightTexture_ = e->texture;
  g_Device->SetTexture(0, highlightTexture_);
  if (highlightVertices.size() != 12) highlightVertices.resize(12);
  const float l = screenPos.x - 50, r = screenPos.x + 50, t = screenPos.y, b = screenPos.y + 100;
  auto v = [](float x, float y) { return gpu::ScreenVertex{x, y, 0, 0, 0x88ffffffu, 0, 0}; };
  const gpu::ScreenVertex quad[6] = {v(l, t), v(r, t), v(r, b), v(l, b), v(l, t), v(r, b)};
  std::copy(quad, quad + 6, highlightVertices.begin());
  g_Device->SetRenderState(gpu::RenderState::FogEnable, false);
  g_Device->SetVertexFormat(gpu::Fvf::kScreen);
  g_Device->DrawPrimitiveUP(gpu::PrimitiveType::TriangleList, 2, highlightVertices.data(), sizeof(gpu::ScreenVertex));
  // Fog is left on and alpha blending off, whatever they were before the call.
  g_Device->SetRenderState(gpu::RenderState::FogEnable, true);
  g_Device->SetRenderState(gpu::RenderState::AlphaBlendEnable, false);
}

void C_BaseChara::DrawCollisionSpheres() {
  if (!g_ShowCollisionSpheres || !g_BallProp) return;
  for (const HitSphere& s : hitSpheres) {
    const float d = 2 * s.radius;
    g_BallProp->world = m3d::Scaling(d, d, d) * m3d::Translation(position + s.offset);
    g_BallProp->Draw(1);
  }
}

// The speed is per unit of frame factor: 0.2 covered at factor 2 gives 0.1, comparable with
// maxSpeed at any frame rate. previousPosition is only read here.
int32_t C_BaseChara::Move() {
  // A frozen frame (factor 0) moves nothing and says nothing about the speed.
  if (g_FrameFactor > 0) measuredSpeed = Distance(position, previousPosition) / g_FrameFactor;
  return -1;
}

bool C_BaseChara::SnapToGround() {
  if (!map) return false;
  float d = 0;
  m3d::Vec3 hit;
  // Starting 0.08 above the origin lets an object slightly sunk in the ground still find it. A hit
  // at 0.58 lowers it by 0.5, one at 0.03 raises it by 0.05.
  if (!map->RayDown(position, 0.08f, 99999.9f, &d, &hit)) return false;
  airborne = 0;
  position.y -= d - 0.08f;
  verticalSpeed = 0;
  return true;
}

void C_BaseChara::SetLifeRatio(float ratio) {
  // The cast drops the fraction: half of 75 gives 37. The ratio is not clamped here.
  life = static_cast<int32_t>(static_cast<float>(maxLife) * ratio);
  down = 0;
}

void C_BaseChara::SetRoute(int32_t count, const float* pairs) {
  // An empty answer leaves the old route and its state untouched.
  if (count <= 0 || !pairs) return;
  routePoints.resize(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) routePoints[i] = {pairs[i * 2], pairs[i * 2 + 1]};
  routeState = kRouteFollowing;
  currentPoint = count - 1;
  // The goal kept by GetGoalPosition replaces the search's first point, so that call has to come
  // before this one.
  routePoints[0] = {goalX, goalZ};
  stuckMs = 0;
  routeCounter = 0;
}

// Drops the point goal, the route and the waiting goals, and withdraws the requests from the
// scene; target stays set.
void C_BaseChara::CancelRoute() {
  pointGoal = 0;
  routeState = kRouteIdle;
  currentPoint = -1;
  stuckMs = 0;
  pendingGoals.clear();
  if (scene) scene->CancelPathRequests(this);
}

int32_t C_BaseChara::RequestRoute() {
  if (!scene) return 0;
  scene->PrependPathRequest(this);
  routeState = kRouteWaiting;
  return 0;
}

int32_t C_BaseChara::QueueRoute() {
  if (!scene) return 0;
  scene->AppendPathRequest(this);
  routeState = kRouteWaiting;
  return 0;
}

// A target wins over the queue, which then stays as it is. A queued goal is used up and copied to
// targetPoint, from where FollowRoute can queue it again. Without either, only start is written.
bool C_BaseChara::GetGoalPosition(m3d::Vec3* start, m3d::Vec3* goal) {
  *start = position;
  if (target) {
    *goal = target->position;
  } else if (!pendingGoals.empty()) {
    *goal = pendingGoals.front();
    targetPoint = *goal;
    pendingGoals.pop_front();
  } else {
    return false;
  }
  goalX = goal->x;
  goalZ = goal->z;
  return true;
}

// Here the point goal wins over the target, unlike in GetGoalPosition. With no goal the result is
// -1 and out stays unwritten.
float C_BaseChara::GoalDelta(m3d::Vec3* out) const {
  m3d::Vec3 d;
  if (pointGoal) d = targetPoint - position;
  else if (target) d = target->position - position;
  else return -1.0f;
  if (out) *out = d;
  return m3d::Length(d);
}

float C_BaseChara::DistanceToGoal() const { return GoalDelta(nullptr); }

// Returns the deepest overlap of any sphere pair, negative for a gap: radii 0.5 and 0.5 at
// distance 0.8 give 0.2, at 1.5 give -0.5. The matrix moves only this object's spheres. With no
// spheres on one side the start value comes back.
float C_BaseChara::CollisionOverlap(const C_BaseChara& other, const m3d::Mat4* matrix) const {
  float best = -99999.9f;
  // hitSpheres has two entries, so a larger count must not reach the loops.
  const int32_t mine = std::clamp(hitSphereCount, 0, 2), theirs = std::clamp(other.hitSphereCount, 0, 2);
  for (int32_t i = 0; i < mine; ++i) {
    m3d::Vec3 ci = position + hitSpheres[i].offset;
    if (matrix) ci = m3d::TransformCoord(ci, *matrix);
    for (int32_t j = 0; j < theirs; ++j) {
      const m3d::Vec3 cj = other.position + other.hitSpheres[j].offset;
      best = std::max(best, hitSpheres[i].radius + other.hitSpheres[j].radius - Distance(ci, cj));
    }
  }
  return best;
}

// Both sphere centres are passed, but only the first sphere's radius.
bool C_BaseChara::SweptHitTest(const m3d::Vec3& otherStart, const m3d::Vec3& otherEnd, float otherRadius) const {
  const m3d::Vec3 p0 = position + hitSpheres[0].offset, p1 = position + hitSpheres[1].offset;
  auto f = [](const m3d::Vec3& v) { return Vec3f{v.x, v.y, v.z}; };
  return SweptSphereHit(f(otherEnd), f(otherStart), f(p0), hitSpheres[0].radius, otherRadius, f(p1));
}

// The impulse is added in full; the returned share, 0.7 for a resistance of 0.3, is for the caller
// to use.
float C_BaseChara::AddKnockback(const m3d::Vec3& impulse) {
  knockVelocity += impulse;
  return std::clamp(1.0f - knockResistance, 0.0f, 1.0f);
}

// Without a map the answer is 1.
int32_t C_BaseChara::GetWallHere() const { return map ? map->GetWallAt(position) : 1; }

float DistancePointToChara(const m3d::Vec3& point, const C_BaseChara& object) {
  return Distance(point, object.position);
}

float DistanceCharaToChara(const C_BaseChara* a, const C_BaseChara& b) {
  return a ? Distance(a->position, b.position) : -1.0f;
}

// The vector points from b to a. out must not be null, and it stays unwritten when a is null.
float CharaDelta(m3d::Vec3* out, const C_BaseChara* a, const C_BaseChara& b) {
  if (!a) return -1.0f;
  *out = a->position - b.position;
  return m3d::Length(*out);
}
