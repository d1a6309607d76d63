// Mesh effects: what an EffectInit file sets group by group, the frame step (life time,
// colour change, spin and growth, riding on a target), the one cache reference an effect
// holds however it ends, the demo's eight effects, and the three blendings on the real GL
// device.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>

#include "chara3d/fx_chara.h"
#include "core/globals.h"
#include "core/render_device.h"
#include "support/model_gl_fixture.h"
#include "support/texture_fixture.h"

namespace {

// A square of 4 x 4 in the xy plane around the origin, one red vertex colour, both
// windings, with one set that moves its inner frame.
std::string RedSquareX(const char* rgba = "1.0;0.0;0.0;1.0") {
  std::string colours;
  for (int i = 0; i < 4; ++i) colours += std::to_string(i) + ";" + rgba + ";;" + (i < 3 ? "," : ";");
  return std::string(R"(xof 0303txt 0032
Frame Root {
 Frame Move {
  Mesh Square {
   4;
   -2.0;-2.0;0.0;, 2.0;-2.0;0.0;, -2.0;2.0;0.0;, 2.0;2.0;0.0;;
   4;
   3;0,2,1;, 3;1,2,3;, 3;0,1,2;, 3;1,3,2;;
   MeshNormals { 4; 0.0;1.0;0.0;, 0.0;1.0;0.0;, 0.0;1.0;0.0;, 0.0;1.0;0.0;;
    4; 3;0,2,1;, 3;1,2,3;, 3;0,1,2;, 3;1,3,2;; }
   MeshMaterialList { 1; 4; 0,0,0,0;;
    Material { 1.0;1.0;1.0;1.0;; 0.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;; }
   }
   MeshVertexColors { 4; )") +
         colours + R"( }
  }
 }
}
AnimationSet Pulse {
 Animation {
  { Move }
  AnimationKey { 2; 2; 0;3;0.0,0.0,0.0;;, 60;3;0.0,0.5,0.0;;; }
 }
}
)";
}

// Every key of an EffectInit file; a case takes keys out or changes them.
const char kAllKeys[] = R"(
g_ChaInit_AlphaType = 1
g_ChaInit_ColorR = 0.2
g_ChaInit_ColorG = 0.4
g_ChaInit_ColorB = 0.6
g_ChaInit_ColorA = 0.5
g_ChaInit_ColorMoveR = -0.01
g_ChaInit_ColorMoveG = 0.02
g_ChaInit_ColorMoveB = 0.03
g_ChaInit_ColorMoveA = -0.04
g_ChaInit_MoveScale_X = 0.1
g_ChaInit_MoveScale_Y = 0.2
g_ChaInit_MoveScale_Z = 0.3
g_ChaInit_AngleG = 0.05
g_ChaInit_Range = 1.5
g_ChaInit_MaxJumpPwr = 0.3
g_ChaInit_FallG = 0.1
g_ChaInit_XFileName = "square.x"
g_ChaInit_Rotate_X = 0.01
g_ChaInit_Rotate_Y = 0.02
g_ChaInit_Rotate_Z = 0.03
g_ChaInit_TexMoveUPos = 0.1
g_ChaInit_TexMoveVPos = 0.2
g_ChaInit_TexMoveUScale = 0.3
g_ChaInit_TexMoveVScale = 0.4
g_ChaInit_TexMoveLoop = 0
g_ChaInit_LifeTime = 700
g_ChaInit_Scale = { 2, 3, 4, 5 }
g_ChaInit_MaxAngleSpeed = { 0.5, 0.6, 0.7 }
)";

// Reference counts of the anime models in the cache by name.
int32_t References(const char* name) {
  for (const ModelCacheEntryInfo& e : g_AnimeCharaFactory->Describe())
    if (e.name == name && std::string(e.kind) == "anime") return e.references;
  return 0;
}

