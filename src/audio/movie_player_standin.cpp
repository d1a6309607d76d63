/*
 * Starts the global player pointer at null and frees the owned texture.
 */
#include "audio/movie_player_standin.h"

MoviePlayerStandIn* g_MoviePlayer = nullptr;

MoviePlayerStandIn::~MoviePlayerStandIn() {
  Stop();
  if (movieTexture) movieTexture->Release();
  movieTexture = nullptr;
}
