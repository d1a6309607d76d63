// Stand-ins for the orders work (skill targets and the specials' combinations), which
// the menus call: until it lands no skill starts from a menu and no special is ready.
#include "battle/scene_game_dummy.h"

bool C_SceneGame_Dummy::SelectSkill(int32_t, C_BaseChara*) { return false; }
bool C_SceneGame_Dummy::SelectSkillIfAble(int32_t, C_BaseChara*) { return false; }
bool C_SceneGame_Dummy::CanUseSpecial(int32_t) { return false; }
bool C_SceneGame_Dummy::IsSpecialPartyReady(int32_t) { return false; }
int32_t GetComboMask(int32_t) { return -1; }
