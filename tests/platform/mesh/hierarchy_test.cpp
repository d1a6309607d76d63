// The skinned hierarchy and the animation controller on our two-bone model: poses
// against matrices worked out by hand, a cross-fade, clones on one hierarchy, the
// palette conversion, and the Debian models' skins.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>

#include "platform/gpu/null_device.h"
#include "platform/mesh/hierarchy.h"
#include "platform/mesh/two_bone_model.h"

namespace {

struct DeviceDeleter {
  void operator()(gpu::Device* d) const { d->Release(); }
};
using DevicePtr = std::unique_ptr<gpu::Device, DeviceDeleter>;

// The plainest allocator: the loader's records as they are.
class PlainHierarchy : public mesh::AllocateHierarchy {
 public:
  gpu::Result CreateFrame(const char* name, mesh::Frame** out) override {
    *out = new mesh::Frame;
    (*out)->name = name;
    ++frames;
    return gpu::kOk;
  }
  gpu::Result CreateMeshContainer(const char* name, mesh::Mesh* m, const mesh::MeshMaterial* mats, uint32_t n,
                                  const uint32_t* adj, mesh::SkinInfo* skin, mesh::MeshContainer** out) override {
    auto* c = new mesh::MeshContainer;
    c->name = name;
    c->mesh = m;
    m->AddRef();
    c->materials.assign(mats, mats + n);
    c->adjacency.assign(adj, adj + m->GetNumFaces() * 3);
    c->skinInfo = skin;
    if (skin) skin->AddRef();
    *out = c;
    return gpu::kOk;
  }
  gpu::Result DestroyFrame(mesh::Frame* f) override {
    delete f;
    --frames;
    return gpu::kOk;
  }
  gpu::Result DestroyMeshContainer(mesh::MeshContainer* c) override {
    c->mesh->Release();
    if (c->skinInfo) c->skinInfo->Release();
    delete c;
    return gpu::kOk;
  }
  int frames = 0;
};

struct Loaded {
  DevicePtr device{gpu::CreateNullDevice(gpu::PresentParams{})};
  PlainHierarchy alloc;
  mesh::Frame* root = nullptr;
  mesh::AnimationController* controller = nullptr;
  explicit Loaded(const std::string& bytes) {
    std::string message;
    EXPECT_EQ(mesh::LoadMeshHierarchyFromXInMemory(bytes.data(), bytes.size(), device.get(), &alloc, &root,
                                                   &controller, &message),
              gpu::kOk)
        << message;
  }
  ~Loaded() {
    delete controller;
    mesh::DestroyHierarchy(root, &alloc);
    EXPECT_EQ(alloc.frames, 0);
  }
  mesh::Frame* F(const char* name) { return mesh::FrameFind(root, name); }
};

void ExpectMatrix(const m3d::Mat4& got, const m3d::Mat4& want, float tol = 1e-5f) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(got.m[r][c], want.m[r][c], tol) << "row " << r << " col " << c;
}

const float kPi = 3.14159265358979f;

// Bone2's pose: a turn about z by the angle, 2 up (row vectors: rotation, then move).
// An .x rotation key names the conjugate of the turn in row-vector terms, as D3DX plays
// it and as the importer hands it over: the key (cos a/2, 0, 0, sin a/2) turns +x
// towards -y.
m3d::Mat4 Bone2Pose(float degrees) {
  float a = -degrees * kPi / 180, c = std::cos(a), s = std::sin(a);
  m3d::Mat4 m;
  m.m[0][0] = c, m.m[0][1] = s;
  m.m[1][0] = -s, m.m[1][1] = c;
  m.m[3][1] = 2;
  return m;
}

TEST(Hierarchy, TwoBoneModelLoadsItsTreeSkinAndSets) {
  Loaded l(kTwoBoneX);
  ASSERT_TRUE(l.root);
  EXPECT_EQ(l.root->name, "Root");
  ASSERT_TRUE(l.F("Bone2"));
  EXPECT_EQ(l.F("Bone1")->firstChild, l.F("Bone2"));
  mesh::MeshContainer* c = l.F("Body")->meshContainer;
  ASSERT_TRUE(c && c->skinInfo);
  EXPECT_EQ(c->skinInfo->GetNumBones(), 2u);
  EXPECT_EQ(c->skinInfo->GetBoneName(1), "Bone2");
  // Faces 0 and 1 share the edge 1-2.
  EXPECT_EQ(c->adjacency[0 * 3 + 1], 1u);
  ASSERT_TRUE(l.controller);
  EXPECT_EQ(l.controller->GetNumAnimationSets(), 2u);
  // No AnimTicksPerSecond in the file: 4800 ticks a second, so 4800 ticks last one second.
  EXPECT_DOUBLE_EQ(l.controller->GetAnimationSet(0)->GetPeriod(), 1.0);
}

