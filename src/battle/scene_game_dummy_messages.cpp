// The battle's answers to its scripts' messages and its menus. The menus are event files
// ("RightMenu.evt", "CharaMenu_3D.evt" and their sub-menus, "StatusMenu.evt",
// "ConfMenu.evt") that draw their own windows and send these messages when clicked; the
// parameters travel both ways through the scene's fast variables. menuMode says what the
// open menu or the next click means and menuItem which menu file is open on top (the one
// a right click closes); both are the contract with the menu scripts.
#include <algorithm>
#include <cstring>
#include <string>

#include "battle/battle_specials.h"
#include "battle/battle_status.h"
#include "battle/scene_game_dummy.h"
#include "chara3d/anime_chara.h"
#include "chara3d/ziki_pty.h"
#include "core/globals.h"
#include "core/text_helpers.h"
#include "gfx2d/base_chara_layer.h"
#include "gfx2d/window_layer.h"
#include "save/ally_status.h"
#include "save/skill_table.h"
#include "save/status_page.h"
#include "script/window_functions.h"

namespace {

using Scene = C_SceneGame_Dummy;

// What a handler leaves the rest of the queue: go on, stop for this frame (keeping the
// answer so far), or the battle is over (the answer is the adventure).
enum class Outcome { kNext, kStop, kEnded };

constexpr int kFast = FastVars::kCount;
// A menu script that answers every message with another must not hold the frame for ever.
constexpr size_t kMaxMessagesPerFrame = 1024;
constexpr int kMenuSide = 180;  // a sub-menu's size unless a message says otherwise
constexpr const char* kCloseOrderWindow = "@[CloseWindow type=\"PLN\" page=\"5\" time=\"50\"]";

// The fast variables by index; an index past them reads 0 and writes nothing, so a long
// list or a script's wild page size cannot write past the slots.
void SetI(FastVars& f, int i, int v) {
  if (i >= 0 && i < kFast) f.ints[i] = v;
}
void SetS(FastVars& f, int i, const std::string& v) {
  if (i >= 0 && i < kFast) f.strs[i] = v;
}
void SetU(FastVars& f, int i, const std::string& v) {
  if (i >= 0 && i < kFast) f.subStrs[i] = v;
}

C_AnimeChara* AsUnit(C_BaseChara* u) { return dynamic_cast<C_AnimeChara*>(u); }

void StartMenu(Scene& s, const char* file, const char* label) {
  if (!s.engine) return;
  // The menu takes over from the script that asked for it: a wait that script left would
  // hold the menu's first lines, which run in this frame so its windows stand before the
  // next draw.
  s.engine->ClearWaits();
  s.engine->StartEvent(file, label, &s);
  s.engine->Update();
}

void RunCommand(Scene& s, const char* line) {
  if (s.engine) s.engine->ExecCommandLine(line);
}

void SetPlainText(Scene& s, int page, const std::string& text) {
  // Only a window that can type takes the text: one without a font would hold it untyped
  // and the frame would wait for it for ever.
  C_WindowLayer* w = s.FindWindow("PLN", page);
  if (w && w->hasTextRenderer) w->SetText(text.c_str(), static_cast<int32_t>(text.size() + 1));
}

// ---- list menus ----

// A list window's width and height from its entries' name lengths: the skill list leaves
// four bytes for the cost after a long name, the special list none.
struct ListSize {
  int width = 0, height = 0;
};
ListSize ListMenuSize(const std::vector<std::string>& names, bool skills) {
  size_t m = 10;
  for (const std::string& n : names)
    if (n.size() > m) m = skills ? n.size() + 4 : n.size();
  const int rows = std::min<int>(static_cast<int>(names.size()), 10);
  return {28 * static_cast<int>(m / 2) + 40, 28 * rows + 60};
}

void PutListMenu(Scene& s, const std::vector<std::string>& names, bool skills) {
  FastVars& f = s.fastVars;
  const ListSize size = ListMenuSize(names, skills);
  f.ints[0] = static_cast<int>(names.size());
  f.ints[1] = size.width;
  f.ints[2] = size.height;
  f.ints[3] = size.width - 20;
  s.PutMenuPosition(size.width, size.height);
}

// ---- common messages ----

Outcome Wait(Scene& s, int) {
  s.battleState = kBattleScriptWait;
  return Outcome::kNext;
}
Outcome ScriptInitEnded(Scene& s, int) {
  s.battleState = kBattleRunning;
  return Outcome::kNext;
}
Outcome RefreshMap(Scene& s, int) {
  s.battleState = kBattleMapRefresh;
  return Outcome::kNext;
}
Outcome BattleWon(Scene& s, int) {
  s.EndBattleWon();
  return Outcome::kEnded;
}
Outcome BattleLost(Scene& s, int) {
  s.EndBattleLost();
  return Outcome::kEnded;
}
Outcome CutinVoice(Scene& s, int) {
  const FastVars& f = s.fastVars;
  const int situation = f.ints[1] == 1 ? 5 : f.ints[1] == 2 ? 8 : 9;
  // The voice belongs to the member of that character number, wherever it stands.
  s.PlayBattleVoice(situation, s.PartyUnit(s.FindUnitSlot(f.ints[2])));
  return Outcome::kNext;
}
Outcome CutinEnded(Scene& s, int) {
  int slot = s.FindUnitSlot(s.fastVars.ints[1]);
  if (slot == 0 || slot >= 10) slot = 1;
  if (C_BaseChara* u = s.PartyUnit(slot)) s.cutinActors.push_back(u);
  return Outcome::kNext;
}
Outcome StatusParam(Scene& s, int) {
  s.FillStatusPage();
  return Outcome::kNext;
}
Outcome LearnedSkillPage(Scene& s, int) { return s.FillLearnedSkillPage() ? Outcome::kNext : Outcome::kStop; }
Outcome ResetWindow(Scene& s, int) {
  s.ResetWindowLayout();
  return Outcome::kNext;
}
Outcome BattleStatusClosed(Scene& s, int) {
  if (s.battleState == kBattleCharaMenu) {
    s.menuItem = 5;
    s.menuMode = -1;
  } else if (s.battleState == kBattleRightMenu) {
    s.menuItem = 0;
    s.menuMode = -1;
  }
  return Outcome::kNext;
}

// ---- right-menu messages ----

Outcome AllStatus(Scene& s, int) {
  FastVars& f = s.fastVars;
  f.strs[19] = "RightMenu.evt";
  f.ints[0] = 0;
  for (int k = 0; k < kAllyCount; ++k) f.nums[k] = s.allyStatus && s.allyStatus[k].inBattle ? 1.0 : 0.0;
  StartMenu(s, "StatusMenu.evt", "*lbl_Init");
  s.menuMode = 5;
  s.menuItem = 4;
  return Outcome::kNext;
}
Outcome AllMove(Scene& s, int) {
  s.battleState = kBattleCharaMenu;
  s.DimInfoWindows();
  s.menuMode = 13;
  s.allPartyOrder = 1;
  s.sharedWaypoints.clear();
  return Outcome::kNext;
}
Outcome AllInstruct(Scene& s, int) {
  s.menuMode = 1;
  s.menuItem = 1;
  s.PutMenuPosition(kMenuSide, kMenuSide);
  StartMenu(s, "RightMenu_sub.evt", "*lbl_INSTRUCT_Init");
  return Outcome::kNext;
}
Outcome AllAttack(Scene& s, int) {
  s.battleState = kBattleCharaMenu;
  s.menuMode = 12;
  s.DimInfoWindows();
  s.allPartyOrder = 1;
  return Outcome::kNext;
}
// The whole party's tactic: each member that changes it goes back to where it stands and
// waits for a path from there, before every other request.
Outcome AllInstructPattern(Scene& s, int pattern) {
  for (int slot = 1; slot <= 3; ++slot) {
    C_AnimeChara* u = AsUnit(s.PartyUnit(slot));
    if (!u || u->kind == -1 || u->actionPattern == pattern) continue;
    u->actionPattern = pattern;
    u->status.actionPat = static_cast<int8_t>(pattern);
    if (!u->scene) continue;
    u->pendingGoals.clear();
    u->holdPoint = u->position;
    u->AddGoalPoint(u->holdPoint);
    u->pointGoal = 1;
    u->target = nullptr;
    s.PrependPathRequest(u);
    u->routeState = kRouteWaiting;
  }
  s.menuMode = -1;
  s.menuItem = 0;
  return Outcome::kNext;
}
Outcome AllConf(Scene& s, int) {
  FastVars& f = s.fastVars;
  f.ints[0] = s.LoadBgmVolume();
  f.ints[1] = s.seVolume;
  f.ints[2] = s.voiceVolume;
  f.ints[3] = g_FullScreenAllowed;
  f.ints[4] = g_WindowMode;
  f.ints[5] = s.showEffects;
  f.ints[6] = s.showStatus;
  f.ints[7] = s.showPts;
  f.ints[8] = s.showMiniMap;
  f.ints[9] = s.showGauge;
  f.ints[10] = s.showSpecialButtons;
  f.ints[11] = s.showSkillButtons;
  f.strs[19] = "RightMenu.evt";
  StartMenu(s, "ConfMenu.evt", "*lbl_Init");
  s.menuMode = 3;
  s.menuItem = 2;
  return Outcome::kNext;
}
Outcome Restart(Scene&, int) { return Outcome::kNext; }  // the answer becomes 2 (ProcMessage)
Outcome Cancel(Scene& s, int) {
  s.menuMode = -1;
  s.menuItem = -1;
  s.battleState = kBattleRunning;
  s.menuUnit = nullptr;
  return Outcome::kNext;
}
Outcome Nothing(Scene&, int) { return Outcome::kNext; }
Outcome ScreenMode(Scene& s, int windowed) {
  s.SetWindowScreen(static_cast<uint8_t>(windowed));
  return Outcome::kNext;
}
Outcome Effects(Scene& s, int on) {
  s.showEffects = static_cast<uint8_t>(on);
  return Outcome::kNext;
}
Outcome Status(Scene& s, int on) {
  s.SetShowStatus(static_cast<uint8_t>(on));
  return Outcome::kNext;
}
Outcome Pts(Scene& s, int on) {
  s.SetShowPts(static_cast<uint8_t>(on));
  return Outcome::kNext;
}
Outcome MiniMap(Scene& s, int on) {
  s.SetShowMiniMap(static_cast<uint8_t>(on));
  return Outcome::kNext;
}
Outcome Gauge(Scene& s, int on) {
  s.SetShowGauge(static_cast<uint8_t>(on));
  s.SetShowSpecialButtons(static_cast<uint8_t>(on));
  return Outcome::kNext;
}
Outcome SkillButtons(Scene& s, int on) {
  s.SetShowSkillButtons(static_cast<uint8_t>(on));
  return Outcome::kNext;
}

// ---- character-menu messages ----

Outcome AttackChara(Scene& s, int) {
  s.menuMode = 12;
  s.DimInfoWindows();
  if (s.menuUnit && s.menuUnit == s.Leader()) {
    RunCommand(s, kCloseOrderWindow);
    s.menuMode = -1;
    s.battleState = kBattleRunning;
  } else if ((g_MouseEvents & kLeftDownBit) && s.menuUnit && s.clickedUnit) {
    s.menuUnit->CancelRoute();
    s.menuUnit->SetTarget(s.clickedUnit);
    RunCommand(s, kCloseOrderWindow);
    StartMenu(s, "CharaMenu_3D.evt", "*lbl_Destroy");
    s.menuMode = -1;
    s.battleState = kBattleRunning;
    s.menuUnit = nullptr;
  } else if (g_MouseEvents & kRightDownBit) {
    RunCommand(s, kCloseOrderWindow);
    s.menuMode = -1;
  }
  return Outcome::kNext;
}
Outcome MoveChara(Scene& s, int) {
  s.DimInfoWindows();
  s.menuMode = 13;
  if (s.menuUnit) {
    s.menuUnit->target = nullptr;
    s.menuUnit->pendingGoals.clear();
  }
  return Outcome::kNext;
}
Outcome TraceChara(Scene& s, int) {
  s.SetFocusUnit(s.menuUnit);
  s.battleState = kBattleRunning;
  s.menuMode = -1;
  s.menuUnit = nullptr;
  return Outcome::kNext;
}
Outcome CharaInstruct(Scene& s, int) {
  s.menuMode = 15;
  s.menuItem = 6;
  const C_AnimeChara* u = AsUnit(s.menuUnit);
  s.fastVars.ints[0] = u ? u->actionPattern : 0;
  s.PutMenuPosition(kMenuSide, kMenuSide);
  StartMenu(s, "CharaMenu_sub_3D.evt", "*lbl_INSTRUCT_Init");
  return Outcome::kNext;
}
Outcome CharaStatus_(Scene& s, int) {
  s.fastVars.strs[19] = "CharaMenu_3D.evt";
  s.fastVars.ints[0] = s.menuUnit ? s.menuUnit->kind : 0;
  StartMenu(s, "StatusMenu.evt", "*lbl_Init");
  s.menuMode = 16;
  s.menuItem = 15;
  return Outcome::kNext;
}
Outcome SkillList(Scene& s, int) {
  s.menuMode = 17;
  s.menuItem = 7;
  FastVars& f = s.fastVars;
  std::vector<std::string> names;
  if (C_AnimeChara* u = AsUnit(s.menuUnit))
    for (const AllySkillEntry& e : u->learnedSkills) {
      const SkillRecord* r = e.learned ? FindSkill(e.skill) : nullptr;
      if (!r || r->kind == 7) continue;  // an equipment item is never used from the list
      const int j = static_cast<int>(names.size());
      names.push_back(SkillNameOf(e.skill));
      SetS(f, j, names.back());
      SetU(f, j, ToFullWidthDigits(r->mpCost));
    }
  PutListMenu(s, names, true);
  StartMenu(s, "CharaMenu_sub_3D.evt", "*lbl_SKILLUSE_Init");
  return Outcome::kNext;
}
Outcome SkillListClosed(Scene& s, int) {
  s.menuMode = -1;
  s.menuItem = 5;
  return Outcome::kNext;
}
Outcome SpecialList(Scene& s, int) {
  s.menuMode = 18;
  s.menuItem = 11;
  FastVars& f = s.fastVars;
  std::vector<std::string> names;
  C_AnimeChara* u = AsUnit(s.menuUnit);
  for (int sp = 0; sp < g_SpecialCount; ++sp) {
    const SkillRecord* r = FindSkill(g_SkillCount + sp);
    if (!r || !s.IsSpecialPartyReady(sp)) continue;
    // The two-partner specials need the hero's learned skill 185 as well.
    if (r->mpCost >= 3 && !(u && u->HasSkill185())) continue;
    const int j = static_cast<int>(names.size());
    names.push_back(SkillNameOf(g_SkillCount + sp));
    SetS(f, j, names.back());
    SetI(f, 10 + j, r->number);
    SetU(f, j, ToFullWidthDigits(r->mpCost));
  }
  PutListMenu(s, names, false);
  StartMenu(s, "CharaMenu_sub_3D.evt", "*lbl_SPECIAL_Init");
  return Outcome::kNext;
}
Outcome CharaInstructPattern(Scene& s, int pattern) {
  if (C_AnimeChara* u = AsUnit(s.menuUnit)) {
    u->SetActionPattern(pattern);
    // The member answers through its panel's voice; a unit without a panel says nothing.
    if (u->voiceSlot >= 0 && u->voiceSlot < 3) s.PlayBattleVoice(1, u);
  }
  s.menuMode = 19 + pattern;
  s.menuItem = 5;
  return Outcome::kNext;
}
Outcome CharaInstructClosed(Scene& s, int) {
  s.menuMode = 23;
  s.menuItem = 5;
  return Outcome::kNext;
}
Outcome SkillUse(Scene& s, int) {
  s.menuMode = 24;
  s.menuItem = 8;
  FastVars& f = s.fastVars;
  C_AnimeChara* u = AsUnit(s.menuUnit);
  s.menuReturnValue = u ? u->GetUsableSkill(f.ints[4]) : -1;
  const SkillRecord* r = FindSkill(s.menuReturnValue);
  f.ints[0] = r && u && r->mpCost <= u->status.nowMP ? 1 : -1;
  s.PutMenuPosition(kMenuSide, kMenuSide);
  StartMenu(s, "CharaMenu_sub_sub_3D.evt", "*lbl_SKILL_USE_Init");
  return Outcome::kNext;
}
Outcome SkillFire(Scene& s, int) {
  C_BaseChara* user = s.menuUnit;
  s.menuMode = -1;
  s.menuItem = -1;
  s.battleState = kBattleRunning;
  s.menuUnit = nullptr;
  s.SelectSkillIfAble(s.menuReturnValue, user);
  return Outcome::kNext;
}
Outcome SkillSet(Scene& s, int) {
  const int slot = s.fastVars.ints[4];
  C_AnimeChara* u = AsUnit(s.menuUnit);
  if (slot >= 0 && u && u->EquipSkill(slot, s.menuReturnValue) && u->kind >= 0 && u->kind < kAllyCount) {
    const auto skill = static_cast<int16_t>(s.menuReturnValue);
    int16_t* unitSlots[3] = {&u->status.scut01, &u->status.scut02, &u->status.scut03};
    *unitSlots[slot] = skill;
    if (s.allyStatus) {
      CharaStatus& r = s.allyStatus[u->kind];
      int16_t* recordSlots[3] = {&r.scut01, &r.scut02, &r.scut03};
      *recordSlots[slot] = skill;
    }
  }
  s.menuMode = 27;
  s.menuItem = 7;
  return Outcome::kNext;
}
Outcome BackToList(Scene& s, int) {
  s.menuMode = 27;
  s.menuItem = 7;
  return Outcome::kNext;
}
Outcome SpecialUse(Scene& s, int) {
  s.menuMode = 28;
  s.menuItem = 12;
  FastVars& f = s.fastVars;
  s.menuReturnValue = f.ints[4];
  // A special of two partners takes three stocks, every other one.
  const int32_t mask = GetComboMask(f.ints[4]);
  int participants = 0;
  for (int bit = 0; mask > 0 && bit < 12; ++bit) participants += (mask >> bit) & 1;
  const int needed = participants > 2 ? participants : 1;
  const C_AnimeChara* hero = AsUnit(s.PartyUnit(1));
  f.ints[0] = hero && hero->status.specialStock >= needed ? 1 : 0;
  s.PutMenuPosition(kMenuSide, kMenuSide);
  StartMenu(s, "CharaMenu_sub_sub_3D.evt", "*lbl_SPECIAL_USE_Init");
  return Outcome::kNext;
}
Outcome SpecialSet(Scene& s, int) {
  if (C_AnimeChara* u = AsUnit(s.menuUnit)) u->setSpecial = s.menuReturnValue;
  s.menuMode = 27;
  s.menuItem = 7;
  return Outcome::kNext;
}

struct Entry {
  const char* name;
  Outcome (*handler)(Scene&, int);
  int arg;
};

constexpr Entry kCommon[] = {
    {"WAIT", Wait, 0},
    {"END_SCRIPTINIT", ScriptInitEnded, 0},
    {"REFRESH_MAP", RefreshMap, 0},
    {"END_BATTLE", BattleWon, 0},
    {"LOSE_BATTLE", BattleLost, 0},
    {"CUTIN_VOICE", CutinVoice, 0},
    {"END_CUTIN", CutinEnded, 0},
    {"STATUS_GETPARAM", StatusParam, 0},
    {"STATUS_DISPLEARNEDSKILLNAME", LearnedSkillPage, 0},
    {"RESET_WINDOW", ResetWindow, 0},
    {"END_BATTLESTATUS", BattleStatusClosed, 0},
};

constexpr Entry kRightMenu[] = {
    {"ALLMENU_SEL_STATUS", AllStatus, 0},
    {"ALLMENU_SEL_MOVE", AllMove, 0},
    {"ALLMENU_SEL_INSTRUCT", AllInstruct, 0},
    {"ALLMENU_SEL_ATTACK", AllAttack, 0},
    {"ALLMENU_INSTRUCT_NORMAL", AllInstructPattern, 0},
    {"ALLMENU_INSTRUCT_ATTACK", AllInstructPattern, 1},
    {"ALLMENU_INSTRUCT_DEFENSE", AllInstructPattern, 2},
    {"ALLMENU_INSTRUCT_NONE", AllInstructPattern, 3},
    {"ALLMENU_SEL_CONF", AllConf, 0},
    {"ALLMENU_SEL_RESTART", Restart, 0},
    {"ALLMENU_SEL_CANCEL", Cancel, 0},
    {"END_BATTLECONF", Nothing, 0},
    {"FULL_SCREEN", ScreenMode, 0},
    {"WINDOW_SCREEN", ScreenMode, 1},
    {"EFFECT_ON", Effects, 1},
    {"EFFECT_OFF", Effects, 0},
    {"STATUS_ON", Status, 1},
    {"STATUS_OFF", Status, 0},
    {"PTS_ON", Pts, 1},
    {"PTS_OFF", Pts, 0},
    {"MINIMAP_ON", MiniMap, 1},
    {"MINIMAP_OFF", MiniMap, 0},
    {"GAUGE_ON", Gauge, 1},
    {"GAUGE_OFF", Gauge, 0},
    {"SKILLBTN_ON", SkillButtons, 1},
    {"SKILLBTN_OFF", SkillButtons, 0},
};

constexpr Entry kCharaMenu[] = {
    {"CHARAMENU_SEL_ATTACKCHARA", AttackChara, 0},
    {"CHARAMENU_SEL_MOVECHARA", MoveChara, 0},
    {"CHARAMENU_SEL_TRACECHARA", TraceChara, 0},
    {"CHARAMENU_SEL_INSTRUCT", CharaInstruct, 0},
    {"CHARAMENU_SEL_STATUS", CharaStatus_, 0},
    {"CHARAMENU_SEL_SKILLCHARA", SkillList, 0},
    {"CHARAMENU_SKILL_SEL_CALCEL", SkillListClosed, 0},
    {"CHARAMENU_SEL_SPECIALCHARA", SpecialList, 0},
    {"CHARAMENU_SEL_CANCEL", Cancel, 0},
    {"CHARAMENU_INSTRUCT_NORMAL", CharaInstructPattern, 0},
    {"CHARAMENU_INSTRUCT_ATTACK", CharaInstructPattern, 1},
    {"CHARAMENU_INSTRUCT_DEFENSE", CharaInstructPattern, 2},
    {"CHARAMENU_INSTRUCT_NONE", CharaInstructPattern, 3},
    {"CHARAMENU_INSTRUCT_CALCEL", CharaInstructClosed, 0},
    {"CHARAMENU_SKILL_USE", SkillUse, 0},
    {"CHARAMENU_SKILL_FIRE", SkillFire, 0},
    {"CHARAMENU_SPECIAL_FIRE", SkillFire, 0},
    {"CHARAMENU_SKILL_SET", SkillSet, 0},
    {"CHARAMENU_SKILL_USE_CALCEL", BackToList, 0},
    {"CHARAMENU_SKILL_CALCEL", BackToList, 0},
    {"CHARAMENU_SPECIAL_USE_CALCEL", BackToList, 0},
    {"CHARAMENU_SPECIAL_CALCEL", BackToList, 0},
    {"CHARAMENU_SPECIAL_USE", SpecialUse, 0},
    {"CHARAMENU_SPECIAL_SET", SpecialSet, 0},
    {"CHARAMENU_SKILL_SELECT", Nothing, 0},
    {"CHARAMENU_SPECIAL_SELECT", Nothing, 0},
};

template <size_t N>
const Entry* Find(const Entry (&table)[N], const std::string& m) {
  for (const Entry& e : table)
    if (m == e.name) return &e;
  return nullptr;
}

}  // namespace

