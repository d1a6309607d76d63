// Broken game folders run through the real harness: each must end (never hang), leave
// nothing locked, say on standard error what is wrong, and open nothing outside its game
// folder (the harness's log of opens shows every file the engine's file layer opened).
// One row per folder: the demo game with one change, the exit status the harness must
// give and the texts its standard error must hold.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

// What is done to the copy of the demo.
enum class Change {
  Remove,        // delete file
  InsertLines,   // put text after the first label of file (an event script)
  Append,        // add text at the end of file
  Write,         // replace file with text
  Truncate,      // cut file to the first 100 bytes
  Fifo,          // replace file with a FIFO nobody writes to
  LinkOut,       // move file into a folder outside the game, linked in as "scripts"
  FileLinkOut,   // move file outside the game, linked in under its own name
  LinkTo,        // replace file with a link to the absolute path text
  Folder,        // make a folder named file
};

struct BrokenFolder {
  const char* name;
  Change change;
  const char* file;
  std::string text;
  int exitStatus;
  std::vector<std::string> stderrHolds;
};

// A PNG that declares 65535 x 65535 pixels (the header's checksum is right, so only its
// size is wrong).
std::string HugePngHeader() {
  auto crc = [](const std::string& bytes) {
    uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : bytes) {
      c ^= b;
      for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
    }
    return c ^ 0xFFFFFFFFu;
  };
  auto be32 = [](uint32_t v) {
    return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
  };
  std::string ihdr = "IHDR" + be32(65535) + be32(65535) + std::string{8, 6, 0, 0, 0};
  return std::string("\x89PNG\r\n\x1a\n", 8) + be32(13) + ihdr + be32(crc(ihdr));
}

// An 88-byte run-length BMP that declares 1023 x 4096 pixels and ends its data at once.
std::string RleBombBmp() {
  std::string b(88, '\0');
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = char(v >> (8 * i));
  };
  b[0] = 'B';
  b[1] = 'M';
  put32(2, 88);
  put32(10, 62);  // pixel data after the header and a two-colour palette
  put32(14, 40);
  put32(18, 1023);
  put32(22, 4096);
  b[26] = 1;
  b[28] = 8;       // bits per pixel
  put32(30, 1);    // RLE8
  put32(46, 2);    // colours used
  b[62] = 0;
  b[63] = 1;       // end of bitmap
  return b;
}

