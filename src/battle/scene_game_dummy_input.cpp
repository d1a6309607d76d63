// The battle's pointer: the pick ray under the cursor, the unit it hovers or clicks (under
// the rules of the order or skill being aimed), the ground point under it, the press that
// starts a camera drag, and the right click that opens and closes the battle's menus.
#include <cmath>

#include "battle/scene_game_dummy.h"
#include "chara3d/anime_chara.h"
#include "chara3d/camera.h"
#include "core/globals.h"
#include "core/text_helpers.h"
#include "save/skill_table.h"
#include "world3d/map_pty.h"

namespace {
constexpr uint32_t kLeftPress = 1u << 0, kRightPress = 1u << 3;
// A unit is picked on a sphere around its middle; while a skill is aimed the sphere
// shrinks to its feet, so neighbours in a crowd can be told apart.
constexpr float kPickRadius = 0.5f, kPickRaise = 0.5f, kAimPickRadius = 0.25f;
constexpr float kGroundRayLength = 9999.9f;
// A skill aimed with no user has no reach to stay within.
constexpr float kNoUserReach = 99999.9f;
// The right menu's size: it opens at the cursor unless that would run off the screen.
constexpr int32_t kRightMenuWidth = 220, kRightMenuHeight = 230;

bool OnPartySide(const C_BaseChara* u) { return u->side == 0 || u->side == 1; }
}  // namespace

void C_SceneGame_Dummy::MenuPositionFor(int32_t mouseX, int32_t mouseY, int32_t w, int32_t h, int32_t* x,
                                        int32_t* y) {
  // A layout scale of 0 (no screen yet) would divide by zero; the design space is then
  // the screen.
  const float s = g_LayoutScale > 0 ? g_LayoutScale : 1.0f;
  float px = static_cast<float>(mouseX + g_ScreenWidth / 2);
  float py = static_cast<float>(mouseY + g_ScreenHeight / 2);
  if (px > static_cast<float>(g_DesignWidth - w) * s) px -= static_cast<float>(w) * s;
  if (py > static_cast<float>(g_DesignHeight - h) * s) py -= static_cast<float>(h) * s;
  *x = TruncToIntRange(px / s);
  *y = TruncToIntRange(py / s);
}

bool C_SceneGame_Dummy::SkillTargetAllowed(const C_BaseChara* unit) const {
  const SkillRecord* skill = FindSkill(chosenSkill);
  if (!skill) return true;
  const float reach = menuUnit ? skill->reach : kNoUserReach;
  // Without a user the distance is negative, so every unit is within reach.
  const float d = DistanceCharaToChara(menuUnit, *unit);
  switch (skill->targetMode) {
    case 0: return OnPartySide(unit) && d <= reach;
    case 1: return !OnPartySide(unit) && d <= reach;
    case 2: return d <= reach;
    case 3: return skill->kind == 5 || skill->kind == 6;
    case 4: return unit == menuUnit;
    default: return true;
  }
}

bool C_SceneGame_Dummy::PickRay(bool pickUnits, bool pickGround, C_BaseChara** outUnit, m3d::Vec3* outPoint,
                                uint8_t* outFlag) {
  bool hit = false;
  if (pickUnits && outUnit && !allUnits.empty()) {
    const bool aiming = battleState == kBattleSkillTarget;
    const float radius = aiming ? kAimPickRadius : kPickRadius;
    const float raise = aiming ? 0.0f : kPickRaise;
    // allUnits is sorted near to far: the last one the ray meets is the farthest, and it
    // is the one picked, so a unit standing behind another can still be clicked.
    for (auto it = allUnits.rbegin(); it != allUnits.rend(); ++it) {
      C_BaseChara* u = *it;
      if (!u || u->visible != 1) continue;
      if (m3d::IntersectSphere(u->position + m3d::Vec3{0, raise, 0}, radius, rayNear, rayDir)) {
        *outUnit = u;
        hit = true;
        break;
      }
    }
  }
  if (pickGround && outPoint) {
    float distance = 0;
    m3d::Vec3 point;
    if (map && map->Ray(rayNear, m3d::Normalize(rayDir), kGroundRayLength, &distance, &point)) {
      *outPoint = point;
      hit = true;
    }
    if (outFlag) *outFlag = map && map->GetWallAt(*outPoint) == 0 ? 1 : 0;
  }
  return hit;
}

