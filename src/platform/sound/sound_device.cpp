/*
 * Plays PCM through OpenAL sources and, on a loopback device, renders the mix on request. Opening
 * a Device makes its context current, and the sound classes then work on whatever context is
 * current, so a device has to be open first. A Buffer uploads its sound once, a StreamBuffer takes
 * turns with two fixed halves, and a QueuedStream appends blocks of varying length. The two
 * streams take back played buffers only inside their own calls, under lock_, so a stream nobody
 * calls runs dry.
 */
#include "platform/sound/sound_device.h"

#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace snd {
namespace {

ALCdevice* Dev(void* p) { return static_cast<ALCdevice*>(p); }
ALCcontext* Ctx(void* p) { return static_cast<ALCcontext*>(p); }

// Every source plays its channels straight to the matching outputs: a stereo sound
// keeps its left and right apart, and (being upmixed first) a mono one reaches both
// sides at full level, as the system's mixer did, instead of being panned to -3 dB.
bool MakeSource(ALuint& source) {
  // OpenAL keeps an error until it is read, so an old one is cleared here or it would be taken for
  // a failure of alGenSources.
  alGetError();
  alGenSources(1, &source);
  if (alGetError() != AL_NO_ERROR) {
    source = 0;
    return false;
  }
  // The source sits on the listener with no rolloff, so distance cannot change its level.
  alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
  alSource3f(source, AL_POSITION, 0.f, 0.f, 0.f);
  alSourcef(source, AL_ROLLOFF_FACTOR, 0.f);
  if (alIsExtensionPresent("AL_SOFT_direct_channels")) alSourcei(source, AL_DIRECT_CHANNELS_SOFT, AL_TRUE);
  // On failure the source id stays set, and the owner's destructor releases it.
  return alGetError() == AL_NO_ERROR;
}

// Stops a source, lets go of its buffers and deletes it (nothing for 0).
void ReleaseSource(ALuint source) {
  if (!source) return;
  alSourceStop(source);
  alSourcei(source, AL_BUFFER, 0);
  alDeleteSources(1, &source);
}

// Only 8 and 16 bits get this far, because IsPlayable has refused the rest.
ALenum StereoFormat(int bits) { return bits == 8 ? AL_FORMAT_STEREO8 : AL_FORMAT_STEREO16; }

// Copies frames into stereo: two channels as they are, one channel onto both sides.
void ToStereo(const PcmFormat& f, const uint8_t* src, size_t bytes, std::vector<uint8_t>& out) {
  if (f.channels == 2) {
    out.assign(src, src + bytes);
    return;
  }
  // For 16-bit mono, 6 bytes are 3 frames and become 12 bytes, each sample written twice in a row.
  int sample = f.bitsPerSample / 8;
  size_t frames = bytes / size_t(sample);
  out.resize(frames * 2 * size_t(sample));
  uint8_t* d = out.data();
  for (size_t i = 0; i < frames; ++i) {
    std::memcpy(d, src + i * sample, size_t(sample));
    std::memcpy(d + sample, src + i * sample, size_t(sample));
    d += 2 * sample;
  }
}

ALint SourceState(ALuint source) {
  // If the query fails this value stands, and the source counts as not playing.
  ALint state = AL_INITIAL;
  alGetSourcei(source, AL_SOURCE_STATE, &state);
  return state;
}

}  // namespace

// Each 2000 steps down divide the gain by ten: -2000 gives 0.1 and -4000 gives 0.01. At -10000 the
// power would still be 0.00001, so the silent end is cut to a true zero.
float GainFromVolume(int v) {
  if (v <= kVolumeSilent) return 0.f;
  if (v >= kVolumeFull) return 1.f;
  return float(std::pow(10.0, v / 2000.0));
}

// ---------------------------------------------------------------------------------
// Device

std::unique_ptr<Device> Device::OpenDefault() {
  std::unique_ptr<Device> d(new Device);
  ALCdevice* dev = alcOpenDevice(nullptr);
  // No sound card: OpenAL's null backend ("No Output") still mixes in real time, so
  // effects end and music streams as if they were heard.
  if (!dev) dev = alcOpenDevice("No Output");
  if (!dev) return nullptr;
  d->device_ = dev;
  ALCcontext* ctx = alcCreateContext(dev, nullptr);
  if (!ctx || !alcMakeContextCurrent(ctx)) {
    if (ctx) alcDestroyContext(ctx);
    alcCloseDevice(dev);
    // The destructor of d runs on this return and would close the device a second time if the
    // pointer were kept.
    d->device_ = nullptr;
    return nullptr;
  }
  d->context_ = ctx;
  ALCint rate = 44100;
  alcGetIntegerv(dev, ALC_FREQUENCY, 1, &rate);
  d->rate_ = rate > 0 ? rate : 44100;
  // At 44100 Hz a tick is 705.6 frames, cut to 705.
  d->tickFrames_ = std::max(1, d->rate_ * kTickMs / 1000);
  return d;
}

