/*
 * Plays streamed music in the music slots and short sounds in the effect slots, from game files
 * read whole into memory. OpenBgm fills a one-second buffer and PlayBgm starts a refill, on a
 * thread or on the loopback output's ticker, that rewrites the half the play cursor has left.
 * LoadSe instead decodes a whole effect into its own buffer. UpdateFades advances the volume
 * records and stops a slot whose fade ends at zero. A slot's refill must end before its stream,
 * image or buffer is replaced, and the output device opens with the first sound that needs it.
 */
#include "audio/sound_player.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/debug_output.h"
#include "core/globals.h"
#include "core/package_index.h"
#include "platform/sound/sound_device.h"
#include "platform/sound/vorbis_stream.h"
#include "platform/sound/wave_file.h"

C_SoundPlayer* g_SoundPlayer = nullptr;
snd::Device* g_DirectSound = nullptr;
int g_CurrentBgmSlot = 0;
std::string g_CurrentBgmName;
int g_CurrentBgmVolume = 100;
bool g_BgmPlaying = false;
int g_SeOpenSlot = 0;
int g_SoundPlayerInstances = 0;
namespace {
bool g_SoundPlanned = false;  // the output is opened by the first sound that needs it
}

namespace {

bool ValidBgm(int slot) { return slot >= 0 && slot < kBgmSlotCount; }
// Effect numbers come from scripts; anything outside the 30 slots is refused.
bool ValidSe(int slot) { return slot >= 0 && slot < kSeSlotCount; }

// The extension as the shell's path functions find it: from the last dot of the last
// path component, empty when there is none.
const char* FindExtension(const char* path) {
  const char* comp = path;
  for (const char* p = path; *p; ++p)
    if (*p == '\\' || *p == '/') comp = p + 1;
  // Searching only the last component keeps a dot in a folder name out of it: "voice.d/a01" gives
  // the empty string at its end, while "voice.d/a01.ogg" gives ".ogg".
  const char* dot = std::strrchr(comp, '.');
  return dot ? dot : comp + std::strlen(comp);
}

// --- memory callbacks of the Vorbis reader --------------------------------------
// Music finds its slot in the image; effects read the slot g_SeOpenSlot names.

size_t MemRead(void* dst, size_t size, size_t count, const std::vector<uint8_t>& bytes, int fileSize, int& pos) {
  if (!dst || size == 0) return 0;
  size_t left = pos < fileSize ? size_t(fileSize - pos) : 0;
  // Only whole items are copied: with 10 bytes left, a size of 4 and a count of 5, two items are
  // read and the position moves by 8.
  size_t n = std::min(count, left / size);
  if (n) std::memcpy(dst, bytes.data() + pos, n * size);
  pos += int(n * size);
  return n;
}

int MemSeek(int64_t offset, int whence, int fileSize, int& pos) {
  // Only the low 32 bits of the offset count, as in the system's reader.
  int64_t off = int32_t(uint32_t(uint64_t(offset)));
  int64_t p;
  switch (whence) {
    case SEEK_SET: p = off; break;
    case SEEK_CUR: p = pos + off; break;
    case SEEK_END: p = fileSize + off; break;
    default: return -1;
  }
  // A target outside the image leaves the position at the nearer end and still reports failure. A
  // target exactly at the end is valid, which lets a reader measure the size by seeking there.
  if (p > fileSize) {
    pos = fileSize;
    return -1;
  }
  if (p < 0) {
    pos = 0;
    return -1;
  }
  pos = int(p);
  return 0;
}

size_t BgmMemRead(void* dst, size_t size, size_t count, void* source) {
  auto* img = static_cast<SoundImage*>(source);
  C_SoundPlayer* p = img->player;
  // The slot comes from the image and not from a global, because during a cross-fade the refills
  // of two slots can be reading at the same time.
  return MemRead(dst, size, count, img->bytes, p->m_BgmImageSize[img->slot], p->m_BgmReadPos[img->slot]);
}
int BgmMemSeek(void* source, int64_t offset, int whence) {
  auto* img = static_cast<SoundImage*>(source);
  C_SoundPlayer* p = img->player;
  return MemSeek(offset, whence, p->m_BgmImageSize[img->slot], p->m_BgmReadPos[img->slot]);
}
long BgmMemTell(void* source) {
  auto* img = static_cast<SoundImage*>(source);
  return img->player->m_BgmReadPos[img->slot];
}
int BgmMemClose(void*) { return 0; }  // the image lives until its slot is released

size_t SeMemRead(void* dst, size_t size, size_t count, void* source) {
  auto* img = static_cast<SoundImage*>(source);
  // OpenSeOgg sets this global before the stream opens, and it must stay the same for as long as
  // that stream is read. LoadSe keeps to this by decoding an effect to its end before it returns.
  int slot = g_SeOpenSlot;
  if (!ValidSe(slot) || !img->player->m_SeImages[slot]) return 0;
  C_SoundPlayer* p = img->player;
  return MemRead(dst, size, count, p->m_SeImages[slot]->bytes, p->m_SeImageSize[slot], p->m_SeReadPos[slot]);
}
int SeMemSeek(void* source, int64_t offset, int whence) {
  auto* img = static_cast<SoundImage*>(source);
  int slot = g_SeOpenSlot;
  if (!ValidSe(slot)) return -1;
  return MemSeek(offset, whence, img->player->m_SeImageSize[slot], img->player->m_SeReadPos[slot]);
}
long SeMemTell(void* source) {
  auto* img = static_cast<SoundImage*>(source);
  int slot = g_SeOpenSlot;
  return ValidSe(slot) ? img->player->m_SeReadPos[slot] : 0;
}
int SeMemClose(void*) { return 0; }

const snd::VorbisIo kBgmIo = {BgmMemRead, BgmMemSeek, BgmMemClose, BgmMemTell};
const snd::VorbisIo kSeIo = {SeMemRead, SeMemSeek, SeMemClose, SeMemTell};

}  // namespace

