// Package archives: scrambling, the index, precedence, bad archives and the read step.
#include <lua.hpp>

#include <unistd.h>

#include "support/package_fixture.h"

using namespace pkgtest;

namespace {

std::vector<uint8_t> Bytes(std::initializer_list<int> v) {
  std::vector<uint8_t> out;
  for (int b : v) out.push_back(static_cast<uint8_t>(b));
  return out;
}

}  // namespace

TEST(PackageScramble, FollowsTheRuleForEachDataLength) {
  // Zero bytes come out as the key bytes each position is XORed with.
  struct Case { size_t size; std::vector<uint8_t> want; };
  // The key 0x44332211 is used low byte first: 11, 22, 33, 44. From five bytes on, byte i is XORed
  // with key byte i % 4. Up to four bytes, the first stays as it is and byte i takes key byte i -
  // 1, so size 4 gives 00, 11, 22, 33 and size 5 starts with 11.
  const Case cases[] = {
      {0, {}},
      {1, Bytes({0x00})},
      {2, Bytes({0x00, 0x11})},
      {3, Bytes({0x00, 0x11, 0x22})},
      {4, Bytes({0x00, 0x11, 0x22, 0x33})},
      {5, Bytes({0x11, 0x22, 0x33, 0x44, 0x11})},
      {8, Bytes({0x11, 0x22, 0x33, 0x44, 0x11, 0x22, 0x33, 0x44})},
      {11, Bytes({0x11, 0x22, 0x33, 0x44, 0x11, 0x22, 0x33, 0x44, 0x11, 0x22, 0x33})},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> data(c.size, 0);
    DescramblePackageData(data.data(), data.size(), 0x44332211u);
    EXPECT_EQ(data, c.want) << "size " << c.size;
    // Its own inverse, and the copying form gives the same bytes.
    std::vector<uint8_t> copy(c.size, 0xEE);
    DescrambleCopy(copy.data(), data.data(), data.size(), 0x44332211u);
    EXPECT_EQ(copy, std::vector<uint8_t>(c.size, 0)) << "size " << c.size;
  }
}

TEST(PackageScramble, LongDataMatchesTheByteRule) {
  // 1003 is 250 words of four bytes and three bytes over, so both whole words and an odd tail are
  // covered.
  std::vector<uint8_t> data(1003);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7);
  std::vector<uint8_t> want = data;
  // The bytes of 0x12345678 from the lowest up, written out so that the expected data does not
  // depend on the code under test.
  const uint8_t kb[4] = {0x78, 0x56, 0x34, 0x12};
  for (size_t i = 0; i < want.size(); ++i) want[i] ^= kb[i % 4];
  DescramblePackageData(data.data(), data.size(), 0x12345678u);
  EXPECT_EQ(data, want);
}

TEST(PackageNames, FileNamePartSplitsAtSeparatorsOnly) {
  struct Case { const char* path; const char* want; };
  // In code page 932 the second byte of a character may be 0x5C, the code of the backslash. The
  // scan has to step over whole characters, or the name starting with 95 5C would be cut in its
  // middle.
  const Case cases[] = {
      {"a.png", "a.png"},
      {"img\\a.png", "a.png"},
      {"img/sub\\a.png", "a.png"},
      {"img\\", "img"},          // a trailing separator is ignored
      {"\\\\", "\\\\"},          // no component at all: the whole text
      {"", ""},
      {"\x95\x5c.png", "\x95\x5c.png"},          // the second byte of a character is no separator
      {"dir\\\x95\x5c\x8e\xa6.txt", "\x95\x5c\x8e\xa6.txt"},
  };
  for (const auto& c : cases) EXPECT_STREQ(GetFileNamePart(c.path), c.want) << c.path;
}

TEST(PackageNames, UnsafeNamesAreRefused) {
  struct Case { const char* name; bool safe; };
  // What counts is whether the path climbs above its start, read component by component with
  // either separator. "a/../b.png" goes down one and back up, which is allowed; "a/../../b.png"
  // ends one level above. Two dots inside a name, as in "a..b.png", are no component. Rooted names
  // and drive letters are refused outright.
  const Case cases[] = {
      {"a.png", true}, {"img/a.png", true}, {"a/../b.png", true}, {"a..b.png", true}, {"./a.png", true},
      {"/etc/passwd", false}, {"\\x.png", false}, {"C:\\game\\a.png", false}, {"../a.png", false},
      {"..\\a.png", false}, {"a/../../b.png", false}, {"img\\..\\..\\x", false}, {"..", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsSafeDataName(c.name), c.safe) << c.name;
    if (!c.safe) {
      // The resolver applies the same rule and answers with an empty path, so a caller has to
      // treat empty as not found.
      EXPECT_EQ(ResolveFilePath(c.name), "") << c.name;
    }
  }
}