std::unique_ptr<Device> Device::OpenLoopback(int rate) {
  // The extension is asked of the null device because it must be known before a loopback device
  // can be opened.
  if (rate <= 0 || !alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) return nullptr;
  std::unique_ptr<Device> d(new Device);
  ALCdevice* dev = alcLoopbackOpenDeviceSOFT(nullptr);
  if (!dev) return nullptr;
  d->device_ = dev;
  d->loopback_ = true;
  // Float output: no dither and no limiter, so a sound played at full volume at the
  // output rate comes back sample for sample.
  const ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                          ALC_FREQUENCY, rate, ALC_HRTF_SOFT, ALC_FALSE, ALC_OUTPUT_LIMITER_SOFT, ALC_FALSE, 0};
  if (!alcIsRenderFormatSupportedSOFT(dev, rate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT)) {
    alcCloseDevice(dev);
    d->device_ = nullptr;
    return nullptr;
  }
  ALCcontext* ctx = alcCreateContext(dev, attrs);
  if (!ctx || !alcMakeContextCurrent(ctx)) {
    if (ctx) alcDestroyContext(ctx);
    alcCloseDevice(dev);
    d->device_ = nullptr;
    return nullptr;
  }
  d->context_ = ctx;
  d->rate_ = rate;
  // Rates below 63 Hz would give a tick of 0 frames, and RenderFloat divides by this value.
  d->tickFrames_ = std::max(1, rate * kTickMs / 1000);
  return d;
}

// The order matters: a context is taken off the thread before it is destroyed, and a device can be
// closed only once its contexts are gone. Another device's current context is left alone.
Device::~Device() {
  if (context_) {
    if (alcGetCurrentContext() == Ctx(context_)) alcMakeContextCurrent(nullptr);
    alcDestroyContext(Ctx(context_));
  }
  if (device_) alcCloseDevice(Dev(device_));
}

// Cuts the request at tick boundaries, so the tickers run at the same frames however the caller
// sizes its calls. With ticks of 705 frames and 700 already rendered, a request for 10 renders 5,
// runs the tickers, then renders the other 5.
void Device::RenderFloat(float* out, int frames) {
  if (!loopback_ || frames <= 0) return;
  alcMakeContextCurrent(Ctx(context_));
  while (frames > 0) {
    int untilTick = tickFrames_ - int(rendered_ % uint64_t(tickFrames_));
    int n = std::min(frames, untilTick);
    alcRenderSamplesSOFT(Dev(device_), out, n);
    out += size_t(n) * kOutputChannels;
    frames -= n;
    rendered_ += uint64_t(n);
    if (rendered_ % uint64_t(tickFrames_) == 0) RunTickers();
  }
}

// Full scale is 32768, so -1.0 becomes -32768, while 1.0 would become 32768 and is clamped to
// 32767 to fit the type.
void Device::Render(int16_t* out, int frames) {
  if (!loopback_ || frames <= 0) return;
  scratch_.resize(size_t(frames) * kOutputChannels);
  RenderFloat(scratch_.data(), frames);
  for (size_t i = 0; i < scratch_.size(); ++i) {
    float v = std::nearbyint(scratch_[i] * 32768.f);
    out[i] = int16_t(std::clamp(v, -32768.f, 32767.f));
  }
}

int Device::AddTicker(Ticker ticker) {
  // During a tick the new entry goes to the side list, since growing tickers_ could move the
  // function that is running. It first runs at the next tick.
  int id = nextTickerId_++;
  if (nextTickerId_ <= 0) nextTickerId_ = 1;
  (ticking_ ? addedWhileTicking_ : tickers_).emplace_back(id, std::move(ticker));
  return id;
}

// During a tick the entry is only marked with id 0: erasing it would shift the list RunTickers is
// walking and could destroy the very function that made this call.
void Device::RemoveTicker(int id) {
  if (id == 0) return;
  for (auto* list : {&tickers_, &addedWhileTicking_})
    for (auto& t : *list)
      if (t.first == id) t.first = 0;  // swept after the current tick
  if (!ticking_) std::erase_if(tickers_, [](const auto& t) { return t.first == 0; });
}

