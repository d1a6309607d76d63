// The battle scene's frame with a full field: 12 allies (three party members and nine
// guests, behind the camera's anchor) and 50 enemies of the demo's models on the demo
// map, nobody falling, and all 128 emitters of the scene's pool playing (each started
// again when it has run out). The game is started in a folder made from the demo whose
// first script goes straight into the battle, through the harness's path (fixed clock,
// no pacing, the path search's hand-off waited for).
//  - update: the game's update of one frame (the battle's state machine, the world
//    steps, the scripts and the map program) on the null device; goal under 2 ms.
//  - render: the battle's Render on the software rasteriser, every frame waited for (one
//    pixel read back), as frames a second on all the machine's cores and on half of them
//    (LP_NUM_THREADS), beside a bare OpenGL program drawing the same meshes (the map,
//    the walls, 62 unit figures with their swords) in the same pass with one program,
//    frame for frame in turns; goal: within 1.3 times the bare one.
// Each part runs in a process of its own (a game is started once a process); the first
// process starts the others and prints nothing of its own.
//
// Run: build/release/bench_battle
#include <SDL2/SDL.h>
#include <epoxy/gl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/game_prog.h"
#include "battle/scene_game_dummy.h"
#include "battle_bare_side.h"
#include "chara3d/base_chara.h"
#include "core/globals.h"
#include "core/render_device.h"
#include "game_bench.h"
#include "goal_report.h"
#include "world3d/astar_search.h"
#include "world3d/fx_pty.h"

