/*
 * Turns the parsed frames of an .x file into a linked tree of frames and mesh containers, and
 * walks such trees. Loading parses first, then builds nodes recursively through the caller's
 * allocator, and last registers the frames' matrices with a controller when one is asked for and
 * the file has animations. One shared result code stops the build at the first failure, and the
 * partial tree is destroyed through the same allocator. The walks loop over siblings and recurse
 * only into children, so stack depth follows the depth of the tree, not its width.
 */
#include "platform/mesh/hierarchy.h"

#include <map>

namespace mesh {

std::vector<uint32_t> ComputeAdjacency(const Mesh* m) {
  const uint32_t nf = m->GetNumFaces();
  std::vector<uint32_t> adj(size_t(nf) * 3, 0xFFFFFFFFu);
  std::map<std::pair<uint32_t, uint32_t>, uint32_t> edgeAt;  // (from, to) -> face * 3 + edge
  // emplace keeps the first entry, so when several faces run an edge in the same direction the
  // lowest face number is the one recorded.
  for (uint32_t f = 0; f < nf; ++f)
    for (uint32_t e = 0; e < 3; ++e) edgeAt.emplace(std::make_pair(m->Index(f * 3 + e), m->Index(f * 3 + (e + 1) % 3)), f * 3 + e);
  for (uint32_t f = 0; f < nf; ++f)
    for (uint32_t e = 0; e < 3; ++e) {
      // Neighbours wound alike run their shared edge in opposite directions, so the ends are
      // swapped for the search. With faces (0,1,2) and (2,1,3), edge 1 of face 0 is 1 to 2; the
      // search for (2,1) finds 3, and 3 / 3 gives face 1.
      auto it = edgeAt.find({m->Index(f * 3 + (e + 1) % 3), m->Index(f * 3 + e)});
      // A face with a repeated corner can find its own reversed edge; that is no neighbour and the
      // entry stays 0xFFFFFFFF.
      if (it != edgeAt.end() && it->second / 3 != f) adj[f * 3 + e] = it->second / 3;
    }
  return adj;
}

namespace {

struct Builder {
  const XScene& scene;
  gpu::Device* device;
  AllocateHierarchy* alloc;
  // Shared by the whole recursion: once it holds a failure, the loops end and no deeper call
  // starts.
  gpu::Result failed = gpu::kOk;

  // Makes the frame at index and its later siblings, each with its subtree. After a failure it
  // still returns what was linked so far, so that the caller can destroy it.
  Frame* Build(int index) {
    Frame* first = nullptr;
    Frame* prev = nullptr;
    for (int f = index; f >= 0 && gpu::Succeeded(failed); f = scene.frames[f].sibling) {
      const XFrame& x = scene.frames[f];
      Frame* frame = nullptr;
      failed = alloc->CreateFrame(x.name.c_str(), &frame);
      if (gpu::Failed(failed) || !frame) {
        if (gpu::Succeeded(failed)) failed = gpu::kOutOfMemory;
        break;
      }
      // The frame is linked before its mesh and children are made, so a failure in those leaves it
      // reachable for DestroyHierarchy.
      frame->transformation = x.transform;
      (prev ? prev->sibling : first) = frame;
      prev = frame;
      if (x.mesh >= 0) frame->meshContainer = Container(scene.meshes[x.mesh]);
      if (x.firstChild >= 0 && gpu::Succeeded(failed)) frame->firstChild = Build(x.firstChild);
    }
    return first;
  }

