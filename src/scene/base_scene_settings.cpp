// The script settings a run loads once, at its first scene start.
#include <string>
#include <vector>

#include "scene/base_scene.h"
#include "core/lua_state.h"
#include "core/package_index.h"  // RunLuaFile
#include "core/stand_chara_offsets.h"
#include "core/text_helpers.h"
#include "scene/picture_tables.h"
#include "core/globals.h"
#include "audio/sound_player.h"
#include "script/event_main.h"

namespace {

// The stand characters' expression offsets and the parts of composed event pictures,
// from scriptSettings.lua: the pictures need them before any script shows one. A file
// that is missing or fails leaves both tables empty.
void LoadPictureTables() {
  std::vector<int> offsets;
  std::vector<std::string> parts;
  if (lua_State* L = NewDataLuaState()) {
    if (RunLuaFile(L, "scriptSettings.lua") == 0) {
      lua_getglobal(L, "g_CharaDiffPos");
      if (lua_istable(L, -1))
        for (int i = 1; !(lua_rawgeti(L, -1, i), lua_isnil(L, -1)); ++i) {
          offsets.push_back(lua_isnumber(L, -1) ? TruncToIntRange(lua_tonumber(L, -1)) : 0);
          lua_pop(L, 1);
        }
      lua_settop(L, 0);
      lua_getglobal(L, "g_EventDiffData");
      if (lua_istable(L, -1))
        for (int i = 1; !(lua_rawgeti(L, -1, i), lua_isnil(L, -1)); ++i) {
          // Numbers read as their text, as every value is taken as text; anything else
          // has no text and is left out.
          size_t n = 0;
          if (const char* t = lua_isstring(L, -1) ? lua_tolstring(L, -1, &n) : nullptr) parts.emplace_back(t, n);
          lua_pop(L, 1);
        }
      lua_settop(L, 0);
    }
    lua_close(L);
  }
  FillCharaDiffPosTable(offsets);
  FillEventDiffMap(parts);
}

}  // namespace

// Stand-in until the script-settings loader exists. The loader also runs
// "scriptSettings.lua" and "skillSettings.lua" for the skip and auto switches, the voice
// range, the stand-character offsets and the skills; for now it reads the stand
// characters' offsets and the event-picture parts, and then the player's settings: the
// system data, the defaults a first start lacks, and every setting applied once.
void C_BaseScene::LoadScriptSettings() {
  if (g_ScriptSettingsLoaded) return;
  LoadPictureTables();
  ApplyUserSettings();
}
