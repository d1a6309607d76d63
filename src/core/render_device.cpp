#include "core/render_device.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/globals.h"
#include "core/startup_trace.h"
#include "core/thumbnail.h"
#include "platform/clock.h"
#include "platform/message_box.h"
#include "platform/window.h"
#include "platform/window_device.h"

gpu::Device* g_Device = nullptr;
gpu::PresentParams g_PresentParams;
int g_DeviceKind = 0;
gpu::Device* g_LoadingDevice = nullptr;
gpu::PresentParams g_LoadingPresentParams;
gpu::Sprite* g_DebugSprite = nullptr;
gpu::Sprite* g_Sprite = nullptr;
font::DebugFont* g_DebugFonts[kDebugFontSlots] = {};
fx::Effect* g_LightEffect = nullptr;
fx::Effect* g_ShadowEffect = nullptr;
float g_EffectAtlasWidth = 512.0f, g_EffectAtlasHeight = 512.0f;
gpu::Texture* g_CharaShadowTexture = nullptr;
gpu::Texture* g_EffectAtlasTexture = nullptr;
fx::Effect* g_Effect2D = nullptr;
uint8_t g_WindowModeRequest = 0;
bool g_LoadingDeviceNeedsReset = false;

namespace {

DeviceFactory g_factory;
bool g_pacing = true;

constexpr int kResetTries = 5;
constexpr uint64_t kLowTextureMemory = 0x5000000;  // 80 MiB

gpu::Result CreateWindowDevice(const gpu::PresentParams& params, gpu::Device** out) {
  return gpu::CreateDevice(win::GetNativeWindow(), params, out);
}

void FillPresentParams(gpu::PresentParams* p) {
  *p = gpu::PresentParams{};
  p->backBufferWidth = static_cast<uint32_t>(g_ScreenWidth);
  p->backBufferHeight = static_cast<uint32_t>(g_ScreenHeight);
  // Windowed, the back buffer takes the desktop's format, which has no alpha: what is
  // drawn never turns the window see-through, and destination alpha reads as opaque.
  p->windowed = g_WindowMode == 1;
  p->backBufferFormat = p->windowed ? gpu::Format::X8R8G8B8 : gpu::Format::A8R8G8B8;
  p->autoDepthStencil = true;
  p->autoDepthStencilFormat = gpu::Format::D24S8;
  p->lockableBackBuffer = true;
  p->interval = gpu::PresentInterval::One;
}

// Everything that holds device state hears about the loss before the reset...
void TellLost() {
  if (g_DebugFonts[0]) g_DebugFonts[0]->OnLostDevice();
  if (g_DebugSprite) g_DebugSprite->OnLostDevice();
  if (g_LightEffect) g_LightEffect->OnLostDevice();
  if (g_ShadowEffect) g_ShadowEffect->OnLostDevice();
  if (g_Sprite) g_Sprite->OnLostDevice();
}

// ...and about the reset after it.
void TellReset() {
  if (g_DebugFonts[0]) g_DebugFonts[0]->OnResetDevice();
  if (g_DebugSprite) g_DebugSprite->OnResetDevice();
  if (g_LightEffect) g_LightEffect->OnResetDevice();
  if (g_ShadowEffect) g_ShadowEffect->OnResetDevice();
  if (g_Sprite) g_Sprite->OnResetDevice();
}

gpu::Result ResetWithTries(gpu::Device* device, const gpu::PresentParams& params) {
  gpu::Result r = gpu::kFail;
  for (int i = 0; i < kResetTries; ++i) {
    r = device->Reset(params);
    if (gpu::Succeeded(r)) break;
  }
  return r;
}

bool ResetLoadingDevice() {
  if (!g_LoadingDevice) return true;
  if (gpu::Failed(ResetWithTries(g_LoadingDevice, g_LoadingPresentParams))) {
    g_LoadingDeviceNeedsReset = true;
    return false;
  }
  SetLoadingDeviceStates();
  g_LoadingDeviceNeedsReset = false;
  return true;
}

}  // namespace

void SetDeviceFactory(DeviceFactory factory) { g_factory = std::move(factory); }

void UseNullDevice(bool useNull) {
  if (!useNull) {
    g_factory = nullptr;
    return;
  }
  g_factory = [](const gpu::PresentParams& params, gpu::Device** out) {
    *out = gpu::CreateNullDevice(params);
    return *out ? gpu::kOk : gpu::kFail;
  };
}