int C_SceneGame_Dummy::ProcMessage() {
  int result = -1;
  // By index: a menu a message starts runs its first lines at once, and what it sends
  // then is answered in this same frame.
  for (size_t i = 0; i < messageQueue.size() && i < kMaxMessagesPerFrame; ++i) {
    const std::string m = messageQueue[i];
    const Entry* e = Find(kCommon, m);
    if (!e) {
      if (battleState == kBattleRightMenu) e = Find(kRightMenu, m);
      else if (menuMode != 16) e = Find(kCharaMenu, m);
    }
    if (!e) continue;
    if (e->handler == Restart) result = kSceneGame;
    switch (e->handler(*this, e->arg)) {
      case Outcome::kNext: break;
      // A page the scripts cannot have meant stops this frame's answers, but an answer
      // already given (a restart) still stands.
      case Outcome::kStop: return result;
      case Outcome::kEnded: return kSceneSandBox;
    }
  }
  return result;
}

void C_SceneGame_Dummy::OpenCharaMenu(C_BaseChara* unit) {
  if (!unit) return;
  menuUnit = unit;
  PutMenuPosition(210, 260);
  fastVars.ints[0] = unit == PartyUnit(1) ? 0 : 1;
  StartMenu(*this, "CharaMenu_3D.evt", "*lbl_Init");
  battleState = kBattleCharaMenu;
}

