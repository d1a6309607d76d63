#include "chara3d/anime_chara.h"

void C_AnimeChara::UpdateAnimation() {}
