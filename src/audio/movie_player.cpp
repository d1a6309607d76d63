#include "audio/movie_player.h"

#include "audio/sound_player.h"
#include "core/debug_output.h"
#include "core/globals.h"
#include "core/package_index.h"
#include "platform/gpu/device.h"
#include "platform/movie/movie_stream.h"

MoviePlayer* g_MoviePlayer = nullptr;

MoviePlayer::MoviePlayer() = default;

MoviePlayer::~MoviePlayer() {
  Stop();
  if (texture) texture->Release();
  texture = nullptr;
  device = nullptr;
}

int MoviePlayer::Open(gpu::Device* d, const std::string& path) {
  // The frame the scenes may draw is the new movie's, or none: never the last movie's
  // picture, nor a texture not written yet.
  g_MovieFrameReady = 0;
  Stop();
  if (!d) return kMovieFail;
  movie::StreamOptions options;
  options.sound = SoundDevice();  // a movie's sound track opens the output as any sound does
  options.decodeOnCaller = movie::DecodeOnCaller();
  std::unique_ptr<movie::Stream> s = movie::Stream::Open(path, options, &error);
  if (!s) {
    DebugPrintf("movie: %s\n", error.c_str());
    return kMovieFail;
  }
  gpu::Texture* t = nullptr;
  if (gpu::Failed(d->CreateTexture(static_cast<uint32_t>(s->Width()), static_cast<uint32_t>(s->Height()), 1, 0,
                                   gpu::Format::X8R8G8B8, gpu::Pool::Managed, &t)) ||
      !t) {
    error = "cannot make the movie texture";
    DebugPrintf("movie: %s (%dx%d)\n", error.c_str(), s->Width(), s->Height());
    return kMovieFail;  // the stream goes with s
  }
  if (texture) texture->Release();
  texture = t;
  device = d;
  stream = std::move(s);
  error.clear();
  playing = 1;
  framesShown = 0;
  stopTime = stream->StopTime();
  currentPosition = 0.0;
  Update();  // the first picture is decoded already
  return kMovieOk;
}

void MoviePlayer::Stop() {
  stream.reset();
  playing = 0;
}

void MoviePlayer::StopIfPlaying() {
  if (cancelable == 1) Stop();
}

void MoviePlayer::Update() {
  if (!stream) return;
  stream->Pump();
  if (stream->TakeFrame(frame_) && texture) {
    const int w = stream->Width(), h = stream->Height();
    // A picture that cannot be put into the texture leaves the last one shown; the flag
    // changes only once a picture is really there.
    const bool copied = frame_.size() >= static_cast<size_t>(w) * h &&
                        !gpu::Failed(texture->Update(0, nullptr, frame_.data(), w * 4));
    if (copied) {
      ++framesShown;
      g_MovieFrameReady = 1;
    }
  }
  stopTime = stream->StopTime();
  currentPosition = stream->Position();
}

int OpenMovieTexture(MoviePlayer* player, gpu::Device* device, const char* name) {
  if (!player) return kMovieFail;
  std::string path = ResolveLooseFile(name);
  if (path.empty()) {
    player->error = std::string("no loose file ") + (name ? name : "");
    return kMovieFail;
  }
  return player->Open(device, path);
}