void C_SceneGame_Dummy::PutMenuPosition(int32_t width, int32_t height) {
  int32_t x = 0, y = 0;
  MenuPositionFor(g_MouseX, g_MouseY, width, height, &x, &y);
  fastVars.nums[0] = x;
  fastVars.nums[1] = y;
}

namespace {
// Only a shown window is dimmed or restored: a hidden one stays as the options left it.
void SetInfoWindowLook(C_WindowLayer* w, uint8_t alpha, uint8_t mouse) {
  if (!w || !w->IsShown()) return;
  w->SetAlpha(alpha, 0);
  w->mouseEnabled = mouse;
  w->SetEnabled(mouse);
}
}  // namespace

void C_SceneGame_Dummy::DimInfoWindows() {
  SetInfoWindowLook(FindWindow("PLN", traceWinNo), 0x40, 0);
  SetInfoWindowLook(FindWindow("PLN", miniMapWinNo), 0x40, 0);
}

void C_SceneGame_Dummy::RestoreInfoWindows() {
  SetInfoWindowLook(FindWindow("PLN", traceWinNo), 0xFF, 1);
  SetInfoWindowLook(FindWindow("PLN", miniMapWinNo), 0xFF, 1);
}

namespace {
// Each switch goes to all four panels, which then work out their mouse rectangles again.
void SwitchPanels(C_BattleStatus* const (&panels)[4], uint8_t C_BattleStatus::*flag, uint8_t on) {
  for (C_BattleStatus* p : panels)
    if (p) {
      p->*flag = on;
      p->PlaceSubParts();
    }
}
}  // namespace

