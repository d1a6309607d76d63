// The player's orders once the character menu hands them over: whom to attack, where to
// move, whom the close-up follows; aiming a skill at a unit or a point with the area it
// will reach highlighted; the hero's special gauge and stock; and the cut-ins that play
// before a special or a strong skill fires.
#include <algorithm>

#include "battle/battle_specials.h"
#include "battle/scene_game_dummy.h"
#include "chara3d/anime_chara.h"
#include "chara3d/camera.h"
#include "core/globals.h"
#include "save/skill_table.h"
#include "world3d/map_pty.h"

namespace {
constexpr uint32_t kLeftPress = 1u << 0, kRightPress = 1u << 3, kRightRelease = 1u << 4;
// Ordinary skills from this number on are strong enough to play their user's cut-in.
constexpr int32_t kFirstCutinSkill = 186;
// A point skill aimed without a user has no reach to stay within.
constexpr float kNoUserReach = 9999.9f;
// Objects of this kind (the area markers) never take part in a skill's area.
constexpr int32_t kAreaMarkerKind = 10001;
// The move order scrolls the camera while the cursor is this close to an edge.
constexpr int32_t kEdgeScrollBand = 64;
constexpr int32_t kStickFull = 32767;
constexpr const char* kCutinEvent = "SpecialCutin.evt";

bool OnPartySide(const C_BaseChara* u) { return u && (u->side == 0 || u->side == 1); }
C_AnimeChara* AsAnime(C_BaseChara* u) { return dynamic_cast<C_AnimeChara*>(u); }
bool IsAttackKind(int32_t kind) { return kind == 0 || kind == 4; }
}  // namespace

int32_t C_SceneGame_Dummy::PanelIndexOf(const C_BaseChara* unit) const {
  for (int slot = 1; slot <= 3; ++slot)
    if (unit && PartyUnit(slot) == unit) return slot - 1;
  return -1;
}

void C_SceneGame_Dummy::SetFocusUnit(C_BaseChara* unit) {
  if (unit == focusUnit) return;
  focusUnit = unit;
  if (focusCamera) focusCamera->SetTarget(unit);
}

bool C_SceneGame_Dummy::SelectSkill(int32_t skill, C_BaseChara* unit) {
  // A skill number outside the table has nothing to aim.
  const SkillRecord* s = FindSkill(skill);
  auto* u = AsAnime(unit);
  if (!s || !u || u->status.nowMP < s->mpCost) return false;
  menuUnit = unit;
  chosenSkill = skill;
  battleState = kBattleSkillTarget;
  return true;
}

bool C_SceneGame_Dummy::SelectSkillIfAble(int32_t skill, C_BaseChara* unit) {
  // A unit already in a skill's action cannot start aiming another.
  const auto* u = AsAnime(unit);
  if (u && (u->attackStep == 3 || u->attackStep == 4)) return false;
  return SelectSkill(skill, unit);
}

void C_SceneGame_Dummy::ResumeFromSkillPause() {
  if (battleState != kBattleCutin) return;
  battleState = kBattleRunning;
  // The world was darkened for the cut-in or the skill's pause; nothing else lights it
  // again, and the rest of the battle would be played in the dark.
  g_DimWorld = 0;
}

// ---- orders ----

