// Translation of window events into the key and cursor state and the queue of input for
// the game. No window-system calls here: the SDL side (window.cpp) and injected input
// both come through TranslateEvent.
#include <cctype>
#include <cstring>

#include "platform/window.h"

namespace win {
namespace {

bool g_held[256];
bool g_pressedSince[256];
int g_cursorX = 0, g_cursorY = 0;
bool g_active = false;
// Files dropped on the window reach the game only while a scene asks for them.
bool g_acceptDrops = false;
// Filled by the translation, emptied by the engine once a frame.
std::vector<QueuedInput> g_forGame;

void SetCursor(int x, int y) {
  g_cursorX = x;
  g_cursorY = y;
}

void Queue(QueuedInput::Kind kind, int x, int y, int value) {
  QueuedInput q;
  q.kind = kind;
  q.x = x;
  q.y = y;
  q.value = value;
  g_forGame.push_back(std::move(q));
}

// The press of one (already chosen) message: double clicks the game has switched off are
// plain downs. Mouse capture and the movie skip follow the message the game gets.
void HandleButton(uint32_t msg, int x, int y, const InputOptions& options, InputEffects& fx) {
  const uint32_t original = msg;
  if (msg == kMsgLeftDouble && !options.leftDoubleClick) msg = kMsgLeftDown;
  if (msg == kMsgRightDouble && !options.rightDoubleClick) msg = kMsgRightDown;
  Queue(QueuedInput::Button, x, y, static_cast<int>(msg));
  if (msg == kMsgLeftDown) fx.captureMouse = true;
  if (msg == kMsgLeftUp) fx.releaseMouse = true;
  if (msg == kMsgLeftDown || original == kMsgRightDown) fx.moviePress = true;
}

}  // namespace

InputEffects TranslateEvent(const InputEvent& e, const InputOptions& options) {
  InputEffects fx;
  switch (e.type) {
    case EventType::KeyDown: {
      if (e.key <= 0 || e.key > 255) break;
      g_held[e.key] = true;
      g_pressedSince[e.key] = true;
      // With Alt held the key belongs to the system menu, which the game leaves alone,
      // so Alt+F4 and friends do nothing.
      const bool system = e.alt || IsKeyHeld(kVkMenu);
      Queue(QueuedInput::KeyDown, 0, 0, e.key);
      g_forGame.back().system = system;
      if (!system && e.key == kVkEscape) fx.quitRequest = true;
      break;
    }
    case EventType::KeyUp:
      if (e.key <= 0 || e.key > 255) break;
      g_held[e.key] = false;
      Queue(QueuedInput::KeyUp, 0, 0, e.key);
      break;
    case EventType::ButtonDown: {
      SetCursor(e.x, e.y);
      const bool dbl = e.clicks >= 2 && e.clicks % 2 == 0;  // a third press is a plain down
      if (e.button == MouseButton::Middle && dbl) break;   // not one of the game's button messages
      uint32_t msg = e.button == MouseButton::Left    ? (dbl ? kMsgLeftDouble : kMsgLeftDown)
                     : e.button == MouseButton::Right ? (dbl ? kMsgRightDouble : kMsgRightDown)
                                                      : kMsgMiddleDown;
      HandleButton(msg, e.x, e.y, options, fx);
      break;
    }
    case EventType::ButtonUp: {
      SetCursor(e.x, e.y);
      uint32_t msg = e.button == MouseButton::Left    ? kMsgLeftUp
                     : e.button == MouseButton::Right ? kMsgRightUp
                                                      : kMsgMiddleUp;
      HandleButton(msg, e.x, e.y, options, fx);
      break;
    }
    case EventType::Wheel:
      SetCursor(e.x, e.y);
      Queue(QueuedInput::Wheel, e.x, e.y, e.wheel);
      break;
    case EventType::MouseMove:
      SetCursor(e.x, e.y);
      Queue(QueuedInput::Move, e.x, e.y, 0);
      break;
    case EventType::DropFile:
      if (!g_acceptDrops) break;
      Queue(QueuedInput::FileDrop, 0, 0, e.dropIndex);
      g_forGame.back().path = e.path;
      break;
    case EventType::Close: fx.quitRequest = true; break;
    case EventType::FocusGained:
      g_active = true;
      Queue(QueuedInput::FocusGained, 0, 0, 0);
      break;
    case EventType::FocusLost:
      g_active = false;
      // Key-ups sent elsewhere never reach us; a key must not stay held.
      std::memset(g_held, 0, sizeof g_held);
      Queue(QueuedInput::FocusLost, 0, 0, 0);
      break;
    case EventType::Moved: fx.restartClock = true; break;
  }
  return fx;
}

std::vector<QueuedInput> TakeInputEvents() {
  std::vector<QueuedInput> out;
  out.swap(g_forGame);
  return out;
}

void ResetInputState() {
  std::memset(g_held, 0, sizeof g_held);
  std::memset(g_pressedSince, 0, sizeof g_pressedSince);
  g_cursorX = g_cursorY = 0;
  g_active = false;
  g_forGame.clear();
}

bool IsKeyHeld(int vk) {
  if (vk <= 0 || vk > 255) return false;
  switch (vk) {
    case kVkControl: return g_held[kVkControl] || g_held[kVkLControl] || g_held[kVkRControl];
    case kVkShift: return g_held[kVkShift] || g_held[kVkLShift] || g_held[kVkRShift];
    case kVkMenu: return g_held[kVkMenu] || g_held[kVkLMenu] || g_held[kVkRMenu];
    default: return g_held[vk];
  }
}

bool KeyPressedSinceLastQuery(int vk) {
  if (vk <= 0 || vk > 255) return false;
  bool r = IsKeyHeld(vk) || g_pressedSince[vk];
  g_pressedSince[vk] = false;
  return r;
}

void GetCursorClientPos(int* x, int* y) {
  *x = g_cursorX;
  *y = g_cursorY;
}

void AcceptDroppedFiles(bool on) { g_acceptDrops = on; }
bool AcceptsDroppedFiles() { return g_acceptDrops; }

bool IsActive() { return g_active; }
void SetActive(bool active) { g_active = active; }

int KeyFromName(const std::string& name) {
  struct Named {
    const char* name;
    int vk;
  };
  static const Named kNames[] = {
      {"Enter", kVkReturn}, {"Return", kVkReturn}, {"Tab", kVkTab}, {"Esc", kVkEscape},
      {"Escape", kVkEscape}, {"Space", kVkSpace}, {"Ctrl", kVkControl}, {"Control", kVkControl},
      {"Shift", kVkShift}, {"Alt", kVkMenu}, {"Up", kVkUp}, {"Down", kVkDown}, {"Left", kVkLeft},
      {"Right", kVkRight}, {"Backspace", kVkBack}, {"Insert", kVkInsert}, {"Delete", kVkDelete},
      {"Home", kVkHome}, {"End", kVkEnd}, {"PageUp", kVkPrior}, {"PageDown", kVkNext},
      {"Pause", kVkPause},
  };
  for (const Named& n : kNames)
    if (name == n.name) return n.vk;
  if (name.size() == 1) {
    char c = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z')) return c;
    return 0;
  }
  if (name.size() == 4 && name.compare(0, 3, "Num") == 0 && name[3] >= '0' && name[3] <= '9')
    return kVkNumpad0 + (name[3] - '0');
  if ((name.size() == 2 || name.size() == 3) && name[0] == 'F') {
    int n = 0;
    for (size_t k = 1; k < name.size(); ++k) {
      if (name[k] < '0' || name[k] > '9') return 0;
      n = n * 10 + (name[k] - '0');
    }
    if (n >= 1 && n <= 12) return kVkF1 + n - 1;
  }
  return 0;
}

InputEvent KeyEvent(const std::string& name, bool down) {
  InputEvent e;
  e.type = down ? EventType::KeyDown : EventType::KeyUp;
  e.key = KeyFromName(name);
  return e;
}

InputEvent ButtonEvent(MouseButton button, bool down, int x, int y, int clicks) {
  InputEvent e;
  e.type = down ? EventType::ButtonDown : EventType::ButtonUp;
  e.button = button;
  e.x = x;
  e.y = y;
  e.clicks = clicks;
  return e;
}

InputEvent WheelEvent(int notches, int x, int y) {
  InputEvent e;
  e.type = EventType::Wheel;
  e.wheel = notches;
  e.x = x;
  e.y = y;
  return e;
}

InputEvent MoveEvent(int x, int y) {
  InputEvent e;
  e.type = EventType::MouseMove;
  e.x = x;
  e.y = y;
  return e;
}

InputEvent DropEvent(const std::string& path) {
  InputEvent e;
  e.type = EventType::DropFile;
  e.path = path;
  return e;
}

}  // namespace win
