/*
 * Drives the game's start and end from the outside: the settings and calendar read from Lua, the
 * screen size question, the lock against a second copy, the signal report, the frame clock, and
 * finally whole runs, in this process and as the separate game binary. Most results land in
 * globals, so tests set those to known values first and put the usual ones, such as a 1280x720
 * screen, back afterwards. Message boxes are answered by a hook and time can come from a replaced
 * clock, so no person or real waiting is needed there. Whatever ends or blocks a process runs in a
 * forked child, which reports through a pipe or its exit status.
 */
#include "app/startup.h"
#include "scene/base_scene.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <fstream>

#include "script/sub_quest.h"
#include <lua.hpp>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/random_source.h"
#include "app/game_prog.h"
#include "core/globals.h"
#include "app/screen_size_dialog.h"
#include "platform/clock.h"
#include "platform/message_box.h"
#include "platform/file_map.h"
#include "platform/process.h"
#include "platform/window.h"
#include "support/temp_dir.h"

namespace {

// Runs Lua text in a fresh state and hands the state to the reader under test.
template <typename Reader>
auto WithLua(const std::string& code, Reader reader) {
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  // EXPECT and not ASSERT, because ASSERT returns nothing and this function returns a value. The
  // reader therefore runs even after a broken chunk. The message is evaluated only on failure,
  // when the error text is on top of the stack.
  EXPECT_EQ(luaL_dostring(L, code.c_str()), 0) << lua_tostring(L, -1);
  // The result is taken before the state closes, so a reader must not return a pointer to text
  // that Lua owns. It also has to return something, as r cannot be void.
  auto r = reader(L);
  lua_close(L);
  return r;
}

// A fresh folder to start the game in; the previous working folder comes back afterwards.
using GameFolder = testsupport::ScratchFolder;

// Answers message boxes in place of a person and keeps what was asked. The hook holds a pointer to
// this object, so it must not be copied or moved while in use. The destructor clears the hook
// instead of restoring an earlier one, so two of these must not overlap.
struct RecordedBoxes {
  std::vector<sys::MessageBoxRequest> boxes;
  // The button index given to the screen size question, with -1 for closing the box. Any other box
  // is answered with 0.
  int sizeAnswer = 0;
  RecordedBoxes() {
    sys::SetMessageBoxHook([this](const sys::MessageBoxRequest& r) {
      boxes.push_back(r);
      return r.caption == "Orvanta 画面サイズ選択" ? sizeAnswer : 0;
    });
  }
  ~RecordedBoxes() { sys::SetMessageBoxHook(nullptr); }
};

// Each case runs a piece of Lua and lets ReadGlobalData turn it into globals. The two sizes stand
// or fall together: one that is missing, not a number, zero or negative brings back 1280x720 for
// both, even if the other is fine.
TEST(StartupGlobalData, KeysAndScreenSizeFallback) {
  struct Case {
    const char* what;
    std::string lua;
    int width, height;
    uint8_t solid, top, inactive, shadow, shader, forceBase;
  };
  // 2 and -1 are there on purpose: any number that is not zero after truncation must be stored as
  // exactly 1.
  const std::string switchesOn =
      "g_Lua_UseSolid=1 g_Lua_EnableAlwaysMostTop=2 g_Lua_EnableWhenNotActive=-1 "
      "g_Lua_UseShadowMap=1 g_Lua_UseShader=1 g_BaseStandCharaByForce=1 ";
  const std::vector<Case> cases = {
      {"all keys", "g_Lua_ScreenWidth=1024 g_Lua_ScreenHeight=768 " + switchesOn, 1024, 768, 1, 1, 1, 1, 1, 1},
      {"numeric texts count as numbers", "g_Lua_ScreenWidth='800' g_Lua_ScreenHeight='600'", 800, 600, 0, 0, 0, 0, 0, 0},
      {"empty file", "", 1280, 720, 0, 0, 0, 0, 0, 0},
      {"width not a number", "g_Lua_ScreenWidth='wide' g_Lua_ScreenHeight=600", 1280, 720, 0, 0, 0, 0, 0, 0},
      {"zero height", "g_Lua_ScreenWidth=800 g_Lua_ScreenHeight=0", 1280, 720, 0, 0, 0, 0, 0, 0},
      {"negative width", "g_Lua_ScreenWidth=-5 g_Lua_ScreenHeight=600", 1280, 720, 0, 0, 0, 0, 0, 0},
      {"huge values are clamped, not undefined", "g_Lua_ScreenWidth=1e300 g_Lua_ScreenHeight=1e300 g_Lua_UseSolid=1e300", 2147483647, 2147483647, 1, 0, 0, 0, 0, 0},
      {"switches off", "g_Lua_UseSolid=0 g_Lua_UseShader=0 g_BaseStandCharaByForce='yes'", 1280, 720, 0, 0, 0, 0, 0, 0},
      {"fractions truncate", "g_Lua_UseSolid=0.5 g_Lua_ScreenWidth=640.9 g_Lua_ScreenHeight=480.2", 640, 480, 0, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    // 7 is a value the reader never stores, so a switch whose key is missing has to be written as
    // 0 and cannot just keep what it had.
    g_UseSolid = g_AlwaysOnTop = g_RunWhenInactive = g_UseShadowMap = g_UseShader = g_ForceBaseStandChara = 7;
    WithLua(c.lua, [](lua_State* L) {
      ReadGlobalData(L);
      return 0;
    });
    EXPECT_EQ(g_ScreenWidth, c.width) << c.what;
    EXPECT_EQ(g_ScreenHeight, c.height) << c.what;
    // The aspect has to follow the size finally used, not the one in the Lua text: "zero height"
    // gives 1280 / 720 and never divides by 0.
    EXPECT_FLOAT_EQ(g_ScreenAspect, static_cast<float>(c.width) / c.height) << c.what;
    EXPECT_EQ(g_UseSolid, c.solid) << c.what;
    EXPECT_EQ(g_AlwaysOnTop, c.top) << c.what;
    EXPECT_EQ(g_RunWhenInactive, c.inactive) << c.what;
    EXPECT_EQ(g_UseShadowMap, c.shadow) << c.what;
    EXPECT_EQ(g_UseShader, c.shader) << c.what;
    EXPECT_EQ(g_ForceBaseStandChara, c.forceBase) << c.what;
  }
  SetScreenSize(1280, 720);
  g_UseSolid = g_UseShader = 1;
  g_AlwaysOnTop = g_RunWhenInactive = g_UseShadowMap = g_ForceBaseStandChara = 0;
}

// Ten values make two full groups of four, and the last two are dropped.
TEST(StartupCalendar, CompleteGroupsFillRows) {
  // The filler shows which rows were written: 0x55 is still there in a row the reader left alone.
  std::memset(g_Calendar, 0x55, sizeof g_Calendar);
  int rows = WithLua("g_DatesTable = {2026, 4, 1, 3, 255, 12, 31, 6, 9, 9}", ReadDatesTable);
  EXPECT_EQ(rows, 2);
  // Low 8 bits of each value, as signed bytes.
  EXPECT_EQ(g_Calendar[0].year, static_cast<int8_t>(2026 & 0xFF));
  EXPECT_EQ(g_Calendar[0].month, 4);
  EXPECT_EQ(g_Calendar[0].day, 1);
  EXPECT_EQ(g_Calendar[0].weekday, 3);
  // 255 has all eight bits set, which is -1 as a signed byte.
  EXPECT_EQ(g_Calendar[1].year, -1);
  EXPECT_EQ(g_Calendar[1].day, 31);
  EXPECT_EQ(g_Calendar[1].weekday, 6);
  EXPECT_EQ(g_Calendar[2].year, 0x55);  // the dropped 9, 9 wrote nothing

  // A global of another type and a missing one both count as an empty calendar.
  EXPECT_EQ(WithLua("g_DatesTable = 5", ReadDatesTable), 0);
  EXPECT_EQ(WithLua("", ReadDatesTable), 0);
}

TEST(StartupCalendar, MoreThan365DaysStopAtTheCalendarsEnd) {
  std::memset(g_Calendar, 0, sizeof g_Calendar);
  // 400 days: the address sanitizer would catch a write past the 365th row.
  int rows = WithLua(
      "g_DatesTable = {} for d = 0, 399 do for k = 1, 4 do g_DatesTable[#g_DatesTable + 1] = d % 100 end end",
      ReadDatesTable);
  EXPECT_EQ(rows, kCalendarDays);
  // Day d stores d % 100 in all four fields, so the last row, 364, holds 64. Rows 365 to 399 of
  // the Lua table have no place to go.
  EXPECT_EQ(g_Calendar[364].day, 64);
  EXPECT_EQ(g_Calendar[0].day, 0);
}

// The first case is the one where the two ratios differ: 1000 / 1280 is 0.78125 and 562 / 720 is
// 0.78056, and the smaller one is expected, so the layout fits in both directions.
TEST(StartupScreen, LayoutScale) {
  struct Case {
    int sw, sh, dw, dh;
    float scale;
  };
  const std::vector<Case> cases = {
      {1000, 562, 1280, 720, 0.78055556f},
      {1280, 720, 1280, 720, 1.0f},
      {800, 600, 1024, 768, 0.78125f},
      {1024, 640, 1280, 800, 0.8f},
      {1920, 1080, 1280, 720, 1.5f},
  };
  for (const Case& c : cases) {
    SetScreenSize(c.sw, c.sh);
    g_DesignWidth = c.dw;
    g_DesignHeight = c.dh;
    // Must come after both sizes are set, since the scale is worked out from them.
    RecomputeLayoutScale();
    EXPECT_FLOAT_EQ(g_LayoutScale, c.scale) << c.sw << "x" << c.sh;
  }
  SetScreenSize(1280, 720);
  g_DesignWidth = 1280;
  g_DesignHeight = 720;
  RecomputeLayoutScale();
}

TEST(StartupScreen, DialogAnswersSetSizes) {
  struct Case {
    int answer;
    int sw, sh, dw, dh;
    float scale;
    bool offered;  // a display mode of exactly that size exists
  };
  const std::vector<Case> cases = {
      {0, 1280, 720, 1280, 720, 1.0f, true},
      {1, 1000, 562, 1280, 720, 0.78055556f, false},
      {2, 1024, 768, 1024, 768, 1.0f, true},
      {3, 800, 600, 1024, 768, 0.78125f, true},
      {4, 1280, 800, 1280, 800, 1.0f, false},
      {5, 1024, 640, 1280, 800, 0.8f, false},
  };
  // Three of the six sizes offered are missing here: 1000x562, 1280x800 and 1024x640. 800x600
  // stands twice, as a repeated mode must make no difference.
  g_DisplayModes = {{1920, 1080}, {1280, 720}, {1024, 768}, {800, 600}, {800, 600}};
  for (const Case& c : cases) {
    RecordedBoxes boxes;
    boxes.sizeAnswer = c.answer;
    SetScreenSize(640, 480);  // what globalData.lua said
    // Set again for each case, so that a 0 left by a size without a display mode does not carry
    // over into the next one.
    g_FullScreenAllowed = 1;
    EXPECT_EQ(AskScreenSize(), ScreenSizeAnswer::Chosen);
    // Has to stop the test on failure, because the next line takes the first element.
    ASSERT_EQ(boxes.boxes.size(), 1u);
    const sys::MessageBoxRequest& r = boxes.boxes[0];
    EXPECT_EQ(r.buttons.size(), 6u);
    EXPECT_EQ(r.defaultButton, 0);
    EXPECT_EQ(g_ScreenWidth, c.sw);
    EXPECT_EQ(g_ScreenHeight, c.sh);
    EXPECT_FLOAT_EQ(g_ScreenAspect, static_cast<float>(c.sw) / c.sh);
    EXPECT_EQ(g_DesignWidth, c.dw);
    EXPECT_EQ(g_DesignHeight, c.dh);
    EXPECT_FLOAT_EQ(g_LayoutScale, c.scale);
    EXPECT_EQ(g_FullScreenAllowed, c.offered ? 1 : 0) << c.answer;
    // rfind with position 0 looks only at the start of the text, so this asks whether the button's
    // line begins with the mark.
    EXPECT_EQ(r.buttons[c.answer].rfind("[*] ", 0) == 0, !c.offered) << r.buttons[c.answer];
  }
  // The mark or four spaces come first, then the width padded to four places, so the lines stay in
  // column: 800 gets one more space than 1280. With an empty mode list a size is marked, as no
  // mode matches it.
  EXPECT_EQ(ScreenSizeLine(0, g_DisplayModes), "    1280 * 720 (16: 9)");
  EXPECT_EQ(ScreenSizeLine(1, g_DisplayModes), "[*] 1000 * 562 (16: 9)");
  EXPECT_EQ(ScreenSizeLine(4, {}), "[*] 1280 * 800 (16:10)");
  EXPECT_EQ(ScreenSizeLine(3, g_DisplayModes), "     800 * 600 ( 4: 3)");

  {
    // Closing the box chooses nothing, so the size from before the question stays.
    RecordedBoxes boxes;
    boxes.sizeAnswer = -1;
    SetScreenSize(640, 480);
    EXPECT_EQ(AskScreenSize(), ScreenSizeAnswer::Closed);
    EXPECT_EQ(g_ScreenWidth, 640);
  }
  g_DisplayModes.clear();
  g_FullScreenAllowed = 1;
  SetScreenSize(1280, 720);
  g_DesignWidth = 1280;
  g_DesignHeight = 720;
  RecomputeLayoutScale();
}

// Another copy of the game: a process that takes the lock and, when asked, starts a
// child of its own while holding it (SDL shows its message boxes from a forked child).
// The child's pid comes back through the pipe, 0 without one.
struct LockHolder {
  // Stays -1 when the holder could not be started or did not get the lock; callers check for that
  // first.
  pid_t pid = -1;
  pid_t child = 0;
};
// A forked child inherits the open files of its parent, and a program started with exec keeps
// those not marked close-on-exec. These are two different ways in which a child could keep a lock
// alive.
enum class HolderChild { None, Forked, Executed };

// Returns only when the lock is held and the wanted child is running, so callers need no waiting
// of their own. The lock's name is relative, so the folder has to be entered before this call.
LockHolder StartLockHolder(HolderChild kind) {
  int fds[2];
  LockHolder h;
  if (pipe(fds) != 0) return h;
  h.pid = fork();
  if (h.pid == 0) {
    close(fds[0]);
    pid_t child = 0;
    // Leaving without writing closes the pipe, and the parent's read then ends with 0 bytes
    // instead of waiting.
    if (sys::AcquireInstanceLock(".KiTH!.lock") != sys::InstanceLock::Acquired) _exit(3);
    if (kind != HolderChild::None) {
      child = fork();
      if (child == 0) {
        // exec returns only on failure; the child then falls through to pause and still outlives
        // the holder.
        if (kind == HolderChild::Executed) execl("/bin/sleep", "sleep", "60", static_cast<char*>(nullptr));
        pause();
        _exit(0);
      }
    }
    // Doubles as the ready signal, which is why it comes after the lock and the fork, and why 0 is
    // sent when there is no child.
    if (write(fds[1], &child, sizeof child) != sizeof child) _exit(4);
    pause();
    _exit(0);
  }
  // The parent's own copy of the write end has to go first, or a holder that died early would
  // leave the read waiting forever.
  close(fds[1]);
  if (h.pid < 0 || read(fds[0], &h.child, sizeof h.child) != sizeof h.child) h.pid = -1;
  close(fds[0]);
  return h;
}

// Needs a pid above 0: kill with -1 goes to every process it may signal. SIGKILL gives the holder
// no chance to tidy up, and waitpid makes sure it is gone, with its files closed, before the
// caller tries the lock.
void KillHolder(const LockHolder& h) {
  int status = 0;
  kill(h.pid, SIGKILL);
  waitpid(h.pid, &status, 0);
}

TEST(StartupProcess, SecondInstanceIsRefused) {
  // Comes before the fork, so that both processes work in the same folder and meet at the same
  // lock file.
  GameFolder folder;
  LockHolder other = StartLockHolder(HolderChild::None);
  ASSERT_GT(other.pid, 0);
  {
    RecordedBoxes boxes;
    EXPECT_FALSE(StartUp());
    // ShutDown must also cope with a start that was refused.
    ShutDown();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "Orvanta はすでに起動しています");
    EXPECT_EQ(boxes.boxes[0].caption, "二重起動");
  }
  struct stat st;
  EXPECT_NE(stat("savedata", &st), 0);  // refused before touching anything
  KillHolder(other);

  // Once the other copy is gone the lock is free again.
  EXPECT_EQ(sys::AcquireInstanceLock(".KiTH!.lock"), sys::InstanceLock::Acquired);
  sys::ReleaseInstanceLock();
}

// A game killed while a child of its own still runs (the size question's box) must not
// leave the folder locked for the next start.
TEST(StartupProcess, TheLockEndsWithItsHolderNotWithItsChildren) {
  for (HolderChild kind : {HolderChild::Forked, HolderChild::Executed}) {
    GameFolder folder;
    LockHolder holder = StartLockHolder(kind);
    ASSERT_GT(holder.pid, 0);
    ASSERT_GT(holder.child, 0);
    EXPECT_EQ(sys::AcquireInstanceLock(".KiTH!.lock"), sys::InstanceLock::AlreadyRunning);
    KillHolder(holder);
    // Signal 0 sends nothing and only asks whether the process exists. Without this check a child
    // that had already ended would make the next line prove nothing.
    EXPECT_EQ(kill(holder.child, 0), 0) << "the child is still there";
    EXPECT_EQ(sys::AcquireInstanceLock(".KiTH!.lock"), sys::InstanceLock::Acquired) << int(kind);
    sys::ReleaseInstanceLock();
    // The child belongs to the dead holder and not to this process, so it can be killed here but
    // not waited for.
    kill(holder.child, SIGKILL);
  }
}

TEST(StartupProcess, LockFailureAndSaveFolder) {
  GameFolder folder;
  // A lock that cannot be created is told apart from one held by another copy.
  EXPECT_EQ(sys::AcquireInstanceLock("no/such/folder/lock"), sys::InstanceLock::Failed);
  EXPECT_TRUE(sys::EnsureDirectory("savedata"));
  EXPECT_TRUE(sys::EnsureDirectory("savedata"));  // already there
  ASSERT_EQ(std::system("touch plainfile"), 0);
  // A plain file of that name does not pass as the folder, even though the path exists.
  EXPECT_FALSE(sys::EnsureDirectory("plainfile"));
  EXPECT_GE(sys::AllocationGranularity(), 4096u);
}

TEST(StartupSignals, MessageIsFormattedByHand) {
  struct Case {
    int sig;
    size_t size;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {11, 64, "シグナル補足:11"},
      {6, 64, "シグナル補足:6"},
      {0, 64, "シグナル補足:0"},
      {-3, 64, "シグナル補足:-3"},
      {2147483647, 64, "シグナル補足:2147483647"},
      {11, 5, ""},  // does not fit: nothing written
  };
  for (const Case& c : cases) {
    char buf[64];
    // Passes the size from the case and not that of buf, so a small buffer can be tried without a
    // real overflow. The returned length is used to build the text, and it is 0 when the message
    // does not fit.
    size_t n = sys::FormatSignalMessage(c.sig, buf, c.size);
    EXPECT_EQ(std::string(buf, n), c.expected) << c.sig;
  }
}

// Each signal gets a process of its own, since the handler has to report it and then still let it
// kill the process.
TEST(StartupSignals, SignalIsReportedAndStillEndsTheProcess) {
  const int signals[] = {SIGTERM, SIGSEGV, SIGINT, SIGFPE, SIGABRT};
  for (int sig : signals) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      dup2(fds[1], STDERR_FILENO);
      close(fds[0]);
      sys::InstallSignalHandlers();
      // abort() ends the process even when a handler returns, so this goes the way a real abort
      // does.
      if (sig == SIGABRT) std::abort();
      raise(sig);
      _exit(3);  // the signal must not return here
    }
    // As long as this end stayed open here, the read loop below would never see the end of the
    // output.
    close(fds[1]);
    std::string out;
    char buf[256];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0) out.append(buf, n);
    close(fds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(status)) << sig << " status " << status;
    if (WIFSIGNALED(status)) {
      EXPECT_EQ(WTERMSIG(status), sig);
    }
    // The line break is part of the search, so the number must end there: 1 would not be found in
    // a report of 11.
    EXPECT_NE(out.find("シグナル補足:" + std::to_string(sig) + "\n"), std::string::npos) << out;
  }
}

