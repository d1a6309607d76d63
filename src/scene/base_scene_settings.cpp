// The player's settings as the scenes load and set them. Every setting is a system
// variable ("S_..."), so it is saved with the system data and survives the run; the scene
// and the sound player hold the working copies the game runs with.
//
// Stand-ins until the save data and settings code exists: these keep the behaviour the
// title and adventure scenes rely on now (the loads at the adventure's start, the volume
// sets of the settings screen), and the settings code takes them over when it lands.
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

constexpr int kFirstStartVolume = 100;
constexpr int kVoiceChannelsWithSetting = 12;

std::string VoiceVolumeName(int channel) { return "S_Volume_Voice_" + std::to_string(channel); }

bool IsEffectSlot(int slot) { return slot >= 0 && slot < kSeSlotCount; }

// The first effect slot of the ordinary sound effects (after the voice channels).
int FirstOrdinarySlot(const C_SoundPlayer& p) {
  int first = p.m_VoiceFirst + p.m_VoiceEnd;
  return first < 0 ? 0 : first;  // a range not set yet leaves every slot ordinary
}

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
// range, the stand-character offsets and the skills; for now it only creates the user
// settings a first start lacks, from the scene's defaults, so a game without system data
// starts at full volume and middle speed instead of silent and slow; and it reads the
// stand characters' offsets and the event-picture parts.
void C_BaseScene::LoadScriptSettings() {
  if (g_ScriptSettingsLoaded) return;
  LoadPictureTables();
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
  num("S_Volume_SE", kFirstStartVolume);
  for (int c = 0; c < kVoiceChannelsWithSetting; ++c) num(VoiceVolumeName(c), kFirstStartVolume);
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
