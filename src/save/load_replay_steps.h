// The parts of a game load that read the save record and the "E_" variables alone: which
// part pictures an event picture was composed of, and the command lines that put the
// history settings, the screen shake and the default text target back. The scene's load
// (scene/base_scene_load.cpp) applies them to its layers and the engine.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "save/save_state_record.h"
#include "script/line_flow.h"

struct FlagStore;

// A saved real truncated to an int as the load uses it; a value outside the int range (or
// not a number) that a damaged slot holds is clamped rather than converted out of range.
int SavedInt(double value);

// Slots of a composed event picture's part numbers.
constexpr int kEventPartSlots = 5;

// The part pictures of the saved event picture: the pieces, split at ":", of the overlays
// of the records whose front mesh was an event part, kept only when they begin with the
// same four bytes as the first record's picture. Empty when nothing was composed.
std::vector<std::string> SavedEventParts(const SaveStateRecord& record);

// The five part numbers (-1 for none) of part pictures named base_<slot>_<number>, with
// "_h" marking a number that is given 1000 more: base_1_003 and base_2_010_h.png give
// 3, 1010, -1, -1, -1. A name whose slot is not 1 to 5 (or is no number) places nothing,
// so no saved name can reach outside the five.
std::vector<int32_t> EventPartPositions(const std::vector<std::string>& parts);

// "@[HistorySetting lock=... add=...]": each "false" when its saved flag is below 0, else
// "true" (a save without the variables gives both "true").
std::string HistorySettingLine(const FlagStore& events);

// The shake of the event picture as saved: started again when "E_IsNowAutoShakeEvent" is
// above 0.3 (so exactly 0.3 ends it), else ended.
std::string AutoShakeLine(const FlagStore& events);

// "@[DrawWindow type=... page=...]" of the saved default text target; empty when the type
// is empty or not a plain name (letters, digits, "_"), since a quote in it would add
// attributes of its own to the line.
std::string DrawWindowLine(const std::string& type, int index);

// The engine's If nesting as the save put it into "E_PRG_IF_*": depth and seven levels.
// A level is open, taken or done only when its text is exactly "t".
void SavedIfState(const FlagStore& events, int& depth, IfLevel (&levels)[IfStack::kLevels]);
