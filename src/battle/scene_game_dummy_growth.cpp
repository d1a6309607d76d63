// Growth in battle and the battle's options. The party's records and the battle's display
// options live in the script variables between battles (the event variables go into the
// game slots, the "S_3D_" volumes into the system data), so the battle reads them at its
// start and writes them back at its end: the variables are the only copy in between.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "battle/battle_status.h"
#include "battle/scene_game_dummy.h"
#include "chara3d/ziki_pty.h"
#include "core/globals.h"
#include "core/text_helpers.h"
#include "gfx2d/window_layer.h"
#include "save/ally_status.h"
#include "save/skill_table.h"
#include "save/status_page.h"
#include "script/window_functions.h"

std::vector<int32_t> g_SavedChannelVolumes;

namespace {

// A place variable at or below this leaves its window or panel where the start put it.
constexpr double kNoPlace = -9999.9;
// The battle plays its effects on channels 0..13 and its voices on 14..19.
constexpr int kEffectChannels = 14, kChannelCount = 20;

std::string Indexed(const char* name, int i) { return std::string(name) + "[" + std::to_string(i) + "]"; }

std::string LearnVar(int ally, size_t entry) {
  return "E_SKL_Able_Cha" + std::to_string(ally) + "_Learn[" + std::to_string(entry) + "]";
}

bool IsOn(const std::string& text) { return !text.empty() && text[0] == 't'; }

uint8_t Percent(double v) {
  const int p = TruncToIntRange(v);
  return static_cast<uint8_t>(p < 0 ? 0 : p > 100 ? 100 : p);
}

// The option variables in their order, with the scene's value of each.
struct OptionWriter {
  ScriptFlags& f;
  bool createOnly;
  void Text(const char* name, uint8_t on) const {
    const char* t = on == 1 ? "t" : "f";
    if (createOnly) f.SetEventFlagStrNotExist(name, t);
    else f.SetEventFlagStr(name, t);
  }
  void Number(const char* name, double v) const {
    if (createOnly) f.SetEventFlagNumNotExist(name, v);
    else f.SetEventFlagNum(name, v);
  }
  void System(const char* name, double v) const {
    if (createOnly) f.SetSystemFlagNumNotExist(name, v);
    else f.SetSystemFlagNum(name, v);
  }
  // A place in design pixels, so that it comes back the same at any layout scale. A
  // window the battle does not have is written as no place: read as 0, it would move the
  // window of a later battle to the screen centre.
  void Place(const char* xName, const char* yName, C_BaseLayer* layer) const {
    const float scale = g_LayoutScale > 0 ? g_LayoutScale : 1.0f;
    Number(xName, layer ? layer->GetLeft(0) / scale : kNoPlace);
    Number(yName, layer ? layer->GetTop(0) / scale : kNoPlace);
  }
};

void MoveToPlace(ScriptFlags& f, const char* xName, const char* yName, C_BaseLayer* layer) {
  const double x = f.GetEventFlagNum(xName), y = f.GetEventFlagNum(yName);
  if (!layer || x <= kNoPlace || y <= kNoPlace) return;
  layer->SetLeft(static_cast<float>(x));
  layer->SetTop(static_cast<float>(y));
}

}  // namespace

// ---- growth ----

int C_SceneGame_Dummy::AddExp(int ally, int exp) {
  if (!IsAllyNumber(ally)) return 0;
  CharaStatus& s = g_AllyStatus[ally];
  if (s.level >= kMaxAllyLevel) return 0;
  // A member who stays at home, and one who sat the battle out, earns a share; a missing
  // share variable reads 0.
  const ScriptFlags* f = engine ? &engine->flags : nullptr;
  if (!s.isExist) exp = TruncToIntRange(exp * (f ? f->GetTempFlagNum("T_DEF_EXPADJ_NOTEXIST") : 0.0));
  if (!s.inBattle) exp = TruncToIntRange(exp * (f ? f->GetTempFlagNum("T_DEF_EXPADJ_NOTBATTLE") : 0.0));
  if (exp <= 0) return 0;
  s.nowExp = TruncToIntRange(static_cast<double>(s.nowExp) - exp);
  int count = 0;
  // Every level-up raises the level, so the top level ends the loop; the bound holds it
  // for records that start far below the first level.
  while (s.nowExp <= 0 && count < 64) {
    const int overshoot = TruncToIntRange(-static_cast<double>(s.nowExp));
    LevelUp(ally);
    ++count;
    if (s.level >= kMaxAllyLevel) {
      s.nowExp = s.maxExp = 0;
      break;
    }
    if (overshoot == 0) break;
    s.nowExp = TruncToIntRange(static_cast<double>(s.nowExp) - overshoot);
  }
  return count;
}

