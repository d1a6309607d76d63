// The harness types message text with the system's fonts: the font configuration library
// keeps caches for the life of the process that the engine cannot free. Under the leak
// checker those (and the driver caches) are not the engine's leaks; the list matches the
// one the test binaries use.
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
