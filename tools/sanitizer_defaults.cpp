// Linked into every program of the tree (the game, the tools, the tests). Under the
// sanitizers of the test build, system libraries keep caches for the life of the process
// that the engine cannot free (driver, font and sound caches); those are not the engine's
// leaks. In other builds these functions are never called.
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

extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }

extern "C" const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }
