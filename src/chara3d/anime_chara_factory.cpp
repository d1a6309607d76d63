/*
 * Keeps shared models in memory by name and counts their users, so a file is read for the first
 * user and its data freed when the last gives it back. Static meshes and animated models sit in
 * two maps, and a small set of props in an array by number. Units go through TakeAnimeModel and
 * GiveBackAnimeModel, which pair one load with one release. Users of an animated model share its
 * frame tree and table of animation sets, but each gets its own clone of the controller. A failed
 * read still counts as a use and has to be released too.
 */
#include "chara3d/anime_chara_factory.h"

#include <algorithm>

#include "core/debug_output.h"
#include "core/mesh_loading.h"
#include "core/package_index.h"
#include "core/render_device.h"

C_AnimeCharaFactory* g_AnimeCharaFactory = nullptr;

// The order fixes the slots: in a model with more than two sets, name i fills entry i of its
// table, so entry 0 is the wait and entry 10 the damage animation.
const char* const kAnimationSetNames[kNamedAnimationSets] = {
    "AnimName_wait",     "AnimName_move1",    "AnimName_move2",      "AnimName_attack1",   "AnimName_attack1_2",
    "AnimName_attack2",  "AnimName_attack2_2", "AnimName_attack3",   "AnimName_skill1",    "AnimName_skill2",
    "AnimName_damage",   "AnimName_arrest",   "AnimName_knockdown1", "AnimName_knockdown2"};

// The index is the number GetPropMesh takes: 1 gives ball.x.
const char* const kPropFileNames[kPropCount] = {"sword1.x", "ball.x", "backGround.x", "tree01.x"};

// Overwrites the pointers without freeing anything, so a controller the state owns must be deleted
// first.
void InitAnimeState(AnimeState* state) { *state = AnimeState{}; }

// Frees whatever is still loaded, whatever the counts say. Records already released are harmless
// here, since freeing leaves their pointers null and their lists empty.
C_AnimeCharaFactory::~C_AnimeCharaFactory() {
  for (auto& p : props_)
    if (p) FreeMeshRecord(p.get());
  for (auto& [name, e] : meshes_)
    if (e.record) FreeMeshRecord(e.record.get());
  for (auto& [name, m] : animeModels_) FreeAnimeModel(m.get());
}

void DrawMeshRecordSubsets(const MeshRecord& record, bool dim) {
  for (uint32_t i = 0; i < record.subsetCount; ++i) {
    // A copy, so dimming leaves the shared record's own colours alone.
    gpu::Material m = record.materials[i];
    // Dimming keeps 30% of the diffuse colour and uses it for ambient as well: a red of 0.8
    // becomes 0.24 in both. Alpha is untouched.
    if (dim) {
      m.diffuse.r *= 0.3f;
      m.diffuse.g *= 0.3f;
      m.diffuse.b *= 0.3f;
      m.ambient.r = m.diffuse.r;
      m.ambient.g = m.diffuse.g;
      m.ambient.b = m.diffuse.b;
    }
    g_Device->SetMaterial(m);
    // A subset without a texture sets null, or it would be drawn with the texture of the subset
    // before.
    g_Device->SetTexture(0, record.textureNames[i].empty() ? nullptr : record.textures[i]);
    record.mesh->DrawSubset(i);
  }
}

gpu::Result ReadMeshRecordFile(const char* name, MeshRecord* r, std::vector<std::string>* fileNames) {
  std::vector<mesh::MeshMaterial> materials;
  if (gpu::Failed(LoadMeshFromPackage(name, g_Device, &materials, &r->mesh)) || !r->mesh) return gpu::kFail;
  for (const mesh::MeshMaterial& m : materials) {
    // The caller's list gets the name written in the mesh file, while the record keeps the one
    // AcquireModelTexture hands back, which is needed for the release.
    if (fileNames) fileNames->push_back(m.texture);
    gpu::Material mat = m.material;
    mat.ambient = mat.diffuse;
    r->materials.push_back(mat);
    std::string taken;
    r->textures.push_back(AcquireModelTexture(m.texture, &taken));
    r->textureNames.push_back(taken);
  }
  r->subsetCount = static_cast<uint32_t>(materials.size());
  r->loaded = 1;
  return gpu::kOk;
}

// The result is not passed on: a failed read still gives a record, with a null mesh, so users have
// to look at its contents and not only at the pointer.
std::unique_ptr<MeshRecord> C_AnimeCharaFactory::ReadMeshRecord(const char* name) {
  auto r = std::make_unique<MeshRecord>();
  ReadMeshRecordFile(name, r.get());
  return r;
}

void C_AnimeCharaFactory::FreeMeshRecord(MeshRecord* r) {
  // Textures are given back by name, so this must come before the names are cleared.
  for (const std::string& n : r->textureNames) ReleaseModelTexture(n);
  r->textureNames.clear();
  r->textures.clear();
  r->materials.clear();
  if (r->mesh) r->mesh->Release();
  r->mesh = nullptr;
  r->loaded = 0;
  r->subsetCount = 0;
}

