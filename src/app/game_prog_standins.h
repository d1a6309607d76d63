// Stand-ins for the shared objects the application object creates before their own
// subsystems exist. Each keeps the calls the application object makes and does nothing
// else; the subsystem that owns it replaces it (and the global's type) when it lands.
#pragma once
#include <cstdint>
#include <map>
#include <string>

#include "platform/gpu/device.h"

struct lua_State;

class C_EventMain;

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

// Stand-in until the model cache exists.
struct C_AnimeCharaFactoryStandIn {};
extern C_AnimeCharaFactoryStandIn* g_AnimeCharaFactory;

// Stand-in until the 3D objects exist: the ball prop is made as kind 1.
struct C_OtherCharaStandIn {
  void InitKind(int kind, int variant) { this->kind = kind; }
  int kind = 0;
};
extern C_OtherCharaStandIn* g_BallProp;

// Stand-in until the party tables exist: nothing to free.
void FreeAllyTables();