  MeshContainer* Container(const XMesh& x) {
    // A mesh without faces gives a frame without a container, not an error; Mesh::Create would
    // refuse it and end the load.
    if (x.FaceCount() == 0) return nullptr;
    Mesh* m = nullptr;
    failed = BuildMesh(device, x, nullptr, &m);
    if (gpu::Failed(failed)) return nullptr;
    std::vector<MeshMaterial> mats = MaterialsOf(x);
    std::vector<uint32_t> adj = ComputeAdjacency(m);
    SkinInfo* skin = nullptr;
    if (!x.bones.empty()) {
      std::vector<SkinInfo::Bone> bones;
      for (const XBone& b : x.bones) bones.push_back({b.name, b.offset, b.vertices, b.weights});
      skin = new SkinInfo(std::move(bones));
    }
    MeshContainer* c = nullptr;
    failed = alloc->CreateMeshContainer(x.name.c_str(), m, mats.data(), static_cast<uint32_t>(mats.size()),
                                        adj.data(), skin, &c);
    // Runs whether or not the container was made, so a failed call does not keep these references.
    m->Release();
    if (skin) skin->Release();
    return gpu::Succeeded(failed) ? c : nullptr;
  }
};

// Registers the address of each frame's own matrix, so the frames must outlive the controller's
// use of them.
void RegisterOutputs(Frame* f, AnimationController* c) {
  for (; f; f = f->sibling) {
    c->RegisterAnimationOutput(f->name, &f->transformation);
    RegisterOutputs(f->firstChild, c);
  }
}

uint32_t CountFrames(const Frame* f) {
  uint32_t n = 0;
  for (; f; f = f->sibling) n += 1 + CountFrames(f->firstChild);
  return n;
}

void Spheres(const Frame* f, const m3d::Mat4& parent, std::vector<m3d::Vec3>* points) {
  for (; f; f = f->sibling) {
    // Local matrix first, then the parent's: the points end up in the space of the root's parent.
    m3d::Mat4 combined = f->transformation * parent;
    for (const MeshContainer* c = f->meshContainer; c; c = c->next)
      if (c->mesh)
        for (uint32_t v = 0; v < c->mesh->GetNumVertices(); ++v)
          points->push_back(m3d::TransformCoord(c->mesh->Position(v), combined));
    Spheres(f->firstChild, combined, points);
  }
}

}  // namespace

void DestroyHierarchy(Frame* root, AllocateHierarchy* alloc) {
  while (root) {
    // Read before the frame is destroyed, as is the next container below.
    Frame* next = root->sibling;
    DestroyHierarchy(root->firstChild, alloc);
    for (MeshContainer* c = root->meshContainer; c;) {
      MeshContainer* n = c->next;
      alloc->DestroyMeshContainer(c);
      c = n;
    }
    root->meshContainer = nullptr;
    // The links are cleared so that the allocator's DestroyFrame sees no pointer to a destroyed
    // node.
    root->firstChild = root->sibling = nullptr;
    alloc->DestroyFrame(root);
    root = next;
  }
}

gpu::Result LoadMeshHierarchyFromXInMemory(const void* bytes, size_t size, gpu::Device* device,
                                           AllocateHierarchy* alloc, Frame** root,
                                           AnimationController** controller, std::string* message) {
  if (root) *root = nullptr;
  if (controller) *controller = nullptr;
  if (!device || !alloc || !root) return gpu::kInvalidArg;
  XScene scene;
  std::string why;
  XCheck check = ReadXFile(bytes, size, &scene, &why);
  if (check != XCheck::Ok || scene.frames.empty()) {
    if (message) *message = !why.empty() ? why : (check != XCheck::Ok ? XCheckText(check) : "the file holds no frame");
    return gpu::kFail;
  }
  Builder b{scene, device, alloc};
  Frame* top = b.Build(0);
  if (gpu::Failed(b.failed)) {
    DestroyHierarchy(top, alloc);
    if (message) *message = "the allocator failed";
    return b.failed;
  }
  if (controller && !scene.animations.empty()) {
    // One output for each frame and one set for each animation, matching the registrations that
    // follow.
    auto* c = new AnimationController(CountFrames(top), static_cast<uint32_t>(scene.animations.size()), 2, 0);
    RegisterOutputs(top, c);
    for (const XAnimation& a : scene.animations) {
      AnimationSet* s = new AnimationSet(a);
      c->RegisterAnimationSet(s);
      s->Release();
    }
    c->SetTrackAnimationSet(0, c->GetAnimationSet(0));
    TrackDesc d;
    d.enable = true;
    c->SetTrackDesc(0, d);
    *controller = c;
  }
  *root = top;
  return gpu::kOk;
}

// Depth first: a frame, then its subtree, then its next sibling, so the first match in that order
// wins when names repeat.
Frame* FrameFind(Frame* root, const std::string& name) {
  for (Frame* f = root; f; f = f->sibling) {
    if (f->name == name) return f;
    if (Frame* c = FrameFind(f->firstChild, name)) return c;
  }
  return nullptr;
}

bool FrameCalculateBoundingSphere(const Frame* root, m3d::Vec3* centre, float* radius) {
  std::vector<m3d::Vec3> points;
  Spheres(root, m3d::Mat4{}, &points);
  m3d::Vec3 c;
  float r = 0;
  bool ok = m3d::ComputeBoundingSphere(points.data(), points.size(), sizeof(m3d::Vec3), c, r);
  if (centre) *centre = c;
  if (radius) *radius = r;
  return ok;
}

}  // namespace mesh
