// Mesh files come from game data: neither reader may read outside the bytes it is given,
// and what either accepts must be a mesh the layer can draw (every index names a vertex,
// every list holds the declared count). Input: one byte choosing the reader (bit 0: the
// fixed layout, bit 1: deformable pictures off for the text reader), then the file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "gfx2d/sldt_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t mode = data[0];
  ++data;
  --size;
  SldtMesh m;
  const SldtError e = (mode & 1) ? ParseSldtFixed(data, size, &m)
                                 : ParseSldtText(reinterpret_cast<const char*>(data), size, (mode & 2) == 0, &m);
  if (e != SldtError::kOk || (!(mode & 1) && (mode & 2))) return 0;
  const size_t v = static_cast<size_t>(m.vertexCount), i = static_cast<size_t>(m.indexCount);
  if (m.vertexCount < 1 || m.vertexCount > 32767 || m.indexCount < 1 || m.indexCount > 32767) std::abort();
  if (m.positions.size() != v * 3 || m.uvs.size() != v * 2 || m.weights.size() != v || m.returnRates.size() != v ||
      m.indices.size() != i)
    std::abort();
  for (int16_t x : m.indices)
    if (x < 0 || x >= m.vertexCount) std::abort();
  return 0;
}
