// The model cache: sharing by name and release, the built-in props, the set tables, the
// frame numbering, and what a model that cannot be read, or names what it should not,
// leaves behind.
#include <gtest/gtest.h>

#include "chara3d/anime_chara_factory.h"
#include "chara3d/model_files.h"
#include "platform/mesh/two_bone_model.h"
#include "support/texture_fixture.h"

using namespace charatest;

namespace {

// Checks the model cache by writing small .x files to disk, loading them through the factory and
// reading back the records, tables and reference counts. Each test gets a fresh factory, created
// after the texture fixture is set up and deleted before that fixture is torn down, so no count
// carries over between tests. Loads and releases are matched by file name, and the skinned tests
// own the controller a load hands them: they delete it themselves, before the release.
class ModelCacheTest : public textest::TextureTest {
 protected:
  void SetUp() override {
    TextureTest::SetUp();
    cache_ = new C_AnimeCharaFactory();
  }
  void TearDown() override {
    delete cache_;
    TextureTest::TearDown();
  }
  C_AnimeCharaFactory* cache_ = nullptr;
};

// The face count shows which content was read: the quad has two faces, the triangle that
// overwrites it on disk has one. The second load still sees two. Only after both references are
// dropped does the third load report one.
TEST_F(ModelCacheTest, StaticMeshIsSharedUntilItsLastReleaseAndThenReadAgain) {
  textest::WriteBytes("quad.x", QuadX(""));
  MeshRecord* a = nullptr;
  MeshRecord* b = nullptr;
  cache_->LoadMesh("quad.x", &a);
  ASSERT_TRUE(a && a->mesh);
  EXPECT_EQ(a->mesh->GetNumFaces(), 2u);
  textest::WriteBytes("quad.x", kTriangleX);  // a second load must not read the file
  cache_->LoadMesh("quad.x", &b);
  EXPECT_EQ(a, b);
  EXPECT_EQ(b->mesh->GetNumFaces(), 2u);
  // Release clears the pointer it is given, here b; a still points to the shared record, so its
  // loaded flag can be read.
  cache_->ReleaseMesh("quad.x", &b);
  EXPECT_EQ(b, nullptr);
  EXPECT_EQ(a->loaded, 1);  // still held once
  cache_->ReleaseMesh("quad.x", &a);
  cache_->ReleaseMesh("quad.x", &a);  // an extra release is ignored
  MeshRecord* c = nullptr;
  cache_->LoadMesh("quad.x", &c);
  ASSERT_TRUE(c && c->mesh);
  EXPECT_EQ(c->mesh->GetNumFaces(), 1u);
  cache_->ReleaseMesh("quad.x", &c);
}

// The bounds are compared as extents, 2 wide and 4 high, so the check does not depend on where the
// quad lies.
TEST_F(ModelCacheTest, StaticMeshRecordHasMaterialsAndBounds) {
  textest::WriteBytes("quad.x", QuadX(""));
  MeshRecord* r = nullptr;
  cache_->LoadMesh("quad.x", &r);
  ASSERT_TRUE(r && r->mesh);
  ASSERT_EQ(r->subsetCount, 2u);
  EXPECT_FLOAT_EQ(r->materials[0].diffuse.r, 1.0f);
  EXPECT_FLOAT_EQ(r->materials[0].ambient.r, 1.0f);  // ambient follows diffuse
  EXPECT_FLOAT_EQ(r->materials[1].ambient.b, 1.0f);
  EXPECT_FLOAT_EQ(r->boxMax.x - r->boxMin.x, 2.0f);
  EXPECT_FLOAT_EQ(r->boxMax.y - r->boxMin.y, 4.0f);
  EXPECT_GT(r->sphereRadius, 0.0f);
  cache_->ReleaseMesh("quad.x", &r);
}

// A failed load still hands out a record and counts one reference, so the caller must release it
// like a good one. The entry stays listed at count 0 afterwards, which is why index 0 can still be
// read.
TEST_F(ModelCacheTest, MissingMeshCountsItsReferenceAndTakesNoBounds) {
  MeshRecord* r = nullptr;
  cache_->LoadMesh("missing.x", &r);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->mesh, nullptr);
  EXPECT_EQ(r->loaded, 0);
  EXPECT_EQ(r->sphereRadius, 0.0f);
  auto entries = cache_->Describe();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].references, 1);
  EXPECT_FALSE(entries[0].loaded);
  cache_->ReleaseMesh("missing.x", &r);
  EXPECT_EQ(cache_->Describe()[0].references, 0);
}

