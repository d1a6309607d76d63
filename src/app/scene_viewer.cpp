#include "app/scene_viewer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "battle/map_setting.h"
#include "chara3d/anime_chara.h"
#include "chara3d/camera.h"
#include "chara3d/generate_chara.h"
#include "chara3d/my_hierarchy.h"
#include "chara3d/other_chara.h"
#include "core/geometry_2d.h"
#include "core/globals.h"
#include "core/package_index.h"
#include "core/render_device.h"
#include "gfx2d/fade.h"
#include "gfx2d/scene_draw_steps.h"
#include "gfx2d/solid_chara_layer.h"
#include "platform/message_box.h"
#include "platform/window.h"
#include "script/window_functions.h"
#include "world3d/fx_pty.h"
#include "world3d/scene_conf.h"

const char* const kViewerInsideText = "\x93\x96\x82\xbd\x82\xc1\x82\xc4\x82\xe9\x81\x49";  // 当たってる！
const char* const kViewerOutsideText =
    "\x93\x96\x82\xbd\x82\xc1\x82\xc4\x82\xc8\x82\xa2\x81\x45\x81\x45\x81\x45";  // 当たってない・・・

namespace {

constexpr float kPi = 3.1415927f;
constexpr float kModelScale = 0.01f;  // the asset files are modelled in centimetres
constexpr float kZoomStep = 0.2f, kNearestDistance = 0.2f, kHeightStep = 0.1f;
// The area generator 0 tests the model against: a ball round the place the model stands.
constexpr float kAreaRadius = 1.0f;
constexpr const char* kShadowFailure =
    "\x90\x5b\x93\x78\x83\x56\x83\x83\x83\x68\x83\x45\x97\x70\x82\xcc\x83\x65\x83\x4c\x83\x58\x83\x60\x83\x83"
    "\x90\xb6\x90\xac\x8e\xb8\x94\x73";  // 深度シャドウ用のテクスチャ生成失敗

// The extension from the last ".", compared whole and with its case: "hero.X" and
// "hero.xx" are not models.
bool HasExtension(const char* name, const char* ext) {
  const char* dot = std::strrchr(name, '.');
  return dot && std::strcmp(dot, ext) == 0;
}

m3d::Vec3 ToVec3(const gpu::Vec3& v) { return {v.x, v.y, v.z}; }

}  // namespace

C_SceneViewer::~C_SceneViewer() {
  DeleteCharacter();
  for (C_GenerateChara* g : generators) delete g;
  generators.clear();
  delete camera;
  camera = nullptr;
  delete backgroundProp;
  backgroundProp = nullptr;
  delete[] emitters;
  emitters = nullptr;
  ReleaseShadowTarget();
  // A drop the viewer let past the game folder's rule is not open to anyone after it.
  GrantDroppedFile(nullptr);
}

void C_SceneViewer::SetRenderStates() { SetDefaultRenderStates(0); }

// ---- start and end ----

void C_SceneViewer::Init() {
  win::AcceptDroppedFiles(true);
  // A viewer is looked at beside the tool that made the asset: it keeps running without
  // the focus.
  runWhenInactiveBefore = g_RunWhenInactive;
  g_RunWhenInactive = 1;
  LoadScriptSettings();
  if (engine) {
    engine->StartEvent("viewfirst.evt", "", this);
    engine->Update();
  }
  C_BaseScene::Init();
  CreateShadowTarget();

  camera = new C_Camera();
  camera->viewWidth = static_cast<float>(g_ScreenWidth);
  camera->viewHeight = static_cast<float>(g_ScreenHeight);
  camera->aspect = camera->viewWidth / camera->viewHeight;
  emitters = new C_FxPty[kViewerEmitters];
  character = new C_AnimeChara();
  camera->SetTarget(character);

  backgroundProp = new C_OtherChara();
  backgroundProp->ClearPlacement();
  backgroundProp->InitKind(2);

  generators.reserve(kViewerGenerators);
  for (int i = 0; i < kViewerGenerators; ++i) generators.push_back(new C_GenerateChara());
  // Nothing in the viewer can give a generator an area (the generator functions are the
  // battle's): generator 0 gets a ball round the model's place, as an area test with no
  // event, so the debug text has something to say.
  C_GenerateChara* g = generators[0];
  g->number = 0;
  g->SetSphereArea(m3d::Vec3{0, 0, 0}, kAreaRadius);
  g->type = kGeneratorAreaRepeat;
  g->AddTriggerChara(character);

  LoadViewerMap(kViewerMapSet);
}

