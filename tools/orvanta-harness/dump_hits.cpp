/*
 * Copies the battle's hit log into JSON and then empties it, so taking a dump changes the scene.
 */
#include "dump_hits.h"

#include "battle/scene_game_dummy.h"
#include "core/globals.h"

nlohmann::ordered_json HitsState() {
  auto* b = dynamic_cast<C_SceneGame_Dummy*>(g_CurrentScene);
  if (!b) return nullptr;
  nlohmann::ordered_json out = nlohmann::ordered_json::array();
  // A frame length of 0 gives frame 0 instead of a division by zero; with 16 ms frames, a hit at
  // 800 ms is frame 50.
  for (const C_SceneGame_Dummy::HitRecord& h : b->hitLog)
    out.push_back({{"frame", g_FrameMs > 0 ? h.totalMs / g_FrameMs : 0},
                   {"ms", h.totalMs},
                   {"attacker", h.attacker},
                   {"target", h.target},
                   {"damage", h.damage}});
  b->hitLog.clear();
  return out;
}
