// The battle's HUD (the summon counter and the time-limit clock drawn with the digit
// picture "bat_num.png") and its device resources: the depth-shadow target, the radar and
// screen sprites and the HUD layers, made at Init, dropped before a device reset and made
// again after it.
#include <algorithm>
#include <cstring>

#include "battle/map_setting.h"
#include "battle/battle_status.h"
#include "battle/scene_game_dummy.h"
#include "chara3d/base_chara.h"
#include "core/globals.h"
#include "core/render_device.h"
#include "gfx2d/base_chara_layer.h"
#include "gfx2d/sprite.h"
#include "gfx2d/window_layer.h"
#include "platform/message_box.h"

namespace {

constexpr uint32_t kShadowSide = 1024;
constexpr uint32_t kRadarSide = 512;
// One digit cell of "bat_num.png" (256 x 256): 28 x 44 texels, nine to a row from
// v = 48 / 256.
constexpr float kDigitWidth = 0.109375f, kDigitHeight = 0.171875f;
constexpr float kColonRect[4] = {0.328125f, 0.359375f, kDigitWidth, kDigitHeight};
constexpr float kZeroRect[4] = {0.0f, 0.1875f, kDigitWidth, kDigitHeight};
constexpr int kColonLayer = 4;

void SetPageRect(C_BaseCharaLayer* layer, const float r[4]) {
  LayerPage* p = layer->Front();
  p->uvTransform = 1;
  p->uvOffsetU = r[0];
  p->uvOffsetV = r[1];
  p->uvScaleU = r[2];
  p->uvScaleV = r[3];
}

void ShowDigit(C_BaseCharaLayer* layer, int digit) {
  if (!layer) return;
  float r[4];
  C_SceneGame_Dummy::DigitRect(digit, r);
  SetPageRect(layer, r);
}

void TickAndDrawQuad(C_BaseCharaLayer* layer) {
  if (!layer) return;
  layer->Tick();
  layer->DrawQuad();
}

void ShowShadowFailure() { sys::ShowMessage("深度シャドウ用のテクスチャ生成失敗", ""); }

}  // namespace

// ---- digits ----

void C_SceneGame_Dummy::DigitRect(int digit, float out[4]) {
  // Only 0..9 are cells of the picture; anything else would read past its last row.
  const int d = std::clamp(digit, 0, 9);
  out[0] = static_cast<float>((d % 9) * 28) / 256.0f;
  out[1] = static_cast<float>((d / 9) * 44 + 48) / 256.0f;
  out[2] = kDigitWidth;
  out[3] = kDigitHeight;
}

int C_SceneGame_Dummy::SummonCount(const UnitVector& units) {
  int n = 0;
  for (const C_BaseChara* u : units)
    if (u && u->kind >= 100 && u->kind < 1000) ++n;
  return n;
}

void C_SceneGame_Dummy::SummonDigits(int count, int digits[2]) {
  // Two places: a hundred summons or more show 99.
  const int n = std::min(std::max(count, 0), 99);
  digits[0] = n / 10;
  digits[1] = n % 10;
}

void C_SceneGame_Dummy::ClockDigits(int32_t limitMs, int32_t elapsedMs, int digits[4]) {
  // In 64 bits: a limit near the top of the range less a negative elapsed time would wrap.
  const int64_t left = std::max<int64_t>(0, static_cast<int64_t>(limitMs) - elapsedMs);
  const int64_t minutes = std::min<int64_t>(left / 60000, 99);
  const int64_t seconds = (left / 1000) % 60;
  digits[0] = static_cast<int>(minutes / 10);
  digits[1] = static_cast<int>(minutes % 10);
  digits[2] = static_cast<int>(seconds / 10);
  digits[3] = static_cast<int>(seconds % 10);
}

// ---- the HUD ----

void C_SceneGame_Dummy::CreateHudLayers() {
  summonWindow = new C_WindowLayer();
  limitWindow = new C_WindowLayer();
  for (C_BaseCharaLayer*& l : hudDigits) l = new C_BaseCharaLayer();
}