class FxCharaTest : public textest::TextureTest {
 protected:
  void SetUp() override {
    TextureTest::SetUp();
    g_AnimeCharaFactory = new C_AnimeCharaFactory();
    textest::WriteBytes("square.x", RedSquareX());
    savedMs_ = g_FrameMs;
    savedFactor_ = g_FrameFactor;
    savedCopy_ = g_FrameFactorCopy;
    g_FrameMs = 16;
    g_FrameFactor = g_FrameFactorCopy = 1.0f;
  }
  void TearDown() override {
    g_FrameMs = savedMs_;
    g_FrameFactor = savedFactor_;
    g_FrameFactorCopy = savedCopy_;
    delete g_AnimeCharaFactory;
    g_AnimeCharaFactory = nullptr;
    TextureTest::TearDown();
  }
  // Writes the file and loads it into fx.
  void LoadText(C_FXChara& fx, const std::string& text, const char* name = "EffectInit_test.lua") {
    textest::WriteBytes(name, text);
    EXPECT_EQ(fx.Load(name), 0);
  }
  // The complete file with the line of one key replaced ("" drops it).
  static std::string Without(const std::string& key, const std::string& replacement = "") {
    std::string text = kAllKeys;
    const size_t at = text.find("\n" + key + " ");
    if (at == std::string::npos) return text;
    const size_t end = text.find('\n', at + 1);
    text.replace(at + 1, end - at - 1, replacement);
    return text;
  }

  int savedMs_ = 0;
  float savedFactor_ = 0, savedCopy_ = 0;
};

