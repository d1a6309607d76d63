#include "audio/sound_bindings.h"

#include <algorithm>
#include <cstdint>

#include "core/text_helpers.h"
#include "audio/sound_player.h"

bool IsUsableSoundName(std::string_view name) {
  return name.size() < kSoundNameFieldBytes && name.find('\0') == std::string_view::npos;
}

bool IsSeSlot(int slot) { return slot >= 0 && slot < kSeSlotCount; }

int ClampVolume(int volume) { return volume < 0 ? -1 : std::min(volume, kMaxSoundVolume); }

void StartSlotFade(VolumeTween& tween, int target, int ms) {
  StartVolumeTween(tween, tween.value, std::clamp(target, 0, kMaxSoundVolume), uint32_t(std::max(ms, 0)));
}

int PlayBgmFile(const char* file, int ms) {
  C_SoundPlayer* p = g_SoundPlayer;
  if (!p || !file || p->IsCurrentBgm(file)) return 0;
  int slot = g_CurrentBgmSlot;
  p->OpenBgm(file, slot);
  if (p->BgmBuffer(slot)) p->PlayBgm(slot);
  VolumeTween& v = p->BgmVolume(slot);
  // A fade of the piece before (a fade-out still running, say) belongs to that piece.
  v.active = 0;
  if (ms <= 0) {
    p->SetBgmVolume(slot, 100);
  } else {
    p->SetBgmVolume(slot, 0);
    StartSlotFade(v, 100, ms);
  }
  return 0;
}

int CrossFadeBgmFile(const char* file, int ms, int volume) {
  C_SoundPlayer* p = g_SoundPlayer;
  if (!p || !file || p->IsCurrentBgm(file)) return 0;
  int old = g_CurrentBgmSlot;
  // The slot switches before the new piece is opened and played: the refill thread that
  // PlayBgm starts serves the slot that is current when it starts.
  int slot = old ^ 1;
  g_CurrentBgmSlot = slot;
  if (ms > 0)
    StartSlotFade(p->BgmVolume(old), 0, ms);
  else
    p->StopBgm(old);
  p->OpenBgm(file, slot);
  bool opened = p->BgmBuffer(slot) != nullptr;
  if (opened) p->PlayBgm(slot);
  VolumeTween& v = p->BgmVolume(slot);
  // The new slot may still be fading out from an earlier cross-fade; that fade is the old
  // piece's and must not stop the new one.
  v.active = 0;
  if (ms > 0) {
    p->SetBgmVolume(slot, 0);
    StartSlotFade(v, volume, ms);
  }
  // A piece that could not be opened does not count as playing, so a save does not
  // record music that is not heard (the player has forgotten its name already).
  if (opened) g_BgmPlaying = true;
  return 0;
}

int FadeOutBgm(int ms) {
  C_SoundPlayer* p = g_SoundPlayer;
  if (!p) return 0;
  if (ms > 0)
    StartSlotFade(p->BgmVolume(g_CurrentBgmSlot), 0, ms);
  else
    p->StopBgm(g_CurrentBgmSlot);
  return 0;
}

int PlaySeFile(int channel, const char* file) {
  C_SoundPlayer* p = g_SoundPlayer;
  if (!p || !file || !IsSeSlot(channel)) return 0;
  p->LoadSe(channel, file);
  // RestartSe stops the buffer and plays it once without looping; a freshly loaded
  // buffer starts at its beginning.
  if (p->SeBuffer(channel)) p->RestartSe(channel);
  return 0;
}

int StopAllSoundEffects() {
  if (g_SoundPlayer) g_SoundPlayer->StopAllSe();
  return 0;
}

void ApplyDefaultVoiceRange() {
  if (g_SoundPlayer) g_SoundPlayer->SetVoiceRange(0, 0);
}
