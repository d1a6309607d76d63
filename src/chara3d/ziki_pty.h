// A unit of the player's side: party members, guests and summons. Besides the unit it
// holds a sword on the right hand, a radar icon, a view-area sprite and a target sprite,
// draws a life gauge and ailment icon over itself, and can be moved smoothly to a point
// by the battle's scripts.
#pragma once
#include "chara3d/anime_chara.h"

class C_ZikiPty : public C_AnimeChara {
 public:
  C_ZikiPty();
  ~C_ZikiPty() override;

  void Reset() override;
  int32_t Update(const PadInput& input) override;
  void Draw(uint8_t cull) override;
  void DrawShadowDepth(fx::Effect* effect, const ShadowPassParams& params) override;
  void DrawShadowed(fx::Effect* effect, const ShadowPassParams& params) override;
  void DrawWithEffect(fx::Effect* effect, uint8_t cull) override;
  void DrawOverlay() override;
  void DrawRadarIcon(int32_t width, int32_t height) override;
  int32_t Setup(int32_t newSide, int32_t number) override;

  // A scripted move: four steps of a quarter of the remaining way each, the first frame
  // standing still, until the unit is within 0.25 or one step of the point.
  void StartMoveToPoint(const m3d::Vec3& point);
  void StepMoveToPoint();

  int32_t seenStatusWord = -1, seenLife = -1;
  m3d::Vec3 moveTarget;
  float moveSpare = 0;
  m3d::Vec3 moveDirection;
  float moveStep = 0;
  uint8_t moving = 0, moveStarted = 0;
  uint8_t leader = 0;  // party slot 0, the unit the player steers
  C_Sprite* targetSprite = nullptr;    // "target1.png", made once with the unit
  C_Sprite* viewAreaSprite = nullptr;  // "tipViewArea.png", made by each set-up
};