void C_SceneGame_Dummy::LevelUp(int ally) { AllyLevelUp(ally); }

void C_SceneGame_Dummy::LearnSkills(int ally) {
  if (!IsAllyNumber(ally)) return;
  const int level = g_AllyStatus[ally].level;
  std::vector<std::string> learned;
  for (AllySkillEntry& e : g_AllySkills[ally]) {
    if (e.skill >= g_SkillCount) break;  // the specials that follow are not learned by level
    if (e.learned || e.requiredLevel <= 0 || e.requiredLevel > level) continue;
    e.learned = 1;
    learned.push_back(SkillNameOf(e.skill));
  }
  // The result screen lists them by the member's party slot.
  int slot = 0;
  for (int s = 1; s < kPartyPoolSize && partyPool && !slot; ++s)
    if (partyPool[s].kind == ally) slot = s;
  if (!slot || !engine) return;
  const int k = slot - 1;
  char name[64];
  std::snprintf(name, sizeof name, "T_LearnSkillCountChara_%d", k);
  engine->flags.SetTempFlagNum(name, static_cast<double>(learned.size()));
  for (size_t j = 0; j < learned.size(); ++j) {
    std::snprintf(name, sizeof name, "T_LearnSkillName_%d_%zu", k, j);
    engine->flags.SetTempFlagStr(name, learned[j]);
  }
}

// ---- the party's records ----

void C_SceneGame_Dummy::LoadAllyStatus() {
  if (!engine || !g_AllyStatus || !engine->flags.IsFlagExist("E_S_Ally_level[0]")) return;
  const ScriptFlags& f = engine->flags;
  for (int i = 0; i < kAllyCount; ++i) {
    CharaStatus& s = g_AllyStatus[i];
    auto num = [&](const char* name) { return f.GetEventFlagNum(Indexed(name, i)); };
    auto integer = [&](const char* name) { return TruncToIntRange(num(name)); };
    auto real = [&](const char* name) { return static_cast<float>(num(name)); };
    s.level = integer("E_S_Ally_level");
    s.nowExp = integer("E_S_Ally_nowExp");
    s.maxExp = integer("E_S_Ally_maxExp");
    s.nowHP = integer("E_S_Ally_nowHP");
    s.maxHP = integer("E_S_Ally_maxHP");
    s.nowMP = integer("E_S_Ally_nowMP");
    s.maxMP = integer("E_S_Ally_maxMP");
    s.bPower = real("E_S_Ally_bPower");
    s.bDefense = real("E_S_Ally_bDefense");
    s.bQuickness = real("E_S_Ally_bQuickness");
    s.bSplit = real("E_S_Ally_bSplit");
    s.bSpeed = real("E_S_Ally_bSpeed");
    s.bEnFire = integer("E_S_Ally_bEnFire");
    s.bEnIce = integer("E_S_Ally_bEnIce");
    s.bEnGrv = integer("E_S_Ally_bEnGrv");
    s.bEnHard = integer("E_S_Ally_bEnHard");
    s.bEnSeal = integer("E_S_Ally_bEnSeal");
    s.bEnLess = integer("E_S_Ally_bEnLess");
    s.bEnStop = integer("E_S_Ally_bEnStop");
    s.scut01 = static_cast<int16_t>(integer("E_S_Ally_scut01"));
    s.scut02 = static_cast<int16_t>(integer("E_S_Ally_scut02"));
    s.scut03 = static_cast<int16_t>(integer("E_S_Ally_scut03"));
    s.actionPat = static_cast<int8_t>(integer("E_S_Ally_actionPat"));
    s.isExist = num("E_S_Ally_isExist") > 0 ? 1 : 0;
    s.feel = integer("E_S_Ally_Feel");
    std::vector<AllySkillEntry>& list = g_AllySkills[i];
    for (size_t n = 0; n < list.size(); ++n) list[n].learned = f.GetEventFlagNum(LearnVar(i, n)) > 0 ? 1 : 0;
  }
}

// ---- options ----

