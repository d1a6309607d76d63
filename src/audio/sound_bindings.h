// The music and effect operations that the sound commands and the sound script functions
// share, over g_SoundPlayer and its globals. Each returns 0, as the callers expect; without
// a player (no sound object made yet) each does nothing.
#pragma once
#include <cstddef>
#include <string_view>

struct VolumeTween;

// Music and effect file names fit a field of this many bytes with the terminator: up to
// 254 bytes. A longer name, or one holding a zero byte, is refused whole rather than cut,
// since a shortened name could open another file than the one written.
constexpr size_t kSoundNameFieldBytes = 255;
bool IsUsableSoundName(std::string_view name);

// Effect slots are 0..29; anything else is refused before any slot is touched.
bool IsSeSlot(int slot);

// Volumes given by scripts are kept where the percentage arithmetic of the player (value
// times master, fade interpolation) cannot overflow. A negative volume stays -1, which the
// player reads as "keep the stored value".
constexpr int kMaxSoundVolume = 10000;
int ClampVolume(int volume);

// Starts a fade of the record from its current value to target over ms (start := g_NowMs,
// the start stamped again at the first step). The target is clamped to 0..kMaxSoundVolume.
void StartSlotFade(VolumeTween& tween, int target, int ms);

// Plays the piece on the current music slot. Nothing when it is the current piece already
// (its volume and any fade go on). Otherwise the slot's piece is replaced: at 100 % at once
// for ms <= 0, else from 0 % rising to 100 % over ms. A fade left running on the slot from
// the piece before is ended first, so it cannot carry the new piece down to silence.
int PlayBgmFile(const char* file, int ms);

// Cross-fades to the piece on the other music slot, which becomes current at once. Nothing
// when it is the current piece already. With ms > 0 the old slot falls to 0 and stops while
// the new one rises from 0 to volume over ms; otherwise the old slot stops at once and the
// new piece plays at the value its slot holds. Music counts as playing only when the new
// piece could be opened.
int CrossFadeBgmFile(const char* file, int ms, int volume);

// Fades the current music slot to 0 over ms (the player stops it at the end, emptying the
// current name then), or stops it at once for ms <= 0.
int FadeOutBgm(int ms);

// Loads the file into the effect slot and plays it once from its start. A channel outside
// 0..29 plays nothing.
int PlaySeFile(int channel, const char* file);

// Stops every effect slot.
int StopAllSoundEffects();

// The voice range of a settings file without the two sound-channel keys (first 0, end 0:
// no voice channel, every effect slot ordinary), which the player has from its start
// until the script settings set theirs.
void ApplyDefaultVoiceRange();
