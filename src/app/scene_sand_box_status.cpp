// The adventure scene's answers to its scripts' messages: the dispatch, the status screen
// and the skill-learning screen. A script puts the arguments into the scene's fast
// variables, sends the message, and reads the answer from the fast variables and the
// numbered "PLN" windows once the frame has answered it.
#include <cstring>
#include <string>

#include "app/scene_sand_box.h"
#include "core/lua_state.h"
#include "core/package_index.h"
#include "core/text_helpers.h"
#include "save/skill_table.h"
#include "save/status_page.h"

namespace {

constexpr int kFast = FastVars::kCount;

// An ally number the skill lists hold: any other reads ally 0, the leader, never a list
// before or past the party's eleven.
int AllyOf(int a) { return a < 0 || a >= kAllyCount ? 0 : a; }

const SkillRecord* SkillOf(int skill) {
  return skill >= 0 && static_cast<size_t>(skill) < g_SkillTable.size() ? &g_SkillTable[static_cast<size_t>(skill)]
                                                                        : nullptr;
}

// The specials follow the regular skills in every list; the screens stop at the first.
bool IsSpecial(const AllySkillEntry& e) { return e.skill >= g_SkillCount; }


// The names of the messages, in the order a name is tested.
enum class Message {
  kGetParam, kLearnedNames, kCharaSkill, kInitSkill, kCopyLearn, kReflectLearn, kResetLearn, kLearnPage,
  kLearnSelect, kNone
};

Message StatusMessageOf(const std::string& m) {
  static const struct {
    const char* name;
    Message message;
  } kNames[] = {{"STATUS_GETPARAM", Message::kGetParam},
                {"STATUS_DISPLEARNEDSKILLNAME", Message::kLearnedNames},
                {"STATUS_GETCHARASKILL", Message::kCharaSkill},
                {"STATUS_INIT_GETSKILL", Message::kInitSkill},
                {"STATUS_COPY_LEARNSKILL", Message::kCopyLearn},
                {"STATUS_REFLECT_LEARNSKILL", Message::kReflectLearn},
                {"STATUS_RESET_LEARNSKILL", Message::kResetLearn},
                {"STATUS_GETCHARA_LEARNSKILL", Message::kLearnPage},
                {"STATUS_LEARNSKILL_SELNO", Message::kLearnSelect}};
  for (const auto& n : kNames)
    if (m == n.name) return n.message;
  return Message::kNone;
}

}  // namespace

int C_SceneSandBox::ProcMessage() {
  // A copy: an answer may run script lines that queue more.
  const std::vector<std::string> queue = messageQueue;
  for (const std::string& m : queue) {
    bool answered = false;
    if (!AnswerStatusMessage(m, answered)) break;
    if (!answered) AnswerBoardMessage(m);
  }
  return -1;
}

// Only a window that can type takes the text: one the script made no font for would hold
// it untyped, and the scene, waiting for every text to be typed, would never let the
// script's click wait end.
void C_SceneSandBox::SetPlainText(int page, const std::string& text) {
  SceneWindow* w = FindWindow("PLN", page);
  if (w && w->hasTextRenderer) w->SetText(text.c_str(), static_cast<int32_t>(text.size() + 1));
}

bool C_SceneSandBox::AnswerStatusMessage(const std::string& message, bool& answered) {
  answered = true;
  switch (StatusMessageOf(message)) {
    case Message::kGetParam: StatusGetParam(); break;
    case Message::kLearnedNames: return StatusLearnedSkillNames();
    case Message::kCharaSkill: break;  // accepted; nothing of it is shown any more
    case Message::kInitSkill: StatusInitSkillTexts(); break;
    case Message::kCopyLearn:
    case Message::kResetLearn: skillWork = g_AllySkills[0]; break;
    case Message::kReflectLearn: StatusReflectLearnedSkills(); break;
    case Message::kLearnPage: StatusLearnSkillPage(); break;
    case Message::kLearnSelect: StatusLearnSkillSelect(); break;
    case Message::kNone: answered = false; break;
  }
  return true;
}

// ---- the status screen ----

