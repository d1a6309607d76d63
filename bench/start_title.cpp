// Time from exec to the first title frame on the screen, for timing whole processes from
// outside (/usr/bin/time, hyperfine): `bench_start_title` starts the game in a copy of the
// demo's start-up files, runs its first frame (the title's) and exits; `bench_start_title
// --bare` is the bare SDL + OpenGL program it is compared with: a window, a 3.3 core
// context, a clear and a present. Goal: the game within 1.5 times the bare program. The
// game runs in the demo folder itself. On a desktop run it with SDL_VIDEODRIVER=x11; the
// program cache lives in XDG_CACHE_HOME, so a fresh folder there times a first start.
#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include <cstring>
#include <filesystem>

#include "app/startup.h"
#include "bare_gl.h"
#include "platform/message_box.h"

namespace {

int Bare() {
  SDL_Window* window = nullptr;
  SDL_GLContext ctx = nullptr;
  if (!baregl::OpenWindow(1280, 720, 0, &window, &ctx)) return 1;
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  SDL_GL_SwapWindow(window);
  unsigned char px[4];
  glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);  // the frame is done
  SDL_GL_DeleteContext(ctx);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}

int Game() {
  std::filesystem::current_path(ORVANTA_DEMO_DIR);
  // The screen-size question is answered with its first row (1280 x 720).
  sys::SetMessageBoxHook([](const sys::MessageBoxRequest&) { return 0; });
  bool ok = StartUp() && RunOneFrame();
  ShutDown();
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--bare") == 0) return Bare();
  return Game();
}
