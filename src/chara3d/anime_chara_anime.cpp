// The battle unit's animation: which of the model's fourteen sets plays, chosen each
// update from what the unit is doing, and the short cross-fade between two sets on the
// controller's two tracks. The choice also drives the attack combo: a finished attack set
// starts the next hit or ends the attack.
#include "chara3d/anime_chara.h"

#include "core/globals.h"

namespace {

constexpr float kCrossFadeSpeed = 0.23f;  // five updates at frame factor 1.0
constexpr float kMoveTwoShare = 0.8f;     // above this share of the top speed the unit runs
// The old pose is held just short of its set's end, where it was when the fade began.
constexpr double kHeldPoseShare = 0.99;
constexpr float kAnimSecondsPerFrame = 0.000125f;

}  // namespace

// The set entry of the model's table, or null when the index lies outside it.
static mesh::AnimationSet* SetAt(const C_AnimeChara& u, int32_t index) {
  if (!u.animSets || index < 0 || index >= u.animCount || index >= static_cast<int32_t>(u.animSets->size()))
    return nullptr;
  return (*u.animSets)[index];
}

static bool SetReachedEnd(const C_AnimeChara& u, int32_t index) {
  const mesh::AnimationSet* set = SetAt(u, index);
  return set && u.anime.controller->GetTime() >= set->GetPeriod();
}

void C_AnimeChara::UpdateAnimation() {
  SelectAnimation();
  for (int i = kUnitHistory - 1; i > 0; --i) positionHistory[i] = positionHistory[i - 1];
  positionHistory[0] = position;
  MoveAlongFacing();
  if (!animFinished) animTime += g_FrameFactorCopy * kAnimSecondsPerFrame;
}

void C_AnimeChara::SelectAnimation() {
  mesh::AnimationController* c = anime.controller;
  if (!c) return;
  int32_t a = (animIndex >= 0 && animIndex < animCount) ? animIndex : kAnimWait;

  if (animRestart) {
    a = kAnimWait;
    animRestart = 0;
  } else if (down) {
    if (SetReachedEnd(*this, animIndex)) animFinished = 1;
  } else if (holdState == 2) {
    if (animIndex == kAnimArrest && SetReachedEnd(*this, kAnimArrest)) animFinished = 1;
    a = kAnimArrest;
  } else if (a == kAnimArrest) {
    a = kAnimWait;
    animFinished = 0;
  } else if (staggerMs <= 0) {
    if (attackRequest >= 0 && a <= kAnimMove2) {
      int32_t step = 0;
      if (attackRequest == 0) a = kAnimAttack1;
      else if (attackRequest <= 2) a = kAnimAttack1b;
      else if (attackRequest == 3) a = kAnimSkill1, step = 3;
      else a = kAnimSkill2, step = 4;
      attackStep = step;
      BeginAttackStep(step);
      if (step == 0 && attackEffects[0].defined) effectDelayMs = attackEffects[0].delayMs;
    } else if (attackRequest >= 0 && a >= kAnimAttack1 && a <= kAnimSkill2) {
      if (SetReachedEnd(*this, a)) {
        int32_t next = -1, step = -1;
        if (attackRequest == 1 && a == kAnimAttack1b) next = kAnimAttack2, step = 1;
        else if (attackRequest == 2 && a == kAnimAttack1b) next = kAnimAttack2b, step = 1;
        else if (attackRequest == 2 && a == kAnimAttack2b) next = kAnimAttack3, step = 2;
        if (next >= 0) {
          a = next;
          attackStep = step;
          BeginAttackStep(step);
          if (attackEffects[step].defined) effectDelayMs = attackEffects[step].delayMs;
        } else {
          FinishAttack(attackStep);
          attackRequest = attackStep = -1;
          a = kAnimWait;
        }
      }
    } else if (attackRequest < 0 && !jumping) {
      if (speed <= 0) a = kAnimWait;
      else a = speed <= kMoveTwoShare * GetMaxSpeed() ? kAnimMove1 : kAnimMove2;
    }
  } else {
    a = life < 1 ? kAnimKnockdown2 : kAnimDamage;
    if (animIndex == a && SetReachedEnd(*this, a)) {
      staggerMs = 0;
      if (life > 0) a = kAnimWait;
      else animFinished = 1;
    }
  }

  if (a != animIndex) {
    fadeFromPeriod = -1;
    if (const mesh::AnimationSet* old = SetAt(*this, animIndex)) fadeFromPeriod = old->GetPeriod();
    StartCrossFade(kCrossFadeSpeed, fadeFromPeriod, a);
    animIndex = a;
    c->ResetTime();
    c->SetTrackPosition(0, 0);
    c->AdvanceTime(0);
  }
  if (anime.crossFading) StepCrossFade();
}

bool C_AnimeChara::StartCrossFade(float fadeSpeed, double period, int32_t index) {
  mesh::AnimationController* c = anime.controller;
  // An index at the set count lies past the table of a one- or two-set model, and a
  // table filled by name may hold no set there: only a set the table has is faded in.
  mesh::AnimationSet* next = c ? SetAt(*this, index) : nullptr;
  if (!next) return false;
  anime.crossFadeWeight = 0;
  anime.crossFadeStep = fadeSpeed;
  anime.crossFading = 1;
  mesh::TrackDesc old;
  c->GetTrackDesc(0, &old);
  c->SetTrackAnimationSet(1, c->GetTrackAnimationSet(0));
  old.weight = 1;
  old.speed = 0;
  if (period >= 0) old.position = period;
  old.enable = true;
  c->SetTrackDesc(1, old);
  c->SetTrackAnimationSet(0, next);
  c->SetTrackWeight(0, 0);
  c->SetTrackSpeed(0, 1);
  c->SetTrackPosition(0, 0);
  c->SetTrackEnable(0, true);
  return true;
}

void C_AnimeChara::StepCrossFade() {
  mesh::AnimationController* c = anime.controller;
  if (!c) return;
  anime.crossFadeWeight += anime.crossFadeStep * g_FrameFactor;
  if (anime.crossFadeWeight >= 1.0f) {
    anime.crossFadeWeight = 1.0f;
    anime.crossFading = 0;
    c->SetTrackEnable(1, false);
  } else {
    c->SetTrackWeight(1, 1.0f - anime.crossFadeWeight);
    c->SetTrackSpeed(1, 0);
    c->SetTrackPosition(1, fadeFromPeriod * kHeldPoseShare);
  }
  c->SetTrackWeight(0, anime.crossFadeWeight);
  c->SetTrackSpeed(0, 1);
  c->SetTrackPosition(0, 0);
}

// The model viewer steps through the sets one at a time.
static void ShowSet(C_AnimeChara& u, int32_t index) {
  mesh::AnimationController* c = u.anime.controller;
  if (!c || u.animCount <= 0) return;
  if (index < 0) index = 0;
  if (index > u.animCount - 1) index = u.animCount - 1;
  u.animIndex = index;
  c->ResetTime();
  c->SetTrackPosition(0, 0);
  c->AdvanceTime(0);
  u.StartCrossFade(kCrossFadeSpeed, -1, index);
}

void C_AnimeChara::NextAnimation() { ShowSet(*this, animIndex + 1); }
void C_AnimeChara::PrevAnimation() { ShowSet(*this, animIndex - 1); }