void C_SceneGame_Dummy::SaveOptions(int flag) {
  if (engine) {
    const OptionWriter w{engine->flags, flag == 0};
    w.Text("E_3D_ShowEffect", showEffects);
    w.Text("E_3D_ShowMiniMap", showMiniMap);
    w.Place("E_3D_MiniMap_X", "E_3D_MiniMap_Y", FindWindow("PLN", miniMapWinNo));
    w.Text("E_3D_ShowPTS", showPts);
    w.Place("E_3D_PTS_X", "E_3D_PTS_Y", FindWindow("PLN", traceWinNo));
    w.Number("E_3D_PTS_TARGET_NO", focusUnit ? focusUnit->kind : 0);
    w.Text("E_3D_ShowStatus", showStatus);
    w.Text("E_3D_ShowGauge", showGauge);
    w.Text("E_3D_ShowSpecialBtn", showSpecialButtons);
    w.Text("E_3D_ShowSkillBtn", showSkillButtons);
    w.Place("E_3D_Status_0_X", "E_3D_Status_0_Y", statusPanels[0]);
    w.Place("E_3D_Status_1_X", "E_3D_Status_1_Y", statusPanels[1]);
    w.Place("E_3D_Status_2_X", "E_3D_Status_2_Y", statusPanels[2]);
    w.Place("E_3D_Status_S_X", "E_3D_Status_S_Y", statusPanels[3]);
    w.System("S_3D_Volume_BGM", bgmVolume);
    w.System("S_3D_Volume_SE", seVolume);
    w.System("S_3D_Volume_VOICE", voiceVolume);
    for (int i = 0; i < kAllyCount; ++i) ExportAllyVariables(engine->flags, i, false);
  }
  // The adventure gets its own volumes back (and its settings the values they had).
  for (size_t c = 0; c < g_SavedChannelVolumes.size(); ++c)
    SetVoiceVolume(static_cast<int>(c), g_SavedChannelVolumes[c]);
  g_SavedChannelVolumes.clear();
}

void C_SceneGame_Dummy::LoadOptions() {
  if (!engine) {
    if (!focusUnit) focusUnit = PartyUnit(1);
    return;
  }
  ScriptFlags& f = engine->flags;
  showEffects = IsOn(f.GetEventFlagStr("E_3D_ShowEffect")) ? 1 : 0;
  SetShowMiniMap(IsOn(f.GetEventFlagStr("E_3D_ShowMiniMap")) ? 1 : 0);
  MoveToPlace(f, "E_3D_MiniMap_X", "E_3D_MiniMap_Y", FindWindow("PLN", miniMapWinNo));
  SetShowPts(IsOn(f.GetEventFlagStr("E_3D_ShowPTS")) ? 1 : 0);
  MoveToPlace(f, "E_3D_PTS_X", "E_3D_PTS_Y", FindWindow("PLN", traceWinNo));

  int n = TruncToIntRange(f.GetEventFlagNum("E_3D_PTS_TARGET_NO"));
  if (n < 0 || n > 9) n = 0;
  focusUnit = nullptr;
  if (partyMembers.size() > 1)
    for (C_BaseChara* u : partyMembers)
      if (u && u->kind == n) {
        focusUnit = u;
        break;
      }
  if (!focusUnit) focusUnit = PartyUnit(1);

  // Held to 0..100: a wild value in the system data must not wrap round in a byte.
  bgmVolume = Percent(f.GetSystemFlagNum("S_3D_Volume_BGM"));
  seVolume = Percent(f.GetSystemFlagNum("S_3D_Volume_SE"));
  voiceVolume = Percent(f.GetSystemFlagNum("S_3D_Volume_VOICE"));
  g_SavedChannelVolumes.clear();
  for (int c = 0; c < kChannelCount; ++c) {
    g_SavedChannelVolumes.push_back(LoadVoiceVolume(c));
    SetVoiceVolume(c, c < kEffectChannels ? seVolume : voiceVolume);
  }

  SetShowStatus(IsOn(f.GetEventFlagStr("E_3D_ShowStatus")) ? 1 : 0);
  SetShowGauge(IsOn(f.GetEventFlagStr("E_3D_ShowGauge")) ? 1 : 0);
  SetShowSpecialButtons(IsOn(f.GetEventFlagStr("E_3D_ShowSpecialBtn")) ? 1 : 0);
  SetShowSkillButtons(IsOn(f.GetEventFlagStr("E_3D_ShowSkillBtn")) ? 1 : 0);
  MoveToPlace(f, "E_3D_Status_0_X", "E_3D_Status_0_Y", statusPanels[0]);
  MoveToPlace(f, "E_3D_Status_1_X", "E_3D_Status_1_Y", statusPanels[1]);
  MoveToPlace(f, "E_3D_Status_2_X", "E_3D_Status_2_Y", statusPanels[2]);
  MoveToPlace(f, "E_3D_Status_S_X", "E_3D_Status_S_Y", statusPanels[3]);
}
