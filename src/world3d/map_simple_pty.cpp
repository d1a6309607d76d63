/*
 * Fills a grid map's cells and its list of placement objects from one of three sources (a Lua
 * state, parsed text or the built-in floor), then draws the map model and those objects in several
 * render passes. A cell of objectGrid holds an index into placements, so one loaded object can
 * stand in many cells. The draw methods walk the grid, move the shared object to the current cell
 * and draw it before going on to the next. Loading sizes the grids first, then replaces the
 * placements, then fills the cells, because the copy loops are bounded by the grid sizes.
 */
#include "world3d/map_simple_pty.h"

#include <cstring>

#include "chara3d/my_hierarchy.h"
#include "core/lua_state.h"
#include "core/package_index.h"
#include "core/render_device.h"

namespace {

// The floor of a grid map that names no map data, row 0 first ("X" a wall with a tree).
const char* const kFloorRows[] = {
    "XXXXXXXXXXXXXXXXXXXX",
    "XXXXXXXXXXXXXXXXXXXX",
    "XX................XX",
    "XX................XX",
    "XX..XXXXXX...XX...XX",
    "XX..XX.XXX...XX...XX",
    "XX..XX..XX...XX...XX",
    "XX..X....X...X....XX",
    "XX................XX",
    "XX................XX",
    "XX.................X",
    "XX.................X",
    "XX...XX............X",
    "XX...XX........X..XX",
    "XX...XXX.......X..XX",
    "XX...XXXX.....XX..XX",
    "XX............XX..XX",
    "XX...........XXX..XX",
    "XXXXXXXXXXXXXXXXXXXX",
    "XXXXXXXXXXXXXXXXXXXX",
};
// Must match both the number of rows in kFloorRows and the length of each, since BuildLayoutGrid
// indexes the strings with it unchecked.
constexpr int32_t kFloorSide = 20;
constexpr int32_t kFloorPlacements = 100;
// The placement list of Lua map data is bounded like the text form's.
constexpr size_t kMaxPlacementRecords = size_t(kMapGridMaxSide) * kMapGridMaxSide;

// Turns fog on when the scope ends, so it takes effect after the last placed object is drawn. It
// does not save the earlier state: fog ends up on even if it was off before.
struct FogOn {
  ~FogOn() {
    if (g_Device) g_Device->SetRenderState(gpu::RenderState::FogEnable, true);
  }
};

void SetFog(bool on) {
  if (g_Device) g_Device->SetRenderState(gpu::RenderState::FogEnable, on);
}

// Reads one element without metamethods and leaves the stack as high as it was. An element that
// cannot be converted to a number reads as 0.
double TableNumber(lua_State* L, int table, int index) {
  lua_rawgeti(L, table, index);
  const double v = lua_tonumber(L, -1);
  lua_pop(L, 1);
  return v;
}

}  // namespace

C_MapSimplePty::~C_MapSimplePty() { ClearPlacements(); }

// The map owns the objects, so every pointer taken from the list before this call dangles
// afterwards. Null entries are skipped, and the emptied list makes a second call harmless, as when
// the destructor follows ReleaseModel.
void C_MapSimplePty::ClearPlacements() {
  for (C_OtherChara* o : placements) {
    if (!o) continue;
    o->ReleaseModel();
    delete o;
  }
  placements.clear();
}

int32_t C_MapSimplePty::ReleaseModel() {
  C_MapPty::ReleaseModel();
  ClearPlacements();
  return 0;
}

// The caller owns the result and must put it in placements to have it freed. The result of
// LoadModel is not checked, so a non-null object is no proof that its model loaded.
C_OtherChara* C_MapSimplePty::NewPlacement(const std::string& name) {
  auto* o = new C_OtherChara();
  o->LoadModel(name.c_str());
  o->visible = 1;
  return o;
}

