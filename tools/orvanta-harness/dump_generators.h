// The dump's "generators" key.
#pragma once
#include <nlohmann/json.hpp>

// The battle's generators in use (type other than -1), in index order: index, type,
// shape, timer (ms), remaining and the count of watched units; null outside the battle.
nlohmann::ordered_json GeneratorsState();
