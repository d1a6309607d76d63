// The script settings a run loads once, at its first scene start: the designers' Lua
// files for the reading modes, the voice range, the picture tables, the skills and the
// party; the player's own settings follow (base_scene_user_settings.cpp).
#include <algorithm>
#include <string>
#include <vector>

#include "scene/base_scene.h"
#include "core/debug_output.h"
#include "core/lua_state.h"
#include "core/package_index.h"  // RunLuaFile
#include "core/stand_chara_offsets.h"
#include "core/text_helpers.h"
#include "save/ally_status.h"
#include "save/lua_flat_values.h"
#include "save/skill_table.h"
#include "scene/picture_tables.h"
#include "core/globals.h"
#include "platform/text.h"
#include "audio/sound_player.h"
#include "script/event_main.h"

namespace {

// The voice channels are effect slots [first, end), and the ordinary effects start at
// first + end; a range past the 30 slots would send the volume and stop loops of the
// sound player beyond its slots, so both ends are kept inside them.
void ApplyVoiceRange(int first, int end) {
  if (!g_SoundPlayer) return;
  first = std::clamp(first, 0, kSeSlotCount);
  end = std::clamp(end, first, kSeSlotCount);
  g_SoundPlayer->SetVoiceRange(first, end);
}

bool GlobalIsTrue(lua_State* L, const char* name) {
  lua_getglobal(L, name);
  const bool on = lua_toboolean(L, -1) != 0;
  lua_pop(L, 1);
  return on;
}

// A missing or non-numeric key reads 0.
int GlobalInt(lua_State* L, const char* name) {
  lua_getglobal(L, name);
  const int v = lua_isnumber(L, -1) ? TruncToIntRange(lua_tonumber(L, -1)) : 0;
  lua_pop(L, 1);
  return v;
}

// The stand characters' expression offsets and the parts of composed event pictures:
// the pictures need them before any script shows one. A file that is missing or fails
// leaves both tables empty.
void LoadPictureTables(lua_State* L) {
  std::vector<int> offsets;
  for (const LuaFlatValue& v : ReadFlatGlobal(L, "g_CharaDiffPos")) offsets.push_back(v.Int());
  FillCharaDiffPosTable(offsets);
  // Every value is taken as its text (a number as Lua writes it); anything else has no
  // text and is left out.
  std::vector<std::string> parts;
  for (const LuaFlatValue& v : ReadFlatGlobal(L, "g_EventDiffData"))
    if (v.hasText) parts.push_back(v.text);
  FillEventDiffMap(parts);
}

}  // namespace

// Once a run, at the first scene start: the adventure's reading modes, the sound
// player's voice range, the picture tables, the skill tables and the party from the
// designers' Lua files; then every user setting a first start lacks, from the scene's
// defaults, so a game without system data starts at full volume and middle speed
// instead of silent and slow; and the settings applied to the scene and the sound.
void C_BaseScene::LoadScriptSettings() {
  if (g_ScriptSettingsLoaded) return;
  if (lua_State* L = NewDataLuaState()) {
    RunLuaFile(L, "scriptSettings.lua");
    skipMode = GlobalIsTrue(L, "g_Scr_IsSkipMode") ? 1 : 0;
    skipWaitTime = GlobalIsTrue(L, "g_Scr_IsSkipWaitTime") ? 1 : 0;
    autoMode = GlobalIsTrue(L, "g_Scr_IsAutoMode") ? 1 : 0;
    autoTimes[0] = GlobalInt(L, "g_Scr_AutoModeTime_FAST");
    autoTimes[1] = GlobalInt(L, "g_Scr_AutoModeTime_MID");
    autoTimes[2] = GlobalInt(L, "g_Scr_AutoModeTime_SLOW");
    autoTimeType = GlobalInt(L, "g_Scr_IsAutoModeTimeType");
    ApplyVoiceRange(GlobalInt(L, "g_Scr_SoundBufFirst"), GlobalInt(L, "g_Scr_SoundBufEnd"));
    lua_getglobal(L, "g_Scr_SlipDamageTime");
    if (lua_isnumber(L, -1)) slipDamageTime = TruncToIntRange(lua_tonumber(L, -1));
    lua_settop(L, 0);
    LoadPictureTables(L);

    RunLuaFile(L, "skillSettings.lua");
    ReadSkillTables(L);
    RunLuaFile(L, "skillEffect.lua");
    const int effects = ReadSkillEffects(L);
    if (effects != g_SkillCount + g_SpecialCount) {
      // A skill without an effect entry simply has none; the designer is told, the game
      // goes on. The debug output carries the system's own code page.
      static const std::string kMismatch =
          sys::Utf8ToCp932("スキルの設定数とスキル用エフェクトの設定数が合わない").value_or("skill and effect counts differ");
      DebugPrintf("%s\n  %d/%d\n", kMismatch.c_str(), effects, g_SkillCount + g_SpecialCount);
    }
    // The specials of the member files are numbered after the ordinary skills just read.
    InitAllyStatus();
    // An index outside the three waits keeps the wait the scene has.
    if (autoTimeType >= 0 && autoTimeType < 3) autoWait = autoTimes[autoTimeType];
    eventFields.autoCountdown = -1;
    lua_close(L);
  }

  ApplyUserSettings();
}