void C_SceneGame_Dummy::UpdateOrderTarget(PadInput* input) {
  const bool leftPress = (g_MouseEvents & kLeftPress) != 0;
  // The units an order for the whole party reaches: the members in the first three
  // slots that are in this battle and standing.
  // A unit that fell while its order was being given takes none.
  auto forOrderedUnits = [this](auto&& order) {
    if (!allPartyOrder) {
      if (auto* u = AsAnime(menuUnit); u && u->life > 0) order(u);
      return;
    }
    for (int slot = 1; slot <= 3; ++slot) {
      auto* u = AsAnime(PartyUnit(slot));
      if (u && u->kind != -1 && u->status.inBattle && u->life > 0) order(u);
    }
  };
  auto acknowledge = [this](C_AnimeChara* u) {
    if (PanelIndexOf(u) >= 0) PlayBattleVoice(1, u);
  };
  auto startEvent = [this](const char* file, const char* label) { StartBattleEvent(file, label); };
  switch (menuMode) {
    case 14:
      SetFocusUnit(menuUnit);
      battleState = kBattleRunning;
      menuMode = -1;
      menuUnit = nullptr;
      return;
    case 12: {
      if (menuUnit && menuUnit == PartyUnit(0)) {
        // The camera anchor fights no one.
        ExecCommandLine(kCloseOrderWindow);
        battleState = kBattleRunning;
        menuMode = -1;
        menuUnit = nullptr;
        RestoreInfoWindows();
        return;
      }
      if (leftPress) {
        if (!clickedUnit) return;
        C_BaseChara* foe = clickedUnit;
        forOrderedUnits([&](C_AnimeChara* u) {
          u->CancelRoute();
          u->SetTarget(foe);
          acknowledge(u);
        });
        ExecCommandLine(kCloseOrderWindow);
        startEvent("CharaMenu_3D.evt", "*lbl_Destroy");
        battleState = kBattleRunning;
        menuUnit = nullptr;
      } else if (g_MouseEvents & kRightPress) {
        ExecCommandLine(kCloseOrderWindow);
      } else {
        return;
      }
      menuMode = -1;
      RestoreInfoWindows();
      allPartyOrder = 0;
      return;
    }
    case 13: {
      // Walls and cells outside the map take no move point.
      const bool atWall = !map || map->GetWallAt(groundCursor) != 0;
      if (leftPress) {
        if (atWall) return;
        if (allPartyOrder)
          sharedWaypoints.push_back(groundCursor);
        else if (menuUnit)
          menuUnit->AddGoalPoint(groundCursor);
        return;
      }
      if (!g_LeftDoubleClick) {
        const bool rightClicked = (g_MouseEvents & kRightRelease) && g_BattleInput.rightClickCandidate;
        if (rightClicked || !input) return;
        const int32_t halfW = g_ScreenWidth / 2, halfH = g_ScreenHeight / 2;
        if (g_MouseX < kEdgeScrollBand - halfW) input->axis1X = -kStickFull;
        if (g_MouseX > halfW - kEdgeScrollBand) input->axis1X = kStickFull;
        if (g_MouseY < kEdgeScrollBand - halfH) input->axis1Y = -kStickFull;
        if (g_MouseY > halfH - kEdgeScrollBand) input->axis1Y = kStickFull;
        return;
      }
      if (atWall) return;
      if (allPartyOrder) {
        if (sharedWaypoints.empty()) return;
        forOrderedUnits([&](C_AnimeChara* u) {
          u->SetTarget(nullptr);
          u->pendingGoals.clear();
          for (const m3d::Vec3& p : sharedWaypoints) u->AddGoalPoint(p);
          u->pointGoal = 1;
          u->target = nullptr;
          u->RequestRoute();
          u->holdPoint = sharedWaypoints.back();
          acknowledge(u);
        });
      } else if (auto* u = AsAnime(menuUnit); u && u->life > 0 && !u->pendingGoals.empty()) {
        u->pointGoal = 1;
        u->target = nullptr;
        u->RequestRoute();
        u->holdPoint = u->pendingGoals.back();
        acknowledge(u);
      }
      ExecCommandLine(kCloseOrderWindow);
      startEvent("CharaMenu_3D.evt", "*lbl_Destroy");
      battleState = kBattleRunning;
      menuUnit = nullptr;
      menuMode = -1;
      RestoreInfoWindows();
      allPartyOrder = 0;
      return;
    }
    default:
      return;
  }
}

// ---- skill targets ----

