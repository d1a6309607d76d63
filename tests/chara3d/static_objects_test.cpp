// Static objects: props by kind, sizing and footprints from the model box, long names,
// whose reference a release gives back, the dimmed draw, and the weapon on its bone.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "chara3d/model_files.h"
#include "chara3d/other_chara.h"
#include "chara3d/weapon.h"
#include "support/texture_fixture.h"

using namespace charatest;

namespace {

// Checks static props and the weapon by calling them directly and reading back their fields, the
// device state and the model factory's reference counts. Each test gets its own factory, so counts
// start afresh, and the global dim flag is put back afterwards so that dimming in one test cannot
// reach the next. Objects that take references live in inner blocks or loop bodies where a test
// reads counts after their destructors have run, and they must be gone before the teardown deletes
// the factory.
class StaticObjectTest : public textest::TextureTest {
 protected:
  void SetUp() override {
    TextureTest::SetUp();
    g_AnimeCharaFactory = new C_AnimeCharaFactory();
    savedDim_ = g_DimWorld;
  }
  void TearDown() override {
    g_DimWorld = savedDim_;
    delete g_AnimeCharaFactory;
    g_AnimeCharaFactory = nullptr;
    TextureTest::TearDown();
  }
  // Counts only entries of kind "mesh", so a prop record under the same file name does not show
  // here. A listed entry that nobody holds gives 0, while a name the factory does not list gives
  // -1; the checks for 0 therefore also prove that the entry is still listed.
  int32_t Refs(const std::string& name) const {
    for (const auto& e : g_AnimeCharaFactory->Describe())
      if (e.name == name && std::string(e.kind) == "mesh") return e.references;
    return -1;
  }
  uint8_t savedDim_ = 0;
};

// A failure is reported at the lines in here and not at the caller's, which is why the
// table-driven callers set a SCOPED_TRACE first.
void ExpectVec(const m3d::Vec3& got, const m3d::Vec3& want) {
  EXPECT_FLOAT_EQ(got.x, want.x);
  EXPECT_FLOAT_EQ(got.y, want.y);
  EXPECT_FLOAT_EQ(got.z, want.z);
}

TEST_F(StaticObjectTest, KindChoosesTheModelAndTheBallGetsItsSpheres) {
  for (const char* n : {"ball.x", "backGround.x", "tree01.x"}) textest::WriteBytes(n, QuadX(""));
  struct Case {
    int32_t kind;
    const char* presetName;
    const char* model;
    int32_t propNumber;
    float sphereRadius;
  };
  // Kinds 1 and 2 get their file name from the kind; kind 7 keeps the name set beforehand. A
  // radius of -1 is what a prop without hit spheres shows.
  const std::vector<Case> cases = {
      {1, "", "ball.x", 1, 0.2f}, {2, "", "backGround.x", 2, -1.0f}, {7, "tree01.x", "tree01.x", 7, -1.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    C_OtherChara o;
    // Must come before InitKind, which loads the model under this name for kind 7.
    std::strcpy(o.modelName, c.presetName);
    o.InitKind(c.kind);
    EXPECT_STREQ(o.modelName, c.model);
    EXPECT_EQ(o.propNumber, c.propNumber);
    EXPECT_EQ(o.propKind, c.kind);
    ASSERT_TRUE(o.model && o.model->mesh);
    // Compares addresses: the object points at the model's own box and holds no copy, so the
    // pointer is good only as long as the model is.
    EXPECT_EQ(o.boxMax, &o.model->boxMax);
    EXPECT_EQ(o.visible, 1);
    EXPECT_EQ(o.inUse, 0);
    EXPECT_FLOAT_EQ(o.hitSpheres[0].radius, c.sphereRadius);
    if (c.kind == 1) {
      ExpectVec(o.hitSpheres[0].offset, {0, 0, 0.2f});
      ExpectVec(o.hitSpheres[1].offset, {0, 0, 0.4f});
      EXPECT_EQ(o.hitSpheres[1].kind, 2);
    }
    EXPECT_EQ(Refs(c.model), 1);
  }
  EXPECT_EQ(Refs("ball.x"), 0);  // each prop gave its model back
}

TEST_F(StaticObjectTest, ScaleFromSizeKeepsOneWhereTheSizeIsNegativeOrTheBoxIsFlat) {
  textest::WriteBytes("quad.x", QuadX(""));  // box 2 x 4 x 1
  textest::WriteBytes("tri.x", kTriangleX);  // box 1 x 1 x 0
  struct Case {
    const char* model;
    m3d::Vec3 size, want;
  };
  // Each axis is the wanted size over the box size: for {1, 8, 3} on the 2 x 4 x 1 quad that is
  // 1/2, 8/4 and 3/1. A negative size leaves its axis at 1.
  const std::vector<Case> cases = {
      {"quad.x", {-1, 2, -1}, {1, 0.5f, 1}},
      {"quad.x", {1, 8, 3}, {0.5f, 2, 3}},
      {"tri.x", {2, 2, 2}, {2, 2, 1}},  // no depth to divide by
      {"", {2, 2, 2}, {1, 1, 1}},       // no model loaded by name
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model);
    C_OtherChara o;
    if (*c.model) o.LoadModel(c.model);
    o.SetScaleFromSize(c.size.x, c.size.y, c.size.z);
    ExpectVec(o.scale, c.want);
  }
}

TEST_F(StaticObjectTest, FootprintTakesTheBoxWhereItIsNegative) {
  textest::WriteBytes("quad.x", QuadX(""));
  struct Case {
    float width, depth, wantWidth, wantDepth;
  };
  // Zero counts as a given size and is kept; only a negative value falls back to the box, as in
  // {-1, 3}, which takes width 2 from the quad and keeps depth 3.
  for (const Case& c : std::vector<Case>{{-1, 3, 2, 3}, {5, -1, 5, 1}, {-1, -1, 2, 1}, {0, 0, 0, 0}}) {
    C_OtherChara o;
    o.LoadModel("quad.x");
    o.SetFootprint(c.width, c.depth);
    EXPECT_FLOAT_EQ(o.footprintWidth, c.wantWidth);
    EXPECT_FLOAT_EQ(o.footprintDepth, c.wantDepth);
  }
}

TEST_F(StaticObjectTest, NamesOfAHundredAndTwentyEightBytesOrMoreAreCut) {
  // 127 characters fit whole, 128 lose the last one, and 300 lose the ".x" as well.
  for (size_t length : {127u, 128u, 300u}) {
    const std::string name = std::string(length - 2, 'n') + ".x";
    C_OtherChara o;
    o.LoadModel(name.c_str());
    const std::string kept = name.substr(0, 127);
    EXPECT_EQ(std::string(o.modelName), kept);
    // The reference is counted under the cut name, so the release has to look it up by that same
    // name. No file of that name is written here, yet the entry still counts its holder.
    EXPECT_EQ(Refs(kept), 1);
    o.ReleaseModel();
    EXPECT_EQ(Refs(kept), 0);
  }
}

TEST_F(StaticObjectTest, ReleaseGivesBackOnlyWhatTheObjectTookByName) {
  textest::WriteBytes("ball.x", QuadX(""));
  // Keeps one reference throughout, so a release too many by the prop below would show as a count
  // of 0.
  C_OtherChara holder;
  holder.LoadModel("ball.x");
  {
    C_OtherChara prop;
    // Sets the name without loading, so a release that went by the name alone would take the
    // holder's reference.
    std::strcpy(prop.modelName, "ball.x");
    prop.ClearPlacement();  // took nothing yet
    EXPECT_EQ(Refs("ball.x"), 1);
    prop.LoadPropModel(1);  // a prop record, not a reference by name
    prop.ReleaseModel();
    EXPECT_EQ(Refs("ball.x"), 1);
    prop.LoadModel("ball.x");
    EXPECT_EQ(Refs("ball.x"), 2);
    prop.LoadModel("ball.x");  // loading again gives the first reference back
    EXPECT_EQ(Refs("ball.x"), 2);
  }
  EXPECT_EQ(Refs("ball.x"), 1);
  // The prop record outlives the object that asked for it.
  EXPECT_EQ(g_AnimeCharaFactory->PropCount(1), 1);
}

TEST_F(StaticObjectTest, PropModelSetsNoBounds) {
  textest::WriteBytes("tree01.x", QuadX(""));
  C_OtherChara o;
  o.LoadPropModel(3);
  ASSERT_TRUE(o.model && o.model->mesh);
  EXPECT_EQ(o.propNumber, 3);
  EXPECT_EQ(o.boxMin, nullptr);
  // With the quad's box this would give 2, 1 and 4; without bounds the scale stays at 1.
  o.SetScaleFromSize(4, 4, 4);
  ExpectVec(o.scale, {1, 1, 1});
}

TEST_F(StaticObjectTest, DimmedDrawDimsACopyOfTheMaterial) {
  textest::WriteBytes("quad.x", QuadX(""));
  C_OtherChara o;
  o.LoadModel("quad.x");
  o.visible = 1;
  g_DimWorld = 1;
  // Three draws in a row, because dimming the stored material would build up: 0.3, then 0.09, then
  // 0.027.
  for (int frame = 0; frame < 3; ++frame) {
    o.Draw(0);
    gpu::Material m;
    g_Device->GetMaterial(&m);  // the last subset's: blue
    EXPECT_FLOAT_EQ(m.diffuse.b, 0.3f) << frame;
    EXPECT_FLOAT_EQ(m.ambient.b, 0.3f);
    EXPECT_FLOAT_EQ(m.diffuse.a, 1.0f);
  }
  EXPECT_FLOAT_EQ(o.model->materials[1].diffuse.b, 1.0f);
  g_DimWorld = 0;
  o.Draw(0);
  gpu::Material m;
  g_Device->GetMaterial(&m);
  EXPECT_FLOAT_EQ(m.diffuse.b, 1.0f);
  EXPECT_EQ(g_Device->GetRenderState(gpu::RenderState::AlphaBlendEnable), 0u);
  o.visible = 0;
  // The device's draw count runs on over the whole test, so the hidden draw is judged by the
  // difference.
  const int before = Null()->DrawCount();
  o.Draw(0);
  EXPECT_EQ(Null()->DrawCount(), before);
}

TEST_F(StaticObjectTest, DimmedWorldDarkensTexturedSubsetsThroughTheEffectOnly) {
  std::ifstream f(std::string(ORVANTA_SOURCE_DIR) + "/demo/baseLightShader.fx", std::ios::binary);
  // The extra parentheses round the first iterator keep this from being parsed as a function
  // declaration.
  const std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  fx::Effect* effect = nullptr;
  std::string message;
  ASSERT_EQ(fx::Effect::Create(g_Device, text.data(), text.size(), &effect, &message), gpu::kOk) << message;
  textest::WriteSolid("t.png", 4, 4, 0xFFFFFFFF);
  textest::WriteBytes("lit.x", QuadX("t.png", "t.png"));
  textest::WriteBytes("plain.x", QuadX("", ""));
  struct Case {
    const char* model;
    uint8_t dim;
    float wantRed;  // of "Diffuse" after the draw (the blue material's red is 0)
  };
  // "Diffuse" is left at the value of the last subset, whose material is blue. Red 1 for lit.x
  // thus shows that a textured subset sends white in place of its material colour, and 0.3 is that
  // white dimmed.
  for (const Case& c : std::vector<Case>{{"lit.x", 0, 1.0f}, {"lit.x", 1, 0.3f}, {"plain.x", 1, 0.0f}}) {
    C_OtherChara o;
    o.LoadModel(c.model);
    o.visible = 1;
    g_DimWorld = c.dim;
    uint32_t passes = 0;
    effect->Begin(&passes, 0);
    o.DrawWithEffect(effect, 0);
    effect->End();
    float diffuse[4] = {};
    effect->GetFloats("Diffuse", diffuse, 4);
    EXPECT_FLOAT_EQ(diffuse[0], c.wantRed) << c.model << " " << int(c.dim);
    EXPECT_FLOAT_EQ(diffuse[3], 1.0f);
  }
  effect->Release();
}

TEST_F(StaticObjectTest, WeaponHoldsTheSwordAndItsTrail) {
  textest::WriteBytes("sword1.x", QuadX(""));
  textest::WriteSolid("weaponLine.bmp.png", 2, 2, 0xFFFFFFFF);
  std::filesystem::rename("weaponLine.bmp.png", "weaponLine.bmp");  // the reader goes by content
  {
    C_Weapon w;
    EXPECT_EQ(w.Init(), 0);
    EXPECT_STREQ(w.modelName, "sword1.x");
    ExpectVec(w.hitSpheres[1].offset, {0, 0, -0.4f});
    EXPECT_FLOAT_EQ(w.hitSpheres[0].radius, 0.4f);
    EXPECT_EQ(w.trailCount, 12);
    ASSERT_NE(w.trailBuffer, nullptr);
    EXPECT_NE(w.trailTexture, nullptr);
    void* p = nullptr;
    ASSERT_EQ(w.trailBuffer->Lock(0, 0, &p, gpu::LockFlags::ReadOnly), gpu::kOk);
    const auto* v = static_cast<const gpu::NormalColorTexVertex*>(p);
    // The twelve vertices form six pairs along the trail. Within the last pair u is 1 on the even
    // vertex and 0 on the odd one, and v grows by a fifth per pair: vertex 2 is in pair 1, so 0.2,
    // and vertex 10 in pair 5, so 1.
    EXPECT_FLOAT_EQ(v[11].y, 1.5f);
    EXPECT_FLOAT_EQ(v[11].z, -0.6f);
    EXPECT_FLOAT_EQ(v[11].u, 0);
    EXPECT_FLOAT_EQ(v[10].u, 1);
    EXPECT_FLOAT_EQ(v[10].v, 1);
    EXPECT_FLOAT_EQ(v[2].v, 0.2f);
    w.trailBuffer->Unlock();
    EXPECT_EQ(w.Init(), 0);  // again: nothing taken twice
    EXPECT_EQ(Refs("sword1.x"), 1);
    EXPECT_EQ(g_TextureFact->RefCount("weaponLine.bmp"), 1);
  }
  EXPECT_EQ(Refs("sword1.x"), 0);
  EXPECT_EQ(g_TextureFact->RefCount("weaponLine.bmp"), 0);
}

TEST_F(StaticObjectTest, WeaponFollowsItsBone) {
  const m3d::Mat4 bone = m3d::RotationY(0.5f) * m3d::Translation(1, 2, 3);
  struct Case {
    int32_t kind;
    m3d::Mat4 want;
  };
  // The leftmost matrix acts first: kind 0 is turned a quarter about X, moved 0.05 along the
  // bone's own z, and only then placed by the bone. Kind 1 takes the bone's matrix unchanged.
  const std::vector<Case> cases = {
      {0, m3d::RotationX(-m3d::kPi / 2) * m3d::Translation(0, 0, 0.05f) * bone}, {1, bone}};
  for (const Case& c : cases) {
    // No Init is needed, since attaching uses just the kind and the matrix passed in.
    C_Weapon w;
    w.weaponKind = c.kind;
    w.AttachToBone(bone);
    for (int r = 0; r < 4; ++r)
      for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(w.world.m[r][k], c.want.m[r][k]) << c.kind;
  }
}

}  // namespace
