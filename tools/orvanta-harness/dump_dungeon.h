// The dump's "dungeon" key.
#pragma once
#include <nlohmann/json.hpp>

// The random floor of the battle: its kind, size (cells across and down), floor number
// and the caption of its kind (UTF-8); null outside the battle or on a hand-made map.
nlohmann::ordered_json DungeonState();