const std::vector<BrokenFolder>& Cases() {
  static const std::vector<BrokenFolder> cases = {
      {"MissingFirstScript", Change::Remove, "0first.evt", "", 0, {"0first.evt: event file not found"}},
      {"RefusedEventFile", Change::InsertLines, "0first.evt", "ScEventCall(\"../outside.evt\", \"x\")\n", 0,
       {"../outside.evt: event file refused (outside the game folder)"}},
      {"EndlessLine", Change::InsertLines, "0first.evt", "while true do end\nScEventCall(\"../next.evt\", \"x\")\n", 0,
       {"0first.evt:5: stopped: the script ran past its instruction or time limit", "../next.evt: event file refused"}},
      {"EndlessPcallLine", Change::InsertLines, "0first.evt",
       "while true do pcall(loadstring('while true do end')) end\nScEventCall(\"../next.evt\", \"x\")\n", 0,
       {"stopped: the script ran past its instruction or time limit", "../next.evt: event file refused"}},
      {"MemoryBombLine", Change::InsertLines, "0first.evt",
       "local s = 'x' for i = 1, 40 do s = s .. s end\nScEventCall(\"../next.evt\", \"x\")\n", 0,
       {"0first.evt:5: stopped: the script used up its memory limit of 256 MiB", "../next.evt: event file refused"}},
      {"LuaErrorNamesTheLine", Change::InsertLines, "0first.evt", "NoSuchFunction()\n", 0,
       {"0first.evt:5: attempt to call global 'NoSuchFunction'"}},
      {"EndlessGlobalData", Change::Append, "globalData.lua", "\nwhile true do end\n", 1,
       {"globalData.lua: error:", "instruction or time limit", "globalData.lua was stopped"}},
      {"GlobalDataError", Change::Append, "globalData.lua", "\nerror('broken settings')\n", 0,
       {"globalData.lua: error:", "broken settings"}},
      {"MissingGlobalData", Change::Remove, "globalData.lua", "", 0, {"globalData.lua を開けませんでした。 (no such file)"}},
      {"TruncatedPicture", Change::Truncate, "NowLoad.png", "", 0,
       {"NowLoad.png: the picture cannot be decoded: PNG:"}},
      {"HugePicture", Change::Write, "NowLoad.png", HugePngHeader(), 0, {"NowLoad.png: the picture cannot be decoded"}},
      {"RleBomb", Change::Write, "NowLoad.png", RleBombBmp(), 0,
       {"NowLoad.png: the picture cannot be decoded: BMP: run-length data of 88 bytes cannot hold"}},
      {"CorruptArchive", Change::Write, "broken.pkg", std::string("0123456789abcdef"), 1,
       {"アーカイブのチェックサムが不正", "broken.pkg", "the game did not start"}},
      {"LinkOutOfTheFolder", Change::LinkOut, "0first.evt", "", 0,
       {"the link leads out of the game folder, not followed", "0first.evt: event file not found"}},
      // A name that is not in the loose index is opened straight from disk; a link there
      // must not lead out either.
      {"GlobalDataLinkedToSystemFile", Change::LinkTo, "globalData.lua", "/etc/passwd", 0,
       {"globalData.lua: refused, the link leads out of the game folder",
        "globalData.lua を開けませんでした。 (refused (outside the game folder))"}},
      {"PictureLinkedOut", Change::FileLinkOut, "NowLoad.png", "", 0,
       {"NowLoad.png: the link leads out of the game folder, not followed",
        "NowLoad.png: refused, the link leads out of the game folder"}},
      {"FifoAsPicture", Change::Fifo, "NowLoad.png", "", 0, {"NowLoad.png: not a regular file"}},
      {"LockCannotBeCreated", Change::Folder, ".KiTH!.lock", "", 1,
       {"Orvanta の起動に失敗しました", "the lock file .KiTH!.lock cannot be created"}},
  };
  return cases;
}

