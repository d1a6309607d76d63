/*
 * Checks file mapping against real temporary files: which offset and length pairs yield a view,
 * and which paths can be opened at all. A helper writes a file whose bytes follow from their
 * offsets, so a view's contents show which part of the file it covers. Views test as true or
 * false, and a refused range gives a false one.
 */
#include "platform/file_map.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

struct TempFile {
  std::string path;
  explicit TempFile(size_t size) {
    path = (std::filesystem::temp_directory_path() / "orvanta-map-XXXXXX").string();
    // mkstemp replaces the X's in place, so path holds the real name only from here on.
    int fd = mkstemp(path.data());
    EXPECT_GE(fd, 0);
    close(fd);
    std::ofstream f(path, std::ios::binary);
    // 251 is prime, so granules differ: with a 4096-byte granularity, offset 4096 holds 80 and
    // offset 8192 holds 160.
    for (size_t i = 0; i < size; ++i) f.put(static_cast<char>(i % 251));
  }
  ~TempFile() { std::remove(path.c_str()); }
};

}  // namespace

TEST(FileMap, MapsOnlyRangesInsideTheFile) {
  const uint32_t page = sys::AllocationGranularity();
  ASSERT_GE(page, 4096u);
  const size_t size = page * 2 + 100;
  TempFile file(size);
  sys::FileMapping m;
  ASSERT_TRUE(m.Open(file.path));
  EXPECT_EQ(m.Size(), size);
  struct Case { uint64_t offset; size_t length; bool ok; };
  const Case cases[] = {
      {0, size, true},
      {page, page + 100, true},      // ends exactly at the end
      {page * 2, 100, true},
      {page, page + 101, false},     // one byte past the end
      {page * 3, 1, false},          // starts past the end
      {0, 0, false},
      {1, 10, false},                // not at a multiple of the granularity
      {page, SIZE_MAX, false},       // would wrap
  };
  for (const auto& c : cases) {
    sys::FileView v = m.Map(c.offset, c.length);
    EXPECT_EQ(static_cast<bool>(v), c.ok) << c.offset << "+" << c.length;
    // Only a granted view has bytes to read.
    if (v) {
      EXPECT_EQ(v.size(), c.length);
      EXPECT_EQ(v.data()[0], static_cast<uint8_t>(c.offset % 251));
      EXPECT_EQ(v.data()[c.length - 1], static_cast<uint8_t>((c.offset + c.length - 1) % 251));
      EXPECT_TRUE(v.Unmap());
      EXPECT_FALSE(v);
    }
  }
}

TEST(FileMap, OpensRegularFilesOnly) {
  sys::FileMapping m;
  EXPECT_FALSE(m.Open("/nonexistent/orvanta"));
  EXPECT_FALSE(m.Open(std::filesystem::temp_directory_path().string()));
  EXPECT_FALSE(m.IsOpen());
  EXPECT_FALSE(m.Map(0, 1));
  TempFile empty(0);
  ASSERT_TRUE(m.Open(empty.path));
  EXPECT_EQ(m.Size(), 0u);
  EXPECT_FALSE(m.Map(0, 1));
  // Views outlive nothing they need: moving the mapping keeps the file open.
  TempFile file(10);
  // Reopens a mapping that still holds the empty file; the ten-byte view below needs the new one.
  ASSERT_TRUE(m.Open(file.path));
  sys::FileMapping moved = std::move(m);
  EXPECT_FALSE(m.IsOpen());
  EXPECT_TRUE(moved.Map(0, 10));
}
