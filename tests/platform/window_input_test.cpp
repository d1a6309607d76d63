/*
 * Feeds made-up window events through translation and folding, then checks both the input globals
 * and the effects handed back to the caller. The globals are shared by the tests, so the fixture
 * resets them before each test, and the table tests reset them again where a row must start clean.
 * One later test pushes SDL's own events through the frame pump to show that they end in the same
 * globals. The tests that open a window start the video system first and destroy the window before
 * they end.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/globals.h"
#include "core/input_state.h"
#include "platform/window.h"
#include "support/engine_state.h"
#include "platform/window_sdl.h"

namespace {

using win::ButtonEvent;
using win::MouseButton;

// One event the way the main loop takes it: translated with the engine's options, then
// folded into the input globals.
win::InputEffects Feed(const win::InputEvent& e) {
  // Translation has to come first, because folding sees only what TakeInputEvents hands over. The
  // options are gathered anew on each call, so a double-click switch set just before Feed already
  // counts for that event.
  win::InputEffects fx = win::TranslateEvent(e, FrameInputOptions());
  FoldInputEvents(win::TakeInputEvents());
  return fx;
}

class WindowInput : public ::testing::Test {
 protected:
  // Also called by hand inside the table tests, so that a button, bit or trigger left by one row
  // cannot pass for the result of the next.
  void SetUp() override {
    testsupport::ResetInputState();
  }
};

TEST_F(WindowInput, ButtonMessagesSetBitsAndHeldState) {
  struct Case {
    const char* what;
    win::InputEvent event;
    uint8_t leftDblEnabled, rightDblEnabled;
    // Each button message has its own bit: left down, up and double are 0x001, 0x002 and 0x004,
    // the right button follows from 0x008, the middle from 0x040, and the wheel is 0x200.
    // lastMessage is the Win32 message number, for example 0x201 for left down; the wheel leaves
    // it at 0.
    uint32_t bits, lastMessage;
    uint8_t leftHeld, rightHeld, leftDbl, rightDbl;
    // What the caller is asked to do. A plain left press asks for mouse capture and the left
    // release gives it back; a true left double click sets the held state but asks for no capture
    // and is no movie press.
    bool capture, release, moviePress;
  };
  const std::vector<Case> cases = {
      {"left down", ButtonEvent(MouseButton::Left, true, 5, 5), 1, 0, 0x001, 0x201, 1, 0, 0, 0, true, false, true},
      {"left up", ButtonEvent(MouseButton::Left, false, 5, 5), 1, 0, 0x002, 0x202, 0, 0, 0, 0, false, true, false},
      {"left double", ButtonEvent(MouseButton::Left, true, 5, 5, 2), 1, 0, 0x004, 0x203, 1, 0, 1, 0, false, false, false},
      {"left double disabled is a down", ButtonEvent(MouseButton::Left, true, 5, 5, 2), 0, 0, 0x001, 0x201, 1, 0, 0, 0, true, false, true},
      {"third press is a plain down", ButtonEvent(MouseButton::Left, true, 5, 5, 3), 1, 0, 0x001, 0x201, 1, 0, 0, 0, true, false, true},
      {"right down", ButtonEvent(MouseButton::Right, true, 5, 5), 1, 0, 0x008, 0x204, 0, 1, 0, 0, false, false, true},
      {"right up", ButtonEvent(MouseButton::Right, false, 5, 5), 1, 0, 0x010, 0x205, 0, 0, 0, 0, false, false, false},
      // A converted right double click is not the press that skips a movie.
      {"right double disabled is a down", ButtonEvent(MouseButton::Right, true, 5, 5, 2), 1, 0, 0x008, 0x204, 0, 1, 0, 0, false, false, false},
      {"right double", ButtonEvent(MouseButton::Right, true, 5, 5, 2), 1, 1, 0x020, 0x206, 0, 0, 0, 1, false, false, false},
      {"middle down", ButtonEvent(MouseButton::Middle, true, 5, 5), 1, 0, 0x040, 0x207, 0, 0, 0, 0, false, false, false},
      {"middle up", ButtonEvent(MouseButton::Middle, false, 5, 5), 1, 0, 0x080, 0x208, 0, 0, 0, 0, false, false, false},
      {"middle double is not ours", ButtonEvent(MouseButton::Middle, true, 5, 5, 2), 1, 0, 0x000, 0, 0, 0, 0, 0, false, false, false},
      {"wheel", win::WheelEvent(1, 5, 5), 1, 0, 0x200, 0, 0, 0, 0, 0, false, false, false},
  };
  for (const Case& c : cases) {
    SetUp();
    // Set after the reset and before Feed, which reads the switches while translating. With the
    // switch at 0 a press with click count 2 comes out as a plain down.
    g_LeftDoubleClickEnabled = c.leftDblEnabled;
    g_RightDoubleClickEnabled = c.rightDblEnabled;
    win::InputEffects fx = Feed(c.event);
    EXPECT_EQ(g_MouseEvents, c.bits) << c.what;
    EXPECT_EQ(g_LastMouseMessage, c.lastMessage) << c.what;
    EXPECT_EQ(g_LeftButtonHeld, c.leftHeld) << c.what;
    EXPECT_EQ(g_RightButtonHeld, c.rightHeld) << c.what;
    EXPECT_EQ(g_LeftDoubleClick, c.leftDbl) << c.what;
    EXPECT_EQ(g_RightDoubleClick, c.rightDbl) << c.what;
    EXPECT_EQ(fx.captureMouse, c.capture) << c.what;
    EXPECT_EQ(fx.releaseMouse, c.release) << c.what;
    EXPECT_EQ(fx.moviePress, c.moviePress) << c.what;
  }
}

TEST_F(WindowInput, ClickPositionIsCentredAndSigned) {
  struct Case {
    int screenW, screenH;
    win::InputEvent event;
    int clickX, clickY;
  };
  // Half the screen size is subtracted from the window position: on 1280x720 the point (1300, 800)
  // gives 1300 - 640 = 660 and 800 - 360 = 440. A height of 562 gives a centre of 281. Wheel
  // events set the click position too.
  const std::vector<Case> cases = {
      {1280, 720, ButtonEvent(MouseButton::Left, true, 640, 360), 0, 0},
      {1280, 720, ButtonEvent(MouseButton::Right, true, 0, 0), -640, -360},
      // Released outside the window while captured: left of and above it stays negative.
      {1280, 720, ButtonEvent(MouseButton::Left, false, -10, -5), -650, -365},
      {1280, 720, ButtonEvent(MouseButton::Left, false, 1300, 800), 660, 440},
      {1000, 562, ButtonEvent(MouseButton::Left, true, 0, 0), -500, -281},
      {1280, 720, win::WheelEvent(-1, 700, 300), 60, -60},
  };
  for (const Case& c : cases) {
    // The size must be set before the event is fed, since the centre is taken from it.
    SetScreenSize(c.screenW, c.screenH);
    Feed(c.event);
    EXPECT_EQ(g_ClickX, c.clickX);
    EXPECT_EQ(g_ClickY, c.clickY);
    // The cursor query gives the event's own window coordinates, not centred, and keeps them
    // negative when they lie outside the window.
    int x, y;
    win::GetCursorClientPos(&x, &y);
    EXPECT_EQ(x, c.event.x);
    EXPECT_EQ(y, c.event.y);
  }
}

TEST_F(WindowInput, WheelNotchDownIsMinusOne) {
  // The frame's input is not cleared between the two events, so a sum would show up as 2.
  Feed(win::WheelEvent(-1, 0, 0));
  EXPECT_EQ(g_WheelSteps, -1);
  Feed(win::WheelEvent(3, 0, 0));
  EXPECT_EQ(g_WheelSteps, 3);  // the last wheel message counts, not a sum
}

TEST_F(WindowInput, FastSecondClickWithDoubleClicksDisabledIsASecondDown) {
  g_LeftDoubleClickEnabled = 0;
  Feed(ButtonEvent(MouseButton::Left, true, 1, 1));
  Feed(ButtonEvent(MouseButton::Left, false, 1, 1));
  // Drops the bits of the first press and release, so the 0x001 below can come only from the
  // second press.
  ClearOneFrameInput();
  Feed(ButtonEvent(MouseButton::Left, true, 1, 1, 2));
  EXPECT_EQ(g_MouseEvents, 0x001u);
  EXPECT_EQ(g_LeftDoubleClick, 0);
  EXPECT_EQ(g_LeftButtonHeld, 1);
}

TEST_F(WindowInput, KeyTriggersFireOncePerPress) {
  struct Case {
    const char* key;
    int index;
  };
  const std::vector<Case> cases = {
      {"Enter", kKeyEnter}, {"Tab", kKeyTab}, {"F1", kKeyF1}, {"F2", kKeyF2}, {"F3", kKeyF3},
      {"F4", kKeyF4},       {"F5", kKeyF5},   {"F6", kKeyF6}, {"F7", kKeyF7}, {"F12", kKeyF12},
  };
  for (const Case& c : cases) {
    SetUp();
    Feed(win::KeyEvent(c.key, true));
    // Looks at all triggers, not just the expected one, so a key that also set a neighbour's entry
    // would be noticed.
    for (int k = 0; k < kKeyTriggerCount; ++k) EXPECT_EQ(g_KeyTriggers[k], k == c.index ? 1 : 0) << c.key << " " << k;
    // The press disarms the key, and only a disarmed key can tell auto-repeat from a new press.
    EXPECT_EQ(g_KeyArmed[c.index], 0) << c.key;
    // Clears the trigger as the end of a frame does but leaves the key disarmed, which is why the
    // repeat that follows does not fire.
    ClearOneFrameInput();
    Feed(win::KeyEvent(c.key, true));  // auto-repeat while held
    EXPECT_EQ(g_KeyTriggers[c.index], 0) << c.key;
    // The release arms the key again, so the next press fires once more.
    Feed(win::KeyEvent(c.key, false));
    EXPECT_EQ(g_KeyArmed[c.index], 1) << c.key;
    Feed(win::KeyEvent(c.key, true));
    EXPECT_EQ(g_KeyTriggers[c.index], 1) << c.key;
  }
  // F8 and letters are no triggers.
  SetUp();
  Feed(win::KeyEvent("F8", true));
  Feed(win::KeyEvent("Z", true));
  for (int k = 0; k < kKeyTriggerCount; ++k) EXPECT_EQ(g_KeyTriggers[k], 0);
}

TEST_F(WindowInput, QuitRequestsAndAltCombinations) {
  struct Case {
    const char* what;
    std::vector<win::InputEvent> events;
    bool quit;
  };
  // Alt can reach the translation in two ways, as a flag on the event itself or as an Alt key
  // pressed earlier; the table covers both.
  win::InputEvent altF4 = win::KeyEvent("F4", true);
  altF4.alt = true;
  win::InputEvent altEsc = win::KeyEvent("Esc", true);
  altEsc.alt = true;
  win::InputEvent close;
  close.type = win::EventType::Close;
  const std::vector<Case> cases = {
      {"Esc", {win::KeyEvent("Esc", true)}, true},
      {"close box", {close}, true},
      {"Alt+F4 flag", {altF4}, false},
      {"Alt held then F4", {win::KeyEvent("Alt", true), win::KeyEvent("F4", true)}, false},
      {"Alt+Esc", {altEsc}, false},
      {"Enter", {win::KeyEvent("Enter", true)}, false},
  };
  for (const Case& c : cases) {
    SetUp();
    bool quit = false;
    // Every event of the row is fed, even after one has asked to quit, and a request from any of
    // them counts.
    for (const auto& e : c.events) quit |= Feed(e).quitRequest;
    EXPECT_EQ(quit, c.quit) << c.what;
    // Alt+F4 must neither quit nor pass as a plain F4 press, so the trigger stays 0 as well.
    EXPECT_EQ(g_KeyTriggers[kKeyF4], 0) << c.what;
  }
}

TEST_F(WindowInput, HeldKeysAndPressedSinceLastQuery) {
  Feed(win::KeyEvent("1", true));
  Feed(win::KeyEvent("1", false));
  // The release has already ended the held state, so the press survives only in the separate mark
  // that the next query reads and clears.
  EXPECT_FALSE(win::IsKeyHeld('1'));
  EXPECT_TRUE(win::KeyPressedSinceLastQuery('1'));   // a tap between two frames still counts
  EXPECT_FALSE(win::KeyPressedSinceLastQuery('1'));  // once

  Feed(win::KeyEvent("Up", true));
  EXPECT_TRUE(win::IsKeyHeld(win::kVkUp));
  EXPECT_TRUE(win::KeyPressedSinceLastQuery(win::kVkUp));
  EXPECT_TRUE(win::KeyPressedSinceLastQuery(win::kVkUp));  // still held

  win::InputEvent lctrl;
  lctrl.type = win::EventType::KeyDown;
  // The event carries the code of the left Ctrl key, yet a query for the general Ctrl code has to
  // find it held.
  lctrl.key = win::kVkLControl;
  Feed(lctrl);
  EXPECT_TRUE(win::IsKeyHeld(win::kVkControl));

  // Losing the focus lets go of every key: their key-ups go to another window.
  win::InputEvent lost;
  lost.type = win::EventType::FocusLost;
  // Made active first, so that the inactive state checked below is the work of the lost focus.
  win::SetActive(true);
  Feed(lost);
  EXPECT_FALSE(win::IsActive());
  EXPECT_FALSE(win::IsKeyHeld(win::kVkUp));
  EXPECT_FALSE(win::IsKeyHeld(win::kVkControl));
  // Codes that belong to no key, 0 and the out-of-range 999, are answered with not held.
  EXPECT_FALSE(win::IsKeyHeld(0));
  EXPECT_FALSE(win::IsKeyHeld(999));
}

TEST_F(WindowInput, FirstFileOfADropOnly) {
  // Refused while no scene accepts drops.
  win::AcceptDroppedFiles(false);
  // The flag stays 0, so a file dropped too early is not kept for a scene that accepts drops
  // later.
  Feed(win::DropEvent("/tmp/early.x"));
  EXPECT_EQ(g_FileDropped, 0);
  win::AcceptDroppedFiles(true);
  // dropIndex is the file's place within one drop. Only the first is taken, so this one must not
  // overwrite the name already stored.
  win::InputEvent second = win::DropEvent("/tmp/b.sldt");
  second.dropIndex = 1;
  Feed(win::DropEvent("/tmp/a.x"));
  Feed(second);
  EXPECT_EQ(g_FileDropped, 1);
  EXPECT_STREQ(g_DroppedFileName, "/tmp/a.x");

  // A name that does not fit is not cut into another file's name.
  g_FileDropped = 0;
  // 301 bytes are too many: the flag stays 0 and the name of the earlier drop is left alone.
  Feed(win::DropEvent("/" + std::string(300, 'x')));
  EXPECT_EQ(g_FileDropped, 0);
  EXPECT_STREQ(g_DroppedFileName, "/tmp/a.x");
  std::string fits = "/" + std::string(253, 'y');  // 254 bytes + terminator
  Feed(win::DropEvent(fits));
  EXPECT_EQ(g_FileDropped, 1);
  EXPECT_EQ(std::string(g_DroppedFileName), fits);
  // Leaves drops refused again for the tests that follow.
  win::AcceptDroppedFiles(false);
}

TEST(WindowKeys, NamesAndScancodesMapToVirtualKeys) {
  struct Case {
    const char* name;
    int vk;
    SDL_Scancode sc;
  };
  // Digits and letters have their upper-case ASCII codes, so "z" gives 0x5A just as "Z" would. The
  // number pad counts from 0x60, which makes Num8 0x68.
  const std::vector<Case> cases = {
      {"Enter", 0x0D, SDL_SCANCODE_RETURN}, {"Tab", 0x09, SDL_SCANCODE_TAB},
      {"Esc", 0x1B, SDL_SCANCODE_ESCAPE},   {"Space", 0x20, SDL_SCANCODE_SPACE},
      {"Left", 0x25, SDL_SCANCODE_LEFT},    {"Up", 0x26, SDL_SCANCODE_UP},
      {"Right", 0x27, SDL_SCANCODE_RIGHT},  {"Down", 0x28, SDL_SCANCODE_DOWN},
      {"0", 0x30, SDL_SCANCODE_0},          {"1", 0x31, SDL_SCANCODE_1},
      {"4", 0x34, SDL_SCANCODE_4},          {"z", 0x5A, SDL_SCANCODE_Z},
      {"X", 0x58, SDL_SCANCODE_X},          {"C", 0x43, SDL_SCANCODE_C},
      {"Q", 0x51, SDL_SCANCODE_Q},          {"W", 0x57, SDL_SCANCODE_W},
      {"Num2", 0x62, SDL_SCANCODE_KP_2},    {"Num8", 0x68, SDL_SCANCODE_KP_8},
      {"Num0", 0x60, SDL_SCANCODE_KP_0},    {"F1", 0x70, SDL_SCANCODE_F1},
      {"F7", 0x76, SDL_SCANCODE_F7},        {"F12", 0x7B, SDL_SCANCODE_F12},
      {"Ctrl", 0x11, SDL_SCANCODE_LCTRL},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(win::KeyFromName(c.name), c.vk) << c.name;
    EXPECT_EQ(win::ScancodeFromVirtualKey(c.vk), c.sc) << c.name;
    // Ctrl does not come back to the same code: the general code maps to the left Ctrl scancode,
    // but that scancode maps to the left key's own code, checked after the loop.
    if (c.vk != win::kVkControl) {
      EXPECT_EQ(win::VirtualKeyFromScancode(c.sc), c.vk) << c.name;
    }
  }
  EXPECT_EQ(win::VirtualKeyFromScancode(SDL_SCANCODE_LCTRL), win::kVkLControl);
  // An unknown or empty name gives 0, a code that IsKeyHeld never reports as held.
  EXPECT_EQ(win::KeyFromName("F13"), 0);
  EXPECT_EQ(win::KeyFromName("Nope"), 0);
  EXPECT_EQ(win::KeyFromName(""), 0);
}

// The real window on the headless video driver: SDL's own events take the same path.
TEST_F(WindowInput, SdlEventsThroughThePump) {
  ASSERT_TRUE(win::InitVideo()) << SDL_GetError();
  ASSERT_TRUE(win::CreateMainWindow(640, 360, false)) << SDL_GetError();
  SDL_Window* w = win::GetSdlWindow();
  ASSERT_NE(w, nullptr);
  int cw, ch;
  SDL_GetWindowSize(w, &cw, &ch);
  EXPECT_EQ(cw, 640);
  EXPECT_EQ(ch, 360);
  EXPECT_STREQ(SDL_GetWindowTitle(w), "Orvanta\u3000体験版");
  EXPECT_TRUE(SDL_GetWindowFlags(w) & SDL_WINDOW_OPENGL);
  PumpFrameInput();  // whatever the driver says about the new window
  // The reset follows the pump so that events from opening the window leave nothing behind for the
  // checks below.
  SetUp();
  SetScreenSize(640, 360);

  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.scancode = SDL_SCANCODE_RETURN;
  SDL_PushEvent(&e);
  // SDL_Event is a union, so it is zeroed before each reuse; otherwise bytes of the key event
  // would be read as fields of the button event.
  e = {};
  e.type = SDL_MOUSEBUTTONDOWN;
  e.button.button = SDL_BUTTON_LEFT;
  e.button.clicks = 2;
  e.button.x = 10;
  e.button.y = 20;
  SDL_PushEvent(&e);
  e = {};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.y = -1;
  e.wheel.mouseX = 320;
  e.wheel.mouseY = 180;
  SDL_PushEvent(&e);
  win::QueueEvent(win::KeyEvent("Tab", true));  // injected input goes first
  // One pump takes the whole queue, the three SDL events as well as the injected one.
  win::InputEffects fx = PumpFrameInput();
  EXPECT_FALSE(fx.quitRequest);
  EXPECT_EQ(g_KeyTriggers[kKeyEnter], 1);
  EXPECT_EQ(g_KeyTriggers[kKeyTab], 1);
  EXPECT_EQ(g_LeftDoubleClick, 1);
  // 0x200 for the wheel plus 0x004 for the left double click; the plain down bit 0x001 is not set.
  EXPECT_EQ(g_MouseEvents, 0x204u);
  EXPECT_EQ(g_WheelSteps, -1);
  // The wheel event came last, at (320, 180), which is the centre of 640x360. The double click at
  // (10, 20) alone would have given -310 and -160.
  EXPECT_EQ(g_ClickX, 0);
  EXPECT_EQ(g_ClickY, 0);

  e = {};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_CLOSE;
  // Names the window that is to be closed, as SDL does in its own window events.
  e.window.windowID = SDL_GetWindowID(w);
  SDL_PushEvent(&e);
  EXPECT_TRUE(PumpFrameInput().quitRequest);

  win::DestroyMainWindow();
  EXPECT_FALSE(win::HasMainWindow());
}

TEST(WindowDisplay, CreatedHiddenShownOnRequestAndTopMostWhenAsked) {
  ASSERT_TRUE(win::InitVideo());
  for (bool topMost : {false, true}) {
    // Starts each round inactive, so the active state checked below can come only from showing the
    // window.
    win::SetActive(false);
    ASSERT_TRUE(win::CreateMainWindow(320, 200, topMost));
    SDL_Window* w = win::GetSdlWindow();
    EXPECT_TRUE(SDL_GetWindowFlags(w) & SDL_WINDOW_HIDDEN);
    EXPECT_EQ((SDL_GetWindowFlags(w) & SDL_WINDOW_ALWAYS_ON_TOP) != 0, topMost);
    win::ShowMainWindow();
    EXPECT_TRUE(SDL_GetWindowFlags(w) & SDL_WINDOW_SHOWN);
    EXPECT_TRUE(win::IsActive());  // showing the window activates it
    // The window has to go before the next round creates its own with the other top-most setting.
    win::DestroyMainWindow();
  }
  win::SetActive(false);
}

TEST(WindowDisplay, ModesAndInjectedJoystick) {
  ASSERT_TRUE(win::InitVideo());
  // The headless driver offers at least its desktop mode.
  std::vector<std::pair<int, int>> modes = win::ListDisplayModes();
  for (const auto& m : modes) {
    EXPECT_GT(m.first, 0);
    EXPECT_GT(m.second, 0);
  }
  // Only x and the buttons are set here. y keeps its default and must arrive as 32767, the middle
  // of the axis.
  win::JoystickState js;
  js.x = 0;
  js.buttons = 1;
  win::SetInjectedJoystick(&js);
  win::JoystickState got;
  ASSERT_TRUE(win::GetJoystick(&got));
  EXPECT_EQ(got.x, 0u);
  EXPECT_EQ(got.y, 32767u);
  EXPECT_EQ(got.buttons, 1u);
  // Ends the injection before js goes out of scope, so that no later test is given this state.
  win::SetInjectedJoystick(nullptr);
}

}  // namespace
