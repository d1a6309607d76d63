// The battle's frame: the close-up into the trace window, the main view through one of
// three renderers (light effect, shadow map, fixed function with blob shadows), the
// route preview and skill markers, the units' cursors and overlays, the mini-map into its
// window, then the 2D layers, the fade and the dialog.
//
// Sections: renderer choice and constants, Render, main view, the three renderers,
// route preview and skill markers, overlays, close-up, mini-map.
#include <cmath>
#include <cstring>

#include "battle/battle_status.h"
#include "battle/scene_game_dummy.h"
#include "chara3d/camera.h"
#include "chara3d/fx_chara.h"
#include "chara3d/my_hierarchy.h"
#include "chara3d/other_chara.h"
#include "core/geometry_2d.h"
#include "core/globals.h"
#include "core/render_device.h"
#include "gfx2d/base_chara_layer.h"
#include "gfx2d/fade.h"
#include "gfx2d/layer_2d_target.h"
#include "gfx2d/poly_square.h"
#include "gfx2d/scene_draw_steps.h"
#include "gfx2d/sprite.h"
#include "gfx2d/target_switch.h"
#include "platform/effect/effect.h"
#include "save/skill_table.h"
#include "world3d/fx_pty.h"
#include "world3d/map_pty.h"
#include "world3d/scene_conf.h"

namespace {

using gpu::RenderState;

constexpr gpu::Color4 kWhite{1, 1, 1, 1};
constexpr gpu::Color4 kHoverColour{10.0f, 0.5f, 0.2f, 1.0f};
constexpr gpu::Color4 kChosenColour{10.0f, 10.0f, 10.0f, 1.0f};
constexpr uint32_t kReachRingFactor = 0x88FFB17Bu;
constexpr uint32_t kMarkerValid = 0x88FF3F3Fu, kMarkerInvalid = 0x88333333u;
constexpr uint32_t kClearBlack = 0xFF000000u, kClearShadow = 0xFFFFFFFFu;
constexpr float kBlobScale = 0.7f;
constexpr float kQuarterTurn = 1.5707963f;
// The light effect's pass that draws particles and attached effects.
constexpr uint32_t kParticlePass = 9;
// The light's box for the shadow map: 30 units across, depth 1 to 100 from the eye.
constexpr float kShadowBox = 30.0f, kShadowNear = 1.0f, kShadowFar = 100.0f;

void AlphaBlending(gpu::Device* d) {
  d->SetRenderState(RenderState::AlphaBlendEnable, true);
  d->SetRenderState(RenderState::SrcBlend, gpu::BlendMode::SrcAlpha);
  d->SetRenderState(RenderState::DestBlend, gpu::BlendMode::InvSrcAlpha);
}

void FogAndLighting(gpu::Device* d, bool on) {
  d->SetRenderState(RenderState::FogEnable, on);
  d->SetRenderState(RenderState::Lighting, on);
}

void Address(gpu::Device* d, gpu::TextureAddress a) {
  d->SetSamplerState(0, gpu::SamplerState::AddressU, a);
  d->SetSamplerState(0, gpu::SamplerState::AddressV, a);
}

gpu::Color4 Vector(float x, float y, float z, float w) { return {x, y, z, w}; }

}  // namespace

// ---- renderer choice and constants ----

BattleRenderer C_SceneGame_Dummy::ChooseRenderer(uint8_t useShader, uint8_t useShadowMap, bool lightEffect,
                                                 bool shadowEffect, bool shadowTarget) {
  // A renderer whose effect start-up could not make, or whose shadow target the device
  // refused, cannot draw: the next one that can takes the frame, down to the fixed
  // function, which needs nothing.
  if (useShader == 1 && lightEffect) return BattleRenderer::kLightEffect;
  if (useShadowMap != 0 && shadowEffect && shadowTarget) return BattleRenderer::kShadowMap;
  return BattleRenderer::kFixed;
}

BattleRenderer C_SceneGame_Dummy::CurrentRenderer() const {
  return ChooseRenderer(g_UseShader, g_UseShadowMap, g_LightEffect != nullptr, g_ShadowEffect != nullptr,
                        shadowTexture != nullptr && shadowDepth != nullptr);
}