void SetDevicePacing(bool enabled) {
  g_pacing = enabled;
  if (g_Device) g_Device->SetFramePacing(enabled);
  if (g_LoadingDevice) g_LoadingDevice->SetFramePacing(enabled);
}

bool DevicePacing() { return g_pacing; }

gpu::Result CreateMainDevice() {
  // Our layer has no separate adapter object: the device is made on the window at
  // once, and its one way of failing is the device's.
  FillPresentParams(&g_PresentParams);
  gpu::Device* device = nullptr;
  gpu::Result r = g_factory ? g_factory(g_PresentParams, &device) : CreateWindowDevice(g_PresentParams, &device);
  if (gpu::Failed(r) || !device) {
    sys::ShowMessage("DirectX3Dの初期化に失敗しました", "ERROR", sys::BoxIcon::Error);
    return gpu::kFail;
  }
  g_Device = device;
  g_Device->SetFramePacing(g_pacing);
  g_DeviceKind = 3;
  StartupStep("GL device");

  // Clear the back buffer to black and the depth to far before anything draws.
  g_Device->Clear(gpu::ClearFlags::Target | gpu::ClearFlags::ZBuffer, 0xFF000000, 1.0f, 0);

  // What the device can do: shader model 2 turns the shader path on; a card that only
  // takes power-of-two textures or has little texture memory gets a warning, shown over a
  // hidden window so it is not lost behind a full-screen one.
  gpu::DeviceCaps caps{};
  g_Device->GetCaps(&caps);
  if (caps.vertexShaderVersion >= 0xFFFE0200u && caps.pixelShaderVersion >= 0xFFFF0200u) g_DeviceKind += 4;
  if (caps.powerOfTwoOnly || caps.availableTextureMemory < kLowTextureMemory) {
    win::HideMainWindow();
    sys::ShowMessage(
        "このPCのグラフィックボードでは、正しく画像が表示されない可能性があります\nスペックを確認してください",
        "警告");
    win::ShowMainWindow();
  }

  // The default render states of the 3D set, the one start-up uses.
  SetDefaultRenderStates(0);

  // The debug text: its sprite and its font on the new device.
  for (auto& f : g_DebugFonts) f = nullptr;
  g_DebugSprite = new gpu::Sprite(g_Device);
  CreateDebugFont();

  // Shader programs only where the device runs them; the fixed-function path needs none.
  if (g_DeviceKind & 4) {
    struct {
      const char* name;
      fx::Effect** slot;
    } effects[] = {{"baseLightShader.fx", &g_LightEffect}, {"ShadowMap.fx", &g_ShadowEffect}, {"2DShader.fx", &g_Effect2D}};
    for (auto& e : effects) {
      if (gpu::Failed(LoadEffectFromPackage(e.name, g_Device, e.slot))) {
        sys::ShowMessage("シェーダーファイル読み込み失敗", "");
        return gpu::kFail;
      }
    }
  }
  StartupStep("effect files");

  return gpu::kOk;
}

void FinishDeviceStartup() {
  // The loading device is not made here: on a software rasteriser a second context costs
  // about 10 ms and 7 MiB at start-up, and only the switch into a battle draws with it
  // (PrepareLoadingScreen in app/game_prog.h makes it then).
  MeasurePresent();
  StartupStep("first present");
}

void CreateLoadingDevice() {
  if (!g_Device) return;
  FillPresentParams(&g_LoadingPresentParams);
  gpu::Device* d = nullptr;
  if (gpu::Failed(g_Device->CreateSharedDevice(g_LoadingPresentParams, &d)) || !d) return;
  g_LoadingDevice = d;
  g_LoadingDevice->SetFramePacing(g_pacing);
  SetLoadingDeviceStates();
  g_LoadingDeviceNeedsReset = false;
  HandOverLoadingDevice();
}

void HandOverLoadingDevice() {
  if (g_LoadingDevice) g_LoadingDevice->DetachFromThread();
  // Any call of the main device makes its context current on this thread again; a clear
  // of nothing is the cheapest. Resources released later on this thread need it.
  if (g_Device) g_Device->Clear(0, 0, 1.0f, 0);
}

