#include "battle/scene_game_standin.h"

#include "battle/standin_effects.h"

#include <chrono>
#include <cmath>
#include <thread>

#include "core/globals.h"
#include "core/render_device.h"
#include "gfx2d/fade.h"
#include "gfx2d/layer_2d_target.h"
#include "world3d/astar_search.h"
#include "world3d/scene_conf.h"

namespace {
constexpr auto kStandInBattleBuildTime = std::chrono::milliseconds(150);
// A unit's animation clock runs 0.000125 s a 60 Hz frame (0.6 ticks at 4800 a second).
constexpr double kAnimeSecondsPerFrame = 0.000125;
constexpr float kUnitScale = 0.01f;
constexpr const char* kHandFrame = "Frame30_born_te_right";
// The ball's loop round the middle of the map, in world x and z. The third leg runs 0.15
// from the face of the wall bar above the middle, closer than the ball's radius, so that
// the walls' push (not the route) keeps the ball out of it.
constexpr float kRoute[][2] = {{-3.5f, -3.5f}, {3.5f, -3.5f}, {3.5f, 3.15f}, {-3.5f, 3.15f}};
constexpr int kRoutePoints = 4;
constexpr float kMarkerSpeed = 0.04f;  // a 1/60 s frame
constexpr float kMarkerRadius = 0.25f;
constexpr float kBallScale = 0.5f;
}  // namespace

C_SceneGameStandIn::~C_SceneGameStandIn() { ReleaseModels(); }

void C_SceneGameStandIn::Init() {
  SetRenderStates();
  LoadScriptSettings();
  LoadModels();
  std::this_thread::sleep_for(kStandInBattleBuildTime);
  if (engine) {
    engine->StartEvent("3dfirst.evt", "", this);
    engine->Update();
  }
  C_BaseScene::Init();
}

void C_SceneGameStandIn::Finish() {
  if (engine) engine->ResetScript();
  ReleaseModels();
}

void C_SceneGameStandIn::LoadModels() {
  if (loaded_ || !g_AnimeCharaFactory) return;
  loaded_ = true;
  ground_.InitKind(2);
  ground_.SetPlacement({1, 1, 1}, {0, 0, 0}, 0);
  tree_.ClearPlacement();
  tree_.LoadModel("tree01.x");
  tree_.SetPlacement({1, 1, 1}, {2.2f, 0, 2.0f}, 0.4f);
  ball_.InitKind(1);
  ball_.SetPlacement({kBallScale, kBallScale, kBallScale}, {kRoute[0][0], kMarkerRadius, kRoute[0][1]}, 0);
  routePoint_ = 1;
  LoadBattleMap();
  // The units walk the path search's routes on the demo map; a random floor's walk holds
  // the search's one grid for the ball.
  if (!floor_) battleUnits_.Load(mapLoaded_ ? &map_ : nullptr);
  camera_.SetTarget(&ball_);
  camera_.wallMap = mapLoaded_ ? &map_ : nullptr;
  camera_.distance = 5.0f;
  camera_.followHeight = 3.2f;
  camera_.lookAtHeight = 0.3f;
  camera_.aspect = static_cast<float>(g_ScreenWidth) / g_ScreenHeight;
  camera_.yaw = -1.5707964f;  // south of the ball, looking north
  camera_.snap = 1;
  if (floor_) StartFloorWalk();
  sword_.Init();
  sword_.visible = 1;
  // Two units on the one model: the cache holds it once, each has its own controller.
  const m3d::Vec3 places[2] = {{-0.9f, 0, 0.6f}, {0.9f, 0, 0.6f}};
  unitsLoaded_ = true;
  for (int i = 0; i < 2; ++i) {
    Unit& u = units_[i];
    int32_t frames = 0, sets = 0;
    if (gpu::Failed(g_AnimeCharaFactory->LoadAnimeModel(kUnitModel, &frames, &sets, &u.state, &u.sets))) continue;
    u.position = places[i];
    u.yaw = i == 0 ? 0.3f : -0.5f;
    u.set = i == 0 ? 0 : 1;  // "AnimName_wait", "AnimName_move1"
    if (u.state.controller && u.sets && u.set < static_cast<int>(u.sets->size()))
      u.state.controller->SetTrackAnimationSet(0, (*u.sets)[u.set]);
  }
}

void C_SceneGameStandIn::ReleaseModels() {
  if (!loaded_) return;
  loaded_ = false;
  g_StandInEffects.Stop();
  battleUnits_.Release();
  ground_.ReleaseModel();
  map_.ReleaseModel();
  mapLoaded_ = false;
  floor_.reset();
  if (pathGrid_) AStarFreeGrid();
  pathGrid_ = routeAsked_ = false;
  floorRoute_.clear();
  tree_.ReleaseModel();
  ball_.ReleaseModel();
  sword_.ReleaseModel();
  if (unitsLoaded_) {
    for (Unit& u : units_) {
      delete u.state.controller;
      u.state = AnimeState{};
      if (g_AnimeCharaFactory) g_AnimeCharaFactory->ReleaseAnimeModel(kUnitModel);
    }
    unitsLoaded_ = false;
  }
}