gpu::Color4 C_SceneGame_Dummy::FogVector(float start, float end) {
  // Fog factor = end / (end - start) - distance / (end - start). A map whose fog starts
  // where it ends (or gives no numbers) would divide by zero and hand the program
  // infinities: it gets no fog instead (factor 1 at every distance).
  const float span = end - start;
  if (!std::isfinite(span) || span == 0.0f || !std::isfinite(end / span) || !std::isfinite(1.0f / span))
    return Vector(1.0f, 0.0f, 1.0f, 0.0f);
  return Vector(end / span, -1.0f / span, 1.0f, 0.0f);
}

m3d::Vec3 C_SceneGame_Dummy::BlobShadowPoint(const m3d::Vec3& feet, int index, bool effectRenderer) {
  // Each further shadow lies a little higher, so overlapping shadows never fight for
  // the same depth.
  const float lift = effectRenderer ? 0.01f + 0.0005f * static_cast<float>(index)
                                    : 0.02f + 0.001f * static_cast<float>(index);
  return {feet.x, feet.y + lift, feet.z};
}

gpu::Color4 C_SceneGame_Dummy::UnitColour(const C_BaseChara* u) const {
  if (u == hoveredUnit) return kHoverColour;
  if (u == clickedUnit || u == menuUnit) return kChosenColour;
  for (const C_BaseChara* h : highlightList)
    if (h == u) return kHoverColour;
  return kWhite;
}

void C_SceneGame_Dummy::SetLightConstants(fx::Effect* effect, const m3d::Vec3& target, const m3d::Vec3& eye) {
  effect->SetMatrix("matCamView", ToGpuMatrix(g_ViewMatrix));
  effect->SetMatrix("matCamProj", ToGpuMatrix(g_ProjMatrix));
  const m3d::Vec3 toLight = eye - target;
  effect->SetVector("vecLightDir", Vector(toLight.x, toLight.y, toLight.z, 0.0f));
  effect->SetVector("vecEye", Vector(eye.x, eye.y, eye.z, 1.0f));
  const gpu::Color4& diffuse = g_SceneConf.light.diffuse;
  effect->SetVector("colorLight", Vector(diffuse.r, diffuse.g, diffuse.b, 1.0f));
  const uint32_t a = g_SceneConf.ambient;
  effect->SetVector("colorAmbient", Vector(((a >> 16) & 0xFF) / 255.0f, ((a >> 8) & 0xFF) / 255.0f,
                                           (a & 0xFF) / 255.0f, 0.0f));
}

void C_SceneGame_Dummy::SetFogConstants(fx::Effect* effect) {
  effect->SetVector("vecFog", FogVector(g_SceneConf.fogStart, g_SceneConf.fogEnd));
  effect->SetInt("colorFogInt", static_cast<int32_t>(g_SceneConf.fogColour));
  effect->SetBool("bAlphaTestEnable", true);
  effect->SetInt("iAlphaRef", 250);
}

void C_SceneGame_Dummy::BeginLightEffect(fx::Effect* effect) {
  gpu::Device* d = g_Device;
  d->SetTransform(gpu::TransformKind::View, ToGpuMatrix(g_ViewMatrix));
  m3d::Vec3 target, eye;
  g_SceneConf.GetShadowLightView(&target, &eye);
  SetLightConstants(effect, target, eye);
  d->SetVertexFormat(gpu::Fvf::kNormalTex);
  SetFogConstants(effect);
  effect->SetTechnique("tecRenderScene");
  uint32_t passes = 0;
  effect->Begin(&passes, 0);
  effect->SetVector("Diffuse", kWhite);
  effect->CommitChanges();
}

std::vector<C_BaseChara*> C_SceneGame_Dummy::EffectObjectsInUse() const {
  std::vector<C_BaseChara*> out;
  for (C_FXChara* o : effectObjects) {
    C_BaseChara* c = o;  // drawn through the base's operations, as every 3D object is
    if (c && c->inUse) out.push_back(c);
  }
  return out;
}

// ---- the frame ----

void C_SceneGame_Dummy::SetRenderStates() { SetDefaultRenderStates(0); }