TEST(PackageNames, ViewStartsAtAMultipleOfTheGranularity) {
  // A file view can begin only at a multiple of the granularity. For offset 70000 that is 65536,
  // the wanted data lies 70000 - 65536 = 4464 bytes into the view, and the length grows by the
  // same amount. 131072 is twice 65536 and needs no skip.
  PackageViewRange r = ViewRangeFor(70000, 100, 65536);
  EXPECT_EQ(r.start, 65536u);
  EXPECT_EQ(r.skip, 4464u);
  EXPECT_EQ(r.length, 100u + 4464u);
  r = ViewRangeFor(131072, 5, 65536);
  EXPECT_EQ(r.start, 131072u);
  EXPECT_EQ(r.length, 5u);
}

class PackageIndexTest : public PackageTest {};

TEST_F(PackageIndexTest, FirstArchiveByByteOrderWinsAcrossArchives) {
  struct Case { const char* first; const char* second; };
  // Byte order, not the order the names were written in, and upper case before lower.
  // "ｱ" is 0xB1 and "漾" 0xE0 0x40 in code page 932; their UTF-8 forms sort the other way.
  const Case cases[] = {{"data0.pkg", "data1.pkg"}, {"Z.pkg", "a.pkg"}, {"ｱ.pkg", "漾.pkg"}};
  for (const auto& c : cases) {
    TempDir dir;
    // The archive that sorts second is written first, so the order of creation cannot produce the
    // expected result by chance.
    ArchiveBuilder().Add("bg01.png", "from second").Add("only2.txt", "2").WriteTo(dir / c.second);
    ArchiveBuilder().Add("bg01.png", "from first").WriteTo(dir / c.first);
    ASSERT_EQ(BuildIn(dir.path()), 0);
    EXPECT_EQ(g_PackageNames, (std::vector<std::string>{c.first, c.second}));
    EXPECT_EQ(Read("bg01.png"), "from first") << c.first;
    // The package number is the position in g_PackageNames, and so follows the sorted order.
    EXPECT_EQ(g_PackageIndex.at("bg01.png").package, 0);
    EXPECT_EQ(Read("only2.txt"), "2");
    EXPECT_EQ(g_PackageIndex.at("only2.txt").package, 1);
    // The index and the mappings are global; without this the next case would add to the archives
    // of this one.
    ResetPackageIndexes();
  }
}

TEST_F(PackageIndexTest, FirstEntryInIndexOrderWinsWithinOneArchive) {
  TempDir dir;
  ArchiveBuilder().Add("img\\a.png", "img").Add("snd\\a.png", "snd").Add("b/c.txt", "c").WriteTo(dir / "data.pkg");
  ASSERT_EQ(BuildIn(dir.path()), 0);
  // Three entries make two keys: both a.png entries share one base name, and the later one is
  // dropped.
  EXPECT_EQ(g_PackageIndex.size(), 2u);
  EXPECT_EQ(Read("a.png"), "img");
  EXPECT_EQ(Read("c.txt"), "c");
  // Keys are base names: a name with a folder part is never found among them.
  for (const char* name : {"img/a.png", "img\\a.png", "snd\\a.png"}) {
    EXPECT_FALSE(PackageFind(name, nullptr, nullptr, nullptr, nullptr)) << name;
  }
  // The resolver, unlike the index, keeps the folder part and turns backslashes into slashes.
  EXPECT_EQ(ResolveFilePath("img\\a.png"), "img/a.png");
  EXPECT_EQ(ResolveFilePath("img/a.png"), "img/a.png");
}

