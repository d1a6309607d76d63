/*
 * Lists the battle's animated units with their state, in the order of the scene's unit list. They
 * are gathered first as C_AnimeChara, the type whose fields are reported, and then written out one
 * by one.
 */
#include "dump_units.h"

#include "battle/scene_game_dummy.h"
#include "chara3d/anime_chara.h"

nlohmann::ordered_json UnitsState() {
  std::vector<const C_AnimeChara*> placed;
  if (const auto* d = dynamic_cast<const C_SceneGame_Dummy*>(g_CurrentScene)) {
    // The cast leaves out null entries and units of other types, so the list can be shorter than
    // allUnits.
    for (const C_BaseChara* u : d->allUnits)
      if (const auto* a = dynamic_cast<const C_AnimeChara*>(u)) placed.push_back(a);
  } else {
    return nullptr;
  }
  nlohmann::ordered_json units = nlohmann::ordered_json::array();
  for (const C_AnimeChara* u : placed) {
    // A unit without a target gets null here, not -1. Both results are wrapped in the JSON type
    // because the two sides of the conditional need a common type.
    units.push_back({{"handle", u->handle},
                     {"side", u->side},
                     {"kind", u->kind},
                     {"life", u->life},
                     {"max_life", u->maxLife},
                     {"mp", u->status.nowMP},
                     {"position", {u->position.x, u->position.y, u->position.z}},
                     {"yaw", u->rotation.y},
                     {"route_state", u->routeState},
                     {"action_pattern", u->actionPattern},
                     {"ailment", u->ailment},
                     {"attack_step", u->attackStep},
                     {"attack_phase", u->attackPhase},
                     {"anim_set", u->animIndex},
                     {"target", u->target ? nlohmann::ordered_json(u->target->handle) : nlohmann::ordered_json(nullptr)}});
  }
  return units;
}
