#include "gfx2d/layer_standins.h"

void SetBlendTextureStagesStandIn() { TraceSceneDraw("stages blend"); }
void ResetTextureStagesStandIn() { TraceSceneDraw("stages reset"); }
void RestoreSceneConfStandIn() { TraceSceneDraw("sceneconf restore"); }
