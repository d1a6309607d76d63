/*
 * Defines the shared ball prop pointer, which starts out null.
 */
#include "chara3d/chara_standins.h"

C_OtherCharaStandIn* g_BallProp = nullptr;
