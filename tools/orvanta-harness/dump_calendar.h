// The dump's "calendar" key.
#pragma once
#include <nlohmann/json.hpp>

// Today: the date number, its year (as the calendar stores it, in 8 bits), month, day and
// weekday (-1 each outside the calendar), the time of day and whether the date plates
// are meant to be up; null without the engine.
nlohmann::ordered_json CalendarState();
