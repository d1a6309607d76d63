// The parts of composed event pictures as the script settings give them (g_EventDiffData),
// read into the map the event pictures look their parts up in.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "gfx2d/solid_event_layer.h"

// One g_EventDiffData text, "name:x,y,layer" (blanks and tabs anywhere are dropped):
// false when it has no ':'. A number that is missing reads 0, the layer included; digits
// past the int range give the nearest int.
bool ParseEventDiffText(std::string_view text, std::string& name, EventDiffEntry& entry);
// Empties g_EventDiffMap and enters every text that parses, in order; a name already
// entered keeps its first entry.
void FillEventDiffMap(const std::vector<std::string>& texts);
