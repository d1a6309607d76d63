// The battle's drawing: which renderer a frame takes (also when an effect or the shadow
// target is missing), the fog constant of a map whose fog starts where it ends, the
// blob shadows' heights, the units' colours, the HUD's digits, the overlays giving
// stage 0's alpha back, a device reset that brings the map's own lighting and the shadow
// target back, and the three renderers on the real GL device.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "battle/scene_game_dummy.h"
#include "chara3d/camera.h"
#include "chara3d/my_hierarchy.h"
#include "chara3d/other_chara.h"
#include "core/effect_loading.h"
#include "core/globals.h"
#include "core/render_device.h"
#include "gfx2d/base_chara_layer.h"
#include "gfx2d/poly_square.h"
#include "gfx2d/sprite.h"
#include "platform/effect/effect.h"
#include "platform/message_box.h"
#include "save/skill_table.h"
#include "support/event_main_fixture.h"
#include "support/model_gl_fixture.h"
#include "support/null_device.h"
#include "world3d/map_simple_pty.h"
#include "world3d/room_files.h"
#include "world3d/scene_conf.h"

namespace {

using R = BattleRenderer;

// The lighting state is the run's: each test that changes it puts it back.
struct SceneConfGuard {
  // The default member initialisers copy g_SceneConf at the moment a guard is constructed. As a
  // fixture member it therefore takes its copy before SetUp runs and writes it back after TearDown
  // has finished.
  gpu::Light light = g_SceneConf.light;
  uint32_t ambient = g_SceneConf.ambient, fogColour = g_SceneConf.fogColour;
  float fogStart = g_SceneConf.fogStart, fogEnd = g_SceneConf.fogEnd;
  ~SceneConfGuard() {
    g_SceneConf.light = light;
    g_SceneConf.ambient = ambient;
    g_SceneConf.fogColour = fogColour;
    g_SceneConf.fogStart = fogStart;
    g_SceneConf.fogEnd = fogEnd;
  }
};

// The table pins down ChooseRenderer's order of choice. The light effect comes first and needs a
// shader byte of exactly 1 plus a loaded effect. The shadow map comes next and needs a non-zero
// byte, its effect and its target. Whatever is left falls to the fixed function, which has no
// precondition. With bytes 1 and 1 but no light effect, the choice moves on to the shadow map
// instead of dropping straight to fixed.
TEST(BattleRenderer, TheFirstRendererThatCanDrawTakesTheFrame) {
  struct Case {
    const char* what;
    uint8_t useShader, useShadowMap;
    bool lightEffect, shadowEffect, shadowTarget;
    R renderer;
  };
  const Case cases[] = {
      {"shaders chosen", 1, 0, true, true, true, R::kLightEffect},
      {"shaders chosen: the shadow map switch does not matter", 1, 1, true, true, true, R::kLightEffect},
      {"shadow map chosen", 0, 1, true, true, true, R::kShadowMap},
      {"any non-zero shadow map byte", 0, 7, true, true, true, R::kShadowMap},
      {"neither chosen", 0, 0, true, true, true, R::kFixed},
      {"a shader byte other than 1 is not the light effect", 2, 0, true, true, true, R::kFixed},
      {"no shadow texture: fixed function", 0, 1, true, true, false, R::kFixed},
      {"no shadow effect: fixed function", 0, 1, true, false, true, R::kFixed},
      {"no effects made at start-up", 1, 0, false, false, false, R::kFixed},
      {"no light effect, the shadow map chosen too", 1, 1, false, true, true, R::kShadowMap},
  };
  for (const Case& c : cases)
    EXPECT_EQ(C_SceneGame_Dummy::ChooseRenderer(c.useShader, c.useShadowMap, c.lightEffect, c.shadowEffect,
                                                c.shadowTarget),
              c.renderer)
        << c.what;
}

// The factor is end / (end - start) - distance / (end - start). For 10..30 that gives x = 30 / 20
// = 1.5 and y = -1 / 20 = -0.05, so the factor is 1 at distance 10 and 0 at distance 30. Equal
// ends would divide by zero and a NaN start would spread into the shader constant. Both must give
// x = 1, y = 0 instead, a factor of 1 at any distance.
TEST(BattleRenderer, TheFogConstantNeverDividesByZero) {
  struct Case {
    float start, end;
    float x, y;  // fog factor = x + distance * y
  };
  const Case cases[] = {
      {10, 30, 1.5f, -0.05f},
      {0, 1, 1.0f, -1.0f},
      {12, 12, 1.0f, 0.0f},  // fog that starts where it ends: none
      {0, 0, 1.0f, 0.0f},
      {NAN, 30, 1.0f, 0.0f},
  };
  for (const Case& c : cases) {
    const gpu::Color4 v = C_SceneGame_Dummy::FogVector(c.start, c.end);
    EXPECT_FLOAT_EQ(v.r, c.x) << c.start << ".." << c.end;
    EXPECT_FLOAT_EQ(v.g, c.y) << c.start << ".." << c.end;
    EXPECT_FLOAT_EQ(v.b, 1.0f);
    EXPECT_FLOAT_EQ(v.a, 0.0f);
  }
}

// The lift over the unit's own height is 0.02 + index * 0.001 for the fixed function and 0.01 +
// index * 0.0005 with an effect. Index 10 at height 1 thus lies at 1.03 or 1.015. Different
// indices give different planes, so overlapping shadow quads do not share a depth. x and z must
// pass through unchanged.
TEST(BattleRenderer, EachFurtherBlobShadowLiesALittleHigher) {
  struct Case {
    int index;
    bool effect;
    float y;
  };
  const Case cases[] = {{0, false, 1.02f}, {1, false, 1.021f}, {10, false, 1.03f},
                        {0, true, 1.01f},  {1, true, 1.0105f}, {10, true, 1.015f}};
  for (const Case& c : cases) {
    const m3d::Vec3 p = C_SceneGame_Dummy::BlobShadowPoint({2, 1, -3}, c.index, c.effect);
    EXPECT_FLOAT_EQ(p.x, 2);
    // The smallest step between neighbouring shadows is 0.0005, far above this tolerance, so a
    // wrong index or a wrong base height still fails.
    EXPECT_NEAR(p.y, c.y, 1e-6f) << c.index << (c.effect ? " effect" : " fixed");
    EXPECT_FLOAT_EQ(p.z, -3);
  }
}

// A cell is 28/256 wide and 44/256 high. Digit 8 starts at 8 * 28 = 224 and ends at 252, which
// leaves no room for a tenth cell in the row, so 9 goes to u 0 of the row at 48 + 44 = 92, or v
// 0.359375.
TEST(BattleHud, DigitsComeFromTheirCellsOfTheDigitPicture) {
  struct Case {
    int digit;
    float u, v;
  };
  // 0..8 in the row at v 48/256, 9 starts the next row; a value outside 0..9 shows the
  // nearest digit instead of reading past the picture.
  const Case cases[] = {{0, 0, 0.1875f},       {1, 28 / 256.0f, 0.1875f}, {8, 224 / 256.0f, 0.1875f},
                        {9, 0, 0.359375f},     {-3, 0, 0.1875f},         {42, 0, 0.359375f}};
  for (const Case& c : cases) {
    float r[4];
    // The array is filled as u, v, width, height. The last pair is a size and not a far corner,
    // which is why it is the same for each digit.
    C_SceneGame_Dummy::DigitRect(c.digit, r);
    EXPECT_FLOAT_EQ(r[0], c.u) << c.digit;
    EXPECT_FLOAT_EQ(r[1], c.v) << c.digit;
    EXPECT_FLOAT_EQ(r[2], 0.109375f);
    EXPECT_FLOAT_EQ(r[3], 0.171875f);
  }
}

// The time left is limit - elapsed, held at zero, cut down to whole seconds and split into minutes
// and seconds. The minutes stop at 99 while the seconds run on: 6042000 ms is 100:42 and shows as
// 99:42.
TEST(BattleHud, TheClockShowsWhatIsLeftOfTheLimit) {
  struct Case {
    const char* what;
    int32_t limit, elapsed;
    int digits[4];
  };
  // The last row has a negative elapsed time: INT32_MAX + 1000 does not fit in 32 bits, so the
  // subtraction has to be done in a wider type. It gives 2147484 whole seconds, which is 35791
  // minutes and 24 seconds, shown as 99:24.
  const Case cases[] = {
      {"three minutes and five seconds", 185000, 0, {0, 3, 0, 5}},
      {"a second's remainder is not shown", 185999, 0, {0, 3, 0, 5}},
      {"past the limit", 60000, 90000, {0, 0, 0, 0}},
      {"exactly at the limit", 60000, 60000, {0, 0, 0, 0}},
      {"100 minutes and more show 99", 6000000 + 42000, 0, {9, 9, 4, 2}},
      {"the largest limit", INT32_MAX, -1000, {9, 9, 2, 4}},
  };
  for (const Case& c : cases) {
    int d[4];
    C_SceneGame_Dummy::ClockDigits(c.limit, c.elapsed, d);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(d[k], c.digits[k]) << c.what << ", digit " << k;
  }
}

class BattleDrawTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // The hook collects the text of message boxes and answers 0, so a test can check what was
    // reported. It captures this, so TearDown has to clear it before the fixture goes away.
    sys::SetMessageBoxHook([this](const sys::MessageBoxRequest& r) {
      boxes.push_back(r.text);
      return 0;
    });
    // The device has to exist before the battle is made and used, and TearDown takes them down the
    // other way round.
    device = std::make_unique<testsupport::NullDeviceScope>(1280, 720);
    battle = std::make_unique<C_SceneGame_Dummy>();
    battle->engine = engine.get();
  }
  void TearDown() override {
    // The battle goes first because it holds plain pointers to the units and may hold objects of
    // the device. The units are deleted here by the fixture, so tests that put them into the
    // battle's lists empty those lists again before they end.
    battle.reset();
    for (C_BaseChara* u : units) delete u;
    device.reset();
    sys::SetMessageBoxHook(nullptr);
    EngineTest::TearDown();
  }
  // Makes a unit of the given kind. The fixture keeps ownership through the units list, so callers
  // must not delete the result.
  C_BaseChara* Unit(int32_t kind) {
    units.push_back(new C_BaseChara());
    units.back()->kind = kind;
    return units.back();
  }

  std::unique_ptr<testsupport::NullDeviceScope> device;
  std::unique_ptr<C_SceneGame_Dummy> battle;
  std::vector<C_BaseChara*> units;
  std::vector<std::string> boxes;
  SceneConfGuard lighting;
};

