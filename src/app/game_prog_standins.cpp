#include "app/game_prog_standins.h"

MoviePlayerStandIn* g_MoviePlayer = nullptr;
C_AnimeCharaFactoryStandIn* g_AnimeCharaFactory = nullptr;
C_OtherCharaStandIn* g_BallProp = nullptr;

int g_HistorySavesStandIn = 0, g_HistoryRestoresStandIn = 0;
void SaveSceneStateForHistory(C_EventMain*) { ++g_HistorySavesStandIn; }
void RestoreSceneStateAfterHistory(C_EventMain*) { ++g_HistoryRestoresStandIn; }
void FreeAllyTables() {}