void C_SceneGame_Dummy::SetShowStatus(uint8_t on) {
  showStatus = on;
  SwitchPanels(statusPanels, &C_BattleStatus::showMain, on);
}
void C_SceneGame_Dummy::SetShowGauge(uint8_t on) {
  showGauge = on;
  SwitchPanels(statusPanels, &C_BattleStatus::showGauge, on);
}
void C_SceneGame_Dummy::SetShowSpecialButtons(uint8_t on) {
  showSpecialButtons = on;
  SwitchPanels(statusPanels, &C_BattleStatus::showSpecialButton, on);
}
void C_SceneGame_Dummy::SetShowSkillButtons(uint8_t on) {
  showSkillButtons = on;
  SwitchPanels(statusPanels, &C_BattleStatus::showSkills, on);
}

void C_SceneGame_Dummy::SetShowMiniMap(uint8_t on) {
  SetWindowVisible(FindWindow("PLN", miniMapWinNo), on);
  showMiniMap = on;
}

void C_SceneGame_Dummy::SetShowPts(uint8_t on) {
  SetWindowVisible(FindWindow("PLN", traceWinNo), on);
  showPts = on;
}

void C_SceneGame_Dummy::ResetWindowLayout() {
  // The panels side by side at the bottom right: party panel 2 at the right edge, the
  // special panel left of party panel 0.
  for (int i = 0; i < 3; ++i) {
    SetLayerRightMargin(statusPanels[i], static_cast<float>(2 - i) * 166.0f);
    SetLayerBottomMargin(statusPanels[i], 10.0f);
  }
  SetLayerRightMargin(statusPanels[3], 498.0f);
  SetLayerBottomMargin(statusPanels[3], 9.0f);
  const float scale = g_LayoutScale > 0 ? g_LayoutScale : 1.0f;
  const float right = static_cast<float>(g_DesignWidth) * 0.5f, top = static_cast<float>(g_DesignHeight) * -0.5f;
  C_WindowLayer* trace = FindWindow("PLN", traceWinNo);
  float nextTop = top;
  if (trace) {
    trace->SetLeft(right - trace->GetScaledWidth(0) / scale);
    trace->SetTop(top);
    nextTop = top + trace->GetScaledHeight(0) / scale;
  }
  // Without a trace window the mini-map takes the corner itself.
  if (C_WindowLayer* mini = FindWindow("PLN", miniMapWinNo); mini && mini != trace) {
    mini->SetLeft(right - mini->GetScaledWidth(0) / scale);
    mini->SetTop(nextTop);
  }
}