void C_SceneViewer::DeleteCharacter() {
  if (!character) return;
  // The generators hold the character by pointer: it leaves their lists before it goes,
  // so no later area test reads a deleted object.
  for (C_GenerateChara* g : generators) {
    auto& w = g->watched;
    w.erase(std::remove_if(w.begin(), w.end(), [this](const auto& e) { return e.chara == character; }), w.end());
    auto& in = g->inside;
    in.erase(std::remove(in.begin(), in.end(), character), in.end());
  }
  if (camera && camera->followed == character) camera->SetTarget(nullptr);
  character->ReleaseSkinnedModel();
  delete character;
  character = nullptr;
}

void C_SceneViewer::Finish() {
  DeleteCharacter();
  win::AcceptDroppedFiles(false);
  // The player's own setting comes back, not a fixed "stop when inactive".
  g_RunWhenInactive = runWhenInactiveBefore;
  GrantDroppedFile(nullptr);
}

// ---- the shadow target ----

void C_SceneViewer::CreateShadowTarget() {
  gpu::Device* d = g_Device;
  if (!d) return;
  const uint32_t w = static_cast<uint32_t>(std::max(1, g_ScreenWidth)), h = static_cast<uint32_t>(std::max(1, g_ScreenHeight));
  // A one-channel float target keeps the depth exactly; a colour target is what every
  // board can render into.
  for (gpu::Format f : {gpu::Format::R32F, gpu::Format::A8R8G8B8}) {
    if (gpu::Succeeded(d->CreateTexture(w, h, 0, gpu::Usage::RenderTarget, f, gpu::Pool::Default, &shadowTexture)) &&
        shadowTexture)
      break;
    shadowTexture = nullptr;
  }
  if (!shadowTexture) {
    sys::ShowMessage(kShadowFailure, "");
    return;
  }
  gpu::SurfaceDesc desc{};
  shadowTexture->GetLevelDesc(0, &desc);
  if (gpu::Failed(d->CreateDepthStencilSurface(desc.width, desc.height, gpu::Format::D16, &shadowDepth)) ||
      !shadowDepth) {
    shadowDepth = nullptr;
    sys::ShowMessage(kShadowFailure, "");
  }
}

void C_SceneViewer::ReleaseShadowTarget() {
  if (shadowTexture) shadowTexture->Release();
  if (shadowDepth) shadowDepth->Release();
  shadowTexture = nullptr;
  shadowDepth = nullptr;
}

void C_SceneViewer::ReleaseDeviceObjects() {
  ReleaseShadowTarget();
  C_BaseScene::ReleaseDeviceObjects();
}

gpu::Result C_SceneViewer::RestoreDeviceObjects() {
  const gpu::Result r = C_BaseScene::RestoreDeviceObjects();
  // The reset lost the device's light and fog: the map set gives them again (the model
  // stays where it is).
  if (engine) LoadMapSetting(*engine, kViewerMapSet);
  CreateShadowTarget();
  return r;
}

// ---- the map and the drop ----

void C_SceneViewer::LoadViewerMap(const char* file) {
  // Only the light, the ambient colour and the fog are the viewer's; the names the map set
  // gives are not loaded.
  if (engine) LoadMapSetting(*engine, file);
  if (character) {
    character->position = character->previousPosition = character->olderPosition = m3d::Vec3{0, 0, 0};
    // Facing the camera, which snaps behind it.
    character->rotation.y = kPi;
  }
  if (camera) camera->SnapBehindTarget();
}

std::string C_SceneViewer::StandCharaCommand() {
  return std::string("@[SimpleStandChara page=\"0\" file=\"&") + kDropNameVariable +
         "\" pos_x=\"0\" top=\"0\" scaleW=\"1.0\" scaleH=\"1.0\" time=\"50\" diff=\"\"]";
}

