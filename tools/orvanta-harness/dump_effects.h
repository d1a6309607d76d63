// The dump's "effects" key.
#pragma once
#include <nlohmann/json.hpp>

// The battle's effects at the time of the dump: emitters (the number of active pool
// emitters of each type 0..16), emitters_active (all of them), and objects (each mesh
// effect object in use: slot, file, model, life_time in ms with -1 unlimited, and the
// handle of the unit it follows, -1 none). Null outside the battle.
nlohmann::ordered_json EffectsState();
