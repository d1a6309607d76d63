/*
 * Keeps a triangle mesh in plain memory and brings the device's buffers up to date only when it is
 * drawn. Writable locks hand out the arrays and raise a flag; DrawSubset calls Upload, which
 * creates and refills buffers as the flags ask, then draws the runs that the attribute table lists
 * for one subset. Cloning, normals, ray tests and bounds read the memory arrays and never the
 * device buffers. Lifetime is a reference count that starts at one, and the last Release deletes
 * the mesh.
 */
#include "platform/mesh/mesh.h"

#include <algorithm>
#include <cstring>

namespace mesh {

// Adds up the components in their fixed order, with at as the offset of the next one. Position
// with normal, diffuse and one texture pair gives normal 12, diffuse 24, tex0 28 and a stride of
// 36.
VertexLayout LayoutOf(uint32_t fvf) {
  namespace F = gpu::Fvf;
  VertexLayout l;
  int at = (fvf & F::XyzRhw) ? 16 : 12;
  l.weightCount = static_cast<int>((fvf & F::WeightMask) >> F::WeightShift);
  if (l.weightCount) l.weights = at, at += 4 * l.weightCount;
  if (fvf & F::BlendIndices) l.indices = at, at += 4;
  if (fvf & F::Normal) l.normal = at, at += 12;
  if (fvf & F::Diffuse) l.diffuse = at, at += 4;
  if (fvf & F::Specular) l.specular = at, at += 4;
  uint32_t tex = (fvf & F::TexMask) >> F::TexShift;
  if (tex >= 1) l.tex0 = at, at += 8;
  if (tex >= 2) l.tex1 = at, at += 8;
  l.stride = static_cast<uint32_t>(at);
  return l;
}

gpu::Result Mesh::Create(gpu::Device* device, uint32_t faces, uint32_t vertices, uint32_t fvf, bool index32,
                         Mesh** out) {
  if (out) *out = nullptr;
  if (!device || !out) return gpu::kInvalidArg;
  uint32_t stride = gpu::VertexSize(fvf);
  if (stride == 0 || (fvf & gpu::Fvf::XyzRhw) || !(fvf & gpu::Fvf::Xyz)) return gpu::kInvalidArg;
  // At 65535 vertices the highest valid index is 65534, which still fits 16 bits.
  if (faces == 0 || vertices == 0 || (!index32 && vertices > 65535)) return gpu::kInvalidArg;
  // The device's buffers take 32-bit sizes.
  if (uint64_t(vertices) * stride > 0x7FFFFFFF || uint64_t(faces) * 12 > 0x7FFFFFFF) return gpu::kOutOfMemory;
  Mesh* m = new Mesh;
  m->device_ = device;
  m->faces_ = faces;
  m->vertices_ = vertices;
  m->fvf_ = fvf;
  m->stride_ = stride;
  m->index32_ = index32;
  // The size checks above keep both products within 0x7FFFFFFF, so Upload can cast these array
  // sizes to 32 bits without loss. The index check counts 12 bytes a face, three 32-bit indices,
  // whichever width is used.
  m->vertexData_.assign(size_t(vertices) * stride, 0);
  m->indexData_.assign(size_t(faces) * 3 * (index32 ? 4 : 2), 0);
  m->attributes_.assign(faces, 0);
  *out = m;
  return gpu::kOk;
}

Mesh::~Mesh() {
  // The device buffers are made by the first draw, so a mesh that was never drawn has none.
  if (vb_) vb_->Release();
  if (ib_) ib_->Release();
}

uint32_t Mesh::Release() {
  // The count is kept in a local because the member is gone after the delete.
  uint32_t r = --refs_;
  if (r == 0) delete this;
  return r;
}

gpu::Result Mesh::LockVertexBuffer(uint32_t flags, void** out) {
  if (!out || vbLocked_) return gpu::kInvalidCall;
  vbLocked_ = true;
  // Marked at lock time, since writes through the pointer cannot be seen. Upload leaves the mark
  // in place while the lock is held, so the finished data is what gets copied.
  if (!(flags & gpu::LockFlags::ReadOnly)) vbDirty_ = true;
  *out = vertexData_.data();
  return gpu::kOk;
}
gpu::Result Mesh::UnlockVertexBuffer() {
  if (!vbLocked_) return gpu::kInvalidCall;
  vbLocked_ = false;
  return gpu::kOk;
}
gpu::Result Mesh::LockIndexBuffer(uint32_t flags, void** out) {
  if (!out || ibLocked_) return gpu::kInvalidCall;
  ibLocked_ = true;
  if (!(flags & gpu::LockFlags::ReadOnly)) ibDirty_ = true;
  *out = indexData_.data();
  return gpu::kOk;
}
gpu::Result Mesh::UnlockIndexBuffer() {
  if (!ibLocked_) return gpu::kInvalidCall;
  ibLocked_ = false;
  return gpu::kOk;
}
gpu::Result Mesh::LockAttributeBuffer(uint32_t flags, uint32_t** out) {
  if (!out || attrLocked_) return gpu::kInvalidCall;
  attrLocked_ = true;
  // Attributes have no device copy; what a change makes out of date is the table of runs.
  if (!(flags & gpu::LockFlags::ReadOnly)) tableStale_ = true;
  *out = attributes_.data();
  return gpu::kOk;
}
gpu::Result Mesh::UnlockAttributeBuffer() {
  if (!attrLocked_) return gpu::kInvalidCall;
  attrLocked_ = false;
  return gpu::kOk;
}

// Reads either index width as 32 bits. There is no range check: i must be below three times the
// face count. The value itself may still exceed the vertex count, which is why callers that fetch
// vertices test it.
uint32_t Mesh::Index(uint32_t i) const {
  if (index32_) {
    uint32_t v;
    std::memcpy(&v, indexData_.data() + size_t(i) * 4, 4);
    return v;
  }
  uint16_t v;
  std::memcpy(&v, indexData_.data() + size_t(i) * 2, 2);
  return v;
}

m3d::Vec3 Mesh::Position(uint32_t vertex) const {
  m3d::Vec3 p;
  // Relies on the position being the first 12 bytes of a vertex, as LayoutOf has it for the
  // layouts Create accepts.
  std::memcpy(&p, vertexData_.data() + size_t(vertex) * stride_, 12);
  return p;
}

// Starts a new run wherever the attribute changes and does not sort the faces. Attributes 0, 0, 1,
// 0 give three runs, two of them for attribute 0: faces 0 to 1 and face 3.
const std::vector<AttributeRange>& Mesh::GetAttributeTable() {
  if (!tableStale_) return table_;
  table_.clear();
  for (uint32_t f = 0; f < faces_;) {
    AttributeRange r;
    r.attribId = attributes_[f];
    r.faceStart = f;
    // Starts as an empty range, so the first index read sets both ends.
    uint32_t lo = UINT32_MAX, hi = 0;
    while (f < faces_ && attributes_[f] == r.attribId) {
      for (int c = 0; c < 3; ++c) {
        uint32_t v = Index(f * 3 + c);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
      }
      ++f;
    }
    r.faceCount = f - r.faceStart;
    r.vertexStart = lo;
    // Both ends are included: indices from 4 to 9 give 6 vertices, even if some in between are not
    // used by the run.
    r.vertexCount = hi >= lo ? hi - lo + 1 : 0;
    table_.push_back(r);
  }
  tableStale_ = false;
  return table_;
}

gpu::Result Mesh::Upload() {
  if (!vb_) {
    gpu::Result r = device_->CreateVertexBuffer(static_cast<uint32_t>(vertexData_.size()), 0, gpu::Pool::Managed, &vb_);
    if (gpu::Failed(r)) return r;
    // A new buffer holds none of the data yet, so it must be filled whatever the flag said.
    vbDirty_ = true;
  }
  if (!ib_) {
    gpu::Result r = device_->CreateIndexBuffer(static_cast<uint32_t>(indexData_.size()), 0,
                                               index32_ ? gpu::IndexFormat::Index32 : gpu::IndexFormat::Index16,
                                               gpu::Pool::Managed, &ib_);
    if (gpu::Failed(r)) return r;
    ibDirty_ = true;
  }
  auto fill = [](auto* buffer, const std::vector<uint8_t>& data) {
    void* p = nullptr;
    gpu::Result r = buffer->Lock(0, 0, &p, 0);
    if (gpu::Failed(r)) return r;
    std::memcpy(p, data.data(), data.size());
    return buffer->Unlock();
  };
  // A buffer still locked by the caller is uploaded at the next draw after its unlock.
  if (vbDirty_ && !vbLocked_) {
    // The flag is cleared only after the copy succeeds, so a failed one is tried again at the next
    // draw.
    gpu::Result r = fill(vb_, vertexData_);
    if (gpu::Failed(r)) return r;
    vbDirty_ = false;
  }
  if (ibDirty_ && !ibLocked_) {
    gpu::Result r = fill(ib_, indexData_);
    if (gpu::Failed(r)) return r;
    ibDirty_ = false;
  }
  return gpu::kOk;
}

gpu::Result Mesh::DrawSubset(uint32_t attribId) {
  gpu::Result r = Upload();
  if (gpu::Failed(r)) return r;
  bool bound = false;
  // The whole table is searched because one attribute can own several runs.
  for (const AttributeRange& a : GetAttributeTable()) {
    if (a.attribId != attribId || a.faceCount == 0) continue;
    // Bound once, at the first matching run; an attribute that no face has leaves the device's
    // bindings as they were.
    if (!bound) {
      device_->SetVertexFormat(fvf_);
      device_->SetStreamSource(vb_, 0, stride_);
      device_->SetIndices(ib_);
      bound = true;
    }
    r = device_->DrawIndexedPrimitive(gpu::PrimitiveType::TriangleList, 0, a.vertexStart, a.vertexCount,
                                      a.faceStart * 3, a.faceCount);
    if (gpu::Failed(r)) return r;
  }
  return gpu::kOk;
}

gpu::Result Mesh::CloneMesh(uint32_t fvf, gpu::Device* device, Mesh** out) const {
  if (out) *out = nullptr;
  Mesh* m = nullptr;
  // The clone keeps the index width, which fits because the vertex count does not change. Create
  // also zeroes the arrays, so components that are not copied below stay zero.
  gpu::Result r = Create(device ? device : device_, faces_, vertices_, fvf, index32_, &m);
  if (gpu::Failed(r)) return r;
  VertexLayout from = LayoutOf(fvf_), to = LayoutOf(fvf);
  for (uint32_t v = 0; v < vertices_; ++v) {
    const uint8_t* s = vertexData_.data() + size_t(v) * stride_;
    uint8_t* d = m->vertexData_.data() + size_t(v) * m->stride_;
    auto copy = [&](int a, int b, int bytes) {
      // An offset of -1 means the layout lacks the component; it is copied only when both sides
      // have it.
      if (b >= 0 && a >= 0) std::memcpy(d + b, s + a, bytes);
    };
    copy(from.position, to.position, 12);
    // The smaller count decides: going from three weights to one copies 4 bytes, and from one to
    // three leaves the last two zero.
    if (to.weights >= 0 && from.weights >= 0)
      std::memcpy(d + to.weights, s + from.weights, 4 * std::min(from.weightCount, to.weightCount));
    copy(from.indices, to.indices, 4);
    copy(from.normal, to.normal, 12);
    copy(from.diffuse, to.diffuse, 4);
    // Left at zero, a new colour would be transparent black.
    if (to.diffuse >= 0 && from.diffuse < 0) {
      const uint32_t white = 0xFFFFFFFFu;
      std::memcpy(d + to.diffuse, &white, 4);
    }
    copy(from.specular, to.specular, 4);
    copy(from.tex0, to.tex0, 8);
    copy(from.tex1, to.tex1, 8);
  }
  m->indexData_ = indexData_;
  m->attributes_ = attributes_;
  // Must follow the copy of positions and indices, since the normals are worked out from the
  // clone's own arrays.
  if (to.normal >= 0 && from.normal < 0) m->ComputeNormals();
  *out = m;
  return gpu::kOk;
}

gpu::Result Mesh::ComputeNormals() {
  VertexLayout l = LayoutOf(fvf_);
  if (l.normal < 0) return gpu::kInvalidCall;
  std::vector<m3d::Vec3> sum(vertices_);
  for (uint32_t f = 0; f < faces_; ++f) {
    uint32_t i0 = Index(f * 3), i1 = Index(f * 3 + 1), i2 = Index(f * 3 + 2);
    // A face that names a missing vertex is skipped, which keeps the reads and the sums inside
    // their arrays.
    if (i0 >= vertices_ || i1 >= vertices_ || i2 >= vertices_) continue;
    m3d::Vec3 a = Position(i0), b = Position(i1), c = Position(i2);
    // Clockwise corners face the viewer in a left-handed space: (b - a) x (c - a) points out.
    m3d::Vec3 n = m3d::Cross(b - a, c - a);
    // The product is not normalised first: its length is twice the face's area, and that is what
    // makes larger faces weigh more.
    sum[i0] += n;
    sum[i1] += n;
    sum[i2] += n;
  }
  for (uint32_t v = 0; v < vertices_; ++v) {
    m3d::Vec3 n = m3d::Normalize(sum[v]);
    std::memcpy(vertexData_.data() + size_t(v) * stride_ + l.normal, &n, 12);
  }
  // The normals were written without a lock, so the change has to be marked here to reach the
  // device.
  vbDirty_ = true;
  return gpu::kOk;
}

bool Mesh::IntersectFaces(bool all, uint32_t attribId, m3d::Vec3 origin, m3d::Vec3 dir,
                          std::vector<RayHit>* hits) const {
  std::vector<RayHit> found;
  for (uint32_t f = 0; f < faces_; ++f) {
    if (!all && attributes_[f] != attribId) continue;
    uint32_t i0 = Index(f * 3), i1 = Index(f * 3 + 1), i2 = Index(f * 3 + 2);
    if (i0 >= vertices_ || i1 >= vertices_ || i2 >= vertices_) continue;
    RayHit h;
    h.face = f;
    if (m3d::IntersectTriangle(Position(i0), Position(i1), Position(i2), origin, dir, &h.u, &h.v, &h.distance))
      found.push_back(h);
  }
  // Stable, so hits at equal distance stay in face order.
  std::stable_sort(found.begin(), found.end(), [](const RayHit& a, const RayHit& b) { return a.distance < b.distance; });
  // Taken before the move, after which the contents of found can no longer be relied on.
  bool any = !found.empty();
  if (hits) *hits = std::move(found);
  return any;
}

bool Mesh::Intersect(m3d::Vec3 origin, m3d::Vec3 dir, std::vector<RayHit>* hits) const {
  return IntersectFaces(true, 0, origin, dir, hits);
}

bool Mesh::IntersectSubset(uint32_t attribId, m3d::Vec3 origin, m3d::Vec3 dir, std::vector<RayHit>* hits) const {
  return IntersectFaces(false, attribId, origin, dir, hits);
}

void Mesh::ComputeBounds(m3d::Vec3* boxMin, m3d::Vec3* boxMax, m3d::Vec3* centre, float* radius) const {
  m3d::Vec3 lo, hi, c;
  float r = 0;
  // Both helpers step through the raw vertex bytes by stride, which works because the position
  // comes first in each vertex.
  m3d::ComputeBoundingBox(vertexData_.data(), vertices_, stride_, lo, hi);
  m3d::ComputeBoundingSphere(vertexData_.data(), vertices_, stride_, c, r);
  if (boxMin) *boxMin = lo;
  if (boxMax) *boxMax = hi;
  if (centre) *centre = c;
  if (radius) *radius = r;
}

}  // namespace mesh