// ---- the status page ----

namespace {
C_AnimeChara* StatusUnit(C_SceneGame_Dummy& s) {
  const int kind = s.fastVars.ints[0] >= kAllyCount ? 0 : s.fastVars.ints[0];
  return AsUnit(s.PartyUnit(s.FindUnitSlot(kind)));
}
}  // namespace

void C_SceneGame_Dummy::FillStatusPage() {
  C_AnimeChara* u = StatusUnit(*this);
  if (!u) return;
  CharaStatus st;
  u->SaveStatus(&st);
  FastVars& f = fastVars;

  // The level's two digits from the digit sheet.
  const int level = st.level < 0 ? 0 : st.level;
  for (int picture = 0; picture < 2; ++picture) {
    C_BaseCharaLayer* p = pictures.PlainPicture(picture);
    if (!p || pictures.PlainPictureIndex(p) != picture) continue;
    SetLevelDigitCell(p->Front(), picture == 0 ? level : level / 10);
  }

  const int values[19] = {st.nowHP,
                          st.maxHP,
                          st.nowMP,
                          st.maxMP,
                          TruncToIntRange(st.bPower),
                          TruncToIntRange(st.bDefense),
                          TruncToIntRange(st.bSpeed),
                          TruncToIntRange(st.bSplit),
                          TruncToIntRange(st.bQuickness),
                          st.bEnFire,
                          st.bEnIce,
                          st.bEnGrv,
                          st.bEnHard,
                          st.bEnSeal,
                          st.bEnLess,
                          st.bEnStop,
                          st.specialStock,
                          st.feel,
                          st.specialGain};
  for (int i = 0; i < 19; ++i) f.ints[9 + i] = values[i];
  f.ints[29] = st.nowExp;
  // Two columns for everything but life and points: a wild value shows as 99.
  for (int k = 13; k <= 27; ++k)
    if (f.ints[k] > 1000) f.ints[k] = 99;
  for (int i = 0; i <= 18; ++i) SetPlainText(*this, 12 + i, FullWidthColumn(f.ints[9 + i], i < 4 ? 3 : 2));
  SetPlainText(*this, 47, FullWidthRightAligned(f.ints[29], 8));

  constexpr int kNamesShown = 16;
  int listed = 0, learned = 0;
  for (const AllySkillEntry& e : u->learnedSkills) {
    if (e.learned != 1) continue;
    ++learned;
    if (listed < kNamesShown) f.strs[listed++] = SkillNameOf(e.skill);
  }
  for (int i = listed; i < kNamesShown; ++i) f.strs[i].clear();
  f.ints[28] = listed;
  f.ints[30] = learned;
  for (int i = 0; i < kNamesShown; ++i) SetPlainText(*this, 31 + i, f.strs[i]);
}