TEST_F(ModelCacheTest, ModelTextureNamesAreDataNamesOfTheGameFolder) {
  std::filesystem::create_directories("sub");
  textest::WriteSolid("sub/red.png", 4, 4, 0xFFFF0000);
  textest::WriteSolid("blue.png", 4, 4, 0xFF0000FF);
  textest::WriteBytes("pic.tga", "not a picture this engine reads");
  struct Case {
    std::string inFile;
    bool textured;
    std::string cacheName;  // what the texture cache holds it under
  };
  const std::vector<Case> cases = {
      {"sub\\\\red.png", true, "sub/red.png"},     // "\" is the folder separator
      {".\\\\blue.png", true, "blue.png"},         // ".\" is the game folder
      {"C:\\\\art\\\\blue.png", false, ""},        // absolute names are refused
      {"/tmp/blue.png", false, ""},
      {"..\\\\blue.png", false, ""},               // and names that climb out
      {"pic.tga", false, ""},                      // unreadable: untextured
      {"nowhere.png", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.inFile);
    // The same model name is rewritten for every case. This works only because the release at the
    // end of the loop drops the last reference, so the next load reads the new file.
    textest::WriteBytes("m.x", QuadX(c.inFile));
    MeshRecord* r = nullptr;
    cache_->LoadMesh("m.x", &r);
    ASSERT_TRUE(r && r->mesh);
    EXPECT_EQ(r->textures[0] != nullptr, c.textured);
    EXPECT_EQ(r->textureNames[0], c.cacheName);
    EXPECT_EQ(r->textures[1], nullptr);
    if (!c.cacheName.empty()) EXPECT_EQ(g_TextureFact->RefCount(c.cacheName.c_str()), 1);
    cache_->ReleaseMesh("m.x", &r);
    // The model's release must also give back its texture reference, taking the count from 1 to 0.
    if (!c.cacheName.empty()) EXPECT_EQ(g_TextureFact->RefCount(c.cacheName.c_str()), 0);
  }
}

// Both requests for index 1 return the same record, and the count rises to 2 rather than a second
// mesh being made.
TEST_F(ModelCacheTest, PropMeshIsOneRecordCountedPerRequest) {
  textest::WriteBytes("ball.x", QuadX(""));
  MeshRecord* a = nullptr;
  MeshRecord* b = nullptr;
  EXPECT_TRUE(cache_->GetPropMesh(1, &a));
  EXPECT_TRUE(cache_->GetPropMesh(1, &b));
  EXPECT_EQ(a, b);
  ASSERT_TRUE(a && a->mesh);
  EXPECT_EQ(cache_->PropCount(1), 2);
  EXPECT_EQ(a->sphereRadius, 0.0f);  // props take no bounds
  for (int bad : {-1, 4}) {
    // Starts out non-null, so the null afterwards proves that a refused index clears the caller's
    // pointer.
    MeshRecord* r = a;
    EXPECT_FALSE(cache_->GetPropMesh(bad, &r));
    EXPECT_EQ(r, nullptr);
  }
}

// Two sets stay in the controller's order whatever their names. With five, the name picks the
// slot: wait goes to 0, move1 to 1, damage to 10 and knockdown2 to 13. "Other" gets none, so the
// set count is 5 while the table has 14 entries, the unfilled ones null.
TEST_F(ModelCacheTest, SetTableFollowsTheControllerForTwoSetsAndTheNamesForMore) {
  struct Case {
    std::vector<std::string> sets;
    std::vector<std::string> table;  // expected entries ("" null)
  };
  const std::vector<Case> cases = {
      {{"Beta", "Alpha"}, {"Beta", "Alpha"}},
      {{"AnimName_move1", "Other", "AnimName_wait", "AnimName_knockdown2", "AnimName_damage"},
       {"AnimName_wait", "AnimName_move1", "", "", "", "", "", "", "", "", "AnimName_damage", "", "",
        "AnimName_knockdown2"}},
  };
  for (const Case& c : cases) {
    textest::WriteBytes("u.x", SetsX(c.sets));
    int32_t frames = 0, sets = 0;
    AnimeState st;
    const std::vector<mesh::AnimationSet*>* table = nullptr;
    ASSERT_EQ(cache_->LoadAnimeModel("u.x", &frames, &sets, &st, &table), gpu::kOk);
    EXPECT_EQ(sets, static_cast<int32_t>(c.sets.size()));
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->size(), c.table.size());
    for (size_t i = 0; i < c.table.size(); ++i)
      EXPECT_EQ((*table)[i] ? (*table)[i]->GetName() : std::string(), c.table[i]) << i;
    ASSERT_NE(st.controller, nullptr);
    // Track 0 starts on the table's first entry, which in the second case is the third set in the
    // file.
    EXPECT_EQ(st.controller->GetTrackAnimationSet(0), (*table)[0]);
    delete st.controller;
    cache_->ReleaseAnimeModel("u.x");
  }
}

