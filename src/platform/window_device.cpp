/*
 * Hands the SDL window to the graphics device and hides, restyles or measures it; each function
 * fetches the window anew and copes with there being none.
 */
#include "platform/window_device.h"

#include "platform/gpu/gl_device.h"
#include "platform/window_sdl.h"

namespace win {

gpu::NativeWindow* GetNativeWindow() {
  SDL_Window* w = GetSdlWindow();
  return w ? gpu::AsNativeWindow(w) : nullptr;
}

void HideMainWindow() {
  if (SDL_Window* w = GetSdlWindow()) SDL_HideWindow(w);
}

void ApplyWindowStyle(bool windowed, int width, int height) {
  SDL_Window* w = GetSdlWindow();
  if (!w) return;
  if (windowed) {
    // Full screen is left first, because SDL won't change the border or size of a full-screen
    // window.
    SDL_SetWindowFullscreen(w, 0);
    SDL_SetWindowBordered(w, SDL_TRUE);
    SDL_SetWindowSize(w, width, height);
    // (0, 0) is the outer corner: the caption and frame stay on the screen.
    int top = 0, left = 0;
    // SDL positions the client area, so a 31-pixel caption and 8-pixel frame put it at (8, 31).
    SDL_GetWindowBordersSize(w, &top, &left, nullptr, nullptr);
    SDL_SetWindowPosition(w, left, top);
  } else {
    SDL_DisplayMode mode{};
    // Read first so that the refresh rate and pixel format survive; only the size is replaced.
    SDL_GetWindowDisplayMode(w, &mode);
    mode.w = width;
    mode.h = height;
    SDL_SetWindowDisplayMode(w, &mode);
    SDL_SetWindowBordered(w, SDL_FALSE);
    SDL_SetWindowPosition(w, 0, 0);
    SDL_SetWindowSize(w, width, height);
    SDL_SetWindowFullscreen(w, SDL_WINDOW_FULLSCREEN);
  }
  // Also brings back a window hidden by HideMainWindow.
  SDL_ShowWindow(w);
}

bool GetWindowPlacement(WindowPlacement* out) {
  SDL_Window* w = GetSdlWindow();
  // On failure *out is left untouched.
  if (!w || !out) return false;
  Uint32 flags = SDL_GetWindowFlags(w);
  SDL_GetWindowPosition(w, &out->x, &out->y);
  SDL_GetWindowSize(w, &out->clientWidth, &out->clientHeight);
  out->fullScreen = (flags & SDL_WINDOW_FULLSCREEN) != 0;
  // A full-screen window shows no caption, whatever its own border flag says.
  out->bordered = !out->fullScreen && (flags & SDL_WINDOW_BORDERLESS) == 0;
  return true;
}

}  // namespace win