// The loop with an application object that has no device, and a clock the test sets.
class StartupFrameClock : public ::testing::Test {
 protected:
  uint32_t now = 1000;
  void SetUp() override {
    // Reads the member anew at each call, so a test moves time by adding to now. The lambda points
    // at this fixture, so TearDown has to take it out again.
    sys::SetClock([this] { return now; });
    g_GameProg = new C_GameProg();
    g_RunWhenInactive = 0;
    g_TotalMs = 0;
    g_IdleLoopCount = 0;
    win::ResetInputState();
    win::SetActive(true);
    // Both marks start at the present time, so the first frame measures only what the test adds.
    g_NowMs = g_FrameMarkMs = now;
  }
  void TearDown() override {
    delete g_GameProg;
    g_GameProg = nullptr;
    sys::SetClock(nullptr);
    g_RunWhenInactive = 0;
    win::ResetInputState();
  }
  static win::InputEvent Of(win::EventType t) {
    win::InputEvent e;
    e.type = t;
    return e;
  }
};

// The steps build on each other: focus stays lost until a later step gives it back, and the total
// runs on. Idle passes still move the frame mark, so after 40 and 25 ms of standing still the
// returning frame counts its own 10 ms and the total goes from 17 to 27.
TEST_F(StartupFrameClock, ActiveInactiveAndMovedFrames) {
  struct Step {
    const char* what;
    std::vector<win::InputEvent> events;
    uint8_t runWhenInactive;
    uint32_t advance;
    int frameMs, totalMs;
  };
  const std::vector<Step> steps = {
      {"active frame", {}, 0, 17, 17, 17},
      {"inactive stands still", {Of(win::EventType::FocusLost)}, 0, 40, 0, 17},
      {"still inactive", {}, 0, 25, 0, 17},
      {"back: counts from the last idle pass", {Of(win::EventType::FocusGained)}, 0, 10, 10, 27},
      {"dragging restarts the clock", {Of(win::EventType::Moved)}, 0, 0, 0, 27},
      {"inactive but running in the background", {Of(win::EventType::FocusLost)}, 1, 20, 20, 47},
  };
  for (const Step& s : steps) {
    g_RunWhenInactive = s.runWhenInactive;
    for (const auto& e : s.events) win::QueueEvent(e);
    now += s.advance;
    ASSERT_TRUE(RunOneFrame()) << s.what;
    EXPECT_EQ(g_FrameMs, s.frameMs) << s.what;
    EXPECT_EQ(g_TotalMs, s.totalMs) << s.what;
    EXPECT_EQ(g_NowMs, now) << s.what;
    EXPECT_EQ(g_FrameMarkMs, now) << s.what;
    // The factor is 1/17 per millisecond, so a frame of 17 ms gives about 1.0 and one that stands
    // still gives 0.
    EXPECT_FLOAT_EQ(g_FrameFactor, s.frameMs * 0.05882353f) << s.what;
    EXPECT_FLOAT_EQ(g_FrameFactorCopy, g_FrameFactor) << s.what;
  }
  // Idle passes are counted as well, so the number equals that of all steps.
  EXPECT_EQ(g_IdleLoopCount, static_cast<int>(steps.size()));
}

