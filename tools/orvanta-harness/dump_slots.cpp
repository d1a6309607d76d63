/*
 * Finds the slot files by name in the save folder, then reads a few values from each for the list.
 */
#include "dump_slots.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/globals.h"
#include "platform/text.h"
#include "save/game_slot_file.h"
#include "save/system_data.h"

namespace {

// The slot number of "gamedataNNN.d", or -1 for any other name.
int SlotOfName(const std::string& name) {
  // The length of 13 is the prefix's 8, three digits and the 2 of ".d", so "gamedata012.d" gives
  // 12 and "gamedata12.d" gives -1.
  constexpr const char* kPrefix = "gamedata";
  if (name.size() != 13 || name.compare(0, 8, kPrefix) != 0 || name.compare(11, 2, ".d") != 0) return -1;
  int slot = 0;
  for (size_t i = 8; i < 11; ++i) {
    if (name[i] < '0' || name[i] > '9') return -1;
    slot = slot * 10 + (name[i] - '0');
  }
  return slot;
}

}  // namespace

nlohmann::ordered_json SlotsState() {
  nlohmann::ordered_json slots = nlohmann::ordered_json::array();
  // With an error code, a save folder that cannot be opened gives an empty list instead of an
  // exception.
  std::error_code ec;
  std::vector<int> found;
  for (const auto& entry : std::filesystem::directory_iterator(g_SaveFolder, ec)) {
    const int slot = SlotOfName(entry.path().filename().string());
    if (slot >= 0) found.push_back(slot);
  }
  // A directory is walked in no fixed order, so the numbers are sorted to keep dumps comparable.
  std::sort(found.begin(), found.end());
  for (int slot : found) {
    std::string date, name, id;
    // All three values must be read; if one fails, date and name are both null and the identifier
    // does not match.
    const bool readable = ReadSaveSlotValue(slot, "@saveID", id) && ReadSaveSlotValue(slot, "@saveDate", date) &&
                          ReadSaveSlotValue(slot, "@saveName", name);
    std::string bmp = SaveSlotPath(slot);
    // The last two characters, ".d", give way to ".bmp".
    bmp.replace(bmp.size() - 2, 2, ".bmp");
    slots.push_back({{"number", slot},
                     {"date", readable ? nlohmann::ordered_json(sys::Cp932ToUtf8Lossy(date)) : nullptr},
                     {"name", readable ? nlohmann::ordered_json(sys::Cp932ToUtf8Lossy(name)) : nullptr},
                     {"identifier_matches", readable && id == g_SaveId},
                     {"thumbnail", std::filesystem::is_regular_file(bmp, ec)}});
  }
  return slots;
}
