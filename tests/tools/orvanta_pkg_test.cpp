// orvanta-pkg end to end: pack a folder, list and read it back as the engine sees it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/package_index.h"
#include "platform/settings.h"
#include "platform/text.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

using testsupport::TempDir;

// Missing parent folders are created, so a test can name a nested file directly. The temporary
// stream closes at the end of the statement, so the bytes are written out before the tool is
// started.
void Write(const std::string& path, const std::string& bytes) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A file that cannot be opened reads as an empty string, which IndexNames in turn reports as an
// empty list.
std::string Slurp(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// A status of -1 means no exit code was obtained: popen failed or the process did not exit
// normally. No test expects -1, so it cannot pass for a result.
struct ToolRun {
  int status = -1;
  std::string out, err;
};

// Runs the tool in a folder; arguments are quoted for the shell.
ToolRun Tool(const std::string& cwd, const std::vector<std::string>& args) {
  // Standard error goes to a file outside the folder, where list would see it.
  std::string errFile = (fs::temp_directory_path() / "orvanta-tool-err-XXXXXX").string();
  // mkstemp fills in the X's in place and creates the file; only the name is needed, since the
  // shell reopens it for the redirect.
  int fd = mkstemp(errFile.data());
  if (fd >= 0) close(fd);
  // The && keeps the tool from running in the wrong folder when cd fails. The quoting holds only
  // for paths and arguments without a single quote.
  std::string cmd = "cd '" + cwd + "' && '" ORVANTA_BINARY_DIR "/orvanta-pkg'";
  for (const auto& a : args) cmd += " '" + a + "'";
  cmd += " 2>'" + errFile + "'";
  ToolRun r;
  std::FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
  // pclose waits for the command to end, so the error file is complete when it is read. Output is
  // drained first, or a tool filling the pipe would block.
  int st = pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  r.err = Slurp(errFile);
  std::remove(errFile.c_str());
  return r;
}

std::string AllBytes() {
  std::string s;
  // The counter is an int because an 8-bit one could never reach 256. The result includes zero and
  // line-end bytes, which text handling would cut or change.
  for (int i = 0; i < 256; ++i) s.push_back(static_cast<char>(i));
  return s;
}

// The names in an archive's index, in index order.
std::vector<std::string> IndexNames(const std::string& archive, uint32_t key) {
  std::string bytes = Slurp(archive);
  std::vector<std::string> names;
  // The count sits at offset 4, XORed with the key, and entries start at offset 8.
  if (bytes.size() < 8) return names;
  uint32_t count;
  std::memcpy(&count, &bytes[4], 4);
  count ^= key;
  // Each entry takes 136 bytes, the name filling the first 128. The size check stops a garbled
  // count from reading past the end: entry 0 needs 144 bytes in the file.
  for (uint32_t e = 0; e < count && 8 + (e + 1) * 136 <= bytes.size(); ++e) {
    std::string name(&bytes[8 + e * 136], 128);
    // The name is XORed with the key a 32-bit word at a time, padding included, so the terminator
    // shows only after decoding.
    for (size_t w = 0; w < 128; w += 4) {
      uint32_t v;
      std::memcpy(&v, &name[w], 4);
      v ^= key;
      std::memcpy(&name[w], &v, 4);
    }
    names.push_back(name.substr(0, name.find('\0')));
  }
  return names;
}

}  // namespace