// --- volumes ----------------------------------------------------------------------

void StartVolumeTween(VolumeTween& t, int from, int to, uint32_t durationMs) {
  t.from = from;
  t.to = to;
  t.duration = durationMs;
  t.start = g_NowMs;
  t.active = 1;
  // Makes the first AdvanceVolumeTween stamp the start time again, so time that passes between
  // this call and that step, for instance while a file loads, is not taken out of the fade.
  t.started = 0;
}

// Returns -1 when no fade is active, 0 while one is running and 1 on the single step that
// completes it. UpdateFades uses the 1 to stop a slot that has faded out.
int AdvanceVolumeTween(VolumeTween& t) {
  if (!t.active) return -1;
  uint32_t now = g_NowMs;
  if (!t.started) {
    t.start = now;
    t.started = 1;
  }
  // Measured as elapsed time so that a fade running across the wrap of the 32-bit
  // millisecond clock still ends on time.
  uint32_t elapsed = now - t.start;
  // An elapsed time in the upper half of the 32-bit range means the clock stands before the start;
  // the fade then holds its first value instead of jumping to its end.
  bool beforeStart = int32_t(elapsed) < 0;
  if (beforeStart || elapsed < t.duration) {
    double fraction = (t.duration > 0 && !beforeStart) ? double(elapsed) / double(t.duration) : 0.0;
    // Going from 100 to 0 over 1000 ms, the step at 250 ms has a fraction of 0.25 and gives 75. A
    // duration of 0 never reaches this line and takes the target on its first step.
    t.value = int(t.from + (t.to - t.from) * fraction);
    return 0;
  }
  t.value = t.to;
  t.active = 0;
  return 1;
}

// Turns a percentage into hundredths of a decibel: 100 gives 0, 50 gives -602 and 10 gives -2000.
// Zero and below are answered first because the logarithm has no value there, and anything above
// 100 counts as 100.
int VolumeToAttenuation(int effective) {
  if (effective <= 0) return snd::kVolumeSilent;
  int v = effective < 100 ? effective : 100;
  return int(2000.0 * std::log10(v / 100.0));
}

