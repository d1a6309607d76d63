#include "app/game_prog.h"

#include <lua.hpp>

#include <chrono>
#include <cmath>
#include <cstdlib>

#include "core/debug_output.h"
#include "audio/sound_bindings.h"
#include "audio/sound_player.h"
#include "core/render_device.h"
#include "core/startup_trace.h"
#include "gfx2d/fade.h"
#include "audio/movie_player.h"
#include "chara3d/anime_chara_factory.h"
#include "chara3d/other_chara.h"
#include "save/ally_status.h"
#include "core/globals.h"
#include "platform/process.h"
#include "core/input_state.h"
#include "app/scene_sand_box.h"
#include "app/scene_viewer_standin.h"
#include "battle/battle_script_functions.h"
#include "save/party_status_functions.h"
#include "battle/scene_game_dummy.h"
#include "app/scene_title.h"
#include "commands/command_binding.h"
#include "app/startup.h"
#include "gfx2d/base_chara_layer.h"
#include "gfx2d/layer_2d_target.h"
#include "gfx2d/texture_fact.h"
#include "platform/clock.h"
#include "platform/gpu/vertex_formats.h"
#include "platform/window.h"
#include "script/event_main.h"
#include "core/lua_state.h"
#include "script/script_functions.h"

C_GameProg* g_GameProg = nullptr;
lua_State* g_LuaDataState = nullptr;
lua_State* g_LuaScriptState = nullptr;
gpu::Texture* g_WhiteTexture = nullptr;
gpu::Texture* g_CharaShadowTexture = nullptr;
gpu::Texture* g_EffectAtlasTexture = nullptr;
gpu::Texture* g_TargetLineTexture = nullptr;
gpu::Texture* g_LoadingCursorTexture = nullptr;
gpu::Texture* g_LoadingTexture = nullptr;
std::atomic<uint8_t> g_LoadingRunning{0};
std::atomic<int> g_LoadingPasses{0};