gpu::Result C_SceneGame_Dummy::Render() {
  gpu::Device* d = g_Device;
  if (!d) return gpu::kOk;
  // The windows' glyphs go into their targets before the frame starts (see TypeWindowTexts).
  TypeWindowTexts();
  // The panels are not in the layer list: their tactic text is typed here, for the same reason.
  for (C_BattleStatus* p : statusPanels)
    if (p && p->shown) p->RenderPendingText();
  d->BeginScene();
  d->SetSamplerState(0, gpu::SamplerState::MipFilter, gpu::TextureFilter::Point);
  d->SetSamplerStateF(0, gpu::SamplerState::MipMapLodBias, 0.0f);
  DrawCloseUp();
  DrawMainView();
  d->SetSamplerState(0, gpu::SamplerState::MipFilter, gpu::TextureFilter::None);
  DrawMiniMap();
  d->SetRenderState(RenderState::Lighting, false);
  d->SetRenderState(RenderState::Ambient, 0u);
  d->SetRenderState(RenderState::FogEnable, false);
  Begin2D(0, 1);
  DrawStatusPanels();
  g_SceneConf.Restore();
  Draw2DLayers(true);
  d->Clear(gpu::ClearFlags::ZBuffer, 0, 1.0f, 0);
  DrawFadeLayer();
  DrawStepBeginSprite();
  if (windows.dialog) windows.dialog->DrawPages(0.5f);
  DrawStepEndSprite();
  d->EndScene();
  return d->Present();
}

void C_SceneGame_Dummy::DrawStatusPanels() {
  DrawStepBeginSprite();
  for (C_BattleStatus* p : statusPanels)
    if (p && p->shown) p->Draw();
  DrawStepEndSprite();
}

void C_SceneGame_Dummy::DrawMainView() {
  gpu::Device* d = g_Device;
  d->Clear(gpu::ClearFlags::Target | gpu::ClearFlags::ZBuffer, kClearBlack, 1.0f, 0);
  if (camera) camera->Draw(1);
  switch (CurrentRenderer()) {
    case BattleRenderer::kLightEffect: DrawLightEffectView(); break;
    case BattleRenderer::kShadowMap: DrawShadowMapView(); break;
    case BattleRenderer::kFixed: DrawFixedView(); break;
  }
  if (menuMode == 13) {
    if (menuUnit || allPartyOrder == 1) DrawRoutePreview();
  } else if (battleState == kBattleSkillTarget && chosenSkill >= 0) {
    DrawSkillMarkers();
  }
  d->SetRenderState(RenderState::ZWriteEnable, true);
  DrawUnitOverlays();
}

// ---- the three renderers ----

void C_SceneGame_Dummy::DrawBlobShadows(fx::Effect* effect) {
  gpu::Device* d = g_Device;
  if (!polySquare) return;
  polySquare->texture = g_CharaShadowTexture;
  d->SetRenderState(RenderState::Lighting, false);
  AlphaBlending(d);
  int i = 0;
  for (C_BaseChara* u : allUnits) {
    const m3d::Vec3 p = BlobShadowPoint(u->position, i++, effect != nullptr);
    polySquare->posX = p.x;
    polySquare->posY = p.y;
    polySquare->posZ = p.z;
    polySquare->scaleX = polySquare->scaleY = polySquare->scaleZ = kBlobScale;
    if (effect)
      polySquare->DrawWithEffect(effect, 1);
    else
      polySquare->Draw();
  }
  d->SetRenderState(RenderState::Lighting, true);
}

void C_SceneGame_Dummy::DrawLightEffectView() {
  gpu::Device* d = g_Device;
  fx::Effect* effect = g_LightEffect;
  BeginLightEffect(effect);
  if (map) map->DrawWithEffect(effect, 0);
  DrawBlobShadows(effect);
  for (C_BaseChara* u : allUnits) {
    effect->SetVector("Diffuse", UnitColour(u));
    u->DrawWithEffect(effect, 1);
  }
  // The effect objects glow in their own colours: no light, no fog, no alpha test.
  effect->SetVector("Diffuse", kWhite);
  effect->CommitChanges();
  effect->SetBool("bFogEnable", false);
  effect->SetBool("bAlphaTestEnable", false);
  effect->SetVector("colorLight", Vector(0, 0, 0, 0));
  effect->SetVector("colorAmbient", Vector(1, 1, 1, 1));
  d->SetRenderState(RenderState::AlphaBlendEnable, true);
  for (C_BaseChara* o : EffectObjectsInUse()) o->DrawWithEffect(effect, 1);
  effect->SetBool("bFogEnable", true);
  d->SetRenderState(RenderState::ZWriteEnable, false);
  effect->BeginPass(kParticlePass);
  for (C_BaseChara* u : allUnits) u->DrawAttachedEffects(effect);
  if (emitterPool)
    for (int i = 0; i < kEmitterPoolSize; ++i)
      if (emitterPool[i].active == 1) DrawFxEmitterWithEffect(&emitterPool[i], effect);
  effect->EndPass();
  d->SetRenderState(RenderState::ZWriteEnable, true);
  effect->End();
}

