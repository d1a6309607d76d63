/*
 * Reads the global checkpoint record without changing it and reports its windows as counts, not
 * contents. The file name is converted from CP932 because JSON text has to be UTF-8.
 */
#include "dump_checkpoint.h"

#include "platform/text.h"
#include "save/save_state_record.h"

nlohmann::ordered_json CheckpointState() {
  const SaveStateRecord& c = g_Checkpoint;
  return {{"file", sys::Cp932ToUtf8Lossy(c.eventFile)},
          {"line", c.eventLine},
          {"windows",
           {{"MES", c.mesWindows.size()},
            {"SEL", c.selWindows.size()},
            {"PLN", c.plnWindows.size()},
            {"BTN", c.btnWindows.size()},
            {"SLIDE", c.sliders.size()},
            {"CHECK", c.checks.size()}}},
          {"stands", c.stands.size()}};
}
