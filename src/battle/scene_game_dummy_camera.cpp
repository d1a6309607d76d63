// The battle's cameras and pointer input: the wheel's zoom and close-up mode, the drag
// that turns and moves the main camera, and the per-frame settings of the main camera
// and the close-up camera that follows focusUnit.
#include <cmath>

#include "battle/scene_game_dummy.h"
#include "chara3d/anime_chara.h"
#include "chara3d/camera.h"
#include "core/globals.h"
#include "platform/window.h"

namespace {
// The close-up camera per focus mode: height, distance, look-at height, and the turn
// added to the followed unit's yaw for the wanted view angle.
struct FocusView {
  float height, distance, lookAtHeight, turn;
};
constexpr FocusView kFocusViews[4] = {
    {0.3f, 1.5f, 0.45f, 1.5707964f},
    {0.3f, 1.5f, 0.45f, 4.712389f},
    {1.2f, 1.05f, 0.9f, 4.712389f},
    {1.2f, 1.8f, 0.9f, 4.712389f},
};
constexpr int kCloseView = 3;
// The close-up turns an eighth of the remaining way a frame, weighted by how far apart
// the two directions are, so it settles without overshooting.
constexpr float kFocusTurnRate = 0.125f;

bool CtrlHeld() { return win::IsKeyHeld(win::kVkControl); }
}  // namespace

float FocusYawStep(float yaw, float wanted) {
  const float ax = std::cos(wanted), ay = std::sin(wanted);
  const float bx = std::cos(yaw), by = std::sin(yaw);
  const float side = ay * bx - ax * by;
  const float s = side > 0 ? 1.0f : side < 0 ? -1.0f : 0.0f;
  return yaw + kFocusTurnRate * (1.0f - (ax * bx + ay * by)) * s;
}

void C_SceneGame_Dummy::WheelInput() {
  if (g_WheelSteps == 0) return;
  if (CtrlHeld()) {
    if (g_WheelSteps > 0 && focusCamMode > 0) --focusCamMode;
    if (g_WheelSteps < 0 && focusCamMode < 3) ++focusCamMode;
    return;
  }
  if (g_WheelSteps > 0) {
    if (zoomStep >= kCloseView) {
      zoom = 0.5f;
      zoomStep = 0;
    } else {
      zoom += 0.1f;
      if (zoom > 1.5f) zoom = 1.5f;
    }
  } else if (zoomStep < kCloseView) {
    zoom -= 0.1f;
    if (zoom < 0.5f) {
      zoom = 0.5f;
      zoomStep = kCloseView;
    }
  }
  if (camera) camera->glideRequest = 1;
}

bool C_SceneGame_Dummy::CameraDragInput(PadInput& input) {
  const float dx = static_cast<float>(g_MouseX) - dragAnchorX;
  const float dy = static_cast<float>(g_MouseY) - dragAnchorY;
  const int32_t ix = static_cast<int32_t>(dx), iy = static_cast<int32_t>(dy);
  if (leftDrag) {
    if (CtrlHeld()) {
      if (dx > 0)
        input.wAxis = ix * 2047;
      else
        input.qAxis = ix * -2047;
    } else {
      input.axis1X = ix * -8191;
      input.axis1Y = iy * -8191;
    }
  } else if (rightDrag) {
    if (dx > 0)
      input.wAxis = ix * 8191;
    else
      input.qAxis = ix * -8191;
  } else {
    return false;
  }
  dragAnchorX = static_cast<float>(g_MouseX);
  dragAnchorY = static_cast<float>(g_MouseY);
  if (leftDrag && !g_LeftButtonHeld) leftDrag = 0;
  if (rightDrag && !g_RightButtonHeld) rightDrag = 0;
  return true;
}

void C_SceneGame_Dummy::UpdateCameras(PadInput& input) {
  if (!camera || !focusCamera) return;
  if (partyPool && !allies.empty()) {
    // While the player's unit aims at its target on its own, both cameras look along its
    // attack.
    auto* leader = dynamic_cast<C_AnimeChara*>(allies.front());
    const uint8_t along = leader && leader->autoTarget == 1 && leader->target ? 1 : 0;
    for (C_Camera* c : {camera, focusCamera}) {
      c->directionMode = along;
      if (along) c->direction = leader->attackDir;
    }
  }
  PadInput main = input;
  // Sideways stick turns the far views only through the drag; in the close view it
  // orbits.
  if (zoomStep != kCloseView) main.axis1X = 0;
  camera->Update(main);
  focusCamera->Update(input);

  const FocusView& v = kFocusViews[focusCamMode >= 0 && focusCamMode < 4 ? focusCamMode : 0];
  focusCamera->followHeight = v.height;
  focusCamera->distance = v.distance;
  focusCamera->lookAtHeight = v.lookAtHeight;
  const float f = focusCamera->followed ? focusCamera->followed->rotation.y : 0.0f;
  focusCamera->yaw = FocusYawStep(focusCamera->yaw, -f - v.turn);

  if (zoomStep == kCloseView) {
    camera->followHeight = 1.8f;
    camera->distance = 3.0f;
    camera->lookAtHeight = 1.2f;
  } else {
    camera->followHeight = zoom * 9.0f;
    camera->distance = zoom * 7.5f;
  }

  if (pinnedAllyCount > 0 && focusUnit && focusUnit->side == 0) {
    auto* f2 = dynamic_cast<C_AnimeChara*>(focusUnit);
    if (!f2 || f2->holdState != 2)
      if (C_BaseChara* pinned = FirstPinnedAlly()) SetFocusUnit(pinned);
  }
}
