// What the frame benchmarks share on the game's side: a game folder made for the run from
// the demo's start-up files, the game started in it with the pieces a headless run
// replaces (a clock the benchmark advances, the screen-size answer, the random seed, no
// device pacing), and its end, which removes the folder again.
#pragma once
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>

#include "app/game_prog.h"
#include "app/startup.h"
#include "platform/clock.h"
#include "platform/message_box.h"

namespace gamebench {

// The game is started once for all the runs of a program, by the first run that asks;
// every run after a failed start is skipped with the start's reason.
template <typename Start>
bool StartOnce(benchmark::State& state, Start start) {
  static bool tried = false, started = false;
  static std::string why;
  if (!tried) {
    tried = true;
    started = start(&why);
    if (!started) std::printf("engine: %s\n", why.c_str());
  }
  if (!started) state.SkipWithError(why.c_str());
  return started;
}

// A new folder in the temporary folder named after the benchmark and the process, with
// the files every start-up reads (taken from the demo), the named demo files besides, and
// a globalData.lua for 1280 x 720 with the shaders on.
inline std::string MakeGameFolder(const char* name, std::initializer_list<const char*> demoFiles) {
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / ("orvanta-bench-" + std::string(name) + "-" + std::to_string(getpid()));
  fs::create_directories(dir);
  const fs::path demo = fs::path(ORVANTA_DEMO_DIR);
  for (const char* f : {"white.bmp", "NowLoad.png", "NowLoadCur.png", "baseLightShader.fx", "ShadowMap.fx",
                        "2DShader.fx", "datesTable.lua"})
    fs::copy_file(demo / f, dir / f, fs::copy_options::overwrite_existing);
  for (const char* f : demoFiles) fs::copy_file(demo / f, dir / f, fs::copy_options::overwrite_existing);
  std::ofstream(dir / "globalData.lua") << "g_Lua_ScreenWidth = 1280\ng_Lua_ScreenHeight = 720\ng_Lua_UseShader = 1\n";
  return dir.string();
}

// Starts the game inside folder on the clock *clock (which must outlive the game);
// message boxes are answered with their first row (the screen-size dialog: 1280 x 720).
inline bool StartIn(const std::string& folder, uint32_t* clock) {
  std::filesystem::current_path(folder);
  sys::SetClock([clock] { return *clock; });
  sys::SetMessageBoxHook([](const sys::MessageBoxRequest&) { return 0; });
  SetStartupSeed(1);
  SetDevicePacing(false);
  return StartUp();
}

// Shuts the game down and removes its folder (nothing to remove when it is empty).
inline void EndAndRemove(const std::string& folder) {
  ShutDown();
  if (folder.empty()) return;
  std::error_code ec;
  std::filesystem::current_path(std::filesystem::temp_directory_path(), ec);
  std::filesystem::remove_all(folder, ec);
}

}  // namespace gamebench
