#include "save/ally_status.h"

#include <cstdio>
#include <string>

#include "core/lua_state.h"
#include "core/package_index.h"  // RunLuaFile
#include "core/random_source.h"
#include "core/text_helpers.h"
#include "save/lua_flat_values.h"
#include "save/skill_table.h"
#include "script/event_main.h"

CharaStatus* g_AllyStatus = nullptr;
CharaGrowth* g_AllyGrowth = nullptr;
std::vector<AllySkillEntry> g_AllySkills[kAllyCount];

namespace {

constexpr int kEquipmentBonus = 33;
constexpr int kFirstResistanceItem = 162;  // three items a resistance, fire first
constexpr int kLastResistanceItem = 182;

std::string Indexed(const char* name, int ally) { return std::string(name) + "[" + std::to_string(ally) + "]"; }
std::string SkillVar(const char* suffix, int ally) {
  return "E_SKL_Able_Cha" + std::to_string(ally) + suffix;
}

float ToF(double v) { return static_cast<float>(v); }

void ReadMember(lua_State* L, CharaStatus& s, CharaGrowth& g) {
  static const char* const kStatus[] = {"g_ChaInit_Level",   "g_ChaInit_Exp",   "g_ChaInit_MaxLife",
                                        "g_ChaInit_MaxMP",   "g_ChaInit_Power", "g_ChaInit_Defense",
                                        "g_ChaInit_Quickness", "g_ChaInit_Speed"};
  double v[12] = {};
  if (ReadNumberGroup(L, kStatus, 8, v)) {
    s.level = TruncToIntRange(v[0]);
    s.nowExp = s.maxExp = TruncToIntRange(v[1]);
    s.nowHP = s.maxHP = TruncToIntRange(v[2]);
    s.nowMP = s.maxMP = TruncToIntRange(v[3]);
    s.bPower = ToF(v[4]);
    s.bDefense = ToF(v[5]);
    s.bQuickness = ToF(v[6]);
    s.bSpeed = ToF(v[7]);
  }
  static const char* const kSpirit[] = {"g_ChaInit_Spilit"};
  if (ReadNumberGroup(L, kSpirit, 1, v)) s.bSplit = ToF(v[0]);
  static const char* const kGrowth[] = {
      "g_ChaInit_Exp_Add_Min",       "g_ChaInit_Exp_Add_Max",       "g_ChaInit_MaxLife_Add_Min",
      "g_ChaInit_MaxLife_Add_Max",   "g_ChaInit_Power_Add_Min",     "g_ChaInit_Power_Add_Max",
      "g_ChaInit_Defense_Add_Min",   "g_ChaInit_Defense_Add_Max",   "g_ChaInit_Quickness_Add_Min",
      "g_ChaInit_Quickness_Add_Max", "g_ChaInit_Speed_Add_Min",     "g_ChaInit_Speed_Add_Max"};
  if (ReadNumberGroup(L, kGrowth, 12, v)) {
    g.expAddMin = LuaNumberTo16(v[0]);
    g.expAddMax = LuaNumberTo16(v[1]);
    g.lifeAddMin = LuaNumberTo16(v[2]);
    g.lifeAddMax = LuaNumberTo16(v[3]);
    g.powerAddMin = ToF(v[4]);
    g.powerAddMax = ToF(v[5]);
    g.defenseAddMin = ToF(v[6]);
    g.defenseAddMax = ToF(v[7]);
    g.quicknessAddMin = ToF(v[8]);
    g.quicknessAddMax = ToF(v[9]);
    g.speedAddMin = ToF(v[10]);
    g.speedAddMax = ToF(v[11]);
  }
  static const char* const kSpiritGrowth[] = {"g_ChaInit_Spilit_Add_Min", "g_ChaInit_Spilit_Add_Max"};
  if (ReadNumberGroup(L, kSpiritGrowth, 2, v)) {
    g.spilitAddMin = ToF(v[0]);
    g.spilitAddMax = ToF(v[1]);
  }
}

// The member's skill list: ordinary skills as (number, learned, required level), then the
// specials as (number counted from 0, learned). A group the table ends inside is left out.
void ReadSkillList(lua_State* L, std::vector<AllySkillEntry>& list) {
  list.clear();
  const std::vector<LuaFlatValue> skills = ReadFlatGlobal(L, "g_UsableSkillNo");
  for (size_t i = 0; i + 3 <= skills.size(); i += 3)
    list.push_back({skills[i].Int(), skills[i + 2].Int(), static_cast<uint8_t>(skills[i + 1].Num() != 0.0)});
  const std::vector<LuaFlatValue> specials = ReadFlatGlobal(L, "g_UsableSpecialNo");
  for (size_t i = 0; i + 2 <= specials.size(); i += 2) {
    // Specials are never learned by level: their required level is not read.
    const long long number = static_cast<long long>(specials[i].Int()) + g_SkillCount;
    list.push_back({TruncToIntRange(static_cast<double>(number)), 0, static_cast<uint8_t>(specials[i + 1].Num() != 0.0)});
  }
}

void WriteStatus(ScriptFlags& f, int n, const CharaStatus& s) {
  f.SetEventFlagNum(Indexed("E_S_Ally_level", n), s.level);
  f.SetEventFlagNum(Indexed("E_S_Ally_nowExp", n), s.nowExp);
  f.SetEventFlagNum(Indexed("E_S_Ally_maxExp", n), s.maxExp);
  f.SetEventFlagNum(Indexed("E_S_Ally_nowHP", n), s.nowHP);
  f.SetEventFlagNum(Indexed("E_S_Ally_maxHP", n), s.maxHP);
  f.SetEventFlagNum(Indexed("E_S_Ally_nowMP", n), s.nowMP);
  f.SetEventFlagNum(Indexed("E_S_Ally_maxMP", n), s.maxMP);
  f.SetEventFlagNum(Indexed("E_S_Ally_bPower", n), s.bPower);
  f.SetEventFlagNum(Indexed("E_S_Ally_bDefense", n), s.bDefense);
  f.SetEventFlagNum(Indexed("E_S_Ally_bQuickness", n), s.bQuickness);
  f.SetEventFlagNum(Indexed("E_S_Ally_bSplit", n), s.bSplit);
  f.SetEventFlagNum(Indexed("E_S_Ally_bSpeed", n), s.bSpeed);
}

void WriteResistances(ScriptFlags& f, int n, const CharaStatus& s) {
  f.SetEventFlagNum(Indexed("E_S_Ally_bEnFire", n), s.bEnFire);
  f.SetEventFlagNum(Indexed("E_S_Ally_bEnIce", n), s.bEnIce);
  f.SetEventFlagNum(Indexed("E_S_Ally_bEnGrv", n), s.bEnGrv);
  f.SetEventFlagNum(Indexed("E_S_Ally_bEnHard", n), s.bEnHard);
  f.SetEventFlagNum(Indexed("E_S_Ally_bEnSeal", n), s.bEnSeal);
  f.SetEventFlagNum(Indexed("E_S_Ally_bEnLess", n), s.bEnLess);
  f.SetEventFlagNum(Indexed("E_S_Ally_bEnStop", n), s.bEnStop);
}

void WriteSkillList(ScriptFlags& f, int n, const std::vector<AllySkillEntry>& list) {
  const int count = static_cast<int>(list.size());
  f.SetEventFlagNum(SkillVar("_Cnt", n), count);
  f.CreateArrayFlagNum(SkillVar("_No", n), count, true, 0.0);
  f.CreateArrayFlagNum(SkillVar("_Learn", n), count, true, 0.0);
  for (int i = 0; i < count; ++i) {
    f.SetEventFlagNum(Indexed(SkillVar("_No", n).c_str(), i), list[i].skill);
    f.SetEventFlagNum(Indexed(SkillVar("_Learn", n).c_str(), i), list[i].learned ? 1.0 : 0.0);
  }
}

// A gain between a minimum and a maximum: the minimum when the maximum is not above it,
// else every value from the minimum to the maximum equally likely. RandRangeInt takes
// the upper bound first.
int IntGain(int16_t min, int16_t max) { return RandRangeInt(max, min); }
// The float gain spans one more than max - min, so it can pass the maximum by up to 1;
// the growth tables are tuned with that span.
float FloatGain(float min, float max) { return RandRangeF(min, max); }

int32_t* ResistanceOfItem(CharaStatus& s, int item) {
  int32_t* byGroup[] = {&s.bEnFire, &s.bEnIce, &s.bEnGrv, &s.bEnHard, &s.bEnSeal, &s.bEnLess, &s.bEnStop};
  if (item < kFirstResistanceItem || item > kLastResistanceItem) return nullptr;
  return byGroup[(item - kFirstResistanceItem) / 3];
}

}  // namespace

