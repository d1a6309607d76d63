// An enemy unit: set up by kind with its passive skills, updated with its own stuck rule
// (it looks for its target again when it has not moved for three seconds) and drawn with
// its weapon.
#pragma once
#include "chara3d/anime_chara.h"

class C_EnemyPty : public C_AnimeChara {
 public:
  C_EnemyPty();

  int32_t Update(const PadInput& input) override;
  void Draw(uint8_t cull) override;
  void DrawShadowDepth(fx::Effect* effect, const ShadowPassParams& params) override;
  void DrawShadowed(fx::Effect* effect, const ShadowPassParams& params) override;
  void DrawWithEffect(fx::Effect* effect, uint8_t cull) override;
  int32_t Setup(int32_t newSide, int32_t number) override;

  // The passive skills (kind 7) among the learned ones: longer combos and resistances.
  void ApplyPassiveSkills();
};