ShadowPassParams C_SceneGame_Dummy::ShadowParams() {
  ShadowPassParams p;
  m3d::Vec3 target, eye;
  g_SceneConf.GetShadowLightView(&target, &eye);
  p.cameraView = g_ViewMatrix;
  p.cameraProjection = g_ProjMatrix;
  p.lightView = m3d::LookAtLH(eye, target, {0, 1, 0});
  p.lightProjection = m3d::OrthoLH(kShadowBox, kShadowBox, kShadowNear, kShadowFar);
  p.eye = eye;
  p.lightReference = target;
  return p;
}

m3d::Mat4 C_SceneGame_Dummy::ShadowTextureSpace() {
  // Clip space of the light (x, y in -1..1, y up) to texture space (u, v in 0..1, v down).
  m3d::Mat4 t;
  t.m[0][0] = 0.5f;
  t.m[1][1] = -0.5f;
  t.m[2][2] = 1.0f;
  t.m[3][3] = 1.0f;
  t.m[3][0] = 0.5f;
  t.m[3][1] = 0.5f;
  return t;
}

void C_SceneGame_Dummy::DrawShadowMapView() {
  gpu::Device* d = g_Device;
  fx::Effect* effect = g_ShadowEffect;
  d->SetTransform(gpu::TransformKind::View, ToGpuMatrix(g_ViewMatrix));
  ShadowPassParams params = ShadowParams();
  gpu::SurfaceDesc level0{};
  shadowTexture->GetLevelDesc(0, &level0);
  effect->SetFloat("TexWidth", static_cast<float>(level0.width));
  effect->SetFloat("TexHeight", static_cast<float>(level0.height));
  effect->SetMatrix("matCamView", ToGpuMatrix(params.cameraView));
  effect->SetMatrix("matCamProj", ToGpuMatrix(params.cameraProjection));
  effect->SetMatrix("matLightView", ToGpuMatrix(params.lightView));
  effect->SetMatrix("matLightProj", ToGpuMatrix(params.lightProjection));
  SetLightConstants(effect, params.lightReference, params.eye);

  // The depth seen from the light, into the shadow texture.
  {
    TargetSwitch into(d, shadowTexture, shadowDepth);
    if (!into.ok()) {
      // A target the device will not draw into leaves no depth to compare with.
      DrawFixedView();
      return;
    }
    d->SetRenderState(RenderState::Lighting, false);
    d->Clear(gpu::ClearFlags::Target | gpu::ClearFlags::ZBuffer, kClearShadow, 1.0f, 0);
    effect->SetTechnique("tecRenderScene");
    uint32_t passes = 0;
    effect->Begin(&passes, 0);
    if (map) map->DrawShadowDepth(effect, params);
    for (C_BaseChara* u : allUnits) u->DrawShadowDepth(effect, params);
    effect->End();
    params.textureSpace = ShadowTextureSpace();
    d->SetVertexFormat(gpu::Fvf::kNormalTex);
  }

  // The scene from the camera, each point darkened where the light's depth lies nearer.
  effect->SetTechnique("tecRenderScene");
  effect->SetTexture("DepthTex", shadowTexture);
  SetFogConstants(effect);
  uint32_t passes = 0;
  effect->Begin(&passes, 0);
  effect->SetVector("Diffuse", kWhite);
  effect->CommitChanges();
  if (map) map->DrawShadowed(effect, params);
  for (C_BaseChara* u : allUnits) {
    effect->SetVector("Diffuse", UnitColour(u));
    u->DrawShadowed(effect, params);
  }
  effect->End();
  // The depth texture must not stay bound while it becomes a render target again.
  effect->SetTexture("DepthTex", nullptr);

  // Depth writing stays off after them until the main view turns it on.
  DrawFixedEffects(false);
}