TEST(OrvantaPkg, PackListAndCatRoundTrip) {
  TempDir t;
  const std::string src = t / "src", game = t / "game";
  Write(src + "/a.txt", "alpha");
  Write(src + "/img/bg01.png", AllBytes());
  // The first character is 95 5C in code page 932, and 5C is also the backslash. Splitting the
  // packed name at that byte would break it.
  Write(src + "/img/表示.txt", "hyouji");
  Write(src + "/snd/bg01.png", "second copy");
  Write(src + "/one.bin", "1");
  Write(src + "/three.bin", "abc");
  Write(src + "/empty.bin", "");
  // Neither this file nor the one under Debug appears in the expected index.
  Write(src + "/_skip.txt", "no");
  Write(src + "/Debug/x.txt", "no");
  fs::create_directories(game);
  Write(game + "/a.txt", "loose alpha");  // hidden by the packaged a.txt
  Write(game + "/loose_only.txt", "L");

  ToolRun pack = Tool(t.path(), {"pack", "src", "game/data.pkg", "--key", "0x0BADF00D"});
  ASSERT_EQ(pack.status, 0) << pack.err;
  // Walk order, folder part relative to the packed folder, "\" between folders, code page 932.
  EXPECT_EQ(IndexNames(game + "/data.pkg", 0x0BADF00Du),
            (std::vector<std::string>{"a.txt", "empty.bin", "img\\bg01.png", "img\\\x95\x5c\x8e\xa6.txt", "one.bin",
                                      "snd\\bg01.png", "three.bin"}));

  ToolRun list = Tool(game, {"list", "--key", "0x0BADF00D"});
  ASSERT_EQ(list.status, 0) << list.err;
  const std::string pkgSize = std::to_string(fs::file_size(game + "/data.pkg"));
  // Folder parts are dropped and each name is listed once: of the two bg01.png entries the
  // 256-byte one from img, earlier in the index, wins over the one from snd.
  EXPECT_EQ(list.out,
            "a.txt\tpkg 0\t5\n"
            "bg01.png\tpkg 0\t256\n"
            "data.pkg\tloose\t" + pkgSize + "\n"
            "empty.bin\tpkg 0\t0\n"
            "loose_only.txt\tloose\t1\n"
            "one.bin\tpkg 0\t1\n"
            "three.bin\tpkg 0\t3\n"
            "表示.txt\tpkg 0\t6\n");

  struct Case { const char* name; std::string want; };
  const Case cases[] = {{"a.txt", "alpha"}, {"bg01.png", AllBytes()}, {"表示.txt", "hyouji"}, {"one.bin", "1"},
                        {"three.bin", "abc"}, {"empty.bin", ""}, {"loose_only.txt", "L"}};
  for (const auto& c : cases) {
    ToolRun cat = Tool(game, {"cat", c.name, "--key", "0x0BADF00D"});
    EXPECT_EQ(cat.status, 0) << c.name << cat.err;
    EXPECT_TRUE(cat.out == c.want) << c.name;
  }
  ToolRun missing = Tool(game, {"cat", "nowhere.txt", "--key", "0x0BADF00D"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.out, "");
  // This file exists on disk, so the failure shows that cat does not follow a path out of the
  // folder.
  ToolRun outside = Tool(game, {"cat", "../src/a.txt", "--key", "0x0BADF00D"});
  EXPECT_EQ(outside.status, 1);

  // Read with another key the archive is refused as the engine refuses it.
  ToolRun wrongKey = Tool(game, {"list", "--key", "0x1"});
  EXPECT_NE(wrongKey.status, 0);
  EXPECT_NE(wrongKey.err.find("アーカイブのチェックサムが不正"), std::string::npos) << wrongKey.err;
}

TEST(OrvantaPkg, DefaultKeyIsTheEngineSetting) {
  TempDir t;
  Write(t / "src/a.txt", "alpha");
  ASSERT_EQ(Tool(t.path(), {"pack", "src", "data.pkg"}).status, 0);
  std::string bytes = Slurp(t / "data.pkg");
  // The engine's own reader opens the archive with the engine's key, so a different default in the
  // tool would fail here.
  PackageIndex index;
  EXPECT_EQ(ReadArchiveIndex(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), bytes.size(),
                             sys::PackageKey(), 0, index),
            0);
  EXPECT_EQ(index.count("a.txt"), 1u);
}

// The 128-byte name field leaves 127 bytes for the name and its folder part, plus a terminating
// zero.
TEST(OrvantaPkg, RefusesNamesTheFormatCannotHold) {
  struct Case { std::string rel; bool ok; };
  const std::vector<Case> cases = {
      {std::string(127, 'n'), true},
      {std::string(128, 'n'), false},
      {"dir/" + std::string(123, 'n'), true},    // 127 bytes with its folder part
      {"dir/" + std::string(124, 'n'), false},
      {std::string(63, 'x') + "表", true},       // 63 + 2 bytes in code page 932
      {"emoji😀.txt", false},                    // no code page 932 form
      {"yen¥sign.txt", false},                   // would come back as "yen\\sign.txt"
  };
  for (const auto& c : cases) {
    // A fresh folder for each case keeps an earlier out.pkg from being taken for this one's; a
    // refused pack must leave no archive behind.
    TempDir t;
    Write(t / ("src/" + c.rel), "data");
    ToolRun r = Tool(t.path(), {"pack", "src", "out.pkg"});
    EXPECT_EQ(r.status == 0, c.ok) << c.rel << ": " << r.err;
    EXPECT_EQ(fs::exists(t / "out.pkg"), c.ok) << c.rel;
    if (!c.ok) {
      EXPECT_FALSE(r.err.empty()) << c.rel;
    }
  }
}

TEST(OrvantaPkg, TheArchiveIsNotPackedIntoItself) {
  TempDir t;
  Write(t / "src/a.txt", "alpha");
  ASSERT_EQ(Tool(t.path(), {"pack", "src", "src/data.pkg", "--key", "1"}).status, 0);
  // The second run finds the first run's archive already in the source folder and must still index
  // a.txt alone.
  ASSERT_EQ(Tool(t.path(), {"pack", "src", "src/data.pkg", "--key", "1"}).status, 0);
  EXPECT_EQ(IndexNames(t / "src/data.pkg", 1), (std::vector<std::string>{"a.txt"}));
}

TEST(OrvantaPkg, BadUsageIsRefused) {
  TempDir t;
  // Malformed command lines exit with 2, while a well-formed command that fails, such as packing a
  // missing folder, exits with 1.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {}, {"pack", "src"}, {"list", "--key"}, {"list", "--key", "xyz"}, {"frobnicate"}}) {
    EXPECT_EQ(Tool(t.path(), args).status, 2) << (args.empty() ? "" : args[0]);
  }
  EXPECT_EQ(Tool(t.path(), {"pack", "missing", "out.pkg"}).status, 1);
}
