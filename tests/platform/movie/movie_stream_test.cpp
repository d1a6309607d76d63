// Movies made by ffmpeg (from its test sources, in the formats a game ships) played
// against a clock that the test steps: their size, their length as ffprobe reads it,
// every picture handed over once, the end seen, and the picture the right way up.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/movie/movie_pixels.h"
#include "platform/movie/movie_stream.h"

namespace fs = std::filesystem;

namespace {

std::string Output(const std::string& command) {
  std::string out;
  if (std::FILE* p = popen(command.c_str(), "r")) {
    char buf[256];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    pclose(p);
  }
  return out;
}

class MovieClips : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::system("ffmpeg -version > /dev/null 2>&1") != 0) GTEST_SKIP() << "ffmpeg is not installed";
    dir_ = fs::temp_directory_path() / ("orvanta-movie-" + std::to_string(getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    if (!dir_.empty()) fs::remove_all(dir_);
  }
  // A clip from the given lavfi source, encoded with the given codec.
  std::string Make(const std::string& name, const std::string& source, const std::string& codec) {
    std::string path = (dir_ / name).string();
    std::string cmd = "ffmpeg -nostdin -loglevel error -y -f lavfi -i '" + source + "' -c:v " + codec + " -q:v 5 '" + path + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    return path;
  }
  fs::path dir_;
};

movie::StreamOptions SteppedClock(uint32_t* ms) {
  movie::StreamOptions o;
  o.decodeOnCaller = true;
  o.clock = [ms] { return *ms; };
  return o;
}

TEST_F(MovieClips, EveryPictureIsShownOnceAndTheEndIsSeenAtTheLengthFfprobeReads) {
  const struct {
    const char* file;
    const char* codec;
    int width, height;
  } cases[] = {
      {"a.mpg", "mpeg1video", 321, 241},
      {"b.avi", "mpeg4", 333, 199},
      {"c.wmv", "wmv2", 322, 242},
      {"d.ogv", "libtheora", 319, 181},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    std::string src = "testsrc=size=" + std::to_string(c.width) + "x" + std::to_string(c.height) + ":rate=25:duration=1.2";
    std::string path = Make(c.file, src, c.codec);
    const double duration = std::stod(Output("ffprobe -v error -show_entries format=duration -of csv=p=0 '" + path + "'"));
    const int pictures = std::stoi(
        Output("ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames -of csv=p=0 '" + path + "'"));
    uint32_t clock = 5000;
    std::string error;
    auto s = movie::Stream::Open(path, SteppedClock(&clock), &error);
    ASSERT_TRUE(s) << error;
    EXPECT_EQ(s->Width(), c.width);
    EXPECT_EQ(s->Height(), c.height);
    EXPECT_NEAR(s->StopTime(), duration, 0.0015);  // the length the file states
    std::vector<uint32_t> frame;
    int taken = 0;
    double last = 0.0;
    uint32_t endMs = 0;
    // Steps of 17 ms, shorter than a picture's 40, so none is passed over.
    for (uint32_t t = 0; t <= 3000 && endMs == 0; t += 17) {
      clock = 5000 + t;
      s->Pump();
      if (s->TakeFrame(frame)) {
        ++taken;
        ASSERT_EQ(frame.size(), size_t(c.width) * c.height);
      }
      const double p = s->Position();
      EXPECT_GE(p, last);
      last = p;
      if (p >= s->StopTime()) endMs = t;
    }
    EXPECT_EQ(taken, pictures);
    EXPECT_EQ(s->FramesHanded(), uint64_t(pictures));
    ASSERT_NE(endMs, 0u) << "the end was never reached";
    // The end comes once the last picture has had its time (25 a second), neither before
    // (a program stream states less than it holds) nor long after.
    EXPECT_GE(endMs / 1000.0, pictures / 25.0 - 0.001);
    EXPECT_LE(endMs / 1000.0, pictures / 25.0 + 0.017);
  }
}

TEST_F(MovieClips, TheTopOfThePictureIsTheTextureLastRow) {
  std::string path = Make("updown.avi", "color=c=red:s=64x32:d=0.2[a];color=c=blue:s=64x32:d=0.2[b];[a][b]vstack", "mpeg4");
  uint32_t clock = 0;
  std::string error;
  auto s = movie::Stream::Open(path, SteppedClock(&clock), &error);
  ASSERT_TRUE(s) << error;
  std::vector<uint32_t> frame;
  ASSERT_TRUE(s->TakeFrame(frame));  // the first picture is there once the movie opens
  ASSERT_EQ(frame.size(), 64u * 64u);
  auto near = [&](int row, int r, int g, int b) {
    const uint32_t w = frame[size_t(row) * 64 + 32];
    return (w >> 24) == 0xFF && std::abs(int((w >> 16) & 255) - r) < 40 && std::abs(int((w >> 8) & 255) - g) < 40 &&
           std::abs(int(w & 255) - b) < 40;
  };
  // Bottom row first: the first rows are the picture's bottom (blue), the last its top.
  EXPECT_TRUE(near(2, 0, 0, 255)) << std::hex << frame[2 * 64 + 32];
  EXPECT_TRUE(near(61, 255, 0, 0)) << std::hex << frame[61 * 64 + 32];
}

TEST_F(MovieClips, WhatIsNoMovieDoesNotOpen) {
  std::string text = (dir_ / "notes.mpg").string();
  std::ofstream(text) << "not a movie at all\n";
  const std::string sound = (dir_ / "tone.wav").string();
  ASSERT_EQ(std::system(("ffmpeg -nostdin -loglevel error -y -f lavfi -i sine=duration=0.3 '" + sound + "'").c_str()), 0);
  for (const std::string& path : {(dir_ / "missing.mpg").string(), text, sound}) {
    SCOPED_TRACE(path);
    uint32_t clock = 0;
    std::string error;
    EXPECT_FALSE(movie::Stream::Open(path, SteppedClock(&clock), &error));
    EXPECT_FALSE(error.empty());
  }
}

// On its own thread the decoder follows the clock as well; the test moves the clock past
// the end and waits for the decoder to get there.
TEST_F(MovieClips, ItsOwnThreadPlaysToTheEnd) {
  std::string path = Make("t.mpg", "testsrc=size=160x120:rate=25:duration=0.6", "mpeg1video");
  std::atomic<uint32_t> clock{100};
  movie::StreamOptions o;
  o.clock = [&clock] { return clock.load(); };
  std::string error;
  auto s = movie::Stream::Open(path, o, &error);
  ASSERT_TRUE(s) << error;
  clock = 100 + 5000;
  for (int i = 0; i < 1000 && s->Position() < s->StopTime(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_GE(s->Position(), s->StopTime());
  EXPECT_GE(s->FramesHanded(), 1u);
  std::vector<uint32_t> frame;
  EXPECT_TRUE(s->TakeFrame(frame));
  EXPECT_EQ(frame.size(), 160u * 120u);
}

}  // namespace
