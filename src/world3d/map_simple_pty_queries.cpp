// The grid map's queries: walls are whole cells, seen from above as axis-aligned
// rectangles, and every test runs in two dimensions on grid coordinates (gx grows with the
// column, gz with the row). Only the ground rays still use the collision model.
#include <algorithm>
#include <cmath>
#include <utility>

#include "core/geometry_2d.h"
#include "world3d/map_simple_pty.h"

namespace {

struct Edge {
  double x1, z1, x2, z2;
};

// Top, right, bottom, left: the order every query tests them in.
void CellEdges(int32_t c, int32_t r, double cw, double cd, Edge out[4]) {
  const double x0 = c * cw, z0 = r * cd, x1 = (c + 1) * cw, z1 = (r + 1) * cd;
  out[0] = {x0, z0, x1, z0};
  out[1] = {x1, z0, x1, z1};
  out[2] = {x1, z1, x0, z1};
  out[3] = {x0, z0, x0, z1};
}

}  // namespace

int32_t C_MapSimplePty::GetCellWall(int32_t column, int32_t row) {
  if (column < 0 || column >= gridWidth || row < 0 || row >= gridHeight) return 1;
  return wallGrid[size_t(row) * gridWidth + column];
}

int32_t C_MapSimplePty::GetWallAt(const m3d::Vec3& p) {
  const int32_t c = TruncToCell(GridX(p.x) / cellWidth);
  if (c < 0 || c >= gridWidth) return -1;
  const int32_t r = TruncToCell(GridZ(p.z) / cellDepth);
  if (r < 0 || r >= gridHeight) return -1;
  return wallGrid[size_t(r) * gridWidth + c];
}

int32_t C_MapSimplePty::WorldXToColumn(float x) {
  return std::clamp(TruncToCell(GridX(x) / cellWidth), 0, std::max(gridWidth - 1, 0));
}

int32_t C_MapSimplePty::WorldZToRow(float z) {
  return std::clamp(TruncToCell(GridZ(z) / cellDepth), 0, std::max(gridHeight - 1, 0));
}

void C_MapSimplePty::GetCellCentre(m3d::Vec3* out, float column, float row) {
  if (!out) return;
  out->x = column * cellWidth - layoutSize[0] * cellWidth * 0.5f + cellWidth * 0.5f;
  out->z = -(row * cellDepth - layoutSize[1] * cellDepth * 0.5f + cellDepth * 0.5f);
  // The top of the map model's box, which the map's own load leaves at zero.
  out->y = 1.0f;
}

void C_MapSimplePty::GetCellSize(float out[2]) {
  out[0] = cellWidth;
  out[1] = cellDepth;
}

int32_t C_MapSimplePty::FindFreeNeighbour(const m3d::Vec3& p, int32_t* column, int32_t* row, float* dx, float* dz) {
  if (!column || !row) return -1;
  const double gx = GridX(p.x), gz = GridZ(p.z);
  const int32_t c = TruncToCell(gx / cellWidth), r = TruncToCell(gz / cellDepth);
  if (c < 0 || c >= gridWidth || r < 0 || r >= gridHeight) return -1;
  static const int32_t kOrder[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};
  float best = 99999.9f;
  int bestK = -1;
  for (int k = 0; k < 8; ++k) {
    const int32_t nc = c + kOrder[k][0], nr = r + kOrder[k][1];
    if (nc < 0 || nc >= gridWidth || nr < 0 || nr >= gridHeight || wallGrid[size_t(nr) * gridWidth + nc] != 0)
      continue;
    m3d::Vec3 centre;
    GetCellCentre(&centre, float(nc), float(nr));
    const float d = std::hypot(centre.x - p.x, centre.z - p.z);
    if (d < best) {
      best = d;
      bestK = k;
    }
  }
  if (bestK < 0 || !(best < 9999.9f)) return -1;
  *column = c + kOrder[bestK][0];
  *row = r + kOrder[bestK][1];
  if (dx && dz) {
    const float fx = std::fmod(float(gx), cellWidth), fz = std::fmod(float(gz), cellDepth);
    const int32_t oc = kOrder[bestK][0], orow = kOrder[bestK][1];
    *dx = oc < 0 ? -fx : oc == 0 ? 0.0f : cellWidth - fx;
    *dz = orow < 0 ? -fz : orow == 0 ? 0.0f : cellDepth - fz;
  }
  return 0;
}

