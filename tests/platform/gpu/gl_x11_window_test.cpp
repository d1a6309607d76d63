// The OpenGL device's pixel tests on a real X11 window. The other tests of this binary run
// on the headless surface, where the window behaves unlike a desktop's (a window system
// may free a window's buffers, or hand out its own pixel formats); here a private X server
// (Xvfb on a display it picks itself) is started, this same binary runs every GlDeviceTest
// once more on it with SDL's X11 driver, and the server is stopped afterwards.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

// The path of an executable found on PATH, or "".
std::string FindOnPath(const std::string& name) {
  const char* path = getenv("PATH");
  std::stringstream dirs(path ? path : "/usr/bin:/bin");
  std::string dir;
  while (std::getline(dirs, dir, ':')) {
    std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return "";
}

std::vector<char*> Argv(std::vector<std::string>& args) {
  std::vector<char*> v;
  for (auto& a : args) v.push_back(a.data());
  v.push_back(nullptr);
  return v;
}

// A private X server; it writes the number of the display it chose to a pipe.
class Xvfb {
 public:
  explicit Xvfb(const std::string& binary) {
    int fds[2];
    if (pipe(fds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The read end may be descriptor 3 itself: closed first.
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
    // Its probing of taken displays is noise.
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> args = {binary, "-displayfd", "3", "-screen", "0", "1600x1000x24", "-nolisten", "tcp"};
    auto argv = Argv(args);
    if (posix_spawn(&pid_, binary.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    // The number arrives once the server listens; it closes its end when it fails.
    std::string number;
    char c;
    while (pid_ > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (!number.empty()) display_ = ":" + number;
  }
  ~Xvfb() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

// Runs this binary with the given arguments and environment additions; returns its exit
// status (-1 when it did not exit normally) and its output.
int RunSelf(const std::vector<std::string>& extraArgs, const std::vector<std::string>& extraEnv,
            const std::string& outputFile, std::string* output) {
  std::vector<std::string> args = {"/proc/self/exe"};
  args.insert(args.end(), extraArgs.begin(), extraArgs.end());
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    bool replaced = false;
    for (const auto& x : extraEnv)
      if (entry.compare(0, x.find('=') + 1, x, 0, x.find('=') + 1) == 0) replaced = true;
    if (!replaced) env.push_back(entry);
  }
  env.insert(env.end(), extraEnv.begin(), extraEnv.end());
  auto argv = Argv(args), envp = Argv(env);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = -1;
  int rc = posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  std::ifstream in(outputFile);
  std::stringstream all;
  all << in.rdbuf();
  *output = all.str();
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(GlX11Window, EveryPixelTestPassesOnARealX11Window) {
  std::string xvfb = FindOnPath("Xvfb");
  if (xvfb.empty()) GTEST_SKIP() << "Xvfb is not installed (apt-get install xvfb xauth): the device's X11 window path "
                                    "was not tested";
  Xvfb server(xvfb);
  ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
  std::string out = testing::TempDir() + "orvanta-x11-pixel-tests-" + std::to_string(getpid()) + ".txt";
  std::string log;
  int status = RunSelf({"--gtest_filter=GlDeviceTest.*", "--gtest_brief=1"},
                       {"DISPLAY=" + server.display(), "SDL_VIDEODRIVER=x11"}, out, &log);
  std::remove(out.c_str());
  EXPECT_EQ(status, 0) << log;
  // The run really happened: the tests ran and none was skipped.
  EXPECT_NE(log.find("[  PASSED  ]"), std::string::npos) << log;
  EXPECT_EQ(log.find("[  SKIPPED ]"), std::string::npos) << log;
}

}  // namespace
