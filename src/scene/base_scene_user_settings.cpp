// The player's settings as the scenes load and set them. Every setting is a system
// variable ("S_..."), so it is saved with the system data and survives the run; the scene
// and the sound player hold the working copies the game runs with. A load copies the
// variable into the working copy; a set changes the working copy, applies it and writes
// the variable.
#include <string>

#include "audio/sound_player.h"
#include "core/debug_output.h"
#include "core/globals.h"
#include "core/text_helpers.h"
#include "save/system_data.h"
#include "scene/base_scene.h"
#include "script/event_main.h"

namespace {

constexpr int kFirstStartVolume = 100;
// Channels 0..11 have a volume setting each.
constexpr int kVoiceChannelsWithSetting = 12;
// The settings pass applies the first eleven; the twelfth keeps what its load gave it.
constexpr int kVoiceChannelsApplied = 11;

std::string VoiceVolumeName(int channel) { return "S_Volume_Voice_" + std::to_string(channel); }

bool IsEffectSlot(int slot) { return slot >= 0 && slot < kSeSlotCount; }

// The first effect slot of the ordinary sound effects (after the voice channels).
int FirstOrdinarySlot(const C_SoundPlayer& p) {
  int first = p.m_VoiceFirst + p.m_VoiceEnd;
  return first < 0 ? 0 : first;  // a range not set yet leaves every slot ordinary
}

const char* OnOffText(uint8_t on) { return on == 1 ? "t" : "f"; }

}  // namespace

// ---- loads ----

// An on/off setting is on only when it reads exactly "t".
uint8_t C_BaseScene::LoadOnOff(const char* name, uint8_t& field) {
  field = engine && engine->GetFlagStr(name) == "t" ? 1 : 0;
  return field;
}

uint8_t C_BaseScene::LoadSkipOnlyAlready() { return LoadOnOff("S_IsSkipOnlyAlready", skipOnlyAlready); }
uint8_t C_BaseScene::LoadSkipEffect() { return LoadOnOff("S_IsSkipEffect", skipEffect); }
uint8_t C_BaseScene::LoadSkipVoice() { return LoadOnOff("S_IsSkipVoice", skipVoice); }
uint8_t C_BaseScene::LoadShake() { return LoadOnOff("S_IsShake", shake); }

// Windowed unless the setting says "f": an unknown or missing value never drops the
// player into full screen.
uint8_t C_BaseScene::LoadWindowScreen() {
  windowed = engine && engine->GetFlagStr("S_IsWindowScreen") == "f" ? 0 : 1;
  return windowed;
}

float C_BaseScene::LoadMessageSpeed() {
  messageSpeed = engine ? static_cast<float>(engine->GetFlagNum("S_MessageSpeed")) : 0.0f;
  return messageSpeed;
}

float C_BaseScene::LoadMessageAutoSpeed() {
  autoSpeed = engine ? static_cast<float>(engine->GetFlagNum("S_MessageAutoSpeed")) : 0.0f;
  return autoSpeed;
}

int C_BaseScene::LoadBgmVolume() {
  const int v = engine ? TruncToIntRange(engine->GetFlagNum("S_Volume_BGM")) : 0;
  if (g_SoundPlayer)
    for (int slot = 0; slot < kBgmSlotCount; ++slot) g_SoundPlayer->BgmVolume(slot).master = v;
  return v;
}

int C_BaseScene::LoadSeVolume() {
  const int v = engine ? TruncToIntRange(engine->GetFlagNum("S_Volume_SE")) : 0;
  if (!g_SoundPlayer) return v;
  const int first = FirstOrdinarySlot(*g_SoundPlayer);
  // With no ordinary slot left there is nothing to store the value in.
  if (first >= kSeSlotCount) return v;
  for (int slot = first; slot < kSeSlotCount; ++slot) g_SoundPlayer->SeVolume(slot).master = v;
  return g_SoundPlayer->SeVolume(first).master;
}

int C_BaseScene::LoadVoiceVolume(int channel) {
  const int v = engine ? TruncToIntRange(engine->GetFlagNum(VoiceVolumeName(channel))) : 0;
  if (g_SoundPlayer && IsEffectSlot(channel)) g_SoundPlayer->SeVolume(channel).master = v;
  return v;
}

// ---- sets ----

void C_BaseScene::SetOnOff(const char* name, uint8_t& field, uint8_t on) {
  field = on;
  if (engine) engine->SetFlagStr(name, OnOffText(on));
}

void C_BaseScene::SetSkipOnlyAlready(uint8_t on) { SetOnOff("S_IsSkipOnlyAlready", skipOnlyAlready, on); }
void C_BaseScene::SetSkipEffect(uint8_t on) { SetOnOff("S_IsSkipEffect", skipEffect, on); }
void C_BaseScene::SetSkipVoice(uint8_t on) { SetOnOff("S_IsSkipVoice", skipVoice, on); }
void C_BaseScene::SetShake(uint8_t on) { SetOnOff("S_IsShake", shake, on); }

// Where the screen size allows only a window the game stays in one whatever is asked,
// and any switch still pending is called off. Otherwise only a change of mode asks the
// next render to switch, so repeating the current mode costs nothing.
void C_BaseScene::SetWindowScreen(uint8_t windowedMode) {
  if (!g_FullScreenAllowed) {
    g_WindowMode = 1;
    windowed = 1;
    g_WindowModeRequest = 0;
    if (engine) engine->SetFlagStr("S_IsWindowScreen", "t");
    return;
  }
  if (windowedMode == g_WindowMode) return;
  g_WindowMode = windowedMode;
  g_WindowModeRequest = 1;
  windowed = windowedMode;
  if (engine) engine->SetFlagStr("S_IsWindowScreen", OnOffText(windowedMode));
}