bool C_SceneGame_Dummy::FillLearnedSkillPage() {
  FastVars& f = fastVars;
  C_AnimeChara* u = StatusUnit(*this);
  const int n = f.ints[1];
  // The names go into n fast texts: a page larger than them is no page the menu shows.
  if (!u || n < 0 || n > kFast) return true;
  std::vector<std::string> names;
  if (!LearnedSkillPage(u->learnedSkills, n, f.ints[2], &names)) return false;
  const int listed = static_cast<int>(names.size());
  for (int i = 0; i < listed; ++i) f.strs[i] = names[static_cast<size_t>(i)];
  f.ints[28] = listed;
  for (int i = listed; i < n; ++i) f.strs[i].clear();
  for (int i = 0; i < n; ++i) SetPlainText(*this, 31 + i, f.strs[i]);
  return true;
}

// ---- the status panels ----

namespace {
// Party panel i for the unit of party slot i + 1; the panel of an empty slot stays hidden.
void SetupPartyPanel(C_SceneGame_Dummy& s, int i) {
  C_BattleStatus* p = s.statusPanels[i];
  auto* u = dynamic_cast<C_AnimeChara*>(s.PartyUnit(i + 1));
  const bool empty = !u || !u->inUse || u->kind < 0;
  p->Setup(i, empty ? 0 : u->kind, u, &s);
  p->SetTextArea(0, 108, 100, 170);
  p->SetFont(0, 15, "\x82\x6C\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4E", 400);  // "ＭＳ ゴシック"
  p->SetText("\x8D\x73\x93\xAE\x81\x48", 0);  // "行動？" until the tactic is known
  p->shownTactic = -1;
  p->PlaceSubParts();
  SetLayerRightMargin(p, static_cast<float>(2 - i) * 166.0f);
  SetLayerBottomMargin(p, 10.0f);
  if (empty) {
    p->shown = 0;
  } else {
    p->Show(0);
    p->shown = 1;
  }
}
}  // namespace

