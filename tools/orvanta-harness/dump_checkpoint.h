// The dump's "checkpoint" key.
#pragma once
#include <nlohmann/json.hpp>

// Where a save made now would resume the story: the checkpoint's event file (UTF-8) and
// line, and the number of windows it holds of each list.
nlohmann::ordered_json CheckpointState();
