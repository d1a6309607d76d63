// Sound output on OpenAL Soft. Volumes are hundredths of a decibel as the engine
// counts them (0 full, -10000 silent); buffers can loop, stop with their position
// kept and resume, and report their play position in bytes of their own format.
//
// Two kinds of device:
// - Device::OpenDefault: the system's output, mixed in real time by OpenAL's own
//   thread (with ALSOFT_DRIVERS=null it runs headless on the null backend).
// - Device::OpenLoopback: nothing is heard; Render produces the mix on demand at a
//   fixed rate, stereo. Tickers registered on it run after every kTickMs of rendered
//   sound, so work that would follow the wall clock (the music refill) can follow the
//   sample clock instead and the output is the same on every run.
// Buffers are made on the device opened last; keep one device open at a time.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/sound/pcm_format.h"

namespace snd {

constexpr int kVolumeSilent = -10000;  // hundredths of a decibel
constexpr int kVolumeFull = 0;

// Linear gain of a volume in hundredths of a decibel: 10^(v/2000), 0 at kVolumeSilent.
float GainFromVolume(int hundredthsDb);

class Device {
 public:
  static constexpr int kOutputChannels = 2;
  static constexpr int kTickMs = 16;
  // Called on the rendering thread; returning false removes the ticker.
  using Ticker = std::function<bool()>;

  // Null when no device or context can be made.
  static std::unique_ptr<Device> OpenDefault();
  static std::unique_ptr<Device> OpenLoopback(int rate = 44100);
  ~Device();
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;

  bool IsLoopback() const { return loopback_; }
  int Rate() const { return rate_; }
  // Frames rendered so far (loopback only).
  uint64_t RenderedFrames() const { return rendered_; }
  // Loopback only, before anything is rendered: counts frames of silence as rendered
  // already, so a device opened part-way through a recording keeps the tick beat (and
  // so the samples) of one that was open from its start.
  void StartClockAt(uint64_t frames) {
    if (loopback_ && rendered_ == 0) rendered_ = frames;
  }

  // Loopback only: renders frames of interleaved stereo output, running the tickers at
  // every tick boundary of the sample clock. 16-bit output is rounded and clamped.
  void Render(int16_t* out, int frames);
  void RenderFloat(float* out, int frames);

  // Tickers run only on a loopback device. The id is never 0.
  int AddTicker(Ticker ticker);
  void RemoveTicker(int id);
  int TickFrames() const { return tickFrames_; }

 private:
  Device() = default;
  void RunTickers();

  void* device_ = nullptr;   // ALCdevice
  void* context_ = nullptr;  // ALCcontext
  bool loopback_ = false;
  int rate_ = 44100;
  int tickFrames_ = 705;
  uint64_t rendered_ = 0;
  std::vector<std::pair<int, Ticker>> tickers_;
  std::vector<std::pair<int, Ticker>> addedWhileTicking_;
  bool ticking_ = false;
  int nextTickerId_ = 1;
  std::vector<float> scratch_;
};

// A sound held whole (an effect or a voice).
class Buffer {
 public:
  // Null when the format is not playable, the data is empty or the mixer refuses it.
  static std::unique_ptr<Buffer> Create(Device& device, const PcmFormat& format, const void* pcm, size_t bytes);
  ~Buffer();
  Buffer(const Buffer&) = delete;
  Buffer& operator=(const Buffer&) = delete;

  void SetVolume(int hundredthsDb);
  int Volume() const { return volume_; }
  // Plays from the current position (the start after a natural end); a playing buffer
  // only takes the new looping flag.
  void Play(bool loop);
  // Stops, keeping the position.
  void Stop();
  // False once a one-shot has reached its end.
  bool IsPlaying() const;
  // Play position in bytes of the buffer's own format.
  uint32_t Position() const;
  const PcmFormat& Format() const { return format_; }
  size_t Bytes() const { return bytes_; }

 private:
  Buffer() = default;
  unsigned source_ = 0, buffer_ = 0;
  PcmFormat format_;
  size_t bytes_ = 0;
  int volume_ = 0;
};

// The music stream: a looping buffer of two halves. The writer refills the half the
// play cursor has just left while the other one plays. Each half is a whole number of
// frames, so a refill never starts in the middle of a frame.
class StreamBuffer {
 public:
  // wantedBytes (normally one second) is rounded down to two halves of whole frames.
  static std::unique_ptr<StreamBuffer> Create(Device& device, const PcmFormat& format, uint32_t wantedBytes);
  ~StreamBuffer();
  StreamBuffer(const StreamBuffer&) = delete;
  StreamBuffer& operator=(const StreamBuffer&) = delete;

  uint32_t Bytes() const { return halfBytes_ * 2; }
  uint32_t HalfBytes() const { return halfBytes_; }
  const PcmFormat& Format() const { return format_; }

  // Writes whole halves: offset is 0 or HalfBytes(), bytes a multiple of HalfBytes()
  // that stays inside the buffer. False otherwise.
  bool Write(uint32_t offset, const void* data, uint32_t bytes);
  void SetVolume(int hundredthsDb);
  int Volume() const { return volume_; }
  // Plays looping from the current position.
  void Play();
  // Stops, keeping the position.
  void Stop();
  bool IsPlaying() const;
  // Play cursor in bytes, 0 .. Bytes() - 1, as if the halves were one looping buffer.
  uint32_t Cursor();

 private:
  StreamBuffer() = default;
  void Service();           // takes back played halves; restarts after a starved stop
  void Enqueue(int half);   // hands one half from memory to the mixer
  mutable std::mutex lock_;
  unsigned source_ = 0, buffers_[2] = {0, 0};
  PcmFormat format_;
  uint32_t halfBytes_ = 0;
  std::vector<uint8_t> memory_;   // both halves, in the stream's own format
  std::vector<uint8_t> upload_;   // one half as the mixer takes it
  std::deque<int> queued_;        // halves queued on the source, front playing
  int nextHalf_ = 0;              // the half that follows the last queued one
  bool fresh_[2] = {false, false}; // written since it was last queued
  bool playing_ = false;
  int volume_ = 0;
};

// A sound that arrives while it plays (a movie's sound track): blocks of 16-bit stereo
// are queued behind what is playing, in the order written, and each block is let go
// once it has been heard. Written from one thread (the movie's decoder), controlled from
// another; every call is safe from either. A queue that ran dry starts again by itself
// when more arrives, so a late block is a gap rather than the end.
class QueuedStream {
 public:
  static std::unique_ptr<QueuedStream> Create(Device& device, int rate);
  ~QueuedStream();
  QueuedStream(const QueuedStream&) = delete;
  QueuedStream& operator=(const QueuedStream&) = delete;

  int Rate() const { return rate_; }
  // Appends frames of interleaved stereo. False when the mixer refused the block.
  bool Write(const int16_t* frames, int count);
  void SetVolume(int hundredthsDb);
  void Play();
  void Stop();  // keeps what is queued
  // Frames written and not yet heard.
  int64_t QueuedFrames();

 private:
  QueuedStream() = default;
  void Reclaim();  // lets go of the blocks heard
  std::mutex lock_;
  unsigned source_ = 0;
  int rate_ = 44100;
  std::deque<std::pair<unsigned, int>> blocks_;  // AL buffer, frames; front playing
  std::vector<unsigned> spare_;
  bool playing_ = false;
};

}  // namespace snd
