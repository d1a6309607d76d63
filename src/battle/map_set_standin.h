// Stand-in for the battle scene's map-set loading (LoadMapSetting) until the battle scene
// exists: it reads a map-set file's four file names and its light, ambient colour and fog,
// and applies the lighting to the scene's lighting state. Not yet done here: the dimming
// of night maps and the copy of the names into the script engine's map name buffers.
#pragma once
#include <string>

#include "platform/gpu/device.h"

struct MapSetStandIn {
  // Taken only when all four are texts.
  bool hasNames = false;
  std::string model, collisionModel, mapData, program;
  // The light as applied: the map set's, or the fixed set when one of its nineteen
  // lighting values is not a number.
  bool ownLighting = false;
  gpu::Light light;
  uint32_t ambient = 0, fogColour = 0;
  float fogStart = 0, fogEnd = 0;
};

// The map set's light type: 0 point, 1 spot, any other value directional.
gpu::LightType MapSetLightType(double value);

// Reads the map-set file name (a data file of the game folder) in a data Lua state and
// applies its light, ambient colour and fog to g_SceneConf.
MapSetStandIn LoadMapSettingStandIn(const char* name);
