// A game save and a game load on the started game (1280 x 720, software GL), each against
// a plain program of the same work in the same run:
// - the save takes the checkpoint of a scene of 10 windows and 3 stand characters, makes
//   the save record and replaces the slot file through the safe writer (written, flushed
//   to the disk, renamed over the slot), then the system data, and captures the screen's
//   240-row thumbnail and writes it beside the slot the same safe way; the plain side
//   captures the same thumbnail and writes it and the slot's bytes with stdio and fsync.
//   Goal: under 20 ms.
// - the load reads that slot and rebuilds the scene from it (once with the 3 stand
//   characters, once with the event picture made of its parts); the plain side is the
//   script's own set-up of the same scene through its command lines. Goal: under 50 ms.
//
// Run headless: SDL_VIDEODRIVER=offscreen build/release/bench_save_load
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "game_bench.h"
#include "goal_report.h"
#include "core/render_device.h"
#include "core/thumbnail.h"
#include "save/game_slot_file.h"
#include "save/save_state_record.h"
#include "scene/base_scene.h"
#include "script/event_main.h"

namespace {

uint32_t g_clock = 1000;
std::string g_folder;
bool g_started = false;
constexpr int kStandSlot = 1, kEventSlot = 2;
constexpr int kThumbRows = 240;

// The scene a story page shows: two message windows, four plain windows and four buttons
// with their texts, and three stand characters.
std::vector<std::string> SceneLines() {
  std::vector<std::string> lines;
  auto window = [&](const char* type, int page, int w, int h, int x, int y, const char* text) {
    const std::string at = std::string(" type=\"") + type + "\" page=\"" + std::to_string(page) + "\"";
    lines.push_back("@[SetWindow" + at + " file=\"win_h.png\" width=\"" + std::to_string(w) + "\" height=\"" +
                    std::to_string(h) + "\" pos_x=\"" + std::to_string(x) + "\" pos_y=\"" + std::to_string(y) + "\"]");
    lines.push_back("@[SetTextArea" + at + " left=\"20\" top=\"16\" right=\"" + std::to_string(w - 20) +
                    "\" bottom=\"" + std::to_string(h - 16) + "\"]");
    lines.push_back("@[SetFont" + at + " size=\"24\"]");
    lines.push_back("@[OpenWindow" + at + "]");
    lines.push_back(std::string("ScSetTextWindow(\"") + type + "\", " + std::to_string(page) + ", \"" + text + "\")");
  };
  window("MES", 0, 1100, 200, 0, 230, "The evening light falls on the square.");
  window("MES", 1, 300, 60, -400, 110, "Mina");
  for (int k = 0; k < 4; ++k) window("PLN", k, 200, 60, -500 + 250 * k, -300, "plain");
  for (int k = 0; k < 4; ++k) window("BTN", k, 120, 40, 300 + 130 * (k % 2), 200 + 50 * (k / 2), "");
  lines.push_back("ScInitSceneSolidChara(3)");
  lines.push_back("@[SimpleStandChara page=\"0\" file=\"st00_000_0.sldt\" pos_x=\"-300\" pos_y=\"40\" time=\"0\"]");
  lines.push_back("@[SimpleStandChara page=\"1\" file=\"st01_000_0.sldt\" pos_x=\"300\" pos_y=\"40\" time=\"0\"]");
  lines.push_back("@[SimpleStandChara page=\"2\" file=\"st00_000_0.sldt\" pos_x=\"0\" pos_y=\"40\" time=\"0\"]");
  return lines;
}

// Runs lines the way an event file runs them: tags through the dispatcher, the rest as Lua.
void RunLines(const std::vector<std::string>& lines) {
  std::string file = "*s\n";
  for (const std::string& l : lines) file += l + "\n";
  file += "@[WaitClick]\n";
  std::FILE* f = std::fopen("bench_scene.evt", "wb");
  std::fwrite(file.data(), 1, file.size(), f);
  std::fclose(f);
  g_EventMain->ClearWaits();
  g_EventMain->StartEvent("bench_scene.evt", "*s", g_CurrentScene);
  g_EventMain->Update();
}

void Checkpoint() {
  g_CurrentScene->saveUpdate = 1;
  g_CurrentScene->UpdateCheckpoint();
  g_CurrentScene->MakeSaveRecord();
}

bool StartGame() {
  if (g_started) return true;
  g_folder = gamebench::MakeGameFolder("save_load", {"win_h.png", "eventProg.lua", "scriptSettings.lua",
                                                     "st00_000_0.sldt", "st00_000_0.png", "st01_000_0.sldt",
                                                     "st01_000_0.png", "ev01_00_0.sldt", "ev01_00_0.png",
                                                     "ev01_00_0_l1.sldt", "ev01_00_0_l1.png", "ev01_00_0_l2.sldt",
                                                     "ev01_00_0_l2.png", "ev01_01_0.png", "ev01_02_0.png"});
  std::filesystem::create_directories(std::filesystem::path(g_folder) / "savedata");
  // The stand characters and the event picture as deformable meshes, as the demo shows them.
  std::FILE* global = std::fopen((g_folder + "/globalData.lua").c_str(), "ab");
  if (global) {
    std::fputs("g_Lua_UseSolid = 1\n", global);
    std::fclose(global);
  }
  g_started = gamebench::StartIn(g_folder, &g_clock) && g_CurrentScene && g_EventMain;
  if (!g_started) return false;
  RunLines(SceneLines());
  Checkpoint();
  if (!WriteGameData(kStandSlot)) return g_started = false;
  RunLines({"@[SimpleEvent file=\"ev01_00_0.sldt\" df1=\"0\" df2=\"0\"]"});
  Checkpoint();
  if (!WriteGameData(kEventSlot)) return g_started = false;
  RunLines(SceneLines());
  Checkpoint();
  return true;
}

void BM_SaveSlot(benchmark::State& state) {
  if (!StartGame()) return state.SkipWithError("the game did not start");
  for (auto _ : state) {
    g_CurrentScene->UpdateCheckpoint();
    if (!g_CurrentScene->SaveGameData(kStandSlot + 2)) return state.SkipWithError("the save failed");
    if (CaptureBackBufferThumbnail(g_CurrentScene->backBuffer, kThumbRows) <= 0 ||
        !g_CurrentScene->SaveThumbnail(kStandSlot + 2))
      return state.SkipWithError("the thumbnail failed");
  }
}
BENCHMARK(BM_SaveSlot)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// The thumbnail's capture alone (the back buffer read back and shrunk to 320 x 240), to
// say where the save's time goes.
void BM_ThumbnailCapture(benchmark::State& state) {
  if (!StartGame()) return state.SkipWithError("the game did not start");
  for (auto _ : state)
    if (CaptureBackBufferThumbnail(g_CurrentScene->backBuffer, kThumbRows) <= 0)
      return state.SkipWithError("the capture failed");
}
BENCHMARK(BM_ThumbnailCapture)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// The same bytes as the slot and its thumbnail, written by plain stdio and flushed to the
// disk.
bool PlainWrite(const char* path, const void* bytes, size_t size) {
  std::FILE* f = std::fopen(path, "wb");
  if (!f) return false;
  std::fwrite(bytes, 1, size, f);
  std::fflush(f);
  fsync(fileno(f));
  std::fclose(f);
  return true;
}

void BM_PlainWriteFsync(benchmark::State& state) {
  if (!StartGame()) return state.SkipWithError("the game did not start");
  const std::string bytes = BuildGameSlotText(g_SaveRecord);
  size_t written = 0;
  for (auto _ : state) {
    // The screen is captured on this side too, so the two differ only in how they save.
    const int thumb = CaptureBackBufferThumbnail(g_CurrentScene->backBuffer, kThumbRows);
    if (thumb <= 0) return state.SkipWithError("the capture failed");
    if (!PlainWrite("savedata/plain.d", bytes.data(), bytes.size()) ||
        !PlainWrite("savedata/plain.bmp", g_ThumbBitmap.data(), static_cast<size_t>(thumb)))
      return state.SkipWithError("cannot write");
    written = bytes.size() + static_cast<size_t>(thumb);
  }
  state.counters["bytes"] = static_cast<double>(written);
}
BENCHMARK(BM_PlainWriteFsync)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// Arg 0: the slot of the stand characters; 1: the slot of the event picture.
void BM_LoadReplay(benchmark::State& state) {
  if (!StartGame()) return state.SkipWithError("the game did not start");
  const int slot = state.range(0) == 0 ? kStandSlot : kEventSlot;
  for (auto _ : state) g_CurrentScene->LoadGameData(slot);
  state.counters["windows"] = static_cast<double>(g_CurrentScene->windows.mesList.size() +
                                                  g_CurrentScene->windows.plnList.size() +
                                                  g_CurrentScene->windows.btnList.size());
}
BENCHMARK(BM_LoadReplay)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// The script's own set-up of the same scene (arg 1: with the event picture shown over it).
void BM_ScriptSetup(benchmark::State& state) {
  if (!StartGame()) return state.SkipWithError("the game did not start");
  std::vector<std::string> lines = SceneLines();
  if (state.range(0) == 1) lines.push_back("@[SimpleEvent file=\"ev01_00_0.sldt\" df1=\"0\" df2=\"0\"]");
  for (auto _ : state) RunLines(lines);
}
BENCHMARK(BM_ScriptSetup)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(1.0);

[[maybe_unused]] const bool kSaveGoal = goal::AtMost("game save (checkpoint, slot with fsync, system data, thumbnail)",
                                                     {"BM_SaveSlot", "", 1e3, "ms"}, 20);
[[maybe_unused]] const bool kLoadStandsGoal = goal::AtMost(
    "load replay, 10 windows and 3 stand characters", {"BM_LoadReplay/0", "", 1e3, "ms"}, 50);
[[maybe_unused]] const bool kLoadEventGoal =
    goal::AtMost("load replay, 10 windows and the event picture", {"BM_LoadReplay/1", "", 1e3, "ms"}, 50);

}  // namespace

