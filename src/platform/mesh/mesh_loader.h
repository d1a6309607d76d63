// Static meshes from .x files: every mesh of the file, placed by its frames, joined into
// one mesh in the file's space with one subset per material.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "platform/mesh/mesh.h"
#include "platform/mesh/x_scene.h"

namespace mesh {

struct MeshMaterial {
  gpu::Material material;  // diffuse, specular, emissive and power from the file; ambient black
  std::string texture;     // as the file names it; empty when none
};

// Vertex layout of the meshes made from a file: position and normal always (normals
// are computed when the file has none), the colour and one texture pair when it has them.
uint32_t FvfFor(const XMesh& m);

// A device mesh from a read mesh; positions and normals go through transform when given.
gpu::Result BuildMesh(gpu::Device* device, const XMesh& source, const m3d::Mat4* transform, Mesh** out);
std::vector<MeshMaterial> MaterialsOf(const XMesh& source);

// The file's meshes joined. kFail for a file that is refused or holds no faces, with the
// reason in *message.
gpu::Result LoadMeshFromXInMemory(const void* bytes, size_t size, gpu::Device* device,
                                  std::vector<MeshMaterial>* materials, Mesh** out, std::string* message);

}  // namespace mesh
