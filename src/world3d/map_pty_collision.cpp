// The hand-made map's geometric queries against its collision triangles: which cell holds
// a point, pushing spheres out of walls (units, the camera) and reporting event faces,
// segments and rays (ground snapping, line of sight, picking).
#include <algorithm>
#include <cmath>

#include "world3d/map_pty.h"

namespace {

constexpr int kMaxFaceContacts = 10;
constexpr int kMaxEdgeContacts = 9;
constexpr int kMaxAllFaceContacts = 20;

struct FaceContact {
  m3d::Vec3 push;
  const CollisionFace* face;
};

struct EdgeContact {
  m3d::Vec3 push;
  float distance;
};

// The sphere's centre lies in front of the face's plane at most the radius away:
// *distance from the plane, *foot the foot of the perpendicular.
bool InFrontWithin(const CollisionFace& f, const m3d::Vec3& c, float r, float* t, m3d::Vec3* foot) {
  if (f.n.x == 0 && f.n.y == 0 && f.n.z == 0) return false;
  const float dist = m3d::Dot(f.n, c) + f.d;
  // t runs from 0 with the sphere just touching the plane to 1 with the centre on it.
  const float tt = 1.0f - dist / r;
  if (!(tt >= 0.0f && tt <= 1.0f)) return false;
  *t = tt;
  *foot = c - f.n * dist;
  return true;
}

// Edges and corners count as inside.
bool OnFace(const CollisionFace& f, const m3d::Vec3& h) {
  return m3d::Dot(m3d::Cross(f.q - f.p, h - f.p), f.n) >= 0 && m3d::Dot(m3d::Cross(f.r - f.q, h - f.q), f.n) >= 0 &&
         m3d::Dot(m3d::Cross(f.p - f.r, h - f.r), f.n) >= 0;
}

// Two triangles of one plane (a wall quad split along its diagonal) are one wall: a
// sphere on their shared edge is pushed out once, not twice.
bool SamePlane(const CollisionFace& a, const CollisionFace& b) {
  return m3d::Dot(a.n, b.n) > 0.99999f && std::fabs(a.d - b.d) < 1e-4f;
}

bool AddFaceContact(FaceContact* contacts, int* count, int limit, const CollisionFace& f, const m3d::Vec3& push) {
  for (int k = 0; k < *count; ++k)
    if (SamePlane(*contacts[k].face, f)) return true;
  if (*count >= limit) return false;  // the limit holds what one query can sensibly meet
  contacts[(*count)++] = {push, &f};
  return true;
}

}  // namespace

int32_t C_MapPty::CellIndex(const m3d::Vec3& p) {
  const int32_t column = TruncToCell((p.x - minimum.x) / cellSize);
  const int32_t layer = TruncToCell((p.y - minimum.y) / cellSize);
  const int32_t depth = TruncToCell((p.z - minimum.z) / cellSize);
  // Each axis on its own: a point off the grid on one axis would otherwise name a cell
  // on the far side of another.
  if (column < 0 || column >= cellCount[0] || layer < 0 || layer >= cellCount[1] || depth < 0 ||
      depth >= cellCount[2])
    return -1;
  return column + (layer * cellCount[2] + depth) * cellCount[0];
}

int32_t C_MapPty::CellAndNeighbours(const m3d::Vec3& p, int32_t out[4]) {
  out[0] = out[1] = out[2] = out[3] = -1;
  out[0] = CellIndex(p);
  if (out[0] < 0) return 0;
  const float offset[3] = {p.x - minimum.x, p.y - minimum.y, p.z - minimum.z};
  int32_t found = 1;
  const int32_t stride[3] = {1, cellCount[0] * cellCount[2], cellCount[0]};
  const int slot[3] = {1, 2, 3};
  for (int axis = 0; axis < 3; ++axis) {
    const int32_t at = TruncToCell(offset[axis] / cellSize);
    const int32_t side = offset[axis] < at * cellSize + cellSize * 0.5f ? -1 : 1;
    if ((at > 0 || side == 1) && (at < cellCount[axis] - 1 || side == -1)) {
      const int32_t index = out[0] + side * stride[axis];
      if (index >= 0 && index < cellTotal) {
        out[slot[axis]] = index;
        ++found;
      }
    }
  }
  return found;
}

