// The dump's "history_settings" key.
#pragma once
#include <nlohmann/json.hpp>

// The engine's history settings, which a saved game carries: whether message texts are
// recorded ("add") and whether the backlog is locked shut ("lock"); null without an engine.
nlohmann::ordered_json HistorySettingsState();
