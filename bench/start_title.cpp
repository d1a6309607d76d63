// Time from exec to the first title frame on the screen. `bench_start_title --game` starts
// the game in a copy of the demo's start-up files, runs its first frame (the title's) and
// exits; `bench_start_title --bare` is the bare SDL + OpenGL program it is compared with:
// a window, a 3.3 core context, a clear and a present. Either can be timed from outside
// (/usr/bin/time, hyperfine); without an argument the program runs the two itself, in
// turns, and prints the medians and their ratio beside the goal: the game within 1.5
// times the bare program. The
// game runs in a copy of the demo's files in a temporary folder, removed at the end, so
// the lock file and the save folder it makes never land in the source tree. On a desktop
// run it with SDL_VIDEODRIVER=x11; the program cache lives in XDG_CACHE_HOME, so a fresh
// folder there times a first start.
#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>
#include <filesystem>
#include <string>

#include "app/startup.h"
#include "bare_gl.h"
#include "core/startup_trace.h"
#include "goal_report.h"
#include "platform/message_box.h"
#include "startup_steps.h"

namespace {

// With steps (either program), the start-up trace's lines on standard error.
int Bare(bool steps) {
  EnableStartupTrace(steps);
  SDL_Window* window = nullptr;
  SDL_GLContext ctx = nullptr;
  if (!baregl::OpenWindow(1280, 720, 0, &window, &ctx)) return 1;
  StartupStep("window and context");
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  SDL_GL_SwapWindow(window);
  unsigned char px[4];
  glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);  // the frame is done
  StartupStep("first frame");
  SDL_GL_DeleteContext(ctx);
  SDL_DestroyWindow(window);
  SDL_Quit();
  StartupStep("shut down");
  return 0;
}

namespace fs = std::filesystem;

// The demo's own files (not what an earlier run left there: its lock, its saves), copied
// into a fresh folder; empty when it cannot be made.
fs::path CopyDemo() {
  char pattern[] = "/tmp/orvanta-bench-start-XXXXXX";
  if (!mkdtemp(pattern)) return {};
  const fs::path dir = pattern;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(ORVANTA_DEMO_DIR, ec)) {
    const std::string name = entry.path().filename().string();
    if (!entry.is_regular_file() || name.front() == '.') continue;
    if (!fs::copy_file(entry.path(), dir / name, ec)) {
      fs::remove_all(dir, ec);
      return {};
    }
  }
  return dir;
}

int Game(bool steps) {
  EnableStartupTrace(steps);
  const fs::path dir = CopyDemo();
  if (dir.empty()) return 1;
  fs::current_path(dir);
  // The screen-size question is answered with its first row (1280 x 720).
  sys::SetMessageBoxHook([](const sys::MessageBoxRequest&) { return 0; });
  bool ok = StartUp() && RunOneFrame();
  StartupStep("first frame");
  ShutDown();
  StartupStep("shut down");
  std::error_code ec;
  fs::current_path(fs::temp_directory_path(ec), ec);
  fs::remove_all(dir, ec);
  return ok ? 0 : 1;
}

// Wall seconds of one run of this program with the argument, or a negative value when
// the run failed. With errFile, the run is traced and its standard error goes there.
double TimeRun(const char* self, const char* arg, const char* errFile = nullptr) {
  const auto t0 = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    if (errFile) {
      if (!std::freopen(errFile, "w", stderr)) _exit(126);
      execl(self, self, arg, "--steps", static_cast<char*>(nullptr));
    } else {
      execl(self, self, arg, static_cast<char*>(nullptr));
    }
    _exit(127);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Both programs in turns, so load drift reaches both alike.
int Compare(const char* self) {
  constexpr int kRounds = 7;
  std::vector<double> game, bare, ratio;
  for (int i = 0; i < kRounds; ++i) {
    const double g = TimeRun(self, "--game"), b = TimeRun(self, "--bare");
    if (g < 0 || b <= 0) {
      std::printf("GOAL start-up to the first title frame vs bare SDL + GL | not run (no display?) | <= 1.5x | misses\n");
      return 0;
    }
    game.push_back(g);
    bare.push_back(b);
    ratio.push_back(g / b);
  }
  const double r = goal::Median(ratio);
  std::printf("start-up to the first title frame: game %.3f s, bare %.3f s (medians of %d in turns)\n",
              goal::Median(game), goal::Median(bare), kRounds);
  std::printf("GOAL start-up to the first title frame vs bare SDL + GL | %.2fx | <= 1.5x | %s\n", r,
              r <= 1.5 ? "meets" : "misses");
  if (r <= 1.5) return 0;
  // Where the difference goes: one traced run of each.
  char engineErr[] = "/tmp/orvanta-bench-steps-XXXXXX", bareErr[] = "/tmp/orvanta-bench-steps-XXXXXX";
  const int a = mkstemp(engineErr), b = mkstemp(bareErr);
  if (a >= 0) close(a);
  if (b >= 0) close(b);
  if (a >= 0 && b >= 0) {
    TimeRun(self, "--game", engineErr);
    TimeRun(self, "--bare", bareErr);
    const auto engineSteps = steps::Read(engineErr), bareSteps = steps::Read(bareErr);
    if (!engineSteps.empty() && !bareSteps.empty())
      goal::Why("start-up to the first title frame vs bare SDL + GL",
                "the engine does more than the bare program before its first frame; " +
                    steps::Text(engineSteps, bareSteps, false));
  }
  if (a >= 0) unlink(engineErr);
  if (b >= 0) unlink(bareErr);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const bool steps = argc > 2 && std::strcmp(argv[2], "--steps") == 0;
  if (argc > 1 && std::strcmp(argv[1], "--bare") == 0) return Bare(steps);
  if (argc > 1 && std::strcmp(argv[1], "--game") == 0) return Game(steps);
  return Compare("/proc/self/exe");
}
