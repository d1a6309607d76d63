// Stand-in of the scene base for the settings' window mode until the settings exist.
#pragma once
#include <cstdint>

class C_BaseScene;
// Stand-in until the settings exist (C_BaseScene::SetWindowScreen): a change of mode sets
// g_WindowMode and asks the next render to apply it (which also stores the setting);
// where full screen is not allowed the game stays windowed. The scene keeps the choice.
void SetWindowScreenStandIn(C_BaseScene& scene, uint8_t windowed);
