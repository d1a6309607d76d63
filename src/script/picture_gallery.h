// The gallery of event pictures. Its list comes from scriptSettings.lua (g_EventCG_List:
// picture names, with "/////" entries separating groups); a picture counts as seen while
// the system variable "S_PicShow_" + its name is above 0.5, which keeps the gallery
// across games because system variables live in the system data.
#pragma once
#include <lua.hpp>

#include <cstdint>
#include <string>
#include <vector>

class ScriptFlags;

struct CgEntry {
  uint8_t seen = 0;
  int group = 0;
  int index = 0;    // within the group
  int overall = 0;  // over the whole list
  std::string name; // whole, even past the 11 bytes older saved data allow
};
using CgGroup = std::vector<CgEntry>;

class PictureGallery {
 public:
  static constexpr size_t kMaxNameBytes = 11;
  static constexpr int kSeenListCount = 78;

  // Builds the groups from the list's values in order. Separators before the first
  // picture, several in a row and one at the end change nothing; no group is empty.
  void Build(const std::vector<std::string>& values);
  // The values of the global g_EventCG_List of a state (text values, in table order);
  // false when it is not a table.
  static bool ReadList(lua_State* L, std::vector<std::string>& values);

  // Refreshes every seen mark from its variable.
  void UpdatePictureSeen(const ScriptFlags& flags);

  const std::vector<CgGroup>& Groups() const { return groups_; }
  int GroupCount() const { return static_cast<int>(groups_.size()); }
  int PartCount(int group) const;
  int SeenCount(int group) const;
  const CgEntry* Entry(int group, int index) const;
  // "S_PicShow_" + name; empty when there is no such picture.
  std::string GetPictureFlagName(int group, int index) const;
  // The n-th seen picture of the group (counting seen ones only), or null.
  const CgEntry* SeenEntry(int group, int n) const;
  // The first four bytes of the group's first picture + "_thumb.jpg"; empty for no group.
  std::string ThumbFileName(int group) const;
  // Finds a picture from a file name: at most its last 32 bytes, without a folder part,
  // cut at the first ".".
  bool FindPicture(const std::string& fileName, int& group, int& index) const;
  // The seen-variant lists: kSeenListCount lists of packed picture codes, kept in the
  // system data. The n-th code of a list; -1 outside the lists or past a list's end.
  int GetAlreadyPicture(int list, int n) const {
    if (list < 0 || list >= kSeenListCount || n < 0) return -1;
    const std::vector<uint32_t>& l = seenLists_[static_cast<size_t>(list)];
    return n < static_cast<int>(l.size()) ? static_cast<int>(l[static_cast<size_t>(n)]) : -1;
  }
  std::vector<std::vector<uint32_t>>& SeenLists() { return seenLists_; }
  const std::vector<std::vector<uint32_t>>& SeenLists() const { return seenLists_; }

 private:
  std::vector<CgGroup> groups_;
  std::vector<std::vector<uint32_t>> seenLists_ = std::vector<std::vector<uint32_t>>(kSeenListCount);
};

// The gallery the script functions read: the engine object's, once it sets it; until then
// (and in tests) one kept here. Null restores that one.
void SetScriptFunctionGallery(PictureGallery* gallery);
PictureGallery& ScriptFunctionGallery();

// ScGetPictureGroupCount, ScGetPicturePartCountInGroup, ScGetPictureAlreadyCountInGroup,
// ScGetPictureFlagName, ScGetPictureFileName, ScGetPictureAlreadyFileName,
// ScGetPictureThumbFileName (arguments read from the first).
extern const luaL_Reg kGalleryScriptFunctions[];
void RegisterGalleryScriptFunctions(lua_State* L);