namespace {

using Clock = std::chrono::steady_clock;
double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

constexpr int kWarmFrames = 120, kFrames = 600, kRenderFrames = 120;
uint32_t g_clock = 1000;

// The demo, with a first script that enters the battle at once and a battle script that
// places nobody: the benchmark places the field itself.
std::string MakeFolder() {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("orvanta-bench-battle-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::copy(ORVANTA_DEMO_DIR, dir, fs::copy_options::recursive);
  std::ofstream(dir / "0first.evt") << "*start\n@[ChangeScene type=\"3D\" map=\"map_0000set.lua\"]\nScWait(600000)\n";
  std::ofstream(dir / "3dfirst.evt") << "*start\nScWait(50)\nScSendMessage(\"END_SCRIPTINIT\")\nScWait(600000)\n";
  // A map program that never ends the battle: the field is placed after the first frames.
  std::ofstream(dir / "map_0000prog.lua") << "function Init()\nend\nfunction Execute()\nend\n";
  std::ofstream(dir / "globalData.lua") << "g_Lua_ScreenWidth = 1280\ng_Lua_ScreenHeight = 720\ng_Lua_UseShader = 1\n";
  return dir.string();
}

C_SceneGame_Dummy* Battle() {
  auto* b = dynamic_cast<C_SceneGame_Dummy*>(g_CurrentScene);
  return b && b->battleState == kBattleRunning ? b : nullptr;
}

// One frame as the main loop runs it, without input; the update's and the render's
// milliseconds.
void Frame(double* updateMs, double* renderMs, bool wait) {
  g_clock += 17;
  const auto t0 = Clock::now();
  g_GameProg->Update();
  const auto t1 = Clock::now();
  g_GameProg->Render();
  if (wait && g_Device) {
    uint32_t px = 0;
    gpu::Rect one{0, 0, 1, 1};
    g_Device->ReadPixels(nullptr, &one, &px, 4);
  }
  const auto t2 = Clock::now();
  g_NowMs = g_clock;
  UpdateFrameTime(g_NowMs - g_FrameMarkMs);
  g_FrameMarkMs = g_NowMs;
  if (updateMs) *updateMs = Ms(t0, t1);
  if (renderMs) *renderMs = Ms(t1, t2);
}

// Emitter i plays type i % 17 at a point of a ring round the middle of the map; one that
// has run out starts again.
void KeepEmitters(C_SceneGame_Dummy& b) {
  for (int i = 0; i < kEmitterPoolSize; ++i) {
    C_FxPty& e = b.emitterPool[i];
    if (e.active) continue;
    StartFxEmitter(&e, i % kFxTypeCount);
    const float a = 6.2831853f * float(i) / kEmitterPoolSize;
    PlaceFxEmitter(&e, {5.0f * std::cos(a), 0.3f, 5.0f * std::sin(a)}, m3d::Mat4{});
  }
}

// The field: allies in the left columns, enemies in the right ones, one a free cell;
// every unit so strong that nobody falls and each frame does the work of 62 units.
bool PlaceField(C_SceneGame_Dummy& b) {
  m3d::Vec3 p;
  if (!b.FreeCellPoint(10, 10, &p) || b.SetAlly(p, -1, 0) < 0) return false;
  std::vector<CharaHandle> placed;
  for (int i = 0; i < 12; ++i) {
    if (!b.FreeCellPoint(2 + i % 3, 3 + (i / 3) * 3, &p)) return false;
    placed.push_back(i < 3 ? b.SetAlly(p, i, 0) : b.SummonChara(p, i, 0, 1));
  }
  for (int i = 0; i < 50; ++i) {
    if (!b.FreeCellPoint(11 + i % 7, 2 + (i / 7) * 2, &p)) return false;
    placed.push_back(b.SetEnemy(p, 1000 + i % 2, 3.14f, 1));
  }
  for (CharaHandle h : placed) {
    C_BaseChara* u = b.GetCharaByHandle(h);
    if (!u) return false;
    u->life = u->maxLife = 1000000;
  }
  KeepEmitters(b);
  return true;
}

bool EnterBattle(std::string* why) {
  for (int f = 0; f < 600 && !Battle(); ++f) Frame(nullptr, nullptr, false);
  C_SceneGame_Dummy* b = Battle();
  if (!b) return *why = "the battle did not start", false;
  if (!PlaceField(*b)) return *why = "the field could not be placed", false;
  for (int f = 0; f < kWarmFrames && Battle() == b; ++f) {
    KeepEmitters(*b);
    Frame(nullptr, nullptr, false);
  }
  if (Battle() != b) return *why = "the battle ended during the warm-up", false;
  return true;
}

std::string Fmt(const char* f, double a, double b = 0, double c = 0) {
  char buf[256];
  std::snprintf(buf, sizeof buf, f, a, b, c);
  return buf;
}

int UpdatePart() {
  UseNullDevice(true);
  std::string why;
  const std::string folder = MakeFolder();
  if (!gamebench::StartIn(folder, &g_clock) || !EnterBattle(&why)) {
    goal::Line("battle: update of a frame, 62 units, 128 emitters, null device",
               "not measured (" + (why.empty() ? std::string("the game did not start") : why) + ")", "< 2 ms", false);
    gamebench::EndAndRemove(folder);
    return 1;
  }
  std::vector<double> update;
  for (int f = 0; f < kFrames && Battle(); ++f) {
    KeepEmitters(*Battle());
    double u = 0;
    Frame(&u, nullptr, false);
    update.push_back(u);
  }
  const double m = goal::Median(update);
  std::sort(update.begin(), update.end());
  goal::Line("battle: update of a frame, 62 units, 128 emitters, null device",
             Fmt("%.3g ms (median of %.0f frames, 90%%: %.3g ms)", m, double(update.size()), update[update.size() * 9 / 10]),
             "< 2 ms", m < 2.0);
  gamebench::EndAndRemove(folder);
  return 0;
}

int RenderPart(const char* cores) {
  const std::string label = std::string("battle: render on ") + cores + " cores";
  std::string why;
  const std::string folder = MakeFolder();
  if (!gamebench::StartIn(folder, &g_clock) || !EnterBattle(&why)) {
    goal::Line(label + " vs bare GL",
               "not measured (" + (why.empty() ? std::string("the game did not start") : why) + ")", "<= 1.3 x", false);
    gamebench::EndAndRemove(folder);
    return 1;
  }
  battlebench::BareSide bare;
  const bool bareOk = bare.Open() && bare.Load(*Battle());
  std::vector<double> engine, plain;
  for (int f = 0; f < kRenderFrames && Battle(); ++f) {
    KeepEmitters(*Battle());
    double r = 0;
    Frame(nullptr, &r, true);
    engine.push_back(r);
    // The device makes its own context current again when it draws next.
    if (bareOk) plain.push_back(bare.Frame(*Battle()));
  }
  const double me = goal::Median(engine);
  goal::Line(label + ", frames a second", Fmt("%.3g fps (%.3g ms)", 1000.0 / me, me), "-", true);
  if (!bareOk) {
    goal::Line(label + " vs bare GL", "not measured (no bare GL context)", "<= 1.3 x", false);
  } else {
    const double mb = goal::Median(plain);
    goal::Line(label + " vs bare GL", Fmt("%.3g x (%.3g / %.3g ms)", me / mb, me, mb), "<= 1.3 x", me <= 1.3 * mb);
    if (me > 1.3 * mb)
      goal::Why(label + " vs bare GL",
                Fmt("bare side: %.0f triangles in %.0f draws a frame", double(bare.triangles), double(bare.draws)));
  }
  bare.Close();
  gamebench::EndAndRemove(folder);
  return 0;
}

// Runs this program again for one part, with LP_NUM_THREADS set when threads > 0.
int RunPart(const char* self, const char* part, unsigned threads) {
  const pid_t pid = fork();
  if (pid < 0) return 1;
  if (pid == 0) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    std::string n = std::to_string(threads);
    if (threads) setenv("LP_NUM_THREADS", n.c_str(), 1);
    execl(self, self, "--part", part, n.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::strcmp(argv[1], "--part") == 0) {
    AStarSetWaitForSearch(true);
    SetDevicePacing(false);
    if (std::strcmp(argv[2], "update") == 0) return UpdatePart();
    return RenderPart(argc >= 4 ? argv[3] : "all");
  }
  const unsigned all = std::max(1u, std::thread::hardware_concurrency());
  int bad = RunPart("/proc/self/exe", "update", 0);
  bad |= RunPart("/proc/self/exe", "render", all);
  bad |= RunPart("/proc/self/exe", "render", std::max(1u, all / 2));
  return bad ? 1 : 0;
}