void C_SceneGame_Dummy::DeleteHudDigits() {
  for (C_BaseCharaLayer*& l : hudDigits) {
    delete l;
    l = nullptr;
  }
}

void C_SceneGame_Dummy::DeleteHudLayers() {
  DeleteHudDigits();
  delete summonWindow;
  delete limitWindow;
  summonWindow = limitWindow = nullptr;
}

void C_SceneGame_Dummy::SetUpHudDigits() {
  const float s = g_LayoutScale > 0 ? g_LayoutScale : 1.0f;
  const float x0 = 100.0f - (static_cast<float>(g_ScreenWidth) / 2.0f) / s;
  const float y0 = 52.0f - (static_cast<float>(g_ScreenHeight) / 2.0f) / s;
  for (int k = 0; k < kHudDigitCount; ++k) {
    if (!hudDigits[k]) hudDigits[k] = new C_BaseCharaLayer();
    C_BaseCharaLayer* l = hudDigits[k];
    l->SetPicture("bat_num.png", nullptr, 0);
    LayerPage* p = l->Front();
    // Layers 0 and 1 sit on the summon window, 2 to 6 across the middle of the screen.
    const float x = k < 2 ? (-15.0f + 30.0f * static_cast<float>(k)) + x0 : 30.0f * static_cast<float>(k - 2) - 60.0f;
    p->x = x * s;
    p->y = (y0 + 44.0f) * s;
    p->scaleX = kDigitWidth * s;
    p->scaleY = kDigitHeight * s;
    p->enabled = 1;
    l->shown = 1;
    SetPageRect(l, k == kColonLayer ? kColonRect : kZeroRect);
  }
  summonHudReady = 1;
}

void C_SceneGame_Dummy::SetUpHud() {
  const float s = g_LayoutScale > 0 ? g_LayoutScale : 1.0f;
  const float x0 = 100.0f - (static_cast<float>(g_ScreenWidth) / 2.0f) / s;
  const float y0 = 52.0f - (static_cast<float>(g_ScreenHeight) / 2.0f) / s;
  if (!summonWindow || !limitWindow) CreateHudLayers();
  summonWindow->owner = this;
  summonWindow->SetPicture("winSummonCount.png", nullptr, 0);
  summonWindow->SetWindow(kWindowPlain, 256, 32, x0, y0, 0, 0);
  summonWindow->Show(0);
  limitWindow->owner = this;
  limitWindow->SetPicture("winLimitTime.png", nullptr, 0);
  limitWindow->SetWindow(kWindowPlain, 128, 32, 0, y0, 0, 0);
  limitWindow->Show(0);
  SetUpHudDigits();
  limitHudReady = 1;
}

void C_SceneGame_Dummy::RenderHUD() {
  if (summonHudReady == 1 && !allies.empty()) {
    const int n = SummonCount(allies);
    if (n > 0) {
      int digits[2];
      SummonDigits(n, digits);
      ShowDigit(hudDigits[0], digits[0]);
      ShowDigit(hudDigits[1], digits[1]);
      if (summonWindow) {
        summonWindow->Tick();
        summonWindow->Draw();
      }
      TickAndDrawQuad(hudDigits[0]);
      TickAndDrawQuad(hudDigits[1]);
    }
  }
  if (limitHudReady == 1 && timeLimit > 0) {
    if (limitWindow) {
      limitWindow->Tick();
      limitWindow->Draw();
    }
    int digits[4];
    ClockDigits(timeLimit, battleTime, digits);
    ShowDigit(hudDigits[2], digits[0]);
    ShowDigit(hudDigits[3], digits[1]);
    ShowDigit(hudDigits[5], digits[2]);
    ShowDigit(hudDigits[6], digits[3]);
    for (int k = 2; k < kHudDigitCount; ++k) TickAndDrawQuad(hudDigits[k]);
  }
}

// ---- device resources ----

