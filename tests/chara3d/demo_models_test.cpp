// The demo's models as the battle will use them: the props load with their materials,
// the unit with its skeleton, its hand frame and every named set.
#include <gtest/gtest.h>

#include <filesystem>

#include "chara3d/anime_chara_factory.h"
#include "support/texture_fixture.h"

namespace {

// Loads the demo's models through the model factory and checks the properties that drawing and
// animation depend on. The files are copied under their bare names into the working directory,
// where the factory looks them up. The factory is created after the base fixture is ready and
// deleted before it is torn down, so the models are released while their surroundings still exist.
class DemoModelsTest : public textest::TextureTest {
 protected:
  void SetUp() override {
    TextureTest::SetUp();
    for (const char* n : {"ball.x", "sword1.x", "tree01.x", "backGround.x", "unit01.x"})
      std::filesystem::copy_file(std::string(ORVANTA_SOURCE_DIR) + "/demo/" + n, n);
    g_AnimeCharaFactory = new C_AnimeCharaFactory();
  }
  void TearDown() override {
    delete g_AnimeCharaFactory;
    g_AnimeCharaFactory = nullptr;
    TextureTest::TearDown();
  }
};

// Props are asked for by number, the index into kPropFileNames, so both the order of that table
// and each model's subset count are held here.
TEST_F(DemoModelsTest, PropsLoadWithTheirSubsets) {
  const std::vector<std::pair<int, uint32_t>> props = {{0, 2}, {1, 1}, {2, 1}, {3, 2}};  // number, subsets
  for (auto [number, subsets] : props) {
    MeshRecord* r = nullptr;
    ASSERT_TRUE(g_AnimeCharaFactory->GetPropMesh(number, &r));
    ASSERT_TRUE(r && r->mesh) << kPropFileNames[number];
    EXPECT_EQ(r->subsetCount, subsets) << kPropFileNames[number];
  }
  MeshRecord* ball = nullptr;
  g_AnimeCharaFactory->LoadMesh("ball.x", &ball);
  ASSERT_TRUE(ball && ball->mesh);
  // With a width of exactly 1 the scale is the wanted size itself: a sphere of radius 0.5 is drawn
  // at scale 1.
  EXPECT_NEAR(ball->boxMax.x - ball->boxMin.x, 1.0f, 1e-4f);  // the debug spheres scale it by the diameter
  g_AnimeCharaFactory->ReleaseMesh("ball.x", &ball);
}

TEST_F(DemoModelsTest, UnitHasItsHandFrameEveryNamedSetAndFewBones) {
  int32_t frames = 0, sets = 0;
  AnimeState st;
  const std::vector<mesh::AnimationSet*>* table = nullptr;
  ASSERT_EQ(g_AnimeCharaFactory->LoadAnimeModel("unit01.x", &frames, &sets, &st, &table), gpu::kOk);
  EXPECT_EQ(frames, 20);
  EXPECT_EQ(sets, kNamedAnimationSets);
  ASSERT_NE(table, nullptr);
  // The table is indexed in the order of kAnimationSetNames; a set absent from the file would
  // leave a null entry, so every one is checked before it is used.
  for (int i = 0; i < kNamedAnimationSets; ++i) {
    ASSERT_NE((*table)[i], nullptr) << kAnimationSetNames[i];
    EXPECT_EQ((*table)[i]->GetTicksPerSecond(), 4800);
  }
  // The frame is found by its exact name, so renaming it in the model breaks the lookup.
  EXPECT_NE(mesh::FrameFind(st.frameRoot, "Frame30_born_te_right"), nullptr);
  auto* body = static_cast<HierarchyFrame*>(mesh::FrameFind(st.frameRoot, "Frame_body"));
  ASSERT_TRUE(body && body->meshContainer);
  auto* c = static_cast<HierarchyMeshContainer*>(body->meshContainer);
  ASSERT_NE(c->skinInfo, nullptr);
  EXPECT_LT(c->skinInfo->GetNumBones(), 20u);
  EXPECT_EQ(c->mesh->GetNumFaces(), 646u);
  EXPECT_EQ(c->boneCombinations.size(), 3u);  // one palette covers the bones: a draw per material
  EXPECT_LE(c->maxFaceInfluences, 2u);
  EXPECT_NEAR(st.sphereCentre.y, 86.0f, 10.0f);
  // The controller belongs to this caller's state and is deleted here, while the frames belong to
  // the cache and go back by name.
  delete st.controller;
  g_AnimeCharaFactory->ReleaseAnimeModel("unit01.x");
}

}  // namespace