// UnitColour takes the first match in a fixed order: hovered, then clicked or the menu's unit,
// then the highlight list, then plain white. A hovered unit and a highlighted one share a colour,
// so the "clicked and highlighted" row is the one that shows clicked ranks above the list.
TEST_F(BattleDrawTest, UnitColoursMarkTheHoveredAndTheChosenUnits) {
  C_BaseChara* a = Unit(0);
  C_BaseChara* b = Unit(1);
  C_BaseChara* c = Unit(2);
  C_BaseChara* plain = Unit(3);
  const gpu::Color4 hover{10.0f, 0.5f, 0.2f, 1}, chosen{10, 10, 10, 1}, white{1, 1, 1, 1};
  struct Case {
    const char* what;
    C_BaseChara *hovered, *clicked, *menu;
    std::vector<C_BaseChara*> highlight;
    C_BaseChara* unit;
    gpu::Color4 colour;
  };
  // In the last row each marker is set, but to other units, so a check that merely asked whether a
  // marker exists would fail there.
  const Case cases[] = {
      {"hovered", a, nullptr, nullptr, {}, a, hover},
      {"hovered and the menu's unit: hovered wins", a, nullptr, a, {}, a, hover},
      {"the menu's unit", nullptr, nullptr, a, {}, a, chosen},
      {"clicked", nullptr, b, nullptr, {}, b, chosen},
      {"clicked and highlighted: clicked wins", nullptr, b, nullptr, {b}, b, chosen},
      {"highlighted", nullptr, nullptr, nullptr, {a, c}, c, hover},
      {"none of them", a, b, c, {a}, plain, white},
  };
  for (const Case& k : cases) {
    battle->hoveredUnit = k.hovered;
    battle->clickedUnit = k.clicked;
    battle->menuUnit = k.menu;
    battle->highlightList = k.highlight;
    const gpu::Color4 got = battle->UnitColour(k.unit);
    // Comparing the bytes makes the four channels match exactly, with no tolerance. The channels
    // above 1 are deliberate values and must not be clamped.
    EXPECT_EQ(std::memcmp(&got, &k.colour, sizeof got), 0) << k.what;
  }
  battle->hoveredUnit = battle->clickedUnit = battle->menuUnit = nullptr;
  battle->highlightList.clear();
}

