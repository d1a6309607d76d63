#include "script/picture_gallery.h"

#include "core/debug_output.h"
#include "script/flag_store.h"

namespace {
constexpr char kSeenPrefix[] = "S_PicShow_";
}

void PictureGallery::Build(const std::vector<std::string>& values) {
  groups_.clear();
  CgGroup current;
  int group = 0, index = 0, overall = 0;
  bool anyPicture = false, separator = false;
  for (const std::string& v : values) {
    if (v.find("/////") != std::string::npos) {
      if (anyPicture) separator = true;
      continue;
    }
    if (separator) {
      if (!current.empty()) groups_.push_back(std::move(current));
      current.clear();
      ++group;
      index = 0;
      separator = false;
    }
    CgEntry e;
    e.group = group;
    e.index = index++;
    e.overall = overall++;
    // Older saved data keep seen marks of 11-byte names; a longer name is kept whole (cut,
    // it would never match its own seen mark nor the picture shown) and reported so the
    // list's author hears of it.
    if (v.size() > kMaxNameBytes)
      DebugPrintf("scriptSettings.lua: picture name %s is longer than %zu bytes; kept whole\n", v.c_str(),
                  kMaxNameBytes);
    e.name = v;
    current.push_back(std::move(e));
    anyPicture = true;
  }
  if (!current.empty()) groups_.push_back(std::move(current));
}

bool PictureGallery::ReadList(lua_State* L, std::vector<std::string>& values) {
  values.clear();
  lua_getglobal(L, "g_EventCG_List");
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    return false;
  }
  // Table order, as the list is walked; for a list written as a sequence that is its
  // written order, and holes are passed over.
  lua_pushnil(L);
  while (lua_next(L, -2) != 0) {
    if (lua_isstring(L, -1)) {
      size_t len = 0;
      const char* s = lua_tolstring(L, -1, &len);  // the value only: the key stays as it is
      values.emplace_back(s, len);
    }
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
  return true;
}

void PictureGallery::UpdatePictureSeen(const ScriptFlags& flags) {
  for (CgGroup& g : groups_)
    for (CgEntry& e : g) e.seen = flags.GetFlagNum(kSeenPrefix + e.name) > 0.5 ? 1 : 0;
}

int PictureGallery::PartCount(int group) const {
  return group >= 0 && group < GroupCount() ? static_cast<int>(groups_[group].size()) : 0;
}

int PictureGallery::SeenCount(int group) const {
  if (group < 0 || group >= GroupCount()) return 0;
  int n = 0;
  for (const CgEntry& e : groups_[group]) n += e.seen ? 1 : 0;
  return n;
}

const CgEntry* PictureGallery::Entry(int group, int index) const {
  if (group < 0 || group >= GroupCount()) return nullptr;
  if (index < 0 || index >= static_cast<int>(groups_[group].size())) return nullptr;
  return &groups_[group][index];
}

std::string PictureGallery::GetPictureFlagName(int group, int index) const {
  const CgEntry* e = Entry(group, index);
  return e ? kSeenPrefix + e->name : std::string();
}

const CgEntry* PictureGallery::SeenEntry(int group, int n) const {
  if (group < 0 || group >= GroupCount() || n < 0) return nullptr;
  for (const CgEntry& e : groups_[group])
    if (e.seen && n-- == 0) return &e;
  return nullptr;
}

std::string PictureGallery::ThumbFileName(int group) const {
  if (group < 0 || group >= GroupCount()) return std::string();
  return groups_[group].front().name.substr(0, 4) + "_thumb.jpg";
}

bool PictureGallery::FindPicture(const std::string& fileName, int& group, int& index) const {
  std::string name = fileName.size() > 31 ? fileName.substr(fileName.size() - 32) : fileName;
  // A folder part would never equal a picture name, and the picture would then never be
  // marked seen: only the file's own name is compared.
  size_t slash = name.find_last_of("/\\");
  if (slash != std::string::npos) name.erase(0, slash + 1);
  size_t dot = name.find('.');
  if (dot != std::string::npos) name.resize(dot);
  for (const CgGroup& g : groups_)
    for (const CgEntry& e : g)
      if (e.name == name) {
        group = e.group;
        index = e.index;
        return true;
      }
  return false;
}

// Script functions --------------------------------------------------------------------------

namespace {

// The gallery of a script state that runs without the engine (tools and tests); the
// engine hands over its own as it starts.
PictureGallery g_fallbackGallery;
PictureGallery* g_gallery = &g_fallbackGallery;

int Int(lua_State* L, int at) { return static_cast<int>(luaL_checkinteger(L, at)); }

void PushText(lua_State* L, const std::string& s) { lua_pushlstring(L, s.data(), s.size()); }

int ScGetPictureGroupCount(lua_State* L) {
  lua_pushinteger(L, ScriptFunctionGallery().GroupCount());
  return 1;
}

int ScGetPicturePartCountInGroup(lua_State* L) {
  lua_pushinteger(L, ScriptFunctionGallery().PartCount(Int(L, 1)));
  return 1;
}

int ScGetPictureAlreadyCountInGroup(lua_State* L) {
  lua_pushinteger(L, ScriptFunctionGallery().SeenCount(Int(L, 1)));
  return 1;
}

int ScGetPictureFlagName(lua_State* L) {
  int group = Int(L, 1), index = Int(L, 2);
  PushText(L, ScriptFunctionGallery().GetPictureFlagName(group, index));
  return 1;
}

int ScGetPictureFileName(lua_State* L) {
  int group = Int(L, 1), index = Int(L, 2);
  const CgEntry* e = ScriptFunctionGallery().Entry(group, index);
  if (e)
    PushText(L, e->name + ".sldt");
  else
    lua_pushnil(L);
  return 1;
}

int ScGetPictureAlreadyFileName(lua_State* L) {
  int group = Int(L, 1), n = Int(L, 2);
  const CgEntry* e = ScriptFunctionGallery().SeenEntry(group, n);
  PushText(L, e ? e->name + ".sldt" : std::string());
  return 1;
}

int ScGetPictureThumbFileName(lua_State* L) {
  PushText(L, ScriptFunctionGallery().ThumbFileName(Int(L, 1)));
  return 1;
}

}  // namespace

void SetScriptFunctionGallery(PictureGallery* gallery) { g_gallery = gallery ? gallery : &g_fallbackGallery; }
PictureGallery& ScriptFunctionGallery() { return *g_gallery; }

const luaL_Reg kGalleryScriptFunctions[] = {
    {"ScGetPictureGroupCount", ScGetPictureGroupCount},
    {"ScGetPicturePartCountInGroup", ScGetPicturePartCountInGroup},
    {"ScGetPictureAlreadyCountInGroup", ScGetPictureAlreadyCountInGroup},
    {"ScGetPictureFlagName", ScGetPictureFlagName},
    {"ScGetPictureFileName", ScGetPictureFileName},
    {"ScGetPictureAlreadyFileName", ScGetPictureAlreadyFileName},
    {"ScGetPictureThumbFileName", ScGetPictureThumbFileName},
    {nullptr, nullptr},
};

void RegisterGalleryScriptFunctions(lua_State* L) {
  for (const luaL_Reg* r = kGalleryScriptFunctions; r->name; ++r) lua_register(L, r->name, r->func);
}
