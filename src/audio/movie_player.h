// The movie player (g_MoviePlayer): plays one movie at a time into a texture that the
// title and adventure scenes draw in place of their layers, with its sound through the
// sound output at full volume. The decoder hands each picture over in memory, already
// the texture's words; Update, on the main thread once a frame, uploads the newest, so
// the decoder never touches the drawing device.
//
// Movies are played from loose files only: the decoder reads a file on disk, and a
// packaged name is not one.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace gpu {
class Device;
class Texture;
}  // namespace gpu
namespace movie {
class Stream;
}

// Results of the player's operations.
constexpr int kMovieOk = 0;
constexpr int kMovieFail = -1;

struct MoviePlayer {
  MoviePlayer();
  ~MoviePlayer();  // stops the movie, then lets go of the texture and the device
  MoviePlayer(const MoviePlayer&) = delete;
  MoviePlayer& operator=(const MoviePlayer&) = delete;

  // Opens and starts the movie at a disk path into a new texture of the device (one
  // level, the video's size). A failure leaves nothing of it behind: the last movie's
  // texture stays, playing stays 0.
  int Open(gpu::Device* device, const std::string& path);
  // Ends the movie (the decoder and its sound); playing := 0. The texture stays until
  // the next open, so a draw already holding it is safe.
  void Stop();
  // A click skips only a movie started as cancelable.
  void StopIfPlaying();
  // Main thread, once a frame while playing: decodes what is due when the decoder runs
  // on this thread, puts the newest picture into the texture and refreshes the stop
  // time and position.
  void Update();

  // Seconds, as the scenes compare them: the end is reached when the position has
  // reached the stop time.
  double GetStopTime() const { return stopTime; }
  double GetCurrentPosition() const { return currentPosition; }
  void PutCurrentPosition(double seconds) { currentPosition = seconds; }

  gpu::Device* device = nullptr;    // one reference held
  gpu::Texture* texture = nullptr;  // the last opened movie's; one reference held
  std::unique_ptr<movie::Stream> stream;
  uint8_t playing = 0;
  uint8_t cancelable = 0;  // set by PlayMovie from its "cancel" attribute
  double stopTime = 0.0;
  double currentPosition = 0.0;
  uint64_t framesShown = 0;  // pictures put into the texture since the open
  std::string error;         // why the last open failed

 private:
  std::vector<uint32_t> frame_;  // the picture handed over, as the texture's words
};
extern MoviePlayer* g_MoviePlayer;

// Opens the movie of that name into the player: the loose file the name reaches
// (ResolveLooseFile), since a packaged one cannot be played.
int OpenMovieTexture(MoviePlayer* player, gpu::Device* device, const char* name);