// A unit counts as summoned when its kind lies in 100..999. Of the kinds 0, 100, 150 and 1000 that
// leaves two, so the counter shows 02. Layers 0 and 1 hold the counter's tens and ones, layers 2
// and 3 the minutes, layer 4 the colon, and layers 5 and 6 the seconds.
TEST_F(BattleDrawTest, TheSummonCounterCountsSummonedAlliesOnly) {
  battle->SetUpHud();
  ASSERT_EQ(battle->summonHudReady, 1);
  auto digitU = [&](int layer) { return battle->hudDigits[layer]->Front()->uvOffsetU; };
  auto digitV = [&](int layer) { return battle->hudDigits[layer]->Front()->uvOffsetV; };
  battle->allies = {Unit(0), Unit(100), Unit(150), Unit(1000)};
  battle->RenderHUD();
  EXPECT_FLOAT_EQ(digitU(0), 0.0f);  // 0
  EXPECT_FLOAT_EQ(digitU(1), 56 / 256.0f);  // 2
  EXPECT_FLOAT_EQ(digitV(1), 0.1875f);
  // Without a summoned ally the counter is not drawn, and its digits stay as they were.
  battle->allies = {Unit(0), Unit(99), Unit(1000)};
  // Kinds 99 and 1000 sit just outside the range on either side, so an off-by-one in either bound
  // would count one of them.
  EXPECT_EQ(C_SceneGame_Dummy::SummonCount(battle->allies), 0);
  battle->RenderHUD();
  // The earlier 2 is still in the layer, which shows that RenderHUD left the digits alone and did
  // not write a zero count.
  EXPECT_FLOAT_EQ(digitU(1), 56 / 256.0f);
  int d[2];
  C_SceneGame_Dummy::SummonDigits(123, d);
  // The counter has room for two digits, so 123 is held at 99 rather than losing its hundreds and
  // showing 23.
  EXPECT_EQ(d[0] * 10 + d[1], 99);
  // The clock's digits from the battle's time; the colon keeps its cell.
  battle->timeLimit = 185000;
  battle->battleTime = 0;
  battle->RenderHUD();
  EXPECT_FLOAT_EQ(digitU(3), 84 / 256.0f);  // 3 minutes
  EXPECT_FLOAT_EQ(digitU(6), 140 / 256.0f);  // 5 seconds
  EXPECT_FLOAT_EQ(digitU(4), 0.328125f);
  // The colon has the same u as the digit 3, 84/256, and differs from it in the row alone.
  // Checking u by itself would not tell the two apart.
  EXPECT_FLOAT_EQ(digitV(4), 0.359375f);
  battle->allies.clear();
}

