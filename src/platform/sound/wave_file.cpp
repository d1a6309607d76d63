#include "platform/sound/wave_file.h"

#include <cstring>

#include "platform/open_log.h"

namespace snd {
namespace {

uint16_t Get16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t Get32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
void Put16(uint8_t* p, uint32_t v) { p[0] = uint8_t(v); p[1] = uint8_t(v >> 8); }
void Put32(uint8_t* p, uint32_t v) { Put16(p, v); Put16(p + 2, v >> 16); }

// A chunk found by Find: its body is [body, body + size) and lies inside the parent.
struct Chunk {
  size_t body = 0;
  size_t size = 0;      // as far as the parent holds it
  uint32_t claimed = 0; // the size the header says
};

// Walks the chunks in [begin, end) from the first one and returns the first with the id.
// A chunk whose header does not fit ends the walk; a body that runs past the end is
// cut to it (the caller decides whether that is acceptable).
bool Find(const uint8_t* bytes, size_t begin, size_t end, const char* id, Chunk& out) {
  size_t pos = begin;
  while (pos < end && end - pos >= 8) {
    const uint8_t* h = bytes + pos;
    uint32_t claimed = Get32(h + 4);
    size_t body = pos + 8;
    size_t avail = end - body;
    if (std::memcmp(h, id, 4) == 0) {
      out.body = body;
      out.claimed = claimed;
      out.size = claimed < avail ? claimed : avail;
      return true;
    }
    // Odd sizes are padded to keep the next chunk on an even offset.
    uint64_t next = uint64_t(body) + claimed + (claimed & 1);
    if (next > end) return false;
    pos = size_t(next);
  }
  return false;
}

// KSDATAFORMAT_SUBTYPE_PCM: 00000001-0000-0010-8000-00aa00389b71, as stored in the file.
const uint8_t kPcmSubFormat[16] = {0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                   0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

}  // namespace

WaveError ParseWave(const uint8_t* bytes, size_t size, WaveInfo& out) {
  out = WaveInfo{};
  if (!bytes) return WaveError::NoRiff;
  // The RIFF chunk of form WAVE, among the top-level chunks.
  size_t pos = 0;
  size_t riffBegin = 0, riffEnd = 0;
  bool found = false;
  while (pos < size && size - pos >= 12) {
    Chunk riff;
    if (!Find(bytes, pos, size, "RIFF", riff)) break;
    if (riff.size >= 4 && std::memcmp(bytes + riff.body, "WAVE", 4) == 0) {
      // Writers that stream often leave the RIFF size too large; the file's end bounds it.
      riffBegin = riff.body + 4;
      riffEnd = riff.body + riff.size;
      found = true;
      break;
    }
    uint64_t next = uint64_t(riff.body) + riff.claimed + (riff.claimed & 1);
    if (next > size) break;
    pos = size_t(next);
  }
  if (!found) return WaveError::NoRiff;

  Chunk fmt;
  if (!Find(bytes, riffBegin, riffEnd, "fmt ", fmt) || fmt.size < 16 || fmt.claimed < 16) return WaveError::NoFormat;
  const uint8_t* f = bytes + fmt.body;
  uint16_t tag = Get16(f);
  int channels = Get16(f + 2);
  uint32_t rate = Get32(f + 4);
  int blockAlign = Get16(f + 12);
  int bits = Get16(f + 14);
  if (tag == 0xFFFE) {
    // Extensible: cbSize, valid bits, channel mask, sub-format GUID.
    if (fmt.size < 40 || Get16(f + 16) < 22 || std::memcmp(f + 24, kPcmSubFormat, 16) != 0) return WaveError::Unsupported;
  } else if (tag != 1) {
    return WaveError::Unsupported;
  }
  PcmFormat pf;
  pf.channels = channels;
  pf.rate = rate > 384000 ? 0 : int(rate);
  pf.bitsPerSample = bits;
  if (!pf.IsPlayable() || blockAlign != pf.BlockAlign()) return WaveError::Unsupported;

  // "data" is looked for after the format chunk, as the system's reader did.
  uint64_t afterFmt = uint64_t(fmt.body) + fmt.claimed + (fmt.claimed & 1);
  if (afterFmt > riffEnd) return WaveError::NoData;
  Chunk data;
  if (!Find(bytes, size_t(afterFmt), riffEnd, "data", data)) return WaveError::NoData;
  if (data.size < data.claimed) return WaveError::ShortData;

  out.format = pf;
  out.formatTag = tag;
  out.data = bytes + data.body;
  out.dataBytes = data.size - data.size % size_t(blockAlign);
  return WaveError::None;
}

namespace {
void MakeHeader(uint8_t h[44], const PcmFormat& format, uint64_t dataBytes) {
  uint32_t data32 = dataBytes > 0xFFFFFFFFull - 36 ? 0xFFFFFFFFu - 36 : uint32_t(dataBytes);
  std::memcpy(h, "RIFF", 4);
  Put32(h + 4, 36 + data32 + (data32 & 1));
  std::memcpy(h + 8, "WAVEfmt ", 8);
  Put32(h + 16, 16);
  Put16(h + 20, 1);
  Put16(h + 22, uint32_t(format.channels));
  Put32(h + 24, uint32_t(format.rate));
  Put32(h + 28, uint32_t(format.BytesPerSecond()));
  Put16(h + 32, uint32_t(format.BlockAlign()));
  Put16(h + 34, uint32_t(format.bitsPerSample));
  std::memcpy(h + 36, "data", 4);
  Put32(h + 40, data32);
}
}  // namespace

bool WriteWaveFile(const std::string& path, const PcmFormat& format, const void* data, size_t bytes) {
  WaveFileWriter w;
  return w.Open(path, format) && w.Append(data, bytes) && w.Close();
}

WaveFileWriter::~WaveFileWriter() { Close(); }

bool WaveFileWriter::Open(const std::string& path, const PcmFormat& format) {
  Close();
  sys::NoteOpen(path, sys::OpenUse::Write);
  file_ = std::fopen(path.c_str(), "wb");
  if (!file_) return false;
  dataBytes_ = 0;
  ok_ = true;
  uint8_t h[44];
  MakeHeader(h, format, 0);
  ok_ = std::fwrite(h, 1, sizeof h, file_) == sizeof h;
  // Kept for the header rewrite at Close.
  format_ = format;
  return ok_;
}

bool WaveFileWriter::Append(const void* data, size_t bytes) {
  if (!file_) return false;
  if (bytes && std::fwrite(data, 1, bytes, file_) != bytes) ok_ = false;
  dataBytes_ += bytes;
  return ok_;
}

bool WaveFileWriter::Close() {
  if (!file_) return false;
  if (dataBytes_ & 1) ok_ = ok_ && std::fputc(0, file_) != EOF;  // pad byte of an odd data chunk
  uint8_t h[44];
  MakeHeader(h, format_, dataBytes_);
  ok_ = ok_ && std::fseek(file_, 0, SEEK_SET) == 0 && std::fwrite(h, 1, sizeof h, file_) == sizeof h;
  ok_ = (std::fclose(file_) == 0) && ok_;
  file_ = nullptr;
  return ok_;
}

}  // namespace snd
