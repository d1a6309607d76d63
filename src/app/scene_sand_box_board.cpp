// The adventure scene's answers to the settings screen and the quest board. The board is
// the scene's list of the side quests the player can see today; the script pages through
// it and asks for one quest's details, which it then starts itself.
#include <cmath>
#include <string>

#include "app/scene_sand_box.h"
#include "core/globals.h"
#include "core/text_helpers.h"

namespace {

constexpr int kFast = FastVars::kCount;

// "メイン", "サブ", "メインクエスト", "サブクエスト", "受注可能", "受注不可", "－－－" and "／".
constexpr char kMain[] = "\x83\x81\x83\x43\x83\x93";
constexpr char kSub[] = "\x83\x54\x83\x75";
constexpr char kMainQuest[] = "\x83\x81\x83\x43\x83\x93\x83\x4E\x83\x47\x83\x58\x83\x67";
constexpr char kSubQuest[] = "\x83\x54\x83\x75\x83\x4E\x83\x47\x83\x58\x83\x67";
constexpr char kTakeable[] = "\x8E\xF3\x92\x8D\x89\xC2\x94\x5C";
constexpr char kNotTakeable[] = "\x8E\xF3\x92\x8D\x95\x73\x89\xC2";
constexpr char kNoDate[] = "\x81\x7C\x81\x7C\x81\x7C";
constexpr char kDateSlash[] = "\x81\x5E";

}  // namespace

bool QuestConditionHolds(double x, const std::string& op, double value) {
  if (op == "==") return std::fabs(x - value) <= 0.001;
  if (op == "!=") return std::fabs(x - value) > 0.001;
  if (op == ">=") return x >= value;
  if (op == "<=") return x <= value;
  if (op == ">") return x > value;
  if (op == "<") return x < value;
  return true;
}

namespace {

bool AllHold(const C_EventMain& e, const std::vector<std::string>& names, const std::vector<std::string>& ops,
             const std::vector<double>& values) {
  for (size_t i = 0; i < names.size() && i < ops.size() && i < values.size(); ++i)
    if (!QuestConditionHolds(e.GetFlagNum(names[i]), ops[i], values[i])) return false;
  return true;
}

}  // namespace

// The last day the quest can be taken, as the board shows it.
std::string QuestDateText(const SubQuestDef& def) {
  if (def.period < 0) return kNoDate;
  // A last day past the calendar has no month and day to show: it reads as no date
  // rather than as whatever lies beyond the table.
  const long long last = static_cast<long long>(def.startDay) + def.period;
  DateRow row{};
  if (last < 0 || last >= kCalendarDays || !CalendarRow(static_cast<int>(last), row)) return kNoDate;
  std::string text = ToFullWidthDigits(row.month);
  text += kDateSlash;
  text += ToFullWidthDigits(row.day);
  return text;
}

bool C_SceneSandBox::AnswerBoardMessage(const std::string& m) {
  if (m == "GET_CONFDATA") GetConfigData();
  else if (m == "END_CONFDATA") liveVolumeLink = -1;
  else if (m == "FULL_SCREEN") SetWindowScreen(0);
  else if (m == "WINDOW_SCREEN") SetWindowScreen(1);
  else if (m == "EFFECT_ON") SetSkipEffect(1);
  else if (m == "EFFECT_OFF") SetSkipEffect(0);
  else if (m == "REQUEST_REGISTREQUESTDATA") RegisterQuestBoard();
  else if (m == "REQUEST_SETREQUESTDATA") SetQuestBoardPage();
  else if (m == "REQUEST_SETREQUESTONEDATA") SetQuestBoardEntry();
  else return false;
  return true;
}

void C_SceneSandBox::GetConfigData() {
  FastVars& f = fastVars;
  C_EventMain* e = Engine();
  f.ints[0] = LoadBgmVolume();
  f.ints[1] = e ? TruncToIntRange(e->flags.GetSystemFlagNum("S_3D_Volume_SE")) : 0;
  f.ints[2] = e ? TruncToIntRange(e->flags.GetSystemFlagNum("S_3D_Volume_VOICE")) : 0;
  f.ints[3] = g_FullScreenAllowed;
  f.ints[4] = g_WindowMode;
  f.ints[5] = LoadSkipEffect();
  liveVolumeLink = 0;
}

void C_SceneSandBox::RegisterQuestBoard() {
  questBoard.clear();
  C_EventMain* e = Engine();
  if (e) {
    const int today = e->TodayDateNo();
    for (const SubQuestDef& def : g_SubQuestList) {
      bool erased = false;
      for (const std::string& flag : def.eraseFlags) erased = erased || e->GetFlagNum(flag) > 0;
      if (erased || today < def.startDay) continue;
      if (def.period >= 0 && static_cast<long long>(today) - def.startDay > def.period) continue;
      if (!AllHold(*e, def.appearNames, def.appearOps, def.appearValues)) continue;
      questBoard.push_back(def);
    }
  }
  fastVars.ints[0] = static_cast<int>(questBoard.size());
}

void C_SceneSandBox::SetQuestBoardPage() {
  FastVars& f = fastVars;
  C_EventMain* e = Engine();
  const int page = f.ints[0], n = f.ints[1];
  // One flag and one mark per line live in the fast variables: no more lines than those.
  if (n < 0 || n > kFast || !e) return;
  for (int k = 0; k < n; ++k) {
    f.ints[k] = 0;
    f.subStrs[k].clear();
  }
  std::string names, kinds, dates, states;
  int written = 0;
  const long long first = static_cast<long long>(n) * page;
  for (int k = 0; k < n && first >= 0; ++k) {
    const long long at = first + k;
    if (at >= static_cast<long long>(questBoard.size())) break;
    const SubQuestDef& def = questBoard[static_cast<size_t>(at)];
    if (!names.empty()) {
      names += "\n";
      kinds += "\n";
      dates += "\n";
      states += "\n";
    }
    names += def.name;
    kinds += def.type == 0 ? kMain : kSub;
    dates += QuestDateText(def);
    const bool able = AllHold(*e, def.ableNames, def.ableOps, def.ableValues);
    states += able ? kTakeable : kNotTakeable;
    f.ints[k] = able ? 1 : 0;
    f.subStrs[k] = e->GetFlagNum(def.newMarkFlag) <= 0 ? "New" : "";
    ++written;
  }
  f.strs[0] = names;
  f.strs[1] = kinds;
  f.strs[2] = dates;
  f.strs[3] = states;
  f.nums[0] = written;
}

void C_SceneSandBox::SetQuestBoardEntry() {
  FastVars& f = fastVars;
  C_EventMain* e = Engine();
  const int page = f.ints[0], n = f.ints[1], i = f.ints[2];
  // Entry i of a page of n: 0 to n - 1, never the first of the next page.
  if (!e || i < 0 || i >= n || page < 0) return;
  const long long at = static_cast<long long>(n) * page + i;
  if (at >= static_cast<long long>(questBoard.size())) return;
  const SubQuestDef& def = questBoard[static_cast<size_t>(at)];
  f.strs[0] = def.name;
  f.strs[1] = def.type == 0 ? kMainQuest : kSubQuest;
  f.strs[2] = QuestDateText(def);
  f.strs[3] = def.description;
  f.strs[4] = def.startFile;
  f.strs[5] = def.startLabel;
  f.ints[0] = AllHold(*e, def.ableNames, def.ableOps, def.ableValues) ? 1 : 0;
  e->SetFlagNum(def.newMarkFlag, 1);
}