TEST_F(BattleDrawTest, TheOverlaysGiveStageZerosAlphaBack) {
  gpu::Device* d = g_Device;
  // Known defaults are set first, so the value read next is a real starting state and not a
  // leftover of an earlier test.
  SetDefaultRenderStates(0);
  const uint32_t before = d->GetTextureStageState(0, gpu::StageState::AlphaOp);
  // If the starting operation were already BlendFactorAlpha, an overlay that left it behind would
  // go unnoticed, so the test stops here in that case.
  ASSERT_NE(before, static_cast<uint32_t>(gpu::TextureOp::BlendFactorAlpha));
  battle->allUnits = {Unit(0), Unit(1000)};
  battle->DrawUnitOverlays();
  EXPECT_EQ(d->GetTextureStageState(0, gpu::StageState::AlphaOp), before);
  EXPECT_EQ(d->GetTextureStageState(0, gpu::StageState::AlphaArg1), gpu::TextureArg::Texture);
  EXPECT_EQ(d->GetTextureStageState(0, gpu::StageState::AlphaArg2), gpu::TextureArg::Diffuse);
  EXPECT_EQ(d->GetSamplerState(0, gpu::SamplerState::MinFilter), static_cast<uint32_t>(gpu::TextureFilter::Linear));
  battle->allUnits.clear();
}

TEST_F(BattleDrawTest, TheSkillMarkerIsRedOnlyWhereTheSkillCanLand) {
  SkillRecord area;
  area.targetMode = 3;
  area.reach = 2.0f;
  SkillRecord single;
  single.targetMode = 1;
  const uint32_t red = 0x88FF3F3Fu, grey = 0x88333333u;
  const m3d::Vec3 user{1, 0, 1};
  C_BaseChara* enemy = Unit(1000);
  struct Case {
    const char* what;
    const SkillRecord& skill;
    m3d::Vec3 cursor;
    uint8_t highlight;
    C_BaseChara* hovered;
    uint32_t colour;
  };
  const Case cases[] = {
      {"an area within reach", area, {2.5f, 0, 1}, 0, nullptr, red},
      {"an area just out of reach", area, {3.1f, 0, 1}, 0, nullptr, grey},
      {"an area within reach over a marked unit", area, {2.5f, 0, 1}, 1, nullptr, grey},
      {"a unit skill over a unit", single, {9, 0, 9}, 0, enemy, red},
      {"a unit skill over the ground", single, {1, 0, 1}, 0, nullptr, grey},
  };
  for (const Case& c : cases) {
    battle->groundCursor = c.cursor;
    g_BattleInput.highlight = c.highlight;
    battle->hoveredUnit = c.hovered;
    EXPECT_EQ(battle->SkillMarkerColour(c.skill, user), c.colour) << c.what;
  }
  // g_BattleInput is global, so the mark has to be cleared or it would carry over into later
  // tests.
  g_BattleInput.highlight = 0;
  battle->hoveredUnit = nullptr;
}

// The expected number of draws is 2 * waypoints + 1, so an empty route still costs one draw for
// the cursor.
TEST_F(BattleDrawTest, AMoveOrderForAllWithoutWaypointsShowsOnlyTheGroundCursor) {
  gpu::NullDevice* null = device->Null();
  ASSERT_NE(null, nullptr);
  battle->allPartyOrder = 1;
  struct Case {
    size_t waypoints;
    int draws;  // a marker and a line per waypoint, then the cursor
  };
  const Case cases[] = {{0, 1}, {1, 3}, {3, 7}};
  for (const Case& c : cases) {
    // The waypoints share one point. The count shows that a line is drawn for each of them even
    // where its ends coincide.
    battle->sharedWaypoints.assign(c.waypoints, m3d::Vec3{1, 0, 2});
    // DrawCount keeps running over the device's life, so each case measures the difference.
    const int before = null->DrawCount();
    battle->DrawRoutePreview();
    EXPECT_EQ(null->DrawCount() - before, c.draws) << c.waypoints << " waypoints";
    EXPECT_EQ(battle->polySquare->rotateWithY, 0) << "the quad's yaw turning ends with the preview";
  }
}

