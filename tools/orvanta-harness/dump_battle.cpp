#include "dump_battle.h"

#include "battle/scene_game_dummy.h"
#include "chara3d/anime_chara.h"
#include "chara3d/base_chara.h"
#include "save/ally_status.h"

namespace {
nlohmann::ordered_json Handles(const std::list<C_BaseChara*>& units) {
  nlohmann::ordered_json out = nlohmann::ordered_json::array();
  for (const C_BaseChara* u : units) out.push_back(u ? u->handle : -1);
  return out;
}
int32_t Handle(const C_BaseChara* u) { return u ? u->handle : -1; }
// The hero's special gauge and stock live in its status record for the battle.
int32_t SpecialField(const C_SceneGame_Dummy* b, int32_t CharaStatus::*field) {
  const auto* hero = dynamic_cast<const C_AnimeChara*>(b->PartyUnit(1));
  return hero ? hero->status.*field : -1;
}
}  // namespace

nlohmann::ordered_json BattleSceneState() {
  const auto* b = dynamic_cast<const C_SceneGame_Dummy*>(g_CurrentScene);
  if (!b) return nullptr;
  nlohmann::ordered_json out = {{"battle_state", b->battleState},
          {"menu_mode", b->menuMode},
          {"menu_item", b->menuItem},
          {"battle_time", b->battleTime},
          {"world_time", b->worldTime},
          {"defeated", b->defeatedCount},
          {"quota", b->enemyQuota},
          {"spawned", b->spawnedCount},
          {"time_limit", b->timeLimit},
          {"map_set", b->mapSettingName},
          {"map_program", b->mapProgramName},
          {"path_queue", Handles(b->pathQueue)},
          {"path_in_flight", Handles(b->pathInFlight)},
          {"searching", b->searchingUnit ? b->searchingHandle : -1},
          // pointer input, orders and specials
          {"menu_unit", Handle(b->menuUnit)},
          {"hovered_unit", Handle(b->hoveredUnit)},
          {"clicked_unit", Handle(b->clickedUnit)},
          {"focus_unit", Handle(b->focusUnit)},
          {"chosen_skill", b->chosenSkill},
          {"special_gauge", SpecialField(b, &CharaStatus::feel)},
          {"special_stock", SpecialField(b, &CharaStatus::specialStock)},
          {"zoom", b->zoom},
          {"zoom_step", b->zoomStep},
          {"focus_mode", b->focusCamMode},
          {"ground_cursor", {b->groundCursor.x, b->groundCursor.y, b->groundCursor.z}},
          {"highlighted", b->highlightList.size()}};
  // Rendering: the main view's renderer this frame and whether the targets it may draw
  // into exist.
  const BattleRenderer r = b->CurrentRenderer();
  out["renderer"] = r == BattleRenderer::kLightEffect ? "light_effect"
                    : r == BattleRenderer::kShadowMap ? "shadow_map"
                                                      : "fixed";
  out["shadow_target"] = b->shadowTexture != nullptr && b->shadowDepth != nullptr;
  out["close_up_target"] = b->traceTarget != nullptr;
  out["mini_map_target"] = b->miniMapTarget != nullptr;
  return out;
}