std::string C_SceneViewer::EventPictureCommand() {
  return std::string("@[SimpleEvent file=\"&") + kDropNameVariable +
         "\" pos_x=\"0\" pos_y=\"0\" scaleW=\"1.0\" scaleH=\"1.0\" time=\"50\"]";
}

void C_SceneViewer::HandleDroppedFile() {
  if (g_FileDropped != 1) return;
  // The name ends inside its buffer whatever the window wrote there.
  g_DroppedFileName[sizeof g_DroppedFileName - 1] = '\0';
  const std::string name = g_DroppedFileName;
  g_DroppedFileName[0] = '\0';
  g_FileDropped = 0;

  if (HasExtension(name.c_str(), ".x")) {
    ExecCommandLine("@[SimpleDeleteChara page=\"0\" time=\"0\"]");
    SetDefaultRenderStates(0);
    LoadViewerMap(kViewerMapSet);
    if (!character) return;
    // Opening what the player dropped is the viewer's whole job, wherever it lies; the
    // grant names this one file only.
    GrantDroppedFile(name.c_str());
    // The cache shares a model among its holders: the release gives back only the
    // viewer's own reference, so a unit showing the same model keeps it.
    character->ReleaseSkinnedModel();
    std::snprintf(character->modelFile, sizeof character->modelFile, "%s", name.c_str());
    character->LoadSkinnedModel(name.c_str());
    character->inUse = 1;
    character->visible = 1;
    // The draws leave out an object of no kind (a unit not set up): the viewer's model is
    // kind 0.
    character->kind = 0;
    character->scale = m3d::Vec3{kModelScale, kModelScale, kModelScale};
    character->MoveAlongFacing();
    character->UpdateWorldMatrix();
    return;
  }
  if (HasExtension(name.c_str(), ".sldt")) {
    ExecCommandLine("@[SimpleDeleteEvent time=\"0\"]");
    // A removal without a fade is over with the event picture's next step; taken now, the
    // event picture no longer keeps the stand characters away and the dropped picture
    // shows in this frame, whichever kind the picture before it was.
    if (pictures.solidEvent && pictures.solidEvent->active) pictures.solidEvent->Tick();
    SetDefaultRenderStates(1);
    LoadViewerMap(kViewerMapSet);
    // The name reaches the command through a script variable, never spliced into the
    // tag: quotes, "]" or spaces in it stay inside the one attribute value and cannot end
    // the tag or add a command.
    const std::string bare = GetFileNamePart(name.c_str());
    const bool eventPicture = bare.find("vg") != std::string::npos;
    const std::string& passed = eventPicture ? bare : name;
    if (engine) engine->SetFlagStr(kDropNameVariable, passed);
    // The event picture is named bare, as a file of the game folder: only a full path
    // needs the grant.
    GrantDroppedFile(eventPicture ? nullptr : name.c_str());
    ExecCommandLine((eventPicture ? EventPictureCommand() : StandCharaCommand()).c_str());
  }
}

// ---- the frame ----

int C_SceneViewer::Update(const PadInput& input) {
  HandleDroppedFile();

  // The wheel: only its sign counts, one step a frame.
  if (g_WheelSteps != 0 && camera) {
    const float sign = g_WheelSteps > 0 ? 1.0f : -1.0f;
    if (win::IsKeyHeld(win::kVkControl)) camera->followHeight += sign * kHeightStep;
    else camera->distance = std::max(kNearestDistance, camera->distance + sign * kZoomStep);
  }

  // The message display's hiding carries over to the fifth plain window and to the stand
  // characters.
  if (windows.plnList.size() >= 5) {
    SceneWindow* w = *std::next(windows.plnList.begin(), 4);
    if (w && w->Front()->enabled) SetWindowVisible(w, messageShown);
  }
  for (int i = 0; i < pictures.standCharCount; ++i)
    if (C_SolidCharaLayer* s = pictures.StandChara(i)) s->shown = messageShown;

  g_CursorId = 103;
  dialogOpen = windows.dialog && windows.dialog->IsShown() ? 1 : 0;
  UpdateUI(nullptr);

  if (character && camera) camera->directionMode = 0;  // orbit round the model
  if (camera) {
    // Left and Right turn the camera ten times as fast as a unit would turn.
    PadInput turned = input;
    turned.axis1X *= 10;
    camera->Update(turned);
  }
  if (character) {
    if (character->inUse == 1) {
      // One step a press: only the frame the key goes down counts.
      if (input.axis1Y < 0 && prevInput.axis1Y == 0) character->NextAnimation();
      else if (input.axis1Y > 0 && prevInput.axis1Y == 0) character->PrevAnimation();
    }
    if (camera) character->cameraYaw = GetAngle2D(camera->position.x, camera->position.z, character->position.x, character->position.z);
    character->Update(input);
  }
  if (emitters)
    for (int i = 0; i < kViewerEmitters; ++i)
      if (emitters[i].active == 1) UpdateFxEmitter(&emitters[i]);
  if (camera) camera->UpdateEye(0);

  for (C_GenerateChara* g : generators) {
    if (g->type == kGeneratorInactive) continue;
    g->Tick();
    g_DebugText = g->UpdateAreaTriggers() ? kViewerInsideText : kViewerOutsideText;
  }

  const int result = input.cButton != 0 && prevInput.cButton == 0 ? kSceneTitle : -1;
  prevInput = input;
  return result;
}