void Device::RunTickers() {
  ticking_ = true;
  for (size_t i = 0; i < tickers_.size(); ++i) {
    // An earlier ticker of this same tick may have removed this one.
    if (tickers_[i].first == 0) continue;
    if (!tickers_[i].second()) tickers_[i].first = 0;
  }
  ticking_ = false;
  std::erase_if(tickers_, [](const auto& t) { return t.first == 0; });
  // A ticker added and removed within the same tick has id 0 here and is dropped without having
  // run.
  for (auto& t : addedWhileTicking_)
    if (t.first != 0) tickers_.push_back(std::move(t));
  addedWhileTicking_.clear();
}

// ---------------------------------------------------------------------------------
// Buffer

std::unique_ptr<Buffer> Buffer::Create(Device&, const PcmFormat& format, const void* pcm, size_t bytes) {
  if (!format.IsPlayable() || !pcm) return nullptr;
  // A trailing part of a frame is dropped: 10 bytes of 16-bit stereo become 8.
  bytes -= bytes % size_t(format.BlockAlign());
  // Mono data doubles in ToStereo, and twice this limit still fits the signed size alBufferData
  // takes.
  if (bytes == 0 || bytes > 0x3FFFFFFF) return nullptr;
  std::unique_ptr<Buffer> b(new Buffer);
  b->format_ = format;
  b->bytes_ = bytes;
  // From here on a plain return is enough, because the destructor of b releases whatever has been
  // made.
  if (!MakeSource(b->source_)) return nullptr;
  alGenBuffers(1, &b->buffer_);
  if (alGetError() != AL_NO_ERROR) {
    b->buffer_ = 0;
    return nullptr;
  }
  std::vector<uint8_t> stereo;
  ToStereo(format, static_cast<const uint8_t*>(pcm), bytes, stereo);
  alBufferData(b->buffer_, StereoFormat(format.bitsPerSample), stereo.data(), ALsizei(stereo.size()), format.rate);
  if (alGetError() != AL_NO_ERROR) return nullptr;
  alSourcei(b->source_, AL_BUFFER, ALint(b->buffer_));
  if (alGetError() != AL_NO_ERROR) return nullptr;
  return b;
}

Buffer::~Buffer() {
  // The source goes first, because OpenAL refuses to delete a buffer that is still attached to
  // one.
  ReleaseSource(source_);
  if (buffer_) alDeleteBuffers(1, &buffer_);
}

void Buffer::SetVolume(int v) {
  volume_ = std::clamp(v, kVolumeSilent, kVolumeFull);
  alSourcef(source_, AL_GAIN, GainFromVolume(volume_));
}