std::string Slurp(const fs::path& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool Apply(const BrokenFolder& c, const fs::path& game, const fs::path& outside) {
  const fs::path file = game / c.file;
  std::error_code ec;
  switch (c.change) {
    case Change::Remove: return fs::remove(file, ec);
    case Change::InsertLines: {
      std::string s = Slurp(file);
      size_t label = s.find("\n*");
      if (label == std::string::npos) return false;
      size_t after = s.find('\n', label + 1);
      s.insert(after + 1, c.text);
      WriteFile(file, s);
      return true;
    }
    case Change::Append: WriteFile(file, Slurp(file) + c.text); return true;
    case Change::Write: WriteFile(file, c.text); return true;
    case Change::Truncate: WriteFile(file, Slurp(file).substr(0, 100)); return true;
    case Change::Fifo: fs::remove(file, ec); return mkfifo(file.c_str(), 0644) == 0;
    case Change::LinkOut:
      fs::create_directories(outside / "scripts");
      fs::rename(file, outside / "scripts" / c.file, ec);
      if (ec) return false;
      fs::create_directory_symlink(outside / "scripts", game / "scripts", ec);
      return !ec;
    case Change::FileLinkOut:
      fs::rename(file, outside / c.file, ec);
      if (ec) return false;
      fs::create_symlink(outside / c.file, file, ec);
      return !ec;
    case Change::LinkTo:
      fs::remove(file, ec);
      fs::create_symlink(c.text, file, ec);
      return !ec;
    case Change::Folder: return fs::create_directory(file, ec);
  }
  return false;
}

struct HarnessRun {
  int status = -1;  // exit status; -1 when it did not exit by itself
  std::string err;
};

// Far above what any case needs (the budget stops a line in a second or two, even
// under the sanitizers): only a hang reaches it.
constexpr auto kKillAfter = std::chrono::seconds(300);

HarnessRun RunHarness(const fs::path& game, const fs::path& errFile, const fs::path& opensLog, int frames) {
  HarnessRun run;
  pid_t pid = fork();
  if (pid == 0) {
    FILE* err = std::freopen(errFile.c_str(), "w", stderr);
    if (!err) _exit(126);
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    std::string framesText = std::to_string(frames);
    const std::string exe = ORVANTA_BINARY_DIR "/orvanta-harness";
    execl(exe.c_str(), exe.c_str(), "--game", game.c_str(), "--frames", framesText.c_str(), "--null-gpu",
          "--log-opens", opensLog.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  if (pid < 0) return run;
  const auto deadline = std::chrono::steady_clock::now() + kKillAfter;
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      run.err = Slurp(errFile) + "\n(killed: the harness hung)";
      return run;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (WIFEXITED(status)) run.status = WEXITSTATUS(status);
  run.err = Slurp(errFile);
  return run;
}

bool Inside(const std::string& path, const std::string& root) {
  return path.compare(0, root.size(), root) == 0 && (path.size() == root.size() || path[root.size()] == '/');
}

bool IsFontFile(const std::string& path) {
  std::string ext = fs::path(path).extension().string();
  for (char& ch : ext) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return ext == ".ttf" || ext == ".otf" || ext == ".ttc" || ext == ".otc" || ext == ".pfb" || ext == ".pfa";
}

// The compiled-program cache of the GL device (not used with --null-gpu, but allowed
// wherever the device may put it): the user's cache folder, not the game's.
std::string ProgramCacheFolder() {
  if (const char* x = std::getenv("XDG_CACHE_HOME"); x && *x) return std::string(x) + "/orvanta/programs";
  if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.cache/orvanta/programs";
  return "";
}

// Every line of the opens log names a path inside the game folder, except the two kinds
// that are not game data: fonts, which fontconfig picks among the installed ones whatever
// face the data names, and the program cache. Returns the offending lines.
std::vector<std::string> OpensOutside(const std::string& log, const std::string& realGame, int* lockWrites) {
  std::vector<std::string> bad;
  std::istringstream lines(log);
  std::string line;
  const std::string cache = ProgramCacheFolder();
  while (std::getline(lines, line)) {
    size_t space = line.find(' ');
    const std::string use = line.substr(0, space), path = space == std::string::npos ? "" : line.substr(space + 1);
    bool ok = false;
    if (use == "read" || use == "write") ok = Inside(path, realGame);
    else if (use == "font") ok = IsFontFile(path) && !Inside(path, realGame);
    else if (use == "program-cache") ok = !cache.empty() && Inside(fs::path(path).lexically_normal().string(), cache);
    if (!ok) bad.push_back(line);
    if (line == "write " + realGame + "/.KiTH!.lock") ++*lockWrites;
  }
  return bad;
}

class BrokenGameFolder : public ::testing::TestWithParam<BrokenFolder> {};

TEST_P(BrokenGameFolder, EndsWithItsReason) {
  const BrokenFolder& c = GetParam();
  std::string base = (fs::temp_directory_path() / "orvanta-broken-XXXXXX").string();
  ASSERT_NE(mkdtemp(base.data()), nullptr);
  const fs::path root(base), game = root / "game", outside = root / "outside";
  fs::create_directories(outside);
  fs::copy(ORVANTA_SOURCE_DIR "/demo", game, fs::copy_options::recursive);
  // What a run of the demo in place leaves behind is not part of the game.
  std::error_code ec;
  fs::remove_all(game / "savedata", ec);
  fs::remove(game / ".KiTH!.lock", ec);
  ASSERT_TRUE(Apply(c, game, outside)) << c.name;

  HarnessRun run = RunHarness(game, root / "stderr.txt", root / "opens.txt", 30);
  EXPECT_EQ(run.status, c.exitStatus) << run.err;
  for (const std::string& text : c.stderrHolds) EXPECT_NE(run.err.find(text), std::string::npos) << text << "\n" << run.err;

  const std::string opens = Slurp(root / "opens.txt");
  int lockWrites = 0;
  for (const std::string& line : OpensOutside(opens, fs::canonical(game).string(), &lockWrites))
    ADD_FAILURE() << "opened outside the game folder: " << line;
  // Every start-up takes the lock first: a log without it recorded nothing.
  EXPECT_EQ(lockWrites, 1) << opens;
  fs::remove_all(root, ec);
}

INSTANTIATE_TEST_SUITE_P(Cases, BrokenGameFolder, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<BrokenFolder>& info) { return std::string(info.param.name); });

}  // namespace
