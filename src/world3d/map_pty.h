// The hand-made battle map: the visible map model, the simplified collision ("atari")
// model whose materials carry attribute codes, a spatial grid of collision cells so that a
// sphere query looks at a handful of faces, the explored grid of the radar and the fixed
// layout grid of the path search. The grid maps derive from it and replace the queries.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "chara3d/fix_chara.h"

// Attribute codes of the collision materials, from their texture names.
enum MapAttribute : int32_t { kAttributeWall = 0, kAttributeDamage = 1, kAttributeEvent0 = 2, kAttributeEvent15 = 17 };

// The attribute table is indexed by material number; a model with more is refused.
constexpr uint32_t kMaxCollisionMaterials = 18;
// The collision faces are read through 16-bit vertex indices.
constexpr uint32_t kMaxCollisionVertices = 65535;

// The collision faces that touch one 2.0-unit cube; a face is listed at most once.
struct CollisionCell {
  int32_t count = 0;
  std::vector<int32_t> faces;
};

// One collision triangle as the queries read it, with its plane (unit normal n, n.x + d = 0)
// worked out once per load. A face without area has a zero normal and is never touched.
struct CollisionFace {
  m3d::Vec3 p, q, r;
  m3d::Vec3 n;
  float d = 0;
  uint32_t material = 0;
};

// Conversions of world positions to cells truncate toward zero; a position far off the map
// (or not a number) gives a value outside every grid instead of an undefined conversion.
int32_t TruncToCell(double v);

class C_MapPty : public C_FixChara, public MapQueries {
 public:
  C_MapPty();
  ~C_MapPty() override;

  // ---- the operations of the 3D object base
  void Reserved2() override {}
  void Reserved4() override {}
  void ReloadModels() override { LoadModels(); }
  void Reset() override;
  int32_t Update(const PadInput& input) override { return 0; }
  void Draw(uint8_t cull) override;
  void DrawShadowDepth(fx::Effect* effect, const ShadowPassParams& params) override;
  void DrawShadowed(fx::Effect* effect, const ShadowPassParams& params) override;
  void DrawWithEffect(fx::Effect* effect, uint8_t cull) override {}
  int32_t ReleaseModel() override;

  // ---- the map's own operations
  // Loads both models, the bounds, the collision cells and the explored grid, then builds
  // the layout. -1 (and the map left empty) when the models could not be loaded.
  virtual int32_t Create(int32_t mapNumber, const char* mapModel, const char* collisionModel, const char* mapData);
  virtual void DrawFixed() { Draw(0); }
  virtual gpu::Result LoadModels();
  // -1 for a position outside the cell grid on any axis.
  virtual int32_t CellIndex(const m3d::Vec3& p);
  // The cell of p and the neighbours on the side of each axis that p lies on; entries not
  // found are -1. 0 when p is outside the grid, else 1 plus the neighbours found.
  virtual int32_t CellAndNeighbours(const m3d::Vec3& p, int32_t out[4]);
  virtual int32_t GetGridWidth() { return 0; }
  virtual int32_t GetGridHeight() { return 0; }
  virtual bool RayDown(const m3d::Vec3& p, float offset, float maxDistance, float* distance);
  virtual bool RayUp(const m3d::Vec3& p, float offset, float maxDistance, float* distance);
  virtual bool RayTest(const m3d::Vec3& origin, const m3d::Vec3& direction, float maxDistance, float* distance,
                       int32_t* hitCount, int32_t countAll);
  virtual bool Ray(const m3d::Vec3& origin, const m3d::Vec3& direction, float maxDistance, float* distance,
                   m3d::Vec3* point);
  virtual bool SphereVsObject(m3d::Vec3* push, C_BaseChara* other, const m3d::Vec3& centre, float radius);
  virtual bool SphereVsAllFaces(m3d::Vec3* push, C_BaseChara* ignored, const m3d::Vec3& centre, float radius);
  virtual bool SphereVsMap(m3d::Vec3* push, C_BaseChara* ignored, const m3d::Vec3& centre, float radius,
                           int32_t cell, int32_t* event, int32_t includeEvents);
  virtual bool SegmentHit(m3d::Vec3* point, C_BaseChara* object, const m3d::Vec3& start, const m3d::Vec3& end,
                          float offset);
  virtual void MarkExplored(const m3d::Vec3& p);
  virtual void GetExploredSize(int32_t ignored, int32_t* width, int32_t* height);
  virtual float GetExploredRatio();
  virtual int32_t WorldXToColumn(float x);
  virtual int32_t WorldZToRow(float z);
  virtual int32_t GetCellWall(int32_t column, int32_t row) { return -1; }
  int32_t GetWallAt(const m3d::Vec3& p) override { return -1; }
  virtual int32_t FindFreeNeighbour(const m3d::Vec3& p, int32_t* column, int32_t* row, float* dx, float* dz) {
    return -1;
  }
  virtual void GetCellCentre(m3d::Vec3* out, float column, float row) {}
  virtual void GetCellSize(float out[2]) {}
  virtual int32_t AttributeCode(const char* textureName);
  virtual int32_t BuildLayoutGrid(int32_t mapNumber);
  virtual void LoadLayoutLua() {}
  virtual int32_t* GetLayoutCells() { return layoutCells.data(); }
  virtual int32_t* GetLayoutSize() { return layoutSize; }
  virtual void GenerateDungeon(int32_t width, int32_t height, float cellSize, int32_t kind, int32_t floor) {}

