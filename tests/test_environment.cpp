// Linked into every test binary, so a test behaves the same whether ctest, scripts/test or
// a person runs it: headless drivers unless told otherwise, and the sanitizer settings.
#include <cstdlib>

namespace {
struct HeadlessDefaults {
  HeadlessDefaults() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("ALSOFT_DRIVERS", "null", 0);
  }
} g_headlessDefaults;
}  // namespace

// Leaks inside system libraries that the engine cannot free (driver and font caches).
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libGLX_mesa\n"
         "leak:libEGL_mesa\n"
         "leak:dri\n"
         "leak:libfontconfig\n"
         "leak:libdbus\n"
         "leak:libX11\n"
         "leak:libopenal\n"
         "leak:SDL_\n"
         "leak:libSDL2\n";
}

extern "C" const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }
