// The map-set reader: the names taken only when all four are texts that fit the engine's
// buffers, the lighting only when all nineteen values are numbers (else the fixed set),
// the light types, colours from the low eight bits, a direction without length, the
// night dimming, and the lighting reaching the scene's lighting state; and the map table
// of the jumps by number.
#include <gtest/gtest.h>

#include <string>

#include "battle/map_setting.h"
#include "script/event_main.h"
#include "support/texture_fixture.h"
#include "world3d/scene_conf.h"

namespace {

const char* const kNames =
    "mapModelFileName = 'm.x' mapAtariModelFileName = 'a.x' mapAtbFilename = 'd.lua' mapProgFilename = 'p.lua'\n";

// The nineteen lighting values with the type, the ambient red and the direction given.
std::string Lighting(const std::string& type, const std::string& ambientR = "120",
                     const std::string& direction = "lightDirVecX = 0 lightDirVecY = -2 lightDirVecZ = 0") {
  return "lightType = " + type +
         " lightDiffuseR = 0.9 lightDiffuseG = 0.5 lightDiffuseB = 0.25"
         " lightSpecularR = 0.3 lightSpecularG = 0.3 lightSpecularB = 0.3 " +
         direction + " lightRange = 500 AmbientColorR = " + ambientR +
         " AmbientColorG = 16 AmbientColorB = 1"
         " FogStartRange = 12 FogEndRange = 30 FogColorR = 180 FogColorG = 190 FogColorB = 210\n";
}

class MapSetTest : public textest::TextureTest {
 protected:
  void TearDown() override {
    g_SceneConf.SetLight(nullptr);
    TextureTest::TearDown();
  }
  C_EventMain engine;
};

TEST_F(MapSetTest, LightTypesColoursAndDirections) {
  struct Case {
    const char* what;
    std::string text;
    gpu::LightType type;
    uint32_t ambient;
    gpu::Vec3 direction;
  } cases[] = {
      {"type 0 is a point light", Lighting("0"), gpu::LightType::Point, 0xFF781001u, {0, -1, 0}},
      {"type 1 is a spot light", Lighting("1"), gpu::LightType::Spot, 0xFF781001u, {0, -1, 0}},
      {"type 2 is directional", Lighting("2"), gpu::LightType::Directional, 0xFF781001u, {0, -1, 0}},
      {"any other type is directional", Lighting("-4"), gpu::LightType::Directional, 0xFF781001u, {0, -1, 0}},
      {"a component keeps its low eight bits", Lighting("2", "300"), gpu::LightType::Directional, 0xFF2C1001u,
       {0, -1, 0}},
      {"a negative component too", Lighting("2", "-1"), gpu::LightType::Directional, 0xFFFF1001u, {0, -1, 0}},
      {"a direction without length falls the default way",
       Lighting("2", "120", "lightDirVecX = 0 lightDirVecY = 0 lightDirVecZ = 0"), gpu::LightType::Directional,
       0xFF781001u, DefaultLightDirection()},
  };
  for (const Case& c : cases) {
    textest::WriteBytes("set.lua", kNames + c.text);
    const MapSetting s = LoadMapSetting(engine, "set.lua");
    EXPECT_TRUE(s.HasNames()) << c.what;
    EXPECT_TRUE(s.ownLighting) << c.what;
    EXPECT_EQ(g_SceneConf.light.type, c.type) << c.what;
    EXPECT_EQ(g_SceneConf.ambient, c.ambient) << c.what;
    EXPECT_NEAR(g_SceneConf.light.direction.x, c.direction.x, 1e-6) << c.what;
    EXPECT_NEAR(g_SceneConf.light.direction.y, c.direction.y, 1e-6) << c.what;
    EXPECT_NEAR(g_SceneConf.light.direction.z, c.direction.z, 1e-6) << c.what;
    EXPECT_FLOAT_EQ(g_SceneConf.light.diffuse.g, 0.5f) << c.what;
    EXPECT_FLOAT_EQ(g_SceneConf.light.range, 500.0f) << c.what;
    // Members the map set does not give are zero.
    EXPECT_EQ(g_SceneConf.light.ambient.r, 0.0f) << c.what;
    EXPECT_EQ(g_SceneConf.light.position.y, 0.0f) << c.what;
    EXPECT_EQ(g_SceneConf.fogColour, 0xFFB4BED2u) << c.what;
    EXPECT_EQ(g_SceneConf.fogStart, 12.0f) << c.what;
    EXPECT_EQ(g_SceneConf.fogEnd, 30.0f) << c.what;
  }
}

TEST_F(MapSetTest, IncompleteSetsTakeNoNamesAndTheFixedLighting) {
  struct Case {
    const char* what;
    std::string text;
    bool names, lighting;
  } cases[] = {
      {"complete", kNames + Lighting("2"), true, true},
      {"a name missing", "mapModelFileName = 'm.x' mapAtariModelFileName = 'a.x' mapAtbFilename = 'd.lua'\n" +
                             Lighting("2"), false, true},
      {"a name that is a number", std::string(kNames) + "mapProgFilename = 5\n" + Lighting("2"), false, true},
      {"a lighting value that is a text", kNames + Lighting("'2'"), true, false},
      {"no lighting at all", kNames, true, false},
      {"a file that does not run", "this is not Lua", false, false},
      {"a name as long as its buffer",
       "mapModelFileName = '" + std::string(64, 'm') + "' mapAtariModelFileName = 'a.x' mapAtbFilename = 'd.lua'"
       " mapProgFilename = 'p.lua'\n" + Lighting("2"), false, true},
  };
  for (const Case& c : cases) {
    textest::WriteBytes("set.lua", c.text);
    const MapSetting s = LoadMapSetting(engine, "set.lua");
    EXPECT_EQ(s.HasNames(), c.names) << c.what;
    EXPECT_EQ(s.ownLighting, c.lighting) << c.what;
    if (s.HasNames()) {
      EXPECT_STREQ(s.names[0], "m.x");
      EXPECT_STREQ(s.names[3], "p.lua");
      EXPECT_EQ(s.names[3], engine.mapFiles[3]) << "the names are the engine's buffers";
    }
    if (c.lighting) continue;
    EXPECT_EQ(g_SceneConf.light.type, gpu::LightType::Directional) << c.what;
    EXPECT_FLOAT_EQ(g_SceneConf.light.diffuse.r, 0.8f) << c.what;
    EXPECT_FLOAT_EQ(g_SceneConf.light.specular.b, 0.8f) << c.what;
    EXPECT_NEAR(g_SceneConf.light.direction.x, 0.6623f, 1e-4) << c.what;
    EXPECT_EQ(g_SceneConf.ambient, 0xFFB4B4B4u) << c.what;
    EXPECT_EQ(g_SceneConf.fogColour, 0xFFB4B4B4u) << c.what;
    EXPECT_EQ(g_SceneConf.fogStart, 10.0f) << c.what;
    EXPECT_EQ(g_SceneConf.fogEnd, 25.0f) << c.what;
  }
}

// A later map set without complete names leaves the earlier names in the buffers (a name
// of 63 bytes still fits with its terminator); the lighting of each load applies.
TEST_F(MapSetTest, NamesStayUntilACompleteSetReplacesThem) {
  const std::string longest(63, 'q');
  textest::WriteBytes("set.lua", "mapModelFileName = '" + longest +
                                     "' mapAtariModelFileName = 'a.x' mapAtbFilename = 'd.lua' mapProgFilename = 'p.lua'\n");
  ASSERT_TRUE(LoadMapSetting(engine, "set.lua").HasNames());
  EXPECT_EQ(engine.mapFiles[0], longest);
  textest::WriteBytes("set.lua", "mapModelFileName = 'other.x'\n" + Lighting("0"));
  const MapSetting s = LoadMapSetting(engine, "set.lua");
  EXPECT_FALSE(s.HasNames());
  EXPECT_EQ(s.names[3], nullptr);
  EXPECT_EQ(engine.mapFiles[0], longest);
  EXPECT_STREQ(engine.mapFiles[3], "p.lua");
  EXPECT_EQ(g_SceneConf.light.type, gpu::LightType::Point);
}

// "E_COMMON_TIME" above 0 halves the diffuse colour and the six ambient and fog
// components of a map's own lighting, but not on "map000.x" nor the fixed set.
TEST_F(MapSetTest, NightDimming) {
  struct Case {
    const char* what;
    double time;
    std::string model;
    bool ownLighting, dimmed;
  } cases[] = {
      {"day", 0, "map010.x", true, false},
      {"night", 1, "map010.x", true, true},
      {"night on the map that is never dimmed", 2, "field/map000.x", true, false},
      {"night with the fixed set", 1, "map010.x", false, false},
  };
  for (const Case& c : cases) {
    engine.SetFlagNum("E_COMMON_TIME", c.time);
    textest::WriteBytes("set.lua", "mapModelFileName = '" + c.model +
                                       "' mapAtariModelFileName = 'a.x' mapAtbFilename = 'd.lua'"
                                       " mapProgFilename = 'p.lua'\n" +
                                       (c.ownLighting ? Lighting("2", "121") : std::string()));
    const MapSetting s = LoadMapSetting(engine, "set.lua");
    EXPECT_EQ(s.dimmed, c.dimmed) << c.what;
    if (!c.ownLighting) {
      EXPECT_EQ(g_SceneConf.ambient, 0xFFB4B4B4u) << c.what;
      EXPECT_FLOAT_EQ(g_SceneConf.light.diffuse.r, 0.8f) << c.what;
      continue;
    }
    // 121, 16, 1 and 180, 190, 210 halved and truncated: 60, 8, 0 and 90, 95, 105.
    EXPECT_EQ(g_SceneConf.ambient, c.dimmed ? 0xFF3C0800u : 0xFF791001u) << c.what;
    EXPECT_EQ(g_SceneConf.fogColour, c.dimmed ? 0xFF5A5F69u : 0xFFB4BED2u) << c.what;
    EXPECT_FLOAT_EQ(g_SceneConf.light.diffuse.r, c.dimmed ? 0.45f : 0.9f) << c.what;
    EXPECT_FLOAT_EQ(g_SceneConf.light.specular.r, 0.3f) << c.what;
    EXPECT_FLOAT_EQ(g_SceneConf.light.range, 500.0f) << c.what;
  }
}

// The map table of the jumps: called with the map number plus 1, its names taken and its
// lighting applied undimmed; a failing call or a name that is not a usable text changes
// nothing.
TEST_F(MapSetTest, MapTableByNumber) {
  engine.SetFlagNum("E_COMMON_TIME", 1);
  const std::string lighting = ", 1, 0.5, 0.5, 0.5, 0.2, 0.2, 0.2, 0, -1, 0, 300, 64, 32, 16, 5, 40, 10, 20, 30";
  textest::WriteBytes("mapEventTable.lua",
                      "function GetMapSceneConf(n)\n"
                      "  if n == 1 then return 'm1.x', 'a1.x', 'd1.txt'" + lighting + " end\n"
                      "  if n == 2 then return 'm2.x', nil, 'd2.txt'" + lighting + " end\n"
                      "  if n == 3 then return 'm3.x', '" + std::string(64, 'a') + "', 'd3.txt'" + lighting + " end\n"
                      "  if n == 4 then return 'm4.x', 'a4.x', 'd4.txt', 'x' end\n"
                      "  error('no map ' .. n)\n"
                      "end\n");
  g_SceneConf.SetAmbient(0xFF010203u);
  struct Case {
    const char* what;
    int32_t number;
    bool ok;
    const char* model;
    uint32_t ambient;
  } cases[] = {
      {"map 0 is entry 1", 0, true, "m1.x", 0xFF402010u},
      {"a nil name", 1, false, "m1.x", 0xFF402010u},
      {"a name longer than its buffer", 2, false, "m1.x", 0xFF402010u},
      {"values that are not numbers read as 0", 3, true, "m4.x", 0xFF000000u},
      {"a call that fails", 7, false, "m4.x", 0xFF000000u},
  };
  for (const Case& c : cases) {
    MapSetting s;
    EXPECT_EQ(LoadMapSceneConf(engine, c.number, &s), c.ok) << c.what;
    EXPECT_STREQ(engine.mapFiles[0], c.model) << c.what;
    EXPECT_EQ(g_SceneConf.ambient, c.ambient) << c.what;
    if (!c.ok) continue;
    EXPECT_EQ(s.names[2], engine.mapFiles[2]) << c.what;
    EXPECT_FALSE(s.dimmed) << c.what;
  }
  EXPECT_EQ(g_SceneConf.light.type, gpu::LightType::Point) << "type 0 of the last table entry";
  EXPECT_FLOAT_EQ(g_SceneConf.fogEnd, 0.0f);
}

}  // namespace