void C_AnimeCharaFactory::LoadMesh(const char* name, MeshRecord** out) {
  *out = nullptr;
  if (!name) return;
  MeshEntry& e = meshes_[name];
  // Also taken after a failed read: the file is not tried again until the count has dropped to 0.
  if (e.refCount > 0) {
    ++e.refCount;
    *out = e.record.get();
    return;
  }
  e.refCount = 1;
  if (!e.record) e.record = ReadMeshRecord(name);
  MeshRecord* r = e.record.get();
  // A record whose read failed has no vertices to take bounds from.
  if (r->mesh && r->sphereRadius <= 0)
    r->mesh->ComputeBounds(&r->boxMin, &r->boxMax, &r->sphereCentre, &r->sphereRadius);
  *out = r;
}

void C_AnimeCharaFactory::ReleaseMesh(const char* name, MeshRecord** record) {
  if (!name) return;
  auto it = meshes_.find(name);
  if (it == meshes_.end() || it->second.refCount <= 0) return;
  if (record) *record = nullptr;
  // The last release destroys the record but leaves the entry in the map at count 0, so a later
  // LoadMesh reads the file afresh.
  if (--it->second.refCount > 0) return;
  if (it->second.record) FreeMeshRecord(it->second.record.get());
  it->second.record.reset();
}

bool C_AnimeCharaFactory::GetPropMesh(int32_t number, MeshRecord** out) {
  *out = nullptr;
  if (number < 0 || number >= kPropCount) return false;
  // Read on the first request only; a failed read also leaves a record, so it is not repeated.
  if (propCounts_[number] <= 0 && !props_[number]) props_[number] = ReadMeshRecord(kPropFileNames[number]);
  ++propCounts_[number];
  *out = props_[number].get();
  return true;
}

int32_t C_AnimeCharaFactory::PropCount(int32_t number) const {
  return number >= 0 && number < kPropCount ? propCounts_[number] : 0;
}

void C_AnimeCharaFactory::FreeAnimeModel(AnimeModelRecord* m) {
  if (m->state.frameRoot) mesh::DestroyHierarchy(m->state.frameRoot, &g_Hierarchy);
  for (mesh::AnimationSet* s : m->setTable)
    if (s) s->Release();
  m->setTable.clear();
  // Must precede InitAnimeState, which would wipe the only pointer to it.
  delete m->state.controller;
  InitAnimeState(&m->state);
  m->setCount = 0;
  m->frameCount = 0;
}

void PlayOnFirstTrack(mesh::AnimationController* controller, mesh::AnimationSet* set) {
  if (!controller) return;
  mesh::TrackDesc d;
  d.priority = mesh::TrackPriority::Low;
  d.weight = 1;
  d.speed = 1;
  d.position = 0;
  d.enable = true;
  controller->SetTrackDesc(0, d);
  controller->SetTrackAnimationSet(0, set);
  controller->SetTrackEnable(1, false);
}

bool TakeAnimeModel(const char* name, C_BaseChara* object, std::string* heldName, AnimeState* state,
                    const std::vector<mesh::AnimationSet*>** sets, int32_t* setCount, std::vector<m3d::Mat4>* bones) {
  heldName->clear();
  InitAnimeState(state);
  *sets = nullptr;
  *setCount = 0;
  bones->clear();
  if (!g_AnimeCharaFactory || !name || !*name) return false;
  *heldName = name;
  int32_t frames = 0;
  const bool ok = !gpu::Failed(g_AnimeCharaFactory->LoadAnimeModel(name, &frames, setCount, state, sets));
  bones->assign(static_cast<size_t>(frames > 0 ? frames : 0), m3d::Mat4{});
  if (state->controller && *sets && *setCount > 0 && !(*sets)->empty()) PlayOnFirstTrack(state->controller, (**sets)[0]);
  if (ok) {
    // The object points into the caller's state, so that state must stay in place until
    // GiveBackAnimeModel clears these pointers.
    object->boundsCentre = &state->sphereCentre;
    object->boundsRadius = &state->sphereRadius;
    object->boxMin = &state->boxMin;
    object->boxMax = &state->boxMax;
  }
  return ok;
}

void GiveBackAnimeModel(C_BaseChara* object, std::string* heldName, AnimeState* state,
                        const std::vector<mesh::AnimationSet*>** sets, int32_t* setCount, std::vector<m3d::Mat4>* bones) {
  // The clone belongs to this unit alone; the cache frees only its own controller.
  delete state->controller;
  state->controller = nullptr;
  // The cache frees the shared frames when their last holder gives them back: a second
  // release under the same name would take another holder's reference.
  if (g_AnimeCharaFactory && !heldName->empty()) g_AnimeCharaFactory->ReleaseAnimeModel(heldName->c_str());
  heldName->clear();
  InitAnimeState(state);
  *sets = nullptr;
  *setCount = 0;
  bones->clear();
  object->boundsCentre = nullptr;
  object->boundsRadius = nullptr;
  object->boxMin = object->boxMax = nullptr;
}

