// The configuration screen's way to the player's settings.
//
// Until the scene has a set operation of its own for every setting, the ones it lacks
// are carried out here the way the settings code defines them: working copy, effect,
// variable.
#include "scene/scene_config_settings.h"

#include <algorithm>
#include <string>

#include "audio/sound_player.h"
#include "core/text_helpers.h"
#include "scene/base_scene.h"
#include "scene/base_scene_standins.h"

namespace {

void StoreOnOff(C_BaseScene& s, const char* name, uint8_t& field, uint8_t on) {
  field = on ? 1 : 0;
  if (s.engine) s.engine->flags.SetSystemFlagStr(name, field == 1 ? "t" : "f");
}

}  // namespace

void SceneConfigSettings::SetMessageSpeed(float speed) {
  scene_.messageSpeed = speed;
  if (scene_.engine) scene_.engine->flags.SetSystemFlagNum("S_MessageSpeed", speed);
}

void SceneConfigSettings::SetMessageAutoSpeed(float speed) {
  scene_.autoSpeed = speed;
  if (scene_.engine) scene_.engine->flags.SetSystemFlagNum("S_MessageAutoSpeed", speed);
}

void SceneConfigSettings::SetBgmVolume(int volume) { scene_.SetBgmVolume(volume); }

void SceneConfigSettings::SetSeVolume(int volume) {
  if (g_SoundPlayer) {
    C_SoundPlayer& p = *g_SoundPlayer;
    const int first = std::max(0, p.m_VoiceFirst + p.m_VoiceEnd);
    // With no ordinary slot there is nothing to compare with or to set; the setting is
    // still kept, so it is not lost when a later run has ordinary slots again.
    if (first < kSeSlotCount) {
      if (p.SeVolume(first).master == volume) return;
      for (int slot = first; slot < kSeSlotCount; ++slot) p.SeVolume(slot).master = volume;
      p.ApplySeVolumes();
    }
  }
  if (scene_.engine) scene_.engine->flags.SetSystemFlagNum("S_Volume_SE", volume);
}

void SceneConfigSettings::SetVoiceVolume(int channel, int volume) { scene_.SetVoiceVolume(channel, volume); }

void SceneConfigSettings::SetWindowScreen(uint8_t windowed) {
  SetWindowScreenStandIn(scene_, windowed);
  if (scene_.engine) scene_.engine->flags.SetSystemFlagStr("S_IsWindowScreen", scene_.windowed ? "t" : "f");
}

void SceneConfigSettings::SetSkipOnlyAlready(uint8_t on) {
  StoreOnOff(scene_, "S_IsSkipOnlyAlready", scene_.skipOnlyAlready, on);
}
void SceneConfigSettings::SetSkipVoice(uint8_t on) { StoreOnOff(scene_, "S_IsSkipVoice", scene_.skipVoice, on); }
void SceneConfigSettings::SetShake(uint8_t on) { StoreOnOff(scene_, "S_IsShake", scene_.shake, on); }
void SceneConfigSettings::SetSkipEffect(uint8_t on) { StoreOnOff(scene_, "S_IsSkipEffect", scene_.skipEffect, on); }

uint8_t SceneConfigSettings::LoadWindowScreen() { return scene_.LoadWindowScreen(); }
uint8_t SceneConfigSettings::LoadSkipOnlyAlready() { return scene_.LoadSkipOnlyAlready(); }
uint8_t SceneConfigSettings::LoadSkipVoice() { return scene_.LoadSkipVoice(); }
uint8_t SceneConfigSettings::LoadShake() { return scene_.LoadShake(); }
int SceneConfigSettings::LoadSeVolume() { return scene_.LoadSeVolume(); }
int SceneConfigSettings::LoadVoiceVolume(int channel) { return scene_.LoadVoiceVolume(channel); }

float SceneConfigSettings::TakeMessageSpeed() {
  scene_.messageSpeed = scene_.engine ? static_cast<float>(scene_.engine->GetFlagNum("S_MessageSpeed")) : 0.0f;
  return scene_.messageSpeed;
}

float SceneConfigSettings::TakeMessageAutoSpeed() {
  scene_.autoSpeed = scene_.engine ? static_cast<float>(scene_.engine->GetFlagNum("S_MessageAutoSpeed")) : 0.0f;
  return scene_.autoSpeed;
}

// The master of both music slots, not applied: the music playing now keeps its volume
// until the slider moves.
int SceneConfigSettings::TakeBgmVolume() {
  const int v = scene_.engine ? TruncToIntRange(scene_.engine->GetFlagNum("S_Volume_BGM")) : 0;
  if (g_SoundPlayer)
    for (int slot = 0; slot < kBgmSlotCount; ++slot) g_SoundPlayer->BgmVolume(slot).master = v;
  return v;
}

// Stand-in until the system data is written: the settings stay in their variables.
void SceneConfigSettings::WriteSystemData() {}

void SceneConfigSettings::ApplyMessageSpeed() { scene_.ApplyMessageSpeed(); }
