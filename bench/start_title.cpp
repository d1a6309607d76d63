// Time from exec to the first title frame on the screen, for timing whole processes from
// outside (/usr/bin/time, hyperfine): `bench_start_title` starts the game in a copy of the
// demo's start-up files, runs its first frame (the title's) and exits; `bench_start_title
// --bare` is the bare SDL + OpenGL program it is compared with: a window, a 3.3 core
// context, a clear and a present. Goal: the game within 1.5 times the bare program. The
// game runs in a copy of the demo's files in a temporary folder, removed at the end, so
// the lock file and the save folder it makes never land in the source tree. On a desktop
// run it with SDL_VIDEODRIVER=x11; the program cache lives in XDG_CACHE_HOME, so a fresh
// folder there times a first start.
#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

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

namespace fs = std::filesystem;

// The demo's own files (not what an earlier run left there: its lock, its saves), copied
// into a fresh folder; empty when it cannot be made.
fs::path CopyDemo() {
  char pattern[] = "/tmp/orvanta-bench-start-XXXXXX";
  if (!mkdtemp(pattern)) return {};
  const fs::path dir = pattern;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(ORVANTA_DEMO_DIR, ec)) {
    const std::string name = entry.path().filename().string();
    if (!entry.is_regular_file() || name.front() == '.') continue;
    if (!fs::copy_file(entry.path(), dir / name, ec)) {
      fs::remove_all(dir, ec);
      return {};
    }
  }
  return dir;
}

int Game() {
  const fs::path dir = CopyDemo();
  if (dir.empty()) return 1;
  fs::current_path(dir);
  // The screen-size question is answered with its first row (1280 x 720).
  sys::SetMessageBoxHook([](const sys::MessageBoxRequest&) { return 0; });
  bool ok = StartUp() && RunOneFrame();
  ShutDown();
  std::error_code ec;
  fs::current_path(fs::temp_directory_path(ec), ec);
  fs::remove_all(dir, ec);
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--bare") == 0) return Bare();
  return Game();
}
