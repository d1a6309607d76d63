/*
 * Runs one player-side unit per frame: timers and ailments first, then knockdown, then the choice
 * between route, target and stick, and last animation and movement. Setup must come before Update,
 * as it fills the kind, the sprites and the values Update compares against. The draw methods share
 * one gate and differ in the pass they hand to DrawModelPass. The scripted move keeps its own
 * state and advances only through StepMoveToPoint, which Update does not call.
 */
#include "chara3d/ziki_pty.h"

#include <algorithm>
#include <cmath>

#include "chara3d/weapon.h"
#include "core/globals.h"
#include "core/render_device.h"
#include "gfx2d/sprite.h"
#include "save/skill_table.h"

namespace {
constexpr const char* kTargetPicture = "target1.png";
constexpr const char* kViewAreaPicture = "tipViewArea.png";
constexpr uint32_t kViewAreaColour = 0x60FFFFFFu;
constexpr float kViewAreaPixels = 256.0f;
constexpr uint32_t kPartyRadarColour = 0xFFFAFFFFu;
constexpr float kAnimSecondsPerFrame = 0.000125f;
// The move ends within this distance of its point, or when one more step would reach it.
constexpr float kMoveArrival = 0.25f;
// Kinds outside these ranges, such as -1 or 11 to 99, have no picture and give null.
const char* PartyRadarPicture(int32_t kind) {
  if (kind == 0) return "lader00.png";
  if (kind >= 1 && kind <= 10) return "lader01.png";
  if (kind >= 100 && kind <= 999) return "lader05.png";
  return nullptr;
}

}  // namespace

C_ZikiPty::C_ZikiPty() {
  targetSprite = new C_Sprite();
  targetSprite->SetTexture(kTargetPicture);
}

C_ZikiPty::~C_ZikiPty() {
  delete targetSprite;
  delete viewAreaSprite;
}

void C_ZikiPty::Reset() {
  UnloadModel();
  delete radarIcon;
  radarIcon = nullptr;
  // Clearing the pointer after the delete keeps the destructor and the next Setup from deleting
  // the sprite twice.
  delete viewAreaSprite;
  viewAreaSprite = nullptr;
  // The target sprite is made once, with the unit: a set-up does not make it again, so it
  // stays until the unit is deleted instead of being released here and again there.
  inUse = 0;
}

int32_t C_ZikiPty::Setup(int32_t newSide, int32_t number) {
  SetupByKind(newSide, number, false);
  // The picture depends on kind, so this follows SetupByKind.
  MakeRadarIcon(PartyRadarPicture(kind), kPartyRadarColour);
  delete viewAreaSprite;
  viewAreaSprite = new C_Sprite();
  viewAreaSprite->SetTexture(kViewAreaPicture);
  viewAreaSprite->colour = kViewAreaColour;
  // Stretches the picture to 256 pixels whatever its own size: a width of 128 gives scale 2. A
  // width of 0 keeps the old scale and avoids a division by zero.
  if (viewAreaSprite->width > 0) viewAreaSprite->scaleX = kViewAreaPixels / viewAreaSprite->width;
  if (viewAreaSprite->height > 0) viewAreaSprite->scaleY = kViewAreaPixels / viewAreaSprite->height;
  actionPattern = 1;
  status.actionPat = 1;
  subPattern = 0;
  seenStatusWord = seenLife = -1;
  inUse = 1;
  animTime = 0;
  visible = 1;
  return 0;
}