void Buffer::Play(bool loop) {
  alSourcei(source_, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
  // A second play of a playing source would rewind it; the engine expects it to go on.
  if (SourceState(source_) != AL_PLAYING) alSourcePlay(source_);
}

// Pausing keeps the offset, from which alSourcePlay resumes; alSourceStop would lose it.
void Buffer::Stop() { alSourcePause(source_); }

bool Buffer::IsPlaying() const { return SourceState(source_) == AL_PLAYING; }

uint32_t Buffer::Position() const {
  ALint frame = 0;
  alGetSourcei(source_, AL_SAMPLE_OFFSET, &frame);
  // The upload is stereo but has as many frames as the original, so the frame offset is scaled by
  // the buffer's own frame size. Frame 100 of 16-bit mono is byte 200, although the upload holds
  // 400 bytes up to there.
  return uint32_t(std::max(frame, 0)) * uint32_t(format_.BlockAlign());
}

// ---------------------------------------------------------------------------------
// StreamBuffer

std::unique_ptr<StreamBuffer> StreamBuffer::Create(Device&, const PcmFormat& format, uint32_t wantedBytes) {
  if (!format.IsPlayable()) return nullptr;
  uint32_t align = uint32_t(format.BlockAlign());
  // Dividing before multiplying rounds down to whole frames: 176403 bytes of 16-bit stereo give
  // halves of 88200. A request too small for one frame per half gives 0 and is refused.
  uint32_t half = wantedBytes / 2 / align * align;
  if (half == 0) return nullptr;
  std::unique_ptr<StreamBuffer> s(new StreamBuffer);
  s->format_ = format;
  s->halfBytes_ = half;
  // Starts as silence, which for unsigned 8-bit samples is the midpoint 0x80.
  s->memory_.assign(size_t(half) * 2, format.bitsPerSample == 8 ? 0x80 : 0);
  if (!MakeSource(s->source_)) return nullptr;
  alGenBuffers(2, s->buffers_);
  if (alGetError() != AL_NO_ERROR) {
    s->buffers_[0] = s->buffers_[1] = 0;
    return nullptr;
  }
  return s;
}

StreamBuffer::~StreamBuffer() {
  ReleaseSource(source_);
  // Both buffers are made by one call, so testing the first is enough.
  if (buffers_[0]) alDeleteBuffers(2, buffers_);
}

// Needs lock_ held and the half off the queue, since OpenAL will not refill a queued buffer. The
// halves alternate, so while fewer than two are queued, nextHalf_ is one that is free.
void StreamBuffer::Enqueue(int half) {
  ToStereo(format_, memory_.data() + size_t(half) * halfBytes_, halfBytes_, upload_);
  ALuint b = buffers_[half];
  alBufferData(b, StereoFormat(format_.bitsPerSample), upload_.data(), ALsizei(upload_.size()), format_.rate);
  alSourceQueueBuffers(source_, 1, &b);
  queued_.push_back(half);
  fresh_[half] = false;
  nextHalf_ = half ^ 1;
}

// Runs with lock_ held by Write, Play or Cursor. Buffers leave the source in the order they were
// queued, so dropping the front of queued_ keeps both lists in step.
void StreamBuffer::Service() {
  ALint processed = 0;
  alGetSourcei(source_, AL_BUFFERS_PROCESSED, &processed);
  while (processed-- > 0 && !queued_.empty()) {
    ALuint b = 0;
    alSourceUnqueueBuffers(source_, 1, &b);
    queued_.pop_front();
  }
  // Starved (the writer fell behind by a whole half): play on from memory, as a
  // looping buffer would have replayed what it still held.
  if (playing_ && SourceState(source_) == AL_STOPPED) {
    while (queued_.size() < 2) Enqueue(nextHalf_);
    alSourcePlay(source_);
  }
}

bool StreamBuffer::Write(uint32_t offset, const void* data, uint32_t bytes) {
  std::lock_guard<std::mutex> guard(lock_);
  // Testing offset against Bytes() first keeps the subtraction from wrapping below zero.
  if (!data || offset % halfBytes_ != 0 || bytes % halfBytes_ != 0 || offset > Bytes() || bytes > Bytes() - offset)
    return false;
  std::memcpy(memory_.data() + offset, data, bytes);
  // Comes after the copy, so a restart after starving plays the new data, and before the search
  // below, so a half that has been played no longer counts as queued.
  Service();
  int first = int(offset / halfBytes_), count = int(bytes / halfBytes_);
  for (int i = 0; i < count; ++i) fresh_[first + i] = true;
  for (int i = 0; i < count; ++i) {
    int half = first + i;
    bool isQueued = std::find(queued_.begin(), queued_.end(), half) != queued_.end();
    if (!isQueued && half == nextHalf_ && queued_.size() < 2) Enqueue(half);
  }
  return true;
}

void StreamBuffer::SetVolume(int v) {
  std::lock_guard<std::mutex> guard(lock_);
  volume_ = std::clamp(v, kVolumeSilent, kVolumeFull);
  alSourcef(source_, AL_GAIN, GainFromVolume(volume_));
}

void StreamBuffer::Play() {
  std::lock_guard<std::mutex> guard(lock_);
  Service();
  // A half the writer has not refilled since it was played waits for its refill;
  // only a buffer that was never queued starts with whatever memory holds.
  if (queued_.empty()) {
    // Enqueue flips nextHalf_, so these two calls queue both halves, beginning with the one that
    // is due.
    Enqueue(nextHalf_);
    Enqueue(nextHalf_);
  }
  while (queued_.size() < 2 && fresh_[nextHalf_]) Enqueue(nextHalf_);
  playing_ = true;
  if (SourceState(source_) != AL_PLAYING) alSourcePlay(source_);
}

void StreamBuffer::Stop() {
  std::lock_guard<std::mutex> guard(lock_);
  // With this cleared, Service leaves the source stopped.
  playing_ = false;
  alSourcePause(source_);
}

bool StreamBuffer::IsPlaying() const {
  // Playing from Play to Stop, as a looping buffer is, even while a starved queue waits
  // for its restart.
  std::lock_guard<std::mutex> guard(lock_);
  return playing_;
}

uint32_t StreamBuffer::Cursor() {
  std::lock_guard<std::mutex> guard(lock_);
  Service();
  if (queued_.empty()) return uint32_t(nextHalf_) * halfBytes_;
  ALint frame = 0;
  alGetSourcei(source_, AL_SAMPLE_OFFSET, &frame);
  uint32_t align = uint32_t(format_.BlockAlign());
  uint32_t halfFrames = halfBytes_ / align;
  // OpenAL counts the offset from the start of the front buffer. With halves of 22050 frames, half
  // 1 in front and offset 100, the position is frame 22150. If the front half has ended since
  // Service ran, an offset of 22060 gives 44110, which wraps to frame 10 of half 0.
  uint32_t pos = (uint32_t(queued_.front()) * halfFrames + uint32_t(std::max(frame, 0))) % (2 * halfFrames);
  return pos * align;
}

// ---------------------------------------------------------------------------------
// QueuedStream

std::unique_ptr<QueuedStream> QueuedStream::Create(Device&, int rate) {
  if (rate <= 0 || rate > 384000) return nullptr;
  std::unique_ptr<QueuedStream> q(new QueuedStream);
  q->rate_ = rate;
  if (!MakeSource(q->source_)) return nullptr;
  return q;
}

QueuedStream::~QueuedStream() {
  ReleaseSource(source_);
  for (auto& b : blocks_) alDeleteBuffers(1, &b.first);
  if (!spare_.empty()) alDeleteBuffers(ALsizei(spare_.size()), spare_.data());
}

// Needs lock_ held. Played buffers go to spare_ for Write to fill again, so a long stream does not
// keep making new ones.
void QueuedStream::Reclaim() {
  ALint processed = 0;
  alGetSourcei(source_, AL_BUFFERS_PROCESSED, &processed);
  while (processed-- > 0 && !blocks_.empty()) {
    ALuint b = 0;
    alSourceUnqueueBuffers(source_, 1, &b);
    blocks_.pop_front();
    spare_.push_back(b);
  }
}

bool QueuedStream::Write(const int16_t* frames, int count) {
  // An empty write succeeds even without data; a negative count, or missing data for a positive
  // one, fails.
  if (!frames || count <= 0) return count == 0;
  std::lock_guard<std::mutex> guard(lock_);
  Reclaim();
  alGetError();
  ALuint b = 0;
  if (!spare_.empty()) {
    b = spare_.back();
    spare_.pop_back();
  } else {
    alGenBuffers(1, &b);
    if (alGetError() != AL_NO_ERROR) return false;
  }
  // A frame of 16-bit stereo is 4 bytes.
  alBufferData(b, AL_FORMAT_STEREO16, frames, ALsizei(count) * 4, rate_);
  alSourceQueueBuffers(source_, 1, &b);
  if (alGetError() != AL_NO_ERROR) {
    // The buffer is in neither blocks_ nor spare_ at this point, so nothing else would delete it.
    alDeleteBuffers(1, &b);
    return false;
  }
  blocks_.emplace_back(b, count);
  // Ran dry while it was meant to play: go on with the new block.
  if (playing_ && SourceState(source_) != AL_PLAYING) alSourcePlay(source_);
  return true;
}

void QueuedStream::SetVolume(int v) {
  std::lock_guard<std::mutex> guard(lock_);
  alSourcef(source_, AL_GAIN, GainFromVolume(std::clamp(v, kVolumeSilent, kVolumeFull)));
}

void QueuedStream::Play() {
  std::lock_guard<std::mutex> guard(lock_);
  playing_ = true;
  // With nothing queued only the wish to play is recorded, and the next Write starts the source.
  if (!blocks_.empty() && SourceState(source_) != AL_PLAYING) alSourcePlay(source_);
}

void QueuedStream::Stop() {
  std::lock_guard<std::mutex> guard(lock_);
  playing_ = false;
  alSourcePause(source_);
}

int64_t QueuedStream::QueuedFrames() {
  std::lock_guard<std::mutex> guard(lock_);
  Reclaim();
  int64_t n = 0;
  for (auto& b : blocks_) n += b.second;
  ALint offset = 0;
  alGetSourcei(source_, AL_SAMPLE_OFFSET, &offset);
  // The offset counts from the oldest block still queued, which is why Reclaim runs first. Two
  // blocks of 1000 frames with 300 heard leave 1700.
  return std::max<int64_t>(0, n - offset);
}

}  // namespace snd