TEST(Hierarchy, PosesMatchHandComputedMatrices) {
  Loaded l(kTwoBoneX);
  ASSERT_TRUE(l.controller);
  struct Case {
    double seconds;
    float degrees;
  } cases[] = {{0.0, 0}, {0.25, 22.5f}, {0.5, 45}, {1.5, 45}};  // the set loops after one second
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds);
    l.controller->SetTrackPosition(0, c.seconds);
    l.controller->AdvanceTime(0);
    ExpectMatrix(l.F("Bone2")->transformation, Bone2Pose(c.degrees));
  }
  // Skinning the top corner (-0.5, 4, 0) at 45 degrees by hand: offset to (-0.5, 2, 0),
  // turned by -45 degrees to (-0.5c + 2s, 0.5s + 2c), moved up 2.
  mesh::SkinInfo* skin = l.F("Body")->meshContainer->skinInfo;
  m3d::Mat4 m = skin->GetBoneOffsetMatrix(1) * l.F("Bone2")->transformation * l.F("Bone1")->transformation;
  m3d::Vec3 p = m3d::TransformCoord({-0.5f, 4, 0}, m);
  const float h = std::sqrt(0.5f);
  EXPECT_NEAR(p.x, -0.5f * h + 2 * h, 1e-5);
  EXPECT_NEAR(p.y, 0.5f * h + 2 * h + 2, 1e-5);
}

TEST(Hierarchy, TwoTracksAtHalfWeightCrossFade) {
  Loaded l(kTwoBoneX);
  mesh::AnimationController* c = l.controller;
  mesh::AnimationSet* swing = c->GetAnimationSetByName("Swing");
  ASSERT_TRUE(swing);
  c->SetTrackAnimationSet(0, swing);
  c->SetTrackAnimationSet(1, swing);
  mesh::TrackDesc a, b;
  a.enable = b.enable = true;
  a.weight = b.weight = 0.5f;
  a.position = 0;    // no turn
  b.position = 0.5;  // 45 degrees
  c->SetTrackDesc(0, a);
  c->SetTrackDesc(1, b);
  c->AdvanceTime(0);
  ExpectMatrix(l.F("Bone2")->transformation, Bone2Pose(22.5f));
  // A track of high priority takes the output from the low ones.
  c->SetTrackPriority(1, mesh::TrackPriority::High);
  c->AdvanceTime(0);
  ExpectMatrix(l.F("Bone2")->transformation, Bone2Pose(45));
  // Lift alone moves Bone1; its channel for a frame the model lacks is ignored.
  c->SetTrackEnable(1, false);
  c->SetTrackAnimationSet(0, c->GetAnimationSetByName("Lift"));
  c->SetTrackWeight(0, 1);
  c->AdvanceTime(0.1);
  EXPECT_FLOAT_EQ(l.F("Bone1")->transformation.m[3][1], 1.0f);
  EXPECT_FLOAT_EQ(l.F("Root")->transformation.m[3][0], 0.0f);
}

TEST(Hierarchy, AdvanceTimeZeroRewritesAndClonesPoseTheSharedFramesApart) {
  Loaded l(kTwoBoneX);
  mesh::AnimationController* base = l.controller;
  std::unique_ptr<mesh::AnimationController> a(base->Clone(base->GetMaxNumAnimationOutputs(),
                                                           base->GetMaxNumAnimationSets(), 2, 0));
  std::unique_ptr<mesh::AnimationController> b(base->Clone(base->GetMaxNumAnimationOutputs(),
                                                           base->GetMaxNumAnimationSets(), 2, 0));
  ASSERT_TRUE(a && b);
  a->AdvanceTime(0.25);
  b->AdvanceTime(0.5);
  a->AdvanceTime(0);
  ExpectMatrix(l.F("Bone2")->transformation, Bone2Pose(22.5f));
  b->AdvanceTime(0);
  ExpectMatrix(l.F("Bone2")->transformation, Bone2Pose(45));
  EXPECT_DOUBLE_EQ(a->GetTime(), 0.25);
  // A pose changed by hand is written over by a step of no time.
  l.F("Bone2")->transformation = m3d::Scaling(5, 5, 5);
  a->AdvanceTime(0);
  ExpectMatrix(l.F("Bone2")->transformation, Bone2Pose(22.5f));
}

