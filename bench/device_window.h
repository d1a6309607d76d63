// What the benchmarks of the game's own device share: a hidden 1280 x 720 window on the
// offscreen video driver with the OpenGL device on it, frame pacing off. dev is null when
// no device could be made (the benchmark then reports that and measures nothing).
#pragma once
#include <SDL2/SDL.h>

#include <cstdlib>

#include "platform/gpu/gl_device.h"

namespace benchgl {

struct DeviceWindow {
  SDL_Window* window = nullptr;
  gpu::Device* dev = nullptr;
  DeviceWindow() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    SDL_InitSubSystem(SDL_INIT_VIDEO);
    gpu::PrepareGlWindowAttributes();
    window = SDL_CreateWindow("bench", 0, 0, 1280, 720, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    gpu::PresentParams p;
    p.backBufferWidth = 1280;
    p.backBufferHeight = 720;
    if (!window || gpu::Failed(gpu::CreateGlDevice(window, p, &dev))) dev = nullptr;
    if (dev) dev->SetFramePacing(false);
  }
  ~DeviceWindow() {
    if (dev) dev->Release();
    if (window) SDL_DestroyWindow(window);
  }
  DeviceWindow(const DeviceWindow&) = delete;
  DeviceWindow& operator=(const DeviceWindow&) = delete;
};

}  // namespace benchgl
