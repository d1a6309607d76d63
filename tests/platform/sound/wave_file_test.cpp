/*
 * Feeds RIFF/WAVE bytes to the parser and checks the format, the sample range or the error it
 * reports. Hand-made files come from a small chunk builder that can also state false sizes, and
 * one of them is cut at each possible length to check the bounds. Files made by sox and ffmpeg are
 * then parsed and compared with the raw samples sox extracts from them. Finally the writers are
 * tested in the other direction, through both the parser and sox. The parsed data points into the
 * caller's bytes, so the file vector has to outlive its use.
 */
#include "platform/sound/wave_file.h"

#include <gtest/gtest.h>

#include <cstring>

#include "support/sound_fixtures.h"

namespace {

using snd::ParseWave;
using snd::WaveError;
using snd::WaveInfo;
using soundtest::ReadBytes;
using soundtest::Shell;

// Builds RIFF files chunk by chunk; sizes may be given wrong on purpose.
struct Riff {
  // Holds the chunks alone; File puts the twelve-byte RIFF header in front of a copy, so the
  // builder itself stays unchanged.
  std::vector<uint8_t> body;
  // RIFF numbers are little-endian, low byte first: 0x12345678 is stored as 78 56 34 12. Shifting
  // gives this order whatever the host's own byte order is.
  static void Put32(std::vector<uint8_t>& v, uint32_t x) {
    for (int i = 0; i < 4; ++i) v.push_back(uint8_t(x >> (8 * i)));
  }
  static void Put16(std::vector<uint8_t>& v, uint32_t x) {
    v.push_back(uint8_t(x));
    v.push_back(uint8_t(x >> 8));
  }
  // A negative claimed size means the true one. The pad byte follows the real data length and is
  // not counted in the size field: three bytes of data state 3 and take up 4. Returning the
  // builder lets calls be chained, and the chunks stand in the file in call order.
  Riff& Chunk(const char* id, const std::vector<uint8_t>& data, int64_t claimed = -1, bool pad = true) {
    body.insert(body.end(), id, id + 4);
    Put32(body, uint32_t(claimed < 0 ? data.size() : uint64_t(claimed)));
    body.insert(body.end(), data.begin(), data.end());
    if (pad && data.size() % 2) body.push_back(0);
    return *this;
  }
  // Builds the 16 bytes of a basic format chunk. The block size defaults to channels * bits / 8,
  // so 16-bit stereo gives 4, and the byte rate follows from it: 44100 * 4 = 176400. An explicit
  // block size lets a test make the fields disagree.
  static std::vector<uint8_t> Fmt(int tag, int channels, int rate, int bits, int blockAlign = -1) {
    std::vector<uint8_t> f;
    int ba = blockAlign >= 0 ? blockAlign : channels * bits / 8;
    Put16(f, uint32_t(tag));
    Put16(f, uint32_t(channels));
    Put32(f, uint32_t(rate));
    Put32(f, uint32_t(rate * ba));
    Put16(f, uint32_t(ba));
    Put16(f, uint32_t(bits));
    return f;
  }
  // Extends the basic 16 bytes to 40: a two-byte extension size of 22, then the valid bits, the
  // speaker mask and a 16-byte identifier. The real sample format sits in the identifier's first
  // byte, 1 for PCM and 3 for float, because the tag itself says just "extensible".
  static std::vector<uint8_t> Extensible(int channels, int rate, int bits, bool pcm) {
    std::vector<uint8_t> f = Fmt(0xFFFE, channels, rate, bits);
    Put16(f, 22);
    Put16(f, uint32_t(bits));
    Put32(f, channels == 1 ? 4u : 3u);
    const uint8_t guid[16] = {uint8_t(pcm ? 1 : 3), 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
    f.insert(f.end(), guid, guid + 16);
    return f;
  }
  std::vector<uint8_t> File(const char* form = "WAVE", int64_t claimed = -1) const {
    std::vector<uint8_t> f = {'R', 'I', 'F', 'F'};
    // The RIFF size counts the form name and the chunks but not the eight bytes before the form
    // name. A 24-byte format chunk and a 20-byte data chunk give 44 + 4 = 48 in a file of 56
    // bytes.
    Put32(f, uint32_t(claimed < 0 ? body.size() + 4 : uint64_t(claimed)));
    f.insert(f.end(), form, form + 4);
    f.insert(f.end(), body.begin(), body.end());
    return f;
  }
};

// Twelve bytes are three frames of 16-bit stereo or six of 16-bit mono, so neither reading is
// shortened to whole frames.
const std::vector<uint8_t> kFrames = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};

TEST(WaveParse, HandMadeLayouts) {
  std::vector<uint8_t> odd = {0x80, 0x81, 0x82};  // three 8-bit mono frames: an odd chunk
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
    int channels, rate, bits;
    std::vector<uint8_t> data;
  };
  // Accepted layouts differ from the plain one in a single respect each. In the cut case six bytes
  // of four-byte frames leave one whole frame, so the last two bytes are dropped instead of the
  // file being refused.
  const Case cases[] = {
      {"plain 16-bit stereo", Riff().Chunk("fmt ", Riff::Fmt(1, 2, 44100, 16)).Chunk("data", kFrames).File(), 2, 44100, 16, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
      {"unknown chunks of odd size are skipped with their pad byte",
       Riff().Chunk("junk", {1, 2, 3}).Chunk("fmt ", Riff::Fmt(1, 1, 22050, 16)).Chunk("LIST", {'I', 'N', 'F', 'O', 'x'}).Chunk("data", kFrames).File(),
       1, 22050, 16, kFrames},
      {"odd 8-bit data", Riff().Chunk("fmt ", Riff::Fmt(1, 1, 11025, 8)).Chunk("data", odd).File(), 1, 11025, 8, odd},
      {"a data chunk cut to whole frames", Riff().Chunk("fmt ", Riff::Fmt(1, 2, 8000, 16)).Chunk("data", {1, 2, 3, 4, 5, 6}).File(), 2, 8000, 16, {1, 2, 3, 4}},
      {"a format chunk with extra bytes", Riff().Chunk("fmt ", [] { auto f = Riff::Fmt(1, 2, 48000, 16); f.insert(f.end(), {0, 0, 9, 9}); return f; }()).Chunk("data", kFrames).File(), 2, 48000, 16, kFrames},
      {"extensible with PCM inside", Riff().Chunk("fmt ", Riff::Extensible(2, 44100, 16, true)).Chunk("data", kFrames).File(), 2, 44100, 16, kFrames},
      {"a RIFF size larger than the file", Riff().Chunk("fmt ", Riff::Fmt(1, 2, 44100, 16)).Chunk("data", kFrames).File("WAVE", 0x7FFFFFF0), 2, 44100, 16, kFrames},
  };
  for (const auto& c : cases) {
    WaveInfo info;
    ASSERT_EQ(ParseWave(c.file.data(), c.file.size(), info), WaveError::None) << c.what;
    EXPECT_EQ(info.format.channels, c.channels) << c.what;
    EXPECT_EQ(info.format.rate, c.rate) << c.what;
    EXPECT_EQ(info.format.bitsPerSample, c.bits) << c.what;
    EXPECT_EQ(std::vector<uint8_t>(info.data, info.data + info.dataBytes), c.data) << c.what;
  }
}

TEST(WaveParse, RefusesBrokenAndUnsupportedFiles) {
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
    WaveError want;
  };
  // The errors separate how far parsing got. A format chunk under 16 bytes counts as no format,
  // while one whose basic fields are readable but cannot be played is unsupported; the extensible
  // chunk cut to 30 of 40 bytes falls there because its identifier is incomplete. Data is accepted
  // only after a format, hence NoData when the order is reversed.
  const Case cases[] = {
      {"empty", {}, WaveError::NoRiff},
      {"not RIFF", {'R', 'I', 'F', 'X', 4, 0, 0, 0, 'W', 'A', 'V', 'E'}, WaveError::NoRiff},
      {"RIFF of another form", Riff().Chunk("fmt ", Riff::Fmt(1, 2, 44100, 16)).File("AVI "), WaveError::NoRiff},
      {"no format", Riff().Chunk("data", kFrames).File(), WaveError::NoFormat},
      {"a format too short", Riff().Chunk("fmt ", {1, 0, 2, 0, 0x44, 0xAC, 0, 0}).Chunk("data", kFrames).File(), WaveError::NoFormat},
      {"a format chunk claiming more than the file", Riff().Chunk("fmt ", {1, 0, 2, 0}, 16).File(), WaveError::NoFormat},
      {"no data", Riff().Chunk("fmt ", Riff::Fmt(1, 2, 44100, 16)).File(), WaveError::NoData},
      {"data only before the format", Riff().Chunk("data", kFrames).Chunk("fmt ", Riff::Fmt(1, 2, 44100, 16)).File(), WaveError::NoData},
      {"data longer than the file", Riff().Chunk("fmt ", Riff::Fmt(1, 2, 44100, 16)).Chunk("data", kFrames, 1000).File(), WaveError::ShortData},
      {"float samples", Riff().Chunk("fmt ", Riff::Fmt(3, 2, 44100, 32)).Chunk("data", kFrames).File(), WaveError::Unsupported},
      {"24-bit", Riff().Chunk("fmt ", Riff::Fmt(1, 2, 44100, 24)).Chunk("data", kFrames).File(), WaveError::Unsupported},
      {"six channels", Riff().Chunk("fmt ", Riff::Fmt(1, 6, 44100, 16)).Chunk("data", kFrames).File(), WaveError::Unsupported},
      {"a block size that disagrees", Riff().Chunk("fmt ", Riff::Fmt(1, 2, 44100, 16, 2)).Chunk("data", kFrames).File(), WaveError::Unsupported},
      {"extensible with float inside", Riff().Chunk("fmt ", Riff::Extensible(2, 44100, 16, false)).Chunk("data", kFrames).File(), WaveError::Unsupported},
      {"extensible cut short", Riff().Chunk("fmt ", [] { auto f = Riff::Extensible(2, 44100, 16, true); f.resize(30); return f; }()).Chunk("data", kFrames).File(), WaveError::Unsupported},
  };
  for (const auto& c : cases) {
    WaveInfo info;
    EXPECT_EQ(ParseWave(c.file.data(), c.file.size(), info), c.want) << c.what;
    // A refused file must leave no pointer behind, even where a data chunk was present.
    EXPECT_EQ(info.data, nullptr) << c.what;
  }
}