void SetLoadingDeviceStates() {
  using namespace gpu;
  Device* d = g_LoadingDevice;
  if (!d) return;
  d->SetRenderState(RenderState::CullMode, Cull::None);
  d->SetRenderState(RenderState::Lighting, true);
  d->SetRenderState(RenderState::Ambient, 0x00000001u);
  d->SetRenderState(RenderState::FogEnable, false);
  d->SetRenderState(RenderState::NormalizeNormals, false);
  d->SetRenderState(RenderState::AlphaTestEnable, false);
  d->SetTextureStageState(0, StageState::ColorOp, TextureOp::Modulate);
  d->SetTextureStageState(0, StageState::ColorArg1, TextureArg::Texture);
  d->SetTextureStageState(0, StageState::ColorArg2, TextureArg::Diffuse);
  d->SetTextureStageState(0, StageState::AlphaOp, TextureOp::Modulate);
  d->SetTextureStageState(0, StageState::AlphaArg1, TextureArg::Texture);
  d->SetTextureStageState(0, StageState::AlphaArg2, TextureArg::Diffuse);
  d->SetRenderState(RenderState::SrcBlend, BlendMode::SrcAlpha);
  d->SetRenderState(RenderState::DestBlend, BlendMode::InvSrcAlpha);
  d->SetRenderState(RenderState::AlphaBlendEnable, true);
  d->SetRenderState(RenderState::ZEnable, false);
  d->SetSamplerState(0, SamplerState::MinFilter, TextureFilter::Linear);
  d->SetSamplerState(0, SamplerState::MagFilter, TextureFilter::Linear);
  d->SetSamplerState(0, SamplerState::AddressU, TextureAddress::Clamp);
  d->SetSamplerState(0, SamplerState::AddressV, TextureAddress::Clamp);
}

void SetDefaultRenderStates(uint8_t is2D) {
  using namespace gpu;
  Device* d = g_Device;
  if (!d) return;
  DeviceCaps caps{};
  d->GetCaps(&caps);
  d->SetRenderState(RenderState::CullMode, Cull::CounterClockwise);
  // Our automatic depth surfaces are D24S8 whenever there is one, so stencil is there.
  const PresentParams& pp = d->GetPresentParams();
  d->SetRenderState(RenderState::StencilEnable, pp.autoDepthStencil && pp.autoDepthStencilFormat == Format::D24S8);
  d->SetRenderState(RenderState::Lighting, true);
  d->SetRenderState(RenderState::Ambient, 0x00000001u);
  if (is2D) {
    d->SetRenderState(RenderState::FogEnable, false);
    d->SetRenderState(RenderState::NormalizeNormals, false);
    d->SetRenderState(RenderState::AlphaTestEnable, false);
  } else {
    d->SetRenderState(RenderState::FogEnable, true);
    d->SetRenderState(RenderState::NormalizeNormals, true);
    d->SetRenderState(RenderState::DiffuseMaterialSource, MaterialSource::Color1);
    d->SetRenderState(RenderState::ColorVertex, true);
    d->SetTextureStageState(0, StageState::ColorOp, TextureOp::Modulate);
    d->SetTextureStageState(0, StageState::ColorArg1, TextureArg::Texture);
    d->SetTextureStageState(0, StageState::ColorArg2, TextureArg::Diffuse);
    d->SetTextureStageState(0, StageState::AlphaOp, TextureOp::Modulate);
    d->SetTextureStageState(0, StageState::AlphaArg1, TextureArg::Texture);
    d->SetTextureStageState(0, StageState::AlphaArg2, TextureArg::Diffuse);
  }
  d->SetRenderState(RenderState::ZEnable, true);
  d->SetRenderState(RenderState::AlphaBlendEnable, true);
  d->SetRenderState(RenderState::AlphaRef, 250u);
  d->SetRenderState(RenderState::AlphaTestEnable, false);
  d->SetRenderState(RenderState::AlphaFunc, CompareFunc::Greater);
  d->SetSamplerState(0, SamplerState::MinFilter, TextureFilter::Linear);
  d->SetSamplerState(0, SamplerState::MagFilter, TextureFilter::Linear);
  d->SetSamplerState(0, SamplerState::AddressU, TextureAddress::Clamp);
  d->SetSamplerState(0, SamplerState::AddressV, TextureAddress::Clamp);
  d->SetRenderState(RenderState::ShadeMode, Shade::Gouraud);
}

int CreateDebugFont() {
  for (int i = 0; i < kDebugFontSlots; ++i) {
    if (!g_DebugFonts[i]) {
      // A bold 18-pixel Mincho: the debug text is drawn over 3D scenes and has to stand
      // out from them.
      font::FontRequest request;
      request.faceCp932 = "\x82\x6c\x82\x72 \x96\xbe\x92\xa9";  // "ＭＳ 明朝"
      request.height = -18;
      request.weight = 700;
      std::unique_ptr<font::DebugFont> f = font::DebugFont::Create(g_Device, request);
      if (!f) return -1;
      g_DebugFonts[i] = f.release();
      return i;
    }
  }
  return -1;
}