TEST_F(PackageIndexTest, FindReportsTheEntryAndItsArchive) {
  TempDir dir;
  ArchiveBuilder().Add("x.txt", "12345").WriteTo(dir / "a.pkg");
  ArchiveBuilder().Add("y.txt", "abc").WriteTo(dir / "b.pkg");
  ASSERT_EQ(BuildIn(dir.path()), 0);
  uint32_t size = 0, offset = 0;
  int package = -1;
  const sys::FileMapping* mapping = nullptr;
  ASSERT_TRUE(PackageFind("y.txt", &size, &offset, &package, &mapping));
  EXPECT_EQ(size, 3u);
  // The data follows the index directly: the header, one entry, then the bytes of y.txt. Offsets
  // count from the start of the archive file.
  EXPECT_EQ(offset, kArchiveHeaderBytes + kArchiveEntryBytes);
  EXPECT_EQ(package, 1);
  // Mappings are stored by package number, so g_PackageMappings must keep the same order as
  // g_PackageNames.
  EXPECT_EQ(mapping, &g_PackageMappings[1]);
  // Without a package pointer only the answer is given.
  size = 99;
  EXPECT_TRUE(PackageFind("x.txt", &size, nullptr, nullptr, nullptr));
  EXPECT_EQ(size, 99u);
  EXPECT_FALSE(PackageFind("z.txt", &size, &offset, &package, &mapping));
}

TEST_F(PackageIndexTest, EmptyOrNegativeCountTakesAPackageNumberButNoEntries) {
  TempDir dir;
  ArchiveBuilder a;
  a.Add("hidden.txt", "no");
  // The entry is still in the file, but the count in the header says there is none, and the count
  // decides.
  a.countOverride = 0;
  a.WriteTo(dir / "a.pkg");
  ArchiveBuilder b;
  b.Add("hidden2.txt", "no");
  b.countOverride = -3;
  b.WriteTo(dir / "b.pkg");
  ArchiveBuilder().Add("c.txt", "yes").WriteTo(dir / "c.pkg");
  ASSERT_EQ(BuildIn(dir.path()), 0);
  EXPECT_EQ(g_PackageIndex.size(), 1u);
  // Both archives without entries still took the numbers 0 and 1. Had they been skipped, the
  // numbers would no longer match the lists of names and mappings.
  EXPECT_EQ(g_PackageIndex.at("c.txt").package, 2);
  EXPECT_EQ(Read("c.txt"), "yes");
  EXPECT_TRUE(boxes.empty());
}

TEST_F(PackageIndexTest, BrokenArchivesAreRefusedWithTheChecksumMessage) {
  struct Case { const char* what; std::string bytes; };
  std::vector<Case> cases;
  {
    ArchiveBuilder b;
    b.Add("a.txt", "abc");
    b.sizeWordOverride = 12345;
    cases.push_back({"size word differs from the file size", b.Build()});
  }
  cases.push_back({"empty file", ""});
  cases.push_back({"shorter than the header", std::string("\x11\x22\x33", 3)});
  {
    // Seven bytes whose first word matches: still no room for the count.
    std::string s(7, '\0');
    // The first word of an archive is its own file size XORed with the key, so this file passes
    // the size check and has to fail on its length alone.
    uint32_t w = 7 ^ kKey;
    std::memcpy(s.data(), &w, 4);
    cases.push_back({"size word but no count", s});
  }
  {
    ArchiveBuilder b;
    b.Add("a.txt", "abc");
    // Two entries would need 8 + 2 * 136 = 280 bytes, far more than one entry and three bytes of
    // data provide.
    b.countOverride = 2;
    cases.push_back({"index runs past the end", b.Build()});
  }
  {
    ArchiveBuilder b;
    b.Add("a.txt", "abc");
    // The index size overflows 32 bits here: in signed arithmetic 8 + 136 * 0x7FFFFFFF wraps to
    // -128, which would seem to fit in the file.
    b.countOverride = 0x7FFFFFFF;
    cases.push_back({"huge count", b.Build()});
  }
  {
    ArchiveBuilder b;
    b.Add("a.txt", "abc");
    b.Add("b.txt", "def");
    // The entry before it is well formed. Since a.txt must be absent below, an archive has to be
    // taken whole or not at all.
    b.entries[1].unterminated = true;
    cases.push_back({"name without terminator", b.Build()});
  }
  for (const auto& c : cases) {
    TempDir dir;
    // The digit in front makes the good archive sort first, so it is already indexed when the bad
    // one fails, and its entries are expected to stay.
    ArchiveBuilder().Add("good.txt", "fine").WriteTo(dir / "0good.pkg");
    WriteBytes(dir / "1bad.pkg", c.bytes);
    boxes.clear();
    EXPECT_EQ(BuildIn(dir.path()), kPackageBadChecksum) << c.what;
    ASSERT_EQ(boxes.size(), 1u) << c.what;
    EXPECT_EQ(boxes[0].text, "アーカイブのチェックサムが不正\n1bad.pkg") << c.what;  // names the archive
    EXPECT_EQ(boxes[0].caption, "エラー");
    // Nothing of the refused archive entered the index.
    EXPECT_EQ(g_PackageIndex.count("a.txt"), 0u) << c.what;
    EXPECT_EQ(g_PackageIndex.count("good.txt"), 1u) << c.what;
    ResetPackageIndexes();
  }
}