void C_SceneSandBox::StatusGetParam() {
  C_EventMain* e = Engine();
  if (!e) return;
  FastVars& f = fastVars;
  const int a = AllyOf(f.ints[0]);
  auto value = [&](const char* name) { return TruncToIntRange(e->flags.GetArrayFlagNum(name, a)); };
  const int level = value("E_S_Ally_level");

  // The level's two digits from the digit picture.
  const int shown = level < 0 ? 0 : level;
  for (int picture = 0; picture < 2; ++picture) {
    C_BaseCharaLayer* p = pictures.PlainPicture(picture);
    if (!p || pictures.PlainPictureIndex(p) != picture) continue;
    SetLevelDigitCell(p->Front(), picture == 0 ? shown : shown / 10);
  }

  static const char* const kValues[] = {
      "E_S_Ally_nowHP",    "E_S_Ally_maxHP",     "E_S_Ally_nowMP",   "E_S_Ally_maxMP",    "E_S_Ally_bPower",
      "E_S_Ally_bDefense", "E_S_Ally_bSpeed",    "E_S_Ally_bSplit",  "E_S_Ally_bQuickness", "E_S_Ally_bEnFire",
      "E_S_Ally_bEnIce",   "E_S_Ally_bEnGrv",    "E_S_Ally_bEnHard", "E_S_Ally_bEnSeal",  "E_S_Ally_bEnLess",
      "E_S_Ally_bEnStop"};
  for (int k = 0; k < 16; ++k) f.ints[9 + k] = value(kValues[k]);
  f.ints[25] = f.ints[26] = f.ints[27] = level;
  f.ints[29] = value("E_S_Ally_nowExp");
  // The screen has two columns for these: a wild value shows as 99 (life and points
  // have their three columns and are shown as they are).
  for (int k = 13; k <= 27; ++k)
    if (f.ints[k] > 1000) f.ints[k] = 99;
  for (int k = 0; k <= 18; ++k) SetPlainText(12 + k, FullWidthColumn(f.ints[9 + k], k <= 3 ? 3 : 2));
  SetPlainText(47, FullWidthRightAligned(f.ints[29], 8));

  constexpr int kNamesShown = 16;
  int listed = 0, learned = 0;
  for (const AllySkillEntry& s : g_AllySkills[a]) {
    if (IsSpecial(s)) break;
    if (s.learned != 1) continue;
    ++learned;
    if (listed < kNamesShown) f.strs[listed++] = SkillNameOf(s.skill);
  }
  for (int i = listed; i < kNamesShown; ++i) f.strs[i].clear();
  f.ints[28] = listed;
  f.ints[30] = learned;
  for (int i = 0; i < kNamesShown; ++i) SetPlainText(31 + i, f.strs[i]);
}

bool C_SceneSandBox::StatusLearnedSkillNames() {
  FastVars& f = fastVars;
  const int a = AllyOf(f.ints[0]);
  const int n = f.ints[1];
  // The names go into n fast texts: a page larger than the fast variables is refused.
  if (n < 0 || n > kFast) return true;
  std::vector<std::string> names;
  if (!LearnedSkillPage(g_AllySkills[a], n, f.ints[2], &names)) return false;
  const int listed = static_cast<int>(names.size());
  for (int i = 0; i < listed; ++i) f.strs[i] = names[static_cast<size_t>(i)];
  f.ints[28] = listed;
  for (int i = listed; i < n; ++i) f.strs[i].clear();
  for (int i = 0; i < n; ++i) SetPlainText(31 + i, f.strs[i]);
  return true;
}

// ---- the skill-learning screen ----

void C_SceneSandBox::StatusInitSkillTexts() {
  skillTexts.clear();
  lua_State* L = NewDataLuaState();
  if (!L) return;
  if (RunLuaFile(L, "skillText.lua") == 0) {
    lua_getglobal(L, "g_SkillText");
    if (lua_istable(L, -1)) {
      lua_pushnil(L);
      while (lua_next(L, -2) != 0) {
        // Every value keeps its place, so that the text of skill k stays entry k.
        size_t len = 0;
        const char* t = lua_type(L, -1) == LUA_TSTRING || lua_type(L, -1) == LUA_TNUMBER ? lua_tolstring(L, -1, &len)
                                                                                           : nullptr;
        skillTexts.emplace_back(t ? std::string(t, len) : std::string());
        lua_pop(L, 1);
      }
    }
    lua_pop(L, 1);
  }
  lua_close(L);
}

void C_SceneSandBox::StatusReflectLearnedSkills() {
  std::vector<AllySkillEntry>& list = g_AllySkills[0];
  C_EventMain* e = Engine();
  if (skillWork.size() == list.size()) {
    for (size_t i = 0; i < list.size(); ++i) {
      list[i] = skillWork[i];
      if (e) e->SetFlagNum("E_SKL_Able_Cha0_Learn[" + std::to_string(i) + "]", list[i].learned ? 1 : 0);
    }
  }
  ApplyEquipment();
}

