/*
 * Loads a hand-made battle map from two model files, sorts the collision triangles into a grid of
 * 2.0-unit cells, and draws the visible model in the normal and shadow passes. Create runs the
 * chain: old data is released, both models are read, the collision triangles become faces with
 * planes, the faces go into cells, and the fixed path-search layout is filled in. The sphere and
 * ray queries read the faces, the cells and the bounds together, so all three must come from the
 * same load. The radar's explored grid takes its size from those bounds too.
 */
#include "world3d/map_pty.h"
#include "world3d/astar_search.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "chara3d/my_hierarchy.h"
#include "core/debug_output.h"
#include "core/mesh_loading.h"
#include "core/render_device.h"
#include "platform/message_box.h"

namespace {

// The path search's layout of every hand-made map, row 0 first ("X" blocked).
const char* const kLayoutRows[] = {
    "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX",
    "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX",
    "XX....................................XX",
    "XX....................................XX",
    "XXX..XXXXXXXXXXXXXXXXXXXX..XXXXXXXXX..XX",
    "XXX..XXXXXXXXXXXXXXXXXXXX..XXXXXXXXX..XX",
    "XXX..XXXXXXXXXXXXXXXXXXXX..XXXXXXXXX..XX",
    "XXX..XXXXXXXXXXXXXXXXXXXX.............XX",
    "XXX..XXXXX..........XXXXX.............XX",
    "XXX..XXXXX..........XXXXX....XXXXXXX..XX",
    "XXX..XXXXX..XXXXXX..XXXXX....XXXXXXX..XX",
    "XXX..XXXXX..XXXXXX..XXXXX....XXXXXXX..XX",
    "XXX..XXXXX..XXXXXX..XXXXX....XXXXXXX..XX",
    "XXX..XXXXX..XXXXXX..XXXXX....XXXXXXX..XX",
    "XXX..XXXXX..XXXXXX..XXXXX....XXXXXXX..XX",
    "XXX..XXXXX..XXXXXX..XXXXX....XXXXXXX..XX",
    "XXX..XXXXX..XXXXXX..XXXXX....XXXXXXX..XX",
    "XXX..XXXX....................XXXXXXX..XX",
    "XXX..XXXX....................XXXXXXX..XX",
    "XXX........XXXXXX..............XXXXXXXXX",
    "XXX........XXXXXX..............XXXXXXXXX",
    "XXX........XXXXXX..............XXXXXXXXX",
    "XXX........XXXXXX..............XXXXXXXXX",
    "XXX........XXXXXX................XXXXXXX",
    "XXX........XXXXXX................XXXXXXX",
    "XXX..XXXX............XXXXXX..........XXX",
    "XXX..XXXX............XXXXXX..........XXX",
    "XXX..XXXX......XXXXXXXXXXXXXX........XXX",
    "XXX..XXXX......XXXXXXXXXXXXXX........XXX",
    "XXX..XXXX......XXXXXXXXXXXXXX........XXX",
    "XXX..XXXX......XXXXXXXXXXXXX.........XXX",
    "XXX..XXXXXXXX.................XXXXX..XXX",
    "XXX..XXXXXXXX................XXXXXX..XXX",
    "XXX..XXXXXXXXXXXXXX..........XXXXXX..XXX",
    "XXX..XXXXXXXXXXXXXX..........XXXXXX..XXX",
    "XXX..XXXXXXXXXXXXXX..........XXXXXXXXXXX",
    "XXX...............................XXXXXX",
    "XXX................................XXXXX",
    "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX",
    "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX",
};
// BuildLayoutGrid reads this many rows, and this many characters of each, without looking for a
// string's end, so an edited layout must keep 40 strings of 40 characters.
constexpr int32_t kLayoutSide = 40;

// The position in this table is the attribute code, so the order must match MapAttribute: wall 0,
// damage 1, events from 2. For example atb_event03.bmp is entry 5, which SphereVsMap reports as
// event 5 - 2 = 3.
const char* const kAttributeNames[] = {
    "atb_kabe.bmp",    "atb_damage.bmp",  "atb_event00.bmp", "atb_event01.bmp", "atb_event02.bmp",
    "atb_event03.bmp", "atb_event04.bmp", "atb_event05.bmp", "atb_event06.bmp", "atb_event07.bmp",
    "atb_event08.bmp", "atb_event09.bmp", "atb_event10.bmp", "atb_event11.bmp", "atb_event12.bmp",
    "atb_event13.bmp", "atb_event14.bmp", "atb_event15.bmp"};

const char kMapModelMissing[] = "マップモデルのXファイルが見つからない";
const char kCollisionModelMissing[] = "マップアタリモデルのXファイルが見つからない";

// Scope guard that keeps fog off until the enclosing function returns. The destructor turns fog on
// rather than restoring an earlier value.
struct FogOff {
  FogOff() {
    if (g_Device) g_Device->SetRenderState(gpu::RenderState::FogEnable, false);
  }
  ~FogOff() {
    if (g_Device) g_Device->SetRenderState(gpu::RenderState::FogEnable, true);
  }
};

// Reads one model with its materials (ambient = diffuse) and textures, and the texture
// names as the file writes them, by material.

}  // namespace

