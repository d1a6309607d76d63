#include "gfx2d/touch_map.h"

#include <climits>
#include <cstring>

#include "core/debug_output.h"
#include "core/text_helpers.h"
#include "core/package_index.h"

namespace {

uint32_t ReadU32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
int32_t ReadI32(const uint8_t* p) { return int32_t(ReadU32(p)); }
uint16_t ReadU16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

// Bytes of one pixel row: BMP rows are padded to whole 32-bit words.
int64_t RowStride(int64_t width, int64_t bitsPerPixel) { return (width * bitsPerPixel + 31) / 32 * 4; }

bool IsLeadByte(uint8_t c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// The raw line cut to what its buffer holds, never through a two-byte character, and at
// the first zero byte (the lines are handled as C strings from here on).
std::string CutLine(const std::string& raw) {
  size_t end = 0;
  while (end < raw.size() && raw[end] != '\0') {
    const size_t len = IsLeadByte(uint8_t(raw[end])) && end + 1 < raw.size() ? 2 : 1;
    if (end + len > kRegionScriptLineMax) break;
    end += len;
  }
  return raw.substr(0, end);
}

// The decimal number at the start of text, as atoi reads it, held to the int32 range.
int32_t ParseRegionNumber(const char* p) {
  while (*p == ' ' || *p == '\t') ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  int64_t n = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    n = n * 10 + (*p - '0');
    if (n > int64_t(INT32_MAX) + 1) n = int64_t(INT32_MAX) + 1;
  }
  if (negative) n = -n;
  if (n > INT32_MAX) n = INT32_MAX;
  return int32_t(n);
}

bool ReplaceExtension(const char* name, const char* from, const char* extension, std::string& out) {
  const char* dot = name ? std::strrchr(name, '.') : nullptr;
  if (!dot) return false;
  out.assign(name, dot - name);
  out += from;
  out += extension;
  return true;
}

}  // namespace

bool TouchMapNameFor(const char* pictureName, std::string& mapName) {
  return ReplaceExtension(pictureName, "", "_c.bmp", mapName);
}

bool RegionScriptNameFor(const char* mapName, std::string& scriptName) {
  return ReplaceExtension(mapName, "", ".clk", scriptName);
}

std::string NormaliseRegionScriptLine(const std::string& raw) {
  std::string line = CutLine(raw);
  ReplaceAll("\r", line, "");
  ReplaceAll("\t", line, " ");
  ReplaceAll("  ", line, " ");
  ReplaceAll(" @[", line, "@[");
  if (!line.empty() && line[0] == ' ') line.erase(0, 1);
  return line;
}

void TouchMap::FreeBits() {
  bits.clear();
  bits.shrink_to_fit();
  byteCount = 0;
}

bool TouchMap::ParseBitmap(const uint8_t* data, size_t size) {
  FreeBits();
  // File header (14 bytes) and an info header of at least 40: the fields read below sit
  // where the 40-byte header puts them; the 12-byte core header lays them out otherwise.
  if (!data || size < 54 || data[0] != 'B' || data[1] != 'M') return false;
  const uint32_t offset = ReadU32(data + 10);
  const uint32_t infoSize = ReadU32(data + 14);
  const int32_t width = ReadI32(data + 18);
  const int32_t height = ReadI32(data + 22);
  const int32_t depth = ReadU16(data + 28);
  const uint32_t compression = ReadU32(data + 30);
  if (infoSize < 40 || compression != 0) return false;  // only plain pixel rows are sampled
  if (depth != 8 && depth != 4 && depth != 1) return false;
  // A negative height is a top-down bitmap; sampling counts rows from the bottom.
  if (width <= 0 || height <= 0) return false;
  const int64_t count = RowStride(width, depth) * height;
  if (count > INT32_MAX || offset > size || uint64_t(count) > size - offset) return false;
  mapWidth = width;
  mapHeight = height;
  bitsPerPixel = depth;
  byteCount = int32_t(count);
  bits.assign(data + offset, data + offset + count);
  return true;
}