void C_SceneGame_Dummy::MousePick(m3d::Vec3* outPoint, uint8_t* outFlag, bool pickUnits) {
  if (!outPoint || !outFlag) return;
  const int32_t px = g_MouseX + g_ScreenWidth / 2, py = g_MouseY + g_ScreenHeight / 2;
  m3d::Mat4 view, projection;
  if (camera && camera->ViewAndProjection(&view, &projection)) {
    const m3d::Viewport vp{0, 0, static_cast<float>(g_ScreenWidth), static_cast<float>(g_ScreenHeight), 0, 1};
    const m3d::Mat4 world;
    m3d::Vec3 nearPoint, farPoint;
    if (m3d::Unproject({static_cast<float>(px), static_cast<float>(py), 0}, vp, projection, view, world, nearPoint) &&
        m3d::Unproject({static_cast<float>(px), static_cast<float>(py), 1}, vp, projection, view, world, farPoint)) {
      rayNear = nearPoint;
      rayFar = farPoint;
      rayDir = rayFar - rayNear;
    }
  }
  const bool leftPress = (g_MouseEvents & kLeftPress) != 0;
  if (pickUnits) {
    C_BaseChara* hit = nullptr;
    PickRay(true, false, &hit, nullptr, nullptr);
    hoveredUnit = hit && hit->kind != -1 ? hit : nullptr;
    if (C_BaseChara* u = hoveredUnit) {
      if (battleState == kBattleSkillTarget) {
        if (!SkillTargetAllowed(u))
          hoveredUnit = nullptr;
        else if (leftPress)
          clickedUnit = u;
      } else if (menuMode == 12) {
        // Choosing whom to attack: a companion is no answer; an opponent under the cursor
        // is taken at once.
        if (OnPartySide(u))
          hoveredUnit = clickedUnit = nullptr;
        else
          clickedUnit = u;
      } else if (menuMode == 13) {
        // Choosing move points: only the ground counts.
        hoveredUnit = clickedUnit = nullptr;
      } else if (u->side == 0 && leftPress) {
        clickedUnit = u;
        const auto* a = dynamic_cast<const C_AnimeChara*>(u);
        if (battleState == kBattleRunning && u->life > 0 && a && a->attackStep < 3 && a->holdState != 2)
          OpenCharaMenu(u);
      }
    }
  }
  // Where the ray meets no ground the point of the last frame stays: the skill and move
  // orders read it, and an unwritten point would send them anywhere.
  *outPoint = groundCursor;
  PickRay(false, true, nullptr, outPoint, outFlag);
  groundCursor = *outPoint;
  if (!hoveredUnit) {
    if (leftPress) {
      dragAnchorX = static_cast<float>(g_MouseX);
      dragAnchorY = static_cast<float>(g_MouseY);
      if (menuMode != 13) leftDrag = 1;
    } else if (g_MouseEvents & kRightPress) {
      rightDrag = 1;
      dragAnchorX = static_cast<float>(g_MouseX);
      dragAnchorY = static_cast<float>(g_MouseY);
    }
  }
}

void C_SceneGame_Dummy::RightClick() {
  auto start = [this](const char* file, const char* label) { StartBattleEvent(file, label); };
  // The status and configuration menus go back to the menu they were opened from; the
  // scripts read it from the fast text 19.
  auto returnTo = [this](const char* file) { fastVars.strs[19] = file; };
  switch (battleState) {
    case kBattleRunning:
      PutMenuPosition(kRightMenuWidth, kRightMenuHeight);
      clickedUnit = hoveredUnit = nullptr;
      menuItem = 0;
      battleState = kBattleRightMenu;
      menuMode = -1;
      start("RightMenu.evt", "*lbl_Init");
      break;
    case kBattleSkillTarget:
      battleState = kBattleRunning;
      menuUnit = nullptr;
      break;
    case kBattleRightMenu:
      switch (menuItem) {
        case 1:
          start("RightMenu_sub.evt", "*lbl_Destroy");
          menuItem = 0;
          break;
        case 2:
          returnTo("RightMenu.evt");
          start("ConfMenu.evt", "*lbl_Destroy");
          menuItem = 0;
          menuMode = -1;
          break;
        case 3:
          break;
        case 4:
          returnTo("RightMenu.evt");
          start("StatusMenu.evt", "*lbl_Destroy");
          menuItem = 0;
          menuMode = -1;
          break;
        default:
          start("RightMenu.evt", "*lbl_Destroy");
          menuItem = -1;
          battleState = kBattleRunning;
          menuMode = -1;
          break;
      }
      break;
    case kBattleCharaMenu:
      if (menuItem == 6 || menuItem == 7 || menuItem == 11) {
        start("CharaMenu_sub_3D.evt", "*lbl_Destroy");
        menuItem = 5;
        menuMode = -1;
      } else if (menuItem == 8 || menuItem == 12) {
        start("CharaMenu_sub_sub_3D.evt", "*lbl_Destroy");
        menuMode = menuItem == 8 ? 17 : 18;
        menuItem = menuItem == 8 ? 7 : 11;
      } else if (menuItem == 15) {
        returnTo("CharaMenu_3D.evt");
        start("StatusMenu.evt", "*lbl_Destroy");
        menuItem = 5;
        menuMode = -1;
      } else if (menuMode == 13) {
        // A right click takes back the last move point; with none left it ends the order.
        bool empty = true;
        if (allPartyOrder) {
          if (!sharedWaypoints.empty()) sharedWaypoints.pop_back();
          empty = sharedWaypoints.empty();
        } else if (menuUnit) {
          if (!menuUnit->pendingGoals.empty()) menuUnit->pendingGoals.pop_back();
          empty = menuUnit->pendingGoals.empty();
        }
        if (!empty) break;
        ExecCommandLine(kCloseOrderWindow);
        menuMode = -1;
        RestoreInfoWindows();
        start(allPartyOrder ? "RightMenu.evt" : "CharaMenu_3D.evt", "*lbl_Destroy");
        battleState = kBattleRunning;
        menuItem = -1;
        menuUnit = nullptr;
        allPartyOrder = 0;
      } else {
        start("CharaMenu_3D.evt", "*lbl_Destroy");
        battleState = kBattleRunning;
        menuItem = -1;
        menuUnit = nullptr;
      }
      break;
    default:
      break;
  }
}