void C_BaseScene::LeaveFullScreen() { SetWindowScreen(1); }

void C_BaseScene::SetMessageSpeed(float speed) {
  messageSpeed = speed;
  if (engine) engine->SetFlagNum("S_MessageSpeed", speed);
}

void C_BaseScene::SetMessageAutoSpeed(float speed) {
  autoSpeed = speed;
  if (engine) engine->SetFlagNum("S_MessageAutoSpeed", speed);
}

// A value equal to the stored one changes nothing, so the settings screen may repeat it
// every frame.
void C_BaseScene::SetBgmVolume(int volume) {
  if (g_SoundPlayer) {
    if (g_SoundPlayer->BgmVolume(0).master == volume) return;
    for (int slot = 0; slot < kBgmSlotCount; ++slot) g_SoundPlayer->BgmVolume(slot).master = volume;
    g_SoundPlayer->SetBgmVolume(g_CurrentBgmSlot, -1);
  }
  if (engine) engine->SetFlagNum("S_Volume_BGM", volume);
}

// With every slot a voice channel there is no ordinary effect to set: the value is still
// kept as the setting, so it is not lost when a later range leaves room again.
void C_BaseScene::SetSeVolume(int volume) {
  if (g_SoundPlayer) {
    const int first = FirstOrdinarySlot(*g_SoundPlayer);
    if (first < kSeSlotCount) {
      if (g_SoundPlayer->SeVolume(first).master == volume) return;
      for (int slot = first; slot < kSeSlotCount; ++slot) g_SoundPlayer->SeVolume(slot).master = volume;
      g_SoundPlayer->ApplySeVolumes();
    }
  }
  if (engine) engine->SetFlagNum("S_Volume_SE", volume);
}

void C_BaseScene::SetVoiceVolume(int channel, int volume) {
  if (g_SoundPlayer && IsEffectSlot(channel)) {
    if (g_SoundPlayer->SeVolume(channel).master == volume) return;
    g_SoundPlayer->SeVolume(channel).master = volume;
    g_SoundPlayer->SetSeVolume(channel, -1);
  }
  if (engine) engine->SetFlagNum(VoiceVolumeName(channel), volume);
}

// ---- the run's first pass over the settings ----

void C_BaseScene::ApplyUserSettings() {
  C_EventMain* e = engine;
  if (!e) return;
  // What the player chose in earlier runs comes first; only what it lacks is made up.
  LoadSystemData();
  auto num = [e](const std::string& name, double v) {
    if (!e->flags.IsFlagExist(name)) e->SetFlagNum(name, v);
  };
  auto onOff = [e](const char* name, uint8_t on) {
    if (!e->flags.IsFlagExist(name)) e->SetFlagStr(name, OnOffText(on));
  };
  if (!g_FullScreenAllowed) windowed = 1;
  onOff("S_IsSkipOnlyAlready", skipOnlyAlready);
  num("S_MessageSpeed", messageSpeed);
  num("S_MessageAutoSpeed", autoSpeed);
  onOff("S_IsSkipEffect", skipEffect);
  onOff("S_IsSkipVoice", skipVoice);
  onOff("S_IsShake", shake);
  onOff("S_IsWindowScreen", windowed);
  num("S_Volume_BGM", kFirstStartVolume);
  LoadBgmVolume();
  if (g_SoundPlayer) g_SoundPlayer->SetBgmVolume(g_CurrentBgmSlot, -1);
  num("S_Volume_SE", kFirstStartVolume);
  LoadSeVolume();
  if (g_SoundPlayer) g_SoundPlayer->ApplySeVolumes();
  for (int c = 0; c < kVoiceChannelsWithSetting; ++c) {
    num(VoiceVolumeName(c), kFirstStartVolume);
    LoadVoiceVolume(c);
    if (g_SoundPlayer) g_SoundPlayer->SetSeVolume(c, -1);
  }
  SetSkipOnlyAlready(e->GetFlagStr("S_IsSkipOnlyAlready") == "t");
  SetMessageSpeed(static_cast<float>(e->GetFlagNum("S_MessageSpeed")));
  SetMessageAutoSpeed(static_cast<float>(e->GetFlagNum("S_MessageAutoSpeed")));
  SetSkipEffect(e->GetFlagStr("S_IsSkipEffect") == "t");
  SetSkipVoice(e->GetFlagStr("S_IsSkipVoice") == "t");
  SetShake(e->GetFlagStr("S_IsShake") == "t");
  // The window read as every load reads it: only an explicit "f" asks for full screen,
  // so a damaged or unknown value keeps the game in its window.
  SetWindowScreen(e->GetFlagStr("S_IsWindowScreen") == "f" ? 0 : 1);
  SetBgmVolume(TruncToIntRange(e->GetFlagNum("S_Volume_BGM")));
  SetSeVolume(TruncToIntRange(e->GetFlagNum("S_Volume_SE")));
  for (int c = 0; c < kVoiceChannelsApplied; ++c) SetVoiceVolume(c, TruncToIntRange(e->GetFlagNum(VoiceVolumeName(c))));
  e->gallery.UpdatePictureSeen(e->flags);
}

// ---- the end of a scene ----

// The mode the game is in now is what the next run starts in; then everything of the
// player's goes to the disk, so a scene change is as good as a save of the settings. A
// scene without the event engine has none of the player's variables: writing then would
// replace the player's system data with defaults.
void C_BaseScene::Finish() {
  if (!engine) return;
  engine->SetFlagStr("S_IsWindowScreen", g_WindowMode == 1 ? "t" : "f");
  if (!WriteSystemData()) DebugPrintf("the system data could not be written to %s\n", SystemDataPath().c_str());
}