TEST_F(PackageIndexTest, TheIndexMustLieWithinTheFirstTenMebibytes) {
  // 77,101 entries fill the 10 MiB to within 16 bytes; one more does not fit even though
  // the file is long enough to hold it.
  struct Case { int32_t count; int want; };
  // With 8 bytes of header and 136 for each entry, 77,101 entries end at 10,485,744 of 10,485,760
  // bytes; one more ends at 10,485,880.
  const Case cases[] = {{77101, 0}, {77102, kPackageBadChecksum}};
  for (const auto& c : cases) {
    TempDir dir;
    const size_t fileSize = 11 * 1024 * 1024;
    std::string bytes(fileSize, '\0');
    uint32_t w = static_cast<uint32_t>(fileSize) ^ kKey;
    std::memcpy(&bytes[0], &w, 4);
    w = static_cast<uint32_t>(c.count) ^ kKey;
    std::memcpy(&bytes[4], &w, 4);
    // Every name "eNNNNN"; data size 0 at offset 0.
    for (int32_t e = 0; e < c.count; ++e) {
      // The names must differ, because equal ones would collapse into one key and the size check
      // below would fail. The zero fill supplies the terminator.
      char name[kArchiveNameBytes] = {};
      std::snprintf(name, sizeof name, "e%d", e);
      size_t at = kArchiveHeaderBytes + static_cast<size_t>(e) * kArchiveEntryBytes;
      std::memcpy(&bytes[at], name, sizeof name);
      // The entry is scrambled as whole words. This works because the header and the entry size
      // are multiples of four, so each word meets the key at its first byte.
      for (size_t k = 0; k < kArchiveEntryBytes; k += 4) {
        uint32_t v;
        std::memcpy(&v, &bytes[at + k], 4);
        v ^= kKey;
        std::memcpy(&bytes[at + k], &v, 4);
      }
    }
    WriteBytes(dir / "big.pkg", bytes);
    EXPECT_EQ(BuildIn(dir.path()), c.want) << c.count;
    EXPECT_EQ(g_PackageIndex.size(), c.want == 0 ? static_cast<size_t>(c.count) : 0u);
    ResetPackageIndexes();
  }
}

TEST_F(PackageIndexTest, AnArchiveWithAnotherKeyIsRefused) {
  TempDir dir;
  ArchiveBuilder b;
  // Under another key the size word decodes to a number that is not the file size, so a wrong key
  // is reported just like a damaged archive.
  b.key = 0x01020304u;
  b.Add("a.txt", "abc").WriteTo(dir / "data.pkg");
  EXPECT_EQ(BuildIn(dir.path()), kPackageBadChecksum);
  ResetPackageIndexes();
  SetPackageKey(0x01020304u);
  EXPECT_EQ(BuildIn(dir.path()), 0);
  EXPECT_EQ(Read("a.txt"), "abc");
}

TEST_F(PackageIndexTest, AnEntryPastTheEndFailsOnlyItsOwnRead) {
  TempDir dir;
  ArchiveBuilder b;
  b.Add("ok.txt", "fine").Add("long.txt", "abcdef").Add("far.txt", "x");
  b.entries[1].sizeOverride = 4000;           // runs past the end
  // In 32 bits 0xFFFFFFF0 + 0x20 gives 0x10, which would look like an end well inside the file;
  // the bounds check has to avoid that sum.
  b.entries[2].offsetOverride = 0xFFFFFFF0;   // starts past the end, offset + size wraps 32 bits
  b.entries[2].sizeOverride = 0x20;
  b.WriteTo(dir / "data.pkg");
  WriteBytes(dir / "sub/long.txt", "loose twin");
  // Building succeeds: where an entry's data lies is checked when it is read, so one bad entry
  // does not cost the rest of the archive.
  ASSERT_EQ(BuildIn(dir.path()), 0);
  std::vector<uint8_t> out;
  EXPECT_EQ(ReadPackagedFile("long.txt", out), PackageRead::Failed);
  EXPECT_EQ(ReadPackagedFile("far.txt", out), PackageRead::Failed);
  ASSERT_FALSE(debug.empty());
  EXPECT_EQ(debug.back(), "far.txt: packaged data runs past the end of its archive\n");
  // A name missing from the index is a different answer from a failed read, and lets the caller go
  // on to look for a loose file.
  EXPECT_EQ(ReadPackagedFile("none.txt", out), PackageRead::NotPackaged);
  // A broken entry is not silently replaced by a loose file of the same name.
  EXPECT_EQ(Read("long.txt"), "<none>");
  EXPECT_EQ(Read("ok.txt"), "fine");
}

