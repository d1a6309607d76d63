// The OpenGL 3.3 core device on an SDL window. Platform code only: it names SDL types.
// The window code calls PrepareGlWindowAttributes, creates the SDL window with
// SDL_WINDOW_OPENGL (hidden is fine) and hands it to the engine as a NativeWindow
// (AsNativeWindow); gpu::CreateDevice then lands here. Devices and their shared twins are
// created and released on the main thread (they own hidden SDL windows); full screen and
// window placement stay with the window code, Reset only resizes the back buffer.
#pragma once
#include <SDL2/SDL.h>

#include "platform/gpu/device.h"

namespace gpu {

inline NativeWindow* AsNativeWindow(SDL_Window* window) { return reinterpret_cast<NativeWindow*>(window); }
inline SDL_Window* AsSdlWindow(NativeWindow* window) { return reinterpret_cast<SDL_Window*>(window); }

// Sets the context attributes (core profile 3.3, no depth in the window's own buffer: the
// back buffer is the device's) that a window needs before SDL_CreateWindow. Windows made
// with SDL_WINDOW_OPENGL after this call suit the device.
void PrepareGlWindowAttributes();

// Creates the device: a core 3.3 context on the window, made current on this thread.
Result CreateGlDevice(SDL_Window* window, const PresentParams& params, Device** out);

}  // namespace gpu