// Returns the number of bytes decoded; the rest of the buffer is silence, since it is zeroed
// first. With loop set, the end of the stream rewinds and decoding goes on in the same buffer, so
// a very short piece can repeat several times within one call.
int DecodeOggToBuffer(snd::VorbisStream& stream, uint8_t* dst, int bytes, bool loop) {
  if (!dst || bytes <= 0) return 0;
  std::memset(dst, 0, size_t(bytes));
  int total = 0;
  bool justRewound = false;  // a piece that yields nothing right after a rewind has no samples
  int holes = 0;
  // Samples are 16-bit, so a frame is two bytes per channel: 4 bytes for stereo.
  int frame = stream.Channels() * 2;
  while (total < bytes) {
    int want = std::min(kDecodeStep, bytes - total);
    if (want < frame) break;  // no room for a whole frame
    long n = stream.Read(dst + total, want);
    if (n == snd::VorbisStream::kEnd) {
      if (!loop || justRewound || !stream.SeekStart()) break;
      justRewound = true;
      continue;
    }
    if (n < 0) {
      // A hole is skipped (the write position never moves back); an error, or holes
      // without end, stop the decoding and leave the rest silent.
      if (n == snd::VorbisStream::kHole && ++holes < 64) continue;
      break;
    }
    holes = 0;
    justRewound = false;
    total += int(n);
  }
  return total;
}

// --- construction -------------------------------------------------------------------

C_SoundPlayer::C_SoundPlayer() {
  // The destructor does not lower the count, so destroying the player does not make room for
  // another.
  if (g_SoundPlayerInstances > 0) std::abort();  // one player per process
  ++g_SoundPlayerInstances;
  // The stream objects live as long as the player and are only opened and cleared, which is why
  // the music code calls IsOpen on them without a null check.
  for (auto& s : m_BgmStreams) s = std::make_unique<snd::VorbisStream>();
}

C_SoundPlayer::~C_SoundPlayer() {
  for (int slot = 0; slot < kBgmSlotCount; ++slot) {
    StopStreamThread(slot);
    if (m_BgmStreams[slot]->IsOpen()) m_BgmStreams[slot]->Clear();
    m_BgmImages[slot].reset();
    m_BgmBuffers[slot].reset();
  }
  for (int slot = 0; slot < kSeSlotCount; ++slot) {
    m_SeBuffers[slot].reset();
    m_SeImages[slot].reset();
  }
  // The device goes last: the buffers were created on it, and StopStreamThread needs it to remove
  // a ticker.
  delete g_DirectSound;
  g_DirectSound = nullptr;
  g_SoundPlanned = false;
}

snd::Buffer* C_SoundPlayer::SeBuffer(int slot) const { return ValidSe(slot) ? m_SeBuffers[slot].get() : nullptr; }
snd::StreamBuffer* C_SoundPlayer::BgmBuffer(int slot) const {
  return ValidBgm(slot) ? m_BgmBuffers[slot].get() : nullptr;
}

// --- volumes ----------------------------------------------------------------------

void C_SoundPlayer::SetBgmVolume(int slot, int volume) {
  if (!ValidBgm(slot)) return;
  VolumeTween& v = m_Volumes[slot];
  // A negative volume keeps the stored value and only recomputes the effective one: a value of 80
  // with a master of 50 gives 40. The record is updated even when the slot has no buffer, whereas
  // SetSeVolume ignores an effect slot without one.
  if (volume >= 0) v.value = volume;
  v.effective = v.value * v.master / 100;
  if (!m_BgmBuffers[slot]) return;
  m_BgmBuffers[slot]->SetVolume(VolumeToAttenuation(v.effective));
  if (slot == g_CurrentBgmSlot) g_CurrentBgmVolume = v.value;
}

void C_SoundPlayer::SetSeVolume(int slot, int volume) {
  if (!ValidSe(slot) || !m_SeBuffers[slot]) return;
  VolumeTween& v = SeVolume(slot);
  if (volume >= 0) v.value = volume;
  v.effective = v.value * v.master / 100;
  m_SeBuffers[slot]->SetVolume(VolumeToAttenuation(v.effective));
}

void C_SoundPlayer::ApplySeVolumes() {
  int start = m_VoiceFirst + m_VoiceEnd;
  if (start >= kSeSlotCount) return;
  if (start < 0) start = 0;  // the voice range is not set yet
  for (int slot = start; slot < kSeSlotCount; ++slot) {
    if (!m_SeBuffers[slot]) continue;
    VolumeTween& v = SeVolume(slot);
    // The value itself is left alone, so a changed master takes effect without disturbing a fade
    // in progress.
    v.effective = v.value * v.master / 100;
    m_SeBuffers[slot]->SetVolume(VolumeToAttenuation(v.effective));
  }
}