bool IsAllyNumber(int ally) { return g_AllyStatus && g_AllyGrowth && ally >= 0 && ally < kAllyCount; }

void InitAllyStatus(ScriptFlags* flags) {
  delete[] g_AllyStatus;
  delete[] g_AllyGrowth;
  g_AllyStatus = new CharaStatus[kAllyCount];
  g_AllyGrowth = new CharaGrowth[kAllyCount];
  for (int n = 0; n < kAllyCount; ++n) {
    CharaStatus& s = g_AllyStatus[n];
    CharaGrowth& g = g_AllyGrowth[n];
    g_AllySkills[n].clear();
    char file[32];
    std::snprintf(file, sizeof file, "charaInit_%04d.lua", n);
    // A member file that is missing or fails leaves every key missing: the member keeps
    // the defaults and an empty skill list.
    if (lua_State* L = NewDataLuaState()) {
      RunLuaFile(L, file);
      lua_settop(L, 0);
      ReadMember(L, s, g);
      ReadSkillList(L, g_AllySkills[n]);
      lua_close(L);
    }
    if (flags) {
      WriteStatus(*flags, n, s);
      WriteResistances(*flags, n, s);
      WriteSkillList(*flags, n, g_AllySkills[n]);
    }
  }
}

void InitAllyStatus() { InitAllyStatus(g_EventMain ? &g_EventMain->flags : nullptr); }

