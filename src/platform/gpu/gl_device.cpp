#include "platform/gpu/gl_device.h"

namespace gpu {

void PrepareGlWindowAttributes() {
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
}

// The backend follows in the next change; until then no real device can be made.
Result CreateGlDevice(SDL_Window* window, const PresentParams& params, Device** out) {
  if (out) *out = nullptr;
  return kNotAvailable;
}

Result CreateDevice(NativeWindow* window, const PresentParams& params, Device** out) {
  if (!out) return kInvalidCall;
  *out = nullptr;
  if (!window) return kInvalidCall;
  return CreateGlDevice(AsSdlWindow(window), params, out);
}

}  // namespace gpu
