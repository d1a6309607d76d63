#include "battle/map_setting.h"

#include <cmath>
#include <cstring>
#include <string>

#include "core/debug_output.h"
#include "core/lua_state.h"
#include "platform/text.h"
#include "core/package_index.h"
#include "script/event_main.h"
#include "world3d/scene_conf.h"

namespace {

const char* const kNameKeys[kMapNameCount] = {"mapModelFileName", "mapAtariModelFileName", "mapAtbFilename",
                                              "mapProgFilename"};
const char* const kLightKeys[19] = {
    "lightType",      "lightDiffuseR",  "lightDiffuseG", "lightDiffuseB", "lightSpecularR",
    "lightSpecularG", "lightSpecularB", "lightDirVecX",  "lightDirVecY",  "lightDirVecZ",
    "lightRange",     "AmbientColorR",  "AmbientColorG", "AmbientColorB", "FogStartRange",
    "FogEndRange",    "FogColorR",      "FogColorG",     "FogColorB"};
// The day maps that are never dimmed at night.
constexpr const char* kUndimmedModel = "map000.x";
constexpr const char* kMapEventTable = "mapEventTable.lua";

// The lighting values in the order of the keys above.
struct LightValues {
  double v[19] = {};
};

// An integer component; a value no integer can hold (huge, not a number) counts as 0
// instead of an undefined conversion.
int32_t Integer(double v) { return std::fabs(v) < 2147483648.0 ? static_cast<int32_t>(v) : 0; }

// A colour from the low eight bits of each component.
uint32_t Colour(int32_t r, int32_t g, int32_t b) {
  return 0xFF000000u | (uint32_t(r) & 0xFFu) << 16 | (uint32_t(g) & 0xFFu) << 8 | (uint32_t(b) & 0xFFu);
}

// A light with every member the map does not give at zero.
gpu::Light ClearedLight() {
  gpu::Light l;
  l.diffuse = l.specular = l.ambient = {0, 0, 0, 0};
  l.position = l.direction = {0, 0, 0};
  return l;
}

// Map data may give no direction at all (0, 0, 0), whose normal is undefined: the light
// then falls the default way, as it does when the map gives no lighting.
gpu::Vec3 Normalised(double x, double y, double z) {
  const double len = std::sqrt(x * x + y * y + z * z);
  if (!(len > 0.0) || !std::isfinite(len)) return DefaultLightDirection();
  return {static_cast<float>(x / len), static_cast<float>(y / len), static_cast<float>(z / len)};
}

// Applies lighting values; dim halves the diffuse colour and the ambient and fog
// components (the night of a time-of-day map).
void ApplyValues(const LightValues& in, bool dim, MapSetting* out) {
  const double* v = in.v;
  const double d = dim ? 0.5 : 1.0;
  auto component = [dim](double c) { return dim ? Integer(std::trunc(double(Integer(c)) * 0.5)) : Integer(c); };
  gpu::Light l = ClearedLight();
  l.type = MapSetLightType(v[0]);
  l.diffuse = {float(v[1] * d), float(v[2] * d), float(v[3] * d), 0};
  l.specular = {float(v[4]), float(v[5]), float(v[6]), 0};
  l.direction = Normalised(v[7], v[8], v[9]);
  l.range = float(v[10]);
  out->light = l;
  out->ambient = Colour(component(v[11]), component(v[12]), component(v[13]));
  out->fogStart = float(v[14]);
  out->fogEnd = float(v[15]);
  out->fogColour = Colour(component(v[16]), component(v[17]), component(v[18]));
  out->dimmed = dim;
}

void ApplyDefaults(MapSetting* out) {
  gpu::Light l = ClearedLight();
  l.type = gpu::LightType::Directional;
  l.diffuse = {0.8f, 0.8f, 0.8f, 0};
  l.specular = {0.8f, 0.8f, 0.8f, 0};
  l.direction = DefaultLightDirection();
  l.range = 1000.0f;
  out->light = l;
  out->ambient = 0xFFB4B4B4u;
  out->fogColour = 0xFFB4B4B4u;
  out->fogStart = 10.0f;
  out->fogEnd = 25.0f;
}

void ApplyToScene(const MapSetting& s) {
  g_SceneConf.SetLight(&s.light);
  g_SceneConf.SetAmbient(s.ambient);
  g_SceneConf.SetFog(s.fogColour, s.fogStart, s.fogEnd);
}

// A name fits its buffer with its terminator; a longer one would be cut to another
// file's name, so it is refused instead.
bool FitsBuffer(const char* text, size_t length) {
  return text && length < C_EventMain::kMapNameBytes && std::strlen(text) == length;
}

void CopyNames(C_EventMain& engine, const std::string* names, int32_t count, MapSetting* out) {
  for (int32_t i = 0; i < count; ++i) {
    std::memcpy(engine.mapFiles[i], names[i].c_str(), names[i].size() + 1);
    out->names[i] = engine.mapFiles[i];
  }
}

// The debug output takes the engine's code page.
std::string Cp932(const char* utf8) { return sys::Utf8ToCp932(utf8).value_or(utf8); }

}  // namespace