namespace {

SceneFactory g_sceneFactory;
bool g_createSoundPlayer = true;
std::thread g_loadingThread;

constexpr const char* kWhite = "white.bmp";
constexpr const char* kCharaShadow = "chara_shadow.png";
constexpr const char* kEffectAtlas = "al_fx.png";
constexpr const char* kTargetLine = "trgLine.png";

void TakeShared(const char* name, gpu::Texture** slot, bool always) {
  if (!always && *slot) return;
  TexEntry* e = g_TextureFact->Acquire(name, 1);
  *slot = e ? e->texture : nullptr;
}

PadInput ReadPad() {
  using namespace win;
  PadKeys k;
  k.up = IsKeyHeld(kVkUp);
  k.down = IsKeyHeld(kVkDown);
  k.left = IsKeyHeld(kVkLeft);
  k.right = IsKeyHeld(kVkRight);
  k.num8 = IsKeyHeld(kVkNumpad0 + 8);
  k.num2 = IsKeyHeld(kVkNumpad0 + 2);
  k.num4 = IsKeyHeld(kVkNumpad0 + 4);
  k.num6 = IsKeyHeld(kVkNumpad0 + 6);
  k.z = IsKeyHeld('Z');
  k.x = IsKeyHeld('X');
  k.c = IsKeyHeld('C');
  k.q = IsKeyHeld('Q');
  k.w = IsKeyHeld('W');
  k.key1 = KeyPressedSinceLastQuery('1');
  k.key2 = KeyPressedSinceLastQuery('2');
  k.key3 = KeyPressedSinceLastQuery('3');
  k.key4 = KeyPressedSinceLastQuery('4');
  PadJoystick j;
  JoystickState js;
  if (GetJoystick(&js)) {
    j.present = true;
    j.x = js.x;
    j.y = js.y;
    j.z = js.z;
    j.buttons = js.buttons;
  }
  return BuildPadInput(k, j);
}

void DrawLoadingPass(gpu::Device* d, float angle) {
  const float s = g_LayoutScale;
  const float W = static_cast<float>(g_ScreenWidth), H = static_cast<float>(g_ScreenHeight);
  auto quad = [](gpu::ScreenVertex* v, const float (&x)[4], const float (&y)[4]) {
    // corners: 0 top left, 1 top right, 2 bottom left, 3 bottom right
    const float u[4] = {0, 1, 0, 1}, t[4] = {0, 0, 1, 1};
    const int order[6] = {0, 1, 2, 2, 1, 3};
    for (int i = 0; i < 6; ++i) {
      int c = order[i];
      v[i] = {x[c], y[c], 0.0f, 1.0f, 0xFFFFFFFFu, u[c], t[c]};
    }
  };
  gpu::ScreenVertex strip[6], cursor[6];
  quad(strip, {W - 256 * s, W, W - 256 * s, W}, {H - 48 * s, H - 48 * s, H - 16 * s, H - 16 * s});
  const float cx = W - 272 * s, cy = H - 32 * s, r = 32 * s;
  const float ca = std::cos(angle), sa = std::sin(angle);
  const float px[4] = {-r, r, -r, r}, py[4] = {-r, -r, r, r};
  float rx[4], ry[4];
  for (int i = 0; i < 4; ++i) {
    rx[i] = px[i] * ca - py[i] * sa + cx;
    ry[i] = py[i] * ca + px[i] * sa + cy;
  }
  quad(cursor, {rx[0], rx[1], rx[2], rx[3]}, {ry[0], ry[1], ry[2], ry[3]});
  d->BeginScene();
  d->Clear(gpu::ClearFlags::Target | gpu::ClearFlags::ZBuffer, 0xFF000000, 1.0f, 0);
  d->SetRenderState(gpu::RenderState::TextureFactor, 0xFFFFFFFFu);
  d->SetVertexFormat(gpu::Fvf::kScreen);
  d->SetTexture(0, g_LoadingTexture);
  d->DrawPrimitiveUP(gpu::PrimitiveType::TriangleList, 2, strip, sizeof(gpu::ScreenVertex));
  d->SetTexture(0, g_LoadingCursorTexture);
  d->DrawPrimitiveUP(gpu::PrimitiveType::TriangleList, 2, cursor, sizeof(gpu::ScreenVertex));
  d->SetTexture(0, nullptr);
  d->EndScene();
  d->Present();
}

}  // namespace

