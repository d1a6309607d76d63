/*
 * Turns script texts into the entries of g_EventDiffMap, replacing whatever an earlier fill left
 * there. Each text is parsed on its own, and one that fails is skipped without stopping the rest.
 */
#include "scene/picture_tables.h"

#include <cstdlib>
#include <limits>

namespace {

// The leading integer of the text, as atoi reads it, but held to the int range.
int LeadingInt(const std::string& text) {
  // Without digits strtoll gives 0, and past its own range it gives the nearest limit, which the
  // clamps below then bring into int.
  long long v = std::strtoll(text.c_str(), nullptr, 10);
  if (v > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (v < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(v);
}

}  // namespace

bool ParseEventDiffText(std::string_view text, std::string& name, EventDiffEntry& entry) {
  std::string t;
  t.reserve(text.size());
  for (char c : text)
    if (c != ' ' && c != '\t') t.push_back(c);
  const size_t colon = t.find(':');
  if (colon == std::string::npos) return false;
  name = t.substr(0, colon);
  entry = EventDiffEntry{0, 0, 0};
  // The last separator found, so the layer is what follows it: "a:5" gives layer 5, "a:5,7" gives
  // x 5, y 0 and layer 7.
  size_t pos = colon;
  const size_t comma1 = t.find(',', colon);
  if (comma1 != std::string::npos) {
    entry.x = LeadingInt(t.substr(colon + 1, comma1 - colon - 1));
    pos = comma1;
    const size_t comma2 = t.find(',', comma1 + 1);
    if (comma2 != std::string::npos) {
      entry.y = LeadingInt(t.substr(comma1 + 1, comma2 - comma1 - 1));
      pos = comma2;
    }
  }
  entry.layer = LeadingInt(t.substr(pos + 1));
  return true;
}

void FillEventDiffMap(const std::vector<std::string>& texts) {
  g_EventDiffMap.clear();
  for (const std::string& text : texts) {
    std::string name;
    EventDiffEntry entry;
    if (ParseEventDiffText(text, name, entry)) g_EventDiffMap.emplace(name, entry);
  }
}