TEST_F(FxCharaTest, EffectInitGroupsAreTakenWholeOrLeaveTheirDefaults) {
  struct Case {
    const char* name;
    std::string text;
    std::function<void(const C_FXChara&)> check;
  };
  const Case cases[] = {
      {"every key", kAllKeys,
       [](const C_FXChara& f) {
         EXPECT_EQ(f.alphaType, 1);
         EXPECT_EQ(f.colour, 0x7F336699u);
         EXPECT_EQ(f.colourMoving, 1);
         EXPECT_FLOAT_EQ(f.colourMove[3], -0.04f);
         EXPECT_FLOAT_EQ(f.moveScale.z, 0.3f);
         EXPECT_FLOAT_EQ(f.angleAcceleration, 0.05f);
         EXPECT_FLOAT_EQ(f.bodyRange, 1.5f);
         EXPECT_FLOAT_EQ(f.jumpSpeed, 0.3f);
         EXPECT_FLOAT_EQ(f.gravity, 0.1f);
         EXPECT_NEAR(f.jumpHeight, 0.3f + 0.2f + 0.1f, 1e-5f);  // the positive terms only
         EXPECT_STREQ(f.modelName, "square.x");
         EXPECT_TRUE(f.HoldsModel());
         EXPECT_NE(f.anime.frameRoot, nullptr);
         EXPECT_EQ(f.setCount, 1);
         EXPECT_FLOAT_EQ(f.rotationSpeed.y, 0.02f);
         EXPECT_FLOAT_EQ(f.uvMove[3], 0.4f);
         EXPECT_EQ(f.uvMoveLoop, 0);
         EXPECT_EQ(f.LifeTime(), 700);
         EXPECT_FLOAT_EQ(f.scale.z, 4.0f);  // the first three entries of the table
         EXPECT_FLOAT_EQ(f.maxAngleSpeed.x, 0.5f);
         EXPECT_TRUE(f.InUse());
         EXPECT_EQ(f.visible, 1);
         EXPECT_EQ(f.hitSpheres[0].kind, 1);
       }},
      // One of the fourteen missing takes none of them: no model, an unlimited life.
      {"all but the life time", Without("g_ChaInit_LifeTime"),
       [](const C_FXChara& f) {
         EXPECT_FLOAT_EQ(f.bodyRange, 0.4f);
         EXPECT_EQ(f.modelName[0], 0);
         EXPECT_FALSE(f.HoldsModel());
         EXPECT_EQ(f.anime.frameRoot, nullptr);
         EXPECT_EQ(f.LifeTime(), -1);
         EXPECT_FLOAT_EQ(f.rotationSpeed.y, 0.0f);
         EXPECT_FLOAT_EQ(f.jumpSpeed, 0.0f);
         EXPECT_EQ(f.uvMoveLoop, 1);  // kept
         EXPECT_TRUE(f.InUse());
         EXPECT_EQ(f.colour, 0x7F336699u);  // the other groups still apply
       }},
      {"a model name that is a number", Without("g_ChaInit_XFileName", "g_ChaInit_XFileName = 5"),
       [](const C_FXChara& f) {
         EXPECT_FLOAT_EQ(f.bodyRange, 0.4f);
         EXPECT_EQ(f.LifeTime(), -1);
       }},
      {"a colour without blue", Without("g_ChaInit_ColorB"),
       [](const C_FXChara& f) {
         EXPECT_EQ(f.colour, 0xFFFFFFFFu);
         EXPECT_FLOAT_EQ(f.red, 1.0f);
         EXPECT_FLOAT_EQ(f.alpha, 1.0f);
       }},
      {"a colour move without alpha", Without("g_ChaInit_ColorMoveA"),
       [](const C_FXChara& f) {
         EXPECT_EQ(f.colourMoving, 0);
         EXPECT_FLOAT_EQ(f.colourMove[0], 0.0f);
       }},
      {"a growth without z", Without("g_ChaInit_MoveScale_Z"),
       [](const C_FXChara& f) { EXPECT_FLOAT_EQ(f.moveScale.x, 0.0f); }},
      {"an alpha type that is text", Without("g_ChaInit_AlphaType", "g_ChaInit_AlphaType = 'add'"),
       [](const C_FXChara& f) { EXPECT_EQ(f.alphaType, 0); }},
      // The tables are taken only as tables; otherwise the object keeps what it had.
      {"a scale that is a number", Without("g_ChaInit_Scale", "g_ChaInit_Scale = 3"),
       [](const C_FXChara& f) { EXPECT_FLOAT_EQ(f.scale.x, 1.0f); }},
      {"no maximum angle speed", Without("g_ChaInit_MaxAngleSpeed"),
       [](const C_FXChara& f) { EXPECT_FLOAT_EQ(f.maxAngleSpeed.y, 0.0f); }},  // the load's reset
      // Truncation: 0.5 x 255 = 127.5 is 127.
      {"alpha one half", Without("g_ChaInit_ColorA", "g_ChaInit_ColorA = 0.5"),
       [](const C_FXChara& f) { EXPECT_EQ(f.colour >> 24, 127u); }},
      // Outside 0..1 each byte is held at its end and leaves its neighbours alone.
      {"colours out of range",
       Without("g_ChaInit_ColorR", "g_ChaInit_ColorR = 1.5") + "g_ChaInit_ColorB = -0.5\n",
       [](const C_FXChara& f) {
         EXPECT_EQ(f.colour, 0x7FFF6600u);
         EXPECT_FLOAT_EQ(f.red, 1.0f);
         EXPECT_FLOAT_EQ(f.blue, 0.0f);
       }},
      // The name field holds 255 bytes and its end; a longer name is cut, never written past.
      {"a model name of 300 bytes",
       Without("g_ChaInit_XFileName", "g_ChaInit_XFileName = string.rep('m', 300)"),
       [](const C_FXChara& f) {
         EXPECT_EQ(std::string(f.modelName), std::string(255, 'm'));
         EXPECT_EQ(f.LifeTime(), 700);
       }},
      {"a file that does not run", "this is not Lua",
       [](const C_FXChara& f) {
         EXPECT_EQ(f.colour, 0xFFFFFFFFu);
         EXPECT_FLOAT_EQ(f.bodyRange, 0.4f);
         EXPECT_EQ(f.LifeTime(), -1);
         EXPECT_TRUE(f.InUse());
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    C_FXChara fx;
    LoadText(fx, c.text);
    c.check(fx);
  }
}

TEST_F(FxCharaTest, PackedColourHoldsEveryChannelToItsByte) {
  struct Case {
    float r, g, b, a;
    uint32_t want;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Case cases[] = {
      {1, 1, 1, 1, 0xFFFFFFFFu},       {0, 0, 0, 0.5f, 0x7F000000u},    {2.0f, 0, 0, 0, 0x00FF0000u},
      {0, 0, -3.0f, 1, 0xFF000000u},   {0, 1.001f, 0, 0, 0x0000FF00u},  {nan, 0.5f, 0, 1, 0xFF007F00u},
  };
  for (const Case& c : cases) EXPECT_EQ(PackFxColour(c.r, c.g, c.b, c.a), c.want) << c.r << " " << c.b;
}

TEST_F(FxCharaTest, FrameStepSpinsGrowsAndChangesColourWithinRange) {
  C_FXChara fx;
  LoadText(fx, Without("g_ChaInit_ColorMoveA", "g_ChaInit_ColorMoveA = 0.6") +
                   "g_ChaInit_ColorMoveR = -2\n");
  g_FrameFactor = g_FrameFactorCopy = 2.0f;
  fx.Update(PadInput{});
  EXPECT_NEAR(fx.rotation.x, 0.02f, 1e-6f);
  EXPECT_NEAR(fx.rotation.z, 0.06f, 1e-6f);
  EXPECT_NEAR(fx.scale.y, 3.4f, 1e-5f);
  // Alpha 0.5 + 1.2 and red 0.2 - 4 stop at the ends; green and blue move freely.
  EXPECT_FLOAT_EQ(fx.alpha, 1.0f);
  EXPECT_FLOAT_EQ(fx.red, 0.0f);
  EXPECT_NEAR(fx.green, 0.44f, 1e-6f);
  EXPECT_EQ(fx.colour, 0xFF0070A8u);
  EXPECT_NEAR(fx.animTime, 2 * 0.000125f, 1e-9f);
}

TEST_F(FxCharaTest, LifeTimeEndsTheEffectOnTheUpdateThatDropsBelowOneMs) {
  C_FXChara fx;
  LoadText(fx, Without("g_ChaInit_LifeTime", "g_ChaInit_LifeTime = 1000"));
  g_FrameMs = 10;
  for (int i = 0; i < 99; ++i) fx.Update(PadInput{});
  EXPECT_TRUE(fx.InUse());
  EXPECT_EQ(fx.LifeTime(), 10);
  const float yaw = fx.rotation.y;
  fx.Update(PadInput{});
  EXPECT_FALSE(fx.InUse());
  EXPECT_EQ(fx.LifeTime(), -1);
  EXPECT_FALSE(fx.HoldsModel());
  EXPECT_EQ(References("square.x"), 0);
  // The ending update stops where the model goes: nothing more turns or moves.
  EXPECT_FLOAT_EQ(fx.rotation.y, yaw);
  fx.Update(PadInput{});
  EXPECT_FLOAT_EQ(fx.rotation.y, yaw);

  C_FXChara forever;
  LoadText(forever, Without("g_ChaInit_LifeTime", "g_ChaInit_LifeTime = -1"));
  for (int i = 0; i < 500; ++i) forever.Update(PadInput{});
  EXPECT_TRUE(forever.InUse());
}

TEST_F(FxCharaTest, EffectRidesOnItsTargetsPositionAndYaw) {
  C_FXChara fx;
  LoadText(fx, kAllKeys);
  C_BaseChara unit;
  unit.position = {3, 1, 4};
  unit.rotation.y = 1.2f;
  fx.SetTarget(&unit);
  ASSERT_EQ(fx.FollowTarget(), &unit);
  for (const m3d::Vec3 p : {m3d::Vec3{3, 1, 4}, m3d::Vec3{-2, 0.5f, 7}}) {
    unit.position = p;
    unit.rotation.y += 0.5f;
    fx.Update(PadInput{});
    EXPECT_FLOAT_EQ(fx.position.x, p.x);
    EXPECT_FLOAT_EQ(fx.position.z, p.z);
    EXPECT_FLOAT_EQ(fx.rotation.y, unit.rotation.y);
    EXPECT_FLOAT_EQ(fx.world.m[3][0], p.x);  // the world matrix is placed there too
    EXPECT_FLOAT_EQ(fx.groundPoint.z, p.z);
  }
}

TEST_F(FxCharaTest, EffectGivesItsSharedModelBackOnceHoweverItEnds) {
  const std::string shortLife = Without("g_ChaInit_LifeTime", "g_ChaInit_LifeTime = 20");
  auto* a = new C_FXChara();
  C_FXChara b;
  LoadText(*a, shortLife);
  LoadText(b, shortLife);
  EXPECT_EQ(References("square.x"), 2);
  a->Update(PadInput{});
  a->Update(PadInput{});  // 20 - 32 ms: a ends by itself
  ASSERT_FALSE(a->InUse());
  EXPECT_EQ(References("square.x"), 1);
  a->Reset();  // the battle resets a slot whose effect already ended
  EXPECT_EQ(References("square.x"), 1);
  delete a;
  EXPECT_EQ(References("square.x"), 1);
  // b still draws on the shared frames.
  ASSERT_NE(b.anime.frameRoot, nullptr);
  b.Draw(0);
  // A second load of the same object gives its first reference back.
  LoadText(b, shortLife);
  EXPECT_EQ(References("square.x"), 1);
  // Setup writes another model name; the reference still goes back under the held one.
  b.Setup(1, 2);
  EXPECT_STREQ(b.modelName, "obj\\inseki.x");
  b.Reset();
  EXPECT_EQ(References("square.x"), 0);
  EXPECT_FALSE(b.InUse());
}

TEST_F(FxCharaTest, ReusedEffectStartsAtItsOwnFilesSize) {
  C_FXChara fx;
  LoadText(fx, kAllKeys);
  fx.scale = {5, 5, 5};  // the size the battle gave the last effect of this slot
  fx.Update(PadInput{});
  LoadText(fx, Without("g_ChaInit_Scale"), "EffectInit_plain.lua");
  EXPECT_FLOAT_EQ(fx.scale.x, 1.0f);
  EXPECT_FLOAT_EQ(fx.scale.z, 1.0f);
  EXPECT_EQ(fx.initFile, "EffectInit_plain.lua");
}

TEST_F(FxCharaTest, DemoEffectsLoadTheirAnimatedModelsAndEnd) {
  const char* const files[] = {"EffectInit_0001.lua",      "EffectInit_0002.lua",      "EffectInit_0003.lua",
                               "EffectInit_Wind.lua",      "EffectInit_GrvHi_Ora.lua", "EffectInit_GrvHi_Spe.lua",
                               "EffectInit_zako0_at1.lua", "EffectInit_StatusUp.lua"};
  const std::filesystem::path demo = std::string(ORVANTA_SOURCE_DIR) + "/demo";
  for (const auto& entry : std::filesystem::directory_iterator(demo)) {
    const std::string n = entry.path().filename().string();
    if (n.rfind("EffectInit_", 0) == 0 || n.rfind("fx_", 0) == 0 || n == "weaponLine.bmp")
      std::filesystem::copy_file(entry.path(), n, std::filesystem::copy_options::overwrite_existing);
  }
  for (const char* file : files) {
    SCOPED_TRACE(file);
    C_FXChara fx;
    ASSERT_EQ(fx.Load(file), 0);
    EXPECT_TRUE(fx.HoldsModel());
    ASSERT_NE(fx.anime.frameRoot, nullptr) << fx.modelName;
    EXPECT_NE(fx.anime.controller, nullptr);
    EXPECT_GE(fx.setCount, 1);
    EXPECT_GT(fx.LifeTime(), 0);
    EXPECT_GE(fx.alphaType, 0);
    EXPECT_LE(fx.alphaType, 2);
    int updates = 0;
    while (fx.InUse() && updates < 1000) {
      fx.Update(PadInput{});
      fx.Draw(0);
      ++updates;
    }
    EXPECT_FALSE(fx.InUse()) << "every demo effect ends by itself";
    EXPECT_EQ(References(fx.modelName), 0);
  }
}

// ---- the three blendings on the real device

class FxCharaGlTest : public testsupport::ModelGlTest {
 protected:
  fx::Effect* LoadLightEffect() {
    fx::Effect* e = BuildDemoEffect("baseLightShader.fx");
    if (!e) return nullptr;
    e->SetMatrix("matCamView", gpu::Matrix::Identity());
    e->SetMatrix("matCamProj", testsupport::OrthoLH(8, 6, -10, 10));
    e->SetBool("bFogEnable", false);
    e->SetBool("bAlphaTestEnable", false);
    return e;
  }
};

TEST_F(FxCharaGlTest, AlphaTypesBlendTheRedEffectOverGrey) {
  pkgtest::WriteBytes(dir_ / "square.x", RedSquareX());
  fx::Effect* light = LoadLightEffect();
  ASSERT_NE(light, nullptr);
  struct Case {
    int32_t alphaType;
    uint32_t want;  // the centre over a 0x808080 background
    const char* what;
  };
  const Case cases[] = {
      {0, 0xFF0000, "normal alpha covers it"},
      {1, 0xFF8080, "additive adds the red scaled by the colour"},
      {2, 0x008080, "subtractive takes the red out of what lies behind"},
  };
  for (bool throughEffect : {false, true})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (throughEffect ? ", through the light effect" : ", fixed function"));
      pkgtest::WriteBytes(dir_ / "EffectInit_red.lua",
                          std::string(kAllKeys) + "g_ChaInit_AlphaType = " + std::to_string(c.alphaType) +
                              "\ng_ChaInit_ColorR = 1\ng_ChaInit_ColorG = 1\ng_ChaInit_ColorB = 1\n"
                              "g_ChaInit_ColorA = 1\ng_ChaInit_ColorMoveR = 0\ng_ChaInit_ColorMoveG = 0\n"
                              "g_ChaInit_ColorMoveB = 0\ng_ChaInit_ColorMoveA = 0\ng_ChaInit_Scale = {1, 1, 1}\n"
                              "g_ChaInit_TexMoveUPos = 0\ng_ChaInit_TexMoveVPos = 0\ng_ChaInit_TexMoveUScale = 0\n"
                              "g_ChaInit_TexMoveVScale = 0\n");
      C_FXChara fx;
      fx.Load("EffectInit_red.lua");
      ASSERT_NE(fx.anime.frameRoot, nullptr);
      fx.Update(PadInput{});
      dev()->Clear(gpu::ClearFlags::Target, 0xFF808080, 1, 0);
      dev()->BeginScene();
      dev()->SetRenderState(gpu::RenderState::Lighting, false);
      dev()->SetRenderState(gpu::RenderState::ZEnable, false);
      dev()->SetRenderState(gpu::RenderState::FogEnable, false);
      dev()->SetRenderState(gpu::RenderState::AlphaBlendEnable, true);
      dev()->SetTransform(gpu::TransformKind::View, gpu::Matrix::Identity());
      dev()->SetTransform(gpu::TransformKind::Projection, testsupport::OrthoLH(8, 6, -10, 10));
      if (throughEffect) {
        uint32_t passes = 0;
        light->Begin(&passes, 0);
        fx.DrawWithEffect(light, 0);
        light->End();
      } else {
        fx.Draw(0);
      }
      dev()->EndScene();
      EXPECT_ARGB_NEAR(Pixel(kWidth / 2, kHeight / 2) & 0xFFFFFF, c.want, 2);
      EXPECT_EQ(Pixel(1, 1) & 0xFFFFFF, 0x808080u) << "outside the square";
      // The draw leaves the blend operation as the other passes expect it.
      EXPECT_EQ(dev()->GetRenderState(gpu::RenderState::BlendOp), static_cast<uint32_t>(gpu::BlendOperation::Add));
    }
  light->Release();
}

}  // namespace