int C_SceneGameStandIn::Update(const PadInput& input) {
  UpdateUI(input);
  for (Unit& u : units_)
    if (u.state.controller) u.state.controller->AdvanceTime(g_FrameFactorCopy * kAnimeSecondsPerFrame);
  if (loaded_) {
    MoveMarker();
    g_StandInEffects.Update();
    battleUnits_.Update();
    camera_.Update(input);
    camera_.UpdateEye(0);
  }
  int next = requestedNextScene;
  requestedNextScene = -1;
  prevInput = input;
  return next;
}

void C_SceneGameStandIn::MoveMarker() {
  if (floor_) {
    WalkFloorRoute();
    return;
  }
  if (StepMarker(kRoute[routePoint_][0], kRoute[routePoint_][1])) routePoint_ = (routePoint_ + 1) % kRoutePoints;
}

bool C_SceneGameStandIn::StepMarker(float tx, float tz) {
  m3d::Vec3 p = ball_.position;
  const float dx = tx - p.x, dz = tz - p.z;
  const float left = std::hypot(dx, dz);
  const float step = kMarkerSpeed * g_FrameFactor;
  const bool there = left <= step;
  if (there) {
    p.x = tx;
    p.z = tz;
  } else {
    p.x += dx / left * step;
    p.z += dz / left * step;
  }
  if (mapLoaded_) {
    m3d::Vec3 push;
    int32_t event = -1;
    if (map_.SphereVsMap(&push, &ball_, p, kMarkerRadius, map_.CellIndex(p), &event, 0)) {
      p.x += push.x;
      p.z += push.z;
    }
    // The ground under the ball, looked for from a little above its foot.
    float d = 0;
    const m3d::Vec3 foot{p.x, p.y - kMarkerRadius, p.z};
    if (map_.RayDown(foot, 1.0f, 10.0f, &d)) p.y = foot.y + 1.0f - d + kMarkerRadius;
    // The radar shows the ground a unit has crossed.
    map_.MarkExplored(p);
  }
  // Rolling: the turn about y follows the way it goes.
  const float yaw = left > 0 ? std::atan2(dx, dz) : ball_.rotation.y;
  ball_.SetPlacement(ball_.scale, p, yaw);
  return there;
}

void C_SceneGameStandIn::Draw3D() {
  gpu::Device* d = g_Device;
  camera_.Draw(0);
  d->SetRenderState(gpu::RenderState::DiffuseMaterialSource, gpu::MaterialSource::Material);
  d->SetRenderState(gpu::RenderState::AmbientMaterialSource, gpu::MaterialSource::Material);
  d->SetRenderState(gpu::RenderState::CullMode, gpu::Cull::None);
  // The map's light, ambient colour and fog, as its map set or its floor left them.
  g_SceneConf.Restore();
  d->SetTexture(0, nullptr);

  if (mapLoaded_)
    map_.Draw(0);
  else
    ground_.Draw(0);
  // The props and units stand where the demo map has room for them.
  if (!floor_) tree_.Draw(0);
  battleUnits_.Draw();
  for (Unit& u : units_) {
    if (!u.state.frameRoot || floor_) continue;
    const m3d::Mat4 world =
        m3d::Scaling(kUnitScale, kUnitScale, kUnitScale) * m3d::RotationY(u.yaw) * m3d::Translation(u.position);
    // Each unit poses the shared skeleton just before it draws.
    if (u.state.controller) u.state.controller->AdvanceTime(0);
    MY_HIERARCHY::UpdateFrameMatrices(u.state.frameRoot, &world);
    MY_HIERARCHY::DrawFrameFixed(d, u.state.frameRoot, true);
    if (&u == &units_[0])
      if (auto* hand = static_cast<HierarchyFrame*>(mesh::FrameFind(u.state.frameRoot, kHandFrame))) {
        sword_.AttachToBone(hand->combined);
        sword_.Draw(0);
      }
  }
  d->SetRenderState(gpu::RenderState::ZWriteEnable, false);
  ball_.Draw(0);
  d->SetRenderState(gpu::RenderState::ZWriteEnable, true);
  g_StandInEffects.Draw();
}

gpu::Result C_SceneGameStandIn::Render() {
  gpu::Device* d = g_Device;
  if (!d) return gpu::kOk;
  TypeWindowTexts();
  d->Clear(gpu::ClearFlags::Target | gpu::ClearFlags::ZBuffer, 0xFF6E8FB8u, 1.0f, 0);
  d->BeginScene();
  SetDefaultRenderStates(0);
  Draw3D();
  d->Clear(gpu::ClearFlags::ZBuffer, 0, 1.0f, 0);
  SetDefaultRenderStates(1);
  Begin2D(0, 1);
  Draw2DLayers(true);
  d->Clear(gpu::ClearFlags::ZBuffer, 0, 1.0f, 0);
  DrawFadeLayer();
  d->EndScene();
  return d->Present();
}

void C_SceneGameStandIn::SetRenderStates() { SetDefaultRenderStates(0); }