void C_SceneGame_Dummy::DrawFixedView() {
  if (map) map->Draw(1);
  DrawBlobShadows(nullptr);
  for (C_BaseChara* u : allUnits) u->Draw(1);
  if (menuUnit) menuUnit->DrawDimmed();
  if (hoveredUnit && hoveredUnit != menuUnit) hoveredUnit->DrawHighlight();
  DrawFixedEffects(true);
}

void C_SceneGame_Dummy::DrawFixedEffects(bool depthWritesAfter) {
  gpu::Device* d = g_Device;
  // The effect objects' textures scroll, so they wrap; the particles' cells must not
  // bleed into their neighbours in the atlas, so they clamp, and they write no depth so
  // that they never hide one another.
  Address(d, gpu::TextureAddress::Wrap);
  AlphaBlending(d);
  FogAndLighting(d, false);
  for (C_BaseChara* o : EffectObjectsInUse()) o->Draw(1);
  Address(d, gpu::TextureAddress::Clamp);
  d->SetRenderState(RenderState::ZWriteEnable, false);
  if (emitterPool)
    for (int i = 0; i < kEmitterPoolSize; ++i)
      if (emitterPool[i].active == 1) DrawFxEmitter(&emitterPool[i]);
  if (depthWritesAfter) d->SetRenderState(RenderState::ZWriteEnable, true);
  FogAndLighting(d, true);
}

// ---- route preview and skill markers ----

void C_SceneGame_Dummy::DrawRoutePreview() {
  gpu::Device* d = g_Device;
  if (!polySquare) return;
  FogAndLighting(d, false);
  AlphaBlending(d);
  const bool shared = allPartyOrder == 1;
  std::vector<m3d::Vec3> points;
  if (shared)
    points.assign(sharedWaypoints.begin(), sharedWaypoints.end());
  else if (menuUnit)
    points.assign(menuUnit->pendingGoals.begin(), menuUnit->pendingGoals.end());
  m3d::Vec3 q{};
  if (shared && !points.empty())
    q = points.front();
  else if (!shared && menuUnit)
    q = menuUnit->position;
  q.y += 0.051f;
  C_PolySquare& s = *polySquare;
  s.rotateWithY = 1;
  float h = 0.0511f;
  auto place = [&](const m3d::Vec3& p, gpu::Texture* t, float sx, float sz, float yaw) {
    s.texture = t;
    s.posX = p.x;
    s.posY = p.y;
    s.posZ = p.z;
    s.scaleX = sx;
    s.scaleY = 1.0f;
    s.scaleZ = sz;
    s.yaw = yaw;
    s.Draw();
  };
  for (const m3d::Vec3& p : points) {
    place({p.x, p.y + h, p.z}, uiTextures[5], 1.0f, 1.0f, 0.0f);
    const float h2 = h + 0.0001f;
    const m3d::Vec3 e{p.x, p.y + h + h2, p.z};
    const m3d::Vec3 mid = (q + e) * 0.5f;
    place(mid, uiTextures[7], 0.1f, 0.9f * m3d::Length(e - q), -(GetAngle2D(e.x, e.z, q.x, q.z) + kQuarterTurn));
    q = e;
    h = h2 + 0.0001f;
  }
  const bool wall = map && map->GetWallAt(groundCursor) != 0;
  place({groundCursor.x, groundCursor.y + h, groundCursor.z}, uiTextures[wall ? 6 : 4], 1.0f, 1.0f, 0.0f);
  s.rotateWithY = 0;
  FogAndLighting(d, true);
}

uint32_t C_SceneGame_Dummy::SkillMarkerColour(const SkillRecord& s, const m3d::Vec3& user) const {
  if (s.targetMode == 3) {
    if (g_BattleInput.highlight == 1 || (map && map->GetWallAt(groundCursor) != 0)) return kMarkerInvalid;
    const m3d::Vec3 from{user.x, user.y + 0.01f, user.z};
    return m3d::Length(groundCursor - from) <= s.reach ? kMarkerValid : kMarkerInvalid;
  }
  return hoveredUnit ? kMarkerValid : kMarkerInvalid;
}

