// What the engine costs to start and to keep running, on a game folder of its own (made
// here, so later demo content does not move the figures): the title with one message
// window and one line of text, typed at once and then waiting for a click.
//
// Start-up: the harness running that folder for one frame (--frames 1: the whole
// start-up, the first frame drawn, the shut-down), against a bare SDL + OpenGL program
// (this program run again with --bare-window: a window, a 3.3 core context, one clear
// and one present). Both are whole processes, started in turns (A B A B ...) so a machine
// whose load drifts slows both alike; the figure is the median of the per-pair ratios.
// Goal: within 1.5 times the bare program. The peak resident memory (VmHWM) of the same
// runs, as the kernel accounts it for each finished child: within 1.2 times the bare
// program's. The bare program does less than the game (no pictures, text, effects or
// sound), which only makes the game's side heavier; where a goal is missed, one more run
// of each with the start-up trace on (--startup-steps) says which steps the difference
// goes to, in that run's own figures.
//
// Idle: the game itself (its real frame loop, clock and pacing) on the same folder, once
// its page stands finished: the process's CPU time (every thread) over the wall time of
// kIdleSeconds. A page that waits must not keep a core busy. Goal: under 5% of one core.
//
// Run headless: SDL_VIDEODRIVER=offscreen build/bench/bench_startup_idle
#include <SDL2/SDL.h>
#include <epoxy/gl.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bare_gl.h"
#include "core/startup_trace.h"
#include "goal_report.h"
#include "startup_steps.h"
#include "platform/text.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
constexpr int kPairs = 7;
constexpr int kIdleSeconds = 5;
constexpr int kSettleSeconds = 3;  // start-up and the typing, before the idle is measured

// The bare program: what any SDL + OpenGL game pays to show its first frame. With steps,
// it writes the start-up trace's lines for its own steps, as the engine does.
int BareWindow(bool steps) {
  EnableStartupTrace(steps);
  SDL_Window* window = nullptr;
  SDL_GLContext ctx = nullptr;
  if (!baregl::OpenWindow(1280, 720, 0, &window, &ctx)) return 1;
  StartupStep("window and context");
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  SDL_GL_SwapWindow(window);
  unsigned char px[4];
  glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);  // the frame done, as the engine's
  StartupStep("first frame");
  SDL_GL_DeleteContext(ctx);
  SDL_DestroyWindow(window);
  SDL_Quit();
  StartupStep("shut down");
  return 0;
}

std::string Cp932(const std::string& utf8) { return sys::Utf8ToCp932(utf8).value_or(""); }

// The game folder: the start-up files of the demo, and a first script that opens one
// message window, types one line at once and waits for a click.
std::string MakeGameFolder() {
  char pattern[] = "/tmp/orvanta-bench-idle-XXXXXX";
  if (!mkdtemp(pattern)) return "";
  const fs::path dir = pattern, demo = ORVANTA_DEMO_DIR;
  std::error_code ec;
  for (const char* f : {"white.bmp", "NowLoad.png", "NowLoadCur.png", "baseLightShader.fx", "ShadowMap.fx",
                        "2DShader.fx", "datesTable.lua", "eventProg.lua", "scriptSettings.lua", "win_h.png"})
    fs::copy_file(demo / f, dir / f, fs::copy_options::overwrite_existing, ec);
  std::ofstream(dir / "globalData.lua") << "g_Lua_ScreenWidth = 1280\ng_Lua_ScreenHeight = 720\ng_Lua_UseShader = 1\n";
  std::ofstream(dir / "0first.evt", std::ios::binary)
      << "*start\n"
         "@[SetWindow type=\"MES\" page=\"0\" file=\"win_h.png\" width=\"1100\" height=\"200\" pos_x=\"0\" "
         "pos_y=\"230\"]\n"
         "@[SetTextArea type=\"MES\" page=\"0\" left=\"40\" top=\"36\" right=\"1060\" bottom=\"180\"]\n"
         "@[SetFont type=\"MES\" page=\"0\" size=\"30\"]\n"
         "@[SetFontSpeed type=\"MES\" page=\"0\" speed=\"0\"]\n"
         "@[OpenWindow type=\"MES\" page=\"0\"]\n"
      << Cp932("夕暮れの町に明かりがひとつずつ灯った。") << "\n"
      << "ScWait(600000)\n";
  return dir.string();
}

