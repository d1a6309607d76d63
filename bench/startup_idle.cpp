// What the engine costs to start and to keep running, on a game folder of its own (made
// here, so later demo content does not move the figures): the title with one message
// window and one line of text, typed at once and then waiting for a click.
//
// Start-up: the harness running that folder for one frame (--frames 1: the whole
// start-up, the first frame drawn, the shut-down), against a bare SDL + OpenGL program
// (this program run again with --bare-window: a window, a 3.3 core context, one clear
// and one present). Both are whole processes, started in turns (A B A B ...) so a machine
// whose load drifts slows both alike; the figure is the median of the per-pair ratios.
// Goal: within 1.5 times the bare program.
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
#include "goal_report.h"
#include "platform/text.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
constexpr int kPairs = 7;
constexpr int kIdleSeconds = 5;
constexpr int kSettleSeconds = 3;  // start-up and the typing, before the idle is measured

// The bare program: what any SDL + OpenGL game pays to show its first frame.
int BareWindow() {
  SDL_Window* window = nullptr;
  SDL_GLContext ctx = nullptr;
  if (!baregl::OpenWindow(1280, 720, 0, &window, &ctx)) return 1;
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  SDL_GL_SwapWindow(window);
  unsigned char px[4];
  glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);  // the frame done, as the engine's
  SDL_GL_DeleteContext(ctx);
  SDL_DestroyWindow(window);
  SDL_Quit();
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

// Starts argv in folder with the headless drivers; the child's id, or -1.
pid_t Start(const std::vector<std::string>& args, const std::string& folder) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const std::string old = fs::current_path().string();
  if (!folder.empty()) fs::current_path(folder);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
  fs::current_path(old);
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// Wall seconds of one whole run; negative when it could not start or did not end well.
double TimeRun(const std::vector<std::string>& args, const std::string& folder) {
  const auto t0 = std::chrono::steady_clock::now();
  const pid_t pid = Start(args, folder);
  if (pid < 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? s : -1;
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

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

void StartUpGoal(const std::string& folder) {
  const std::string harness = Sibling("orvanta-harness").string(), self = Sibling("bench_startup_idle").string();
  std::vector<double> engine, bare, ratios;
  // One run of each first, not counted: the disk cache and the program binary cache filled.
  TimeRun({harness, "--game", folder, "--frames", "1"}, "");
  TimeRun({self, "--bare-window"}, "");
  for (int i = 0; i < kPairs; ++i) {
    const double a = TimeRun({harness, "--game", folder, "--frames", "1"}, "");
    const double b = TimeRun({self, "--bare-window"}, "");
    if (a < 0 || b <= 0) continue;
    engine.push_back(a);
    bare.push_back(b);
    ratios.push_back(a / b);
  }
  if (ratios.empty()) {
    goal::Line("start-up, --frames 1 vs bare SDL+GL", "not measured", "<= 1.5 x", false);
    return;
  }
  std::printf("start-up: engine %.0f ms, bare %.0f ms (medians of %zu pairs)\n", Median(engine) * 1e3,
              Median(bare) * 1e3, ratios.size());
  const double r = Median(ratios);
  goal::Line("start-up, --frames 1 vs bare SDL+GL", goal::Figure(r, "x"), "<= 1.5 x", r <= 1.5);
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
  if (argc > 1 && std::strcmp(argv[1], "--bare-window") == 0) return BareWindow();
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
