// The SDL side of platform/window: the one window, its events, the display modes and
// joystick 0. Every event goes through TranslateEvent (window_input.cpp).

#include <deque>
#include <string>

#include "platform/window.h"
#include "platform/window_sdl.h"

namespace win {
namespace {

SDL_Window* g_window = nullptr;
SDL_Joystick* g_joystick = nullptr;
bool g_haveInjectedJoystick = false;
JoystickState g_injectedJoystick;
std::deque<InputEvent> g_queue;
int g_dropCount = 0;  // files seen since the current drop began
std::string g_videoFailure;

struct KeyMap {
  SDL_Scancode sc;
  int vk;
};
const KeyMap kKeyMap[] = {
    {SDL_SCANCODE_BACKSPACE, kVkBack}, {SDL_SCANCODE_TAB, kVkTab}, {SDL_SCANCODE_RETURN, kVkReturn},
    {SDL_SCANCODE_KP_ENTER, kVkReturn}, {SDL_SCANCODE_LSHIFT, kVkLShift}, {SDL_SCANCODE_RSHIFT, kVkRShift},
    {SDL_SCANCODE_LCTRL, kVkLControl}, {SDL_SCANCODE_RCTRL, kVkRControl}, {SDL_SCANCODE_LALT, kVkLMenu},
    {SDL_SCANCODE_RALT, kVkRMenu}, {SDL_SCANCODE_PAUSE, kVkPause}, {SDL_SCANCODE_ESCAPE, kVkEscape},
    {SDL_SCANCODE_SPACE, kVkSpace}, {SDL_SCANCODE_PAGEUP, kVkPrior}, {SDL_SCANCODE_PAGEDOWN, kVkNext},
    {SDL_SCANCODE_END, kVkEnd}, {SDL_SCANCODE_HOME, kVkHome}, {SDL_SCANCODE_LEFT, kVkLeft},
    {SDL_SCANCODE_UP, kVkUp}, {SDL_SCANCODE_RIGHT, kVkRight}, {SDL_SCANCODE_DOWN, kVkDown},
    {SDL_SCANCODE_INSERT, kVkInsert}, {SDL_SCANCODE_DELETE, kVkDelete},
    {SDL_SCANCODE_KP_MULTIPLY, kVkMultiply}, {SDL_SCANCODE_KP_PLUS, kVkAdd},
    {SDL_SCANCODE_KP_MINUS, kVkSubtract}, {SDL_SCANCODE_KP_PERIOD, kVkDecimal},
    {SDL_SCANCODE_KP_DIVIDE, kVkDivide},
};

}  // namespace

int VirtualKeyFromScancode(SDL_Scancode sc) {
  if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return kVkA + (sc - SDL_SCANCODE_A);
  if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) return kVk0 + 1 + (sc - SDL_SCANCODE_1);
  if (sc == SDL_SCANCODE_0) return kVk0;
  if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12) return kVkF1 + (sc - SDL_SCANCODE_F1);
  if (sc >= SDL_SCANCODE_KP_1 && sc <= SDL_SCANCODE_KP_9) return kVkNumpad0 + 1 + (sc - SDL_SCANCODE_KP_1);
  if (sc == SDL_SCANCODE_KP_0) return kVkNumpad0;
  for (const KeyMap& m : kKeyMap)
    if (m.sc == sc) return m.vk;
  return 0;
}

SDL_Scancode ScancodeFromVirtualKey(int vk) {
  if (vk >= kVkA && vk <= kVkA + 25) return static_cast<SDL_Scancode>(SDL_SCANCODE_A + (vk - kVkA));
  if (vk == kVk0) return SDL_SCANCODE_0;
  if (vk >= kVk0 + 1 && vk <= kVk0 + 9) return static_cast<SDL_Scancode>(SDL_SCANCODE_1 + (vk - kVk0 - 1));
  if (vk >= kVkF1 && vk <= kVkF12) return static_cast<SDL_Scancode>(SDL_SCANCODE_F1 + (vk - kVkF1));
  if (vk == kVkNumpad0) return SDL_SCANCODE_KP_0;
  if (vk >= kVkNumpad0 + 1 && vk <= kVkNumpad0 + 9)
    return static_cast<SDL_Scancode>(SDL_SCANCODE_KP_1 + (vk - kVkNumpad0 - 1));
  if (vk == kVkControl) return SDL_SCANCODE_LCTRL;
  if (vk == kVkShift) return SDL_SCANCODE_LSHIFT;
  if (vk == kVkMenu) return SDL_SCANCODE_LALT;
  for (const KeyMap& m : kKeyMap)
    if (m.vk == vk) return m.sc;
  return SDL_SCANCODE_UNKNOWN;
}

