// RIFF wave files: a bounds-checked reader for sounds from game data, and a writer
// for rendered output (the headless harness records what the game played).
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/sound/pcm_format.h"

namespace snd {

enum class WaveError {
  None,
  NoRiff,         // no "RIFF" chunk of form "WAVE"
  NoFormat,       // no "fmt " chunk, or one too short to hold the format
  NoData,         // no "data" chunk after the format
  ShortData,      // the data chunk claims more bytes than the file holds
  Unsupported,    // not 8-bit or 16-bit PCM in one or two channels
};

struct WaveInfo {
  PcmFormat format;
  uint16_t formatTag = 0;        // 1 PCM, 0xFFFE extensible (with PCM inside)
  const uint8_t* data = nullptr; // points into the parsed bytes
  size_t dataBytes = 0;          // whole frames only
};

// Parses a wave file held in memory. Chunks it does not know are skipped, odd chunk
// sizes are padded to even, and nothing is read outside [bytes, bytes + size).
// As the system's wave reader did, "data" is searched after "fmt ".
WaveError ParseWave(const uint8_t* bytes, size_t size, WaveInfo& out);

// Writes a complete PCM wave file. False when the file cannot be written.
bool WriteWaveFile(const std::string& path, const PcmFormat& format, const void* data, size_t bytes);

// Writes a wave file piece by piece; the sizes in the header are filled in by Close
// (and by the destructor), so a run that stops early still leaves a valid file.
class WaveFileWriter {
 public:
  WaveFileWriter() = default;
  ~WaveFileWriter();
  WaveFileWriter(const WaveFileWriter&) = delete;
  WaveFileWriter& operator=(const WaveFileWriter&) = delete;

  bool Open(const std::string& path, const PcmFormat& format);
  bool Append(const void* data, size_t bytes);
  bool Close();
  bool IsOpen() const { return file_ != nullptr; }
  uint64_t DataBytes() const { return dataBytes_; }

 private:
  std::FILE* file_ = nullptr;
  PcmFormat format_;
  uint64_t dataBytes_ = 0;
  bool ok_ = true;
};

}  // namespace snd
