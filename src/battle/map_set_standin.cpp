#include "battle/map_set_standin.h"

#include <cmath>

#include "core/lua_state.h"
#include "core/package_index.h"
#include "world3d/scene_conf.h"

namespace {

const char* const kNameKeys[4] = {"mapModelFileName", "mapAtariModelFileName", "mapAtbFilename", "mapProgFilename"};
const char* const kLightKeys[19] = {
    "lightType",     "lightDiffuseR",  "lightDiffuseG",  "lightDiffuseB",  "lightSpecularR",
    "lightSpecularG", "lightSpecularB", "lightDirVecX",   "lightDirVecY",   "lightDirVecZ",
    "lightRange",    "AmbientColorR",  "AmbientColorG",  "AmbientColorB",  "FogStartRange",
    "FogEndRange",   "FogColorR",      "FogColorG",      "FogColorB"};

// A colour component: the low eight bits of the integer. A value no integer can hold
// (huge, not a number) counts as 0 instead of an undefined conversion.
uint32_t Component(double v) {
  if (!(std::fabs(v) < 2147483648.0)) return 0;
  return static_cast<uint32_t>(static_cast<int32_t>(v)) & 0xFFu;
}

uint32_t Colour(double r, double g, double b) {
  return 0xFF000000u | Component(r) << 16 | Component(g) << 8 | Component(b);
}

// A light with every member not given by the map set at zero.
gpu::Light ClearedLight() {
  gpu::Light l;
  l.diffuse = l.specular = l.ambient = {0, 0, 0, 0};
  l.position = l.direction = {0, 0, 0};
  return l;
}

// Map data may give no direction at all (0, 0, 0), whose normal is undefined: the light
// then falls the default way, as it does when the map set gives no lighting.
gpu::Vec3 Normalised(double x, double y, double z) {
  const double len = std::sqrt(x * x + y * y + z * z);
  if (!(len > 0.0) || !std::isfinite(len)) return DefaultLightDirection();
  return {static_cast<float>(x / len), static_cast<float>(y / len), static_cast<float>(z / len)};
}

}  // namespace

gpu::LightType MapSetLightType(double value) {
  const int32_t t = std::fabs(value) < 2147483648.0 ? static_cast<int32_t>(value) : 2;
  return t == 0 ? gpu::LightType::Point : t == 1 ? gpu::LightType::Spot : gpu::LightType::Directional;
}

MapSetStandIn LoadMapSettingStandIn(const char* name) {
  MapSetStandIn out;
  lua_State* L = NewDataLuaState();
  if (!L) return out;
  RunLuaFile(L, name);
  std::string names[4];
  bool texts = true;
  for (int i = 0; i < 4; ++i) {
    lua_getglobal(L, kNameKeys[i]);
    // Numbers convert to texts in Lua; a map set names its files with texts only.
    texts = texts && lua_type(L, -1) == LUA_TSTRING;
    if (lua_type(L, -1) == LUA_TSTRING) names[i] = lua_tostring(L, -1);
    lua_pop(L, 1);
  }
  if (texts) {
    out.hasNames = true;
    out.model = names[0];
    out.collisionModel = names[1];
    out.mapData = names[2];
    out.program = names[3];
  }
  double v[19];
  bool numbers = true;
  for (int i = 0; i < 19; ++i) {
    lua_getglobal(L, kLightKeys[i]);
    numbers = numbers && lua_type(L, -1) == LUA_TNUMBER;
    v[i] = lua_tonumber(L, -1);
    lua_pop(L, 1);
  }
  lua_close(L);
  gpu::Light l = ClearedLight();
  if (numbers) {
    out.ownLighting = true;
    l.type = MapSetLightType(v[0]);
    l.diffuse = {float(v[1]), float(v[2]), float(v[3]), 0};
    l.specular = {float(v[4]), float(v[5]), float(v[6]), 0};
    l.direction = Normalised(v[7], v[8], v[9]);
    l.range = float(v[10]);
    out.ambient = Colour(v[11], v[12], v[13]);
    out.fogStart = float(v[14]);
    out.fogEnd = float(v[15]);
    out.fogColour = Colour(v[16], v[17], v[18]);
  } else {
    l.type = gpu::LightType::Directional;
    l.diffuse = {0.8f, 0.8f, 0.8f, 0};
    l.specular = {0.8f, 0.8f, 0.8f, 0};
    l.direction = DefaultLightDirection();
    l.range = 1000.0f;
    out.ambient = 0xFFB4B4B4u;
    out.fogColour = 0xFFB4B4B4u;
    out.fogStart = 10.0f;
    out.fogEnd = 25.0f;
  }
  out.light = l;
  g_SceneConf.SetLight(&l);
  g_SceneConf.SetAmbient(out.ambient);
  g_SceneConf.SetFog(out.fogColour, out.fogStart, out.fogEnd);
  return out;
}