TEST(Hierarchy, PaletteConversionKeepsFourIndexedWeights) {
  Loaded l(kTwoBoneX);
  mesh::MeshContainer* c = l.F("Body")->meshContainer;
  uint32_t influences = 0;
  std::vector<mesh::BoneCombination> combos;
  mesh::Mesh* blended = nullptr;
  ASSERT_EQ(c->skinInfo->ConvertToIndexedBlendedMesh(c->mesh, &influences, &combos, &blended), gpu::kOk);
  std::unique_ptr<mesh::Mesh, void (*)(mesh::Mesh*)> hold(blended, [](mesh::Mesh* m) { m->Release(); });
  EXPECT_EQ(influences, 2u);
  ASSERT_EQ(combos.size(), 1u);
  EXPECT_EQ(combos[0].boneIds, (std::vector<uint32_t>{0, 1}));
  EXPECT_EQ(combos[0].faceCount, 4u);
  mesh::VertexLayout lay = mesh::LayoutOf(blended->GetFvf());
  EXPECT_EQ(lay.weightCount, 3);
  ASSERT_GE(lay.indices, 0);
  ASSERT_GE(lay.normal, 0);
  uint8_t* v = nullptr;
  blended->LockVertexBuffer(gpu::LockFlags::ReadOnly, reinterpret_cast<void**>(&v));
  for (uint32_t i = 0; i < blended->GetNumVertices(); ++i) {
    float w[3];
    uint8_t idx[4];
    m3d::Vec3 p;
    std::memcpy(&p, v + i * lay.stride, 12);
    std::memcpy(w, v + i * lay.stride + lay.weights, 12);
    std::memcpy(idx, v + i * lay.stride + lay.indices, 4);
    // Half and half in the middle; whole on the ends (the fourth weight is 1 - the rest).
    float onBone2 = (idx[0] == 1 ? w[0] : 0) + (idx[1] == 1 ? w[1] : 0);
    float expected = p.y == 0 ? 0.0f : (p.y == 2 ? 0.5f : 1.0f);
    EXPECT_NEAR(onBone2, expected, 1e-6) << "vertex at y " << p.y;
  }
  blended->UnlockVertexBuffer();
}

TEST(Hierarchy, DebianSkinnedModelsFitOnePaletteAMaterial) {
  struct Case {
    const char* file;
    uint32_t bones;
  } cases[] = {{"Testwuson.X", 37}, {"anim_test.x", 4}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.file);
    std::ifstream f(std::string("/usr/share/assimp/models/X/") + k.file, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    Loaded l(bytes);
    mesh::MeshContainer* c = nullptr;
    std::vector<mesh::Frame*> stack{l.root};
    while (!stack.empty() && !c) {
      mesh::Frame* fr = stack.back();
      stack.pop_back();
      if (!fr) continue;
      if (fr->meshContainer && fr->meshContainer->skinInfo) c = fr->meshContainer;
      stack.push_back(fr->sibling);
      stack.push_back(fr->firstChild);
    }
    ASSERT_TRUE(c);
    EXPECT_EQ(c->skinInfo->GetNumBones(), k.bones);
    uint32_t influences = 0;
    std::vector<mesh::BoneCombination> combos;
    mesh::Mesh* blended = nullptr;
    ASSERT_EQ(c->skinInfo->ConvertToIndexedBlendedMesh(c->mesh, &influences, &combos, &blended), gpu::kOk);
    EXPECT_EQ(combos.size(), c->materials.size());
    EXPECT_LE(influences, 4u);
    EXPECT_EQ(blended->GetNumFaces(), c->mesh->GetNumFaces());
    blended->Release();
    // Bones without a frame (anim_test.x names joint3 and joint4) are found missing, not crashed on.
    int missing = 0;
    for (uint32_t b = 0; b < c->skinInfo->GetNumBones(); ++b) missing += !mesh::FrameFind(l.root, c->skinInfo->GetBoneName(b));
    if (std::string(k.file) == "anim_test.x") EXPECT_EQ(missing, 2);
  }
}

}  // namespace