// Frames are looked up by name, so the stored index is tested apart from the search order. The
// null arguments show that the set count and the table are optional outputs.
TEST_F(ModelCacheTest, FramesAreNumberedSiblingChainBeforeChildren) {
  textest::WriteBytes("tree.x", kNumberingTreeX);
  int32_t frames = 0;
  AnimeState st;
  ASSERT_EQ(cache_->LoadAnimeModel("tree.x", &frames, nullptr, &st, nullptr), gpu::kOk);
  EXPECT_EQ(frames, 5);
  const std::vector<std::pair<const char*, int>> want = {{"Root", 0}, {"A", 1}, {"B", 2}, {"D", 3}, {"C", 4}};
  for (auto [name, index] : want) {
    auto* f = static_cast<HierarchyFrame*>(mesh::FrameFind(st.frameRoot, name));
    ASSERT_NE(f, nullptr) << name;
    EXPECT_EQ(f->index, index) << name;
  }
  EXPECT_EQ(st.controller, nullptr);  // no sets, no controller
  cache_->ReleaseAnimeModel("tree.x");
}

// Empty content means no file is written and an absent name is loaded; the other case is a file
// with a header and nothing after it.
TEST_F(ModelCacheTest, UnreadableSkinnedModelReportsFailureWithNoFrames) {
  for (const char* content : {"", "xof 0303txt 0032\n"}) {
    SCOPED_TRACE(content);
    if (*content) textest::WriteBytes("bad.x", content);
    const char* name = *content ? "bad.x" : "absent.x";
    // Preset to 7 so that the zeros below can only come from the failed load writing its outputs.
    int32_t frames = 7, sets = 7;
    AnimeState st;
    EXPECT_EQ(cache_->LoadAnimeModel(name, &frames, &sets, &st, nullptr), gpu::kFail);
    EXPECT_EQ(frames, 0);
    EXPECT_EQ(sets, 0);
    EXPECT_EQ(st.frameRoot, nullptr);
    EXPECT_EQ(st.controller, nullptr);
    cache_->ReleaseAnimeModel(name);
  }
}

// A bone whose frame is absent still needs a matrix to point at, or the null check in the loop
// would fail. It stays at height 0, while the bones that have frames end up at 3.
TEST_F(ModelCacheTest, BoneWithoutFrameFollowsTheIdentity) {
  textest::WriteBytes("ghost.x", kGhostBoneX);
  int32_t frames = 0;
  AnimeState st;
  ASSERT_EQ(cache_->LoadAnimeModel("ghost.x", &frames, nullptr, &st, nullptr), gpu::kOk);
  auto* body = static_cast<HierarchyFrame*>(mesh::FrameFind(st.frameRoot, "Body"));
  ASSERT_TRUE(body && body->meshContainer);
  auto* c = static_cast<HierarchyMeshContainer*>(body->meshContainer);
  ASSERT_NE(c->skinInfo, nullptr);
  // Must run before the matrices are read, as it works out the combined frame matrices that the
  // bone pointers refer to.
  MY_HIERARCHY::UpdateFrameMatrices(st.frameRoot, nullptr);
  for (uint32_t i = 0; i < c->skinInfo->GetNumBones(); ++i) {
    ASSERT_NE(c->boneMatrices[i], nullptr);
    const float y = c->boneMatrices[i]->m[3][1];
    EXPECT_FLOAT_EQ(y, c->skinInfo->GetBoneName(i) == "Ghost" ? 0.0f : 3.0f) << c->skinInfo->GetBoneName(i);
  }
  cache_->ReleaseAnimeModel("ghost.x");
}

// Both loads share one frame tree, but each gets its own controller, so two units can play
// different animations of one model.
TEST_F(ModelCacheTest, SkinnedModelSharesItsTreeAndClonesTheControllerPerLoad) {
  textest::WriteBytes("two.x", kTwoBoneX);
  AnimeState a, b;
  int32_t frames = 0, sets = 0;
  ASSERT_EQ(cache_->LoadAnimeModel("two.x", &frames, &sets, &a, nullptr), gpu::kOk);
  ASSERT_EQ(cache_->LoadAnimeModel("two.x", &frames, &sets, &b, nullptr), gpu::kOk);
  EXPECT_EQ(a.frameRoot, b.frameRoot);
  EXPECT_NE(a.controller, b.controller);
  EXPECT_EQ(frames, 4);
  EXPECT_EQ(sets, 2);
  EXPECT_GT(a.sphereRadius, 0.0f);
  // The box is as wide as the sphere's diameter.
  EXPECT_FLOAT_EQ(a.boxMax.x - a.boxMin.x, 2 * a.sphereRadius);
  // Asks the cache again on each call, so every check sees the current counts and not an old copy.
  auto entry = [&] {
    for (const auto& e : cache_->Describe())
      if (e.name == "two.x") return e;
    return ModelCacheEntryInfo{};
  };
  EXPECT_EQ(entry().references, 2);
  EXPECT_EQ(entry().frames, 4);
  delete a.controller;
  delete b.controller;
  cache_->ReleaseAnimeModel("two.x");
  EXPECT_TRUE(entry().loaded);
  cache_->ReleaseAnimeModel("two.x");
  EXPECT_FALSE(entry().loaded);
  EXPECT_EQ(entry().references, 0);
}

}  // namespace