void C_SceneGame_Dummy::DrawSkillMarkers() {
  gpu::Device* d = g_Device;
  // The markers follow the unit choosing: without one, or with a skill the table does
  // not hold, there is nothing to show.
  if (!menuUnit || chosenSkill < 0 || chosenSkill >= static_cast<int32_t>(g_SkillTable.size())) return;
  const SkillRecord& s = g_SkillTable[chosenSkill];
  const m3d::Vec3 u = menuUnit->position;
  FogAndLighting(d, false);
  AlphaBlending(d);
  if (cursorMarker) {
    SetWorldScalePos({2 * s.reach, 1, 2 * s.reach}, {u.x, u.y + 0.01f, u.z}, cursorMarker);
    cursorMarker->DrawFaded(kReachRingFactor);
  }
  const uint32_t colour = SkillMarkerColour(s, u);
  if (IsBulletSkill(chosenSkill)) {
    if (squareMarker) {
      squareMarker->SetPlacement({2 * s.radius, 1, s.reach}, {u.x, u.y + 0.02f, u.z},
                                 kQuarterTurn - GetAngle2D(groundCursor.x, groundCursor.z, u.x, u.z));
      squareMarker->DrawFaded(colour);
    }
  } else if (cursorMarker) {
    const m3d::Vec3 scale = s.radius < 0 ? m3d::Vec3{0.5f, 1, 0.5f} : m3d::Vec3{2 * s.radius, 1, 2 * s.radius};
    SetWorldScalePos(scale, {groundCursor.x, u.y + 0.02f, groundCursor.z}, cursorMarker);
    cursorMarker->DrawFaded(colour);
  }
  FogAndLighting(d, true);
}

// ---- cursors and overlays ----

void C_SceneGame_Dummy::DrawUnitOverlays() {
  gpu::Device* d = g_Device;
  d->SetRenderState(RenderState::Lighting, false);
  AlphaBlending(d);
  d->SetRenderState(RenderState::CullMode, gpu::Cull::None);
  d->SetRenderState(RenderState::TextureFactor, 0xFFFFFFFFu);
  for (C_BaseChara* u : allUnits) {
    u->SetCursorTexture(uiTextures[0]);
    u->DrawCursor();
  }
  d->SetRenderState(RenderState::CullMode, gpu::Cull::CounterClockwise);
  for (gpu::SamplerState f : {gpu::SamplerState::MagFilter, gpu::SamplerState::MinFilter, gpu::SamplerState::MipFilter})
    d->SetSamplerState(0, f, gpu::TextureFilter::Point);
  d->SetRenderState(RenderState::AlphaBlendEnable, true);
  d->SetRenderState(RenderState::ColorVertex, true);
  // The overlays take their alpha from the blend factor; every later draw of the frame
  // (the sky of the next close-up, the maps, the 2D layers' sprites) expects stage 0's
  // alpha as it was, so it goes back after them.
  const uint32_t alphaOp = d->GetTextureStageState(0, gpu::StageState::AlphaOp);
  const uint32_t alphaArg1 = d->GetTextureStageState(0, gpu::StageState::AlphaArg1);
  const uint32_t alphaArg2 = d->GetTextureStageState(0, gpu::StageState::AlphaArg2);
  d->SetTextureStageState(0, gpu::StageState::AlphaOp, gpu::TextureOp::BlendFactorAlpha);
  d->SetTextureStageState(0, gpu::StageState::AlphaArg1, gpu::TextureArg::Texture);
  d->SetTextureStageState(0, gpu::StageState::AlphaArg2, gpu::TextureArg::Diffuse);
  d->SetRenderState(RenderState::TextureFactor, 0xFFFFFFFFu);
  d->SetRenderState(RenderState::FogEnable, false);
  d->SetTexture(0, g_EffectAtlasTexture);
  for (C_BaseChara* u : allUnits) u->DrawOverlay();
  d->SetTextureStageState(0, gpu::StageState::AlphaOp, alphaOp);
  d->SetTextureStageState(0, gpu::StageState::AlphaArg1, alphaArg1);
  d->SetTextureStageState(0, gpu::StageState::AlphaArg2, alphaArg2);
  FogAndLighting(d, true);
  for (gpu::SamplerState f : {gpu::SamplerState::MagFilter, gpu::SamplerState::MinFilter, gpu::SamplerState::MipFilter})
    d->SetSamplerState(0, f, gpu::TextureFilter::Linear);
}

