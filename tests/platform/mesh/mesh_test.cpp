// The mesh on the null device: static loading, subsets, locks, clones, normals, rays
// and bounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>

#include "platform/gpu/null_device.h"
#include "platform/mesh/mesh_loader.h"
#include "platform/mesh/two_bone_model.h"

namespace {

// Both deleters hand back a reference through Release instead of deleting the object. Each test
// declares its device before its meshes, so reverse destruction order lets the meshes go while the
// test still holds the device.
struct DeviceDeleter {
  void operator()(gpu::Device* d) const { d->Release(); }
};
// unique_ptr does not call its deleter on null, so a MeshPtr made from a failed load needs no
// check here.
struct MeshDeleter {
  void operator()(mesh::Mesh* m) const { m->Release(); }
};
using DevicePtr = std::unique_ptr<gpu::Device, DeviceDeleter>;
using MeshPtr = std::unique_ptr<mesh::Mesh, MeshDeleter>;

DevicePtr NullDevice() { return DevicePtr(gpu::CreateNullDevice(gpu::PresentParams{})); }

// A file that cannot be opened gives an empty string, not an error, so the failure shows up in the
// result of the load that follows.
std::string ReadAll(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// The check is EXPECT because gtest's ASSERT macros cannot be used in a function that returns a
// value. After a failed load the test runs on, possibly with a null mesh, so a caller that must
// stop there asserts the pointer itself.
MeshPtr Load(gpu::Device* d, const std::string& bytes, std::vector<mesh::MeshMaterial>* mats = nullptr) {
  mesh::Mesh* m = nullptr;
  std::string message;
  EXPECT_EQ(mesh::LoadMeshFromXInMemory(bytes.data(), bytes.size(), d, mats, &m, &message), gpu::kOk) << message;
  return MeshPtr(m);
}

// A unit square in the x-y plane at z = z0, two faces, attributes 0 and 1.
MeshPtr Square(gpu::Device* d, float z0, bool index32) {
  // Create takes the face count before the vertex count: 2 faces, 4 vertices.
  mesh::Mesh* m = nullptr;
  EXPECT_EQ(mesh::Mesh::Create(d, 2, 4, gpu::Fvf::Xyz, index32, &m), gpu::kOk);
  float* v = nullptr;
  m->LockVertexBuffer(0, reinterpret_cast<void**>(&v));
  // With Xyz alone a vertex is three packed floats, so the twelve values can be copied in one go.
  // The corners are 0 (0,0), 1 (0,1), 2 (1,0) and 3 (1,1).
  const float p[12] = {0, 0, z0, 0, 1, z0, 1, 0, z0, 1, 1, z0};
  std::memcpy(v, p, sizeof p);
  m->UnlockVertexBuffer();
  void* ib = nullptr;
  m->LockIndexBuffer(0, &ib);
  // Both faces wind the same way and share the edge 1-2, the line x + y = 1. The ray cases rely on
  // that split: face 0 lies where x + y is below 1, face 1 where it is above.
  const uint32_t idx[6] = {0, 1, 2, 2, 1, 3};
  for (int i = 0; i < 6; ++i) {
    // The buffer's element width follows index32, so the store has to use the matching type;
    // 16-bit stores into a 32-bit buffer would pack two indices into one.
    if (index32) static_cast<uint32_t*>(ib)[i] = idx[i];
    else static_cast<uint16_t*>(ib)[i] = static_cast<uint16_t>(idx[i]);
  }
  m->UnlockIndexBuffer();
  uint32_t* a = nullptr;
  m->LockAttributeBuffer(0, &a);
  // One face per attribute gives the subset tests two subsets to tell apart.
  a[0] = 0, a[1] = 1;
  m->UnlockAttributeBuffer();
  return MeshPtr(m);
}

TEST(Mesh, StaticLoadJoinsSubsetsAndDrawsEachOnce) {
  DevicePtr d = NullDevice();
  std::vector<mesh::MeshMaterial> mats;
  MeshPtr m = Load(d.get(), ReadAll("/usr/share/assimp/models/X/kwxport_test_cubewithvcolors.x"), &mats);
  ASSERT_TRUE(m);
  EXPECT_EQ(mats.size(), 3u);
  EXPECT_EQ(m->GetNumFaces(), 12u);
  EXPECT_TRUE(m->GetFvf() & gpu::Fvf::Diffuse);
  EXPECT_FALSE(m->Uses32BitIndices());
  EXPECT_EQ(m->GetAttributeTable().size(), 3u);
  gpu::NullDevice* nd = gpu::AsNullDevice(d.get());
  // Clearing the record here leaves only the draws below in the count, whatever the load did on
  // the device.
  nd->ClearCalls();
  for (uint32_t s = 0; s < 3; ++s) EXPECT_EQ(m->DrawSubset(s), gpu::kOk);
  EXPECT_EQ(m->DrawSubset(7), gpu::kOk);  // no faces: nothing drawn
  // Subsets 0 to 2 give one call each. Subset 7 returned kOk as well but must add nothing, so the
  // total is 3 and not 4.
  EXPECT_EQ(nd->CountCalls("DrawIndexedPrimitive"), 3);
}

TEST(Mesh, LargeModelUsesThirtyTwoBitIndicesOnlyWhenNeeded) {
  DevicePtr d = NullDevice();
  mesh::Mesh* m = nullptr;
  // A 16-bit index reaches 65535 at most, so 70000 vertices cannot all be addressed and the
  // request is refused; the same sizes pass with 32-bit indices.
  EXPECT_EQ(mesh::Mesh::Create(d.get(), 1, 70000, gpu::Fvf::Xyz, false, &m), gpu::kInvalidArg);
  EXPECT_EQ(mesh::Mesh::Create(d.get(), 1, 70000, gpu::Fvf::Xyz, true, &m), gpu::kOk);
  // This mesh is held by a raw pointer, so its reference is given back by hand.
  m->Release();
  MeshPtr w = Load(d.get(), ReadAll("/usr/share/assimp/models/X/Testwuson.X"));
  ASSERT_TRUE(w);
  EXPECT_EQ(w->GetNumFaces(), 3732u);
  EXPECT_FALSE(w->Uses32BitIndices());
}

TEST(Mesh, LocksAreExclusiveAndChangesReachTheNextDraw) {
  DevicePtr d = NullDevice();
  MeshPtr m = Square(d.get(), 0, false);
  void* p = nullptr;
  ASSERT_EQ(m->LockVertexBuffer(0, &p), gpu::kOk);
  // The refused lock is passed the same p, and the write below still goes through it, so a refusal
  // must leave the caller's pointer as it was.
  EXPECT_EQ(m->LockVertexBuffer(0, &p), gpu::kInvalidCall);
  static_cast<float*>(p)[0] = -3;
  EXPECT_EQ(m->UnlockVertexBuffer(), gpu::kOk);
  // The failed second lock must not have been counted: one unlock ends the lock, and another has
  // nothing left to release.
  EXPECT_EQ(m->UnlockVertexBuffer(), gpu::kInvalidCall);
  EXPECT_EQ(m->Position(0).x, -3);
  // Changing attributes rebuilds the table.
  uint32_t* a = nullptr;
  m->LockAttributeBuffer(0, &a);
  // Both faces now carry attribute 0, so the two table rows become one that spans 2 faces and all
  // 4 vertices.
  a[1] = 0;
  m->UnlockAttributeBuffer();
  ASSERT_EQ(m->GetAttributeTable().size(), 1u);
  EXPECT_EQ(m->GetAttributeTable()[0].faceCount, 2u);
  EXPECT_EQ(m->GetAttributeTable()[0].vertexCount, 4u);
}

TEST(Mesh, CloneAddsComputedNormalsAndWhiteColour) {
  DevicePtr d = NullDevice();
  for (bool index32 : {false, true}) {
    SCOPED_TRACE(index32);
    MeshPtr m = Square(d.get(), 0, index32);
    mesh::Mesh* c = nullptr;
    // The source holds positions only, so the clone has no normals or colours to copy: the normals
    // must be worked out from the faces and the colour filled in.
    ASSERT_EQ(m->CloneMesh(gpu::Fvf::Xyz | gpu::Fvf::Normal | gpu::Fvf::Diffuse, nullptr, &c), gpu::kOk);
    MeshPtr clone(c);
    EXPECT_EQ(clone->Uses32BitIndices(), index32);
    // The offsets and the stride come from the clone's own format, so the reads below do not
    // depend on the order of the fields in a vertex.
    mesh::VertexLayout l = mesh::LayoutOf(clone->GetFvf());
    uint8_t* v = nullptr;
    clone->LockVertexBuffer(gpu::LockFlags::ReadOnly, reinterpret_cast<void**>(&v));
    for (uint32_t i = 0; i < 4; ++i) {
      m3d::Vec3 n;
      uint32_t colour;
      std::memcpy(&n, v + i * l.stride + l.normal, 12);
      std::memcpy(&colour, v + i * l.stride + l.diffuse, 4);
      // Corners 0, 1, 2 run clockwise seen from -z: the front faces -z.
      EXPECT_NEAR(n.z, -1.0f, 1e-6);
      // All bits set means full alpha as well as full colour.
      EXPECT_EQ(colour, 0xFFFFFFFFu);
    }
    clone->UnlockVertexBuffer();
    // Index 5 is the last corner of face 1, vertex 3. Reading it in both passes shows that the
    // indices survive the clone at either width.
    EXPECT_EQ(clone->Index(5), 3u);
  }
}

TEST(Mesh, NormalsAreMadeWhenTheFileHasNone) {
  DevicePtr d = NullDevice();
  // The model text has no normals block, and its strip lies flat in the plane z = 0, so a computed
  // normal can only point along z.
  MeshPtr m = Load(d.get(), kTwoBoneX);
  ASSERT_TRUE(m);
  ASSERT_TRUE(m->GetFvf() & gpu::Fvf::Normal);
  mesh::VertexLayout l = mesh::LayoutOf(m->GetFvf());
  uint8_t* v = nullptr;
  m->LockVertexBuffer(gpu::LockFlags::ReadOnly, reinterpret_cast<void**>(&v));
  m3d::Vec3 n;
  std::memcpy(&n, v + l.normal, 12);
  m->UnlockVertexBuffer();
  // The absolute value accepts either side of the strip; only the axis and the unit length are
  // checked.
  EXPECT_NEAR(std::fabs(n.z), 1.0f, 1e-5);
}

TEST(Mesh, RayTestsReportEveryFaceNearestFirst) {
  DevicePtr d = NullDevice();
  MeshPtr m = Square(d.get(), 0, false);
  std::vector<mesh::RayHit> hits;
  // The origin's x and y pick the face: 0.2 + 0.2 is below 1 and hits face 0, 0.8 + 0.8 is above 1
  // and hits face 1, and 0.5 + 0.5 lies on the shared edge. The ray from behind must hit too, so
  // faces are not culled by their winding.
  struct Case {
    const char* what;
    m3d::Vec3 origin, dir;
    int subset;  // -1 all faces
    std::vector<uint32_t> faces;
  } cases[] = {
      {"through face 0 from the front", {0.2f, 0.2f, -5}, {0, 0, 1}, -1, {0}},
      {"through face 1 from behind", {0.8f, 0.8f, 5}, {0, 0, -1}, -1, {1}},
      {"on the shared edge hits both", {0.5f, 0.5f, -1}, {0, 0, 1}, -1, {0, 1}},
      {"subset 1 only", {0.2f, 0.2f, -5}, {0, 0, 1}, 1, {}},
      {"pointing away", {0.2f, 0.2f, -5}, {0, 0, -1}, -1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The same hits vector serves every case and is not cleared here, so each call has to replace
    // its contents; otherwise the cases that expect no faces would still see the earlier hits.
    bool any = c.subset < 0 ? m->Intersect(c.origin, c.dir, &hits) : m->IntersectSubset(c.subset, c.origin, c.dir, &hits);
    EXPECT_EQ(any, !c.faces.empty());
    std::vector<uint32_t> got;
    for (auto& h : hits) got.push_back(h.face);
    // The two hits on the shared edge are equally far away, so distance does not settle their
    // order. Sorting by face number makes the comparison independent of it.
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, c.faces);
  }
  // Two layers: every hit, nearest first, with its distance.
  mesh::Mesh* layers = nullptr;
  ASSERT_EQ(mesh::Mesh::Create(d.get(), 2, 6, gpu::Fvf::Xyz, false, &layers), gpu::kOk);
  MeshPtr two(layers);
  float* v = nullptr;
  two->LockVertexBuffer(0, reinterpret_cast<void**>(&v));
  // Face 0 lies at z = 3 and face 1 at z = 1, so buffer order is the reverse of distance order,
  // and a list left in face order would fail below.
  const float p[18] = {0, 0, 3, 0, 1, 3, 1, 0, 3, 0, 0, 1, 0, 1, 1, 1, 0, 1};
  std::memcpy(v, p, sizeof p);
  two->UnlockVertexBuffer();
  uint16_t* ib = nullptr;
  two->LockIndexBuffer(0, reinterpret_cast<void**>(&ib));
  const uint16_t idx[6] = {0, 1, 2, 3, 4, 5};
  std::memcpy(ib, idx, sizeof idx);
  two->UnlockIndexBuffer();
  // The direction has length 1 and the origin is at z = 0, so each distance equals the z of the
  // layer it hits.
  ASSERT_TRUE(two->Intersect({0.1f, 0.1f, 0}, {0, 0, 1}, &hits));
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[0].face, 1u);
  EXPECT_FLOAT_EQ(hits[0].distance, 1.0f);
  EXPECT_FLOAT_EQ(hits[1].distance, 3.0f);
}

TEST(Mesh, BoundsCoverEveryVertex) {
  DevicePtr d = NullDevice();
  MeshPtr m = Load(d.get(), kTwoBoneX);
  m3d::Vec3 lo, hi, c;
  float r = 0;
  m->ComputeBounds(&lo, &hi, &c, &r);
  // The strip runs from -0.5 to 0.5 in x and from 0 to 4 in y. Its centre is therefore (0, 2, 0),
  // and the radius reaches a corner 0.5 across and 2 up: sqrt(0.25 + 4), about 2.06.
  EXPECT_FLOAT_EQ(lo.x, -0.5f);
  EXPECT_FLOAT_EQ(hi.y, 4.0f);
  EXPECT_FLOAT_EQ(c.y, 2.0f);
  EXPECT_NEAR(r, std::sqrt(0.25f + 4.0f), 1e-5);
}

TEST(Mesh, RefusedFileGivesNoMesh) {
  DevicePtr d = NullDevice();
  // The pointer starts as a non-null dummy so that the null check below proves the failed load
  // wrote to it. It must not be dereferenced or released.
  mesh::Mesh* m = reinterpret_cast<mesh::Mesh*>(1);
  std::string message;
  std::string bytes = ReadAll("/usr/share/assimp/models/X/test_cube_binary.x");
  EXPECT_EQ(mesh::LoadMeshFromXInMemory(bytes.data(), bytes.size(), d.get(), nullptr, &m, &message), gpu::kFail);
  EXPECT_EQ(m, nullptr);
  EXPECT_FALSE(message.empty());
}

}  // namespace
