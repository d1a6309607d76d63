// The dump's "quest_board" key.
#pragma once
#include <nlohmann/json.hpp>

// The adventure's quest board as last registered: the names (UTF-8), in board order; an
// empty list in the adventure before the first registration, null in any other scene.
nlohmann::ordered_json QuestBoardState();