TEST_F(StartupFrameClock, OneFrameInputLastsOneUpdateAndEscEndsTheLoop) {
  win::QueueEvent(win::KeyEvent("Enter", true));
  win::QueueEvent(win::ButtonEvent(win::MouseButton::Left, true, 100, 100));
  now += 16;
  ASSERT_TRUE(RunOneFrame());
  // The application object cleared them after its update.
  EXPECT_EQ(g_KeyTriggers[kKeyEnter], 0);
  EXPECT_EQ(g_MouseEvents, 0u);
  EXPECT_EQ(g_LeftButtonHeld, 1);
  // The mouse position is kept relative to the middle of the screen: at a width of 1280, 100
  // becomes -540.
  EXPECT_EQ(g_MouseX, 100 - g_ScreenWidth / 2);
  EXPECT_EQ(RunFrames(3), 3);

  win::QueueEvent(win::KeyEvent("Esc", true));
  EXPECT_FALSE(RunOneFrame());
  EXPECT_TRUE(QuitPosted());
  // Once the quit is posted no further frame runs, however many are asked for.
  EXPECT_EQ(RunFrames(5), 0);
  g_LeftButtonHeld = 0;
}

// The whole start-up on the headless video driver.
TEST(StartupWhole, StartsRunsAndQuitsOnTheCloseBox) {
  GameFolder folder;
  // What the device start-up reads.
  ASSERT_EQ(std::system(("cp '" + std::string(ORVANTA_SOURCE_DIR) + "'/demo/*.fx '" + std::string(ORVANTA_SOURCE_DIR) +
                         "/demo/white.bmp' .").c_str()),
            0);
  // A side quest lying in the folder is on the list before the first scene starts.
  std::ofstream("first.sqinit.lua") << "g_UniqueID = 2 g_NAME = 'first'\n";
  // The list is global, so entries from earlier tests would spoil the count below.
  g_SubQuestList.clear();
  RecordedBoxes boxes;
  boxes.sizeAnswer = 1;
  // Must be set before StartUp, which seeds the generator. It is taken back right after, so that
  // later starts do not use it.
  SetStartupSeed(77);
  ASSERT_TRUE(StartUp());
  SetStartupSeed(std::nullopt);
  ASSERT_EQ(g_SubQuestList.size(), 1u);
  EXPECT_EQ(g_SubQuestList[0].name, "first");
  EXPECT_EQ(g_ScreenWidth, 1000);
  EXPECT_EQ(g_ScreenHeight, 562);
  EXPECT_FLOAT_EQ(g_LayoutScale, 0.78055556f);
  EXPECT_EQ(g_WindowMode, 1);
  EXPECT_TRUE(win::HasMainWindow());
  EXPECT_TRUE(win::IsActive());
  struct stat st;
  EXPECT_EQ(stat("savedata", &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  // Seeded with the fixed value: the first draw is the generator's first for 77.
  uint32_t x = 77u * 214013u + 2531011u;
  // x is 19010012, and shifted right by 16 bits that is 290. The check also means that nothing in
  // StartUp may draw a number after seeding.
  EXPECT_EQ(NextRandom(), static_cast<int>((x >> 16) & 0x7FFF));

  EXPECT_EQ(RunFrames(3), 3);
  // The close box asks first: the exit confirmation opens, once however often the box
  // is pressed, and the game goes on until it is answered.
  win::InputEvent close;
  close.type = win::EventType::Close;
  win::QueueEvent(close);
  EXPECT_TRUE(RunOneFrame());
  ASSERT_NE(g_CurrentScene, nullptr);
  C_DialogSet* dialog = g_CurrentScene->windows.dialog;
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->exitOpen, 1);
  win::QueueEvent(close);
  EXPECT_TRUE(RunOneFrame());
  EXPECT_EQ(dialog->exitOpen, 1);
  EXPECT_EQ(RunFrames(5), 5);  // the dialog has faded in
  EXPECT_TRUE(dialog->IsShown());
  // A click on a button: its centre in window pixels (a page's place is kept in screen
  // pixels about the screen's centre).
  auto clickOn = [](C_WindowLayer* b) {
    // Reads the page's place at the moment of the click, so the dialog has to have finished its
    // fade; the callers run five frames first.
    LayerPage* p = b->Front();
    const int x = g_ScreenWidth / 2 + static_cast<int>(p->x);
    const int y = g_ScreenHeight / 2 + static_cast<int>(p->y);
    win::QueueEvent(win::ButtonEvent(win::MouseButton::Left, true, x, y));
    // Press and release go into separate frames, so the game sees the button held before it is let
    // go.
    RunOneFrame();
    win::QueueEvent(win::ButtonEvent(win::MouseButton::Left, false, x, y));
    return RunOneFrame();
  };
  // "いいえ" returns to the game, and the box may ask again.
  EXPECT_TRUE(clickOn(dialog->buttons[1]));
  EXPECT_EQ(RunFrames(5), 5);
  EXPECT_EQ(dialog->exitOpen, 0);
  EXPECT_FALSE(QuitPosted());
  win::QueueEvent(close);
  EXPECT_TRUE(RunOneFrame());
  EXPECT_EQ(dialog->exitOpen, 1);
  EXPECT_EQ(RunFrames(5), 5);
  // "はい" ends it.
  clickOn(dialog->buttons[0]);
  // The quit is checked here and not through the result of the click.
  EXPECT_TRUE(QuitPosted());
  EXPECT_EQ(RunFrames(3), 0);
  ShutDown();
  EXPECT_FALSE(win::HasMainWindow());
  ASSERT_EQ(boxes.boxes.size(), 1u);  // only the size question was asked
  SetScreenSize(1280, 720);
  g_DesignWidth = 1280;
  g_DesignHeight = 720;
  RecomputeLayoutScale();
  g_FullScreenAllowed = 1;
}

TEST(StartupWholeDeathTest, ClosingTheSizeQuestionExitsWithZero) {
  GameFolder folder;
  // The statement runs in a child process, so its hook never reaches the other tests. StartUp
  // itself has to end the process: if it returned, the exit code would be 5 and the test would
  // fail.
  EXPECT_EXIT(
      {
        sys::SetMessageBoxHook([](const sys::MessageBoxRequest&) { return -1; });
        StartUp();
        std::_Exit(5);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace

namespace {

// The game itself, started in a folder of its own on the headless driver: it must come
// up, keep running its loop, and report the signal that ends it.
TEST(StartupGameBinary, RunsHeadlessUntilASignalEndsIt) {
  const std::string exe = std::string(ORVANTA_BINARY_DIR) + "/orvanta";
  // A build without the game binary skips this test instead of failing it.
  if (access(exe.c_str(), X_OK) != 0) GTEST_SKIP() << "no game binary at " << exe;
  GameFolder folder;
  ASSERT_EQ(std::system(("cp '" + std::string(ORVANTA_SOURCE_DIR) + "/demo/globalData.lua' '" +
                         std::string(ORVANTA_SOURCE_DIR) + "/demo/datesTable.lua' '" +
                         std::string(ORVANTA_SOURCE_DIR) + "/demo/white.bmp' '" + std::string(ORVANTA_SOURCE_DIR) +
                         "'/demo/*.fx .")
                            .c_str()),
            0);
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    dup2(fds[1], STDERR_FILENO);
    close(fds[0]);
    // No display to pop the size question up on: its default answer is taken.
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    // Read only by a binary built with the address sanitizer, where it turns the leak check off.
    setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    execl(exe.c_str(), exe.c_str(), static_cast<char*>(nullptr));
    // Reached only when the binary could not be started; the parent then sees an early exit.
    _exit(127);
  }
  close(fds[1]);
  // Up once the save folder exists and the process is still there a moment later.
  struct stat st;
  int status = 0;
  bool exited = false;
  // Waits at most 200 times 50 ms, about 10 seconds, and stops early if the game ends.
  for (int i = 0; i < 200 && stat("savedata", &st) != 0 && !exited; ++i) {
    usleep(50 * 1000);
    // WNOHANG returns 0 while the game is running. Once it returns the pid the process has been
    // collected and must not be waited for again, so the later calls all depend on exited.
    exited = waitpid(pid, &status, WNOHANG) == pid;
  }
  usleep(300 * 1000);
  if (!exited) exited = waitpid(pid, &status, WNOHANG) == pid;
  EXPECT_FALSE(exited) << "the game ended by itself, status " << status;
  if (!exited) {
    kill(pid, SIGTERM);
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
  }
  std::string err;
  char buf[512];
  ssize_t n;
  while ((n = read(fds[0], buf, sizeof buf)) > 0) err.append(buf, n);
  close(fds[0]);
  // The status has to show death by the signal itself; a game that caught SIGTERM and exited
  // normally would fail here.
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << err;
  EXPECT_NE(err.find("シグナル補足:15"), std::string::npos) << err;
  // Sanitizer reports carry this word, so a memory error fails the test even if the game went on
  // to end as expected.
  EXPECT_EQ(err.find("ERROR"), std::string::npos) << err;
}

}  // namespace