int C_SoundPlayer::UpdateFades() {
  for (int slot = 0; slot < kBgmSlotCount; ++slot) {
    // The fade of a slot without a buffer is not advanced and stays active in its record.
    if (!m_BgmBuffers[slot]) continue;
    int r = AdvanceVolumeTween(m_Volumes[slot]);
    if (r >= 0) SetBgmVolume(slot, m_Volumes[slot].value);
    // Only the step that completes a fade can stop the slot, so a fade-in that begins at 0 is not
    // cut off. After a cross-fade the old slot is no longer the current one, so StopBgm leaves the
    // new piece's name in place.
    if (r == 1 && m_Volumes[slot].value <= 0) StopBgm(slot);
  }
  for (int slot = 0; slot < kSeSlotCount; ++slot) {
    if (!m_SeBuffers[slot]) continue;
    VolumeTween& v = SeVolume(slot);
    int r = AdvanceVolumeTween(v);
    if (r >= 0) SetSeVolume(slot, v.value);
    // The buffer is stopped but stays loaded, so RestartSe can play the effect again.
    if (r == 1 && v.value <= 0) m_SeBuffers[slot]->Stop();
  }
  return 0;
}

// --- music --------------------------------------------------------------------------

bool C_SoundPlayer::IsCurrentBgm(const char* name) const { return name && g_CurrentBgmName == name; }

bool C_SoundPlayer::ReadImage(const char* name, std::unique_ptr<SoundImage>& image, int& size, int& pos) {
  std::vector<uint8_t> bytes;
  // Sizes and positions are held as int, so a larger file is refused. On failure the three outputs
  // are left untouched.
  if (!name || !ReadGameFile(name, bytes) || bytes.size() > 0x7FFFFFFF) return false;
  image = std::make_unique<SoundImage>();
  image->player = this;
  image->bytes = std::move(bytes);
  size = int(image->bytes.size());
  pos = 0;
  return true;
}

void C_SoundPlayer::ReleaseBgm(int slot) {
  // The refill reads the stream, the image and the buffer: it ends first.
  StopStreamThread(slot);
  // The stream closes while its image still exists, since its callbacks are handed a pointer to
  // that image.
  if (m_BgmStreams[slot]->IsOpen()) m_BgmStreams[slot]->Clear();
  m_BgmBuffers[slot].reset();
  m_BgmImages[slot].reset();
  m_BgmImageSize[slot] = 0;
  m_BgmReadPos[slot] = 0;
}

void C_SoundPlayer::ReleaseCurrentBgm() {
  if (ValidBgm(g_CurrentBgmSlot)) ReleaseBgm(g_CurrentBgmSlot);
}

bool C_SoundPlayer::OpenBgmOgg(const char* name, int slot) {
  if (!ValidBgm(slot)) return false;
  ReleaseBgm(slot);
  if (!ReadImage(name, m_BgmImages[slot], m_BgmImageSize[slot], m_BgmReadPos[slot])) return false;
  // Must be set before the stream opens: opening already reads through the callbacks, which use
  // this slot to find the size and read position.
  m_BgmImages[slot]->slot = slot;
  if (!m_BgmStreams[slot]->Open(m_BgmImages[slot].get(), kBgmIo)) {
    ReleaseBgm(slot);
    return false;
  }
  return true;
}