  // The collision faces are read in place between these; the world step brackets every
  // unit's movement with them.
  void LockCollisionMesh() { collisionLocked = 1; }
  void UnlockCollisionMesh() { collisionLocked = 0; }

  // What the 3D objects ask of their map: a ray down, with the point hit.
  bool RayDown(const m3d::Vec3& from, float startOffset, float maxDistance, float* distance,
               m3d::Vec3* point) override;

  // ---- members
  int32_t mapNumber[2] = {};
  std::unique_ptr<MeshRecord> mapRecord, collisionRecord;
  char collisionModelName[128] = {};
  uint32_t wallSubset = 0;
  int32_t attributes[kMaxCollisionMaterials] = {};
  m3d::Vec3 size, minimum, maximum;
  float cellSize = 2.0f;
  int32_t cellCount[3] = {};
  int32_t cellTotal = 0;
  std::vector<CollisionCell> cells;
  int32_t currentExplored = -1;
  float exploredCellSize = 2.0f;
  int32_t exploredWidth = 0, exploredHeight = 0;
  std::vector<int32_t> explored;
  uint8_t collisionLocked = 0;
  std::vector<int32_t> layoutCells;
  int32_t layoutSize[2] = {};  // width, height: one pointer hands both out
  char mapDataName[128] = {};

  // The collision triangles, kept from the load: the sphere queries read them every frame.
  std::vector<CollisionFace> collisionFaces;

 protected:
  // Create without the layout: both models, the bounds, the cells and the explored grid.
  int32_t LoadModelsAndCells(int32_t mapNumber, const char* mapModel, const char* collisionModel);
  // The triangles of a model record placed by a world matrix.
  static void FacesOf(const MeshRecord* record, const m3d::Mat4& world, std::vector<CollisionFace>* out);
  // The sphere-against-face loop of the queries that look at every face of a list.
  static bool SphereVsFaces(const std::vector<CollisionFace>& faces, m3d::Vec3* push, const m3d::Vec3& centre,
                            float radius);
  // The nearest face a ray crosses (both sides), among the wall subset's faces or all;
  // *within counts the crossings at most maxDistance away.
  bool RayFaces(bool allFaces, const m3d::Vec3& origin, const m3d::Vec3& direction, float maxDistance, float* nearest,
                int32_t* within);
  // The grid maps' rays see every face of the collision model, the hand-made map's the
  // wall subset only.
  virtual bool RaysSeeAllFaces() const { return false; }
  // The map model's subsets in material order, each with its material (darkened on a copy
  // when dim) and texture.
  void DrawMapSubsets(bool dim);
  void FreeRecord(std::unique_ptr<MeshRecord>* record);
  void ClearCollision();
  // The map model's triangles for segment tests against the map itself, made on first use,
  // and bucketed by 2.0-unit squares seen from above so that a unit's short move segment
  // looks at the faces near it only.
  void MakeMapFaces();
  std::vector<CollisionFace> mapFaces_;
  bool mapFacesMade_ = false;
  m3d::Vec3 mapFacesLow_;
  int32_t mapBucketsX_ = 0, mapBucketsZ_ = 0;
  std::vector<std::vector<int32_t>> mapBuckets_;
  std::vector<uint8_t> mapVisited_;
  std::vector<uint8_t> visited_;       // one flag a collision face, per sphere query
};