int32_t C_ZikiPty::Update(const PadInput& input) {
  // statusChanged is up only in the frame where level or life differs from the last seen pair.
  // Setup puts -1 in both so that the first frame normally counts as a change.
  if (status.level == seenStatusWord && life == seenLife) {
    statusChanged = 0;
  } else {
    statusChanged = 1;
    seenStatusWord = status.level;
    seenLife = life;
  }
  damagedThisFrame = 0;
  lastInput = input;
  // The clamp to exactly 0 matters, because DrawOverlay tests for a value other than 0 while the
  // model passes test for one above 0.
  if (hiddenMs > 0) hiddenMs = std::max(0, hiddenMs - g_FrameMs);
  UpdateBullets();
  UpdateAilment();
  UpdateBuffs();
  UpdateHold();
  // A unit without life falls only once its stagger has run out, and the down flag keeps the
  // knockdown animation from being chosen again each frame.
  if (staggerMs < 1) {
    ClearHitIds();
    if (life < 1 && !down) {
      life = 0;
      down = 1;
      animIndex = kAnimKnockdown2;
      SelectAnimation();
    }
  }
  // Both are shifted before anything moves the unit below, so previousPosition holds where this
  // frame began.
  olderPosition = previousPosition;
  previousPosition = position;

  // AIStep gets this copy to write to, so the caller's input stays as it was.
  PadInput stick = input;
  if (!UpdateWarp()) {
    // Kinds above 99 keep their stagger running after life is gone; the others run it only while
    // alive.
    if (life < 1 && kind > 99) UpdateStagger();
    if (hiddenMs < 1 && life > 0) {
      attackDir = target ? m3d::Normalize(target->position - position) : m3d::Vec3{};
      const bool ready = UpdateStagger();
      UpdateKnockback();
      // A result of 0 or more drops the route being followed; -1, also used when the unit is not
      // ready, leaves it alone.
      const int32_t r = ready ? AIStep(&stick) : -1;
      // Life is tested again so that a unit that lost its last life in the calls above does not
      // act.
      if (life > 0) {
        if (r >= 0 && routeState == kRouteFollowing) {
          currentPoint = -1;
          routeState = kRouteIdle;
        }
        if (routeState == kRouteFollowing) {
          FollowRoute(nullptr);
        } else {
          // An idle unit takes waiting goals first, then heads for its target, and looks for a new
          // target only when it has neither. The leader never searches here.
          if (routeState == kRouteIdle) {
            if (!pendingGoals.empty()) {
              QueueRoute();
            } else if (target) {
              pendingGoals.clear();
              AddGoalPoint(target->position);
              pointGoal = 0;
            } else if (!leader) {
              pointGoal = 0;
              ChooseTarget(false, true, true, true);
            }
          }
          ApplyStickInput(stick, ready, autoTarget != 0);
        }
        // The yaw becomes a direction on the floor: 0 gives (0, 1), facing along positive z.
        SetFacing(std::sin(rotation.y), std::cos(rotation.y));
        UpdateAttack(stick, ready);
        if (kind != -1) UpdateVertical(stick);
      }
    }
  }
  SelectAnimation();
  ShiftHistory();
  lastInput = input;
  MoveAlongFacing();
  // The camera's marker (kind -1) is kept inside the map's rectangle by the battle, which
  // knows the map's bounds; the unit's map queries do not carry them.
  if (!animFinished) animTime += g_FrameFactorCopy * kAnimSecondsPerFrame;
  return 0;
}

void C_ZikiPty::Draw(uint8_t cull) {
  if (kind == -1 || hiddenMs > 0) return;
  DrawModelPass(UnitPass::kFixed, nullptr, nullptr, cull);
}
void C_ZikiPty::DrawWithEffect(fx::Effect* effect, uint8_t cull) {
  if (kind == -1 || hiddenMs > 0) return;
  DrawModelPass(UnitPass::kEffect, effect, nullptr, cull);
}
void C_ZikiPty::DrawShadowed(fx::Effect* effect, const ShadowPassParams& params) {
  if (kind == -1 || hiddenMs > 0) return;
  DrawModelPass(UnitPass::kShadowed, effect, &params, 0);
}
void C_ZikiPty::DrawShadowDepth(fx::Effect* effect, const ShadowPassParams& params) {
  if (kind == -1 || hiddenMs > 0) return;
  DrawModelPass(UnitPass::kShadowDepth, effect, &params, 0);
}

void C_ZikiPty::DrawRadarIcon(int32_t width, int32_t height) { DrawRadarIconSized(width, height, 32.0f); }

void C_ZikiPty::DrawOverlay() {
  // Unlike the model passes, the overlay also needs the unit to be on screen.
  if (!visible || !onScreen || kind == -1 || hiddenMs != 0 || !g_Device) return;
  DrawUnitGauge(*this, ailment, 0xFF00BF2Fu);
  DrawDamageNumber();
}

void C_ZikiPty::StartMoveToPoint(const m3d::Vec3& point) {
  moveTarget = point;
  const m3d::Vec3 d = point - position;
  const float distance = m3d::Length(d);
  // A unit already at the point gets a zero direction instead of a division by zero.
  moveDirection = distance > 0 ? d * (1.0f / distance) : m3d::Vec3{};
  moveStep = distance / 4;
  moving = 1;
  moveStarted = 0;
}

void C_ZikiPty::StepMoveToPoint() {
  if (!moving) return;
  if (!moveStarted) {
    moveStarted = 1;
    return;
  }
  // Each step covers a quarter of what is left, so the unit slows down as it nears the point. From
  // distance 1 the rest is 0.75, 0.56, 0.42, 0.32 and 0.24; the last is under 0.25, so the unit
  // snaps to the point on the fifth step, the sixth call.
  position = position + moveDirection * moveStep;
  const float left = m3d::Length(moveTarget - position);
  if (left <= moveStep || left < kMoveArrival) {
    position = moveTarget;
    moveTarget = moveDirection = {};
    moving = moveStarted = 0;
    moveSpare = 0;
    moveStep = 0;
  } else {
    moveStep = left / 4;
  }
}
