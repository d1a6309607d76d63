/*
 * Lists the battle's generators that are in use, giving the watched units as a count.
 */
#include "dump_generators.h"

#include "battle/scene_game_dummy.h"
#include "chara3d/generate_chara.h"

nlohmann::ordered_json GeneratorsState() {
  const auto* battle = dynamic_cast<const C_SceneGame_Dummy*>(g_CurrentScene);
  if (!battle) return nullptr;
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (size_t i = 0; i < battle->generators.size(); ++i) {
    const C_GenerateChara* g = battle->generators[i];
    // Empty and inactive entries are skipped but the index still counts them, so with entry 1
    // inactive the list goes from index 0 to 2.
    if (!g || g->type == kGeneratorInactive) continue;
    list.push_back({{"index", i},
                    {"type", g->type},
                    {"shape", g->shape},
                    {"timer", g->timer},
                    {"remaining", g->remaining},
                    {"watched", g->watched.size()}});
  }
  return list;
}
