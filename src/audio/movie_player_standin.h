// Stand-in for the movie player until it exists.
#pragma once
#include <cstdint>

#include "platform/gpu/device.h"

// Stand-in until the movie player exists: nothing ever opens a movie, but the fields and
// calls the scenes use are here, so a test can make it play the way a started movie does.
// The position interface of the real player reports in seconds.
struct MoviePlayerStandIn {
  MoviePlayerStandIn() = default;
  ~MoviePlayerStandIn();
  MoviePlayerStandIn(const MoviePlayerStandIn&) = delete;
  MoviePlayerStandIn& operator=(const MoviePlayerStandIn&) = delete;

  double GetStopTime() const { return stopTime; }
  double GetCurrentPosition() const { return currentPosition; }
  void PutCurrentPosition(double seconds) { currentPosition = seconds; }
  // Ends the movie: the real player also lets go of its graph here.
  void Stop() { playing = 0; }

  uint8_t playing = 0;
  uint8_t skippable = 0;
  double stopTime = 0.0;
  double currentPosition = 0.0;
  gpu::Texture* movieTexture = nullptr;  // owned: released with the player
};
extern MoviePlayerStandIn* g_MoviePlayer;