// The order matters: load the map, note its lighting, overwrite the global lighting and the
// program name as a jump would, then release and restore. The restored lighting can then come only
// from the battle's own map and not from whatever g_SceneConf held when the device was lost.
TEST_F(BattleDrawTest, ADeviceResetBringsBackTheMapsLightingAndTheShadowTarget) {
  Write("set.lua",
        "mapModelFileName = 'm.x' mapAtariModelFileName = 'a.x' mapAtbFilename = 'd.lua' mapProgFilename = 'p.lua'\n"
        "lightType = 2 lightDiffuseR = 0.9 lightDiffuseG = 0.8 lightDiffuseB = 0.7\n"
        "lightSpecularR = 0 lightSpecularG = 0 lightSpecularB = 0\n"
        "lightDirVecX = 0 lightDirVecY = -1 lightDirVecZ = 0 lightRange = 100\n"
        "AmbientColorR = 10 AmbientColorG = 20 AmbientColorB = 30\n"
        "FogStartRange = 5 FogEndRange = 25 FogColorR = 1 FogColorG = 2 FogColorB = 3\n");
  battle->map = new C_MapSimplePty();
  battle->LoadBattleMap("set.lua");
  battle->CreateShadowTarget();
  battle->SetUpHud();
  ASSERT_NE(battle->shadowTexture, nullptr);
  // Taken after LoadBattleMap, so these are the values from set.lua that the restore has to bring
  // back.
  const gpu::Light mapLight = g_SceneConf.light;
  const uint32_t mapAmbient = g_SceneConf.ambient, mapFog = g_SceneConf.fogColour;
  // A jump to another map set other lighting and other map names.
  gpu::Light other;
  other.diffuse = {0.1f, 0.1f, 0.1f, 1};
  g_SceneConf.SetLight(&other);
  g_SceneConf.SetAmbient(0xFF000000u);
  g_SceneConf.SetFog(0xFFFFFFFFu, 1, 2);
  // Restoring reads the map's settings again, and this name shows whether doing so also overwrote
  // the running map's file names.
  std::snprintf(engine->mapFiles[3], sizeof engine->mapFiles[3], "jumped_prog.lua");

  battle->ReleaseDeviceObjects();
  EXPECT_EQ(battle->shadowTexture, nullptr);
  EXPECT_EQ(battle->shadowDepth, nullptr);
  EXPECT_EQ(battle->radarSprite, nullptr);
  EXPECT_EQ(battle->hudDigits[0], nullptr);
  // Nothing of the battle's may stand in the way of the reset.
  EXPECT_EQ(g_Device->DefaultPoolResourceCount(), 0);
  // Cleared by hand so that the 1 checked further down proves RestoreDeviceObjects set the HUD up
  // again and is not a value left from before.
  battle->summonHudReady = 0;
  ASSERT_EQ(battle->RestoreDeviceObjects(), gpu::kOk);

  EXPECT_FLOAT_EQ(g_SceneConf.light.diffuse.r, mapLight.diffuse.r);
  EXPECT_FLOAT_EQ(g_SceneConf.light.diffuse.b, mapLight.diffuse.b);
  EXPECT_EQ(g_SceneConf.ambient, mapAmbient);
  EXPECT_EQ(g_SceneConf.fogColour, mapFog);
  EXPECT_FLOAT_EQ(g_SceneConf.fogStart, 5);
  EXPECT_FLOAT_EQ(g_SceneConf.fogEnd, 25);
  // The map program running every frame is still the jumped-to map's.
  EXPECT_STREQ(engine->mapFiles[3], "jumped_prog.lua");
  ASSERT_NE(battle->shadowTexture, nullptr);
  ASSERT_NE(battle->shadowDepth, nullptr);
  EXPECT_EQ(battle->shadowTexture->GetLevelCount(), 1u) << "the same single level as at Init";
  gpu::SurfaceDesc desc{};
  battle->shadowTexture->GetLevelDesc(0, &desc);
  EXPECT_EQ(desc.width, 1024u);
  EXPECT_EQ(desc.format, gpu::Format::R32F);
  ASSERT_NE(battle->radarSprite, nullptr);
  EXPECT_TRUE(battle->radarSprite->IsRenderTarget());
  ASSERT_NE(battle->hudDigits[4], nullptr);
  EXPECT_FLOAT_EQ(battle->hudDigits[4]->Front()->uvOffsetU, 0.328125f);
  EXPECT_EQ(battle->summonHudReady, 1);
  // The hook set in SetUp gathered these texts. A box mentioning "シャドウ" (shadow) would mean that
  // making the shadow target was reported as failed.
  for (const std::string& b : boxes) EXPECT_EQ(b.find("シャドウ"), std::string::npos) << b;
  // Without the shadow target the shadow map cannot draw: the fixed function does.
  const uint8_t shader = g_UseShader, shadow = g_UseShadowMap;
  // The shader byte is set to 0 so the light effect cannot take the frame, which leaves the choice
  // between the shadow map and the fixed function.
  g_UseShader = 0;
  g_UseShadowMap = 1;
  battle->ReleaseShadowTarget();
  EXPECT_EQ(battle->CurrentRenderer(), BattleRenderer::kFixed);
  g_UseShader = shader;
  g_UseShadowMap = shadow;
}

// ---- the three renderers on real GL ----