gpu::LightType MapSetLightType(double value) {
  const int32_t t = std::fabs(value) < 2147483648.0 ? static_cast<int32_t>(value) : 2;
  return t == 0 ? gpu::LightType::Point : t == 1 ? gpu::LightType::Spot : gpu::LightType::Directional;
}

MapSetting LoadMapSetting(C_EventMain& engine, const char* name) {
  MapSetting out;
  lua_State* L = NewDataLuaState();
  if (!L) return out;
  RunLuaFile(L, name ? name : "");
  std::string names[kMapNameCount];
  bool texts = true;
  for (int32_t i = 0; i < kMapNameCount; ++i) {
    lua_getglobal(L, kNameKeys[i]);
    size_t length = 0;
    // Numbers convert to texts in Lua; a map set names its files with texts only.
    const char* text = lua_type(L, -1) == LUA_TSTRING ? lua_tolstring(L, -1, &length) : nullptr;
    if (!text) {
      if (texts) DebugPrintf("%s: %s%s\n", name ? name : "", kNameKeys[i], Cp932(" がありません。マップを作りません。").c_str());
      texts = false;
    } else if (!FitsBuffer(text, length)) {
      DebugPrintf("%s: %s%s (%zu)\n", name ? name : "", kNameKeys[i], Cp932(" が長すぎます。マップを作りません。").c_str(),
                  length);
      texts = false;
    } else {
      names[i] = text;
    }
    lua_pop(L, 1);
  }
  if (texts) CopyNames(engine, names, kMapNameCount, &out);
  LightValues values;
  bool numbers = true;
  for (int32_t i = 0; i < 19; ++i) {
    lua_getglobal(L, kLightKeys[i]);
    numbers = numbers && lua_type(L, -1) == LUA_TNUMBER;
    values.v[i] = lua_tonumber(L, -1);
    lua_pop(L, 1);
  }
  lua_close(L);
  if (numbers) {
    out.ownLighting = true;
    // The buffer's model: this map's, or the previous one's when this set named none.
    const bool dim = engine.GetFlagNum("E_COMMON_TIME") > 0 && !std::strstr(engine.mapFiles[0], kUndimmedModel);
    ApplyValues(values, dim, &out);
  } else {
    ApplyDefaults(&out);
  }
  ApplyToScene(out);
  return out;
}

bool LoadMapSceneConf(C_EventMain& engine, int32_t mapNumber, MapSetting* out) {
  lua_State* L = NewDataLuaState();
  if (!L) return false;
  bool ok = RunLuaFile(L, kMapEventTable) == 0;
  if (ok) {
    lua_getglobal(L, "GetMapSceneConf");
    // The table counts maps from 1; map number INT32_MAX has no next number.
    lua_pushnumber(L, double(mapNumber) + 1.0);
    ResetLuaBudget(L);
    const int status = lua_pcall(L, 1, 22, 0);
    if (status != 0) {
      DebugPrintf("%s: GetMapSceneConf(%lld): %s\n", kMapEventTable, static_cast<long long>(mapNumber) + 1, LuaRunError(L, status).c_str());
      ok = false;
    }
  }
  MapSetting s;
  std::string names[3];
  if (ok) {
    const int base = lua_gettop(L) - 22 + 1;
    for (int32_t i = 0; i < 3 && ok; ++i) {
      size_t length = 0;
      const char* text = lua_type(L, base + i) == LUA_TSTRING ? lua_tolstring(L, base + i, &length) : nullptr;
      // A missing or overlong name would leave the map to load from no file or a cut one.
      if (!FitsBuffer(text, length)) {
        DebugPrintf("%s: GetMapSceneConf(%lld) %d%s\n", kMapEventTable, static_cast<long long>(mapNumber) + 1, i + 1,
                    Cp932(" 番目のファイル名が使えません。").c_str());
        ok = false;
      } else {
        names[i] = text;
      }
    }
    if (ok) {
      // No type checks: a value that is not a number reads as 0.
      LightValues values;
      for (int32_t i = 0; i < 19; ++i) values.v[i] = lua_tonumber(L, base + 3 + i);
      ApplyValues(values, false, &s);
      s.ownLighting = true;
    }
  }
  lua_close(L);
  if (!ok) return false;
  CopyNames(engine, names, 3, &s);
  ApplyToScene(s);
  if (out) *out = s;
  return true;
}
