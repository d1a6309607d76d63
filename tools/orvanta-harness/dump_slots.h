// The dump's "slots" key.
#pragma once
#include <nlohmann/json.hpp>

// Every game slot file of the save folder, by number: its save date and save name
// (UTF-8; null when the slot cannot be read), whether its identifier is this game's, and
// whether its thumbnail is beside it.
nlohmann::ordered_json SlotsState();
