/*
 * Works out from a save record and the event variables what a load has to replay. SavedEventParts
 * picks the part names out of the record, and its result is the input of EventPartPositions; the
 * other functions each read the store or their arguments on their own. Saved values may be
 * damaged, so numbers are clamped and names that do not fit are skipped.
 */
#include "save/load_replay_steps.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "script/flag_store.h"

namespace {

constexpr size_t kBaseBytes = 4;

std::vector<std::string> SplitAt(const std::string& text, char sep) {
  std::vector<std::string> out;
  size_t from = 0;
  // The test is <= so that an empty text gives one empty piece and "a:" gives "a" and an empty
  // piece.
  while (from <= text.size()) {
    const size_t at = text.find(sep, from);
    out.push_back(text.substr(from, at == std::string::npos ? std::string::npos : at - from));
    if (at == std::string::npos) break;
    from = at + 1;
  }
  return out;
}

// The decimal number a text is, or -1 when it is empty, too long or not all digits: a
// part name that is no number must never become a slot.
int DigitsValue(const std::string& text) {
  // Six digits, at most 999999, stay well inside what atoi can return.
  if (text.empty() || text.size() > 6) return -1;
  for (char c : text)
    if (!std::isdigit(static_cast<unsigned char>(c))) return -1;
  return std::atoi(text.c_str());
}

}  // namespace

int SavedInt(double v) {
  // NaN compares false with everything, so it would pass both range tests below and reach the
  // cast.
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return 2147483647;
  if (v <= -2147483648.0) return -2147483647 - 1;
  return static_cast<int>(v);
}

std::vector<std::string> SavedEventParts(const SaveStateRecord& r) {
  std::vector<std::string> parts;
  if (r.stands.empty()) return parts;
  const std::string base = r.stands[0].name.substr(0, kBaseBytes);
  for (const LayerState& s : r.stands) {
    if (!s.eventPart || s.overlay.empty()) continue;
    for (const std::string& piece : SplitAt(s.overlay, ':'))
      if (piece.compare(0, kBaseBytes, base) == 0 && piece.size() >= base.size()) parts.push_back(piece);
  }
  return parts;
}

std::vector<int32_t> EventPartPositions(const std::vector<std::string>& parts) {
  std::vector<int32_t> positions(kEventPartSlots, -1);
  // Taken by value, since the name is cut down while it is parsed. When two names carry the same
  // slot, the later one wins.
  for (std::string name : parts) {
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos) name.erase(dot);
    bool high = false;
    if (const size_t h = name.find("_h"); h != std::string::npos) {
      name.erase(h);
      high = true;
    }
    const size_t first = name.find('_');
    if (first == std::string::npos) continue;
    // Starting at first + 2 leaves at least one character for the slot. For ev01_3_020_h.png, cut
    // to ev01_3_020 by now, first is 4 and second is 6, so slot 3 (index 2) gets 20 + 1000 = 1020.
    const size_t second = name.find('_', first + 2);
    if (second == std::string::npos) continue;
    const int slot = DigitsValue(name.substr(first + 1, second - first - 1));
    const int number = DigitsValue(name.substr(second + 1));
    if (slot < 1 || slot > kEventPartSlots || number < 0) continue;
    positions[static_cast<size_t>(slot - 1)] = number + (high ? 1000 : 0);
  }
  return positions;
}

std::string HistorySettingLine(const FlagStore& e) {
  const char* lock = e.GetNum("E_PROGFLAG_HIST_LOCK") < 0 ? "false" : "true";
  const char* add = e.GetNum("E_PROGFLAG_HIST_WRITE") < 0 ? "false" : "true";
  return std::string("@[HistorySetting lock=\"") + lock + "\" add=\"" + add + "\"]";
}

std::string AutoShakeLine(const FlagStore& e) {
  // The negated test also sends NaN to the end command.
  if (!(e.GetNum("E_IsNowAutoShakeEvent") > 0.3)) return "@[AutoShakeEventEnd page=\"0\"]";
  const float angle = static_cast<float>(e.GetNum("E_AutoShakeEventAngle"));
  const int time = SavedInt(e.GetNum("E_AutoShakeEventTime"));
  const float power = static_cast<float>(e.GetNum("E_AutoShakeEventPower"));
  char buf[160];
  // A finite float takes at most 47 characters as %f and the int 11, so the longest line is 159
  // characters and fills buf exactly with its terminator.
  std::snprintf(buf, sizeof buf, "@[AutoShakeEventStart angle=\"%f\" round_time=\"%d\" power=\"%f\"]",
                static_cast<double>(angle), time, static_cast<double>(power));
  return buf;
}

std::string DrawWindowLine(const std::string& type, int index) {
  if (type.empty() || type.size() > 11) return "";
  for (char c : type)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return "";
  return "@[DrawWindow type=\"" + type + "\" page=\"" + std::to_string(index) + "\"]";
}

void SavedIfState(const FlagStore& e, int& depth, IfLevel (&levels)[IfStack::kLevels]) {
  depth = SavedInt(e.GetNum("E_PRG_IF_NST"));
  char name[32];
  // The name is looked up before the next call overwrites the shared buffer.
  auto on = [&](const char* format, int k) {
    std::snprintf(name, sizeof name, format, k);
    return static_cast<uint8_t>(e.GetStr(name) == "t" ? 1 : 0);
  };
  for (int k = 0; k < IfStack::kLevels; ++k) {
    levels[k].open = on("E_PRG_IF_STAT%d", k);
    levels[k].taken = on("E_PRG_IF_STRT%d", k);
    levels[k].done = on("E_PRG_IF_FINI%d", k);
  }
}
