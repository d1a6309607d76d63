// Translation of window events into the game's input globals. No window-system calls
// here: the SDL side (window.cpp) and injected input both come through TranslateEvent.
#include <cctype>
#include <cstring>

#include "core/globals.h"
#include "platform/window.h"

namespace win {
namespace {

// Button message numbers the game's mouse bits are counted from.
constexpr uint32_t kMsgLeftDown = 0x201, kMsgLeftUp = 0x202, kMsgLeftDouble = 0x203,
                   kMsgRightDown = 0x204, kMsgRightUp = 0x205, kMsgRightDouble = 0x206,
                   kMsgMiddleDown = 0x207, kMsgMiddleUp = 0x208, kMsgMiddleDouble = 0x209;
constexpr uint32_t kWheelBit = 0x200;

bool g_held[256];
bool g_pressedSince[256];
int g_cursorX = 0, g_cursorY = 0;
bool g_active = false;

int TriggerIndex(int vk) {
  switch (vk) {
    case kVkReturn: return kKeyEnter;
    case kVkTab: return kKeyTab;
    case kVkF12: return kKeyF12;
    default:
      if (vk >= kVkF1 && vk <= kVkF1 + 6) return kKeyF1 + (vk - kVkF1);
      return -1;
  }
}

void SetCursor(int x, int y) {
  g_cursorX = x;
  g_cursorY = y;
}

// The button handling of one (already chosen) message.
void HandleButton(uint32_t msg, int x, int y, InputEffects& fx) {
  const uint32_t original = msg;
  if (msg == kMsgLeftDouble && !g_LeftDoubleClickEnabled) msg = kMsgLeftDown;
  if (msg == kMsgRightDouble && !g_RightDoubleClickEnabled) msg = kMsgRightDown;
  g_LastMouseMessage = msg;
  g_MouseEvents |= 1u << (msg - kMsgLeftDown);
  // Signed: a captured mouse released left of or above the window stays negative
  // instead of wrapping to a huge positive position.
  g_ClickX = x - g_ScreenWidth / 2;
  g_ClickY = y - g_ScreenHeight / 2;
  switch (msg) {
    case kMsgLeftDown: g_LeftButtonHeld = 1; fx.captureMouse = true; break;
    case kMsgLeftUp: g_LeftButtonHeld = 0; fx.releaseMouse = true; break;
    case kMsgLeftDouble: g_LeftButtonHeld = 1; g_LeftDoubleClick = 1; break;
    case kMsgRightDown: g_RightButtonHeld = 1; break;
    case kMsgRightUp: g_RightButtonHeld = 0; break;
    case kMsgRightDouble: g_RightDoubleClick = 1; break;
    default: break;  // middle buttons: the bit only
  }
  if (msg == kMsgLeftDown || original == kMsgRightDown) fx.moviePress = true;
}

}  // namespace

InputEffects TranslateEvent(const InputEvent& e) {
  InputEffects fx;
  switch (e.type) {
    case EventType::KeyDown: {
      if (e.key <= 0 || e.key > 255) break;
      g_held[e.key] = true;
      g_pressedSince[e.key] = true;
      // With Alt held the key belongs to the system menu, which the game leaves alone,
      // so Alt+F4 and friends do nothing.
      if (e.alt || IsKeyHeld(kVkMenu)) break;
      if (e.key == kVkEscape) {
        fx.quitRequest = true;
        break;
      }
      int t = TriggerIndex(e.key);
      // One trigger per press: auto-repeat finds the key disarmed.
      if (t >= 0 && g_KeyArmed[t]) {
        g_KeyTriggers[t] = 1;
        g_KeyArmed[t] = 0;
      }
      break;
    }
    case EventType::KeyUp: {
      if (e.key <= 0 || e.key > 255) break;
      g_held[e.key] = false;
      int t = TriggerIndex(e.key);
      if (t >= 0) g_KeyArmed[t] = 1;
      break;
    }
    case EventType::ButtonDown: {
      SetCursor(e.x, e.y);
      const bool dbl = e.clicks >= 2 && e.clicks % 2 == 0;  // a third press is a plain down
      uint32_t msg = e.button == MouseButton::Left    ? (dbl ? kMsgLeftDouble : kMsgLeftDown)
                     : e.button == MouseButton::Right ? (dbl ? kMsgRightDouble : kMsgRightDown)
                                                      : (dbl ? kMsgMiddleDouble : kMsgMiddleDown);
      if (msg == kMsgMiddleDouble) break;  // not one of the game's button messages
      HandleButton(msg, e.x, e.y, fx);
      break;
    }
    case EventType::ButtonUp: {
      SetCursor(e.x, e.y);
      uint32_t msg = e.button == MouseButton::Left    ? kMsgLeftUp
                     : e.button == MouseButton::Right ? kMsgRightUp
                                                      : kMsgMiddleUp;
      HandleButton(msg, e.x, e.y, fx);
      break;
    }
    case EventType::Wheel:
      SetCursor(e.x, e.y);
      g_MouseEvents |= kWheelBit;
      g_ClickX = e.x - g_ScreenWidth / 2;
      g_ClickY = e.y - g_ScreenHeight / 2;
      g_WheelSteps = e.wheel;
      break;
    case EventType::MouseMove: SetCursor(e.x, e.y); break;
    case EventType::DropFile:
      if (e.dropIndex != 0) break;  // only the first file of a drop counts
      // A cut path would name another file: a name that does not fit is not taken.
      if (e.path.empty() || e.path.size() >= sizeof g_DroppedFileName) break;
      std::memcpy(g_DroppedFileName, e.path.c_str(), e.path.size() + 1);
      g_FileDropped = 1;
      break;
    case EventType::Close: fx.quitRequest = true; break;
    case EventType::FocusGained: g_active = true; break;
    case EventType::FocusLost:
      g_active = false;
      // Key-ups sent elsewhere never reach us; a key must not stay held.
      std::memset(g_held, 0, sizeof g_held);
      break;
    case EventType::Moved: fx.restartClock = true; break;
  }
  return fx;
}

void ResetInputState() {
  std::memset(g_held, 0, sizeof g_held);
  std::memset(g_pressedSince, 0, sizeof g_pressedSince);
  g_cursorX = g_cursorY = 0;
  g_active = false;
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