void C_SceneGame_Dummy::CreateStatusPanels() {
  for (int i = 0; i < 4; ++i) {
    delete statusPanels[i];
    statusPanels[i] = new C_BattleStatus();
  }
  for (int i = 0; i < 3; ++i) SetupPartyPanel(*this, i);
  statusPanels[3]->Setup(-1, -1, dynamic_cast<C_AnimeChara*>(PartyUnit(1)), this);
  statusPanels[3]->PlaceSubParts();
  SetLayerRightMargin(statusPanels[3], 498.0f);
  SetLayerBottomMargin(statusPanels[3], 9.0f);
  statusPanels[3]->Show(0);
}

void C_SceneGame_Dummy::StatusPanelsStep() {
  for (int i = 3; i >= 0; --i) {
    C_BattleStatus* p = statusPanels[i];
    if (!p) continue;
    // The first script places the party after the scene's start: a member that takes an
    // empty slot gets its panel then.
    if (i < 3 && !p->shown && p->unit && p->unit->inUse && p->unit->kind >= 0) SetupPartyPanel(*this, i);
    if (!p->shown) continue;
    if (battleState == kBattleRunning && !panelStop) {
      const int r = p->HandleMouse(0);
      C_AnimeChara* u = p->unit;
      if (i < 3 && (r & ~3) && u && u->life > 0 && battleState == kBattleRunning && menuMode == -1 &&
          u->attackStep < 3) {
        OpenCharaMenu(u);
        // The anchor walks to the member whose panel was clicked.
        if (auto* anchor = dynamic_cast<C_ZikiPty*>(PartyUnit(0)); anchor && anchor->kind == -1)
          anchor->StartMoveToPoint(u->position);
      }
    }
    p->Tick();
    // A panel being dragged holds the mouse: the battle does not pick or drag through it.
    if (p->leftDragging) panelStop = 1;
  }
}