void C_SoundPlayer::OpenBgm(const char* name, int slot) {
  if (!ValidBgm(slot)) return;
  // The slot's refill may still run on the stream and buffer about to be replaced.
  StopStreamThread(slot);
  if (m_BgmStreams[slot]->IsOpen()) m_BgmStreams[slot]->Clear();
  m_BgmBuffers[slot].reset();

  snd::PcmFormat format;
  const char* why = nullptr;  // the step that failed, for the report
  bool ok = OpenBgmOgg(name, slot);
  if (!ok) why = "the file is missing or is no Ogg Vorbis stream";
  if (ok) {
    format.channels = m_BgmStreams[slot]->Channels();
    format.rate = m_BgmStreams[slot]->Rate();
    format.bitsPerSample = 16;
    if (!format.IsPlayable()) why = "its sample format cannot be played";
    else if (!SoundDevice()) why = "there is no audio device";
    ok = !why;
  }
  if (ok) {
    // The buffer holds one second: 44100 Hz stereo at 16 bits is 176400 bytes, so a refill has
    // about half a second to replace a half of 88200. Each open overwrites this member whatever
    // its slot, so the refill takes its sizes from the buffer itself.
    m_StreamBufferBytes = format.BytesPerSecond();
    m_BgmBuffers[slot] = snd::StreamBuffer::Create(*g_DirectSound, format, uint32_t(m_StreamBufferBytes));
    ok = m_BgmBuffers[slot] != nullptr;
    if (!ok) why = "the audio device refused a stream buffer";
  }
  if (!ok) {
    // Nothing of the old piece plays on in this slot; say so and forget it, so that
    // the save does not record a piece that is not playing.
    DebugPrintf("BGM %s could not be opened: %s\n", name ? name : "(null)", why);
    ReleaseBgm(slot);
    g_BgmPlaying = false;
    g_CurrentBgmName.clear();
    return;
  }
  // The name cannot be null here, because ReadImage refuses null and that ends in the failure
  // branch. From now on IsCurrentBgm matches it, so asking for the same piece again does not
  // restart it.
  g_CurrentBgmName = name;
  snd::StreamBuffer& buf = *m_BgmBuffers[slot];
  std::vector<uint8_t> first(buf.Bytes());
  // The whole buffer is filled before playback, without looping. A piece shorter than a second is
  // followed by silence to the end of the buffer, and the refills then rewind it.
  DecodeOggToBuffer(*m_BgmStreams[slot], first.data(), int(first.size()), false);
  buf.Write(0, first.data(), buf.Bytes());
  // StreamPoll does nothing unless the scratch is exactly half the buffer, so it is sized anew
  // with each piece.
  m_BgmScratch[slot].assign(buf.HalfBytes(), 0);
}

void C_SoundPlayer::PlayBgm(int slot) {
  if (!ValidBgm(slot) || !m_BgmBuffers[slot]) return;
  if (m_BgmRunning[slot]) m_BgmBuffers[slot]->Stop();
  StopStreamThread(slot);
  m_BgmBuffers[slot]->Play();
  StartStreamThread(slot);
  g_BgmPlaying = true;
}

// Ends the sound and its refill but keeps the buffer, stream and image until the slot is released
// or reopened. The name and the playing flag are cleared only for the current slot.
void C_SoundPlayer::StopBgm(int slot) {
  if (!ValidBgm(slot) || !m_BgmBuffers[slot]) return;
  m_BgmBuffers[slot]->Stop();
  StopStreamThread(slot);
  if (slot == g_CurrentBgmSlot) {
    g_CurrentBgmName.clear();
    g_BgmPlaying = false;
  }
}

void C_SoundPlayer::StartStreamThread(int slot) {
  // State 0 waits for the cursor to reach the second half so that the first can be rewritten. The
  // running flag must be up before the refill starts, or the refill would end at its first check.
  m_StreamState[slot] = 0;
  m_BgmRunning[slot] = true;
  if (g_DirectSound && g_DirectSound->IsLoopback()) {
    // Rendered output: the refill follows the sample clock, every 16 ms of sound.
    m_BgmTickers[slot] = g_DirectSound->AddTicker([this, slot] {
      if (!m_BgmBuffers[slot] || !m_BgmRunning[slot]) {
        m_BgmRunning[slot] = false;
        return false;
      }
      StreamPoll(slot);
      return m_BgmRunning[slot].load();
    });
    return;
  }
  // The member must not hold a joinable thread here, since assigning over one terminates the
  // program; PlayBgm ensures this by calling StopStreamThread first.
  m_BgmThreads[slot] = std::thread(&C_SoundPlayer::StreamThreadProc, this, slot);
}

void C_SoundPlayer::StopStreamThread(int slot) {
  if (!ValidBgm(slot)) return;
  {
    // The flag changes under the lock the refill waits with. Otherwise the notification could fall
    // between the refill's test of the flag and its sleep, and the join would last until the wait
    // timed out.
    std::lock_guard<std::mutex> guard(m_WakeLock[slot]);
    m_BgmRunning[slot] = false;
  }
  m_Wake[slot].notify_all();
  // The refill is woken at once, so waiting for it is short; it is never abandoned
  // while it could still touch the slot.
  if (m_BgmThreads[slot].joinable()) m_BgmThreads[slot].join();
  if (m_BgmTickers[slot]) {
    if (g_DirectSound) g_DirectSound->RemoveTicker(m_BgmTickers[slot]);
    m_BgmTickers[slot] = 0;
  }
  m_BgmRunning[slot] = false;
}

