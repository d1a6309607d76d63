// The game's one window and its input. Events from the window system (or injected by
// tests and the harness) are turned into plain InputEvent records, and one translation
// keeps the key and cursor state below and queues what happened for the game as
// QueuedInput records; the engine folds that queue into its own input state once a
// frame. The window code knows nothing of the engine: what it needs from it (the
// double-click switches) comes in as InputOptions. Keys are named by their Windows
// virtual-key codes, the numbering scripts and the input tables of the game use.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace win {

// ---- Virtual-key codes of the keys the game reads ----
enum VirtualKey : int {
  kVkBack = 0x08, kVkTab = 0x09, kVkReturn = 0x0D, kVkShift = 0x10, kVkControl = 0x11,
  kVkMenu = 0x12, kVkPause = 0x13, kVkEscape = 0x1B, kVkSpace = 0x20, kVkPrior = 0x21,
  kVkNext = 0x22, kVkEnd = 0x23, kVkHome = 0x24, kVkLeft = 0x25, kVkUp = 0x26, kVkRight = 0x27,
  kVkDown = 0x28, kVkInsert = 0x2D, kVkDelete = 0x2E,
  kVk0 = 0x30,  // '0'..'9' are 0x30..0x39, 'A'..'Z' 0x41..0x5A
  kVkA = 0x41,
  kVkNumpad0 = 0x60,  // numeric pad 0..9 are 0x60..0x69
  kVkMultiply = 0x6A, kVkAdd = 0x6B, kVkSubtract = 0x6D, kVkDecimal = 0x6E, kVkDivide = 0x6F,
  kVkF1 = 0x70,  // F1..F12 are 0x70..0x7B
  kVkF12 = 0x7B,
  kVkLShift = 0xA0, kVkRShift = 0xA1, kVkLControl = 0xA2, kVkRControl = 0xA3, kVkLMenu = 0xA4,
  kVkRMenu = 0xA5,
};

// The code for a key name: "Enter", "Tab", "Esc", "Space", "Ctrl", "Shift", "Alt", "Up",
// "Down", "Left", "Right", "F1".."F12", "Num0".."Num9", single letters and digits
// ("Z", "1"), "Backspace", "Insert", "Delete", "Home", "End", "PageUp", "PageDown".
// 0 when the name is unknown.
int KeyFromName(const std::string& name);

// ---- Events ----
enum class EventType {
  KeyDown, KeyUp, ButtonDown, ButtonUp, Wheel, MouseMove, DropFile, Close,
  FocusGained, FocusLost, Moved,
};
enum class MouseButton { Left, Right, Middle };

struct InputEvent {
  EventType type = EventType::MouseMove;
  int key = 0;              // KeyDown/KeyUp: virtual-key code
  bool alt = false;         // KeyDown: Alt held (such combinations are the system's, not ours)
  MouseButton button = MouseButton::Left;
  int clicks = 1;           // ButtonDown: 2 for the second press of a double click
  int x = 0, y = 0;         // client pixels; outside the window while the mouse is captured
  int wheel = 0;            // Wheel: notches, positive away from the user
  std::string path;         // DropFile: the file's path
  int dropIndex = 0;        // DropFile: its place among the files of one drop
};

// Shorthands for injected input.
InputEvent KeyEvent(const std::string& name, bool down);
InputEvent ButtonEvent(MouseButton button, bool down, int x, int y, int clicks = 1);
InputEvent WheelEvent(int notches, int x, int y);
InputEvent MoveEvent(int x, int y);
InputEvent DropEvent(const std::string& path);  // the first file of a drop

// Button message numbers; the game's mouse bits are counted from kMsgLeftDown.
enum ButtonMessage : uint32_t {
  kMsgLeftDown = 0x201, kMsgLeftUp = 0x202, kMsgLeftDouble = 0x203, kMsgRightDown = 0x204,
  kMsgRightUp = 0x205, kMsgRightDouble = 0x206, kMsgMiddleDown = 0x207, kMsgMiddleUp = 0x208,
};

