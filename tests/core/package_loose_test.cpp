// Loose files: the walk, its skip rules, the patch-folder rule and name resolution.
#include <sys/stat.h>
#include <unistd.h>

#include "support/package_fixture.h"
#include "platform/text.h"

using namespace pkgtest;

namespace {

class LooseFileTest : public PackageTest {
 protected:
  // Lays out files (path -> contents) and indexes the folder.
  void Layout(const std::vector<std::pair<std::string, std::string>>& files) {
    for (const auto& [path, data] : files) WriteBytes(dir / path, data);
    ASSERT_EQ(BuildIn(dir.path()), 0);
  }
  std::string Recorded(const std::string& name) {
    auto it = g_LooseFileIndex.find(name);
    return it == g_LooseFileIndex.end() ? "<none>" : it->second.substr(dir.path().size() + 1);
  }
  int DuplicateReports() {
    const std::string prefix = *sys::Utf8ToCp932("重複したファイル名：");
    int n = 0;
    for (const auto& d : debug)
      if (d.rfind(prefix, 0) == 0) ++n;
    return n;
  }
  TempDir dir;
};

}  // namespace

TEST_F(LooseFileTest, PatchFoldersDecideBetweenDuplicates) {
  struct Case {
    std::vector<std::string> copies;  // in walk order
    std::string winner;
    int reports;
  };
  const std::vector<Case> cases = {
      {{"data/a.txt", "patch1/a.txt"}, "patch1/a.txt", 0},   // the patch copy replaces
      {{"patch1/a.txt", "zdata/a.txt"}, "zdata/a.txt", 0},   // an ordinary copy met later replaces
      {{"data/a.txt", "zdata/a.txt"}, "zdata/a.txt", 0},     // of two ordinary copies the later one
      {{"patch1/a.txt", "patch2/a.txt"}, "patch2/a.txt", 0}, // the later-sorting patch folder
      {{"a/patch2/a.txt", "b/patch1/a.txt"}, "a/patch2/a.txt", 1},  // ... in either walk order
      {{"patch1/a.txt", "patch1/sub/a.txt"}, "patch1/sub/a.txt", 0},
      {{"Patch1/a.txt", "zdata/a.txt"}, "zdata/a.txt", 0},   // "patch" is case-sensitive
      // Folders compare as the data's system spelled them: "\" after "A", and "ｱ" (0xB1)
      // before "漾" (0xE0 0x40) in code page 932 although not in UTF-8.
      {{"patch/x/a.txt", "patchA/a.txt"}, "patch/x/a.txt", 1},
      {{"patch漾/a.txt", "patchｱ/a.txt"}, "patch漾/a.txt", 1},
  };
  for (const auto& c : cases) {
    TempDir d;
    for (size_t i = 0; i < c.copies.size(); ++i) WriteBytes(d / c.copies[i], c.copies[i]);
    debug.clear();
    g_LooseFileIndex.clear();
    BuildLooseFileIndex(d.path(), nullptr);
    ASSERT_EQ(g_LooseFileIndex.count("a.txt"), 1u);
    EXPECT_EQ(g_LooseFileIndex["a.txt"], d / c.winner) << c.copies[0] << " then " << c.copies[1];
    EXPECT_EQ(DuplicateReports(), c.reports) << c.copies[0] << " then " << c.copies[1];
  }
}

TEST_F(LooseFileTest, SkippedFilesAndFoldersAreNotIndexed) {
  Layout({{"_x.png", "under"},
          {"desktop.ini", "i"},
          {".git/a.txt", ""},
          {"_work/b.txt", ""},
          {"Debug/c.txt", ""},
          {"Release/d.txt", ""},
          {"savedata/e.txt", ""},
          {"sub/savedata/f.txt", ""},
          {"debug/g.txt", "kept"},    // the folder names are case-sensitive
          {".hidden.txt", "kept"},     // only folders are skipped for a leading "."
          {"sub/_y.txt", ""},
          {"sub/h.txt", "kept"}});
  std::vector<std::string> keys;
  for (const auto& [k, v] : g_LooseFileIndex) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{".hidden.txt", "g.txt", "h.txt"}));
  // Not indexed, but a bare name still resolves to itself in the game folder.
  EXPECT_EQ(ResolveFilePath("_x.png"), "_x.png");
  CwdGuard cwd(dir.path());
  EXPECT_EQ(Read("_x.png"), "under");
}

TEST_F(LooseFileTest, WalkOrderIsTheWindowsListingOrder) {
  // Upper-cased, "b" comes before "C" and "Z" before "_": the later ordinary copy wins.
  Layout({{"b/a.txt", "b"}, {"C/a.txt", "C"}, {"Z/q.txt", "Z"}, {"Z_/q.txt", "Z_"}, {"ZA/q.txt", "ZA"}});
  EXPECT_EQ(Read("a.txt"), "C");
  EXPECT_EQ(Read("q.txt"), "Z_");
}