TEST(WaveParse, EveryTruncationStaysInsideTheBytes) {
  std::vector<uint8_t> file =
      Riff().Chunk("LIST", {'I', 'N', 'F', 'O', 1, 2, 3}).Chunk("fmt ", Riff::Fmt(1, 2, 44100, 16)).Chunk("data", kFrames).File();
  // The file has 72 bytes: 12 of header, 16 for LIST with its pad byte, 24 for the format and 20
  // for the data. Lengths 0 to 71 must fail, since the data chunk still claims twelve bytes when
  // its end is missing, and 72 must parse.
  for (size_t n = 0; n <= file.size(); ++n) {
    // A copy of exactly n bytes, so that the sanitizer sees any read past it.
    std::vector<uint8_t> cut(file.begin(), file.begin() + long(n));
    WaveInfo info;
    // The data pointer of an empty vector may or may not be null, so null is passed outright: zero
    // bytes at a null address must be a plain refusal.
    WaveError e = ParseWave(cut.empty() ? nullptr : cut.data(), cut.size(), info);
    if (e == WaveError::None) {
      EXPECT_GE(info.data, cut.data());
      EXPECT_LE(info.data + info.dataBytes, cut.data() + cut.size());
    }
    EXPECT_EQ(e == WaveError::None, n == file.size()) << n;
  }
}

