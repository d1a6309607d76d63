#include "platform/dir_walk.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

TEST(DirWalk, OrdersNamesAsWindowsListsThem) {
  struct Case { const char* a; const char* b; };
  // Each a sorts strictly before b.
  const Case cases[] = {
      {"a", "B"},            // case-insensitive
      {"Z", "_"},            // compared upper-cased: "_" (0x5F) after "Z" (0x5A)
      {"aa", "a_"},
      {"a", "ab"},
      {"a.txt", "a_b.txt"},
      {"B", "b"},            // equal but for case: byte order keeps it fixed
      {"ａ", "Ｂ"},          // full-width letters fold too
      {"Ｚ", "ｚｚ"},
      {"é", "Ê"},
      {"😀", "ｚ"},          // UTF-16 order: a surrogate pair sorts before U+FF5A
      {"\x80", "\x81"},      // broken UTF-8 still has a place
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(sys::ListingOrderLess(c.a, c.b)) << c.a << " < " << c.b;
    EXPECT_FALSE(sys::ListingOrderLess(c.b, c.a)) << c.b << " < " << c.a;
  }
}

TEST(DirWalk, ListsEntriesSortedWithTheirKinds) {
  testsupport::TempDir temp;
  const std::string& dir = temp.path();
  ASSERT_FALSE(dir.empty());
  std::ofstream(dir + "/b.txt") << "12345";
  std::filesystem::create_directory(dir + "/A");
  std::filesystem::create_directory(dir + "/_c");
  ASSERT_EQ(symlink("A", (dir + "/d").c_str()), 0);
  ASSERT_EQ(symlink("gone", (dir + "/e").c_str()), 0);
  std::vector<sys::DirEntry> list;
  ASSERT_TRUE(sys::ListDirectory(dir, list));
  std::vector<std::string> names;
  for (const auto& e : list) names.push_back(e.name);
  EXPECT_EQ(names, (std::vector<std::string>{"A", "b.txt", "d", "_c"}));  // the broken link is left out
  EXPECT_TRUE(list[0].isDir);
  EXPECT_FALSE(list[0].isLink);
  EXPECT_TRUE(list[1].isFile);
  EXPECT_EQ(list[1].size, 5u);
  EXPECT_TRUE(list[2].isDir);
  EXPECT_TRUE(list[2].isLink);
  EXPECT_EQ(list[2].inode, list[0].inode);  // a link names the folder it points at
  EXPECT_FALSE(sys::ListDirectory(dir + "/missing", list));
}
