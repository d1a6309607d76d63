#include "chara3d/chara_standins.h"

C_AnimeCharaFactoryStandIn* g_AnimeCharaFactory = nullptr;
C_OtherCharaStandIn* g_BallProp = nullptr;
