// The battle stand-in's map-set reader: the names taken only when all four are texts, the
// lighting only when all nineteen values are numbers (else the fixed set), the light
// types, colours from the low eight bits, a direction without length, and the lighting
// reaching the scene's lighting state.
#include <gtest/gtest.h>

#include <string>

#include "battle/map_set_standin.h"
#include "support/texture_fixture.h"
#include "world3d/scene_conf.h"

namespace {

// Each test writes a small Lua map set to set.lua, loads it, and checks both the returned record
// and g_SceneConf, the global lighting state that the load changes. The script is built from two
// independent parts, these four names and the text from Lighting, so a case can spoil one part and
// leave the other intact.
const char* const kNames =
    "mapModelFileName = 'm.x' mapAtariModelFileName = 'a.x' mapAtbFilename = 'd.lua' mapProgFilename = 'p.lua'\n";

// The nineteen lighting values with the type, the ambient red and the direction given.
std::string Lighting(const std::string& type, const std::string& ambientR = "120",
                     const std::string& direction = "lightDirVecX = 0 lightDirVecY = -2 lightDirVecZ = 0") {
  // The arguments are pasted in as Lua source, not as values, so passing '2' with its quotes makes
  // lightType a text. The spaces at the joins keep neighbouring assignments apart.
  return "lightType = " + type +
         " lightDiffuseR = 0.9 lightDiffuseG = 0.5 lightDiffuseB = 0.25"
         " lightSpecularR = 0.3 lightSpecularG = 0.3 lightSpecularB = 0.3 " +
         direction + " lightRange = 500 AmbientColorR = " + ambientR +
         " AmbientColorG = 16 AmbientColorB = 1"
         " FogStartRange = 12 FogEndRange = 30 FogColorR = 180 FogColorG = 190 FogColorB = 210\n";
}

class MapSetTest : public textest::TextureTest {
 protected:
  // g_SceneConf outlives the fixture, so the light is reset before the base class takes down its
  // own set-up.
  void TearDown() override {
    g_SceneConf.SetLight(nullptr);
    TextureTest::TearDown();
  }
};

// The ambient colour is packed as 0xFFRRGGBB: 120, 16 and 1 give 0xFF781001. Red 300 is 0x12C and
// keeps 0x2C; -1 keeps 0xFF. The script's direction (0, -2, 0) must arrive at unit length, as (0,
// -1, 0).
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
    const MapSetStandIn s = LoadMapSettingStandIn("set.lua");
    EXPECT_TRUE(s.hasNames) << c.what;
    EXPECT_TRUE(s.ownLighting) << c.what;
    EXPECT_EQ(g_SceneConf.light.type, c.type) << c.what;
    EXPECT_EQ(g_SceneConf.ambient, c.ambient) << c.what;
    EXPECT_NEAR(g_SceneConf.light.direction.x, c.direction.x, 1e-6) << c.what;
    EXPECT_NEAR(g_SceneConf.light.direction.y, c.direction.y, 1e-6) << c.what;
    EXPECT_NEAR(g_SceneConf.light.direction.z, c.direction.z, 1e-6) << c.what;
    // Green differs from red (0.9) and blue (0.25), so a mixed-up channel would show.
    EXPECT_FLOAT_EQ(g_SceneConf.light.diffuse.g, 0.5f) << c.what;
    EXPECT_FLOAT_EQ(g_SceneConf.light.range, 500.0f) << c.what;
    // Members the map set does not give are zero.
    EXPECT_EQ(g_SceneConf.light.ambient.r, 0.0f) << c.what;
    EXPECT_EQ(g_SceneConf.light.position.y, 0.0f) << c.what;
    // 180, 190 and 210 are 0xB4, 0xBE and 0xD2, under a full alpha byte.
    EXPECT_EQ(g_SceneConf.fogColour, 0xFFB4BED2u) << c.what;
    EXPECT_EQ(g_SceneConf.fogStart, 12.0f) << c.what;
    EXPECT_EQ(g_SceneConf.fogEnd, 30.0f) << c.what;
  }
}

// Names and lighting are judged separately, each all or nothing: a missing name still leaves the
// map its own lighting, and one bad lighting value discards the other eighteen. In the
// numeric-name case the later assignment replaces 'p.lua'. The text '2' is refused although Lua
// could convert it to a number.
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
  };
  for (const Case& c : cases) {
    textest::WriteBytes("set.lua", c.text);
    const MapSetStandIn s = LoadMapSettingStandIn("set.lua");
    EXPECT_EQ(s.hasNames, c.names) << c.what;
    EXPECT_EQ(s.ownLighting, c.lighting) << c.what;
    if (s.hasNames) {
      EXPECT_EQ(s.model, "m.x");
      EXPECT_EQ(s.program, "p.lua");
    }
    // What remains checks the fixed set. Earlier cases left their own ambient, fog and diffuse
    // values in g_SceneConf, so these checks also prove that the fallback overwrites them.
    if (c.lighting) continue;
    EXPECT_EQ(g_SceneConf.light.type, gpu::LightType::Directional) << c.what;
    EXPECT_FLOAT_EQ(g_SceneConf.light.diffuse.r, 0.8f) << c.what;
    EXPECT_FLOAT_EQ(g_SceneConf.light.specular.b, 0.8f) << c.what;
    EXPECT_NEAR(g_SceneConf.light.direction.x, 0.6623f, 1e-4) << c.what;
    // Each component is 180 (0xB4), unlike the 120, 16, 1 of Lighting.
    EXPECT_EQ(g_SceneConf.ambient, 0xFFB4B4B4u) << c.what;
    EXPECT_EQ(g_SceneConf.fogColour, 0xFFB4B4B4u) << c.what;
    EXPECT_EQ(g_SceneConf.fogStart, 10.0f) << c.what;
    EXPECT_EQ(g_SceneConf.fogEnd, 25.0f) << c.what;
  }
}

}  // namespace