// Cutting the fraction off means that values between -1 and 0 also give 0: -0.5 becomes cell 0,
// while -1.0 becomes -1 and fails the callers' range tests.
int32_t TruncToCell(double v) {
  // Far beyond any grid either way, and still room to add a neighbour's offset.
  constexpr double kFar = 1 << 24;
  // The comparison is negated because every ordered comparison with NaN is false; testing v <=
  // -kFar would let NaN reach the cast, which is undefined for it.
  if (!(v > -kFar)) return -(1 << 24);  // also not a number
  if (v > kFar) return 1 << 24;
  return static_cast<int32_t>(v);
}

C_MapPty::C_MapPty() {
  visible = 1;
  inUse = 0;
}

// Inside a destructor the virtual call resolves to this class's own ReleaseModel, not to an
// override in a derived class.
C_MapPty::~C_MapPty() { ReleaseModel(); }

// Gives back one texture for each name in the record, then the mesh, then the record itself. The
// pointer is null afterwards, so a second call does nothing.
void C_MapPty::FreeRecord(std::unique_ptr<MeshRecord>* record) {
  MeshRecord* r = record->get();
  if (!r) return;
  for (const std::string& n : r->textureNames) ReleaseModelTexture(n);
  if (r->mesh) r->mesh->Release();
  record->reset();
}

int32_t C_MapPty::ReleaseModel() {
  FreeRecord(&mapRecord);
  FreeRecord(&collisionRecord);
  // model is a plain pointer into mapRecord, so it must be cleared whenever that record is freed;
  // the draw methods test it before use.
  model = nullptr;
  mapFaces_.clear();
  mapBuckets_.clear();
  // Makes the next SegmentHit against the map rebuild its triangles and buckets from whatever
  // model is loaded then.
  mapFacesMade_ = false;
  return 0;
}

// Empties everything derived from the collision model. With the cell counts at zero CellIndex
// returns -1 for any point, and with cellTotal at zero SphereVsMap refuses any cell.
void C_MapPty::ClearCollision() {
  collisionFaces.clear();
  visited_.clear();
  cells.clear();
  cellTotal = 0;
  cellCount[0] = cellCount[1] = cellCount[2] = 0;
  explored.clear();
  exploredWidth = exploredHeight = 0;
  currentExplored = -1;
  // LoadModelsAndCells grows the bounds from these zeros, so a new map does not inherit the extent
  // of the last one, and the box of a loaded map contains the origin.
  size = minimum = maximum = {};
}

void C_MapPty::Reset() {
  position = {};
  speed = maxSpeed = acceleration = 0;
  knockVelocity = {};
  collisionLocked = 0;
  mapNumber[0] = mapNumber[1] = 0;
  inUse = 0;
  visible = 1;
  ClearCollision();
  rotationMatrix = world = m3d::Mat4{};
  ReleaseModel();
}