SDL_Window* GetSdlWindow() { return g_window; }

const std::string& VideoFailure() { return g_videoFailure; }

bool InitVideo() {
  if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
  // The process installs its own signal handlers; SDL's would turn SIGINT into a quit event.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // Closing the window is a request the game answers with its exit confirmation.
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  // Only a caller that asks for a driver by name (the harness, the tests) gets one that
  // shows nothing; left to itself SDL would fall back to its offscreen driver when no
  // display server is there, and the game would run where nobody can see it.
  const char* chosen = SDL_getenv("SDL_VIDEODRIVER");
  if ((!chosen || !*chosen) && !SDL_getenv("DISPLAY") && !SDL_getenv("WAYLAND_DISPLAY")) {
    g_videoFailure = "no display is available (neither DISPLAY nor WAYLAND_DISPLAY is set)";
    return false;
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    g_videoFailure = std::string("the video system cannot start: ") + SDL_GetError();
    return false;
  }
  const char* driver = SDL_GetCurrentVideoDriver();
  if ((!chosen || !*chosen) && driver && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0)) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    g_videoFailure = "no display is available (SDL found only its " + std::string(driver) + " driver)";
    return false;
  }
  // The GL driver stays loaded for the whole run instead of with each window, so it
  // starts once and its own allocations live as long as the process.
  SDL_GL_LoadLibrary(nullptr);
  return true;
}

std::vector<std::pair<int, int>> ListDisplayModes() {
  std::vector<std::pair<int, int>> modes;
  if (!InitVideo()) return modes;
  SDL_DisplayMode desktop{};
  int refresh = SDL_GetDesktopDisplayMode(0, &desktop) == 0 ? desktop.refresh_rate : 0;
  int n = SDL_GetNumDisplayModes(0);
  for (int i = 0; i < n; ++i) {
    SDL_DisplayMode m{};
    if (SDL_GetDisplayMode(0, i, &m) != 0) continue;
    // Modes of 32-bit pixels (the back buffer's format) at the desktop rate only.
    if (m.refresh_rate != refresh || SDL_BYTESPERPIXEL(m.format) != 4) continue;
    modes.emplace_back(m.w, m.h);
  }
  return modes;
}

bool CreateMainWindow(int width, int height, bool topMost) {
  if (g_window) return true;
  if (!InitVideo()) return false;
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
  if (topMost) flags |= SDL_WINDOW_ALWAYS_ON_TOP;
  g_window = SDL_CreateWindow("Orvanta\u3000体験版", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                              width, height, flags);
  if (!g_window) return false;
  SDL_EventState(SDL_DROPFILE, SDL_ENABLE);
  // The game reads keys, not composed text; an input method must not swallow them.
  SDL_StopTextInput();
  return true;
}

void ShowMainWindow() {
  if (!g_window) return;
  SDL_ShowWindow(g_window);
  SDL_RaiseWindow(g_window);
  // Showing a window activates it; focus events keep the flag current afterwards.
  SetActive(true);
}

void DestroyMainWindow() {
  if (g_window) SDL_DestroyWindow(g_window);
  g_window = nullptr;
}

bool HasMainWindow() { return g_window != nullptr; }

void QueueEvent(const InputEvent& e) { g_queue.push_back(e); }

static bool FromSdl(const SDL_Event& s, InputEvent& e) {
  switch (s.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      e.type = s.type == SDL_KEYDOWN ? EventType::KeyDown : EventType::KeyUp;
      e.key = VirtualKeyFromScancode(s.key.keysym.scancode);
      e.alt = (s.key.keysym.mod & KMOD_ALT) != 0;
      return e.key != 0;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (s.button.button == SDL_BUTTON_LEFT) e.button = MouseButton::Left;
      else if (s.button.button == SDL_BUTTON_RIGHT) e.button = MouseButton::Right;
      else if (s.button.button == SDL_BUTTON_MIDDLE) e.button = MouseButton::Middle;
      else return false;
      e.type = s.type == SDL_MOUSEBUTTONDOWN ? EventType::ButtonDown : EventType::ButtonUp;
      e.clicks = s.button.clicks;
      e.x = s.button.x;
      e.y = s.button.y;
      return true;
    case SDL_MOUSEWHEEL:
      e.type = EventType::Wheel;
      e.wheel = s.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -s.wheel.y : s.wheel.y;
      e.x = s.wheel.mouseX;
      e.y = s.wheel.mouseY;
      return e.wheel != 0;
    case SDL_MOUSEMOTION:
      e.type = EventType::MouseMove;
      e.x = s.motion.x;
      e.y = s.motion.y;
      return true;
    case SDL_DROPBEGIN:
    case SDL_DROPCOMPLETE:
      g_dropCount = 0;
      return false;
    case SDL_QUIT:
      e.type = EventType::Close;
      return true;
    case SDL_WINDOWEVENT:
      switch (s.window.event) {
        case SDL_WINDOWEVENT_CLOSE: e.type = EventType::Close; return true;
        case SDL_WINDOWEVENT_FOCUS_GAINED: e.type = EventType::FocusGained; return true;
        case SDL_WINDOWEVENT_FOCUS_LOST: e.type = EventType::FocusLost; return true;
        case SDL_WINDOWEVENT_MOVED: e.type = EventType::Moved; return true;
        default: return false;
      }
    default: return false;
  }
}

