// Reading a battle map's files and lighting: from a map-set file (a Lua data file naming
// the map model, the collision model, the map data file and the map program, with the
// light, ambient colour and fog) or, for a map jump by number, from the function
// GetMapSceneConf of "mapEventTable.lua". The names go into the event engine's map name
// buffers, where they stay until a later load overwrites them; the lighting goes to the
// scene's lighting state at once.
#pragma once
#include <cstdint>

#include "platform/gpu/device.h"

class C_EventMain;

// The map model, collision model, map data file and map program, in the engine's order.
constexpr int32_t kMapNameCount = 4;

struct MapSetting {
  // The names in the engine's buffers; all null when the map set did not give all four
  // as texts that fit the buffers (the buffers then keep the previous map's names).
  const char* names[kMapNameCount] = {};
  bool HasNames() const { return names[0] != nullptr; }
  // The light as applied: the map set's own, or the fixed set when one of its nineteen
  // lighting values is not a number.
  bool ownLighting = false;
  bool dimmed = false;  // the night halving of a time-of-day map
  gpu::Light light;
  uint32_t ambient = 0, fogColour = 0;
  float fogStart = 0, fogEnd = 0;
};

// The map set's light type: 0 point, 1 spot, any other value directional.
gpu::LightType MapSetLightType(double value);

// Runs the map-set file (a data file of the game folder) in a data Lua state of its own,
// copies its names into engine.mapFiles and applies its lighting to g_SceneConf. While
// "E_COMMON_TIME" is above 0 a map's own lighting is halved, except on "map000.x".
MapSetting LoadMapSetting(C_EventMain& engine, const char* name);

// Map number mapNumber from GetMapSceneConf(mapNumber + 1) of "mapEventTable.lua": the
// three model and data names into engine.mapFiles and its light, ambient colour and fog
// applied, never dimmed. False, with nothing changed, when the file or the call fails or
// a name is not a text that fits its buffer.
bool LoadMapSceneConf(C_EventMain& engine, int32_t mapNumber, MapSetting* out);