void FreeAllyTables() {
  delete[] g_AllyStatus;
  delete[] g_AllyGrowth;
  g_AllyStatus = nullptr;
  g_AllyGrowth = nullptr;
  for (auto& list : g_AllySkills) list.clear();
}

void AddStatGains(CharaStatus& s, const CharaGrowth& g) {
  s.bPower += FloatGain(g.powerAddMin, g.powerAddMax);
  s.bDefense += FloatGain(g.defenseAddMin, g.defenseAddMax);
  s.bQuickness += FloatGain(g.quicknessAddMin, g.quicknessAddMax);
  s.bSpeed += FloatGain(g.speedAddMin, g.speedAddMax);
  s.bSplit += FloatGain(g.spilitAddMin, g.spilitAddMax);
}

void CapLevelAndStats(CharaStatus& s) {
  if (s.level > kMaxAllyLevel) s.level = kMaxAllyLevel;
  // At the top level there is nothing left to earn.
  if (s.level == kMaxAllyLevel) s.nowExp = s.maxExp = 0;
  for (float* f : {&s.bPower, &s.bDefense, &s.bQuickness, &s.bSpeed, &s.bSplit})
    if (*f > kMaxAllyStat) *f = kMaxAllyStat;
}

void AllyLevelUp(int ally) {
  if (!IsAllyNumber(ally)) return;
  CharaStatus& s = g_AllyStatus[ally];
  const CharaGrowth& g = g_AllyGrowth[ally];
  // Held to the int range on the way: a member file may start a member anywhere.
  auto add = [](int32_t v, int gain) { return TruncToIntRange(static_cast<double>(v) + gain); };
  s.level = add(s.level, 1);
  s.maxHP = add(s.maxHP, IntGain(g.lifeAddMin, g.lifeAddMax));
  s.maxMP = add(s.maxMP, IntGain(g.mpAddMin, g.mpAddMax));
  s.nowHP = s.maxHP;
  s.nowMP = s.maxMP;
  s.maxExp = add(s.maxExp, IntGain(g.expAddMin, g.expAddMax));
  s.nowExp = s.maxExp;
  AddStatGains(s, g);
  CapLevelAndStats(s);
  if (s.maxHP > kMaxAllyPoints) s.maxHP = kMaxAllyPoints;
  if (s.maxMP > kMaxAllyPoints) s.maxMP = kMaxAllyPoints;
  s.nowHP = s.maxHP;
  s.nowMP = s.maxMP;
}

