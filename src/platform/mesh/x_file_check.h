// The first look at an .x file before the importer sees it: the header, and our own
// bounds check of the body. The importer trusts counts and lengths it reads from the
// file, so a hostile file could make it read past the buffer, recurse without end or
// allocate without limit; these checks refuse what a well-formed model never contains.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace mesh {

enum class XFormat { Text, Binary, TextCompressed, BinaryCompressed };

enum class XCheck {
  Ok,
  Empty,         // no bytes at all
  NotXFile,      // no "xof " header of 16 bytes, or an unknown format or float size
  TooLarge,      // beyond what any model of the game needs (kMaxXFileBytes)
  TooDeep,       // braces nested deeper than kMaxXNesting, or unbalanced
  BadToken,      // a binary token that is unknown or runs past the end of the file
  HugeCount,     // a number larger than any element count the file could hold
  BadMaterials,  // a material list with fewer materials than it counts, or an index past them
  BinaryRefused,   // binary or compressed .x, not read at all (see ReadXFile)
  ImporterCrashed  // the importer died or stalled on the file (x_import_child.h)
};

constexpr size_t kMaxXFileBytes = 64u << 20;
constexpr int kMaxXNesting = 128;

struct XHeader {
  XFormat format = XFormat::Text;
  int floatBits = 32;  // 32 or 64
};

// Reads the 16-byte header ("xof 0303txt 0032" and the like).
XCheck ReadXHeader(const uint8_t* bytes, size_t size, XHeader* out);

// Walks the body of a text file: nesting depth, balance, and every integer literal no
// larger than the file could hold elements (so no count makes the importer allocate
// more than a small multiple of the file's size). Quoted strings and comments are
// skipped as the importer skips them.
XCheck CheckTextBody(const uint8_t* bytes, size_t size);

// Each text MeshMaterialList must hold as many materials (or references) as it counts,
// and its face indices must lie below that count: the importer dereferences a material
// it never made otherwise.
XCheck CheckTextMaterialLists(const uint8_t* bytes, size_t size);

// Walks the token stream of a binary file: every token known, every length and list
// inside the file, nesting as for text, and list counts bounded like text numbers.
XCheck CheckBinaryBody(const uint8_t* bytes, size_t size, int floatBits);

// Words for the debug output.
const char* XCheckText(XCheck c);

}  // namespace mesh
