// Ogg Vorbis decoding through libvorbisfile, reading from a source the caller owns
// (the sound player keeps whole files in memory and serves them through its own
// read, seek, tell and close functions).
#pragma once
#include <cstddef>
#include <cstdint>

namespace snd {

// The file-style functions the decoder reads through; same meaning as the C library's.
// seek gets SEEK_SET, SEEK_CUR or SEEK_END and returns 0 or -1.
struct VorbisIo {
  size_t (*read)(void* dst, size_t size, size_t count, void* source);
  int (*seek)(void* source, int64_t offset, int whence);
  int (*close)(void* source);
  long (*tell)(void* source);
};

class VorbisStream {
 public:
  // Results of Read besides a byte count.
  static constexpr long kEnd = 0;
  static constexpr long kHole = -1;   // a gap in the data; decoding may go on
  static constexpr long kError = -2;  // the stream cannot be read further

  VorbisStream();
  ~VorbisStream();
  VorbisStream(const VorbisStream&) = delete;
  VorbisStream& operator=(const VorbisStream&) = delete;

  // Opens the stream on the source with no initial bytes. False when it is not Vorbis.
  bool Open(void* source, const VorbisIo& io);
  // Open while the decoder has a data source.
  bool IsOpen() const;
  // Closes the decoder (the source's close function is called).
  void Clear();

  int Channels() const;
  int Rate() const;
  // Decodes up to bytes of 16-bit signed little-endian interleaved samples into dst.
  long Read(void* dst, int bytes);
  // Back to the first sample; false when the stream cannot seek.
  bool SeekStart();

 private:
  struct Impl;
  Impl* impl_;
};

}  // namespace snd
