// libFuzzer target: the .x reader, on mutated text and binary files. Our checks run
// first, the importer only on what they pass; nothing may read outside the bytes given,
// recurse without end or allocate without bound, and every index handed out must lie
// inside its mesh.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/mesh/x_scene.h"

#ifndef XFILE_FUZZ_BINARY
#define XFILE_FUZZ_BINARY false
#endif

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
  mesh::XScene scene;
  std::string message;
  if (mesh::ReadXFile(bytes.empty() ? nullptr : bytes.data(), bytes.size(), &scene, &message, XFILE_FUZZ_BINARY) !=
      mesh::XCheck::Ok)
    return 0;
  for (const mesh::XFrame& f : scene.frames) {
    if (f.mesh >= static_cast<int>(scene.meshes.size())) std::abort();
    if (f.firstChild >= scene.FrameCount() || f.sibling >= scene.FrameCount()) std::abort();
  }
  for (const mesh::XMesh& m : scene.meshes) {
    if (m.attributes.size() != m.FaceCount()) std::abort();
    for (uint32_t i : m.indices)
      if (i >= m.positions.size()) std::abort();
    for (uint32_t a : m.attributes)
      if (a >= m.materials.size()) std::abort();
    for (const mesh::XBone& b : m.bones)
      for (uint32_t v : b.vertices)
        if (v >= m.positions.size()) std::abort();
  }
  return 0;
}
