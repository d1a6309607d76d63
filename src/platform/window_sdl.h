// For the platform layer only: the SDL window behind platform/window, so the graphics
// device can create its OpenGL context on it. The window is created with
// SDL_WINDOW_OPENGL after the attributes for an OpenGL 3.3 core context with a
// double-buffered 24-bit depth, 8-bit stencil surface have been set.
#pragma once
#include <SDL.h>

namespace win {

// nullptr before CreateMainWindow and after DestroyMainWindow.
SDL_Window* GetSdlWindow();

// The Windows virtual-key code for an SDL scancode (0 for keys the game has no code for),
// and back (SDL_SCANCODE_UNKNOWN when none).
int VirtualKeyFromScancode(SDL_Scancode sc);
SDL_Scancode ScancodeFromVirtualKey(int vk);

}  // namespace win
