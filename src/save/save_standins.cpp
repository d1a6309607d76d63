#include "save/save_standins.h"

#include "core/debug_output.h"
#include "save/system_data.h"

void SaveGameData(C_BaseScene*, int slot, bool systemOnly) {
  // The system data is written with every save, whatever becomes of the slot.
  if (!WriteSystemData()) DebugPrintf("SaveGameData: the system data could not be written\n");
  if (!systemOnly && slot >= 0)
    DebugPrintf("SaveGameData: slot %d not written: the game slots are not available yet\n", slot);
}

void FreeAllyTables() {}
