// A movie file played against a clock: its pictures are decoded, each handed over in
// memory when its time stamp comes due, as the texture's words made from padded
// blue-green-red rows (see movie_pixels.h), and its sound track plays through the sound
// output at full volume.
//
// Two ways to decode:
// - on a thread of the movie's own (the game): frames are decoded ahead and handed over
//   as their time comes; the owner takes the newest one once a frame.
// - on the caller's thread (headless runs): Pump decodes what the clock has made due,
//   and the sound up to a little ahead of it, so a run whose clock advances by fixed
//   steps sees the same frames and renders the same sound every time.
// Positions are seconds from the movie's first time stamp.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace snd {
class Device;
}

namespace movie {

struct StreamOptions {
  snd::Device* sound = nullptr;       // where the sound track plays; null: not heard
  bool decodeOnCaller = false;        // Pump decodes; no thread of its own
  std::function<uint32_t()> clock;    // milliseconds; empty: sys::NowMs
};

class Stream {
 public:
  // Opens and starts the movie: the first picture is decoded before this returns, and
  // the clock starts then. Null, with the reason in *error, when the file cannot be read
  // or holds no picture a decoder knows.
  static std::unique_ptr<Stream> Open(const std::string& path, const StreamOptions& options, std::string* error);
  ~Stream();  // stops the decoder and the sound
  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;

  int Width() const;
  int Height() const;
  bool HasSound() const;
  // The movie's length in seconds: the file's own, or (when the file does not say) the
  // end of its last picture or sound once decoding has reached it.
  double StopTime() const;
  // Seconds since the start, never beyond the stop time; the stop time itself once every
  // picture and sound has been played, so a file whose stated length is longer than
  // what it holds still ends.
  double Position() const;
  // Decoding on the caller's thread: decodes up to now. Does nothing otherwise.
  void Pump();
  // The newest picture handed over since the last call: width x height words
  // 0xFFRRGGBB, bottom row first, rows width words apart (see movie_pixels.h). The vector
  // is swapped with the stream's own, so passing the last one back saves allocations.
  // False when none is new.
  bool TakeFrame(std::vector<uint32_t>& xrgb);
  // Pictures handed over since the start.
  uint64_t FramesHanded() const;
  // Wakes the decoder's thread to look at the clock again: for a clock that jumps
  // ahead of the wall clock (a benchmark taking pictures as fast as they come), which
  // the decoder's waits, measured against the wall clock, would otherwise lag behind.
  void Nudge();
  // Decoding on threads of its own: waits until a picture is due to be taken (or none
  // will come), at most maxMs; for an owner that takes pictures as they come rather than
  // once a frame. Returns at once when decoding on the caller's thread.
  void WaitForPicture(int maxMs);

  struct Impl;

 private:
  Stream() = default;
  std::unique_ptr<Impl> impl_;
};

// Threads a movie's decoder is given: a quarter of the cores, from one to four. A
// picture of a game's movie decodes in a few milliseconds on one; more slice threads
// gain little and each adds a hand-over a picture, which on a busy machine (the game's
// own drawing, sound and the colour conversion run beside it) costs more than it saves.
int DecoderThreads();

// The process's choice for new movies: true makes them decode on the caller's thread.
void SetDecodeOnCaller(bool on);
bool DecodeOnCaller();

}  // namespace movie