gpu::Result C_SceneViewer::Render() {
  gpu::Device* d = g_Device;
  if (!d) return gpu::kOk;
  // The windows type before the frame's first clear, so the frame is drawn in one pass.
  TypeWindowTexts();
  d->BeginScene();
  Draw3D();
  Draw2DLayers(true);
  d->Clear(gpu::ClearFlags::ZBuffer, 0, 1.0f, 0);
  DrawFadeLayer();
  DrawStepBeginSprite();
  if (windows.dialog) windows.dialog->DrawPages(0.5f);
  DrawStepEndSprite();
  if (g_DebugSprite && g_DebugFonts[0] && gpu::Succeeded(g_DebugSprite->Begin(gpu::SpriteFlags::AlphaBlend))) {
    const gpu::Rect rect{10, static_cast<int32_t>(g_ScreenHeight * 0.4), 1010, g_ScreenHeight};
    g_DebugFonts[0]->DrawText(g_DebugSprite, g_DebugText, rect, font::TextFormat::VCenter, 0xFFFF0000u);
    g_DebugSprite->End();
  }
  d->EndScene();
  return d->Present();
}

void C_SceneViewer::Draw3D() {
  gpu::Device* d = g_Device;
  d->Clear(gpu::ClearFlags::Target | gpu::ClearFlags::ZBuffer, 0xFF000000u, 1.0f, 0);
  SetDefaultRenderStates(0);
  g_SceneConf.Restore();
  if (camera) camera->Draw(1);
  if (backgroundProp) {
    // The prop stands under the model at twice its size.
    const m3d::Vec3 at = character ? m3d::Vec3{character->position.x, character->position.y - 0.5f, character->position.z}
                                   : m3d::Vec3{0, -0.5f, 0};
    SetWorldScalePos(m3d::Vec3{2, 2, 2}, at, backgroundProp);
    backgroundProp->Draw(1);
  }
  // The prop never hides the model.
  d->Clear(gpu::ClearFlags::ZBuffer, 0, 1.0f, 0);
  // Without a target to render the depth into, the model is drawn plainly.
  ShadowPassParams shadow;
  if (g_UseShadowMap && g_ShadowEffect && shadowTexture && shadowDepth && character && DrawShadowPass(&shadow))
    DrawShadowed(character, shadow);
  else if (character)
    character->Draw(1);
  if (emitters)
    for (int i = 0; i < kViewerEmitters; ++i)
      if (emitters[i].active == 1) DrawFxEmitter(&emitters[i]);
}

