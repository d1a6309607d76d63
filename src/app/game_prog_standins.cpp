#include "app/game_prog_standins.h"

C_EventMainStandIn* g_EventMain = nullptr;
MoviePlayerStandIn* g_MoviePlayer = nullptr;
C_AnimeCharaFactoryStandIn* g_AnimeCharaFactory = nullptr;
C_OtherCharaStandIn* g_BallProp = nullptr;

void RegisterScriptFunctions(lua_State*) {}
void FreeAllyTables() {}
