// Static .x meshes read through the data lookup.
#pragma once
#include <vector>

#include "platform/gpu/device.h"
#include "platform/mesh/mesh_loader.h"

// Loads the mesh of the packaged file of that name, or of the loose file, with one
// material a subset. kOk, or kFail (and *out null, materials empty) when the file is
// missing or refused; why goes to the debug output. The caller owns the mesh.
gpu::Result LoadMeshFromPackage(const char* name, gpu::Device* device, std::vector<mesh::MeshMaterial>* materials,
                                mesh::Mesh** out);
