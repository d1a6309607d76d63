#include "chara3d/anime_chara.h"

uint8_t g_PlayerSexFlag = 0;

C_AnimeChara::C_AnimeChara() {}
C_AnimeChara::~C_AnimeChara() {}
void C_AnimeChara::Reset() { C_BaseChara::Reset(); }
int32_t C_AnimeChara::Load(const char* file) { return 0; }
int32_t C_AnimeChara::Setup(int32_t newSide, int32_t number) { return 0; }