// ---- the close-up ----

void C_SceneGame_Dummy::DrawCloseUp() {
  gpu::Device* d = g_Device;
  if (!showPts || !traceTarget || !focusCamera) return;
  TargetSwitch into(d, traceTarget);
  if (!into.ok()) return;
  d->Clear(gpu::ClearFlags::Target | gpu::ClearFlags::ZBuffer, kClearBlack, 1.0f, 0);
  focusCamera->Draw(1);
  if (skyDome) {
    const m3d::Vec3 eye = focusCamera->position;
    SetWorldScalePos({2, 2, 2}, {eye.x, eye.y - 0.5f, eye.z}, skyDome);
    skyDome->Draw(1);
  }
  d->Clear(gpu::ClearFlags::ZBuffer, 0, 1.0f, 0);
  if (g_UseShader == 1 && g_LightEffect) {
    DrawCloseUpWithEffect();
    return;
  }
  if (map) map->Draw(1);
  d->SetRenderState(RenderState::TextureFactor, 0xFFFFFFFFu);
  if (polySquare) polySquare->texture = g_CharaShadowTexture;
  d->SetRenderState(RenderState::Lighting, false);
  AlphaBlending(d);
  if (focusUnit && polySquare) {
    const m3d::Vec3 p = focusUnit->position;
    polySquare->posX = p.x;
    polySquare->posY = p.y + 0.05f;
    polySquare->posZ = p.z;
    polySquare->scaleX = polySquare->scaleY = polySquare->scaleZ = kBlobScale;
    polySquare->Draw();
  }
  d->SetRenderState(RenderState::Lighting, true);
  if (focusUnit) focusUnit->Draw(0);
}

void C_SceneGame_Dummy::DrawCloseUpWithEffect() {
  gpu::Device* d = g_Device;
  fx::Effect* effect = g_LightEffect;
  BeginLightEffect(effect);
  if (map) map->DrawWithEffect(effect, 1);
  if (focusUnit) {
    if (polySquare) {
      polySquare->texture = g_CharaShadowTexture;
      d->SetRenderState(RenderState::Lighting, false);
      AlphaBlending(d);
      const m3d::Vec3 p = focusUnit->position;
      polySquare->posX = p.x;
      polySquare->posY = p.y + 0.01f;
      polySquare->posZ = p.z;
      polySquare->scaleX = polySquare->scaleY = polySquare->scaleZ = kBlobScale;
      polySquare->DrawWithEffect(effect, 1);
      d->SetRenderState(RenderState::Lighting, true);
    }
    effect->SetVector("Diffuse", kWhite);
    focusUnit->DrawWithEffect(effect, 0);
  }
  effect->CommitChanges();
  effect->End();
}

// ---- the mini-map ----

void C_SceneGame_Dummy::DrawMiniMap() {
  gpu::Device* d = g_Device;
  if (!showMiniMap || !miniMapTarget || !camera) return;
  TargetSwitch into(d, miniMapTarget);
  if (!into.ok()) return;
  // Seen from straight above, lit from straight above, with no fog.
  const gpu::Light keptLight = g_SceneConf.light;
  const uint32_t keptAmbient = g_SceneConf.ambient;
  gpu::Light above = keptLight;
  above.direction = {0, -1, 0};
  g_SceneConf.SetLight(&above);
  d->SetRenderState(RenderState::Ambient, keptAmbient);
  d->SetRenderState(RenderState::FogEnable, false);
  d->Clear(gpu::ClearFlags::Target | gpu::ClearFlags::ZBuffer, kClearBlack, 1.0f, 0);
  camera->SetRadarView();
  if (map) map->DrawFixed();
  for (C_BaseChara* u : allUnits) u->DrawRadarIcon(200, 200);
  g_SceneConf.ambient = keptAmbient;
  d->SetRenderState(RenderState::Ambient, keptAmbient);
  g_SceneConf.SetLight(&keptLight);
  d->SetRenderState(RenderState::FogEnable, true);
}
