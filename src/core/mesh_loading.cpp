/*
 * Fetches the whole file through ReadGameFile, where a packaged entry wins over a loose one, then
 * builds the mesh from memory.
 */
#include "core/mesh_loading.h"

#include <cstdint>
#include <string>

#include "core/debug_output.h"
#include "core/package_index.h"

gpu::Result LoadMeshFromPackage(const char* name, gpu::Device* device, std::vector<mesh::MeshMaterial>* materials,
                                mesh::Mesh** out) {
  if (!out) return gpu::kFail;
  *out = nullptr;
  // Cleared before the remaining checks, so a null name or device also leaves it empty.
  if (materials) materials->clear();
  if (!name || !device || !materials) return gpu::kFail;
  std::vector<uint8_t> bytes;
  if (!ReadGameFile(name, bytes)) {
    DebugPrintf("%s: not found\n", name);
    return gpu::kFail;
  }
  std::string message;
  if (gpu::Failed(mesh::LoadMeshFromXInMemory(bytes.data(), bytes.size(), device, materials, out, &message)) ||
      !*out) {
    // A mesh set by a failed load must be released before the pointer is nulled, or it leaks.
    if (*out) (*out)->Release();
    *out = nullptr;
    materials->clear();
    DebugPrintf("%s: %s\n", name, message.c_str());
    return gpu::kFail;
  }
  return gpu::kOk;
}
