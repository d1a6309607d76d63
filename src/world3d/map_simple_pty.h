// The grid battle map: a rectangle of cells, each open or a wall, with props standing in
// chosen cells, laid out in the x-z plane centred on the origin (column 0 at the smallest
// x, row 0 at the largest z). Its grid comes from a map data file (Lua, or the same file
// read as text for map jumps), a built-in 20 x 20 floor, or the dungeon generator; it
// keeps the map and collision models of the hand-made map for drawing and the ground rays
// and answers every other query against the wall grid.
#pragma once
#include <vector>

struct lua_State;

#include "chara3d/other_chara.h"
#include "world3d/map_data_text.h"
#include "world3d/map_pty.h"

class C_MapSimplePty : public C_MapPty {
 public:
  C_MapSimplePty() = default;
  ~C_MapSimplePty() override;

  // ---- the operations of the 3D object base
  void Draw(uint8_t cull) override;
  void DrawShadowDepth(fx::Effect* effect, const ShadowPassParams& params) override;
  void DrawShadowed(fx::Effect* effect, const ShadowPassParams& params) override;
  void DrawWithEffect(fx::Effect* effect, uint8_t cull) override;
  int32_t ReleaseModel() override;

  // ---- the map's operations
  int32_t Create(int32_t mapNumber, const char* mapModel, const char* collisionModel, const char* mapData) override;
  void DrawFixed() override;
  int32_t GetGridWidth() override { return gridWidth; }
  int32_t GetGridHeight() override { return gridHeight; }
  bool RayDown(const m3d::Vec3& p, float offset, float maxDistance, float* distance) override;
  bool RayUp(const m3d::Vec3& p, float offset, float maxDistance, float* distance) override;
  bool RayTest(const m3d::Vec3& origin, const m3d::Vec3& direction, float maxDistance, float* distance,
               int32_t* hitCount, int32_t countAll) override;
  bool SphereVsObject(m3d::Vec3* push, C_BaseChara* other, const m3d::Vec3& centre, float radius) override {
    return false;
  }
  bool SphereVsAllFaces(m3d::Vec3* push, C_BaseChara* ignored, const m3d::Vec3& centre, float radius) override {
    return false;
  }
  bool SphereVsMap(m3d::Vec3* push, C_BaseChara* ignored, const m3d::Vec3& centre, float radius, int32_t cell,
                   int32_t* event, int32_t includeEvents) override;
  bool SegmentHit(m3d::Vec3* point, C_BaseChara* object, const m3d::Vec3& start, const m3d::Vec3& end,
                  float offset) override;
  int32_t WorldXToColumn(float x) override;
  int32_t WorldZToRow(float z) override;
  int32_t GetCellWall(int32_t column, int32_t row) override;
  int32_t GetWallAt(const m3d::Vec3& p) override;
  int32_t FindFreeNeighbour(const m3d::Vec3& p, int32_t* column, int32_t* row, float* dx, float* dz) override;
  void GetCellCentre(m3d::Vec3* out, float column, float row) override;
  void GetCellSize(float out[2]) override;
  // The text reader, or the built-in floor when no map data is named.
  int32_t BuildLayoutGrid(int32_t mapNumber) override;
  void LoadLayoutLua() override;
  // A random floor of width x height cells of cellSize: the wall object (record 1 of the
  // map data's placement list) in every wall cell, the light, ambient colour and fog of
  // the floor applied to the scene's lighting. Sizes outside 1 .. the grid bound are
  // refused and leave the map as it was.
  void GenerateDungeon(int32_t width, int32_t height, float cellSize, int32_t kind, int32_t floor) override;
  using C_MapPty::RayDown;

  // Applies text map data: settings, placement objects, the wall and object grids.
  void ApplyMapText(const MapTextData& data);
  // Where the placement object of cell (column, row) stands and how it is turned; false
  // when the cell names no placement object.
  bool PlaceObjectFor(int32_t column, int32_t row);
  // The placement object a cell's object index names, or null (index 0 or less, beyond
  // the list, or an empty entry).
  C_OtherChara* PlacementAt(int32_t column, int32_t row) const;

  // ---- members
  std::vector<int32_t> wallGrid;  // row-major; above 0 a wall
  int32_t gridWidth = 0, gridHeight = 0;
  float cellWidth = 1.0f, cellDepth = 1.0f;
  std::vector<int32_t> objectGrid;  // row-major placement indices
  std::vector<C_OtherChara*> placements;  // owned; an entry may be null

 protected:
  bool RaysSeeAllFaces() const override { return true; }

 private:
  // Gives the three grids the size width x height, every cell 0, when their size differs
  // (a new size never reads the cells of an old one).
  void SizeGrids(int32_t width, int32_t height);
  void ClearPlacements();
  // Appends the records of the Lua map data's placement list (a name and eight numbers,
  // an empty name a record of its own).
  void ReadPlacementList(lua_State* L);
  C_OtherChara* NewPlacement(const std::string& name);
  // One pass of the effect over the map's subsets (with the texture-space matrix when given).
  void DrawEffectPass(fx::Effect* effect, uint32_t pass, const m3d::Mat4* textureSpace);
  template <typename F>
  void ForEachPlacedObject(F draw);
  double GridX(float x) const { return gridWidth * double(cellWidth) * 0.5 + x; }
  double GridZ(float z) const { return gridHeight * double(cellDepth) * 0.5 - z; }
};
