// Stand-ins for the save files until they exist.
#pragma once

class C_BaseScene;

// Stand-in until the save files exist: the save of a game slot (slot 0 and up) and of
// the system data that SaveGameData writes. Nothing is written; the call is reported to
// the debug output so a confirmed save is not silently lost.
void SaveGameData(C_BaseScene* scene, int slot, bool systemOnly);
