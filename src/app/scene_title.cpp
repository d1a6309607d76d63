#include "app/scene_title.h"

#include "core/render_device.h"
#include "core/globals.h"
#include "app/scene_frame.h"

namespace {
constexpr int kTitleThumbnailHeight = 240;
}  // namespace

void C_SceneTitle::SetRenderStates() { SetDefaultRenderStates(1); }

void C_SceneTitle::Init() {
  // The scene before may have been a 3D one: the 2D states come first.
  SetRenderStates();
  LoadScriptSettings();
  if (engine) {
    // The first title of a run starts the game; a later return to it is the debug menu.
    engine->StartEvent(g_ScriptSettingsLoaded ? "debugMenu.evt" : "0first.evt", "", this);
    engine->Update();
  }
  C_BaseScene::Init();
}

void C_SceneTitle::Finish() {
  if (engine) engine->ResetScript();
}

int C_SceneTitle::Update(const PadInput& input) {
  if (MovieFrameStep(g_TitleMoviePlaying)) return -1;
  BeginSceneFrame(*this, g_TitleMoviePlaying);
  TakeBackSkipAndAuto(*this);
  UpdateUI(input);
  GiveBackSkipAndAutoToControls(*this);
  return EndSceneFrame(*this, input);
}

bool C_SceneTitle::AtRest() { return TwoDAtRest() && g_TitleMoviePlaying == 0; }

gpu::Result C_SceneTitle::Render() {
  if (g_TitleMoviePlaying == 1) {
    // The title shows its movies over the whole window.
    const MovieRect whole{0.0f, 0.0f, static_cast<float>(g_ScreenWidth), static_cast<float>(g_ScreenHeight)};
    return DrawMovieFrame(whole, false);
  }
  return Draw2DFrame(*this, kTitleThumbnailHeight, false);
}