void C_SceneGame_Dummy::UpdateSkillTarget(const m3d::Vec3& groundPoint) {
  const int32_t k = chosenSkill;
  const SkillRecord* s = FindSkill(k);
  // No skill (or one outside the table) to aim: back to the battle.
  if (k < 0 || !s) {
    battleState = kBattleRunning;
    menuUnit = nullptr;
    return;
  }
  auto* user = AsAnime(menuUnit);
  const bool leftPress = (g_MouseEvents & kLeftPress) != 0;

  auto highlightNear = [&](const UnitVector& list, const m3d::Vec3& centre, const C_BaseChara* except,
                           bool objects) {
    for (C_BaseChara* u : list) {
      if (!u || u == menuUnit || u == except || (objects && u->kind == kAreaMarkerKind)) continue;
      if (DistancePointToChara(centre, *u) <= s->radius) highlightList.push_back(u);
    }
  };
  auto reserve = [&]() {
    if (!user || !user->ReserveSkill(k)) return;
    chosenSkill = -1;
    cutinActors.push_back(user);
    g_DimWorld = 1;
    battleState = kBattleCutin;
    menuUnit = nullptr;
  };
  auto fireAtUnit = [&](C_BaseChara* t) {
    if (!user) return;
    if (!IsAttackKind(s->kind)) {
      user->skillTarget = t;
      user->pointGoal = 0;
    } else {
      user->SetTarget(t);
    }
    if (k >= g_SkillCount)
      StartSpecialCutin(k);
    else if (k >= kFirstCutinSkill)
      StartSoloCutin(FindUnitSlot(user->kind), k);
    else
      reserve();
  };
  auto fireAtPoint = [&]() {
    if (!user) return;
    user->targetPoint = groundCursor;
    user->target = nullptr;
    if (k >= g_SkillCount) {
      StartSpecialCutin(k);
      chosenSkill = -1;
    } else if (k >= kFirstCutinSkill) {
      StartSoloCutin(FindUnitSlot(user->kind), k);
    } else if (s->kind != 5 || (map && map->GetWallAt(groundCursor) == 0)) {
      // A summoning skill (kind 5) needs free ground for what it calls.
      reserve();
    }
  };

  switch (s->targetMode) {
    case 1:
      if (user && clickedUnit && OnPartySide(user) && !OnPartySide(clickedUnit) && leftPress)
        fireAtUnit(clickedUnit);
      else if (hoveredUnit && !OnPartySide(hoveredUnit) && s->radius > 0) {
        highlightNear(enemies, hoveredUnit->position, hoveredUnit, false);
        highlightNear(objectUnits, hoveredUnit->position, hoveredUnit, true);
      }
      break;
    case 2:
      if (user && clickedUnit && leftPress)
        fireAtUnit(clickedUnit);
      else if (hoveredUnit && s->radius > 0) {
        highlightNear(allies, hoveredUnit->position, hoveredUnit, false);
        highlightNear(enemies, hoveredUnit->position, hoveredUnit, false);
        highlightNear(objectUnits, hoveredUnit->position, hoveredUnit, true);
      }
      break;
    case 3: {
      if ((s->kind == 5 || s->kind == 6) && clickedUnit) break;
      const float limit = user ? s->reach : kNoUserReach;
      if (user) user->aimPoint = groundPoint;
      const float d = user ? DistancePointToChara(groundPoint, *user) : 0.0f;
      if (d > limit) break;
      if (leftPress) {
        fireAtPoint();
      } else if (!IsAttackKind(s->kind)) {
        highlightNear(allies, groundPoint, clickedUnit, false);
      } else {
        highlightNear(enemies, groundPoint, hoveredUnit, false);
        highlightNear(objectUnits, groundPoint, hoveredUnit, true);
      }
      break;
    }
    case 0:
    case 4:
    case 5: {
      bool fired = false;
      if (user && clickedUnit && OnPartySide(user) && OnPartySide(clickedUnit)) {
        // A recovery skill is spent only on a unit that has what it cures.
        const bool needed = s->kind != 2 || clickedUnit->HasCondition(s->statusKind);
        if (needed && leftPress) {
          fireAtUnit(clickedUnit);
          fired = true;
        }
      }
      if (!fired && hoveredUnit && OnPartySide(hoveredUnit) && s->radius > 0)
        highlightNear(allies, hoveredUnit->position, hoveredUnit, false);
      break;
    }
    default:
      break;
  }
  // Summons and placed skills show their cursor on the ground, not on a unit.
  if (chosenSkill >= 0 && (s->kind == 5 || s->kind == 6) && hoveredUnit) {
    g_BattleInput.highlight = 1;
    hoveredUnit = clickedUnit = nullptr;
  }
}

