#include "save/save_standins.h"

#include "core/debug_output.h"

void SaveGameData(C_BaseScene*, int slot, bool systemOnly) {
  DebugPrintf("SaveGameData: slot %d%s not written: the save files are not available yet\n", slot,
              systemOnly ? " (system data only)" : "");
}