// Reads the map model first and the collision model second, stopping with a message box at the
// first failure. If only the collision model fails, the map record stays loaded, and
// LoadModelsAndCells then releases it. The collision faces and cells are not made here.
gpu::Result C_MapPty::LoadModels() {
  FreeRecord(&mapRecord);
  model = nullptr;
  mapFaces_.clear();
  mapFacesMade_ = false;
  mapRecord = std::make_unique<MeshRecord>();
  if (gpu::Failed(ReadMeshRecordFile(modelName, mapRecord.get()))) {
    FreeRecord(&mapRecord);
    sys::ShowMessage(kMapModelMissing, "ERROR");
    return gpu::kFail;
  }
  model = mapRecord.get();
  FreeRecord(&collisionRecord);
  // Zero is kAttributeWall, so a material without a texture name counts as a wall.
  std::memset(attributes, 0, sizeof attributes);
  wallSubset = 0;
  // The names are compared as the file writes them, before they become data names.
  std::vector<std::string> names;
  collisionRecord = std::make_unique<MeshRecord>();
  bool ok = gpu::Succeeded(ReadMeshRecordFile(collisionModelName, collisionRecord.get(), &names));
  // The attribute table has a place for 18 materials, and the faces are read through
  // 16-bit indices: a model beyond either would be read past its ends.
  if (ok && (names.size() > kMaxCollisionMaterials ||
             collisionRecord->mesh->GetNumVertices() > kMaxCollisionVertices)) {
    DebugPrintf("%s: more than %u materials or %u vertices\n", collisionModelName, kMaxCollisionMaterials,
                kMaxCollisionVertices);
    ok = false;
  }
  if (!ok) {
    // Also needed after a refused model that was read successfully, since its mesh and textures
    // are already held.
    FreeRecord(&collisionRecord);
    sys::ShowMessage(kCollisionModelMissing, "ERROR");
    return gpu::kFail;
  }
  for (uint32_t i = 0; i < names.size(); ++i) {
    if (names[i].empty()) continue;
    attributes[i] = AttributeCode(names[i].c_str());
    // The rays of a hand-made map test this one material only. With several wall materials the
    // highest index is kept; with none it stays 0.
    if (attributes[i] == kAttributeWall) wallSubset = i;
  }
  return gpu::kOk;
}

// The match is exact and case-sensitive, and any other name, or none, makes the material a solid
// wall.
int32_t C_MapPty::AttributeCode(const char* textureName) {
  if (!textureName) return kAttributeWall;
  for (int32_t i = 0; i < static_cast<int32_t>(std::size(kAttributeNames)); ++i)
    if (std::strcmp(textureName, kAttributeNames[i]) == 0) return i;
  return kAttributeWall;
}

// Skips triangles whose indices lie outside the vertex list, so a position in the result need not
// equal the mesh's face number. The vertex order decides which side is the front: (0,3,0),
// (0,3,2), (2,3,0) has the cross product (0,4,0), hence n = (0,1,0) and d = -3, and a point at
// height 5 lies 5 - 3 = 2 in front.
void C_MapPty::FacesOf(const MeshRecord* record, const m3d::Mat4& world, std::vector<CollisionFace>* out) {
  out->clear();
  if (!record || !record->mesh) return;
  const mesh::Mesh* m = record->mesh;
  const uint32_t faces = m->GetNumFaces(), vertices = m->GetNumVertices();
  const std::vector<uint32_t>& attrs = m->Attributes();
  out->reserve(faces);
  for (uint32_t f = 0; f < faces; ++f) {
    CollisionFace face;
    uint32_t idx[3];
    for (int k = 0; k < 3; ++k) idx[k] = m->Index(f * 3 + k);
    if (idx[0] >= vertices || idx[1] >= vertices || idx[2] >= vertices) continue;
    face.p = m3d::TransformCoord(m->Position(idx[0]), world);
    face.q = m3d::TransformCoord(m->Position(idx[1]), world);
    face.r = m3d::TransformCoord(m->Position(idx[2]), world);
    face.material = f < attrs.size() ? attrs[f] : 0;
    const m3d::Vec3 n = m3d::Cross(face.q - face.p, face.r - face.p);
    const float len = m3d::Length(n);
    // Dividing by a zero or infinite length would put NaN into the plane; the face is still
    // listed, but the sphere and segment tests pass over a zero normal.
    if (len > 0 && std::isfinite(len)) {
      face.n = n * (1.0f / len);
      face.d = -m3d::Dot(face.n, face.p);
    }
    out->push_back(face);
  }
}