bool C_SceneViewer::DrawShadowPass(ShadowPassParams* out) {
  gpu::Device* d = g_Device;
  fx::Effect* e = g_ShadowEffect;
  gpu::Surface* level0 = nullptr;
  if (gpu::Failed(shadowTexture->GetSurfaceLevel(0, &level0)) || !level0) return false;
  gpu::Surface* keptTarget = nullptr;
  gpu::Surface* keptDepth = nullptr;
  d->GetRenderTarget(0, &keptTarget);
  d->GetDepthStencilSurface(&keptDepth);
  d->SetTransform(gpu::TransformKind::View, ToGpuMatrix(g_ViewMatrix));

  ShadowPassParams& p = *out;
  p.cameraView = g_ViewMatrix;
  p.cameraProjection = g_ProjMatrix;
  m3d::Vec3 target, eye;
  g_SceneConf.GetShadowLightView(&target, &eye);
  target += character->position;
  eye += character->position;
  p.lightView = m3d::LookAtLH(eye, target, m3d::Vec3{0, 1, 0});
  p.lightProjection = m3d::OrthoLH(12, 12, 1, 100);
  p.textureSpace = m3d::Mat4{};
  p.textureSpace.m[0][0] = 0.5f;
  p.textureSpace.m[1][1] = -0.5f;
  p.textureSpace.m[3][0] = 0.5f;
  p.textureSpace.m[3][1] = 0.5f;
  p.eye = eye;
  p.lightReference = target;

  e->SetMatrix("matCamView", ToGpuMatrix(p.cameraView));
  e->SetMatrix("matCamProj", ToGpuMatrix(p.cameraProjection));
  e->SetMatrix("matLightView", ToGpuMatrix(p.lightView));
  e->SetMatrix("matLightProj", ToGpuMatrix(p.lightProjection));
  e->SetMatrix("matTexSpace", ToGpuMatrix(p.textureSpace));
  const m3d::Vec3 toLight = eye - target;
  e->SetVector("vecLightDir", gpu::Color4{toLight.x, toLight.y, toLight.z, 0});
  const m3d::Vec3 camEye = camera ? camera->position : m3d::Vec3{};
  e->SetVector("vecEye", gpu::Color4{camEye.x, camEye.y, camEye.z, 0});
  e->SetVector("colorLight", g_SceneConf.light.diffuse);
  const uint32_t a = g_SceneConf.ambient;
  e->SetVector("colorAmbient", gpu::Color4{((a >> 16) & 255) / 255.0f, ((a >> 8) & 255) / 255.0f, (a & 255) / 255.0f, 0});
  e->SetInt("colorFogInt", static_cast<int32_t>(g_SceneConf.fogColour & 0x00FFFFFFu));
  // Fixed, whatever the target's size: the filter taps are set for this size.
  e->SetFloat("TexWidth", 1024);
  e->SetFloat("TexHeight", 1024);
  // The fog's factor runs from 1 at its start to 0 at its end; a fog whose end is its
  // start (the adventure sets both to 65535) has no range to run over and leaves the model
  // unfogged.
  const float range = g_SceneConf.fogEnd - g_SceneConf.fogStart;
  const gpu::Color4 fog = range != 0.0f && std::isfinite(range)
                              ? gpu::Color4{g_SceneConf.fogEnd / range, -1.0f / range, 1, 0}
                              : gpu::Color4{1, 0, 1, 0};
  e->SetVector("vecFog", fog);

  // The model's depth seen from the light, into the shadow target.
  d->SetRenderTarget(0, level0);
  d->SetDepthStencilSurface(shadowDepth);
  d->SetRenderState(gpu::RenderState::Lighting, false);
  d->Clear(gpu::ClearFlags::Target | gpu::ClearFlags::ZBuffer, 0xFFFFFFFFu, 1.0f, 0);
  e->SetTechnique("tecRenderScene");
  uint32_t passes = 0;
  e->Begin(&passes, 0);
  character->DrawShadowDepth(e, p);
  e->End();
  level0->Release();

  d->SetVertexFormat(gpu::Fvf::Xyz | gpu::Fvf::Normal | gpu::Fvf::Tex1);
  d->SetRenderTarget(0, keptTarget);
  d->SetDepthStencilSurface(keptDepth);
  if (keptTarget) keptTarget->Release();
  if (keptDepth) keptDepth->Release();
  d->SetRenderState(gpu::RenderState::Lighting, true);
  return true;
}

void C_SceneViewer::DrawShadowed(C_BaseChara* object, const ShadowPassParams& p) {
  fx::Effect* e = g_ShadowEffect;
  e->SetTexture("DepthTex", shadowTexture);
  uint32_t passes = 0;
  e->Begin(&passes, 0);
  object->DrawShadowed(e, p);
  e->End();
  e->SetTexture("DepthTex", nullptr);
}
