/*
 * Builds device meshes from parsed .x data, either one source mesh at a time or a whole file
 * joined into one. For a whole file, Collect walks the frames and multiplies their matrices, and
 * Append adds each mesh with its vertices moved by the result and its indices and subset numbers
 * shifted past those already there. BuildMesh then packs the separate arrays into interleaved
 * vertices and indices of the right width. Materials come from the same joined mesh, so a subset
 * number is also an index into the material list.
 */
#include "platform/mesh/mesh_loader.h"

#include <cstring>

namespace mesh {

uint32_t FvfFor(const XMesh& m) {
  // The normal is in the layout even when the source has none, so BuildMesh has to copy or compute
  // one.
  uint32_t fvf = gpu::Fvf::Xyz | gpu::Fvf::Normal;
  if (!m.colors.empty()) fvf |= gpu::Fvf::Diffuse;
  if (!m.texCoords.empty()) fvf |= gpu::Fvf::Tex1;
  return fvf;
}

// Keeps the order of the source, because face attributes refer to materials by position. Specular
// and emissive get a fourth component of 1; only diffuse brings its own.
std::vector<MeshMaterial> MaterialsOf(const XMesh& source) {
  std::vector<MeshMaterial> out;
  for (const XMaterial& x : source.materials) {
    MeshMaterial m;
    m.material.diffuse = {x.diffuse.x, x.diffuse.y, x.diffuse.z, x.diffuse.w};
    m.material.ambient = {0, 0, 0, 0};
    m.material.specular = {x.specular.x, x.specular.y, x.specular.z, 1};
    m.material.emissive = {x.emissive.x, x.emissive.y, x.emissive.z, 1};
    m.material.power = x.power;
    m.texture = x.texture;
    out.push_back(m);
  }
  return out;
}

gpu::Result BuildMesh(gpu::Device* device, const XMesh& source, const m3d::Mat4* transform, Mesh** out) {
  if (out) *out = nullptr;
  const uint32_t vertices = static_cast<uint32_t>(source.positions.size());
  const uint32_t faces = static_cast<uint32_t>(source.FaceCount());
  const uint32_t fvf = FvfFor(source);
  Mesh* m = nullptr;
  // Switches to 32-bit indices just where Mesh::Create stops taking 16-bit ones: 65535 vertices
  // stay narrow, 65536 go wide.
  gpu::Result r = Mesh::Create(device, faces, vertices, fvf, vertices > 65535, &m);
  if (gpu::Failed(r)) return r;
  VertexLayout l = LayoutOf(fvf);
  uint8_t* vb = nullptr;
  m->LockVertexBuffer(0, reinterpret_cast<void**>(&vb));
  // Source normals are used only when there is exactly one for each vertex; otherwise all of them
  // are computed at the end.
  const bool normals = source.normals.size() == vertices;
  for (uint32_t v = 0; v < vertices; ++v) {
    uint8_t* d = vb + size_t(v) * l.stride;
    m3d::Vec3 p = transform ? m3d::TransformCoord(source.positions[v], *transform) : source.positions[v];
    std::memcpy(d + l.position, &p, 12);
    if (normals) {
      // The transform may scale, so the length is brought back to one.
      m3d::Vec3 n = transform ? m3d::Normalize(m3d::TransformNormal(source.normals[v], *transform)) : source.normals[v];
      std::memcpy(d + l.normal, &n, 12);
    }
    // FvfFor adds colour and texture as soon as their arrays are not empty, so a filled array must
    // have an entry for each vertex.
    if (l.diffuse >= 0) std::memcpy(d + l.diffuse, &source.colors[v], 4);
    if (l.tex0 >= 0) std::memcpy(d + l.tex0, &source.texCoords[v], 8);
  }
  m->UnlockVertexBuffer();
  uint8_t* ib = nullptr;
  m->LockIndexBuffer(0, reinterpret_cast<void**>(&ib));
  for (size_t i = 0; i < source.indices.size(); ++i) {
    if (m->Uses32BitIndices()) {
      std::memcpy(ib + i * 4, &source.indices[i], 4);
    } else {
      // Loses nothing as long as the indices are below the vertex count, which is at most 65535 on
      // this path.
      uint16_t x = static_cast<uint16_t>(source.indices[i]);
      std::memcpy(ib + i * 2, &x, 2);
    }
  }
  m->UnlockIndexBuffer();
  uint32_t* attr = nullptr;
  m->LockAttributeBuffer(0, &attr);
  // The source must hold one attribute for each face.
  std::memcpy(attr, source.attributes.data(), faces * 4);
  m->UnlockAttributeBuffer();
  // Comes last because it reads the positions and indices just written.
  if (!normals) m->ComputeNormals();
  *out = m;
  return gpu::kOk;
}

namespace {

// Appends b to a, b placed by a transform; b's subsets follow a's.
void Append(XMesh* a, const XMesh& b, const m3d::Mat4& transform) {
  // Both offsets are taken before anything is added. If a holds 100 vertices and 2 materials,
  // index 5 of b becomes 105 and its attribute 1 becomes 3.
  const uint32_t base = static_cast<uint32_t>(a->positions.size());
  const uint32_t subsets = static_cast<uint32_t>(a->materials.size());
  const bool wereEmpty = a->positions.empty();
  // An optional array is complete when it is as long as the positions were before this call. With
  // 100 positions and no colours, 0 differs from 100, so colours stay dropped even if b has them.
  auto keep = [&](auto& dst, const auto& src, size_t count) {
    // A component survives only when every joined mesh has it.
    if (!wereEmpty && dst.size() != base) return dst.clear();
    if (src.size() == count) dst.insert(dst.end(), src.begin(), src.end());
    else dst.clear();
  };
  for (const m3d::Vec3& p : b.positions) a->positions.push_back(m3d::TransformCoord(p, transform));
  size_t n = b.positions.size();
  std::vector<m3d::Vec3> normals;
  for (const m3d::Vec3& v : b.normals) normals.push_back(m3d::Normalize(m3d::TransformNormal(v, transform)));
  keep(a->normals, normals, n);
  keep(a->texCoords, b.texCoords, n);
  keep(a->colors, b.colors, n);
  for (uint32_t i : b.indices) a->indices.push_back(base + i);
  for (uint32_t s : b.attributes) a->attributes.push_back(subsets + s);
  a->materials.insert(a->materials.end(), b.materials.begin(), b.materials.end());
}

void Collect(const XScene& s, int frame, const m3d::Mat4& parent, XMesh* out) {
  for (int f = frame; f >= 0; f = s.frames[f].sibling) {
    // The frame's own matrix comes first and the parent's second, so the product takes a vertex
    // straight to file space.
    m3d::Mat4 combined = s.frames[f].transform * parent;
    if (s.frames[f].mesh >= 0) Append(out, s.meshes[s.frames[f].mesh], combined);
    if (s.frames[f].firstChild >= 0) Collect(s, s.frames[f].firstChild, combined, out);
  }
}

}  // namespace

gpu::Result LoadMeshFromXInMemory(const void* bytes, size_t size, gpu::Device* device,
                                  std::vector<MeshMaterial>* materials, Mesh** out, std::string* message) {
  if (out) *out = nullptr;
  XScene scene;
  std::string why;
  XCheck c = ReadXFile(bytes, size, &scene, &why);
  if (c != XCheck::Ok) {
    if (message) *message = why.empty() ? XCheckText(c) : why;
    return gpu::kFail;
  }
  XMesh joined;
  if (!scene.frames.empty()) Collect(scene, 0, m3d::Mat4{}, &joined);
  // Also catches a file without frames, for which nothing was collected.
  if (joined.FaceCount() == 0) {
    if (message) *message = "the file holds no faces";
    return gpu::kFail;
  }
  gpu::Result r = BuildMesh(device, joined, nullptr, out);
  // Written only on success; after a failure the caller's list is unchanged.
  if (gpu::Succeeded(r) && materials) *materials = MaterialsOf(joined);
  return r;
}

}  // namespace mesh
