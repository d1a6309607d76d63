#include "app/scene_frame.h"

#include <algorithm>

#include "core/render_device.h"
#include "audio/movie_player_standin.h"
#include "core/globals.h"
#include "gfx2d/base_chara_layer.h"
#include "gfx2d/fade.h"
#include "platform/window.h"

namespace {
constexpr float kMovieShapeWidth = 1280.0f;
constexpr float kMovieShapeHeight = 720.0f;
}  // namespace

// ---- the movie quad ----

MovieRect MovieLetterBox(int screenWidth, int screenHeight) {
  const float w = static_cast<float>(screenWidth), h = static_cast<float>(screenHeight);
  const float k = std::min(h / kMovieShapeHeight, w / kMovieShapeWidth);
  const float bw = kMovieShapeWidth * k, bh = kMovieShapeHeight * k;
  return MovieRect{(w - bw) * 0.5f, (h - bh) * 0.5f, bw, bh};
}

void BuildMovieQuad(const MovieRect& r, gpu::ScreenVertex (&v)[6]) {
  const float l = r.left, t = r.top, rt = r.left + r.width, b = r.top + r.height;
  // corners: 0 left top, 1 right top, 2 left bottom, 3 right bottom
  const float x[4] = {l, rt, l, rt}, y[4] = {t, t, b, b};
  const float u[4] = {0.0f, 1.0f, 0.0f, 1.0f}, tv[4] = {1.0f, 1.0f, 0.0f, 0.0f};
  const int order[6] = {0, 1, 2, 2, 1, 3};
  for (int i = 0; i < 6; ++i) {
    const int c = order[i];
    v[i] = {x[c], y[c], 0.0f, 1.0f, 0xFFFFFFFFu, u[c], tv[c]};
  }
}

// ---- the frame step ----

bool MovieFrameStep(uint8_t& movieFlag) {
  MoviePlayerStandIn* m = g_MoviePlayer;
  if (!m || !m->playing) return false;
  movieFlag = 1;
  // Space counts in the frame it is pressed: a tap while the movie plays must not hide
  // the message windows once it has ended.
  win::KeyPressedSinceLastQuery(win::kVkSpace);
  const double stop = m->GetStopTime();
  const double position = m->GetCurrentPosition();
  if (position >= stop) {
    m->PutCurrentPosition(0.0);
    m->Stop();
  }
  return true;
}

void BeginSceneFrame(C_BaseScene& scene, uint8_t& movieFlag) {
  movieFlag = 0;
  g_MouseOnControl = 0;
  if (scene.checkpointRequest) {
    scene.UpdateCheckpoint();
    scene.checkpointRequest = 0;
  }
  scene.dialogOpen = scene.windows.dialog && scene.windows.dialog->IsShown() ? 1 : 0;
  // Ctrl skips while it is held, and only while the game has the focus: a game left in
  // the background must not run through its story.
  if (win::IsActive()) {
    scene.skipLock = win::IsKeyHeld(win::kVkControl) ? 1 : 0;
  } else {
    scene.skipLock = 0;
    scene.autoMode = 0;
  }
}

TakenBackModes TakeBackSkipAndAuto(C_BaseScene& scene) {
  TakenBackModes taken;
  // Only a mouse press can turn out to be a control's; Enter is always the player's.
  const bool pressed = (g_MouseEvents & (kLeftDownBit | kRightDownBit)) != 0;
  const bool acted = pressed || g_KeyTriggers[kKeyEnter];
  if (win::IsActive() && acted) {
    if (pressed && !g_KeyTriggers[kKeyEnter]) taken = {scene.skipMode, scene.autoMode};
    scene.skipMode = 0;
    scene.autoMode = 0;
  }
  if (scene.engine && !scene.engine->IsAlreadyRead() && scene.skipOnlyAlready == 1) {
    scene.skipMode = 0;
    taken.skip = 0;
  }
  return taken;
}

void GiveBackSkipAndAutoToControls(C_BaseScene& scene, const TakenBackModes& taken) {
  if (!g_MouseOnControl) return;
  // A mode the input step switched on again itself stays as that step left it.
  if (scene.skipMode == 0) scene.skipMode = taken.skip;
  if (scene.autoMode == 0) scene.autoMode = taken.autoMode;
}

int EndSceneFrame(C_BaseScene& scene, const PadInput& input) {
  int next = -1;
  if (scene.requestedNextScene != -1) {
    next = scene.requestedNextScene;
    scene.requestedNextScene = -1;
  }
  scene.prevInput = input;
  return next;
}

// ---- the draws ----

gpu::Result DrawMovieFrame(const MovieRect& r, bool fogOff) {
  gpu::Device* d = g_Device;
  if (!d || g_MovieFrameReady.load() != 1) return gpu::kOk;
  if (fogOff) d->SetRenderState(gpu::RenderState::FogEnable, false);
  d->Clear(gpu::ClearFlags::Target | gpu::ClearFlags::ZBuffer, 0xFF000000u, 1.0f, 0);
  d->BeginScene();
  // The draw holds its own reference, so the player may let go of the texture meanwhile.
  gpu::Texture* movie = g_MoviePlayer ? g_MoviePlayer->movieTexture : nullptr;
  if (movie) {
    movie->AddRef();
    gpu::ScreenVertex quad[6];
    BuildMovieQuad(r, quad);
    d->SetTexture(0, movie);
    d->SetVertexFormat(gpu::Fvf::kScreen);
    d->DrawPrimitiveUP(gpu::PrimitiveType::TriangleList, 2, quad, sizeof(gpu::ScreenVertex));
  }
  d->EndScene();
  d->Present();
  if (movie) movie->Release();
  return gpu::kOk;
}

gpu::Result Draw2DFrame(C_BaseScene& scene, int thumbnailHeight, bool honourSkipOneDraw) {
  gpu::Device* d = g_Device;
  if (!d) return gpu::kOk;
  const bool layers = !(honourSkipOneDraw && scene.skipOneDraw);
  if (layers) scene.TypeWindowTexts();  // before the clear, so the frame is drawn in one pass
  d->Clear(gpu::ClearFlags::Target | gpu::ClearFlags::ZBuffer, 0xFF000000u, 1.0f, 0);
  d->BeginScene();
  if (!layers)
    scene.skipOneDraw = 0;
  else
    scene.Draw2DLayers(true);
  // The fade covers everything: nothing drawn before may hide it through the depth test.
  d->Clear(gpu::ClearFlags::ZBuffer, 0, 1.0f, 0);
  DrawFadeLayer();
  DrawStepBeginSprite();
  if (scene.windows.dialog) scene.windows.dialog->DrawPages(0.5f);
  DrawStepEndSprite();
  d->EndScene();
  if (scene.thumbnailRequested) {
    scene.thumbnailSize = CaptureBackBufferThumbnail(scene.backBuffer, thumbnailHeight);
    scene.thumbnailRequested = 0;
  }
  return d->Present();
}
