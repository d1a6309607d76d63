// The graphics devices of the program: the main device everything is drawn with, the
// second device the loading screen draws on while a scene is built, the debug sprite
// and fonts, the three effects, device loss and reset, the window-mode switch, the
// full-screen fade layer and the capture of the save thumbnail.
#pragma once
#include <cstdint>
#include <functional>

#include "core/effect_loading.h"
#include "platform/font/debug_font.h"
#include "platform/gpu/device.h"
#include "platform/sprite/sprite.h"

extern gpu::Device* g_Device;
extern gpu::PresentParams g_PresentParams;
// 3: the usual device; +4 when it runs shader model 2.0 programs.
extern int g_DeviceKind;
extern gpu::Device* g_LoadingDevice;
extern gpu::PresentParams g_LoadingPresentParams;
extern gpu::Sprite* g_DebugSprite;
// The shared sprite batcher of the 2D layers (made and deleted by C_SpriteFact); a device
// reset tells it about the loss and the reset.
extern gpu::Sprite* g_Sprite;

// The debug text fonts, drawn through g_DebugSprite; they follow the device's loss and
// reset with it.
constexpr int kDebugFontSlots = 4;
extern font::DebugFont* g_DebugFonts[kDebugFontSlots];

extern fx::Effect* g_LightEffect;   // "baseLightShader.fx"
extern fx::Effect* g_ShadowEffect;  // "ShadowMap.fx"
// The pixel size of the effect atlas "al_fx.png", which the 3D overlays address in pixels;
// the application sets it when it takes the atlas.
extern float g_EffectAtlasWidth, g_EffectAtlasHeight;
// Shared pictures the application takes at its Init and the 3D scenes draw with: the blob
// shadow "chara_shadow.png" and the effect atlas "al_fx.png".
extern gpu::Texture* g_CharaShadowTexture;
extern gpu::Texture* g_EffectAtlasTexture;
extern fx::Effect* g_Effect2D;      // "2DShader.fx"

// Set by the settings after they changed g_WindowMode; the next Render applies it.
extern uint8_t g_WindowModeRequest;
// True while the loading device has failed its reset; the loading screen does not draw
// on it until a later reset succeeds.
extern bool g_LoadingDeviceNeedsReset;

// How the main device is made: on the game window by default. The harness and tests
// choose the null device or a device of their own; the loading device is always shared
// from the main one.
using DeviceFactory = std::function<gpu::Result(const gpu::PresentParams&, gpu::Device**)>;
void SetDeviceFactory(DeviceFactory factory);  // empty: the window's device
void UseNullDevice(bool useNull);
// Off: presents return at once instead of waiting for the display (the harness).
void SetDevicePacing(bool enabled);
bool DevicePacing();

// The two halves of the device start-up around the 2D objects that live as long as the
// device (made between them, by InitDirect3D in app/device_startup.h): the main device
// with its states, debug sprite and effects (0, or kFail after its message, when there
// is one, has been shown); then the first present.
gpu::Result CreateMainDevice();
void FinishDeviceStartup();
// The second device, sharing the main one's objects, that the loading thread draws with;
// made when the first scene that shows the loading screen is about to be built.
void CreateLoadingDevice();
// The loading device's fixed states (it only draws the loading screen).
void SetLoadingDeviceStates();
// After the main thread used the loading device (its states, its textures): lets go of it
// so the loading thread can take it, and takes the main device back.
void HandOverLoadingDevice();
// is2D 1: the title and adventure scenes; 0: battle, viewer and start-up.
void SetDefaultRenderStates(uint8_t is2D);
// The slot of a new debug font, or -1 when all are taken.
int CreateDebugFont();
// What a device reset releases before and restores after it, above the device itself:
// the scene of the run with its layers. The application passes its current scene.
class DeviceObjectsHooks {
 public:
  virtual ~DeviceObjectsHooks() = default;
  virtual void ReleaseDeviceObjects() = 0;
  virtual void SetRenderStates() = 0;
  virtual gpu::Result RestoreDeviceObjects() = 0;
};
// Resets the main and loading devices around the release and restore of objects (null:
// nothing above the device holds device objects).
gpu::Result ResetDevice(DeviceObjectsHooks* objects);
void ApplyWindowMode(DeviceObjectsHooks* objects);
// Milliseconds one present of the main device took.
uint32_t MeasurePresent();
// Captures the thumbnail of height h from the back buffer (null: the device's own) into
// g_ThumbBitmap; returns the thumbnail's size in bytes (0 without a device).
int CaptureBackBufferThumbnail(gpu::Surface* backBuffer, int h);

// Releases what InitDirect3D made, in the order the application object's shutdown needs
// (loading device, effects; the main device last through ReleaseMainDevice).
void ReleaseLoadingDevice();
void ReleaseEffects();
void ReleaseDebugObjects();
void ReleaseMainDevice();
// Before a scene switch shows the loading screen: a loading device that failed its last
// reset is tried again. False when it still cannot draw.
bool RetryLoadingDeviceReset();