void TouchMap::ParseScripts(const uint8_t* data, size_t size) {
  scripts.clear();
  if (!data) return;
  bool inRegion = false;
  int32_t region = -1;
  int32_t event = -1;
  std::array<std::string, 3> texts;
  std::string gathered;
  // Text gathered while no event is selected belongs nowhere and is dropped.
  auto store = [&] {
    if (!gathered.empty() && event >= 0 && event <= 2) texts[event] = gathered;
  };
  size_t pos = 0;
  while (pos < size) {
    const uint8_t* lf = static_cast<const uint8_t*>(std::memchr(data + pos, '\n', size - pos));
    if (!lf) break;  // a last line without a line feed is not a line
    const std::string raw(reinterpret_cast<const char*>(data + pos), lf - (data + pos));
    pos = lf - data + 1;
    if (raw.empty() || raw[0] == '\r') continue;
    const std::string line = NormaliseRegionScriptLine(raw);
    if (line.compare(0, 1, ";") == 0 || line.compare(0, 2, "--") == 0) continue;
    switch (line.empty() ? '\0' : line[0]) {
      case '*':
        inRegion = true;
        region = ParseRegionNumber(line.c_str() + 1);
        texts = {};
        break;
      case '!':
        store();
        if (line.find("!MOUSE_ENTER") != std::string::npos)
          event = kTouchEnter;
        else if (line.find("!MOUSE_LEAVE") != std::string::npos)
          event = kTouchLeave;
        else
          event = kTouchClick;
        gathered.clear();
        break;
      case '}':
        store();
        if (inRegion) scripts.emplace(region, texts);  // the first entry for a number stays
        inRegion = false;
        region = -1;
        event = -1;
        gathered.clear();
        break;
      case '{':
        break;
      default:
        gathered += line;
        gathered += '\n';
        break;
    }
  }
}

bool TouchMap::Load(const char* mapName) {
  FreeBits();
  std::vector<uint8_t> data;
  if (!mapName || !ReadGameFile(mapName, data)) return false;
  if (!ParseBitmap(data.data(), data.size())) {
    DebugPrintf("touch map %s: not an uncompressed bottom-up bitmap of 8, 4 or 1 bits\n", mapName);
    return false;
  }
  scripts.clear();
  std::string scriptName;
  std::vector<uint8_t> script;
  if (RegionScriptNameFor(mapName, scriptName) && ReadGameFile(scriptName.c_str(), script))
    ParseScripts(script.data(), script.size());
  return true;
}

int32_t TouchMap::Sample(float u, float v) const {
  if (bits.empty() || !(u >= 0.0f && u < 1.0f && v >= 0.0f && v < 1.0f)) return 0;
  int64_t row = int64_t(double(mapHeight) * v);
  int64_t column = int64_t(double(mapWidth) * u);
  if (row >= mapHeight) row = mapHeight - 1;
  if (column >= mapWidth) column = mapWidth - 1;
  const int64_t base = row * RowStride(mapWidth, bitsPerPixel);
  switch (bitsPerPixel) {
    case 8:
      return bits[base + column];
    case 4: {
      const uint8_t b = bits[base + column / 2];
      return column % 2 == 0 ? b >> 4 : b & 0x0F;
    }
    case 1:
      return (bits[base + column / 8] >> (7 - column % 8)) & 1;
    default:
      return -1;
  }
}

int32_t TouchMap::RegionAt(float pageX, float pageY, int32_t width, int32_t height, float scaleX, float scaleY,
                           int32_t pointX, int32_t pointY) const {
  const float w = float(width) * scaleX;
  const float h = float(height) * scaleY;
  if (bits.empty() || w == 0.0f || h == 0.0f) return 0;  // nothing drawn, nothing to touch
  const float left = pageX - w / 2;
  const float top = pageY - h / 2;
  // v runs up from the bottom row, the way the bitmap stores its rows.
  return Sample((float(pointX) - left) / w, 1.0f - (float(pointY) - top) / h);
}

bool TouchMap::GetScriptLines(int32_t region, int32_t event, std::vector<std::string>& lines) const {
  lines.clear();
  if (event < 0 || event > 2) return false;
  const auto it = scripts.find(region);
  if (it == scripts.end() || it->second[event].empty()) return false;
  SplitString(it->second[event], "\n", lines);
  return true;
}