// ---- specials and cut-ins ----

bool C_SceneGame_Dummy::IsSpecialPartyReady(int32_t special) const {
  const C_BaseChara* hero = PartyUnit(1);
  int32_t members[3];
  if (!hero || hero->life <= 0 || GetComboMembers(special, members) == 0) return false;
  for (int32_t kind : members) {
    if (kind < 0) continue;
    bool present = false;
    for (int slot = 1; slot <= 3 && !present; ++slot) {
      const C_BaseChara* u = PartyUnit(slot);
      present = u && u->kind == kind && u->life > 0;
    }
    if (!present) return false;
  }
  return true;
}

bool C_SceneGame_Dummy::CanUseSpecial(int32_t special) const {
  if (!IsSpecialPartyReady(special)) return false;
  const auto* hero = dynamic_cast<const C_AnimeChara*>(PartyUnit(1));
  return hero && hero->status.specialStock >= SpecialStockCost(special);
}

void C_SceneGame_Dummy::StepSpecialGauge() {
  auto* hero = AsAnime(PartyUnit(1));
  if (!hero) return;
  CharaStatus& st = hero->status;
  if (st.specialStock >= specialCount) return;
  st.feel = std::max(0, st.feel + st.specialGain);
  if (st.feel < 100) return;
  // A full gauge becomes one more stock; at the last stock the gauge stays just short of
  // full, and it is emptied when a special uses that stock.
  ++st.specialStock;
  st.feel = st.specialStock >= specialCount ? 99 : 0;
}

void C_SceneGame_Dummy::StartSpecialCutin(int32_t special) {
  auto* hero = AsAnime(PartyUnit(1));
  if (!hero || hero->kind != 0 || !hero->ReserveSkill(special)) return;
  int32_t members[3];
  const int32_t count = GetComboMembers(special, members);
  const bool twoPartners = count > 2;
  const int32_t cost = twoPartners ? 3 : 1;
  CharaStatus& st = hero->status;
  if (st.specialStock == specialCount) st.feel = 0;
  st.specialStock = std::max(0, st.specialStock - cost);
  if (st.specialStock == 2) st.feel = 0;
  fastVars.ints[0] = count;
  fastVars.ints[1] = 0;
  fastVars.ints[2] = members[1];
  fastVars.ints[3] = members[2];
  battleState = kBattleCutin;
  g_DimWorld = 1;
  const int32_t heroSuffix = twoPartners ? 3 : 1, partnerSuffix = twoPartners ? 3 : 2;
  for (int i = 0; i < 3; ++i)
    fastVars.strs[i] = members[i] < 0 ? std::string()
                                      : CutinPictureName(members[i], playerIsFemale != 0, i == 0 ? heroSuffix : partnerSuffix);
  StartBattleEvent(kCutinEvent, "");
  chosenSkill = -1;
  menuUnit = nullptr;
}

void C_SceneGame_Dummy::StartSoloCutin(int32_t slot, int32_t skill) {
  auto* u = AsAnime(PartyUnit(slot));
  if (!u || !u->ReserveSkill(skill)) return;
  battleState = kBattleCutin;
  g_DimWorld = 1;
  fastVars.ints[0] = 1;
  fastVars.ints[1] = u->kind;
  fastVars.ints[2] = fastVars.ints[3] = -1;
  fastVars.strs[0] = CutinPictureName(u->kind, playerIsFemale != 0, 1);
  // A special before may have left its partners' pictures here.
  fastVars.strs[1].clear();
  fastVars.strs[2].clear();
  StartBattleEvent(kCutinEvent, "");
  chosenSkill = -1;
  menuUnit = nullptr;
}