// Zero or negative sides give empty grids, and the product is formed in size_t so that it cannot
// overflow int32_t. A grid that already has the right number of cells keeps its values, so callers
// that need it empty fill it with 0 themselves. layoutSize must follow the grid size, because
// GetCellCentre centres on it while the other queries use gridWidth and gridHeight.
void C_MapSimplePty::SizeGrids(int32_t width, int32_t height) {
  const size_t cells = width > 0 && height > 0 ? size_t(width) * size_t(height) : 0;
  gridWidth = layoutSize[0] = width;
  gridHeight = layoutSize[1] = height;
  if (wallGrid.size() != cells) wallGrid.assign(cells, 0);
  if (layoutCells.size() != cells) layoutCells.assign(cells, 0);
  if (objectGrid.size() != cells) objectGrid.assign(cells, 0);
}

int32_t C_MapSimplePty::Create(int32_t number, const char* mapModel, const char* collisionModel,
                               const char* mapData) {
  // The name is stored before the load starts, because the grid readers choose their source by it.
  // A null name counts as empty.
  std::strncpy(mapDataName, mapData ? mapData : "", sizeof mapDataName - 1);
  // strncpy writes no terminator when the name fills the buffer.
  mapDataName[sizeof mapDataName - 1] = 0;
  return LoadModelsAndCells(number, mapModel, collisionModel);
}

// Returns 0 on every path, so the result does not tell whether a grid was read. When the file
// cannot be read, the grids and placements stay as they were.
int32_t C_MapSimplePty::BuildLayoutGrid(int32_t) {
  if (mapDataName[0] == 0) {
    cellWidth = cellDepth = 1.0f;
    SizeGrids(kFloorSide, kFloorSide);
    for (int32_t r = 0; r < kFloorSide; ++r)
      for (int32_t c = 0; c < kFloorSide; ++c) {
        const int32_t v = kFloorRows[r][c] == 'X' ? 1 : 0;
        // A wall's value 1 serves as its placement index too, so each "X" cell names
        // placements[1].
        wallGrid[r * kFloorSide + c] = layoutCells[r * kFloorSide + c] = objectGrid[r * kFloorSide + c] = v;
      }
    // The old objects must be freed first: assign would only overwrite their pointers.
    ClearPlacements();
    placements.assign(kFloorPlacements, nullptr);
    // The first wall cell loads the tree into entry 1 and later ones find it there, so the whole
    // floor shares a single tree object.
    for (int32_t v : objectGrid)
      if (v >= 1 && v < kFloorPlacements && !placements[v]) placements[v] = NewPlacement("tree01.x");
    return 0;
  }
  std::vector<uint8_t> bytes;
  if (!ReadGameFile(mapDataName, bytes)) return 0;
  ApplyMapText(ParseMapText(reinterpret_cast<const char*>(bytes.data()), bytes.size(), gridWidth, gridHeight));
  return 0;
}

// Only what the data gives is applied; an absent setting or list leaves the current one in place.
void C_MapSimplePty::ApplyMapText(const MapTextData& d) {
  if (d.cellWidth) cellWidth = *d.cellWidth;
  if (d.cellDepth) cellDepth = *d.cellDepth;
  // Grids of a new size start empty: a size key without its lists never leaves the path
  // search reading cells of the old size, nor of memory never written.
  SizeGrids(d.width.value_or(gridWidth), d.height.value_or(gridHeight));
  if (d.hasPlacement) {
    ClearPlacements();
    // An empty name still takes an entry, as the cells refer to objects by position: for "a", "",
    // "b" the last one is index 2.
    for (const std::string& name : d.placementNames) placements.push_back(name.empty() ? nullptr : NewPlacement(name));
  }
  if (d.hasWalls) {
    std::fill(wallGrid.begin(), wallGrid.end(), 0);
    std::fill(layoutCells.begin(), layoutCells.end(), 0);
    // A list shorter than the grid leaves the remaining cells at 0, and surplus values are
    // ignored.
    for (size_t i = 0; i < d.walls.size() && i < wallGrid.size(); ++i) wallGrid[i] = layoutCells[i] = d.walls[i];
  }
  if (d.hasObjects) {
    std::fill(objectGrid.begin(), objectGrid.end(), 0);
    for (size_t i = 0; i < d.objects.size() && i < objectGrid.size(); ++i) objectGrid[i] = d.objects[i];
  }
}

