// Linked into every program of the tree (the game, the tools, the tests). Under the
// sanitizers of the test build, system libraries keep caches for the life of the process
// that the engine cannot free (driver, font and sound caches); those are not the engine's
// leaks. Assimp's .x importer drops the half-built scene of a file it gives up on
// without freeing it (a kilobyte or two a failed file); that is its leak, not ours. In
// other builds these functions are never called.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libGLX_mesa\n"
         "leak:libEGL_mesa\n"
         "leak:dri\n"
         "leak:libfontconfig\n"
         "leak:libdbus\n"
         "leak:libX11\n"
         "leak:libopenal\n"
         "leak:SDL_\n"
         "leak:libSDL2\n"
         "leak:libassimp\n";
}

// intercept_tls_get_addr=0: GCC 12's AddressSanitizer follows __tls_get_addr to learn
// each thread's thread-local blocks, and guesses the size of a block that Mesa's software
// rasteriser (llvmpipe) allocates wrongly; LeakSanitizer then scans that false range at
// exit and dies with "Tracer caught signal 11", failing a run that had no fault. Every
// program gets the setting here, so ctest, scripts/test, CI and a person running a test
// binary by hand all behave the same; ASAN_OPTIONS set by hand still adds to it.
extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }

extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }

extern "C" const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }
