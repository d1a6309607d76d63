// The shape of a block of PCM sound, as the wave files and the Vorbis decoder give it.
#pragma once
#include <cstdint>

namespace snd {

struct PcmFormat {
  int channels = 2;          // 1 or 2
  int rate = 44100;          // frames per second
  int bitsPerSample = 16;    // 8 (unsigned) or 16 (signed little-endian)

  int BlockAlign() const { return channels * bitsPerSample / 8; }
  int BytesPerSecond() const { return BlockAlign() * rate; }
  // The formats the mixer takes; anything else is refused when a buffer is made.
  bool IsPlayable() const {
    return (channels == 1 || channels == 2) && (bitsPerSample == 8 || bitsPerSample == 16) && rate > 0 &&
           rate <= 384000;
  }
};

}  // namespace snd
