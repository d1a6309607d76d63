// The mesh file of a deformable picture (.sldt). Two variants, chosen by the name: a
// name ending in 't' is the text variant (key = value; lines and brace lists), any other
// name a fixed binary layout. Both readers work on bytes already read and never look past
// them: every list is read by the counts the file declares and stops at the end of the
// data, and a file whose lists do not hold exactly the declared values, or whose indices
// name a vertex that does not exist, is refused rather than drawn from garbage.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Largest text mesh the loader accepts, in bytes; the tools never write more.
constexpr size_t kSldtTextMaxBytes = 419999;
// Size of the fixed layout's header; the arrays start here.
constexpr size_t kSldtFixedHeaderBytes = 276;

// Why a mesh file was refused (0: read).
enum class SldtError : int32_t {
  kOk = 0,
  kTooLarge = -1,      // text over kSldtTextMaxBytes
  kBadCount = -2,      // a count missing, not positive, or past the 16-bit range
  kBadValue = -3,      // a scalar or list value that is no number
  kShortList = -4,     // a list ends (or the file ends) before the declared values
  kLongList = -5,      // a list holds more values than declared
  kMissingList = -6,   // positions, indices or uvs absent
  kBadIndex = -7,      // an index outside 0..vertexCount-1
  kTruncated = -8,     // fixed layout shorter than its declared arrays
  kBadName = -9,       // fixed layout picture name without its terminator
};

// What a mesh file holds, before the layer applies the mesh's softness.
struct SldtMesh {
  int32_t vertexCount = 0;
  int32_t indexCount = 0;
  float shakeRate = 0.5f;
  std::string picture;  // as the file names it
  std::vector<float> positions;    // 3 a vertex
  std::vector<int16_t> indices;
  std::vector<float> uvs;          // 2 a vertex
  std::vector<float> weights;      // 1 a vertex (0 when the file has none)
  std::vector<float> returnRates;  // 1 a vertex, the file's own values
  // Flat-quad reading (deformable pictures off): the picture's size from the file.
  int32_t picWidth = 0, picHeight = 0;
};

// True for names of the text variant (last character 't').
bool IsSldtTextName(const char* name);

// The text variant. solid 0 reads only "picWidth", "picHeight" and "picFileName" (the flat
// quad of a game with deformable pictures switched off).
SldtError ParseSldtText(const char* data, size_t size, bool solid, SldtMesh* out);
// The fixed layout. A file that ends before the return rates gives every vertex the rate
// 1.0.
SldtError ParseSldtFixed(const uint8_t* data, size_t size, SldtMesh* out);