static void Apply(const InputEvent& e, const InputOptions& options, InputEffects& all) {
  InputEffects fx = TranslateEvent(e, options);
  if (fx.captureMouse && g_window) SDL_CaptureMouse(SDL_TRUE);
  if (fx.releaseMouse && g_window) SDL_CaptureMouse(SDL_FALSE);
  all.quitRequest |= fx.quitRequest;
  all.restartClock |= fx.restartClock;
  all.captureMouse |= fx.captureMouse;
  all.releaseMouse |= fx.releaseMouse;
  all.moviePress |= fx.moviePress;
}

namespace {
uint32_t g_eventsPumped = 0;
}  // namespace

uint32_t EventsPumped() { return g_eventsPumped; }

void WaitForEvent(int ms) {
  if (ms <= 0) return;
  if (SDL_WasInit(SDL_INIT_VIDEO) && g_queue.empty()) {
    SDL_WaitEventTimeout(nullptr, ms);
    return;
  }
  if (g_queue.empty()) SDL_Delay(static_cast<Uint32>(ms));
}

InputEffects PumpEvents(const InputOptions& options) {
  InputEffects all;
  while (!g_queue.empty()) {
    InputEvent e = std::move(g_queue.front());
    g_queue.pop_front();
    ++g_eventsPumped;
    Apply(e, options, all);
  }
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return all;
  SDL_Event s;
  while (SDL_PollEvent(&s)) {
    ++g_eventsPumped;
    InputEvent e;
    if (s.type == SDL_DROPFILE) {
      if (s.drop.file) {
        e.type = EventType::DropFile;
        e.path = s.drop.file;
        e.dropIndex = g_dropCount++;
        SDL_free(s.drop.file);
        Apply(e, options, all);
      }
      continue;
    }
    if (FromSdl(s, e)) Apply(e, options, all);
  }
  return all;
}

void SetCursorId(uint16_t) {
  // The game's own cursor pictures are not ours to ship; the system arrow serves.
}

void WarpCursor(int x, int y) {
  if (g_window) SDL_WarpMouseInWindow(g_window, x, y);
  // The cursor is where it was put from now on, also where no window system moves it
  // (a headless run), so the next frame's mouse reads the new place. A move asks
  // nothing of the options.
  TranslateEvent(MoveEvent(x, y));
}

// ---- Joystick 0 ----

void OpenJoystick() {
  if (g_joystick) return;
  if (!SDL_WasInit(SDL_INIT_JOYSTICK) && SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) return;
  if (SDL_NumJoysticks() > 0) g_joystick = SDL_JoystickOpen(0);
}

void SetInjectedJoystick(const JoystickState* state) {
  g_haveInjectedJoystick = state != nullptr;
  if (state) g_injectedJoystick = *state;
}

bool GetJoystick(JoystickState* out) {
  if (g_haveInjectedJoystick) {
    *out = g_injectedJoystick;
    return true;
  }
  if (!g_joystick || !SDL_JoystickGetAttached(g_joystick)) return false;
  SDL_JoystickUpdate();
  auto axis = [](int i) -> uint32_t {
    if (i >= SDL_JoystickNumAxes(g_joystick)) return 32767;  // an absent axis rests
    return static_cast<uint32_t>(SDL_JoystickGetAxis(g_joystick, i) + 32768);
  };
  out->x = axis(0);
  out->y = axis(1);
  out->z = axis(2);
  out->r = axis(3);
  out->u = axis(4);
  out->v = axis(5);
  out->buttons = 0;
  int nb = SDL_JoystickNumButtons(g_joystick);
  for (int b = 0; b < nb && b < 32; ++b)
    if (SDL_JoystickGetButton(g_joystick, b)) out->buttons |= 1u << b;
  return true;
}

}  // namespace win