bool C_MapPty::SphereVsMap(m3d::Vec3* push, C_BaseChara*, const m3d::Vec3& c, float r, int32_t cell, int32_t* event,
                           int32_t includeEvents) {
  if (event) *event = -1;
  if (cell < 0 || cell >= cellTotal) return false;
  *push = {};
  if (!(r > 0)) return false;
  int32_t near[4];
  CellAndNeighbours(c, near);
  std::fill(visited_.begin(), visited_.end(), 0);
  FaceContact faces[kMaxFaceContacts];
  int faceCount = 0;
  EdgeContact edges[kMaxEdgeContacts];
  int edgeCount = 0;
  bool contact = false;
  float bestEventT = 9999.0f;
  for (int32_t k = 0; k < 4; ++k) {
    if (near[k] < 0 || near[k] >= static_cast<int32_t>(cells.size())) continue;
    for (int32_t fi : cells[near[k]].faces) {
      if (fi < 0 || fi >= static_cast<int32_t>(collisionFaces.size()) || visited_[fi]) continue;
      visited_[fi] = 1;
      const CollisionFace& f = collisionFaces[fi];
      const int32_t code = f.material < kMaxCollisionMaterials ? attributes[f.material] : kAttributeWall;
      if (!includeEvents && code >= kAttributeEvent0) continue;
      float t;
      m3d::Vec3 h;
      if (!InFrontWithin(f, c, r, &t, &h)) continue;
      if (OnFace(f, h)) {
        if (code < kAttributeEvent0) {
          contact = true;
          AddFaceContact(faces, &faceCount, kMaxFaceContacts, f, h + f.n * r - c);
        } else if (t < bestEventT) {
          bestEventT = t;
          if (event) *event = code - kAttributeEvent0;
        }
        continue;
      }
      if (contact || edgeCount >= kMaxEdgeContacts || code >= kAttributeEvent0) continue;
      const m3d::Vec3 ends[3][2] = {{f.p, f.q}, {f.q, f.r}, {f.r, f.p}};
      for (const auto& e : ends) {
        const m3d::Vec3 ab = e[1] - e[0];
        const float len2 = m3d::LengthSq(ab);
        if (!(len2 > 0)) continue;
        const float s = m3d::Dot(c - e[0], ab) / len2;
        if (s < 0 || s > 1) continue;
        const m3d::Vec3 q = e[0] + ab * s, w = c - q;
        const float dist = m3d::Length(w);
        if (dist > r) continue;
        const m3d::Vec3 p = q + m3d::Normalize(w) * r - c;
        bool same = false;
        for (int j = 0; j < edgeCount; ++j)
          same = same || (edges[j].push.x == p.x && edges[j].push.y == p.y && edges[j].push.z == p.z);
        if (!same) edges[edgeCount++] = {p, dist};
        break;
      }
    }
  }
  if (contact) {
    for (int k = 0; k < faceCount; ++k) *push += faces[k].push;
    return true;
  }
  if (edgeCount > 0) {
    int best = 0;
    for (int k = 1; k < edgeCount; ++k)
      if (edges[k].distance < edges[best].distance) best = k;
    *push = {edges[best].push.x, 0, edges[best].push.z};
    return true;
  }
  return false;
}

bool C_MapPty::SphereVsFaces(const std::vector<CollisionFace>& list, m3d::Vec3* push, const m3d::Vec3& c, float r) {
  if (!(r > 0)) return false;
  FaceContact faces[kMaxAllFaceContacts];
  int count = 0;
  bool hit = false;
  for (const CollisionFace& f : list) {
    float t;
    m3d::Vec3 h;
    if (!InFrontWithin(f, c, r, &t, &h) || !OnFace(f, h)) continue;
    hit = true;
    AddFaceContact(faces, &count, kMaxAllFaceContacts, f, h + f.n * r - c);
  }
  if (!hit) return false;
  *push = {};
  for (int k = 0; k < count; ++k) *push += faces[k].push;
  return true;
}

bool C_MapPty::SphereVsAllFaces(m3d::Vec3* push, C_BaseChara*, const m3d::Vec3& c, float r) {
  return SphereVsFaces(collisionFaces, push, c, r);
}

bool C_MapPty::SphereVsObject(m3d::Vec3* push, C_BaseChara* other, const m3d::Vec3& c, float r) {
  auto* fix = dynamic_cast<C_FixChara*>(other);
  if (!fix || !fix->model) return false;
  // The model's own coordinates: the other object's placement is not applied.
  std::vector<CollisionFace> list;
  FacesOf(fix->model, m3d::Mat4{}, &list);
  return SphereVsFaces(list, push, c, r);
}