void C_SoundPlayer::StreamThreadProc(int slot) {
  // The slot is handed over at the start rather than read from g_CurrentBgmSlot, which
  // the main thread may already have flipped for the next cross-fade.
  if (!m_BgmBuffers[slot]) {
    m_BgmRunning[slot] = false;
    return;
  }
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(m_WakeLock[slot]);
      // This wait is also the polling interval. It gives true only once the running flag is down;
      // a timeout with the flag still up goes on to the next poll.
      if (m_Wake[slot].wait_for(lock, std::chrono::milliseconds(snd::Device::kTickMs), [&] { return !m_BgmRunning[slot]; }))
        break;
    }
    if (!m_BgmBuffers[slot]) break;
    StreamPoll(slot);
    if (!m_BgmRunning[slot]) break;
  }
  m_BgmRunning[slot] = false;
}

// Refills whichever half the cursor is not in, once per pass. With halves of 88200 bytes, a cursor
// at 90000 in state 0 rewrites the first half and sets state 1; once the cursor has wrapped to,
// say, 500, the second half is rewritten and the state returns to 0. Decoding loops, so the piece
// repeats until it is stopped.
void C_SoundPlayer::StreamPoll(int slot) {
  snd::StreamBuffer& buf = *m_BgmBuffers[slot];
  uint32_t half = buf.HalfBytes();
  uint32_t cursor = buf.Cursor();
  std::vector<uint8_t>& scratch = m_BgmScratch[slot];
  if (scratch.size() != half) return;
  if (m_StreamState[slot] == 0 && cursor >= half) {
    DecodeOggToBuffer(*m_BgmStreams[slot], scratch.data(), int(half), true);
    if (buf.Write(0, scratch.data(), half)) m_StreamState[slot] = 1;
  } else if (m_StreamState[slot] == 1 && cursor < half) {
    DecodeOggToBuffer(*m_BgmStreams[slot], scratch.data(), int(half), true);
    if (buf.Write(half, scratch.data(), half)) m_StreamState[slot] = 0;
  }
}

// --- effects and voices -------------------------------------------------------------

void C_SoundPlayer::FreeSeData(int slot) {
  if (!ValidSe(slot) || !m_SeImages[slot]) return;
  m_SeImages[slot].reset();
  m_SeImageSize[slot] = 0;
  m_SeReadPos[slot] = 0;
}

bool C_SoundPlayer::OpenSeOgg(const char* name, int slot, snd::VorbisStream& stream) {
  if (!ValidSe(slot)) return false;
  FreeSeData(slot);
  // Set before the stream opens, because the effect callbacks find their image and read position
  // through it.
  g_SeOpenSlot = slot;
  if (!ReadImage(name, m_SeImages[slot], m_SeImageSize[slot], m_SeReadPos[slot])) return false;
  if (!stream.Open(m_SeImages[slot].get(), kSeIo)) {
    FreeSeData(slot);
    return false;
  }
  return true;
}

void C_SoundPlayer::LoadSe(int slot, const char* path) {
  if (!ValidSe(slot) || !path) return;
  if (m_SeBuffers[slot]) m_SeBuffers[slot]->Stop();
  const char* ext = FindExtension(path);
  // Only the all-lower-case and all-upper-case spellings are recognised: a name ending in ".Ogg"
  // matches neither kind and loads nothing.
  bool wave = std::strcmp(ext, ".wav") == 0 || std::strcmp(ext, ".WAV") == 0;
  bool ogg = std::strcmp(ext, ".ogg") == 0 || std::strcmp(ext, ".OGG") == 0;
  if (ogg) {
    snd::VorbisStream stream;
    if (!OpenSeOgg(path, slot, stream)) return;
    snd::PcmFormat format;
    format.channels = stream.Channels();
    format.rate = stream.Rate();
    format.bitsPerSample = 16;
    // Whole steps only, and the first step that would reach the limit is dropped.
    std::vector<uint8_t> pcm;
    uint8_t step[kDecodeStep];
    int holes = 0;
    for (;;) {
      long n = stream.Read(step, kDecodeStep);
      // Up to 63 holes in a row are skipped. The 64th, or an error, ends the loop with the samples
      // decoded so far, and good data starts the count again.
      if (n == snd::VorbisStream::kHole && ++holes < 64) continue;
      if (n <= 0 || pcm.size() + size_t(n) >= size_t(kSeDecodeLimit)) break;
      holes = 0;
      pcm.insert(pcm.end(), step, step + n);
    }
    m_SeBuffers[slot].reset();
    // Without an output device the slot stays empty, and the later play, stop and volume calls on
    // it do nothing.
    if (snd::Device* d = SoundDevice()) m_SeBuffers[slot] = snd::Buffer::Create(*d, format, pcm.data(), pcm.size());
    // The compressed image outlives the stream and stays in the slot until FreeSeData, which the
    // next Ogg load there calls.
    stream.Clear();
    return;
  }
  if (!wave) return;  // other kinds of file are not sounds the player takes
  std::vector<uint8_t> bytes;
  if (!ReadGameFile(path, bytes)) return;
  snd::WaveInfo info;
  if (snd::ParseWave(bytes.data(), bytes.size(), info) != snd::WaveError::None) {
    DebugPrintf("SE %s is not a PCM wave file the player takes\n", path);
    return;
  }
  m_SeBuffers[slot].reset();
  if (snd::Device* d = SoundDevice()) m_SeBuffers[slot] = snd::Buffer::Create(*d, info.format, info.data, info.dataBytes);
}