int main(int argc, char** argv) {
  const goal::Results results = goal::Run(argc, argv);
  for (const auto& g : goal::Goals()) g(results);
  // The plain sides of the same work, for the table's reader.
  auto seconds = [&](const char* run) { return results.count(run) ? results.at(run).realSeconds : 0.0; };
  const double save = seconds("BM_SaveSlot"), plain = seconds("BM_PlainWriteFsync");
  if (plain > 0)
    goal::Why("game save", "plain capture, write + fsync of the same slot and thumbnail: " + goal::Figure(plain * 1e3, "ms") + " (save " +
                               goal::Figure(save / plain, "x") + ")");
  const double capture = seconds("BM_ThumbnailCapture");
  if (capture > 0) goal::Why("game save", "of it the thumbnail's capture (read-back and shrink): " + goal::Figure(capture * 1e3, "ms"));
  for (int arg : {0, 1}) {
    const double load = seconds(arg ? "BM_LoadReplay/1" : "BM_LoadReplay/0");
    const double script = seconds(arg ? "BM_ScriptSetup/1" : "BM_ScriptSetup/0");
    if (script > 0)
      goal::Why(arg ? "load replay, event picture" : "load replay, stand characters",
                "the script's own set-up of the scene: " + goal::Figure(script * 1e3, "ms") + " (replay " +
                    goal::Figure(load / script, "x") + ")");
  }
  gamebench::EndAndRemove(g_folder);
  return 0;
}