int32_t C_MapPty::Create(int32_t number, const char* mapModel, const char* collisionModel, const char* mapData) {
  if (LoadModelsAndCells(number, mapModel, collisionModel) < 0) return -1;
  return BuildLayoutGrid(number);
}

// The order matters: the old data goes first, the bounds must be complete before the cells are
// counted, and the cells must exist before faces are put in them.
int32_t C_MapPty::LoadModelsAndCells(int32_t number, const char* mapModel, const char* collisionModel) {
  // A map loaded before gives its models and grids back first.
  ReleaseModel();
  ClearCollision();
  mapNumber[0] = mapNumber[1] = number;
  std::strncpy(modelName, mapModel ? mapModel : "", sizeof modelName - 1);
  // strncpy writes no terminator when the source fills the space it is given, so a longer path is
  // cut to fit and closed here.
  modelName[sizeof modelName - 1] = 0;
  std::strncpy(collisionModelName, collisionModel ? collisionModel : "", sizeof collisionModelName - 1);
  collisionModelName[sizeof collisionModelName - 1] = 0;
  // Without both models there is nothing to take the collision faces from: the map stays
  // empty (and draws nothing) instead of reading a model that is not there.
  if (gpu::Failed(LoadModels()) || !collisionRecord) {
    ReleaseModel();
    return -1;
  }
  // The identity matrix keeps the faces in the model's own coordinates, which are also the world's
  // because Draw places the map with an identity matrix.
  FacesOf(collisionRecord.get(), m3d::Mat4{}, &collisionFaces);
  for (const CollisionFace& f : collisionFaces)
    for (const m3d::Vec3& v : {f.p, f.q, f.r}) {
      minimum = m3d::Minimize(minimum, v);
      maximum = m3d::Maximize(maximum, v);
    }
  visited_.assign(collisionFaces.size(), 0);
  size = {std::ceil(maximum.x - minimum.x), std::ceil(maximum.y - minimum.y), std::ceil(maximum.z - minimum.z)};
  cellSize = 2.0f;
  // The extra cell takes in points on the far edge: a width of 9.3 is rounded up to 10 and gives
  // 10 / 2 + 1 = 6 cells, so offset 9.3 falls in cell 4 and even offset 10 in cell 5, the last.
  cellCount[0] = TruncToCell(size.x / 2.0f) + 1;
  cellCount[1] = TruncToCell(size.y / 2.0f) + 1;
  cellCount[2] = TruncToCell(size.z / 2.0f) + 1;
  cellTotal = cellCount[0] * cellCount[1] * cellCount[2];
  cells.assign(static_cast<size_t>(cellTotal), CollisionCell{});
  // Each face goes into every cell its box reaches. Listing it only where one of its
  // corners, its centroid or an edge midpoint falls would leave the middle of a large wall
  // out of the cells there, and a unit would walk through it.
  for (size_t f = 0; f < collisionFaces.size(); ++f) {
    const CollisionFace& face = collisionFaces[f];
    const m3d::Vec3 lo = m3d::Minimize(m3d::Minimize(face.p, face.q), face.r) - minimum;
    const m3d::Vec3 hi = m3d::Maximize(m3d::Maximize(face.p, face.q), face.r) - minimum;
    const float los[3] = {lo.x, lo.y, lo.z}, his[3] = {hi.x, hi.y, hi.z};
    int32_t from[3], to[3];
    for (int a = 0; a < 3; ++a) {
      // A face reaching from offset 1 to offset 5 on an axis covers cells 0 to 2. The clamp keeps
      // rounding at the edges from leaving the grid.
      from[a] = std::clamp(TruncToCell(los[a] / cellSize), 0, cellCount[a] - 1);
      to[a] = std::clamp(TruncToCell(his[a] / cellSize), 0, cellCount[a] - 1);
    }
    for (int32_t layer = from[1]; layer <= to[1]; ++layer)
      for (int32_t depth = from[2]; depth <= to[2]; ++depth)
        for (int32_t col = from[0]; col <= to[0]; ++col) {
          // Columns run fastest, then depth, then height; CellIndex, CellAndNeighbours and
          // RayFaces use the same formula. With counts of 10, 3 and 8, column 4, layer 1, depth 2
          // is 4 + (1 * 8 + 2) * 10 = 104.
          CollisionCell& cell = cells[col + (layer * cellCount[2] + depth) * cellCount[0]];
          cell.faces.push_back(static_cast<int32_t>(f));
          ++cell.count;
        }
  }
  exploredCellSize = 2.0f;
  // There is no extra cell here, unlike the collision grid: a width of 81 gives 40 columns, and a
  // map narrower than 2 gives none.
  exploredWidth = TruncToCell(size.x * 0.5f);
  exploredHeight = TruncToCell(size.z * 0.5f);
  explored.assign(static_cast<size_t>(exploredWidth) * exploredHeight, 0);
  currentExplored = -1;
  return 0;
}