gpu::Result C_AnimeCharaFactory::LoadAnimeModel(const char* name, int32_t* frameCount, int32_t* setCount,
                                                AnimeState* state, const std::vector<mesh::AnimationSet*>** setTable) {
  if (frameCount) *frameCount = 0;
  if (setCount) *setCount = 0;
  if (setTable) *setTable = nullptr;
  if (!name) return gpu::kFail;
  std::unique_ptr<AnimeModelRecord>& slot = animeModels_[name];
  if (!slot) slot = std::make_unique<AnimeModelRecord>();
  AnimeModelRecord* m = slot.get();
  if (m->refCount > 0) {
    ++m->refCount;
  } else {
    // Set before reading, so a failure is counted and later callers do not reread the file.
    m->refCount = 1;
    std::vector<uint8_t> bytes;
    std::string message = "not found";
    mesh::Frame* root = nullptr;
    mesh::AnimationController* controller = nullptr;
    if (!ReadGameFile(name, bytes) ||
        gpu::Failed(mesh::LoadMeshHierarchyFromXInMemory(bytes.data(), bytes.size(), g_Device, &g_Hierarchy, &root,
                                                         &controller, &message))) {
      DebugPrintf("%s: %s\n", name, message.c_str());
    } else {
      m->state.frameRoot = static_cast<HierarchyFrame*>(root);
      m->state.controller = controller;
      // A bone the tree has no frame for follows the identity, so its vertices stay in
      // the bind pose instead of the whole model losing its skin.
      if (int32_t missing = MY_HIERARCHY::SetUpBoneMatrices(m->state.frameRoot))
        DebugPrintf("%s: %d bones without a frame\n", name, missing);
      if (controller) {
        m->setCount = static_cast<int32_t>(controller->GetNumAnimationSets());
        if (m->setCount > 2) {
          // With 5 sets and 14 names the table has 14 entries, null where a name is not found.
          // setCount stays 5, so it is not the table's length.
          m->setTable.assign(std::max(m->setCount, kNamedAnimationSets), nullptr);
          for (int i = 0; i < kNamedAnimationSets; ++i) m->setTable[i] = controller->GetAnimationSetByName(kAnimationSetNames[i]);
        } else {
          for (int i = 0; i < m->setCount; ++i) m->setTable.push_back(controller->GetAnimationSet(i));
        }
        for (mesh::AnimationSet* s : m->setTable)
          if (s) s->AddRef();
        PlayOnFirstTrack(controller, m->setTable.empty() ? nullptr : m->setTable[0]);
      }
      m->frameCount = MY_HIERARCHY::NumberFrames(m->state.frameRoot);
      if (m->state.sphereRadius <= 0) {
        mesh::FrameCalculateBoundingSphere(m->state.frameRoot, &m->state.sphereCentre, &m->state.sphereRadius);
        // The box is the cube around the sphere: centre (0, 1, 0) and radius 2 give (-2, -1, -2)
        // to (2, 3, 2).
        const m3d::Vec3 r{m->state.sphereRadius, m->state.sphereRadius, m->state.sphereRadius};
        m->state.boxMin = m->state.sphereCentre - r;
        m->state.boxMax = m->state.sphereCentre + r;
      }
    }
  }
  if (state) {
    state->modelWord = m->state.modelWord;
    state->frameRoot = m->state.frameRoot;
    state->sphereCentre = m->state.sphereCentre;
    state->sphereRadius = m->state.sphereRadius;
    state->boxMin = m->state.boxMin;
    state->boxMax = m->state.boxMax;
    state->controller = nullptr;
    // Each user needs its own track positions, or units sharing a model would all play in step.
    if (const mesh::AnimationController* c = m->state.controller)
      state->controller = c->Clone(c->GetMaxNumAnimationOutputs(), c->GetMaxNumAnimationSets(), c->GetMaxNumTracks(),
                                   c->GetMaxNumEvents());
  }
  if (!m->state.frameRoot) return gpu::kFail;
  if (frameCount) *frameCount = m->frameCount;
  if (m->state.controller) {
    if (setCount) *setCount = m->setCount;
    if (setTable) *setTable = &m->setTable;
  }
  return gpu::kOk;
}

void C_AnimeCharaFactory::ReleaseAnimeModel(const char* name) {
  if (!name) return;
  auto it = animeModels_.find(name);
  if (it == animeModels_.end() || it->second->refCount <= 0) return;
  if (--it->second->refCount > 0) return;
  // Frame pointers copied from this model are invalid from here on.
  FreeAnimeModel(it->second.get());
}

// Released meshes and models are listed too, with count 0 and not loaded; props appear once
// requested.
std::vector<ModelCacheEntryInfo> C_AnimeCharaFactory::Describe() const {
  std::vector<ModelCacheEntryInfo> out;
  for (int i = 0; i < kPropCount; ++i)
    if (propCounts_[i] > 0 || props_[i])
      out.push_back({kPropFileNames[i], "prop", propCounts_[i], 0, 0, props_[i] && props_[i]->loaded});
  for (const auto& [name, e] : meshes_)
    out.push_back({name, "mesh", e.refCount, 0, 0, e.record && e.record->loaded});
  for (const auto& [name, m] : animeModels_)
    out.push_back({name, "anime", m->refCount, m->frameCount, m->setCount, m->state.frameRoot != nullptr});
  return out;
}
