#include "app/startup.h"

#include <lua.hpp>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "core/debug_output.h"
#include "core/text_helpers.h"
#include "core/random_source.h"
#include "core/startup_trace.h"
#include "app/device_startup.h"
#include "core/render_device.h"
#include "app/game_prog.h"
#include "core/globals.h"
#include "core/input_state.h"
#include "core/package_index.h"
#include "app/screen_size_dialog.h"
#include "scene/base_scene.h"
#include "platform/clock.h"
#include "platform/message_box.h"
#include "platform/file_map.h"
#include "core/lua_state.h"
#include "script/sub_quest.h"
#include "platform/process.h"
#include "platform/window.h"
#include "audio/movie_player.h"

namespace {

std::optional<uint32_t> g_startupSeed;

// The lock that keeps a second copy of the game in this folder from starting.
constexpr const char* kInstanceLockFile = ".KiTH!.lock";

// A Lua number as an int: truncated toward zero, out-of-range values clamped, and
// anything that is not a number 0.
int ToInt(lua_State* L, int index, bool* isNumber = nullptr) {
  bool num = lua_isnumber(L, index) != 0;
  if (isNumber) *isNumber = num;
  if (!num) return 0;
  return TruncToIntRange(lua_tonumber(L, index));
}

int GlobalInt(lua_State* L, const char* key, bool* isNumber = nullptr) {
  lua_getglobal(L, key);
  int v = ToInt(L, -1, isNumber);
  lua_pop(L, 1);
  return v;
}

uint32_t SeedFromTime(uint32_t fromClock) { return g_startupSeed ? *g_startupSeed : fromClock; }

// The close box and Esc ask first: the scene's exit confirmation opens ("終了しますか？"),
// once, and never over another confirmation; its "はい" ends the game. Without a scene
// nothing could ask, so the game ends at once. A playing movie stops first, whatever
// the answer, so the question is asked over the game rather than over the movie.
void OnQuitRequest() {
  if (!g_GameProg) return;  // nothing to confirm before the game runs
  if (g_MoviePlayer && g_MoviePlayer->playing) g_MoviePlayer->Stop();
  C_DialogSet* dialog = g_CurrentScene ? g_CurrentScene->windows.dialog : nullptr;
  if (!dialog) {
    PostQuit();
    return;
  }
  dialog->OpenExitConfirm();
}

}  // namespace

void ReadGlobalData(lua_State* L) {
  bool wOk, hOk;
  int w = GlobalInt(L, "g_Lua_ScreenWidth", &wOk);
  int h = GlobalInt(L, "g_Lua_ScreenHeight", &hOk);
  if (!wOk || !hOk || w <= 0 || h <= 0) {
    // Without a usable size the screen would be zero pixels wide (and the aspect a
    // division by zero) whenever the size question is not answered.
    w = 1280;
    h = 720;
  }
  SetScreenSize(w, h);
  g_UseSolid = GlobalInt(L, "g_Lua_UseSolid") != 0;
  g_AlwaysOnTop = GlobalInt(L, "g_Lua_EnableAlwaysMostTop") != 0;
  g_RunWhenInactive = GlobalInt(L, "g_Lua_EnableWhenNotActive") != 0;
  g_UseShadowMap = GlobalInt(L, "g_Lua_UseShadowMap") != 0;
  g_UseShader = GlobalInt(L, "g_Lua_UseShader") != 0;
  g_ForceBaseStandChara = GlobalInt(L, "g_BaseStandCharaByForce") != 0;
  // g_Lua_Aspect and g_Lua_FrameRate are part of the file but change nothing.
}

int ReadDatesTable(lua_State* L) {
  int rows = 0;
  lua_getglobal(L, "g_DatesTable");
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    return 0;
  }
  int8_t group[4];
  int inGroup = 0;
  bool overflow = false;
  lua_pushnil(L);
  while (lua_next(L, -2) != 0) {
    int v = ToInt(L, -1);
    lua_pop(L, 1);
    group[inGroup++] = static_cast<int8_t>(static_cast<uint8_t>(v & 0xFF));
    if (inGroup < 4) continue;
    inGroup = 0;
    if (rows >= kCalendarDays) {
      overflow = true;
      continue;
    }
    g_Calendar[rows] = DateRow{group[0], group[1], group[2], group[3]};
    ++rows;
  }
  lua_pop(L, 1);
  if (overflow) DebugPrintf("datesTable.lua: only the first %d days are used\n", kCalendarDays);
  return rows;
}

void SetStartupSeed(std::optional<uint32_t> seed) { g_startupSeed = seed; }