// Every map number gets the same layout, stored row by row with 1 for blocked and 0 for free.
int32_t C_MapPty::BuildLayoutGrid(int32_t) {
  layoutSize[0] = layoutSize[1] = kLayoutSide;
  layoutCells.assign(kLayoutSide * kLayoutSide, 0);
  for (int32_t r = 0; r < kLayoutSide; ++r)
    for (int32_t c = 0; c < kLayoutSide; ++c) layoutCells[r * kLayoutSide + c] = kLayoutRows[r][c] == 'X' ? 1 : 0;
  return 0;
}

// Marks the cell under p and its eight neighbours, leaving out those beyond the edge.
void C_MapPty::MarkExplored(const m3d::Vec3& p) {
  const int32_t w = exploredWidth, h = exploredHeight;
  // With a minimum of -40, x = 0.3 gives (ceil(1.3) + 40) / 2 = 21.
  const int32_t column = TruncToCell((std::ceil(1.0 + p.x) - std::ceil(double(minimum.x))) / 2.0);
  const int32_t row = TruncToCell((std::ceil(1.0 + p.z) - std::ceil(double(minimum.z))) / 2.0);
  currentExplored = row * w + column;
  // Each axis on its own: a column off the map would otherwise name a cell of the next row.
  if (column < 0 || column >= w || row < 0 || row >= h) return;
  for (int32_t dr = -1; dr <= 1; ++dr)
    for (int32_t dc = -1; dc <= 1; ++dc) {
      const int32_t c = column + dc, r = row + dr;
      if (c >= 0 && c < w && r >= 0 && r < h) explored[r * w + c] = 1;
    }
}

void C_MapPty::GetExploredSize(int32_t, int32_t* width, int32_t* height) {
  if (width) *width = exploredWidth;
  if (height) *height = exploredHeight;
}

float C_MapPty::GetExploredRatio() {
  // Avoids dividing by zero before a load or on a map too small for one explored cell.
  if (explored.empty()) return 0.0f;
  int32_t n = 0;
  for (int32_t v : explored) n += v > 0;
  return static_cast<float>(n) / static_cast<float>(explored.size());
}

