// C_SoundPlayer: the game's one sound object (g_SoundPlayer). Background music
// streams from Ogg Vorbis on two music slots so that one piece can fade out while
// the next fades in; sound effects and voices are loaded whole from .wav or .ogg into
// 30 effect slots. Every slot has a volume record (user master, piece value, linear
// fade); percentages become attenuation in hundredths of a decibel.
//
// Slot indexing of the volume records: 0 and 1 are the music slots, 2 + n effect slot n.
// A contiguous range of effect slots serves as voice channels (set by the script
// settings); the ordinary effects use the slots from first + end up to 29.
//
// Everything runs on the main thread except the music refill, which runs on one
// thread per playing music slot (or, on a loopback device, on the rendered sample
// clock; see platform/sound/sound_device.h).
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace snd {
class Device;
class Buffer;
class StreamBuffer;
class VorbisStream;
}  // namespace snd

constexpr int kBgmSlotCount = 2;
constexpr int kSeSlotCount = 30;
constexpr int kVolumeSlotCount = kBgmSlotCount + kSeSlotCount;
// Effects decode into at most this many bytes of sound (about 46 s of 44.1 kHz stereo).
constexpr int kSeDecodeLimit = 8192000;
constexpr int kDecodeStep = 4096;

// One volume record. Percentages; times are milliseconds of g_NowMs.
struct VolumeTween {
  int master = 100;     // the user's volume for the channel
  int value = 100;      // the volume of the current sound
  int effective = 100;  // value * master / 100, truncated
  int from = 0;
  int to = 0;
  uint32_t duration = 0;
  uint32_t start = 0;
  int active = 0;
  uint8_t started = 0;  // 0 until the first fade step stamps the start
};

// Starts a fade as the callers do: from/to/duration, start := g_NowMs, active, not started.
void StartVolumeTween(VolumeTween& t, int from, int to, uint32_t durationMs);
// One fade step against g_NowMs: -1 idle, 0 running, 1 just ended (value = to).
int AdvanceVolumeTween(VolumeTween& t);
// Hundredths of a decibel for an effective percentage: 2000 * log10(v / 100) truncated,
// v capped at 100; -10000 for 0 and below.
int VolumeToAttenuation(int effective);
// Decodes into dst (zeroed first) until bytes are written; at the end of the piece it
// starts over when loop is set, else it stops. Returns the bytes written.
int DecodeOggToBuffer(snd::VorbisStream& stream, uint8_t* dst, int bytes, bool loop);

// The memory image of one sound file: whose it is, and the whole file.
struct SoundImage {
  class C_SoundPlayer* player = nullptr;
  int slot = 0;  // music slot; effects use g_SeOpenSlot
  std::vector<uint8_t> bytes;
};

// Derives from C_BaseObject once the application frame provides it.
class C_SoundPlayer {
 public:
  C_SoundPlayer();  // aborts when a player was constructed before in this process
  virtual ~C_SoundPlayer();
  C_SoundPlayer(const C_SoundPlayer&) = delete;
  C_SoundPlayer& operator=(const C_SoundPlayer&) = delete;

  // Volumes
  void SetBgmVolume(int slot, int volume);  // volume < 0 keeps the value
  void SetSeVolume(int slot, int volume);   // nothing without a buffer
  void ApplySeVolumes();                    // the ordinary effect slots
  int UpdateFades();                        // once per frame

  // Music
  void OpenBgm(const char* name, int slot);
  void PlayBgm(int slot);
  void StopBgm(int slot);
  bool IsCurrentBgm(const char* name) const;
  void StopStreamThread(int slot);
  virtual void ReleaseCurrentBgm();
  virtual bool OpenBgmOgg(const char* name, int slot);

  // Effects and voices
  void LoadSe(int slot, const char* path);
  virtual bool OpenSeOgg(const char* name, int slot, snd::VorbisStream& stream);
  virtual void FreeSeData(int slot);
  void RestartSe(int slot);
  void StopSe(int slot);
  void StopAllSe();
  void StopSeRange();
  bool IsAnySePlaying() const;