void LoadingThreadProc() {
  gpu::Device* d = g_LoadingDevice;
  // Without a usable loading device the screen keeps its last frame while the scene builds.
  const bool draw = d && !g_LoadingDeviceNeedsReset;
  float angle = 0.0f;
  while (g_LoadingRunning.load() == 1) {
    if (draw) {
      angle += 0.03f;
      {
        // The scene being built forks the model importer's child: never while this thread
        // is inside the driver.
        std::lock_guard<std::mutex> guard(sys::ForkGuard());
        DrawLoadingPass(d, angle);
      }
      // Leaves the guard free long enough for a fork waiting on it.
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    g_LoadingPasses.fetch_add(1);
  }
  if (d) d->DetachFromThread();
}

void PrepareLoadingScreen() {
  if (!g_LoadingDevice) CreateLoadingDevice();
  // The pictures are made on the loading device, which then lets go of them so the
  // loading thread can draw with it.
  if (!g_LoadingCursorTexture) CreateTextureFromPackage("NowLoadCur.png", &g_LoadingCursorTexture);
  if (!g_LoadingTexture) CreateTextureFromPackage("NowLoad.png", &g_LoadingTexture);
  HandOverLoadingDevice();
}

void SetSceneFactory(SceneFactory factory) { g_sceneFactory = std::move(factory); }
void SetCreateSoundPlayer(bool create) { g_createSoundPlayer = create; }

C_BaseScene* CreateSceneOfKind(int kind) {
  if (g_sceneFactory) return g_sceneFactory(kind);
  switch (kind) {
    case kSceneSandBox: return new C_SceneSandBox();
    case kSceneTitle: {
      auto* s = new C_SceneTitle();
      s->titleField = 0;
      return s;
    }
    case kSceneGame: return new C_SceneGame_Dummy();
    case kSceneViewer: return new C_SceneViewerStandIn();
    default: return nullptr;
  }
}

// ---- construction, Init ----

void RegisterGameScriptFunctions(lua_State* L) {
  // The floors above the script engine add their functions first.
  AddPartyStatusScriptFunctions();
  AddBattleScriptFunctions();
  RegisterScriptFunctions(L);
}

C_GameProg::C_GameProg() {
  for (auto& f : g_DebugFonts) f = nullptr;
  g_AnimeCharaFactory = new C_AnimeCharaFactory();
}

int C_GameProg::Init() {
  // Init runs once per process: the engine and the Lua states are made only here.
  if (g_EventMain) std::abort();

  // The two Lua states: one for the data tables, one for the scripts with the engine's
  // functions registered in it.
  g_LuaDataState = NewDataLuaState();
  g_LuaScriptState = NewScriptLuaState();
  RegisterGameScriptFunctions(g_LuaScriptState);

  // The event engine on the script state, with the commands its tag lines go to.
  g_EventMain = new C_EventMain();
  g_EventMain->Init(g_LuaScriptState);
  InstallCommandDispatcher(*g_EventMain);

  // The texture cache, and the sprite factory with its sprite on the main device.
  g_TextureFact = new C_TextureFact();
  g_TextureFact->Init();
  g_SpriteFact = new C_SpriteFact();
  g_SpriteFact->CreateSprite(g_Device);

  // The sound player (unless a test asked for none) and the movie player.
  if (g_createSoundPlayer) {
    g_SoundPlayer = new C_SoundPlayer();
    PlanSoundDevice();  // opened by the first sound; a machine without output runs silent
    ApplyDefaultVoiceRange();
    StartupStep("sound device");
  }
  g_MoviePlayer = new MoviePlayer();

  // The joystick, when one is plugged in.
  win::OpenJoystick();

  // The textures everything shares, held for the whole run; the effect atlas keeps its
  // size for the effects' texture coordinates.
  TakeShared(kWhite, &g_WhiteTexture, true);
  TakeShared(kCharaShadow, &g_CharaShadowTexture, false);
  if (!g_EffectAtlasTexture) {
    TakeShared(kEffectAtlas, &g_EffectAtlasTexture, false);
    TexSizeInfo info;
    g_TextureFact->GetInfo(kEffectAtlas, &info);
    g_EffectAtlasWidth = info.imageWidth;
    g_EffectAtlasHeight = info.imageHeight;
  }
  TakeShared(kTargetLine, &g_TargetLineTexture, false);
  StartupStep("shared pictures");

  // The loading screen (its device and pictures) waits for the first battle, but a
  // broken picture of it is reported now, when the author starts the game, not at the
  // first battle; only the files are read, which costs next to nothing.
  CheckPictureFromPackage("NowLoadCur.png");
  CheckPictureFromPackage("NowLoad.png");

  // The ball prop the 3D scenes share.
  g_BallProp = new C_OtherChara();
  g_BallProp->InitKind(1, 0);

  // The full-screen fade layer: a white picture the fade tints and fades.
  g_FadeLayer = new C_BaseCharaLayer();
  g_FadeLayer->SetPicture(kWhite, nullptr, 0);
  g_FadeLayer->shown = 1;
  g_FadeLayer->Front()->enabled = 1;

  // The game starts at the title.
  nextKind_ = kSceneTitle;
  return ChangeScene();
}

// ---- Update ----

int C_GameProg::Update() {
  // The sound fades run on the frame clock, whatever the scene does.
  if (g_SoundPlayer) g_SoundPlayer->UpdateFades();

  // (Double clicks are timed by the window code.)

  // The mouse, kept inside the window and centred on the screen middle, and the pad;
  // an inactive window reads as no input at all.
  input_ = PadInput{};
  if (win::IsActive()) {
    int x, y;
    win::GetCursorClientPos(&x, &y);
    if (x < 0) x = 0;
    if (x > g_ScreenWidth - 1) x = g_ScreenWidth - 1;
    if (y < 0) y = 0;
    if (y > g_ScreenHeight - 1) y = g_ScreenHeight - 1;
    g_PrevMouseX = g_MouseX;
    g_PrevMouseY = g_MouseY;
    g_MouseX = x - g_ScreenWidth / 2;
    g_MouseY = y - g_ScreenHeight / 2;
    input_ = ReadPad();
  }

  // Nothing of the scene runs while the device is lost.
  if (g_Device && g_Device->TestCooperativeLevel() == gpu::kOk) {
    ChangeScene();
    if (g_CurrentScene) nextKind_ = g_CurrentScene->Update(input_);
    UpdateFade();
  }

  // The one-frame input (mouse events, key triggers, wheel steps) ends with this frame.
  ClearOneFrameInput();
  return 0;
}

// ---- ChangeScene ----

int C_GameProg::ChangeScene() {
  if (nextKind_ == -1) return -1;
  if (currentKind_ == kSceneSandBox && nextKind_ == kSceneGame && g_EventMain) SaveSceneStateForHistory(g_EventMain);
  if (g_CurrentScene) {
    g_CurrentScene->Finish();
    delete g_CurrentScene;
    g_CurrentScene = nullptr;
  }
  if (nextKind_ == kSceneGame) {
    if (!loadingPrepared_) {
      loadingPrepared_ = true;
      PrepareLoadingScreen();
    }
    RetryLoadingDeviceReset();
    HandOverLoadingDevice();
    g_LoadingRunning = 1;
    g_loadingThread = std::thread(LoadingThreadProc);
  }
  g_CurrentScene = CreateSceneOfKind(nextKind_);
  if (g_CurrentScene) {
    g_CurrentScene->ApplyEquipment();
    g_CurrentScene->Init();
  }
  g_LoadingRunning = 0;
  // The loading screen's last present must be over before the new scene draws its first
  // frame, or the two devices would present into the same window at once.
  if (g_loadingThread.joinable()) g_loadingThread.join();
  if (!g_CurrentScene) {
    // Only the kinds 0 to 3 exist. The old scene is gone already and the game cannot go
    // on without one: the main loop ends after this frame and the shutdown runs as usual.
    DebugPrintf("no scene of kind %d; the game ends\n", nextKind_);
    PostQuit();
    currentKind_ = nextKind_ = -1;
    return -1;
  }
  if (currentKind_ == kSceneGame && nextKind_ == kSceneSandBox && g_EventMain) RestoreSceneStateAfterHistory(g_EventMain);
  g_FrameFactor = 1.0f;
  currentKind_ = nextKind_;
  nextKind_ = -1;
  g_FrameMarkMs = sys::NowMs();
  return static_cast<int>(g_FrameMarkMs);
}

// ---- Render ----

bool C_GameProg::FrameAtRest() {
  C_BaseScene* scene = g_CurrentScene;
  const bool sameScene = scene && scene == restScene_;
  restScene_ = scene;
  // The scene is asked every frame, so that its record of the scripts stays current.
  const bool sceneStill = scene && scene->AtRest();
  if (!sameScene || !sceneStill || inputThisFrame_ || g_WindowModeRequest != 0 || g_LoadingRunning.load() != 0)
    return false;
  if (g_Fade.direction != 0 || (g_FadeLayer && !g_FadeLayer->AtRest())) return false;
  if (g_MoviePlayer && g_MoviePlayer->playing) return false;
  return g_Device->TestCooperativeLevel() == gpu::kOk;
}

int C_GameProg::Render() {
  if (!g_Device) return 0;
  ++renders_;
  const bool rest = FrameAtRest();
  const bool keep = rest && restBefore_ && !forceDraw_;
  restBefore_ = rest;
  forceDraw_ = false;
  keptLast_ = keep && !verifyRest_;
  if (keep) ++keptFrames_;
  if (keptLast_) return 0;
  bool retest = true;
  if (g_Device->TestCooperativeLevel() == gpu::kOk) {
    gpu::Result r = g_CurrentScene ? g_CurrentScene->Render() : gpu::kOk;
    retest = r == gpu::kDeviceLost;
  }
  if (retest && g_Device->TestCooperativeLevel() == gpu::kDeviceNotReset) ResetDevice(g_CurrentScene);
  // A lost or reset device has lost the picture too: the next frame draws it anew.
  if (retest) restBefore_ = false;
  if (g_WindowModeRequest == 1) {
    restBefore_ = false;
    if (g_EventMain) g_EventMain->SetFlagStr("S_IsWindowScreen", g_WindowMode == 1 ? "t" : "f");
    ApplyWindowMode(g_CurrentScene);
    g_WindowModeRequest = 0;
  }
  if (verifyRest_) {
    std::vector<uint32_t> picture;
    uint32_t w = 0, h = 0;
    if (gpu::Failed(g_Device->ReadBackBuffer(&picture, &w, &h))) picture.clear();
    if (keep && picture != lastPicture_) restMismatches_.push_back(renders_);
    lastPicture_ = std::move(picture);
  }
  return 0;
}

// ---- destruction ----

C_GameProg::~C_GameProg() {
  if (g_loadingThread.joinable()) {
    g_LoadingRunning = 0;
    g_loadingThread.join();
  }
  // The party tables go first; nothing later reads them.
  FreeAllyTables();
  // The 2D target and the quad buffer, while the device they live on is still there.
  if (g_Shared2DTarget) Release2DTargetOnExit();
  ReleaseQuadVertexBuffer();
  // The scene: its Finish first, then its layers go with it.
  if (g_CurrentScene) {
    g_CurrentScene->Finish();
    delete g_CurrentScene;
    g_CurrentScene = nullptr;
  }
  // The ball prop.
  delete g_BallProp;
  g_BallProp = nullptr;
  // The debug font and sprite.
  ReleaseDebugObjects();
  // The fade layer.
  delete g_FadeLayer;
  g_FadeLayer = nullptr;
  // The shared textures go back to the texture cache before the cache goes.
  if (g_TextureFact) {
    if (g_WhiteTexture) g_TextureFact->Release(kWhite);
    if (g_CharaShadowTexture) g_TextureFact->Release(kCharaShadow);
    if (g_EffectAtlasTexture) g_TextureFact->Release(kEffectAtlas);
    if (g_TargetLineTexture) g_TextureFact->Release(kTargetLine);
  }
  g_WhiteTexture = g_CharaShadowTexture = g_EffectAtlasTexture = g_TargetLineTexture = nullptr;
  // The loading screen's pictures.
  if (g_LoadingCursorTexture) g_LoadingCursorTexture->Release();
  if (g_LoadingTexture) g_LoadingTexture->Release();
  g_LoadingCursorTexture = g_LoadingTexture = nullptr;
  // The event engine, before the script state it runs on.
  delete g_EventMain;
  g_EventMain = nullptr;
  // The two Lua states.
  if (g_LuaDataState) lua_close(g_LuaDataState);
  if (g_LuaScriptState) lua_close(g_LuaScriptState);
  g_LuaDataState = g_LuaScriptState = nullptr;
  // The model cache.
  delete g_AnimeCharaFactory;
  g_AnimeCharaFactory = nullptr;
  // The sound player; a playing movie's sound goes first, while the output it plays on
  // still exists.
  if (g_MoviePlayer) g_MoviePlayer->Stop();
  delete g_SoundPlayer;
  g_SoundPlayer = nullptr;
  // The movie player.
  delete g_MoviePlayer;
  g_MoviePlayer = nullptr;
  // The loading device.
  ReleaseLoadingDevice();
  // The shader programs.
  ReleaseEffects();
  // The texture cache and the sprite factory, once nothing holds their textures.
  delete g_TextureFact;
  g_TextureFact = nullptr;
  delete g_SpriteFact;
  g_SpriteFact = nullptr;
  // The main device last: everything above may still have used it.
  ReleaseMainDevice();
}
