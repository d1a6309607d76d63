/*
 * Records the loopback output that the player has opened, and copies the player's state into a
 * snapshot. Begin attaches the recorder, Advance renders through it and Finish detaches it. A
 * failure is latched in failed_ with its reason, and later calls report it until the next Begin.
 */
#include "audio/sound_capture.h"

#include "platform/sound/sound_device.h"

void SoundCapture::UseLoopbackOutput(int rate) { UseLoopbackSoundOutput(rate); }

bool SoundCapture::Begin(const std::string& path) {
  Finish();
  failed_ = false;
  error_.clear();
  if (!g_DirectSound) {
    // Nothing is attached, so Advance and Finish then succeed without doing anything.
    if (path.empty()) return true;
    error_ = "no sound output was opened";
    failed_ = true;
    return false;
  }
  if (!g_DirectSound->IsLoopback()) {
    error_ = "the sound output is not a loopback output";
    failed_ = true;
    return false;
  }
  if (!recorder_.Open(g_DirectSound, path)) {
    error_ = "cannot create " + path;
    failed_ = true;
    return false;
  }
  attached_ = true;
  return true;
}

bool SoundCapture::Advance(uint32_t ms) {
  if (!attached_) return !failed_;
  if (!recorder_.Advance(ms) && !failed_) {
    failed_ = true;
    error_ = "cannot write the sound file";
  }
  return !failed_;
}

bool SoundCapture::Finish() {
  if (!attached_) return !failed_;
  // Cleared before closing, so a second Finish, such as the one inside Begin, does not close
  // again.
  attached_ = false;
  // Close is evaluated first, so it runs even after a write error, whose message is kept.
  if (!recorder_.Close() && !failed_) {
    failed_ = true;
    error_ = "cannot complete the sound file";
  }
  return !failed_;
}

SoundSnapshot TakeSoundSnapshot() {
  SoundSnapshot s;
  C_SoundPlayer* p = g_SoundPlayer;
  s.player = p != nullptr;
  s.output = g_DirectSound != nullptr;
  s.bgmPlaying = g_BgmPlaying;
  s.bgmName = g_CurrentBgmName;
  s.bgmSlot = g_CurrentBgmSlot;
  if (!p) return s;
  for (int i = 0; i < kBgmSlotCount; ++i) {
    s.bgmVolumes[i] = p->BgmVolume(i).effective;
    s.bgmMasters[i] = p->BgmVolume(i).master;
    snd::StreamBuffer* b = p->BgmBuffer(i);
    s.bgmSounding[i] = b && b->IsPlaying();
  }
  s.voiceFirst = p->m_VoiceFirst;
  s.voiceEnd = p->m_VoiceEnd;
  for (int i = 0; i < kSeSlotCount; ++i) s.seMasters.push_back(p->SeVolume(i).master);
  for (int i = 0; i < kSeSlotCount; ++i) {
    snd::Buffer* b = p->SeBuffer(i);
    if (!b || !b->IsPlaying()) continue;
    s.sePlaying.push_back(i);
    s.seVolumes.push_back(p->SeVolume(i).effective);
  }
  return s;
}