// One thing that happened, for the game, in the order it happened.
struct QueuedInput {
  enum Kind { Button, Wheel, Move, KeyDown, KeyUp, FileDrop, FocusGained, FocusLost };
  Kind kind = Move;
  int x = 0, y = 0;     // Button, Wheel, Move: client pixels (outside while captured)
  int value = 0;        // Button: its ButtonMessage, double clicks already decided;
                        // Wheel: notches; KeyDown/KeyUp: virtual-key code 1..255;
                        // FileDrop: the file's place among the files of one drop
  bool system = false;  // KeyDown: Alt was held, so the key is the system menu's
  std::string path;     // FileDrop: the file's path
};

// What the translation needs to know of the game.
struct InputOptions {
  // Whether a second quick press is a double click; when not, it is one more plain down.
  bool leftDoubleClick = true;
  bool rightDoubleClick = false;
};

// What a translated event asks of the caller beyond the queued input.
struct InputEffects {
  bool quitRequest = false;     // close box or Esc
  bool restartClock = false;    // the window was dragged
  bool captureMouse = false;    // left button went down
  bool releaseMouse = false;    // left button went up
  bool moviePress = false;      // a press that skips a cancelable movie
};

// The translation: updates the key and cursor state below and queues the event for the
// game (see TakeInputEvents). The default options are the game's own start values.
InputEffects TranslateEvent(const InputEvent& e, const InputOptions& options = {});

// Everything queued for the game since the previous call, oldest first; the queue is
// empty afterwards.
std::vector<QueuedInput> TakeInputEvents();

// Clears the held keys, "pressed since" marks, cursor, active flag and the queue for the
// game (tests call it between cases; the engine's input state is left to its owner).
void ResetInputState();

// ---- State the frame reads ----

// Key held now (virtual-key code; kVkControl, kVkShift and kVkMenu also answer for
// either side).
bool IsKeyHeld(int vk);
// Key held now, or pressed at any time since the previous call for that key.
bool KeyPressedSinceLastQuery(int vk);
// Cursor in client pixels (may be outside the client while the mouse is captured).
void GetCursorClientPos(int* x, int* y);
// Whether the game window has the keyboard focus.
// Whether files dropped on the window (or a journal's drops) are queued for the game;
// off until a scene turns it on.
void AcceptDroppedFiles(bool on);
bool AcceptsDroppedFiles();
bool IsActive();
void SetActive(bool active);

// Joystick 0: raw positions 0..65535 (32767 at rest), buttons bit n = button n + 1.
struct JoystickState {
  uint32_t x = 32767, y = 32767, z = 32767, r = 32767, u = 32767, v = 32767;
  uint32_t buttons = 0;
};
// Opens joystick 0 when one is present.
void OpenJoystick();
// False when no joystick answers (nor an injected one).
bool GetJoystick(JoystickState* out);
// Tests and the harness stand in a joystick; nullptr removes it.
void SetInjectedJoystick(const JoystickState* state);

// ---- The window ----

// Starts the video system once; false when there is no display at all.
bool InitVideo();
// Why InitVideo last failed, for the message the game shows.
const std::string& VideoFailure();

// Display modes of display 0 at the desktop's refresh rate (one pair per mode,
// duplicates kept). Empty when the modes cannot be read.
std::vector<std::pair<int, int>> ListDisplayModes();

// Creates the window hidden, with a client area of width x height; top-most when asked.
bool CreateMainWindow(int width, int height, bool topMost);
void ShowMainWindow();
void DestroyMainWindow();
bool HasMainWindow();

// Queues an event to be translated at the next PumpEvents, before the window's own.
void QueueEvent(const InputEvent& e);

// Drains injected and window events through TranslateEvent; mouse capture is applied
// here. The effects of all drained events are or-ed together.
InputEffects PumpEvents(const InputOptions& options);
// Events PumpEvents has drained since the program started, every kind counted (a window
// uncovered or resized as much as a key), so a frame that drained none saw no change
// from outside.
uint32_t EventsPumped();
// Sleeps up to ms milliseconds, less when an event arrives for the window (left queued).
void WaitForEvent(int ms);

// The mouse cursor the game asked for; the system arrow stands for the game's cursor
// pictures.
void SetCursorId(uint16_t id);
// Moves the mouse cursor to a point of the window's client area (client pixels).
void WarpCursor(int x, int y);

}  // namespace win
