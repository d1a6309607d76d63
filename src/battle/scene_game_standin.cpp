#include "battle/scene_game_standin.h"

#include <chrono>
#include <thread>

#include "core/globals.h"
#include "core/render_device.h"
#include "gfx2d/fade.h"
#include "gfx2d/layer_2d_target.h"

namespace {
constexpr auto kStandInBattleBuildTime = std::chrono::milliseconds(150);
// A unit's animation clock runs 0.000125 s a 60 Hz frame (0.6 ticks at 4800 a second).
constexpr double kAnimeSecondsPerFrame = 0.000125;
constexpr float kUnitScale = 0.01f;
constexpr const char* kHandFrame = "Frame30_born_te_right";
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
  ball_.SetPlacement({0.5f, 0.5f, 0.5f}, {0.0f, 0.25f, 0.2f}, 0);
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
  ground_.ReleaseModel();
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
  int next = requestedNextScene;
  requestedNextScene = -1;
  prevInput = input;
  return next;
}

void C_SceneGameStandIn::Draw3D() {
  gpu::Device* d = g_Device;
  g_ViewMatrix = m3d::LookAtLH({0, 2.2f, -5.0f}, {0, 0.45f, 0.6f}, {0, 1, 0});
  g_ProjMatrix = m3d::PerspectiveFovLH(m3d::kPi / 4, static_cast<float>(g_ScreenWidth) / g_ScreenHeight, 0.1f, 100);
  d->SetTransform(gpu::TransformKind::View, ToGpuMatrix(g_ViewMatrix));
  d->SetTransform(gpu::TransformKind::Projection, ToGpuMatrix(g_ProjMatrix));
  d->SetRenderState(gpu::RenderState::FogEnable, false);
  d->SetRenderState(gpu::RenderState::DiffuseMaterialSource, gpu::MaterialSource::Material);
  d->SetRenderState(gpu::RenderState::AmbientMaterialSource, gpu::MaterialSource::Material);
  d->SetRenderState(gpu::RenderState::Ambient, 0xFF505050u);
  d->SetRenderState(gpu::RenderState::CullMode, gpu::Cull::None);
  gpu::Light light;
  light.direction = {0.4f, -0.8f, 0.45f};
  d->SetLight(0, light);
  d->LightEnable(0, true);
  d->SetTexture(0, nullptr);

  ground_.Draw(0);
  tree_.Draw(0);
  for (Unit& u : units_) {
    if (!u.state.frameRoot) continue;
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