void C_MapPty::MakeMapFaces() {
  mapFacesMade_ = true;
  FacesOf(model, world, &mapFaces_);
  mapBuckets_.clear();
  mapBucketsX_ = mapBucketsZ_ = 0;
  if (mapFaces_.empty()) return;
  m3d::Vec3 lo = mapFaces_[0].p, hi = lo;
  for (const CollisionFace& f : mapFaces_)
    for (const m3d::Vec3& v : {f.p, f.q, f.r}) {
      lo = m3d::Minimize(lo, v);
      hi = m3d::Maximize(hi, v);
    }
  mapFacesLow_ = lo;
  // At most 256 x 256 squares, however large the model.
  mapBucketsX_ = std::clamp(TruncToCell((hi.x - lo.x) / cellSize) + 1, 1, 256);
  mapBucketsZ_ = std::clamp(TruncToCell((hi.z - lo.z) / cellSize) + 1, 1, 256);
  mapBuckets_.assign(size_t(mapBucketsX_) * mapBucketsZ_, {});
  mapVisited_.assign(mapFaces_.size(), 0);
  for (size_t i = 0; i < mapFaces_.size(); ++i) {
    const CollisionFace& f = mapFaces_[i];
    const m3d::Vec3 a = m3d::Minimize(m3d::Minimize(f.p, f.q), f.r) - lo;
    const m3d::Vec3 b = m3d::Maximize(m3d::Maximize(f.p, f.q), f.r) - lo;
    const int32_t x0 = std::clamp(TruncToCell(a.x / cellSize), 0, mapBucketsX_ - 1);
    const int32_t x1 = std::clamp(TruncToCell(b.x / cellSize), 0, mapBucketsX_ - 1);
    const int32_t z0 = std::clamp(TruncToCell(a.z / cellSize), 0, mapBucketsZ_ - 1);
    const int32_t z1 = std::clamp(TruncToCell(b.z / cellSize), 0, mapBucketsZ_ - 1);
    for (int32_t z = z0; z <= z1; ++z)
      for (int32_t x = x0; x <= x1; ++x) mapBuckets_[size_t(z) * mapBucketsX_ + x].push_back(static_cast<int32_t>(i));
  }
}

bool C_MapPty::SegmentHit(m3d::Vec3* point, C_BaseChara* object, const m3d::Vec3& start, const m3d::Vec3& end,
                          float offset) {
  // The nearest crossing along the segment: taking the last face in index order would let a
  // fast unit pass through the near wall when a far one comes later in the model.
  float bestT = 2.0f;
  auto test = [&](const CollisionFace& f) {
    if (f.n.x == 0 && f.n.y == 0 && f.n.z == 0) return;
    const float ps = m3d::Dot(f.n, start) + f.d, pe = m3d::Dot(f.n, end) + f.d;
    if (ps == pe) return;
    const float t = -pe / (ps - pe);  // 1 at the start, 0 at the end
    if (!(t >= 0 && t <= 1)) return;
    const m3d::Vec3 x = end + (start - end) * t;
    if (!OnFace(f, x)) return;
    const float along = 1.0f - t;
    if (along < bestT) {
      bestT = along;
      *point = x + f.n * offset;
    }
  };
  if (object == this) {
    // Units test their moves against the map every frame: its triangles are made once.
    if (!mapFacesMade_) MakeMapFaces();
    if (mapBuckets_.empty()) return false;
    const m3d::Vec3 a = m3d::Minimize(start, end) - mapFacesLow_, b = m3d::Maximize(start, end) - mapFacesLow_;
    const int32_t x0 = TruncToCell(a.x / cellSize), x1 = TruncToCell(b.x / cellSize);
    const int32_t z0 = TruncToCell(a.z / cellSize), z1 = TruncToCell(b.z / cellSize);
    // A segment beside the model, seen from above, crosses none of its faces.
    if (x1 < 0 || z1 < 0 || x0 >= mapBucketsX_ || z0 >= mapBucketsZ_) return false;
    std::fill(mapVisited_.begin(), mapVisited_.end(), 0);
    for (int32_t z = std::max(z0, 0); z <= std::min(z1, mapBucketsZ_ - 1); ++z)
      for (int32_t x = std::max(x0, 0); x <= std::min(x1, mapBucketsX_ - 1); ++x)
        for (int32_t i : mapBuckets_[size_t(z) * mapBucketsX_ + x]) {
          if (mapVisited_[i]) continue;
          mapVisited_[i] = 1;
          test(mapFaces_[i]);
        }
    return bestT <= 1.0f;
  }
  auto* fix = dynamic_cast<C_FixChara*>(object);
  if (!fix || !fix->model) return false;
  std::vector<CollisionFace> faces;
  FacesOf(fix->model, fix->world, &faces);
  for (const CollisionFace& f : faces) test(f);
  return bestT <= 1.0f;
}

