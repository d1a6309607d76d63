// The player's settings as the configuration screen reaches them: each call goes to the
// scene's own load or set operation, so the screen changes a setting exactly as a script
// message or the first start of a run would.
#pragma once
#include <cstdint>

#include "gfx2d/multi_window_set.h"

class C_BaseScene;

class SceneConfigSettings : public ConfigSettingsHooks {
 public:
  explicit SceneConfigSettings(C_BaseScene& scene) : scene_(scene) {}
  void SetMessageSpeed(float speed) override;
  void SetMessageAutoSpeed(float speed) override;
  void SetBgmVolume(int volume) override;
  void SetSeVolume(int volume) override;
  void SetVoiceVolume(int channel, int volume) override;
  void SetWindowScreen(uint8_t windowed) override;
  void SetSkipOnlyAlready(uint8_t on) override;
  void SetSkipVoice(uint8_t on) override;
  void SetShake(uint8_t on) override;
  void SetSkipEffect(uint8_t on) override;
  uint8_t LoadWindowScreen() override;
  uint8_t LoadSkipOnlyAlready() override;
  uint8_t LoadSkipVoice() override;
  uint8_t LoadShake() override;
  int LoadSeVolume() override;
  int LoadVoiceVolume(int channel) override;
  float LoadMessageSpeed() override;
  float LoadMessageAutoSpeed() override;
  int LoadBgmVolume() override;
  void WriteSystemData() override;
  void ApplyMessageSpeed() override;

 private:
  C_BaseScene& scene_;
};
