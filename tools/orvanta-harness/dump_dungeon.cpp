#include "dump_dungeon.h"

#include "battle/scene_game_standin.h"
#include "platform/text.h"

nlohmann::ordered_json DungeonState() {
  const auto* b = dynamic_cast<const C_SceneGameStandIn*>(g_CurrentScene);
  const C_SceneGameStandIn::RandomFloor* f = b ? b->Floor() : nullptr;
  if (!f) return nullptr;
  return {{"kind", f->kind},
          {"size", {b->Map() ? b->Map()->gridWidth : f->side, b->Map() ? b->Map()->gridHeight : f->side}},
          {"floor", f->floor},
          {"caption", sys::Cp932ToUtf8Lossy(f->caption)}};
}
