/*
 * Opens FFmpeg's shared libraries at run time and looks up by name each function listed in
 * ffmpeg_functions.inc. The first call of Ffmpeg runs Load; later calls, from whichever thread,
 * get the same table or the same error. A failed load is kept too, so it is not tried again.
 */
#include "platform/movie/ffmpeg_library.h"

#include <dlfcn.h>

#include <mutex>

namespace movie {
namespace {

// AV_STRINGIFY expands the version macro before quoting it, so a major version of 59 gives
// "libavutil.so.59".
#define ORV_SONAME(lib, major) "lib" lib ".so." AV_STRINGIFY(major)
// The versions the headers were written for: another major version has another layout.
constexpr const char* kLibraries[] = {
    ORV_SONAME("avutil", LIBAVUTIL_VERSION_MAJOR),         ORV_SONAME("swresample", LIBSWRESAMPLE_VERSION_MAJOR),
    ORV_SONAME("swscale", LIBSWSCALE_VERSION_MAJOR),       ORV_SONAME("avcodec", LIBAVCODEC_VERSION_MAJOR),
    ORV_SONAME("avformat", LIBAVFORMAT_VERSION_MAJOR),
};
#undef ORV_SONAME

struct Loaded {
  FfmpegLibrary functions;
  bool ok = false;
  std::string error;
};

Loaded Load() {
  Loaded l;
  void* handles[std::size(kLibraries)] = {};
  for (size_t i = 0; i < std::size(kLibraries); ++i) {
    // Kept for the rest of the process: decoders may run until its end.
    handles[i] = dlopen(kLibraries[i], RTLD_NOW | RTLD_LOCAL);
    if (!handles[i]) {
      const char* why = dlerror();
      l.error = std::string("FFmpeg is not installed: ") + (why ? why : kLibraries[i]);
      return l;
    }
  }
  // The list of functions does not say which library holds each one, so the handles are searched
  // in turn.
  auto find = [&handles](const char* name) -> void* {
    for (void* h : handles)
      if (void* f = dlsym(h, name)) return f;
    return nullptr;
  };
// The first missing function ends Load with ok still false, so a partly filled table is never
// handed out.
#define ORV_FFMPEG_FUNCTION(name)                                                     \
  l.functions.name = reinterpret_cast<decltype(&::name)>(find(#name));                \
  if (!l.functions.name) {                                                            \
    l.error = "FFmpeg's libraries lack " #name;                                       \
    return l;                                                                         \
  }
#include "platform/movie/ffmpeg_functions.inc"
#undef ORV_FFMPEG_FUNCTION
  l.ok = true;
  return l;
}

}  // namespace

const FfmpegLibrary* Ffmpeg(std::string* error) {
  static std::once_flag once;
  static Loaded loaded;
  std::call_once(once, [] { loaded = Load(); });
  if (!loaded.ok && error) *error = loaded.error;
  return loaded.ok ? &loaded.functions : nullptr;
}

}  // namespace movie