fs::path Sibling(const char* name) {
  std::error_code ec;
  return fs::read_symlink("/proc/self/exe", ec).parent_path() / name;
}

// Starts argv in folder with the headless drivers, its standard error into errFile (else
// thrown away); the child's id, or -1.
pid_t Start(const std::vector<std::string>& args, const std::string& folder, const std::string& errFile = "") {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, errFile.empty() ? "/dev/null" : errFile.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const std::string old = fs::current_path().string();
  if (!folder.empty()) fs::current_path(folder);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  fs::current_path(old);
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// One whole run: its wall seconds (negative when it could not start or did not end
// well) and its peak resident memory.
struct Run {
  double seconds = -1, peakMiB = 0;
};
Run TimeRun(const std::vector<std::string>& args, const std::string& folder, const std::string& errFile = "") {
  Run run;
  const auto t0 = std::chrono::steady_clock::now();
  const pid_t pid = Start(args, folder, errFile);
  if (pid < 0) return run;
  int status = 0;
  struct rusage usage {};
  wait4(pid, &status, 0, &usage);
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) run.seconds = s;
  run.peakMiB = double(usage.ru_maxrss) / 1024;  // KiB on Linux
  return run;
}

// CPU seconds (user and system, every thread) a running process has used so far.
double CpuSeconds(pid_t pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(f, line);
  const size_t close = line.rfind(')');
  if (close == std::string::npos) return -1;
  // After the name: state is field 3; utime and stime are fields 14 and 15.
  std::vector<std::string> fields;
  size_t at = close + 2;
  while (at < line.size()) {
    size_t end = line.find(' ', at);
    if (end == std::string::npos) end = line.size();
    fields.push_back(line.substr(at, end - at));
    at = end + 1;
  }
  if (fields.size() < 13) return -1;
  return (std::stod(fields[11]) + std::stod(fields[12])) / double(sysconf(_SC_CLK_TCK));
}