TEST_F(PackageIndexTest, EntriesAtUnalignedOffsetsReadCorrectly) {
  g_AllocGranularity = 65536;
  TempDir dir;
  // It ends at 70000 + 60000 = 130000, short of the next entry at 131072. The repeating alphabet
  // filled in below makes a read from a shifted offset visible.
  std::string big(60000, 'q');  // ends before the next entry
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>('a' + i % 26);
  ArchiveBuilder b;
  b.Add("at70000.bin", big, 70000).Add("at131072.bin", "aligned!", 131072).Add("tail.bin", "end");
  b.WriteTo(dir / "data.pkg");
  ASSERT_EQ(BuildIn(dir.path()), 0);
  EXPECT_EQ(g_PackageIndex.at("at70000.bin").offset, 70000u);
  // Compared inside EXPECT_TRUE so that a failure does not print 60,000 characters twice.
  EXPECT_TRUE(Read("at70000.bin") == big);
  EXPECT_EQ(Read("at131072.bin"), "aligned!");
  EXPECT_EQ(Read("tail.bin"), "end");  // ends exactly at the end of the file
}

TEST_F(PackageIndexTest, EmptyAndTinyEntriesRead) {
  TempDir dir;
  // Sizes 0, 1 and 3 fall under the scrambling rule for short data, where the first byte is left
  // as it is.
  ArchiveBuilder().Add("empty.txt", "").Add("one.txt", "1").Add("three.txt", "xyz").WriteTo(dir / "data.pkg");
  ASSERT_EQ(BuildIn(dir.path()), 0);
  // Filled beforehand, so that reading an empty entry must clear the vector and not just leave it
  // alone.
  std::vector<uint8_t> out{1, 2, 3};
  EXPECT_EQ(ReadPackagedFile("empty.txt", out), PackageRead::Ok);
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(Read("one.txt"), "1");
  EXPECT_EQ(Read("three.txt"), "xyz");
}

TEST_F(PackageIndexTest, ExitClosesTheArchives) {
  TempDir dir;
  ArchiveBuilder().Add("a.txt", "abc").WriteTo(dir / "data.pkg");
  ASSERT_EQ(BuildIn(dir.path()), 0);
  ASSERT_EQ(g_PackageMappings.size(), 1u);
  EXPECT_TRUE(g_PackageMappings[0].IsOpen());
  OnExit();
  EXPECT_TRUE(g_PackageMappings.empty());
  std::vector<uint8_t> out;
  // Failed and not NotPackaged: the name is still in the index, but its package number no longer
  // has a mapping behind it, and the read has to notice that.
  EXPECT_EQ(ReadPackagedFile("a.txt", out), PackageRead::Failed);
}

TEST_F(PackageIndexTest, ReadingFromMemoryMatchesTheFile) {
  ArchiveBuilder b;
  b.Add("dir\\a.txt", "alpha").Add("b.txt", "beta");
  std::string bytes = b.Build();
  PackageIndex index;
  // No file or mapping is involved: the index reader takes the bytes in view, the size of the
  // whole file, the key, and the package number to store in each entry.
  ASSERT_EQ(ReadArchiveIndex(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), bytes.size(), kKey, 7,
                             index),
            0);
  ASSERT_EQ(index.size(), 2u);
  const PackageEntry& e = index.at("a.txt");
  EXPECT_EQ(e.package, 7);
  // Checked before the offset is used, since reading the index does not vouch for where an entry's
  // data lies.
  ASSERT_TRUE(EntryInFile(e, bytes.size()));
  std::string out(e.size, '\0');
  DescrambleCopy(reinterpret_cast<uint8_t*>(out.data()), reinterpret_cast<const uint8_t*>(bytes.data()) + e.offset,
                 e.size, kKey);
  EXPECT_EQ(out, "alpha");
  // A view larger than the file it claims to come from is refused.
  EXPECT_EQ(ReadArchiveIndex(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), bytes.size() - 1, kKey, 0,
                             index),
            kPackageBadChecksum);
}
