/*
 * Takes a snapshot of the running battle as JSON without changing it. The current scene is cast to
 * the battle scene, and the scene's counters, queues, input state, options and panels are then
 * copied into one object. Units appear as handles, with -1 for a missing one, so that no pointer
 * reaches the output. The small helpers turn unit lists, the hero's special values and the status
 * panels into JSON, and the renderer and its targets are added at the end.
 */
#include "dump_battle.h"

#include "battle/battle_status.h"
#include "battle/scene_game_dummy.h"
#include "chara3d/anime_chara.h"
#include "chara3d/base_chara.h"
#include "gfx2d/button_layer.h"
#include "save/ally_status.h"

namespace {
// A null entry becomes -1 instead of being skipped, so the array has the length and order of the
// queue.
nlohmann::ordered_json Handles(const std::list<C_BaseChara*>& units) {
  nlohmann::ordered_json out = nlohmann::ordered_json::array();
  for (const C_BaseChara* u : units) out.push_back(u ? u->handle : -1);
  return out;
}
int32_t Handle(const C_BaseChara* u) { return u ? u->handle : -1; }
// The hero's special gauge and stock live in its status record for the battle.
int32_t SpecialField(const C_SceneGame_Dummy* b, int32_t CharaStatus::*field) {
  // The cast gives null both for a missing unit and for one that is not a C_AnimeChara, and either
  // way the result is -1. The field is passed as a pointer to member so that gauge and stock share
  // this lookup.
  const auto* hero = dynamic_cast<const C_AnimeChara*>(b->PartyUnit(1));
  return hero ? hero->status.*field : -1;
}
// The four status panels: shown, the skill each button stands for, which buttons take a
// click now.
nlohmann::ordered_json Panels(const C_SceneGame_Dummy& b) {
  nlohmann::ordered_json out = nlohmann::ordered_json::array();
  for (const C_BattleStatus* p : b.statusPanels) {
    if (!p) {
      // A missing panel still takes its place as null, so the panels after it keep their positions
      // in the array.
      out.push_back(nullptr);
      continue;
    }
    nlohmann::ordered_json enabled = nlohmann::ordered_json::array();
    // The special panel has one button, the special's.
    for (int j = 0; j < (p->panelIndex < 0 ? 1 : 3); ++j) {
      const C_ButtonLayer* button = p->skillButtons[j];
      // A button's own flags are not enough: on a hidden panel it counts as disabled. The null
      // test comes before the flags are read, so a missing button gives false.
      enabled.push_back(p->shown && button && button->shown && button->enabled);
    }
    // The JSON library makes an object of a braced list when every element is a pair starting with
    // a string, and an array otherwise. The outer list therefore becomes an object and the three
    // skills an array.
    out.push_back({{"index", p->panelIndex},
                   {"shown", p->shown != 0},
                   {"slot_skills", {p->slotSkill[0], p->slotSkill[1], p->slotSkill[2]}},
                   {"enabled_buttons", enabled},
                   {"action_button", p->shown && p->actionButton && p->actionButton->enabled != 0}});
  }
  return out;
}
}  // namespace

nlohmann::ordered_json BattleSceneState() {
  const auto* b = dynamic_cast<const C_SceneGame_Dummy*>(g_CurrentScene);
  // A null pointer converts to JSON null, which also covers there being no current scene, as the
  // cast of a null pointer is null.
  if (!b) return nullptr;
  // The handle of the running search counts only while searchingUnit is set; without it the entry
  // is -1, whatever searchingHandle holds.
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
          {"highlighted", b->highlightList.size()},
          // Menus and options: the battle's display switches and volumes as the menus
          // and the option variables left them.
          {"options",
           {{"mini_map", b->showMiniMap},
            {"effects", b->showEffects},
            {"status", b->showStatus},
            {"pts", b->showPts},
            {"gauge", b->showGauge},
            {"special_buttons", b->showSpecialButtons},
            {"skill_buttons", b->showSkillButtons},
            {"bgm_volume", b->bgmVolume},
            {"se_volume", b->seVolume},
            {"voice_volume", b->voiceVolume}}},
          {"panels", Panels(*b)}};
  // Rendering: the main view's renderer this frame and whether the targets it may draw
  // into exist.
  const BattleRenderer r = b->CurrentRenderer();
  // Any renderer other than the two named here is reported as "fixed", so a new enum value needs
  // its own branch to be told apart.
  out["renderer"] = r == BattleRenderer::kLightEffect ? "light_effect"
                    : r == BattleRenderer::kShadowMap ? "shadow_map"
                                                      : "fixed";
  // The shadow pass is reported as having its target only when both the texture and its depth
  // buffer exist.
  out["shadow_target"] = b->shadowTexture != nullptr && b->shadowDepth != nullptr;
  out["close_up_target"] = b->traceTarget != nullptr;
  out["mini_map_target"] = b->miniMapTarget != nullptr;
  return out;
}