void C_MapSimplePty::LoadLayoutLua() {
  if (mapDataName[0] == 0) return;
  lua_State* L = NewDataLuaState();
  if (!L) return;
  RunLuaFile(L, mapDataName);
  const char* keys[4] = {"GridCount_Width", "GridCount_Height", "GridSize_Width", "GridSize_Height"};
  double v[4];
  bool numbers = true;
  for (int k = 0; k < 4; ++k) {
    lua_getglobal(L, keys[k]);
    // The type is tested because lua_tonumber would also accept a string such as "20" and turn a
    // missing global into 0.
    numbers = numbers && lua_type(L, -1) == LUA_TNUMBER;
    v[k] = lua_tonumber(L, -1);
    lua_pop(L, 1);
  }
  // A side beyond the bound, or a cell without a size, is refused like a missing value.
  const int32_t w = TruncToCell(v[0]), h = TruncToCell(v[1]);
  if (numbers && w >= 1 && w <= kMapGridMaxSide && h >= 1 && h <= kMapGridMaxSide && v[2] > 0 && v[2] <= 1e6 &&
      v[3] > 0 && v[3] <= 1e6) {
    cellWidth = static_cast<float>(v[2]);
    cellDepth = static_cast<float>(v[3]);
    SizeGrids(w, h);
    // ReadPlacementList appends, so leftover entries would shift the indices that the cells use.
    ClearPlacements();
    ReadPlacementList(L);
    std::fill(wallGrid.begin(), wallGrid.end(), 0);
    std::fill(layoutCells.begin(), layoutCells.end(), 0);
    std::fill(objectGrid.begin(), objectGrid.end(), 0);
    auto readGrid = [&](const char* key, bool walls) {
      lua_getglobal(L, key);
      if (lua_istable(L, -1)) {
        // An absolute index stays valid while TableNumber pushes and pops values.
        const int t = lua_gettop(L);
        const size_t n = std::min(lua_objlen(L, t), wallGrid.size());
        for (size_t i = 0; i < n; ++i) {
          // Lua counts from 1: on a grid 20 wide, element 21 fills wallGrid[20], which is column 0
          // of row 1.
          const int32_t value = TruncToCell(TableNumber(L, t, static_cast<int>(i + 1)));
          if (walls)
            wallGrid[i] = layoutCells[i] = value;
          else
            objectGrid[i] = value;
        }
      }
      lua_pop(L, 1);
    };
    readGrid("AtariData", true);
    readGrid("ObjectData", false);
  }
  lua_close(L);
  // Also runs when the values were refused, and then uses the grid that was kept. With 20 columns
  // of width 1 the box runs from x = -10 to 10.
  size = {gridWidth * cellWidth, 1.0f, gridHeight * cellDepth};
  minimum = {-size.x / 2, 0, -size.z / 2};
  maximum = {size.x / 2, 0, size.z / 2};
}

// Records differ in length, so the cursor i moves by what each one holds: one element for an empty
// or non-string name, up to nine for a named object.
void C_MapSimplePty::ReadPlacementList(lua_State* L) {
  lua_getglobal(L, "PlacementObjectName");
  if (lua_istable(L, -1)) {
    const int t = lua_gettop(L);
    const int n = static_cast<int>(lua_objlen(L, t));
    for (int i = 1; i <= n && placements.size() < kMaxPlacementRecords;) {
      lua_rawgeti(L, t, i++);
      // The text is copied before the pop, after which Lua may collect the string.
      const std::string name = lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : "";
      lua_pop(L, 1);
      if (name.empty()) {
        placements.push_back(nullptr);
        continue;
      }
      C_OtherChara* o = NewPlacement(name.size() > kMapTextMaxName ? name.substr(0, kMapTextMaxName) : name);
      placements.push_back(o);
      // A record cut short by the end of the table keeps what it gave.
      const int given = std::min(8, n - i + 1);
      double f[8] = {0, 0, 1, 1, 1, 0, 0, 0};
      for (int k = 0; k < given; ++k) f[k] = TableNumber(L, t, i + k);
      i += given;
      if (given >= 2) o->SetFootprint(static_cast<float>(f[0]), static_cast<float>(f[1]));
      // The sizes come in the order x, z, y.
      if (given >= 5) o->SetScaleFromSize(static_cast<float>(f[2]), static_cast<float>(f[4]), static_cast<float>(f[3]));
      // A negative footprint makes PlaceObjectFor shift the object to the other side of the cell's
      // corner.
      if (given >= 6 && f[5] > 0) o->footprintWidth = -o->footprintWidth;
      if (given >= 7 && f[6] > 0) o->footprintDepth = -o->footprintDepth;
      if (given >= 8) {
        // A negative eighth number selects the checkerboard turn; otherwise it is an angle in
        // degrees, so 90 becomes about 1.5708 radians.
        o->rotationMode = f[7] < 0 ? -1 : 0;
        o->rotation.y = f[7] < 0 ? 0.0f : static_cast<float>(f[7]) * 0.0055555557f * 3.1415927f;
      }
    }
  }
  lua_pop(L, 1);
}

