// Stand-ins for the shared objects the application object creates before their own
// subsystems exist. Each keeps the calls the application object makes and does nothing
// else; the subsystem that owns it replaces it (and the global's type) when it lands.
#pragma once
#include <map>
#include <string>

struct lua_State;

class C_EventMain;

// Stand-ins until the scene base keeps the history settings over a battle: they count
// their calls.
void SaveSceneStateForHistory(C_EventMain* engine);
void RestoreSceneStateAfterHistory(C_EventMain* engine);
extern int g_HistorySavesStandIn, g_HistoryRestoresStandIn;

// Stand-in until the movie player exists.
struct MoviePlayerStandIn {};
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
