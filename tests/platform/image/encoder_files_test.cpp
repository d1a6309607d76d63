// Pictures written by a real encoder (ffmpeg) rather than by hand: each BMP pixel format
// must decode to the pixels that ffmpeg's own BMP decoder reads from the same file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/image/image.h"

namespace fs = std::filesystem;

namespace {

// An unopened or missing file yields an empty vector here, because the stream iterators meet the
// end at once.
std::vector<uint8_t> ReadAll(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// The input text goes into the shell command unquoted so that it can carry whole options; a caller
// passing a path adds its own quotes. Success needs both a zero exit status and an output file.
bool Ffmpeg(const std::string& input, const char* pixFmt, const fs::path& out) {
  std::string cmd = "ffmpeg -loglevel error -y " + input + " -frames:v 1 -pix_fmt " + pixFmt +
                    " '" + out.string() + "' </dev/null";
  return std::system(cmd.c_str()) == 0 && fs::exists(out);
}

}  // namespace

TEST(ImageEncoderFiles, FfmpegBmpFormatsDecodeAsFfmpegReadsThem) {
  if (std::system("ffmpeg -version >/dev/null 2>&1") != 0) GTEST_SKIP() << "ffmpeg not installed";
  // The process id keeps test runs going on at the same time out of each other's files.
  fs::path dir = fs::temp_directory_path() / ("orvanta-img-" + std::to_string(getpid()));
  fs::create_directories(dir);
  struct Case { const char* bmpFormat; int tolerance; };
  const Case cases[] = {
      {"bgr24", 0}, {"bgra", 0}, {"pal8", 0}, {"gray", 0}, {"monob", 0}, {"bgr8", 0},
      // Widening 5 or 6 bits to 8 may round a step apart from ffmpeg's bit copying.
      {"rgb555le", 1}, {"rgb565le", 1},
  };
  for (const auto& c : cases) {
    fs::path bmp = dir / (std::string(c.bmpFormat) + ".bmp"), png = dir / (std::string(c.bmpFormat) + ".png");
    // 33 pixels make the rows need padding: at 24 bits a row is 99 bytes and is stored as 100.
    ASSERT_TRUE(Ffmpeg("-f lavfi -i testsrc=size=33x17", c.bmpFormat, bmp)) << c.bmpFormat;
    // PNG is lossless, so this file carries ffmpeg's own reading of the BMP.
    ASSERT_TRUE(Ffmpeg("-i '" + bmp.string() + "'", "rgba", png)) << c.bmpFormat;
    auto b = ReadAll(bmp), p = ReadAll(png);
    img::Image fromBmp, fromPng;
    std::string err;
    ASSERT_TRUE(img::Decode(b.data(), b.size(), fromBmp, nullptr, &err)) << c.bmpFormat << ": " << err;
    ASSERT_TRUE(img::Decode(p.data(), p.size(), fromPng, nullptr, &err)) << c.bmpFormat << ": " << err;
    ASSERT_EQ(fromBmp.width, 33u);
    ASSERT_EQ(fromBmp.height, 17u);
    // The loop below indexes both pictures with one counter, so their sizes must agree first.
    ASSERT_EQ(fromPng.pixels.size(), fromBmp.pixels.size());
    // Largest difference over all four channels, alpha included.
    int worst = 0;
    for (size_t i = 0; i < fromBmp.pixels.size(); ++i)
      for (int sh = 0; sh < 32; sh += 8)
        worst = std::max(worst, std::abs(int((fromBmp.pixels[i] >> sh) & 255) - int((fromPng.pixels[i] >> sh) & 255)));
    EXPECT_LE(worst, c.tolerance) << c.bmpFormat;
  }
  fs::remove_all(dir);
}
