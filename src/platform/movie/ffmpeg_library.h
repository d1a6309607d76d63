// The FFmpeg functions the movies use, taken from FFmpeg's libraries when the first movie
// opens rather than linked into the program: FFmpeg and the hundred libraries it stands
// on cost a start about 25 MiB of resident memory and tens of milliseconds of loading
// and relocation before main, and most starts show no movie at all.
#pragma once
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/pixdesc.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace movie {

struct FfmpegLibrary {
#define ORV_FFMPEG_FUNCTION(name) decltype(&::name) name = nullptr;
#include "platform/movie/ffmpeg_functions.inc"
#undef ORV_FFMPEG_FUNCTION
};

// The functions, loaded on the first call; null, with the reason in *error, when a
// library or a function is missing (movies are then passed over, as a missing file is).
const FfmpegLibrary* Ffmpeg(std::string* error);

}  // namespace movie