C_OtherChara* C_MapSimplePty::PlacementAt(int32_t column, int32_t row) const {
  if (column < 0 || column >= gridWidth || row < 0 || row >= gridHeight) return nullptr;
  const size_t cell = size_t(row) * gridWidth + column;
  if (cell >= objectGrid.size()) return nullptr;
  const int32_t k = objectGrid[cell];
  // An index the list does not hold, or an empty entry, is an error of the map data: the
  // cell simply stands empty.
  if (k <= 0 || size_t(k) >= placements.size()) return nullptr;
  return placements[k];
}

// Moves the shared object itself, so its position holds only until the next cell naming the same
// entry is placed.
bool C_MapSimplePty::PlaceObjectFor(int32_t column, int32_t row) {
  C_OtherChara* o = PlacementAt(column, row);
  if (!o) return false;
  m3d::Vec3 p;
  // The cell's low corner plus half the scaled footprint: with 20 columns of width 1, column 3 and
  // a footprint of 1 at scale 1 give 3 - 10 + 0.5 = -6.5. The z sum is negated because rows grow
  // towards smaller z.
  p.x = column * cellWidth - gridWidth * cellWidth * 0.5f + 0.5f * o->footprintWidth * o->scale.x;
  p.z = -(row * cellDepth - gridHeight * cellDepth * 0.5f + 0.5f * o->footprintDepth * o->scale.z);
  p.y = 0;
  // Rotation mode -1 turns every other cell by 45 degrees, in a checkerboard.
  const float angle = o->rotationMode < 0 ? float((row + column) % 2) * 0.7853982f : o->rotation.y;
  o->SetPlacement(o->scale, p, angle);
  return true;
}

// Placing and drawing must alternate. If the objects were gathered first and drawn later, every
// cell sharing an object would show it at the last cell placed.
template <typename F>
void C_MapSimplePty::ForEachPlacedObject(F draw) {
  for (int32_t r = 0; r < gridHeight; ++r)
    for (int32_t c = 0; c < gridWidth; ++c)
      if (PlaceObjectFor(c, r)) draw(PlacementAt(c, r));
}

void C_MapSimplePty::Draw(uint8_t) {
  if (!visible || !g_Device) return;
  g_Device->SetSamplerState(0, gpu::SamplerState::AddressU, gpu::TextureAddress::Wrap);
  g_Device->SetSamplerState(0, gpu::SamplerState::AddressV, gpu::TextureAddress::Wrap);
  world = m3d::Mat4{};
  g_Device->SetTransform(gpu::TransformKind::World, ToGpuMatrix(world));
  DrawMapSubsets(g_DimWorld == 1);
  g_Device->SetRenderState(gpu::RenderState::Lighting, true);
  // Alpha testing is enabled after the map's own subsets, so this setting covers only the placed
  // objects and is switched off again below.
  g_Device->SetRenderState(gpu::RenderState::AlphaTestEnable, true);
  ForEachPlacedObject([](C_OtherChara* o) { o->Draw(0); });
  g_Device->SetSamplerState(0, gpu::SamplerState::AddressU, gpu::TextureAddress::Clamp);
  g_Device->SetSamplerState(0, gpu::SamplerState::AddressV, gpu::TextureAddress::Clamp);
  g_Device->SetRenderState(gpu::RenderState::AlphaTestEnable, false);
}

