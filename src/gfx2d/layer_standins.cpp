/*
 * Reduces the scene configuration restore to one call that traces its name.
 */
#include "gfx2d/layer_standins.h"

void RestoreSceneConfStandIn() { TraceSceneDraw("sceneconf restore"); }
