// Linked into every test binary, so a test behaves the same whether ctest, scripts/test or
// a person runs it: headless drivers unless told otherwise.
#include <cstdlib>

namespace {
struct HeadlessDefaults {
  HeadlessDefaults() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("ALSOFT_DRIVERS", "null", 0);
  }
} g_headlessDefaults;
}  // namespace