// Unlike Draw, this passes false to DrawMapSubsets whatever g_DimWorld holds, and goes back to
// clamped texture addressing before the placed objects are drawn.
void C_MapSimplePty::DrawFixed() {
  if (!visible || !g_Device) return;
  g_Device->SetSamplerState(0, gpu::SamplerState::AddressU, gpu::TextureAddress::Wrap);
  g_Device->SetSamplerState(0, gpu::SamplerState::AddressV, gpu::TextureAddress::Wrap);
  world = m3d::Mat4{};
  g_Device->SetTransform(gpu::TransformKind::World, ToGpuMatrix(world));
  DrawMapSubsets(false);
  g_Device->SetSamplerState(0, gpu::SamplerState::AddressU, gpu::TextureAddress::Clamp);
  g_Device->SetSamplerState(0, gpu::SamplerState::AddressV, gpu::TextureAddress::Clamp);
  g_Device->SetRenderState(gpu::RenderState::AlphaTestEnable, true);
  ForEachPlacedObject([](C_OtherChara* o) { o->Draw(0); });
  g_Device->SetRenderState(gpu::RenderState::AlphaTestEnable, false);
}

// The callers have already checked that effect is not null. Without a mesh it returns before
// BeginPass, so no pass is left open and the placed objects can still be drawn.
void C_MapSimplePty::DrawEffectPass(fx::Effect* effect, uint32_t pass, const m3d::Mat4* textureSpace) {
  world = m3d::Mat4{};
  if (!model || !model->mesh) return;
  effect->BeginPass(pass);
  const gpu::Matrix w = ToGpuMatrix(world);
  effect->SetMatrixArray("matW", &w, 1);
  if (textureSpace) effect->SetMatrix("matTexSpace", ToGpuMatrix(*textureSpace));
  effect->SetInt("blendNum", 1);
  // Textured subsets take their colour from the texture, lit or dimmed.
  const gpu::Color4 lit = g_DimWorld ? gpu::Color4{0.3f, 0.3f, 0.3f, 1} : gpu::Color4{1, 1, 1, 1};
  for (uint32_t i = 0; i < model->subsetCount; ++i) {
    effect->SetVector("Diffuse", model->textures[i] ? lit : model->materials[i].diffuse);
    effect->SetTexture("DecalTexture", model->textures[i]);
    // The parameters change inside an open pass, so they must be committed before each subset is
    // drawn.
    effect->CommitChanges();
    model->mesh->DrawSubset(i);
  }
  effect->EndPass();
}

void C_MapSimplePty::DrawWithEffect(fx::Effect* effect, uint8_t cull) {
  if (!visible || !g_Device || !effect) return;
  DrawEffectPass(effect, 2, nullptr);
  ForEachPlacedObject([&](C_OtherChara* o) { o->DrawWithEffect(effect, cull); });
  SetFog(true);
}

void C_MapSimplePty::DrawShadowed(fx::Effect* effect, const ShadowPassParams& params) {
  if (!visible || !g_Device || !effect) return;
  // Declared before fog goes off, so fog comes back on however the function is left.
  FogOn fogAfter;
  SetFog(false);
  DrawEffectPass(effect, 3, &params.textureSpace);
  ForEachPlacedObject([&](C_OtherChara* o) { o->DrawShadowed(effect, params); });
}

void C_MapSimplePty::DrawShadowDepth(fx::Effect* effect, const ShadowPassParams& params) {
  if (!visible || !g_Device || !effect) return;
  FogOn fogAfter;
  SetFog(false);
  if (model && model->mesh) {
    effect->BeginPass(4);
    const gpu::Matrix w = ToGpuMatrix(world);
    effect->SetMatrixArray("matW", &w, 1);
    effect->SetInt("blendNum", 1);
    // One commit is enough here, as this method sets no parameter per subset.
    effect->CommitChanges();
    DrawMapSubsets(false);
    effect->EndPass();
  }
  ForEachPlacedObject([&](C_OtherChara* o) { o->DrawShadowDepth(effect, params); });
}
