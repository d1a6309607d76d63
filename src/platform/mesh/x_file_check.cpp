#include "platform/mesh/x_file_check.h"

#include <cctype>
#include <cstring>
#include <string>

namespace mesh {

namespace {

// Element counts: no list can hold more elements than the file has bytes, and small files
// still carry times and tick rates beyond their size (4800 ticks a second in a 2 KB file).
uint64_t CountLimit(size_t size) { return size > (1u << 20) ? size : (1u << 20); }

uint32_t Word(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }
uint32_t DWord(const uint8_t* p) { return Word(p) | Word(p + 2) << 16; }

}  // namespace

XCheck ReadXHeader(const uint8_t* bytes, size_t size, XHeader* out) {
  if (!bytes || size == 0) return XCheck::Empty;
  if (size < 16 || std::memcmp(bytes, "xof ", 4) != 0) return XCheck::NotXFile;
  if (size > kMaxXFileBytes) return XCheck::TooLarge;
  XHeader h;
  const char* f = reinterpret_cast<const char*>(bytes + 8);
  if (std::memcmp(f, "txt ", 4) == 0) h.format = XFormat::Text;
  else if (std::memcmp(f, "bin ", 4) == 0) h.format = XFormat::Binary;
  else if (std::memcmp(f, "tzip", 4) == 0) h.format = XFormat::TextCompressed;
  else if (std::memcmp(f, "bzip", 4) == 0) h.format = XFormat::BinaryCompressed;
  else return XCheck::NotXFile;
  const char* fs = reinterpret_cast<const char*>(bytes + 12);
  if (std::memcmp(fs, "0032", 4) == 0) h.floatBits = 32;
  else if (std::memcmp(fs, "0064", 4) == 0) h.floatBits = 64;
  else return XCheck::NotXFile;
  if (out) *out = h;
  return XCheck::Ok;
}

XCheck CheckTextBody(const uint8_t* bytes, size_t size) {
  const uint64_t limit = CountLimit(size);
  int depth = 0;
  int rawFrom = -1;  // depth from which numbers are raw words, or -1
  size_t i = 16;
  while (i < size) {
    uint8_t c = bytes[i];
    if (c == '"') {
      ++i;
      while (i < size && bytes[i] != '"') ++i;
      ++i;
    } else if (c == '#' || (c == '/' && i + 1 < size && bytes[i + 1] == '/')) {
      while (i < size && bytes[i] != '\n') ++i;
    } else if (c == '<') {
      // A template's GUID: hex digits, not numbers.
      while (i < size && bytes[i] != '>') ++i;
      ++i;
    } else if (c == '{') {
      if (++depth > kMaxXNesting) return XCheck::TooDeep;
      ++i;
    } else if (c == '}') {
      if (--depth < 0) return XCheck::TooDeep;
      if (rawFrom >= 0 && depth < rawFrom) rawFrom = -1;
      ++i;
    } else if (c >= '0' && c <= '9') {
      // A number begins after a separator only; digits inside a name are part of it.
      bool inName = i > 0 && (std::isalpha(bytes[i - 1]) || bytes[i - 1] == '_' || bytes[i - 1] == '.' ||
                              bytes[i - 1] == '-');
      uint64_t v = 0;
      while (i < size && bytes[i] >= '0' && bytes[i] <= '9') {
        if (v <= limit) v = v * 10 + (bytes[i] - '0');
        ++i;
      }
      bool fraction = i < size && (bytes[i] == '.' || bytes[i] == 'e' || bytes[i] == 'E');
      bool raw = rawFrom >= 0 && depth >= rawFrom;
      if (!inName && !fraction && !raw && v > limit) return XCheck::HugeCount;
      if (fraction) {
        ++i;
        while (i < size && ((bytes[i] >= '0' && bytes[i] <= '9') || bytes[i] == 'e' || bytes[i] == 'E' ||
                            bytes[i] == '-' || bytes[i] == '+'))
          ++i;
      }
    } else if (std::isalpha(c) || c == '_') {
      size_t start = i;
      while (i < size && (std::isalnum(bytes[i]) || bytes[i] == '_' || bytes[i] == '-' || bytes[i] == '.')) ++i;
      // DeclData carries raw 32-bit words (float bits), which the importer skips.
      if (rawFrom < 0 && i - start == 8 && std::memcmp(bytes + start, "DeclData", 8) == 0) rawFrom = depth + 1;
    } else {
      ++i;
    }
  }
  return depth == 0 ? XCheck::Ok : XCheck::TooDeep;
}

namespace {

// The text tokens the material-list check needs: names, numbers, braces; separators
// and strings skipped.
struct TextTokens {
  const uint8_t* b;
  size_t size, i = 16;
  // Kind: 'n' name, '0' integer, '{', '}', 0 at the end.
  char Next(std::string* name, uint64_t* value) {
    while (i < size) {
      uint8_t c = b[i];
      if (c == '"') {
        for (++i; i < size && b[i] != '"'; ++i) {
        }
        ++i;
      } else if (c == '#' || (c == '/' && i + 1 < size && b[i + 1] == '/')) {
        while (i < size && b[i] != '\n') ++i;
      } else if (c == '<') {
        while (i < size && b[i] != '>') ++i;
        ++i;
      } else if (c == '{' || c == '}') {
        ++i;
        return static_cast<char>(c);
      } else if ((c >= '0' && c <= '9') || c == '-') {
        size_t start = i;
        uint64_t v = 0;
        bool fraction = false;
        if (c == '-') ++i;
        for (; i < size && ((b[i] >= '0' && b[i] <= '9') || b[i] == '.' || b[i] == 'e' || b[i] == 'E'); ++i) {
          if (b[i] >= '0' && b[i] <= '9') {
            if (v < (1ull << 40)) v = v * 10 + (b[i] - '0');
          } else {
            fraction = true;
          }
        }
        if (i == start + 1 && c == '-') continue;
        if (value) *value = fraction || c == '-' ? UINT64_MAX : v;
        return '0';
      } else if (std::isalpha(c) || c == '_') {
        size_t start = i;
        while (i < size && (std::isalnum(b[i]) || b[i] == '_' || b[i] == '-' || b[i] == '.')) ++i;
        if (name) name->assign(reinterpret_cast<const char*>(b + start), i - start);
        return 'n';
      } else {
        ++i;
      }
    }
    return 0;
  }
};

}  // namespace

XCheck CheckTextMaterialLists(const uint8_t* bytes, size_t size) {
  TextTokens t{bytes, size};
  std::string name;
  uint64_t v = 0;
  for (char k = t.Next(&name, &v); k; k = t.Next(&name, &v)) {
    if (k == 'n' && name == "template") {
      // A template declares a type; its body names members, not data.
      int depth = 0;
      for (k = t.Next(&name, &v); k; k = t.Next(&name, &v)) {
        if (k == '{') ++depth;
        else if (k == '}' && --depth <= 0) break;
      }
      continue;
    }
    if (k != 'n' || name != "MeshMaterialList") continue;
    // The list's own optional name, then its brace.
    k = t.Next(&name, &v);
    if (k == 'n') k = t.Next(&name, &v);
    if (k != '{') return XCheck::BadMaterials;
    uint64_t materials = 0, faces = 0;
    if (t.Next(&name, &materials) != '0' || t.Next(&name, &faces) != '0') return XCheck::BadMaterials;
    if (materials == UINT64_MAX || faces == UINT64_MAX) return XCheck::BadMaterials;
    for (uint64_t f = 0; f < faces; ++f) {
      if (t.Next(&name, &v) != '0' || v >= materials) return XCheck::BadMaterials;
    }
    // Children: "Material [name] { ... }" or a reference "{ name }", up to the closing brace.
    // Objects of another type are skipped by the importer and do not count.
    uint64_t held = 0;
    int depth = 0;
    std::string first;  // the first name since the last brace at this level
    for (k = t.Next(&name, &v); k; k = t.Next(&name, &v)) {
      if (k == 'n' && depth == 0 && first.empty()) {
        first = name;
      } else if (k == '{') {
        if (depth == 0 && (first.empty() || first == "Material")) ++held;
        ++depth;
      } else if (k == '}') {
        if (depth == 0) break;
        if (--depth == 0) first.clear();
      }
    }
    if (held < materials) return XCheck::BadMaterials;
  }
  return XCheck::Ok;
}

XCheck CheckBinaryBody(const uint8_t* bytes, size_t size, int floatBits) {
  const uint64_t limit = CountLimit(size);
  const uint64_t floatBytes = floatBits == 64 ? 8 : 4;
  int depth = 0;
  size_t p = 16;
  auto left = [&](uint64_t n) { return uint64_t(size - p) >= n; };
  while (p < size) {
    if (!left(2)) return XCheck::BadToken;
    uint32_t tok = Word(bytes + p);
    p += 2;
    switch (tok) {
      case 1:  // name: length, bytes
      case 2: {  // string: length, bytes, terminator word
        if (!left(4)) return XCheck::BadToken;
        uint64_t n = DWord(bytes + p);
        p += 4;
        if (tok == 2) n += 2;
        if (!left(n)) return XCheck::BadToken;
        p += n;
        break;
      }
      case 3:  // integer
        if (!left(4)) return XCheck::BadToken;
        p += 4;
        break;
      case 5:  // GUID
        if (!left(16)) return XCheck::BadToken;
        p += 16;
        break;
      case 6:  // integer list
      case 7: {  // float list
        if (!left(4)) return XCheck::BadToken;
        uint64_t n = DWord(bytes + p);
        p += 4;
        if (n > limit) return XCheck::HugeCount;
        uint64_t each = tok == 6 ? 4 : floatBytes;
        if (!left(n * each)) return XCheck::BadToken;
        if (tok == 6)
          for (uint64_t k = 0; k < n; ++k)
            if (DWord(bytes + p + k * 4) > limit) return XCheck::HugeCount;
        p += n * each;
        break;
      }
      case 0x0a:
        if (++depth > kMaxXNesting) return XCheck::TooDeep;
        break;
      case 0x0b:
        if (--depth < 0) return XCheck::TooDeep;
        break;
      default:
        // Punctuation (0x0c..0x14), "template" (0x1f) and the type words (0x28..0x34).
        if (!((tok >= 0x0c && tok <= 0x14) || tok == 0x1f || (tok >= 0x28 && tok <= 0x34)))
          return XCheck::BadToken;
        break;
    }
  }
  return depth == 0 ? XCheck::Ok : XCheck::TooDeep;
}

const char* XCheckText(XCheck c) {
  switch (c) {
    case XCheck::Ok: return "ok";
    case XCheck::Empty: return "the file is empty";
    case XCheck::NotXFile: return "not an .x file (no xof header of a known format)";
    case XCheck::TooLarge: return "the file is too large for a model";
    case XCheck::TooDeep: return "braces nested too deep or unbalanced";
    case XCheck::BadToken: return "a binary token is unknown or runs past the end";
    case XCheck::HugeCount: return "a count is larger than the file could hold";
    case XCheck::BadMaterials: return "a material list names materials it does not hold";
    case XCheck::BinaryRefused: return "binary and compressed .x files are not read; save the model as text .x";
    case XCheck::ImporterCrashed: return "the importer failed on the file";
  }
  return "?";
}

}  // namespace mesh