void C_SceneSandBox::StatusLearnSkillSelect() {
  C_EventMain* e = Engine();
  if (skillWork.empty() || !e) return;
  const FastVars& f = fastVars;
  auto change = [&](long long i, bool learn) {
    if (i < 0 || i >= static_cast<long long>(skillWork.size())) return false;
    AllySkillEntry& s = skillWork[static_cast<size_t>(i)];
    if ((s.learned == 1) == learn) return false;
    const SkillRecord* r = SkillOf(s.skill);
    const int cost = r ? r->learnCost : 0;
    const int points = TruncToIntRange(e->flags.GetTempFlagNum("T_NowStatus_Bonus"));
    s.learned = learn ? 1 : 0;
    e->flags.SetTempFlagNum("T_NowStatus_Bonus", static_cast<double>(points) + (learn ? -cost : cost));
    return true;
  };
  const long long z = f.ints[0];
  if (f.ints[1] != 0) {
    change(z, true);
    return;
  }
  // Taking back a skill takes back the ones after it in its row, which it opened.
  if (!change(z, false)) return;
  if (f.ints[2] > 0) change(z + 1, false);
  if (f.ints[3] > 0) change(z + 2, false);
}

void C_SceneSandBox::StatusLearnSkillPage() {
  C_EventMain* e = Engine();
  FastVars& f = fastVars;
  const int category = f.ints[1], rows = f.ints[2], page = f.ints[3];
  // A page's slots and their work-list indices both live in the fast variables: 6 per row.
  if (rows < 1 || rows * 6 > kFast) return;
  const int points = e ? TruncToIntRange(e->flags.GetTempFlagNum("T_NowStatus_Bonus")) : 0;

  struct Slot {
    int work = -1;  // -1: empty
    int skill = -1, group = 0;
    bool now = false, before = false;
  };
  std::vector<Slot> slots;
  int g = 0, h = 0, j = 0, group = 0;
  bool inRow = false;
  const std::vector<AllySkillEntry>& before = g_AllySkills[0];
  for (size_t i = 0; i < skillWork.size(); ++i) {
    const AllySkillEntry& s = skillWork[i];
    if (IsSpecial(s)) break;
    const SkillRecord* r = SkillOf(s.skill);
    if (!r || r->kind != category) continue;
    // The row group is the record's second value.
    const int rowGroup = r->shotCode;
    if (!inRow) {
      inRow = true;
      group = rowGroup;
      j = 0;
    } else if (rowGroup == group && j < 2) {
      ++j;
    } else {
      // A row ends at another group, and after three slots: a longer group goes on in the
      // next row, so a page never holds more than its rows of three.
      if (j <= 1 && g == page) slots.insert(slots.end(), static_cast<size_t>(2 - j), Slot{});
      group = rowGroup;
      j = 0;
      if (++h == rows) {
        ++g;
        h = 0;
      }
    }
    if (g != page) continue;
    Slot slot;
    if (s.requiredLevel >= 0) {
      slot.work = static_cast<int>(i);
      slot.skill = s.skill;
      slot.group = rowGroup;
      slot.now = s.learned == 1;
      slot.before = i < before.size() && before[i].learned == 1;
    }
    slots.push_back(slot);
  }
  const size_t pageSlots = static_cast<size_t>(rows) * 3;
  if (slots.size() < pageSlots) slots.resize(pageSlots);

  for (size_t k = 0; k < slots.size() && k < pageSlots; ++k) {
    const Slot& s = slots[k];
    const bool empty = s.work < 0;
    f.strs[k] = empty ? std::string() : SkillNameOf(s.skill);
    f.subStrs[k] = !empty && static_cast<size_t>(s.skill) < skillTexts.size() ? skillTexts[static_cast<size_t>(s.skill)]
                                                                             : std::string();
    f.ints[pageSlots + k] = s.work;
    int state = -1;
    if (!empty) {
      const SkillRecord* r = SkillOf(s.skill);
      const int cost = r ? r->learnCost : 0;
      if (s.now) {
        state = s.before ? 3 : 2;
      } else if (cost > points) {
        state = 0;
      } else {
        // A row is learned from left to right.
        const Slot* prev = k > 0 ? &slots[k - 1] : nullptr;
        state = !prev || prev->work < 0 || prev->group != s.group || prev->now ? 1 : 0;
      }
    }
    f.ints[k] = state;
  }
  f.nums[0] = g - page;
  f.nums[1] = page;
}
