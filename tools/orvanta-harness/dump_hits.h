// The dump's "hits" key.
#pragma once
#include <nlohmann/json.hpp>

// The battle's hits since the last dump, oldest first: frame (the frame clock's
// milliseconds over the frame length), ms, attacker and target (handles, -1 none) and
// damage (the Life taken, 0 when the hit was warded off). Reading them empties the
// record, so each dump shows its own stretch of the fight. Null outside the battle.
nlohmann::ordered_json HitsState();
