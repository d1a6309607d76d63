// What the party units and the enemies share: the set-up by kind up to the model and
// the sword in its hand, the radar sprite, and the draw passes that pose the skeleton and
// the weapon before the model is drawn.
#include <cmath>

#include "chara3d/anime_chara.h"
#include "chara3d/weapon.h"
#include "core/render_device.h"
#include "gfx2d/poly_square.h"
#include "gfx2d/sprite.h"

namespace {
constexpr const char* kHandFrame = "Frame30_born_te_right";
constexpr float kRadarIconPixels = 32.0f;
}  // namespace

void C_AnimeChara::SetupByKind(int32_t newSide, int32_t number, bool enemy) {
  ResetUnit();
  side = newSide;
  kind = number;
  down = 0;
  LoadParameters(CharaInitFileName(number, this));

  // The marker's picture: a cell of the icon sheet for summons and numbered enemies; an
  // enemy without a cell shows a speck of the sheet's corner.
  float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
  int32_t cell = -1;
  if (!enemy && kind >= 100) cell = kind - 52;
  else if (enemy && kind >= 1000) cell = kind - 1000;
  if (cell >= 0) {
    C_PolySquare::SheetCell(cell, &u0, &v0, &u1, &v1);
    if (cursorRing) cursorRing->SetUV(u0, v0, u1, v1);
  } else if (enemy && cursorRing) {
    cursorRing->SetUV(0, 0, 0.001f, 0.001f);
  }
  iconCell = cell;

  life = maxLife;
  verticalSpeed = 0;
  jumping = airborne = 0;
  jumpHeight = UnitJumpHeight(jumpSpeed, gravity);
  attackRequest = attackStep = -1;
  position.y = 5.0f;
  hitSpheres[0].kind = hitSpheres[1].kind = 1;
  mapSphere.kind = 0;

  if (enemy || modelFile[0]) {
    if (enemy) {
      delete weapon;
      weapon = nullptr;
    }
    LoadSkinnedModel(modelFile);
    handFrame = -1;
    if (HierarchyFrame* hand = FindFrame(anime.frameRoot, kHandFrame)) {
      handFrame = hand->index;
      delete weapon;
      weapon = new C_Weapon();
      weapon->Init();
      weapon->visible = 1;
    } else {
      delete weapon;
      weapon = nullptr;
    }
  }
}

void C_AnimeChara::MakeRadarIcon(const char* picture, uint32_t colour) {
  delete radarIcon;
  radarIcon = nullptr;
  if (!picture) return;
  radarIcon = new C_Sprite();
  radarIcon->SetTexture(picture);
  radarIcon->colour = colour;
  if (radarIcon->width > 0) radarIcon->scaleX = kRadarIconPixels / radarIcon->width;
  if (radarIcon->height > 0) radarIcon->scaleY = kRadarIconPixels / radarIcon->height;
}

void C_AnimeChara::ShiftHistory() {
  for (int i = kUnitHistory - 1; i > 0; --i) positionHistory[i] = positionHistory[i - 1];
  positionHistory[0] = position;
}

bool C_AnimeChara::PoseForDraw(bool attachWeapon) {
  if (!anime.frameRoot) return false;
  // The first pass of a frame moves the animation on; the later ones pose it as it is.
  if (anime.controller) anime.controller->AdvanceTime(animTime);
  animTime = 0;
  MY_HIERARCHY::UpdateFrameMatricesToArray(anime.frameRoot, &world, boneMatrices.data(),
                                           static_cast<int32_t>(boneMatrices.size()));
  if (attachWeapon && weapon && handFrame >= 0 && handFrame < static_cast<int32_t>(boneMatrices.size()))
    weapon->AttachToBone(boneMatrices[handFrame]);
  return true;
}

void C_AnimeChara::DrawModelPass(UnitPass pass, fx::Effect* effect, const ShadowPassParams* params, uint8_t cull) {
  gpu::Device* d = g_Device;
  if (!d || !PoseForDraw(pass != UnitPass::kShadowed || side != 2)) return;
  if (!visible) return;
  UpdateScreenPos();
  switch (pass) {
    case UnitPass::kFixed:
      if (onScreen || !cull) MY_HIERARCHY::DrawFrameFixed(d, anime.frameRoot, true);
      if (weapon) weapon->Draw(cull);
      break;
    case UnitPass::kEffect:
      if (onScreen || !cull) MY_HIERARCHY::DrawFrameEffect(d, anime.frameRoot, effect);
      if (weapon) weapon->DrawWithEffect(effect, cull);
      break;
    case UnitPass::kShadowed:
      d->SetRenderState(gpu::RenderState::FogEnable, false);
      if (onScreen) {
        MY_HIERARCHY::DrawFramePass(d, anime.frameRoot, g_ShadowEffect, 1);
        MY_HIERARCHY::UpdateFrameMatricesToArray(anime.frameRoot, &world, boneMatrices.data(),
                                                 static_cast<int32_t>(boneMatrices.size()));
      }
      if (weapon && params) weapon->DrawShadowed(g_ShadowEffect, *params);
      d->SetRenderState(gpu::RenderState::FogEnable, true);
      break;
    case UnitPass::kShadowDepth:
      d->SetRenderState(gpu::RenderState::FogEnable, false);
      if (onScreen) MY_HIERARCHY::DrawFramePass(d, anime.frameRoot, g_ShadowEffect, 0);
      d->SetRenderState(gpu::RenderState::AlphaBlendEnable, false);
      if (weapon && params) weapon->DrawShadowDepth(g_ShadowEffect, *params);
      break;
  }
}