void C_SceneGame_Dummy::CreateShadowTarget() {
  gpu::Device* d = g_Device;
  if (!d) return;
  // One level: the shadow pass renders into level 0 only, and the shadowed pass samples
  // it without a mip filter; further levels would never be drawn and read stale.
  gpu::Texture* t = nullptr;
  if (gpu::Failed(d->CreateTexture(kShadowSide, kShadowSide, 1, gpu::Usage::RenderTarget, gpu::Format::R32F,
                                   gpu::Pool::Default, &t)) &&
      gpu::Failed(d->CreateTexture(kShadowSide, kShadowSide, 1, gpu::Usage::RenderTarget, gpu::Format::A8R8G8B8,
                                   gpu::Pool::Default, &t)))
    t = nullptr;
  shadowTexture = t;
  if (!shadowTexture) {
    ShowShadowFailure();
    return;
  }
  gpu::SurfaceDesc level0{};
  gpu::Surface* depth = nullptr;
  if (gpu::Failed(shadowTexture->GetLevelDesc(0, &level0)) ||
      gpu::Failed(d->CreateDepthStencilSurface(level0.width, level0.height, gpu::Format::D16, &depth)))
    depth = nullptr;
  shadowDepth = depth;
  if (!shadowDepth) ShowShadowFailure();
}

void C_SceneGame_Dummy::ReleaseShadowTarget() {
  if (shadowTexture) shadowTexture->Release();
  if (shadowDepth) shadowDepth->Release();
  shadowTexture = nullptr;
  shadowDepth = nullptr;
}

void C_SceneGame_Dummy::CreateRenderSprites() {
  radarSprite = new C_Sprite();
  radarSprite->CreateRenderTarget(kRadarSide, kRadarSide);
  screenSprite = new C_Sprite();
  screenSprite->CreateRenderTarget(static_cast<uint32_t>(std::max(g_ScreenWidth, 1)),
                                   static_cast<uint32_t>(std::max(g_ScreenHeight, 1)));
}

void C_SceneGame_Dummy::DeleteRenderSprites() {
  for (C_Sprite** s : {&radarSprite, &screenSprite}) {
    if (!*s) continue;
    (*s)->ReleaseRenderTarget();
    delete *s;
    *s = nullptr;
  }
}

void C_SceneGame_Dummy::ReleaseDeviceObjects() {
  DeleteRenderSprites();
  ReleaseShadowTarget();
  for (C_BattleStatus* p : statusPanels)
    if (p) p->ReleaseDeviceObjects();
  if (summonWindow) summonWindow->ReleaseDeviceObjects();
  if (limitWindow) limitWindow->ReleaseDeviceObjects();
  DeleteHudDigits();
  C_BaseScene::ReleaseDeviceObjects();
}

gpu::Result C_SceneGame_Dummy::RestoreDeviceObjects() {
  const gpu::Result r = C_BaseScene::RestoreDeviceObjects();
  for (C_BattleStatus* p : statusPanels)
    if (p) p->RestoreDeviceObjects();
  if (summonWindow) summonWindow->RestoreDeviceObjects();
  if (limitWindow) limitWindow->RestoreDeviceObjects();
  SetUpHudDigits();
  if (engine && mapSettingName[0]) {
    // Only the map's light, ambient colour and fog are wanted again. The reload also
    // writes the map set's four names into the engine's map buffers, which after a map
    // jump hold the jumped-to map (its program runs every frame from there): they keep
    // what they held.
    char names[kMapNameCount][sizeof engine->mapFiles[0]];
    std::memcpy(names, engine->mapFiles, sizeof names);
    LoadMapSetting(*engine, mapSettingName);
    std::memcpy(engine->mapFiles, names, sizeof names);
  }
  CreateShadowTarget();
  CreateRenderSprites();
  // The windows' text targets were made anew by the base part.
  miniMapTarget = PlainWindowTarget(miniMapWinNo);
  traceTarget = PlainWindowTarget(traceWinNo);
  return r;
}
