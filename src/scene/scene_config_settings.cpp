// The configuration screen's way to the player's settings: the scene's own operations.
#include "scene/scene_config_settings.h"

#include "core/debug_output.h"
#include "save/system_data.h"
#include "scene/base_scene.h"

// The scene only stores the speed and its variable here; ApplyMessageSpeed is a separate call.
void SceneConfigSettings::SetMessageSpeed(float speed) { scene_.SetMessageSpeed(speed); }
void SceneConfigSettings::SetMessageAutoSpeed(float speed) { scene_.SetMessageAutoSpeed(speed); }
void SceneConfigSettings::SetBgmVolume(int volume) { scene_.SetBgmVolume(volume); }
void SceneConfigSettings::SetSeVolume(int volume) { scene_.SetSeVolume(volume); }
// A channel that is no effect slot changes no slot volume, yet its variable is still written.
void SceneConfigSettings::SetVoiceVolume(int channel, int volume) { scene_.SetVoiceVolume(channel, volume); }
// Where full screen is not allowed, asking for 0 still ends in a window, and LoadWindowScreen then
// returns 1.
void SceneConfigSettings::SetWindowScreen(uint8_t windowed) { scene_.SetWindowScreen(windowed); }
void SceneConfigSettings::SetSkipOnlyAlready(uint8_t on) { scene_.SetSkipOnlyAlready(on); }
void SceneConfigSettings::SetSkipVoice(uint8_t on) { scene_.SetSkipVoice(on); }
void SceneConfigSettings::SetShake(uint8_t on) { scene_.SetShake(on); }
void SceneConfigSettings::SetSkipEffect(uint8_t on) { scene_.SetSkipEffect(on); }
// The loads are not plain reads: each copies the variable over the scene's working copy before
// returning it.
uint8_t SceneConfigSettings::LoadWindowScreen() { return scene_.LoadWindowScreen(); }
uint8_t SceneConfigSettings::LoadSkipOnlyAlready() { return scene_.LoadSkipOnlyAlready(); }
uint8_t SceneConfigSettings::LoadSkipVoice() { return scene_.LoadSkipVoice(); }
uint8_t SceneConfigSettings::LoadShake() { return scene_.LoadShake(); }
// This overwrites the master volume of the ordinary effect slots, but without the ApplySeVolumes
// call that a set makes.
int SceneConfigSettings::LoadSeVolume() { return scene_.LoadSeVolume(); }
int SceneConfigSettings::LoadVoiceVolume(int channel) { return scene_.LoadVoiceVolume(channel); }
float SceneConfigSettings::LoadMessageSpeed() { return scene_.LoadMessageSpeed(); }
float SceneConfigSettings::LoadMessageAutoSpeed() { return scene_.LoadMessageAutoSpeed(); }
int SceneConfigSettings::LoadBgmVolume() { return scene_.LoadBgmVolume(); }

// The leading :: is needed because this method has the same name as the save function and would
// hide it.
void SceneConfigSettings::WriteSystemData() {
  // The screen closes either way; the player's choices stay in force for this run.
  if (!::WriteSystemData()) DebugPrintf("the system data could not be written to %s\n", SystemDataPath().c_str());
}

void SceneConfigSettings::ApplyMessageSpeed() { scene_.ApplyMessageSpeed(); }