bool C_MapSimplePty::SphereVsMap(m3d::Vec3* push, C_BaseChara*, const m3d::Vec3& centre, float radius, int32_t,
                                 int32_t*, int32_t) {
  const double extentX = gridWidth * double(cellWidth), extentZ = gridHeight * double(cellDepth);
  const double a0 = std::clamp(GridX(centre.x), 0.0, extentX), b0 = std::clamp(GridZ(centre.z), 0.0, extentZ);
  double a = a0, b = b0;
  const double R = radius;
  const int32_t c0 = TruncToCell(a0 / cellWidth), r0 = TruncToCell(b0 / cellDepth);
  double bestCorner = 99999.9, cornerX = 0, cornerZ = 0;
  bool pushed = false;
  for (int32_t c = c0 - 2; c <= c0 + 1; ++c)
    for (int32_t r = r0 - 2; r <= r0 + 1; ++r) {
      if (c < 0 || c >= gridWidth || r < 0 || r >= gridHeight || wallGrid[size_t(r) * gridWidth + c] <= 0) continue;
      Edge edges[4];
      CellEdges(c, r, cellWidth, cellDepth, edges);
      const bool outside[4] = {b < r * double(cellDepth), a > (c + 1) * double(cellWidth),
                               b > (r + 1) * double(cellDepth), a < c * double(cellWidth)};
      for (int e = 0; e < 4; ++e) {
        if (!outside[e]) continue;
        const Edge& g = edges[e];
        double fx, fz;
        if (FootOfPerpendicular(g.x1, g.z1, g.x2, g.z2, &fx, &fz, a, b)) {
          const double dist = std::hypot(a - fx, b - fz);
          if (dist <= R && dist > 0) {
            // Pushes follow one another, so a body in the corner between two wall cells
            // leaves both.
            a = fx + R * (a - fx) / dist;
            b = fz + R * (b - fz) / dist;
            pushed = true;
          }
        } else if (!pushed) {
          for (const auto& end : {std::pair{g.x1, g.z1}, std::pair{g.x2, g.z2}}) {
            const double d = std::hypot(end.first - a0, end.second - b0);
            if (d < R && d < bestCorner) {
              bestCorner = d;
              cornerX = end.first;
              cornerZ = end.second;
            }
          }
        }
      }
    }
  if (pushed) {
    *push = {float(a - a0), 0.0f, float(-(b - b0))};
    return true;
  }
  if (bestCorner < R && bestCorner > 0) {
    const double px = cornerX + R * (a0 - cornerX) / bestCorner, pz = cornerZ + R * (b0 - cornerZ) / bestCorner;
    *push = {float(px - a0), 0.0f, float(-(pz - b0))};
    return true;
  }
  *push = {};
  return false;
}

