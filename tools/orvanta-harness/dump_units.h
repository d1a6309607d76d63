// The dump's "units" key.
#pragma once
#include <nlohmann/json.hpp>

// Each placed battle unit: handle, side, kind, life, max_life, mp, position, yaw,
// route_state, action_pattern, ailment, attack_step, attack_phase, anim_set and the
// target's handle (null without a target); null outside the battle.
nlohmann::ordered_json UnitsState();
