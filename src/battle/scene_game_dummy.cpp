#include "battle/scene_game_dummy.h"

BattleInputState g_BattleInput;