bool C_MapSimplePty::SegmentHit(m3d::Vec3* point, C_BaseChara*, const m3d::Vec3& start, const m3d::Vec3& end,
                                float) {
  const double sx = GridX(start.x), sz = GridZ(start.z), ex = GridX(end.x), ez = GridZ(end.z);
  const int32_t sc = TruncToCell(sx / cellWidth), ec = TruncToCell(ex / cellWidth);
  const int32_t sr = TruncToCell(sz / cellDepth), er = TruncToCell(ez / cellDepth);
  // Cells off the grid are skipped anyway: the range stays on it, however far the ends lie.
  const int32_t cLo = std::max(std::min(sc, ec) - 1, 0), cHi = std::min(std::max(sc, ec), gridWidth - 1);
  const int32_t rLo = std::max(std::min(sr, er) - 1, 0), rHi = std::min(std::max(sr, er), gridHeight - 1);
  double best = 99999.9, hx = 0, hz = 0;
  bool hit = false;
  for (int32_t c = cLo; c <= cHi; ++c)
    for (int32_t r = rLo; r <= rHi; ++r) {
      if (wallGrid[size_t(r) * gridWidth + c] <= 0) continue;
      Edge edges[4];
      CellEdges(c, r, cellWidth, cellDepth, edges);
      // Every edge the segment crosses, not only the first in order: a segment through
      // the cell crosses two, and the far one would put a unit inside the wall.
      for (const Edge& g : edges) {
        double x, z;
        if (!SegmentIntersect(sx, sz, ex, ez, g.x1, g.z1, g.x2, g.z2, &x, &z)) continue;
        const double d = std::hypot(x - sx, z - sz);
        if (d < best) {
          best = d;
          hx = x;
          hz = z;
          hit = true;
        }
      }
    }
  if (!hit) return false;
  *point = {float(hx - gridWidth * double(cellWidth) * 0.5), start.y, float(-(hz - gridHeight * double(cellDepth) * 0.5))};
  return true;
}

bool C_MapSimplePty::RayTest(const m3d::Vec3& origin, const m3d::Vec3& direction, float maxDistance, float* distance,
                             int32_t*, int32_t) {
  const m3d::Vec3 far = origin + direction * maxDistance;
  const double sx = GridX(origin.x), sz = GridZ(origin.z), ex = GridX(far.x), ez = GridZ(far.z);
  const int32_t sc = TruncToCell(sx / cellWidth), ec = TruncToCell(ex / cellWidth);
  const int32_t sr = TruncToCell(sz / cellDepth), er = TruncToCell(ez / cellDepth);
  const int32_t cLo = std::max(std::min(sc, ec) - 1, 0), cHi = std::min(std::max(sc, ec) + 1, gridWidth - 1);
  const int32_t rLo = std::max(std::min(sr, er) - 1, 0), rHi = std::min(std::max(sr, er) + 1, gridHeight - 1);
  constexpr double kLonger = 0.05;  // a line of sight through a wall's corner is blocked
  for (int32_t r = rLo; r <= rHi; ++r)
    for (int32_t c = cLo; c <= cHi; ++c) {
      if (wallGrid[size_t(r) * gridWidth + c] <= 0) continue;
      Edge edges[4];
      CellEdges(c, r, cellWidth, cellDepth, edges);
      for (const Edge& g : edges) {
        const double dx = g.x2 - g.x1, dz = g.z2 - g.z1, len = std::hypot(dx, dz);
        if (!(len > 0)) continue;
        const double ux = dx / len * kLonger, uz = dz / len * kLonger;
        double x, z;
        if (SegmentIntersect(sx, sz, ex, ez, g.x1 - ux, g.z1 - uz, g.x2 + ux, g.z2 + uz, &x, &z)) {
          // Not the distance of the crossing: the callers only ask whether the wall is there.
          *distance = 2.0f;
          return true;
        }
      }
    }
  return false;
}

bool C_MapSimplePty::RayDown(const m3d::Vec3& p, float offset, float maxDistance, float* distance) {
  return C_MapPty::RayDown(p, offset, maxDistance, distance);
}

bool C_MapSimplePty::RayUp(const m3d::Vec3& p, float offset, float maxDistance, float* distance) {
  if (C_MapPty::RayUp(p, offset, maxDistance, distance)) return true;
  // Below the ground plane with nothing above, the plane y = 0 is the ceiling.
  if (p.y < 0) {
    *distance = -(offset + p.y);
    return true;
  }
  return false;
}
