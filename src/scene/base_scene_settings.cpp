// The player's settings as the scenes load and set them. Every setting is a system
// variable ("S_..."), so it is saved with the system data and survives the run; the scene
// and the sound player hold the working copies the game runs with.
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

constexpr int kFirstStartVolume = 100;
constexpr int kVoiceChannelsWithSetting = 12;

std::string VoiceVolumeName(int channel) { return "S_Volume_Voice_" + std::to_string(channel); }

bool IsEffectSlot(int slot) { return slot >= 0 && slot < kSeSlotCount; }

// The first effect slot of the ordinary sound effects (after the voice channels).
int FirstOrdinarySlot(const C_SoundPlayer& p) {
  int first = p.m_VoiceFirst + p.m_VoiceEnd;
  return first < 0 ? 0 : first;  // a range not set yet leaves every slot ordinary
}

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

  C_EventMain* e = engine;
  if (!e) return;
  auto num = [e](const std::string& name, double v) {
    if (!e->flags.IsFlagExist(name)) e->flags.SetSystemFlagNum(name, v);
  };
  auto onOff = [e](const char* name, uint8_t on) {
    if (!e->flags.IsFlagExist(name)) e->flags.SetSystemFlagStr(name, on ? "t" : "f");
  };
  if (!g_FullScreenAllowed) windowed = 1;
  onOff("S_IsSkipOnlyAlready", skipOnlyAlready);
  num("S_MessageSpeed", messageSpeed);
  num("S_MessageAutoSpeed", autoSpeed);
  onOff("S_IsSkipEffect", skipEffect);
  onOff("S_IsSkipVoice", skipVoice);
  onOff("S_IsShake", shake);
  onOff("S_IsWindowScreen", windowed);
  num("S_Volume_BGM", kFirstStartVolume);
  LoadBgmVolume();
  if (g_SoundPlayer) g_SoundPlayer->SetBgmVolume(g_CurrentBgmSlot, -1);
  num("S_Volume_SE", kFirstStartVolume);
  LoadSeVolume();
  if (g_SoundPlayer) g_SoundPlayer->ApplySeVolumes();
  for (int c = 0; c < kVoiceChannelsWithSetting; ++c) {
    num(VoiceVolumeName(c), kFirstStartVolume);
    LoadVoiceVolume(c);
    if (g_SoundPlayer) g_SoundPlayer->SetSeVolume(c, -1);
  }
  LoadSkipOnlyAlready();
  messageSpeed = static_cast<float>(e->GetFlagNum("S_MessageSpeed"));
  autoSpeed = static_cast<float>(e->GetFlagNum("S_MessageAutoSpeed"));
  LoadSkipEffect();
  LoadSkipVoice();
  LoadShake();
  // Windowed unless the setting is "f", as the load reads it: an unknown value never
  // switches to full screen.
  LoadWindowScreen();
  e->gallery.UpdatePictureSeen(e->flags);
}

// An on/off setting is on only when it reads exactly "t".
uint8_t C_BaseScene::LoadOnOff(const char* name, uint8_t& field) {
  field = engine && engine->GetFlagStr(name) == "t" ? 1 : 0;
  return field;
}

uint8_t C_BaseScene::LoadSkipOnlyAlready() { return LoadOnOff("S_IsSkipOnlyAlready", skipOnlyAlready); }
uint8_t C_BaseScene::LoadSkipEffect() { return LoadOnOff("S_IsSkipEffect", skipEffect); }
uint8_t C_BaseScene::LoadSkipVoice() { return LoadOnOff("S_IsSkipVoice", skipVoice); }
uint8_t C_BaseScene::LoadShake() { return LoadOnOff("S_IsShake", shake); }

// Windowed unless the setting says "f": an unknown or missing value never drops the
// player into full screen.
uint8_t C_BaseScene::LoadWindowScreen() {
  windowed = engine && engine->GetFlagStr("S_IsWindowScreen") == "f" ? 0 : 1;
  return windowed;
}

int C_BaseScene::LoadBgmVolume() {
  const int v = engine ? TruncToIntRange(engine->GetFlagNum("S_Volume_BGM")) : 0;
  if (g_SoundPlayer)
    for (int slot = 0; slot < kBgmSlotCount; ++slot) g_SoundPlayer->BgmVolume(slot).master = v;
  return v;
}

int C_BaseScene::LoadSeVolume() {
  const int v = engine ? TruncToIntRange(engine->GetFlagNum("S_Volume_SE")) : 0;
  if (!g_SoundPlayer) return v;
  const int first = FirstOrdinarySlot(*g_SoundPlayer);
  // With no ordinary slot left there is nothing to store the value in.
  if (first >= kSeSlotCount) return v;
  for (int slot = first; slot < kSeSlotCount; ++slot) g_SoundPlayer->SeVolume(slot).master = v;
  return g_SoundPlayer->SeVolume(first).master;
}

int C_BaseScene::LoadVoiceVolume(int channel) {
  const int v = engine ? TruncToIntRange(engine->GetFlagNum(VoiceVolumeName(channel))) : 0;
  if (g_SoundPlayer && IsEffectSlot(channel)) g_SoundPlayer->SeVolume(channel).master = v;
  return v;
}

// A value equal to the stored one changes nothing, so the settings screen may repeat it
// every frame.
void C_BaseScene::SetBgmVolume(int volume) {
  if (g_SoundPlayer) {
    if (g_SoundPlayer->BgmVolume(0).master == volume) return;
    for (int slot = 0; slot < kBgmSlotCount; ++slot) g_SoundPlayer->BgmVolume(slot).master = volume;
    g_SoundPlayer->SetBgmVolume(g_CurrentBgmSlot, -1);
  }
  if (engine) engine->flags.SetSystemFlagNum("S_Volume_BGM", volume);
}

void C_BaseScene::SetVoiceVolume(int channel, int volume) {
  if (g_SoundPlayer && IsEffectSlot(channel)) {
    if (g_SoundPlayer->SeVolume(channel).master == volume) return;
    g_SoundPlayer->SeVolume(channel).master = volume;
    g_SoundPlayer->SetSeVolume(channel, -1);
  }
  if (engine) engine->flags.SetSystemFlagNum(VoiceVolumeName(channel), volume);
}