// A grey floor 10 x 10 and a "unit": a small white square floating 1.0 above the floor,
// lit by a light falling across x, seen from above and behind.
class BattleRenderGlTest : public testsupport::ModelGlTest {
 protected:
  void SetUp() override {
    ModelGlTest::SetUp();
    // A failed ASSERT in the base SetUp returns from that function alone, so it has to be asked
    // for here before the GL device is used.
    if (HasFatalFailure()) return;
    const std::string src = std::string(ORVANTA_SOURCE_DIR) + "/demo/";
    for (const char* f : {"baseLightShader.fx", "ShadowMap.fx"})
      std::filesystem::copy_file(src + f, dir_ / f);
    // The floor's grey is written into the model's material text, since the expected pixel values
    // below are worked out from 0.5.
    pkgtest::WriteBytes(dir_ / "floor.x", Grey(maptest::QuadsX({{{-5, 0, -5}, {-5, 0, 5}, {5, 0, 5}, {5, 0, -5}, 0}}, {""}),
                                                "0.5;0.5;0.5"));
    const float h = 0.2f;
    pkgtest::WriteBytes(dir_ / "top.x",
                        Grey(maptest::QuadsX({{{-h, 1, -h}, {-h, 1, h}, {h, 1, h}, {h, 1, -h}, 0}}, {""}), "1.0;1.0;1.0"));
    ASSERT_EQ(LoadEffectFromPackage("baseLightShader.fx", dev(), &g_LightEffect), gpu::kOk);
    ASSERT_EQ(LoadEffectFromPackage("ShadowMap.fx", dev(), &g_ShadowEffect), gpu::kOk);
    // The blob shadow: black at half coverage everywhere.
    const std::vector<uint32_t> blob(16, 0x80000000u);
    // The pitch of 16 is 4 texels of 4 bytes. The colour is black with alpha 0x80, about one half.
    ASSERT_EQ(gpu::CreateTextureFromArgb(dev(), 4, 4, 1, blob.data(), 16, &g_CharaShadowTexture), gpu::kOk);

    battle = std::make_unique<C_SceneGame_Dummy>();
    auto* map = new C_MapSimplePty();
    battle->map = map;
    ASSERT_EQ(map->Create(0, "floor.x", "floor.x", ""), 0);
    // The map text has to match the floor: 10 x 10 cells with 100 wall entries, here 0 throughout.
    MapTextData d;
    d.width = d.height = 10;
    d.hasWalls = true;
    d.walls.assign(100, 0);
    map->ApplyMapText(d);
    unit.LoadModel("top.x");
    unit.SetPlacement({1, 1, 1}, {-1.5f, 0, 0}, 0);
    unit.visible = unit.inUse = 1;
    // The list points at a fixture member. unit is declared after battle and so would be destroyed
    // first, which is why TearDown resets the battle itself.
    battle->allUnits = {&unit};
    battle->camera = new C_Camera();
    battle->camera->position = {0, 9, -4};
    battle->camera->lookAt = {0, 0, 0};
    battle->camera->aspect = static_cast<float>(kWidth) / kHeight;
    battle->camera->fogEnd = 30;
    battle->CreateShadowTarget();
    gpu::Light light;
    // The light moves 0.5 along x for each 1.0 it falls, so the square at height 1 casts its
    // shadow 0.5 further along x.
    light.direction = {0.5f, -1.0f, 0.0f};
    light.diffuse = {1, 1, 1, 1};
    g_SceneConf.SetLight(&light);
    g_SceneConf.SetAmbient(0xFF333333u);
    // The fog starts at 50 and the floor's farthest corner is about 14 from the camera, so fog
    // does not change the measured pixels.
    g_SceneConf.SetFog(0xFFFFFFFFu, 50, 100);
    saved_[0] = g_UseShader;
    saved_[1] = g_UseShadowMap;
  }
  void TearDown() override {
    g_UseShader = saved_[0];
    g_UseShadowMap = saved_[1];
    battle.reset();
    unit.ReleaseModel();
    // The renderer choice depends on whether these globals are set, so they are cleared as well as
    // released. Otherwise the next test would hold a dangling effect.
    for (fx::Effect** e : {&g_LightEffect, &g_ShadowEffect})
      if (*e) {
        (*e)->Release();
        *e = nullptr;
      }
    if (g_CharaShadowTexture) g_CharaShadowTexture->Release();
    g_CharaShadowTexture = nullptr;
    ModelGlTest::TearDown();
  }
  // Swaps the material colour in a generated .x text for the given one. The text must contain the
  // expected material line, because replace throws std::out_of_range when find comes back with
  // npos.
  static std::string Grey(std::string x, const char* rgb) {
    const std::string grey = "0.8;0.8;0.8;1.0;;";
    x.replace(x.find(grey), grey.size(), std::string(rgb) + ";1.0;;");
    return x;
  }
  // A few frames of the main view; the last one's pixel at a point of the world.
  void DrawFrames(uint8_t useShader, uint8_t useShadowMap) {
    g_UseShader = useShader;
    g_UseShadowMap = useShadowMap;
    for (int frame = 0; frame < 3; ++frame) {
      dev()->BeginScene();
      SetDefaultRenderStates(0);
      g_SceneConf.Restore();
      battle->DrawMainView();
      dev()->EndScene();
    }
  }
  // Projects a world point through the view and projection matrices to a pixel and reads it. y is
  // flipped because pixel rows count downwards. The matrices are the ones the last drawn frame
  // left behind, so DrawFrames has to run first, and the point must lie inside the view since
  // nothing is clipped here.
  uint32_t At(const m3d::Vec3& p) const {
    const m3d::Vec4 c = m3d::Transform(m3d::Vec4{p.x, p.y, p.z, 1}, g_ViewMatrix * g_ProjMatrix);
    const float x = (c.x / c.w * 0.5f + 0.5f) * kWidth, y = (0.5f - c.y / c.w * 0.5f) * kHeight;
    return Pixel(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
  }
  // Takes the green byte as the brightness, which is enough because everything in the scene is
  // grey.
  static int Grey(uint32_t c) { return static_cast<int>((c >> 8) & 0xFF); }

  std::unique_ptr<C_SceneGame_Dummy> battle;
  SceneConfGuard lighting;
  C_OtherChara unit;
  uint8_t saved_[2] = {};
};

// The same points are read under each renderer, so the differences come from the renderer alone:
// the blob darkens its point with the light effect and the fixed function, and the cast shadow
// darkens its own point with the shadow map.
TEST_F(BattleRenderGlTest, TheThreeRenderersLightTheFloorAndShadeWhereTheyShould) {
  ASSERT_NE(battle->shadowTexture, nullptr);
  // Floor 0.5 grey, ambient 0.2, the light at 26.6 degrees from straight down.
  const float lambert = 1.0f / std::sqrt(1.25f);
  // lambert is the cosine between the floor's normal and the light, 0.894, so lit is (0.2 + 0.894)
  // * 0.5 * 255, rounded to 140.
  const int lit = static_cast<int>(std::lround((0.2f + lambert) * 0.5f * 255));
  const m3d::Vec3 open{2.0f, 0, -2.0f};        // open floor
  // The line from here to the camera passes the square's height at about z = -0.62, clear of its
  // edge at -0.2, so the floor is seen and not the unit.
  const m3d::Vec3 blob{-1.5f, 0, -0.2f};       // under the unit, in front of its square
  const m3d::Vec3 shadow{-1.5f + 0.5f, 0, 0};  // where the square's shadow falls

  DrawFrames(1, 0);
  ASSERT_EQ(battle->CurrentRenderer(), BattleRenderer::kLightEffect);
  EXPECT_NEAR(Grey(At(open)), lit, 3);
  // The blob: 240/255 of half coverage darkens the floor to a little over half.
  EXPECT_NEAR(Grey(At(blob)), lit * (1 - 0.5f * 240 / 255), 4);
  EXPECT_NEAR(Grey(At(shadow)), lit, 3) << "the light effect casts no shadow";

  DrawFrames(0, 1);
  ASSERT_EQ(battle->CurrentRenderer(), BattleRenderer::kShadowMap);
  EXPECT_NEAR(Grey(At(open)), lit, 3);
  EXPECT_NEAR(Grey(At(blob)), lit, 3) << "the shadow map draws no blob shadows";
  // The shadowed floor keeps 55 percent of its brightness, about 77 of 140.
  EXPECT_NEAR(Grey(At(shadow)), lit * 0.55f, 4);

  DrawFrames(0, 0);
  ASSERT_EQ(battle->CurrentRenderer(), BattleRenderer::kFixed);
  // The fixed function's brightness is measured rather than computed, and the other points are
  // judged against it.
  const int fixedOpen = Grey(At(open));
  // A floor that came out black or nearly so would make the comparisons below meaningless, so a
  // minimum brightness is required first.
  EXPECT_GT(fixedOpen, 60);
  EXPECT_LT(Grey(At(blob)), fixedOpen * 0.65f);
  EXPECT_NEAR(Grey(At(shadow)), fixedOpen, 3);
}

}  // namespace