void StartUpGoal(const std::string& folder) {
  const std::string harness = Sibling("orvanta-harness").string(), self = Sibling("bench_startup_idle").string();
  const char* kTime = "start-up, --frames 1 vs bare SDL+GL";
  const char* kMemory = "peak memory (VmHWM), --frames 1 vs bare SDL+GL";
  std::vector<double> engine, bare, ratios, engineMiB, bareMiB, memoryRatios;
  // One run of each first, not counted: the disk cache and the program binary cache filled.
  TimeRun({harness, "--game", folder, "--frames", "1"}, "");
  TimeRun({self, "--bare-window"}, "");
  for (int i = 0; i < kPairs; ++i) {
    const Run a = TimeRun({harness, "--game", folder, "--frames", "1"}, "");
    const Run b = TimeRun({self, "--bare-window"}, "");
    if (a.seconds < 0 || b.seconds <= 0) continue;
    engine.push_back(a.seconds);
    bare.push_back(b.seconds);
    ratios.push_back(a.seconds / b.seconds);
    engineMiB.push_back(a.peakMiB);
    bareMiB.push_back(b.peakMiB);
    if (b.peakMiB > 0) memoryRatios.push_back(a.peakMiB / b.peakMiB);
  }
  if (ratios.empty() || memoryRatios.empty()) {
    goal::Line(kTime, "not measured", "<= 1.5 x", false);
    goal::Line(kMemory, "not measured", "<= 1.2 x", false);
    return;
  }
  std::printf("start-up: engine %.0f ms, bare %.0f ms (medians of %zu pairs)\n", goal::Median(engine) * 1e3,
              goal::Median(bare) * 1e3, ratios.size());
  std::printf("peak memory: engine %.1f MiB, bare %.1f MiB (medians of the same runs)\n", goal::Median(engineMiB),
              goal::Median(bareMiB));
  const double r = goal::Median(ratios), m = goal::Median(memoryRatios);
  goal::Line(kTime, goal::Figure(r, "x"), "<= 1.5 x", r <= 1.5);
  goal::Line(kMemory, goal::Figure(m, "x"), "<= 1.2 x", m <= 1.2);
  if (r <= 1.5 && m <= 1.2) return;
  // Where the difference goes: one traced run of each.
  const std::string engineErr = folder + "/.steps-engine.txt", bareErr = folder + "/.steps-bare.txt";
  TimeRun({harness, "--game", folder, "--frames", "1", "--startup-steps"}, "", engineErr);
  TimeRun({self, "--bare-window", "--steps"}, "", bareErr);
  const std::vector<steps::Step> engineSteps = steps::Read(engineErr), bareSteps = steps::Read(bareErr);
  std::error_code ec;
  fs::remove(engineErr, ec);
  fs::remove(bareErr, ec);
  if (engineSteps.empty() || bareSteps.empty()) {
    if (r > 1.5) goal::Why(kTime, "the start-up trace could not be read");
    if (m > 1.2) goal::Why(kMemory, "the start-up trace could not be read");
    return;
  }
  if (r > 1.5) goal::Why(kTime, "the engine does more than the bare program before its first frame; " +
                                    steps::Text(engineSteps, bareSteps, false));
  if (m > 1.2) {
    // The GL driver and the first context are the same for both; the rest is the
    // engine's own work.
    const steps::Step* driver = steps::Find(engineSteps, "video and window");
    const steps::Step* bareContext = steps::Find(bareSteps, "window and context");
    char head[256] = "";
    if (driver && bareContext)
      std::snprintf(head, sizeof head,
                    "the GL driver (llvmpipe with LLVM) is %.0f MiB of the bare program's peak and of the engine's; ",
                    std::min(driver->peakMiB, bareContext->peakMiB));
    goal::Why(kMemory, head + steps::Text(engineSteps, bareSteps, true));
  }
}

void IdleGoal(const std::string& folder) {
  const pid_t pid = Start({Sibling("orvanta").string()}, folder);
  if (pid < 0) {
    goal::Line("idle page, CPU of one core", "not measured", "< 5 %", false);
    return;
  }
  std::this_thread::sleep_for(std::chrono::seconds(kSettleSeconds));
  const double c0 = CpuSeconds(pid);
  const auto t0 = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(std::chrono::seconds(kIdleSeconds));
  const double c1 = CpuSeconds(pid);
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  if (c0 < 0 || c1 < 0) {
    goal::Line("idle page, CPU of one core", "not measured (the game ended)", "< 5 %", false);
    return;
  }
  const double share = 100 * (c1 - c0) / wall;
  std::printf("idle: %.3f s of CPU in %.1f s\n", c1 - c0, wall);
  goal::Line("idle page, CPU of one core", goal::Figure(share, "%"), "< 5 %", share < 5);
}

}  // namespace

int main(int argc, char** argv) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("ALSOFT_DRIVERS", "null", 0);
  if (argc > 1 && std::strcmp(argv[1], "--bare-window") == 0)
    return BareWindow(argc > 2 && std::strcmp(argv[2], "--steps") == 0);
  const std::string folder = MakeGameFolder();
  if (folder.empty()) {
    goal::Line("start-up, --frames 1 vs bare SDL+GL", "no game folder", "<= 1.5 x", false);
    return 0;
  }
  StartUpGoal(folder);
  IdleGoal(folder);
  std::error_code ec;
  fs::remove_all(folder, ec);
  return 0;
}