gpu::Result ResetDevice(DeviceObjectsHooks* objects) {
  if (g_Device) {
    TellLost();
    if (objects) objects->ReleaseDeviceObjects();
    gpu::Result r = ResetWithTries(g_Device, g_PresentParams);
    if (gpu::Failed(r)) return r;  // the device still asks for a reset: the next frame retries
  }
  // A loading device that will not reset must not cost the game its main device: the
  // scene is restored below either way, and the loading screen stays dark until a later
  // reset of the loading device succeeds (the next scene switch tries again).
  ResetLoadingDevice();
  TellReset();
  if (!objects) return gpu::kOk;
  objects->SetRenderStates();
  return objects->RestoreDeviceObjects();
}

bool RetryLoadingDeviceReset() { return !g_LoadingDeviceNeedsReset || ResetLoadingDevice(); }

void ApplyWindowMode(DeviceObjectsHooks* objects) {
  g_PresentParams.backBufferWidth = static_cast<uint32_t>(g_ScreenWidth);
  g_PresentParams.backBufferHeight = static_cast<uint32_t>(g_ScreenHeight);
  g_PresentParams.windowed = g_WindowMode == 1;
  g_PresentParams.backBufferFormat = g_PresentParams.windowed ? gpu::Format::X8R8G8B8 : gpu::Format::A8R8G8B8;
  win::ApplyWindowStyle(g_WindowMode == 1, g_ScreenWidth, g_ScreenHeight);
  ResetDevice(objects);
}

uint32_t MeasurePresent() {
  if (!g_Device) return 0;
  uint32_t t0 = sys::NowMs();
  g_Device->Present();
  return sys::NowMs() - t0;
}

int CaptureBackBufferThumbnail(gpu::Surface* backBuffer, int h) {
  if (!g_Device) return 0;
  const int W = static_cast<int>(1280 * g_LayoutScale);
  const int H = static_cast<int>(800 * g_LayoutScale);
  if (W <= 0 || H <= 0) return 0;
  // The capture area is the 1280 x 800 design frame, which is taller than a 720-high
  // back buffer: only what lies inside the back buffer is read, the rest stays black.
  uint32_t bw = static_cast<uint32_t>(g_ScreenWidth), bh = static_cast<uint32_t>(g_ScreenHeight);
  if (backBuffer) {
    gpu::SurfaceDesc desc{};
    if (gpu::Succeeded(backBuffer->GetDesc(&desc))) {
      bw = desc.width;
      bh = desc.height;
    }
  } else {
    bw = g_Device->GetPresentParams().backBufferWidth;
    bh = g_Device->GetPresentParams().backBufferHeight;
  }
  std::vector<uint32_t> source(static_cast<size_t>(W) * H, 0xFF000000u);
  const int rw = std::min<int>(W, static_cast<int>(bw)), rh = std::min<int>(H, static_cast<int>(bh));
  if (rw > 0 && rh > 0) {
    gpu::Rect rect{0, 0, rw, rh};
    if (gpu::Failed(g_Device->ReadPixels(backBuffer, &rect, source.data(), W * 4)))
      std::fill(source.begin(), source.end(), 0xFF000000u);
  }
  const int dx = static_cast<int>((W - g_ScreenWidth) * 320.0 / W * 0.5);
  const int dy = static_cast<int>(static_cast<double>(h) / H * (H - g_ScreenHeight) * 0.5);
  return CaptureThumbnail(source.data(), W, H, h, dx, dy);
}

void ReleaseLoadingDevice() {
  if (g_LoadingDevice) g_LoadingDevice->Release();
  g_LoadingDevice = nullptr;
}

void ReleaseEffects() {
  for (fx::Effect** e : {&g_Effect2D, &g_ShadowEffect, &g_LightEffect}) {
    if (*e) (*e)->Release();
    *e = nullptr;
  }
}

void ReleaseDebugObjects() {
  for (auto& f : g_DebugFonts) {
    delete f;
    f = nullptr;
  }
  delete g_DebugSprite;
  g_DebugSprite = nullptr;
}

void ReleaseMainDevice() {
  if (g_Device) g_Device->Release();
  g_Device = nullptr;
}
