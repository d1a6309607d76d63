#include "world3d/map_data_text.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

bool IsLeadByte(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// A placement item without its quotes and blanks (tab, space, the full-width space, CR,
// LF), walked character by character so that no second byte of a two-byte character is
// taken for one of them.
std::string CleanName(const std::string& item) {
  std::string out;
  for (size_t i = 0; i < item.size();) {
    const unsigned char b = static_cast<unsigned char>(item[i]);
    if (IsLeadByte(b) && i + 1 < item.size()) {
      if (!(b == 0x81 && static_cast<unsigned char>(item[i + 1]) == 0x40)) out.append(item, i, 2);
      i += 2;
      continue;
    }
    if (b != '"' && b != '\t' && b != ' ' && b != '\r' && b != '\n') out.push_back(static_cast<char>(b));
    ++i;
  }
  if (out.size() > kMapTextMaxName) {
    out.resize(kMapTextMaxName);
    // A cut that falls inside a two-byte character drops its first byte too.
    size_t i = 0;
    while (i < out.size()) i += IsLeadByte(static_cast<unsigned char>(out[i])) ? 2 : 1;
    if (i > out.size()) out.pop_back();
  }
  return out;
}

// The value of a "key = value;" setting found at or after *pos; *pos moves past it.
bool FindSetting(const std::string& t, const char* key, size_t* pos, std::string* value) {
  const size_t k = t.find(key, *pos);
  if (k == std::string::npos) return false;
  const size_t eq = t.find('=', k + std::strlen(key));
  const size_t semi = eq == std::string::npos ? std::string::npos : t.find(';', eq + 1);
  if (semi == std::string::npos) return false;
  *value = t.substr(eq + 1, std::min(semi - eq - 1, kMapTextMaxValue));
  *pos = semi + 1;
  return true;
}

// The items of a "key ... { (next line) item, item, ... }" list at or after *pos: the text
// before each "," up to the first "}" after the key. False when the key or its "{" is
// missing. *pos moves past the list.
bool FindList(const std::string& t, const char* key, size_t* pos, bool* keyFound, std::vector<std::string>* items,
              size_t maxItems) {
  const size_t k = t.find(key, *pos);
  *keyFound = k != std::string::npos;
  if (!*keyFound) return false;
  const size_t afterKey = k + std::strlen(key);
  *pos = afterKey;
  const size_t brace = t.find('{', afterKey);
  if (brace == std::string::npos) return false;
  size_t close = t.find('}', afterKey);
  if (close == std::string::npos) close = t.size();
  const size_t nl = t.find('\n', brace);
  size_t start = nl == std::string::npos ? t.size() : nl + 1;
  while (items->size() < maxItems && start < close) {
    const size_t comma = t.find(',', start);
    if (comma == std::string::npos || comma > close) break;
    items->push_back(t.substr(start, comma - start));
    start = comma + 1;
  }
  *pos = std::max(afterKey, std::min(close + 1, t.size()));
  return true;
}

std::optional<float> CellSizeOf(const std::string& value) {
  const double v = std::strtod(value.c_str(), nullptr);
  // A cell must have a size to divide positions by.
  if (!(v > 0) || !std::isfinite(v) || v > 1e6) return std::nullopt;
  return static_cast<float>(v);
}

}  // namespace

int32_t LeadingInt(const std::string& value) {
  size_t i = 0;
  while (i < value.size() && std::strchr(" \t\r\n\v\f", value[i]) && value[i]) ++i;
  bool negative = false;
  if (i < value.size() && (value[i] == '-' || value[i] == '+')) negative = value[i++] == '-';
  int64_t v = 0;
  for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i) v = std::min<int64_t>(v * 10 + (value[i] - '0'), 1000000000);
  return static_cast<int32_t>(negative ? -v : v);
}

MapTextData ParseMapText(const char* text, size_t size, int32_t currentWidth, int32_t currentHeight) {
  MapTextData d;
  const std::string t(text ? text : "", text ? std::min(size, kMapTextMaxBytes) : 0);
  size_t pos = 0;
  std::string value;
  if (FindSetting(t, "GridCount_Width", &pos, &value)) {
    const int32_t v = LeadingInt(value);
    if (v >= 1 && v <= kMapGridMaxSide) d.width = v;
  }
  if (FindSetting(t, "GridCount_Height", &pos, &value)) {
    const int32_t v = LeadingInt(value);
    if (v >= 1 && v <= kMapGridMaxSide) d.height = v;
  }
  if (FindSetting(t, "GridSize_Width", &pos, &value)) d.cellWidth = CellSizeOf(value);
  if (FindSetting(t, "GridSize_Height", &pos, &value)) d.cellDepth = CellSizeOf(value);
  const int32_t w = d.width.value_or(currentWidth), h = d.height.value_or(currentHeight);
  const size_t cells = w > 0 && h > 0 ? size_t(w) * size_t(h) : 0;

  std::vector<std::string> items;
  // Every placement index beyond a grid's cells could never be named by one.
  FindList(t, "PlacementObjectName", &pos, &d.hasPlacement, &items, size_t(kMapGridMaxSide) * kMapGridMaxSide);
  for (const std::string& item : items) d.placementNames.push_back(CleanName(item));

  bool found = false;
  items.clear();
  d.hasWalls = FindList(t, "AtariData", &pos, &found, &items, cells);
  for (const std::string& item : items) d.walls.push_back(LeadingInt(item));
  items.clear();
  d.hasObjects = FindList(t, "ObjectData", &pos, &found, &items, cells);
  for (const std::string& item : items) d.objects.push_back(LeadingInt(item));
  return d;
}
