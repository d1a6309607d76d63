// Stand-ins for the save files and the party tables until they exist.
#pragma once

class C_BaseScene;

// Stand-in until the game slots exist: the system data is written; the slot (0 and up)
// is not, and the debug output says so, so a confirmed save is not silently lost.
void SaveGameData(C_BaseScene* scene, int slot, bool systemOnly);

// Stand-in until the party tables exist: nothing to free.
void FreeAllyTables();