// Treats the world origin as the middle of the map: with an extent of 80 and 40 columns, x = -40
// gives 0 and x = 10 gives 50 / 80 * 40 = 25. The result is not clamped, so callers must check the
// range.
int32_t C_MapPty::WorldXToColumn(float x) {
  const float extent = maximum.x - minimum.x;
  // A flat model has no extent to scale by.
  if (!(extent > 0)) return 0;
  // The columns are the path search's, so a unit's cell and its route agree; before a
  // grid is built the layout's width stands in.
  const int32_t width = g_AStarWidth > 0 ? g_AStarWidth : layoutSize[0];
  return TruncToCell((x + extent * 0.5f) / extent * width);
}

int32_t C_MapPty::WorldZToRow(float z) {
  const float extent = maximum.z - minimum.z;
  if (!(extent > 0)) return 0;
  const int32_t height = g_AStarHeight > 0 ? g_AStarHeight : layoutSize[1];
  // Rows count down as z grows: with an extent of 80 and 40 rows, z = 30 gives 39 - 35 = 4.
  return layoutSize[1] - 1 - TruncToCell((z + extent * 0.5f) / extent * height);
}

void C_MapPty::DrawMapSubsets(bool dim) {
  if (!model || !model->mesh) return;
  DrawMeshRecordSubsets(*model, dim);
}

void C_MapPty::Draw(uint8_t) {
  if (!visible || !model || !model->mesh || !g_Device) return;
  world = m3d::Mat4{};
  g_Device->SetTransform(gpu::TransformKind::World, ToGpuMatrix(world));
  DrawMapSubsets(false);
  g_Device->SetRenderState(gpu::RenderState::AlphaBlendEnable, false);
}

void C_MapPty::DrawShadowDepth(fx::Effect* effect, const ShadowPassParams& params) {
  if (!visible || !model || !model->mesh || !g_Device || !effect) return;
  FogOff fog;
  effect->BeginPass(2);
  const gpu::Matrix w = ToGpuMatrix(world);
  effect->SetMatrixArray("matW", &w, 1);
  effect->SetMatrix("matLightView", ToGpuMatrix(params.lightView));
  effect->SetMatrix("matLightProj", ToGpuMatrix(params.lightProjection));
  // The light takes the camera's place in this pass, so its projection is handed over under both
  // names.
  effect->SetMatrix("matCamProj", ToGpuMatrix(params.lightProjection));
  effect->SetInt("blendNum", 1);
  effect->CommitChanges();
  DrawMapSubsets(false);
  effect->EndPass();
}

void C_MapPty::DrawShadowed(fx::Effect* effect, const ShadowPassParams& params) {
  if (!visible || !model || !model->mesh || !g_Device || !effect) return;
  FogOff fog;
  world = m3d::Mat4{};
  effect->BeginPass(3);
  const gpu::Matrix w = ToGpuMatrix(world);
  effect->SetMatrixArray("matW", &w, 1);
  effect->SetMatrix("matCamView", ToGpuMatrix(params.cameraView));
  effect->SetMatrix("matCamProj", ToGpuMatrix(params.cameraProjection));
  effect->SetMatrix("matLightView", ToGpuMatrix(params.lightView));
  effect->SetMatrix("matLightProj", ToGpuMatrix(params.lightProjection));
  effect->SetMatrix("matTexSpace", ToGpuMatrix(params.textureSpace));
  // Points from the light's reference point to the eye and is not normalised here.
  const m3d::Vec3 dir = params.eye - params.lightReference;
  effect->SetVector("vecLightDir", gpu::Color4{dir.x, dir.y, dir.z, 0});
  effect->SetVector("vecEye", gpu::Color4{params.eye.x, params.eye.y, params.eye.z, 0});
  effect->SetInt("blendNum", 1);
  for (uint32_t i = 0; i < model->subsetCount; ++i) {
    if (!model->textures[i]) effect->SetVector("Diffuse", model->materials[i].diffuse);
    effect->SetTexture("DecalTexture", model->textures[i]);
    // The commit sits inside the loop because the texture, and the diffuse colour of untextured
    // materials, change from one subset to the next.
    effect->CommitChanges();
    model->mesh->DrawSubset(i);
  }
  effect->EndPass();
}