  // Set by the script settings: the voices use the effect slots [first, end), and the
  // ordinary effects the slots from first + end on. A negative value leaves the range
  // unset (-1); a value above 30 is held at 30, so a wild number from a settings file
  // can never carry a slot index, or first + end, out of range.
  void SetVoiceRange(int first, int end) {
    m_VoiceFirst = first < 0 ? -1 : first > kSeSlotCount ? kSeSlotCount : first;
    m_VoiceEnd = end < 0 ? -1 : end > kSeSlotCount ? kSeSlotCount : end;
  }

  // Access for the settings, panels and commands that touch slots directly.
  VolumeTween& Volume(int index) { return m_Volumes[index]; }
  VolumeTween& BgmVolume(int slot) { return m_Volumes[slot]; }
  VolumeTween& SeVolume(int slot) { return m_Volumes[kBgmSlotCount + slot]; }
  snd::Buffer* SeBuffer(int slot) const;           // null outside 0..29 or when empty
  snd::StreamBuffer* BgmBuffer(int slot) const;    // null outside 0..1 or when empty
  bool IsStreamRunning(int slot) const { return slot >= 0 && slot < kBgmSlotCount && m_BgmRunning[slot]; }

  int m_VoiceFirst = -1;
  int m_VoiceEnd = -1;
  int m_StreamBufferBytes = 0;  // bytes per second of the music buffer made last

  // Image bookkeeping the memory callbacks use (file bytes only, position 0 = first byte).
  std::unique_ptr<SoundImage> m_BgmImages[kBgmSlotCount];
  int m_BgmImageSize[kBgmSlotCount] = {};
  int m_BgmReadPos[kBgmSlotCount] = {};
  std::unique_ptr<SoundImage> m_SeImages[kSeSlotCount];
  int m_SeImageSize[kSeSlotCount] = {};
  int m_SeReadPos[kSeSlotCount] = {};

 private:
  void ReleaseBgm(int slot);
  void StartStreamThread(int slot);
  void StreamThreadProc(int slot);
  void StreamPoll(int slot);  // one refill check of the slot
  bool ReadImage(const char* name, std::unique_ptr<SoundImage>& image, int& size, int& pos);

  std::unique_ptr<snd::StreamBuffer> m_BgmBuffers[kBgmSlotCount];
  std::unique_ptr<snd::Buffer> m_SeBuffers[kSeSlotCount];
  VolumeTween m_Volumes[kVolumeSlotCount];
  std::unique_ptr<snd::VorbisStream> m_BgmStreams[kBgmSlotCount];
  std::vector<uint8_t> m_BgmScratch[kBgmSlotCount];  // one half, for the refill
  int m_StreamState[kBgmSlotCount] = {};             // which half is refilled next
  // Set by whoever starts the refill, before it starts, so that a stop issued right
  // after the start is never lost; cleared to end it.
  std::atomic<bool> m_BgmRunning[kBgmSlotCount] = {};
  std::thread m_BgmThreads[kBgmSlotCount];
  // Wakes a refill thread from its 16 ms sleep when it is to end, so a stop is prompt.
  std::mutex m_WakeLock[kBgmSlotCount];
  std::condition_variable m_Wake[kBgmSlotCount];
  int m_BgmTickers[kBgmSlotCount] = {};  // the refill on a loopback device's sample clock
};

extern C_SoundPlayer* g_SoundPlayer;
// The sound output; released (deleted) by the player's destructor.
extern snd::Device* g_DirectSound;
extern int g_CurrentBgmSlot;
extern std::string g_CurrentBgmName;
extern int g_CurrentBgmVolume;
extern bool g_BgmPlaying;
extern int g_SeOpenSlot;
extern int g_SoundPlayerInstances;

// Chooses what OpenSoundDevice opens: the system's output (rate 0, the default) or,
// for headless runs that record or compare the sound, a loopback device at the rate,
// rendered by the caller (platform/sound/loopback_recorder.h).
void UseLoopbackSoundOutput(int rate);
// Opens the chosen output into g_DirectSound. Without any output the game runs on
// silent: no buffer can be made, so every slot stays empty. False in that case.
bool OpenSoundDevice();