bool C_MapPty::RayFaces(bool allFaces, const m3d::Vec3& origin, const m3d::Vec3& direction, float maxDistance,
                        float* nearest, int32_t* within) {
  bool any = false;
  float best = 0;
  int32_t n = 0;
  auto test = [&](const CollisionFace& f) {
    if (!allFaces && f.material != wallSubset) return;
    float u, v, d;
    if (!m3d::IntersectTriangle(f.p, f.q, f.r, origin, direction, &u, &v, &d)) return;
    if (!any || d < best) best = d;
    any = true;
    n += d <= maxDistance;
  };
  // A ray straight up or down meets only faces listed in the column of cells it runs
  // through (a face is in every cell its box reaches): every unit asks for its ground
  // each frame, and the column holds a few faces of the thousands of a map.
  const int32_t column = TruncToCell((origin.x - minimum.x) / cellSize);
  const int32_t depth = TruncToCell((origin.z - minimum.z) / cellSize);
  if (direction.x == 0 && direction.z == 0 && !cells.empty()) {
    if (column < 0 || column >= cellCount[0] || depth < 0 || depth >= cellCount[2]) return false;
    std::fill(visited_.begin(), visited_.end(), 0);
    for (int32_t layer = 0; layer < cellCount[1]; ++layer)
      for (int32_t fi : cells[column + (layer * cellCount[2] + depth) * cellCount[0]].faces) {
        if (visited_[fi]) continue;
        visited_[fi] = 1;
        test(collisionFaces[fi]);
      }
  } else {
    for (const CollisionFace& f : collisionFaces) test(f);
  }
  if (any) *nearest = best;
  if (within) *within = n;
  return any;
}

bool C_MapPty::Ray(const m3d::Vec3& origin, const m3d::Vec3& direction, float maxDistance, float* distance,
                   m3d::Vec3* point) {
  // Distances along a unit direction, so that the point hit lies where the distance says.
  const m3d::Vec3 dir = m3d::Normalize(direction);
  float d = 0;
  if (m3d::LengthSq(dir) == 0 || !RayFaces(RaysSeeAllFaces(), origin, dir, maxDistance, &d, nullptr) ||
      d > maxDistance)
    return false;
  *distance = d;
  if (point) *point = origin + dir * d;
  return true;
}

bool C_MapPty::RayTest(const m3d::Vec3& origin, const m3d::Vec3& direction, float maxDistance, float* distance,
                       int32_t* hitCount, int32_t countAll) {
  const m3d::Vec3 dir = m3d::Normalize(direction);
  float d = 0;
  int32_t n = 0;
  if (m3d::LengthSq(dir) == 0 || !RayFaces(false, origin, dir, maxDistance, &d, &n) || d > maxDistance) return false;
  *distance = d;
  if (hitCount) *hitCount = countAll == 1 ? n : 0;
  return true;
}

bool C_MapPty::RayDown(const m3d::Vec3& p, float offset, float maxDistance, float* distance) {
  // Nothing hit: the ray's whole length, so that a caller reading it anyway sees no ground.
  *distance = maxDistance;
  float d = 0;
  if (!RayFaces(RaysSeeAllFaces(), {p.x, p.y + offset, p.z}, {0, -1, 0}, maxDistance, &d, nullptr)) return false;
  *distance = d;
  return d <= maxDistance - offset;
}

bool C_MapPty::RayUp(const m3d::Vec3& p, float offset, float maxDistance, float* distance) {
  *distance = maxDistance;
  float d = 0;
  if (!RayFaces(RaysSeeAllFaces(), {p.x, p.y + offset, p.z}, {0, 1, 0}, maxDistance, &d, nullptr)) return false;
  *distance = d;
  return d <= maxDistance - offset;
}

bool C_MapPty::RayDown(const m3d::Vec3& from, float startOffset, float maxDistance, float* distance,
                       m3d::Vec3* point) {
  float d = 0;
  if (!RayDown(from, startOffset, maxDistance, &d)) return false;
  if (distance) *distance = d;
  if (point) *point = {from.x, from.y + startOffset - d, from.z};
  return true;
}