TEST_F(LooseFileTest, ResolvesBareNamesOnly) {
  Layout({{"img/a.png", "loose a"}, {"img/b.png", "loose b"}});
  ArchiveBuilder().Add("b.png", "packed b").WriteTo(dir / "data.pkg");
  ResetPackageIndexes();
  ASSERT_EQ(BuildIn(dir.path()), 0);
  EXPECT_EQ(ResolveFilePath("a.png"), dir / "img/a.png");
  EXPECT_EQ(ResolveFilePath("b.png"), "b.png");          // packaged: the loose twin is not used
  EXPECT_EQ(ResolveFilePath("img\\a.png"), "img/a.png");  // a folder part is used as it stands
  EXPECT_EQ(ResolveFilePath("none.png"), "none.png");
  EXPECT_EQ(ResolveFilePath(""), "");
  EXPECT_EQ(Read("b.png"), "packed b");
  EXPECT_EQ(Read("a.png"), "loose a");
  CwdGuard cwd(dir.path());
  EXPECT_EQ(Read("img\\b.png"), "loose b");
  EXPECT_EQ(Read("img/a.png"), "loose a");
}

TEST_F(LooseFileTest, NamesAreCodePage932KeysForUtf8Files) {
  Layout({{"表示/表示.txt", "hyouji"}, {"ｱ.txt", "half-width"}, {"😀.txt", "no key"}, {"a¥b.txt", "no key"}});
  EXPECT_EQ(g_LooseFileIndex.size(), 2u);  // names data could never spell are left out
  const std::string key = "\x95\x5c\x8e\xa6.txt";
  ASSERT_EQ(g_LooseFileIndex.count(key), 1u);
  EXPECT_EQ(ResolveFilePath(key.c_str()), dir / "表示/表示.txt");
  EXPECT_EQ(Read(key.c_str()), "hyouji");
  EXPECT_EQ(Read("\xb1.txt"), "half-width");
  // A name with a folder part goes to disk in UTF-8, its "\" turned into "/".
  CwdGuard cwd(dir.path());
  EXPECT_EQ(ResolveFilePath("\x95\x5c\x8e\xa6\\\x95\x5c\x8e\xa6.txt"), "表示/表示.txt");
  EXPECT_EQ(Read("\x95\x5c\x8e\xa6\\\x95\x5c\x8e\xa6.txt"), "hyouji");
}

TEST_F(LooseFileTest, NamesThatLeaveTheGameFolderAreNotOpened) {
  TempDir outer;
  WriteBytes(outer / "secret.txt", "secret");
  WriteBytes(outer / "game/in.txt", "inside");
  {
    CwdGuard cwd(outer / "game");
    for (const char* name : {"../secret.txt", "..\\secret.txt", "sub/../../secret.txt"}) {
      EXPECT_EQ(Read(name), "<none>") << name;
      EXPECT_FALSE(FileExists(name)) << name;
    }
    const std::string absolute = outer / "secret.txt";
    EXPECT_EQ(Read(absolute.c_str()), "<none>");
    EXPECT_FALSE(FileExists(absolute.c_str()));
    EXPECT_EQ(Read("in.txt"), "inside");
    EXPECT_EQ(Read("./in.txt"), "inside");
  }
}

TEST_F(LooseFileTest, FileExistsForPackagedAndLooseFilesOnly) {
  Layout({{"sub/loose.txt", "l"}, {"folder/x/keep.txt", ""}});
  ArchiveBuilder().Add("packed.txt", "p").WriteTo(dir / "data.pkg");
  ResetPackageIndexes();
  ASSERT_EQ(BuildIn(dir.path()), 0);
  CwdGuard cwd(dir.path());
  struct Case { const char* name; bool exists; };
  const Case cases[] = {{"packed.txt", true}, {"loose.txt", true}, {"sub/loose.txt", true},
                        {"folder", false}, {"missing.txt", false}, {"../data.pkg", false}};
  for (const auto& c : cases) EXPECT_EQ(FileExists(c.name), c.exists) << c.name;
}

TEST_F(LooseFileTest, LinkLoopsEndAndDeepPathsAreIndexed) {
  WriteBytes(dir / "a/b/file.txt", "deep");
  ASSERT_EQ(symlink("..", (dir / "a/b/up").c_str()), 0);    // back to a: a loop
  ASSERT_EQ(symlink(dir.path().c_str(), (dir / "a/root").c_str()), 0);
  ASSERT_EQ(symlink("missing", (dir / "a/broken").c_str()), 0);
  // A path far past 260 bytes.
  std::string deep;
  for (int i = 0; i < 12; ++i) deep += "folder_with_a_long_name_" + std::to_string(i) + "/";
  WriteBytes(dir / deep + "far.txt", "far");
  ASSERT_EQ(BuildIn(dir.path()), 0);
  EXPECT_EQ(Recorded("file.txt"), "a/b/file.txt");
  EXPECT_EQ(Recorded("far.txt"), deep + "far.txt");
  EXPECT_GT(g_LooseFileIndex["far.txt"].size(), 260u);
  EXPECT_EQ(Read("far.txt"), "far");
}

TEST_F(LooseFileTest, EveryFolderWalkedIsReported) {
  WriteBytes(dir / "b/x.txt", "");
  WriteBytes(dir / "A/y.txt", "");
  WriteBytes(dir / "_skip/z.txt", "");
  char* buf = nullptr;
  size_t len = 0;
  std::FILE* report = open_memstream(&buf, &len);
  BuildLooseFileIndex(dir.path(), report);
  std::fclose(report);
  std::string text(buf, len);
  free(buf);
  EXPECT_EQ(text, "[DIR]  " + (dir / "A") + "\n[DIR]  " + (dir / "b") + "\n");
}
