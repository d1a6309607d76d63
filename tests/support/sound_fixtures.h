// Helpers of the sound tests: a scratch folder that is the current folder while a test
// runs (the game reads its data by relative name), and sound files made by the tools
// sox, ffmpeg, oggenc and oggdec.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace soundtest {

// The real-time output runs on OpenAL's null backend, as the test environment asks;
// set here too (before OpenAL first reads its settings) for runs outside CTest.
inline const bool kNullSoundDriver = (setenv("ALSOFT_DRIVERS", "null", 0), true);

// A fresh folder under the system's temporary folder, made current for the test.
using testsupport::ScratchFolder;

// Runs a shell command quietly; true on exit status 0.
inline bool Shell(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

inline std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline std::vector<int16_t> ToSamples(const std::vector<uint8_t>& bytes) {
  std::vector<int16_t> s(bytes.size() / 2);
  for (size_t i = 0; i < s.size(); ++i) s[i] = int16_t(bytes[2 * i] | bytes[2 * i + 1] << 8);
  return s;
}

// Decodes an Ogg Vorbis file with oggdec (an independent decoder) to 16-bit samples.
inline std::vector<int16_t> OggdecSamples(const std::string& ogg) {
  std::string raw = ogg + ".raw";
  if (!Shell("oggdec -Q -R -b 16 -e 0 -s 1 -o '" + raw + "' '" + ogg + "'")) return {};
  return ToSamples(ReadBytes(raw));
}

// Makes an Ogg Vorbis file from a sox synth description, e.g. "3.3 sine 440".
inline bool MakeOgg(const std::string& name, int rate, int channels, const std::string& synth) {
  std::string wav = name + ".src.wav";
  return Shell("sox -n -r " + std::to_string(rate) + " -c " + std::to_string(channels) + " -b 16 '" + wav +
             "' synth " + synth + " vol 0.5") &&
         Shell("oggenc -Q -o '" + name + "' '" + wav + "'");
}

// Amplitude of one frequency in a window of one channel of interleaved stereo (Goertzel).
inline double ToneLevel(const std::vector<int16_t>& stereo, int channel, size_t firstFrame, size_t frames,
                        double freq, int rate) {
  double w = 2.0 * M_PI * freq / rate, c = 2.0 * std::cos(w), s1 = 0, s2 = 0;
  for (size_t i = 0; i < frames; ++i) {
    double x = stereo[(firstFrame + i) * 2 + size_t(channel)] / 32768.0;
    double s0 = x + c * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  double power = s1 * s1 + s2 * s2 - c * s1 * s2;
  return 2.0 * std::sqrt(std::max(power, 0.0)) / double(frames);
}

}  // namespace soundtest
