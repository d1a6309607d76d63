// The model cache of the 3D battle: every static mesh, built-in prop and skinned model is
// read once and shared by file name with a reference count, so many units and props cost
// one copy of each mesh, texture and frame tree; a unit gets only its own clone of the
// animation controller, so units animate independently on the shared skeleton.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "chara3d/my_hierarchy.h"
#include "chara3d/base_chara.h"

// One static mesh as the cache holds it.
struct MeshRecord {
  int32_t reserved = 0;
  mesh::Mesh* mesh = nullptr;
  std::vector<gpu::Material> materials;  // one a subset; ambient equals diffuse
  std::vector<gpu::Texture*> textures;   // one a subset; null where untextured
  std::vector<std::string> textureNames;  // given to the texture cache; "" when none
  uint32_t subsetCount = 0;
  m3d::Vec3 sphereCentre;
  float sphereRadius = 0;  // 0 until the bounds are computed
  m3d::Vec3 boxMin, boxMax;
  int32_t loaded = 0;
};

// Draws every subset with its material and texture, in material order. Dimmed (the
// colours at 0.3, the way a map and its props show what is out of sight) on a copy: the
// record is shared by every holder and kept for the next frame.
void DrawMeshRecordSubsets(const MeshRecord& record, bool dim);
// Loads a static mesh with its materials (ambient taken from diffuse) and textures into
// record; fileNames, when given, receives each subset's texture name as the file has it.
// kFail when the mesh cannot be read (the record then holds no mesh).
gpu::Result ReadMeshRecordFile(const char* name, MeshRecord* record, std::vector<std::string>* fileNames = nullptr);

// A unit's view of a skinned model.
struct AnimeState {
  int32_t modelWord = 0;
  HierarchyFrame* frameRoot = nullptr;            // shared
  mesh::AnimationController* controller = nullptr;  // the unit's own clone; the unit deletes it
  int32_t playback[3] = {};
  m3d::Vec3 sphereCentre;
  float sphereRadius = -1.0f;
  m3d::Vec3 boxMin, boxMax;
  float crossFadeWeight = 0, crossFadeStep = 0;
  uint8_t playing = 1, crossFading = 0;
};
void InitAnimeState(AnimeState* state);
// Starts the set on track 0 from its beginning at full weight and speed, with track 1 off:
// how every holder of a skinned model starts its controller (anime_chara_factory.cpp).
void PlayOnFirstTrack(mesh::AnimationController* controller, mesh::AnimationSet* set);

// How units and mesh effects hold a skinned model of the cache (anime_chara_factory.cpp).
// TakeAnimeModel gives the holder its view in *state (the shared tree and bounds, its own
// controller clone playing the first set), the set table and count, one identity bone
// matrix a frame, and points the object's bounds at the state when the model loaded.
// *heldName gets the name the reference is held under, "" when nothing was asked of the
// cache (no cache, an empty name). False when the model did not load; its reference is
// held all the same, so every take is matched by one give-back.
bool TakeAnimeModel(const char* name, C_BaseChara* object, std::string* heldName, AnimeState* state,
                    const std::vector<mesh::AnimationSet*>** sets, int32_t* setCount, std::vector<m3d::Mat4>* bones);
// Gives back what TakeAnimeModel took and forgets it, so a second call gives back nothing:
// the controller clone deleted, the reference released under *heldName, the view, table,
// count and bones emptied, the object's bounds cleared.
void GiveBackAnimeModel(C_BaseChara* object, std::string* heldName, AnimeState* state,
                        const std::vector<mesh::AnimationSet*>** sets, int32_t* setCount, std::vector<m3d::Mat4>* bones);

struct AnimeModelRecord {
  int32_t refCount = 0;
  AnimeState state;                           // the loaded root, controller and bounds
  std::vector<mesh::AnimationSet*> setTable;  // a reference held on each
  int32_t setCount = 0;
  int32_t frameCount = 0;
};

// The set names the units play by table entry, when a model has more than two sets.
constexpr int kNamedAnimationSets = 14;
extern const char* const kAnimationSetNames[kNamedAnimationSets];

// The built-in props by number.
constexpr int kPropCount = 4;
extern const char* const kPropFileNames[kPropCount];

// What the debug dump shows of one entry.
struct ModelCacheEntryInfo {
  std::string name;
  const char* kind;  // "mesh", "prop" or "anime"
  int32_t references = 0;
  int32_t frames = 0;
  int32_t sets = 0;
  bool loaded = false;
};

// Never drawn or updated: it is a 3D object only so the battle can hold it like the others.
class C_AnimeCharaFactory : public C_BaseChara {
 public:
  C_AnimeCharaFactory() = default;
  ~C_AnimeCharaFactory() override;

  // Shares or loads a static mesh. *out gets the record, which has no mesh (loaded 0)
  // when the file cannot be read; the reference is counted all the same, so every load
  // is matched by one release.
  void LoadMesh(const char* name, MeshRecord** out);
  // Drops one reference; the last frees the mesh and its textures (the entry stays and
  // reads the file again on its next load). *record is set to null. Unknown names and
  // names already at 0 are ignored.
  void ReleaseMesh(const char* name, MeshRecord** record);
  // A built-in prop (0..3), loaded on first use and kept for the life of the cache.
  // False (and *out null) for another number.
  bool GetPropMesh(int32_t number, MeshRecord** out);
  int32_t PropCount(int32_t number) const;

  // Shares or loads a skinned model and hands the caller its view: the shared root and
  // bounds and a clone of the controller, the set count and the set table. *frameCount
  // gets the number of frames. kFail when the model cannot be read: frame count 0, no
  // root, no controller; the reference is counted all the same.
  gpu::Result LoadAnimeModel(const char* name, int32_t* frameCount, int32_t* setCount, AnimeState* state,
                             const std::vector<mesh::AnimationSet*>** setTable);
  void ReleaseAnimeModel(const char* name);

  std::vector<ModelCacheEntryInfo> Describe() const;

 private:
  struct MeshEntry {
    int32_t refCount = 0;
    std::unique_ptr<MeshRecord> record;
  };
  static std::unique_ptr<MeshRecord> ReadMeshRecord(const char* name);
  static void FreeMeshRecord(MeshRecord* record);
  static void FreeAnimeModel(AnimeModelRecord* model);

  int32_t propCounts_[kPropCount] = {};
  std::unique_ptr<MeshRecord> props_[kPropCount];
  std::map<std::string, std::unique_ptr<AnimeModelRecord>> animeModels_;
  std::map<std::string, MeshEntry> meshes_;
};

extern C_AnimeCharaFactory* g_AnimeCharaFactory;