// Files written by the real tools: the parsed samples equal what sox reads from them.
TEST(WaveParse, FilesFromSoxAndFfmpeg) {
  soundtest::ScratchFolder dir;
  struct Case {
    const char* what;
    std::string make;
    int channels, rate, bits;
    // The tag as the file states it, 1 for PCM. An extensible file keeps 0xFFFE here even though
    // the samples inside it are PCM.
    int tag = 1;
  };
  const Case cases[] = {
      {"sox 16-bit stereo", "sox -n -r 44100 -c 2 -b 16 out.wav synth 0.05 sine 440", 2, 44100, 16},
      {"sox 8-bit mono, odd length", "sox -n -r 11025 -c 1 -b 8 -e unsigned out.wav synth 111s sine 300", 1, 11025, 8},
      {"sox 16-bit mono", "sox -n -r 22050 -c 1 -b 16 out.wav synth 0.03 square 200", 1, 22050, 16},
      {"ffmpeg with metadata (LIST chunk)",
       "ffmpeg -nostdin -y -f lavfi -i sine=frequency=500:duration=0.05 -ar 32000 -ac 2 -c:a pcm_s16le -metadata title=Orvanta out.wav", 2, 32000, 16},
      {"ffmpeg 8-bit", "ffmpeg -nostdin -y -f lavfi -i sine=frequency=500:duration=0.0331 -ar 8000 -ac 1 -c:a pcm_u8 out.wav", 1, 8000, 8},
      {"ffmpeg extensible (its choice above 48 kHz)",
       "ffmpeg -nostdin -y -f lavfi -i sine=frequency=500:duration=0.05 -ar 96000 -ac 2 -c:a pcm_s16le out.wav", 2, 96000, 16, 0xFFFE},
  };
  for (const auto& c : cases) {
    // Without this a command that wrote nothing could leave the previous case's file to be parsed
    // in its place. Removing a file that does not exist is no error, so the first pass works too.
    std::filesystem::remove("out.wav");
    ASSERT_TRUE(Shell(c.make)) << c.what;
    // Raw output is the samples without a header, so it can be compared byte for byte with the
    // parsed data range.
    ASSERT_TRUE(Shell("sox out.wav -t raw out.raw")) << c.what;
    std::vector<uint8_t> file = ReadBytes("out.wav"), raw = ReadBytes("out.raw");
    WaveInfo info;
    ASSERT_EQ(ParseWave(file.data(), file.size(), info), WaveError::None) << c.what;
    EXPECT_EQ(info.format.channels, c.channels) << c.what;
    EXPECT_EQ(info.format.rate, c.rate) << c.what;
    EXPECT_EQ(info.format.bitsPerSample, c.bits) << c.what;
    EXPECT_EQ(info.formatTag, c.tag) << c.what;
    EXPECT_EQ(std::vector<uint8_t>(info.data, info.data + info.dataBytes), raw) << c.what;
  }
}

