/*
 * Describes the battle's random floor; a negative kind means there is none.
 */
#include "dump_dungeon.h"

#include "battle/scene_game_dummy.h"
#include "platform/text.h"
#include "world3d/dungeon_generator.h"
#include "world3d/map_pty.h"

nlohmann::ordered_json DungeonState() {
  const auto* b = dynamic_cast<const C_SceneGame_Dummy*>(g_CurrentScene);
  if (!b || b->randomFloor.kind < 0) return nullptr;
  const auto& f = b->randomFloor;
  const char* caption = DungeonCaption(f.kind);
  // The size comes from the map's grid when there is a map; otherwise the floor's side serves for
  // both directions.
  return {{"kind", f.kind},
          {"size", {b->map ? b->map->GetGridWidth() : f.side, b->map ? b->map->GetGridHeight() : f.side}},
          {"floor", f.floor},
          {"caption", sys::Cp932ToUtf8Lossy(caption ? caption : "")}};
}