void C_SoundPlayer::RestartSe(int slot) {
  if (!ValidSe(slot) || !m_SeBuffers[slot]) return;
  m_SeBuffers[slot]->Stop();
  m_SeBuffers[slot]->Play(false);
}

void C_SoundPlayer::StopSe(int slot) {
  if (ValidSe(slot) && m_SeBuffers[slot]) m_SeBuffers[slot]->Stop();
}

void C_SoundPlayer::StopAllSe() {
  for (auto& b : m_SeBuffers)
    if (b) b->Stop();
}

void C_SoundPlayer::StopSeRange() {
  // The end is exclusive: first 10 and end 14 stop slots 10 to 13. An unset range, or one of 0 and
  // 0, is empty and stops nothing.
  if (m_VoiceFirst < 0 || m_VoiceEnd < 0 || m_VoiceFirst >= m_VoiceEnd) return;
  for (int slot = m_VoiceFirst; slot < m_VoiceEnd && slot < kSeSlotCount; ++slot)
    if (m_SeBuffers[slot]) m_SeBuffers[slot]->Stop();
}

bool C_SoundPlayer::IsAnySePlaying() const {
  // Only the voice range is looked at, so a sound in an ordinary effect slot does not make this
  // true.
  if (m_VoiceFirst < 0 || m_VoiceEnd < 0 || m_VoiceFirst >= m_VoiceEnd) return false;
  for (int slot = m_VoiceFirst; slot < m_VoiceEnd && slot < kSeSlotCount; ++slot)
    if (m_SeBuffers[slot] && m_SeBuffers[slot]->IsPlaying()) return true;
  return false;
}

namespace {
// Zero selects the system's output; a positive rate selects a loopback output at that rate.
int g_LoopbackRate = 0;
}

// Takes effect when the output is next opened; a device that is already open keeps running as it
// is.
void UseLoopbackSoundOutput(int rate) { g_LoopbackRate = rate > 0 ? rate : 0; }

// Opens nothing by itself: it only allows the next SoundDevice call to do so.
void PlanSoundDevice() {
  if (!g_DirectSound) g_SoundPlanned = true;
}

bool SoundDevicePending() { return g_SoundPlanned && !g_DirectSound; }

// Zero means either that no opening is pending or that the pending one is for the system's output.
int PendingLoopbackRate() { return SoundDevicePending() ? g_LoopbackRate : 0; }

// Without a plan this opens nothing and returns the current device, which may be null, so callers
// have to test the result.
snd::Device* SoundDevice() {
  if (SoundDevicePending()) OpenSoundDevice();
  return g_DirectSound;
}

bool OpenSoundDevice() {
  g_SoundPlanned = false;  // tried once: a machine without output stays silent
  if (g_DirectSound) return true;
  std::unique_ptr<snd::Device> d = g_LoopbackRate ? snd::Device::OpenLoopback(g_LoopbackRate) : snd::Device::OpenDefault();
  if (!d) DebugPrintf("no sound output could be opened; the game runs silent\n");
  // The global pointer owns the device from here on, and the player's destructor deletes it.
  g_DirectSound = d.release();
  return g_DirectSound != nullptr;
}
