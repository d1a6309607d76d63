/*
 * Starts the shared pointers out null and stops a movie player before its owned texture is
 * released.
 */
#include "app/game_prog_standins.h"

MoviePlayerStandIn* g_MoviePlayer = nullptr;
C_AnimeCharaFactoryStandIn* g_AnimeCharaFactory = nullptr;
C_OtherCharaStandIn* g_BallProp = nullptr;

void FreeAllyTables() {}

MoviePlayerStandIn::~MoviePlayerStandIn() {
  Stop();
  if (movieTexture) movieTexture->Release();
  movieTexture = nullptr;
}
