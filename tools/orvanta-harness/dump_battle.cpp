#include "dump_battle.h"

#include "battle/scene_game_dummy.h"
#include "chara3d/base_chara.h"

namespace {
nlohmann::ordered_json Handles(const std::list<C_BaseChara*>& units) {
  nlohmann::ordered_json out = nlohmann::ordered_json::array();
  for (const C_BaseChara* u : units) out.push_back(u ? u->handle : -1);
  return out;
}
}  // namespace

nlohmann::ordered_json BattleSceneState() {
  const auto* b = dynamic_cast<const C_SceneGame_Dummy*>(g_CurrentScene);
  if (!b) return nullptr;
  return {{"battle_state", b->battleState},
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
            {"voice_volume", b->voiceVolume}}}};
}
