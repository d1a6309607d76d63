// The dump's "battle" key.
#pragma once
#include <nlohmann/json.hpp>

// The battle scene's state: battle_state, menu_mode, menu_item, battle_time, world_time,
// defeated, quota, spawned, time_limit, map_set, map_program, path_queue (handles of the
// units waiting for a search, in order), path_in_flight (handles whose search started)
// and searching (the handle the running search is for, -1 none); null outside the
// battle scene.
nlohmann::ordered_json BattleSceneState();