TEST(WaveWrite, WholeAndPiecewiseFilesReadBackInSox) {
  soundtest::ScratchFolder dir;
  std::vector<uint8_t> pcm(4 * 333);
  // The pattern repeats after 256 bytes, which does not divide the 400-byte pieces used below, so
  // a lost or repeated piece changes the content.
  for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = uint8_t(i * 7);
  snd::PcmFormat f{2, 44100, 16};
  ASSERT_TRUE(snd::WriteWaveFile("whole.wav", f, pcm.data(), pcm.size()));
  {
    snd::WaveFileWriter w;
    ASSERT_TRUE(w.Open("pieces.wav", f));
    // 1332 bytes go out as three pieces of 400 and a last one of 132; the minimum keeps that last
    // piece inside the buffer.
    for (size_t at = 0; at < pcm.size(); at += 400) ASSERT_TRUE(w.Append(pcm.data() + at, std::min<size_t>(400, pcm.size() - at)));
    EXPECT_EQ(w.DataBytes(), pcm.size());
  }  // closed by the destructor
  snd::PcmFormat mono8{1, 8000, 8};
  // Five one-byte frames make an odd data length; both readers must return five bytes, with no
  // padding taken for a sample.
  ASSERT_TRUE(snd::WriteWaveFile("odd.wav", mono8, pcm.data(), 5));
  struct Case { const char* name; std::vector<uint8_t> want; snd::PcmFormat format; };
  for (const Case& c : {Case{"whole.wav", pcm, f}, Case{"pieces.wav", pcm, f},
                        Case{"odd.wav", std::vector<uint8_t>(pcm.begin(), pcm.begin() + 5), mono8}}) {
    std::vector<uint8_t> file = ReadBytes(c.name);
    WaveInfo info;
    ASSERT_EQ(ParseWave(file.data(), file.size(), info), WaveError::None) << c.name;
    EXPECT_EQ(info.format.rate, c.format.rate);
    EXPECT_EQ(std::vector<uint8_t>(info.data, info.data + info.dataBytes), c.want) << c.name;
    ASSERT_TRUE(Shell(std::string("sox ") + c.name + " -t raw out.raw")) << c.name;
    EXPECT_EQ(ReadBytes("out.raw"), c.want) << c.name;
  }
  // A missing folder is reported as failure and not created.
  EXPECT_FALSE(snd::WriteWaveFile("no/such/folder/x.wav", f, pcm.data(), pcm.size()));
}

}  // namespace