void AllyLearnSkills(int ally) {
  if (!IsAllyNumber(ally)) return;
  const int level = g_AllyStatus[ally].level;
  for (AllySkillEntry& e : g_AllySkills[ally]) {
    if (e.skill >= g_SkillCount) break;  // the specials that follow are not learned by level
    if (!e.learned && e.requiredLevel > 0 && e.requiredLevel <= level) e.learned = 1;
  }
}

namespace {

// The first entry of the skill among the member's ordinary skills; null for a number
// outside the eleven lists, where a script's stray member number must touch nothing.
AllySkillEntry* OrdinarySkillEntry(int ally, int skill) {
  if (ally < 0 || ally >= kAllyCount) return nullptr;
  for (AllySkillEntry& e : g_AllySkills[ally]) {
    if (e.skill >= g_SkillCount) break;
    if (e.skill == skill) return &e;
  }
  return nullptr;
}

}  // namespace

bool IsLearnedSkill(int ally, int skill) {
  const AllySkillEntry* e = OrdinarySkillEntry(ally, skill);
  return e && e->learned == 1;
}

void SetSkillLearned(int ally, int skill) {
  if (AllySkillEntry* e = OrdinarySkillEntry(ally, skill)) e->learned = 1;
}

void ExportAllyVariables(ScriptFlags& f, int ally, bool resistancesOnly) {
  if (!IsAllyNumber(ally)) return;
  const CharaStatus& s = g_AllyStatus[ally];
  if (!resistancesOnly) {
    WriteStatus(f, ally, s);
    f.SetEventFlagNum(Indexed("E_S_Ally_scut01", ally), s.scut01);
    f.SetEventFlagNum(Indexed("E_S_Ally_scut02", ally), s.scut02);
    f.SetEventFlagNum(Indexed("E_S_Ally_scut03", ally), s.scut03);
    f.SetEventFlagNum(Indexed("E_S_Ally_actionPat", ally), s.actionPat);
    const std::vector<AllySkillEntry>& list = g_AllySkills[ally];
    for (size_t i = 0; i < list.size(); ++i)
      if (list[i].learned) f.SetEventFlagNum(Indexed(SkillVar("_Learn", ally).c_str(), static_cast<int>(i)), 1.0);
  }
  WriteResistances(f, ally, s);
}

void ApplyAllyEquipment(int ally) {
  if (!IsAllyNumber(ally)) return;
  CharaStatus& s = g_AllyStatus[ally];
  s.bEnFire = s.bEnIce = s.bEnGrv = s.bEnHard = s.bEnSeal = s.bEnLess = s.bEnStop = 0;
  for (const AllySkillEntry& e : g_AllySkills[ally]) {
    if (!e.learned) continue;
    // A list entry naming no row of the skill table (a member file ahead of the skill
    // file) is no item.
    const SkillRecord* r = FindSkill(e.skill);
    if (!r || r->kind != 7) continue;
    if (int32_t* resistance = ResistanceOfItem(s, e.skill)) *resistance += kEquipmentBonus;
  }
}