bool StartUp() {
  ClearQuit();

  // One copy of the game per folder.
  int lockError = 0;
  switch (sys::AcquireInstanceLock(kInstanceLockFile, &lockError)) {
    case sys::InstanceLock::Acquired: break;
    case sys::InstanceLock::AlreadyRunning:
      sys::ShowMessage("Orvanta はすでに起動しています", "二重起動");
      return false;
    case sys::InstanceLock::Failed:
      // Most often a game folder that cannot be written to: the player can mend that.
      sys::ShowMessage(std::string("Orvanta の起動に失敗しました\nthe lock file ") + kInstanceLockFile +
                           " cannot be created in the game folder: " + std::strerror(lockError),
                       "エラー");
      return false;
  }

  // Mapping granularity for the archive reader.
  g_AllocGranularity = sys::AllocationGranularity();

  // Exit and signal handlers.
  static bool exitHandlerRegistered = false;
  if (!exitHandlerRegistered) {
    std::atexit(OnExit);
    exitHandlerRegistered = true;
  }
  sys::InstallSignalHandlers();

  // Random source from the calendar time. (The shared view and projection matrices
  // start as identity in their own module.)
  SeedRandom(SeedFromTime(static_cast<uint32_t>(std::time(nullptr))));

  // The save folder.
  sys::EnsureDirectory(g_SaveFolder);

  // Archives, then the loose files of the whole tree.
  if (BuildPackageIndex() < 0) return false;  // the archive reader has shown why
  g_LooseFileIndex.clear();
  {
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd)) BuildLooseFileIndex(cwd);
  }

  // The side quests the quest board offers, read once the files can be found.
  LoadSubQuestDefinitions();

  // Screen size and switches.
  {
    lua_State* L = NewDataLuaState();
    if (RunLuaFile(L, "globalData.lua") != 0 && LuaBudgetStopped(L)) {
      // A file that loops or grows without end would set nothing that can be trusted.
      sys::ShowMessage("globalData.lua was stopped (instruction or memory limit); the game cannot start", "エラー",
                       sys::BoxIcon::Error);
      lua_close(L);
      return false;
    }
    ReadGlobalData(L);
    RecomputeLayoutScale();
    lua_close(L);
  }

  // The calendar.
  {
    lua_State* L = NewDataLuaState();
    if (RunLuaFile(L, "datesTable.lua") != 0 && LuaBudgetStopped(L)) {
      sys::ShowMessage("datesTable.lua was stopped (instruction or memory limit); the game cannot start", "エラー",
                       sys::BoxIcon::Error);
      lua_close(L);
      return false;
    }
    ReadDatesTable(L);
    lua_close(L);
  }

  // Display modes for the size question. Without a display there is nothing to show the
  // game on; running on unseen would look like a hang.
  StartupStep("data files");
  if (!win::InitVideo()) {
    sys::ShowMessage(std::string("アプリケーションの初期化に失敗\n") + win::VideoFailure(), "ERROR",
                     sys::BoxIcon::Error);
    return false;
  }
  g_DisplayModes = win::ListDisplayModes();

  // The size question; closing it ends the game before it began.
  if (AskScreenSize() == ScreenSizeAnswer::Closed) std::exit(0);

  // The window, hidden for now.
  g_WindowMode = 1;
  if (!win::CreateMainWindow(g_ScreenWidth, g_ScreenHeight, g_AlwaysOnTop == 1)) {
    sys::ShowMessage("アプリケーションの初期化に失敗", "ERROR", sys::BoxIcon::Error);
    return false;
  }

  StartupStep("video and window");
  // The clock is millisecond-precise already; reseed from it.
  SeedRandom(SeedFromTime(sys::NowMs()));

  // The application object and the graphics device.
  g_GameProg = new C_GameProg();
  if (InitDirect3D() < 0) return false;

  // Show the window, initialise the game and start the clock.
  win::ShowMainWindow();
  g_GameProg->Init();
  StartupStep("title scene");
  g_FrameFactor = 1.0f;
  g_NowMs = g_FrameMarkMs = sys::NowMs();
  return true;
}


void RestartFrameClock() {
  g_NowMs = g_FrameMarkMs = sys::NowMs();
  UpdateFrameTime(0);
}

bool RunOneFrame() {
  if (QuitPosted() || !g_GameProg) return false;
  const auto frameStart = std::chrono::steady_clock::now();
  const uint32_t eventsBefore = win::EventsPumped();
  // The frame's input is folded as soon as it is pumped, also while the game stands
  // still in the background, so nothing that happened is lost or read twice.
  win::InputEffects fx = PumpFrameInput();
  g_GameProg->NoteInput(win::EventsPumped() != eventsBefore);
  if (fx.restartClock) RestartFrameClock();  // dragging the window is not game time
  if (fx.quitRequest) OnQuitRequest();
  // A left or right press skips a movie started as cancelable; any other movie plays on.
  if (fx.moviePress && g_MoviePlayer && g_MoviePlayer->playing) g_MoviePlayer->StopIfPlaying();
  if (QuitPosted()) return false;

  win::SetCursorId(g_CursorId);
  ++g_IdleLoopCount;
  if (!win::IsActive() && g_RunWhenInactive != 1) {
    // In the background the game stands still but keeps its picture.
    g_GameProg->Render();
    RestartFrameClock();
  } else {
    g_GameProg->Update();
    g_GameProg->Render();
    g_NowMs = sys::NowMs();
    uint32_t elapsed = g_NowMs - g_FrameMarkMs;
    g_FrameMarkMs = sys::NowMs();
    UpdateFrameTime(elapsed);
  }
  // A kept picture is not presented, so nothing paced the frame: the rest of the frame's
  // time is slept here, cut short by the player's next input.
  if (g_GameProg->KeptLastFrame() && DevicePacing()) {
    const auto spent = std::chrono::steady_clock::now() - frameStart;
    const int left = 16 - static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(spent).count());
    win::WaitForEvent(left);
  }
  return !QuitPosted();
}

int RunFrames(int n) {
  const int before = g_IdleLoopCount;  // one count per pass that reached the frame
  for (int k = 0; k < n && RunOneFrame(); ++k) {
  }
  return g_IdleLoopCount - before;
}

void ShutDown() {
  // (The last save thumbnail is freed by its own module's shutdown once it exists.)
  delete g_GameProg;
  g_GameProg = nullptr;
  win::DestroyMainWindow();
  sys::ReleaseInstanceLock();
}

int RunGame() {
  const bool started = StartUp();
  if (started) {
    while (RunOneFrame()) {
    }
  }
  ShutDown();
  return started ? 0 : 1;  // a start-up that failed has shown why
}
