/*
 * Copies the engine's add setting and turns its lock value into true or false.
 */
#include "dump_history_settings.h"

#include "script/event_main.h"

nlohmann::ordered_json HistorySettingsState() {
  const C_EventMain* e = g_EventMain;
  if (!e) return nullptr;
  return {{"add", e->history.add}, {"lock", e->historyLock != 0}};
}
