#include "app/scene_sand_box.h"

#include <cmath>
#include <cstring>
#include <string>

#include "core/text_helpers.h"
#include "core/render_device.h"
#include "core/globals.h"
#include "app/scene_frame.h"
#include "script/event_main.h"
#include "world3d/scene_conf.h"

namespace {

constexpr int kSandBoxThumbnailHeight = 200;
constexpr int kVoiceChannelsLoaded = 12;       // channels 0..11 have a saved volume
constexpr int kSeVoiceChannelEnd = 14;         // the battle's effects: channels 0..13
constexpr int kVoiceChannelEnd = 20;           // the battle's voices: channels 14..19
constexpr int kSliderCountForVolumes = 3;

// The pending event's text, up to its terminator (or the whole buffer when it has none).
std::string PendingText(const char* buffer) { return std::string(buffer, strnlen(buffer, kPendingEventBytes)); }

}  // namespace

void C_SceneSandBox::SetRenderStates() { SetDefaultRenderStates(1); }

void C_SceneSandBox::Init() {
  // The scene before may have been the battle: the 2D states come first.
  SetRenderStates();
  LoadScriptSettings();
  if (engine) {
    engine->StartEvent("2dfirst.evt", "", this);
    engine->Update();
    // The event a battle left behind (its result) takes over from the first script, once.
    if (g_PendingEventFile[0] != '\0') {
      engine->StartEvent(PendingText(g_PendingEventFile), PendingText(g_PendingEventLabel), this);
      engine->Update();
      std::memset(g_PendingEventFile, 0, sizeof g_PendingEventFile);
      std::memset(g_PendingEventLabel, 0, sizeof g_PendingEventLabel);
    }
  }
  C_BaseScene::Init();
  ApplyLightAndFog();
  ShowOrHideStatus();
  LoadSettings();
  // In the adventure a quick second click is one more click, not a double click.
  g_LeftDoubleClickEnabled = 0;
}

// The adventure's 3D parts are lit by one white directional light; the fog starts and
// ends far beyond anything drawn, so it never shows.
void C_SceneSandBox::ApplyLightAndFog() {
  gpu::Light light;
  light.type = gpu::LightType::Directional;
  light.diffuse = {1.0f, 1.0f, 1.0f, 0.0f};
  light.specular = {1.0f, 1.0f, 1.0f, 0.0f};
  light.ambient = {0.0f, 0.0f, 0.0f, 0.0f};
  const float x = 0.5f, y = -0.5f, z = 1.0f;
  const float len = std::sqrt(x * x + y * y + z * z);
  light.direction = {x / len, y / len, z / len};
  light.range = 1000.0f;
  g_SceneConf.SetLight(&light);
  g_SceneConf.SetAmbient(0xFFFFFFFFu);
  g_SceneConf.SetFog(0xFF000000u, 65535.0f, 65535.0f);
}

// The status display lives in the scripts ("eventMacro.evt"); it draws on the event
// picture, so without one the scene hides it whatever the variable says.
void C_SceneSandBox::ShowOrHideStatus() {
  if (!engine) return;
  const bool show = engine->GetFlagNum("E_STATUS_ISDISP") > 0 && pictures.solidEvent;
  const char* label = show ? "*lbl_DispStatus" : "*lbl_HideStatus";
  engine->ExecCommandLine(std::string("@[Call file=\"eventMacro.evt\" label=\"") + label + "\"]");
}

void C_SceneSandBox::LoadSettings() {
  LoadSkipOnlyAlready();
  if (engine) {
    messageSpeed = static_cast<float>(engine->GetFlagNum("S_MessageSpeed"));
    autoSpeed = static_cast<float>(engine->GetFlagNum("S_MessageAutoSpeed"));
    // Auto mode waits by the speed just loaded: nothing else applies it before the
    // settings screen is closed, and the player's choice would be ignored until then.
    // The message window's typing speed stays as the first script set it up.
    autoWait = AutoWaitFor(autoSpeed);
  }
  LoadSkipEffect();
  LoadSkipVoice();
  LoadShake();
  LoadWindowScreen();
  LoadBgmVolume();
  LoadSeVolume();
  for (int channel = 0; channel < kVoiceChannelsLoaded; ++channel) LoadVoiceVolume(channel);
}

void C_SceneSandBox::Finish() {
  if (engine) engine->ResetScript();
}

int C_SceneSandBox::Update(const PadInput& input) {
  if (MovieFrameStep(g_SandBoxMoviePlaying)) return -1;
  BeginSceneFrame(*this, g_SandBoxMoviePlaying);
  UpdateLiveVolumes();
  TakeBackSkipAndAuto(*this);
  UpdateUI(input);
  GiveBackSkipAndAutoToControls(*this);
  const int answer = ProcMessage();
  if (answer != -1) return answer;
  return EndSceneFrame(*this, input);
}

// While the settings screen is open its first three sliders are the music, the battle's
// effect and the battle's voice volumes, heard as they are dragged. The music is set
// every frame (an unchanged value changes nothing); the other two only when the slider
// moved away from the saved setting, since each change sets a whole range of channels.
void C_SceneSandBox::UpdateLiveVolumes() {
  if (liveVolumeLink != 0 || !engine || windows.slideList.size() < kSliderCountForVolumes) return;
  const double r0 = engine->GetSlideRate(0), r1 = engine->GetSlideRate(1), r2 = engine->GetSlideRate(2);
  SetBgmVolume(TruncToIntRange(r0 * 100.0));
  const int s = TruncToIntRange(r1 * 100.0);
  const int v = TruncToIntRange(r2 * 100.0);
  // Compared as bytes: every volume is 0..100.
  auto differs = [this](int value, const char* name) {
    return static_cast<uint8_t>(value) != static_cast<uint8_t>(TruncToIntRange(engine->flags.GetSystemFlagNum(name)));
  };
  if (differs(s, "S_3D_Volume_SE")) {
    for (int channel = 0; channel < kSeVoiceChannelEnd; ++channel) SetVoiceVolume(channel, s);
    engine->flags.SetSystemFlagNum("S_3D_Volume_SE", s);
  }
  if (differs(v, "S_3D_Volume_VOICE")) {
    for (int channel = kSeVoiceChannelEnd; channel < kVoiceChannelEnd; ++channel) SetVoiceVolume(channel, v);
    engine->flags.SetSystemFlagNum("S_3D_Volume_VOICE", v);
  }
}

bool C_SceneSandBox::AtRest() { return TwoDAtRest() && g_SandBoxMoviePlaying == 0; }

gpu::Result C_SceneSandBox::Render() {
  if (g_SandBoxMoviePlaying == 1) return DrawMovieFrame(MovieLetterBox(g_ScreenWidth, g_ScreenHeight), true);
  return Draw2DFrame(*this, kSandBoxThumbnailHeight, true);
}
