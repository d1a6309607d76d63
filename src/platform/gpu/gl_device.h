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

// Sets the attributes a window needs before SDL_CreateWindow: the context's (core profile
// 3.3) and the pixel layout that lets the window itself be the back buffer (8-bit red,
// green, blue and alpha, 24-bit depth, 8-bit stencil), which spares a copy of every frame.
// A window made with other pixel sizes still works: the device then draws into a back
// buffer of its own and copies it to the window at Present.
void PrepareGlWindowAttributes();
// The context's attributes alone.
void PrepareGlContextAttributes();

// Creates the device: a core 3.3 context on the window, made current on this thread.
Result CreateGlDevice(SDL_Window* window, const PresentParams& params, Device** out);

// Whether the device's back buffer is at this moment the window's own framebuffer, so
// Present only swaps; false for other devices. For tests and diagnostics.
bool GlDeviceDrawsIntoWindow(Device* device);

// What the OpenGL devices have handed the driver since the program started, all devices
// together: draw calls, vertices drawn, texture uploads (texels sent into a texture) and
// vertex or index data sent for drawing. The benchmarks print them to show that the
// engine and a bare program did the same work.
struct GlWorkCounts {
  uint64_t draws = 0, vertices = 0, textureUploads = 0, bufferUploads = 0;
};
GlWorkCounts& GlWork();

}  // namespace gpu
