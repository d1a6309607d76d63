// The battle's world steps while it runs: each side's units are updated and counted in
// the occupancy grid and the fallen are taken off the field; units that touch are pushed
// apart (and grab or blow up); melee and area swings become hits; and the area services
// of the skills (guard, enhancement, recovery) reach every unit of one side in a radius.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "battle/scene_game_dummy.h"
#include "chara3d/anime_chara.h"
#include "chara3d/camera.h"
#include "chara3d/ziki_pty.h"
#include "core/geometry_2d.h"
#include "core/package_index.h"
#include "core/random_source.h"

namespace {

constexpr float kContactDistanceSq = 4.0f;
constexpr float kPushShare = 0.5f;
constexpr float kSpeedLoss = 0.2f;
constexpr float kEffectHeight = 0.5f;
// The voice situation of a thanks for a companion's support.
constexpr int32_t kVoiceSupportedSituation = 17;

C_AnimeChara* Unit(C_BaseChara* c) { return static_cast<C_AnimeChara*>(c); }

// How straight a unit runs into the other: the cosine between its last movement and
// the way to the other, never below 0. A unit that stands (no movement) does not run
// into anything, so it loses no speed.
float Approach(const C_BaseChara& u, const m3d::Vec3& towards) {
  const m3d::Vec3 moved = u.position - u.olderPosition;
  if (m3d::Length(moved) <= 0 || m3d::Length(towards) <= 0) return 0;
  return std::max(0.0f, m3d::Dot(m3d::Normalize(moved), m3d::Normalize(towards)));
}

float Overlap(const C_BaseChara& a, const C_BaseChara& b) {
  if (m3d::LengthSq(a.position - b.position) >= kContactDistanceSq) return 0;
  return a.CollisionOverlap(b, nullptr);
}

// A contact between two units of the field: each moves by half the overlap and loses
// speed by how straight it ran into the other; a self-destructing unit goes off.
void PushPair(C_BaseChara* a, C_BaseChara* b, m3d::Vec3 offset, float smallest, float overlap) {
  if (m3d::Length(offset) <= smallest) offset = {0.1f, 0, 0};
  const m3d::Vec3 push = m3d::Normalize(offset) * overlap;
  const m3d::Vec3 aBefore = a->position, bBefore = b->position;
  a->position += push * kPushShare;
  b->position -= push * kPushShare;
  a->speed *= 1.0f - kSpeedLoss * Approach(*a, bBefore - aBefore);
  b->speed *= 1.0f - kSpeedLoss * Approach(*b, aBefore - bBefore);
  for (C_BaseChara* u : {a, b})
    if (u->manual == 1) u->TakeDamage(nullptr, u->maxLife, 0);
}

}  // namespace

// ---- side steps

namespace {
float CameraYaw(const C_Camera* camera) {
  if (!camera) return 0;
  return GetAngle2D(camera->lookAt.x, camera->lookAt.z, camera->position.x, camera->position.z);
}
}  // namespace

void C_SceneGame_Dummy::UpdateEnemies(const PadInput& input) {
  if (!enemyPool || enemies.empty()) return;
  const PadInput zero{};
  for (C_BaseChara* c : enemies) {
    C_AnimeChara* u = Unit(c);
    if (!u->inUse) continue;
    if (u->down) {
      // Counted once: the removal at the frame's end takes it out of enemies.
      if (std::find(removalQueue.begin(), removalQueue.end(), c) == removalQueue.end()) {
        u->ClearBuffs();
        removalQueue.push_back(c);
        ++defeatedCount;
      }
      continue;
    }
    u->ChooseTarget(false, true, false, true);
    u->Update(zero);
    MarkOccupancy(u->position);
  }
}

void C_SceneGame_Dummy::UpdateAllies(const PadInput& input) {
  if (!partyPool) return;
  const PadInput zero{};
  const float yaw = CameraYaw(camera);
  for (C_BaseChara* c : downed) {
    C_AnimeChara* u = Unit(c);
    u->autoTarget = 0;
    if (!u->inUse) continue;
    u->cameraYaw = yaw;
    u->Update(zero);
    MarkOccupancy(u->position);
  }
  if (allies.empty()) return;
  // The walk does not change allies: the fallen are taken off after it.
  std::vector<C_BaseChara*> fallen;
  auto* leader = Unit(allies.front());
  if (leader->inUse) {
    if (leader->kind == -1)
      if (auto* anchor = dynamic_cast<C_ZikiPty*>(leader)) anchor->StepMoveToPoint();
    leader->autoTarget = 1;
    leader->cameraYaw = yaw;
    leader->Update(input);
  }
  for (size_t i = 1; i < allies.size(); ++i) {
    C_AnimeChara* u = Unit(allies[i]);
    u->autoTarget = 0;
    if (!u->inUse) continue;
    if (u->down) {
      u->ClearBuffs();
      if (u->kind < 100) fallen.push_back(u);
      else if (std::find(removalQueue.begin(), removalQueue.end(), u) == removalQueue.end())
        removalQueue.push_back(u);
      continue;
    }
    u->ChooseTarget(false, true, false, true);
    u->cameraYaw = yaw;
    u->Update(zero);
    MarkOccupancy(u->position);
  }
  for (C_BaseChara* u : fallen) OnCharaDown(u);
}

// ---- contacts

void C_SceneGame_Dummy::SeparateCharas() {
  // 1: allies against enemies, on the ground plane; an enemy grabs the party member it
  // is after.
  for (C_BaseChara* a : allies) {
    if (a->kind == -1) continue;
    for (C_BaseChara* b : enemies) {
      const float overlap = Overlap(*a, *b);
      if (!(overlap > 0)) continue;
      if (a->kind >= 1 && a->kind <= 10 && b->kind >= 1000 && b->target == a)
        C_AnimeChara::AddHolder(Unit(b), Unit(a));
      PushPair(a, b, {a->position.x - b->position.x, 0, a->position.z - b->position.z}, 0.01f, overlap);
    }
  }
  // 2 and 3: within each side, in three dimensions.
  for (UnitVector* side : {&allies, &enemies})
    for (size_t i = 0; i < side->size(); ++i) {
      C_BaseChara* a = (*side)[i];
      if (a->kind == -1) continue;
      for (size_t j = i + 1; j < side->size(); ++j) {
        C_BaseChara* b = (*side)[j];
        if (b->kind == -1) continue;
        const float overlap = Overlap(*a, *b);
        if (overlap > 0) PushPair(a, b, a->position - b->position, 0.0f, overlap);
      }
    }
  // 4: map objects stand; an ally that runs into one is moved out and slowed. A unit on
  // the object's very point has no way out to take: it is left where it is.
  for (C_BaseChara* o : objectUnits)
    for (C_BaseChara* u : allies) {
      if (u->kind == -1) continue;
      const float overlap = Overlap(*o, *u);
      if (!(overlap > 0)) continue;
      const m3d::Vec3 d = o->position - u->position;
      if (!(m3d::Length(d) > 0)) continue;
      const m3d::Vec3 n = m3d::Normalize(d);
      // Slowed only by running into the object, never sped up by backing away from it.
      u->speed *= 1.0f - kSpeedLoss * Approach(*u, d);
      u->position -= n * overlap;
    }
  // 5: enemies are moved out of map objects, without losing speed.
  for (C_BaseChara* o : objectUnits)
    for (C_BaseChara* u : enemies) {
      if (u->kind == -1) continue;
      const float overlap = Overlap(*o, *u);
      if (!(overlap > 0)) continue;
      const m3d::Vec3 d = u->position - o->position;
      u->position += m3d::Length(d) > 0 ? m3d::Normalize(d) * overlap : m3d::Vec3{1.0f, 0, 0};
    }
}

// ---- attacks and hits

namespace {
void AttackPass(C_SceneGame_Dummy& scene, const C_SceneGame_Dummy::UnitVector& attackers,
                const C_SceneGame_Dummy::UnitVector& opponents) {
  // A hit may take a unit off a list only at the next side step, so the lists hold still.
  for (size_t i = 0; i < attackers.size(); ++i) {
    C_AnimeChara* a = Unit(attackers[i]);
    if (!a->inUse || a->kind == -1) continue;
    a->BulletHitCheck();
    if (a->attackStep < 0) continue;
    const int32_t hitId = a->HitId();
    C_BaseChara* target = nullptr;
    uint8_t area = 0;
    float radius = 0;
    const int32_t r = a->FindMeleeTarget(&opponents, &scene.objectUnits, &target, &area, &radius);
    int32_t ailment = -1, rate = 0, power = 0;
    if (r == 2) {
      // An area skill strikes around its point, not the point itself.
      if (!scene.areaCentre) continue;
      PlaceObjectAtCharaPoint(scene.areaCentre, a);
      target = scene.areaCentre;
      power = a->GetAttackPower(&ailment, &rate);
    } else if (r == 1 && target) {
      power = a->GetAttackPower(&ailment, &rate);
      scene.ApplyHit(a, target, power, ailment, rate);
    } else {
      continue;
    }
    if (area != 1 || !target) continue;
    const m3d::Vec3 centre = target->position;
    for (C_BaseChara* u : opponents)
      if (u != target && m3d::Length(u->position - centre) <= radius && u->life > 0 && u->AcceptHit(hitId))
        scene.ApplyHit(a, u, power, ailment, rate);
    for (C_BaseChara* o : scene.objectUnits)
      if (o->kind != 10001 && o->inUse && o->life > 0 && m3d::Length(o->position - centre) <= radius &&
          o->AcceptHit(hitId))
        scene.HitEffect(o, power);
  }
}
}  // namespace

void C_SceneGame_Dummy::AttackPassAllies() { AttackPass(*this, allies, enemies); }
void C_SceneGame_Dummy::AttackPassEnemies() { AttackPass(*this, enemies, allies); }

void C_SceneGame_Dummy::ApplyHit(C_BaseChara* attacker, C_BaseChara* target, int32_t power, int32_t ailment,
                                 int32_t ailmentRate) {
  if (!attacker || !target) return;
  const m3d::Vec3 at = target->position + m3d::Vec3{0, kEffectHeight, 0};
  StartEffectAtPos(4, at);
  StartEffectAtPos(attacker->side == 2 ? 2 : 3, at);
  // The unit's own damage rule pushes it by the attacker's knock-back strength less its own.
  const int32_t before = target->life;
  const int32_t left = target->TakeDamage(attacker, power, 0);
  RecordHit(attacker, target, before - target->life);
  if (left < 1) {
    // Only the fallen unit's own requests and search go; another unit's search goes on.
    CancelPathRequests(target);
  } else if (ailment >= 0) {
    if (auto* u = dynamic_cast<C_AnimeChara*>(target)) u->TryInflictStatus(ailment, ailmentRate);
  }
}

void C_SceneGame_Dummy::HitEffect(C_BaseChara* object, int32_t power) {
  if (!object) return;
  StartEffectAtPos(3, object->position + m3d::Vec3{0, kEffectHeight, 0});
  const int32_t before = object->life;
  object->TakeDamage(nullptr, power, 0);
  RecordHit(nullptr, object, before - object->life);
}

// ---- area services

namespace {
// The units an area service of this user reaches: its own side.
C_SceneGame_Dummy::UnitVector* SideOf(C_SceneGame_Dummy& scene, const C_BaseChara* user) {
  if (!user) return nullptr;
  if (user->side == 0 || user->side == 1) return &scene.allies;
  if (user->side == 2) return &scene.enemies;
  return nullptr;
}

bool Within(const C_BaseChara& u, const m3d::Vec3& centre, float radius) {
  return m3d::Length(u.position - centre) <= radius;
}
}  // namespace

// A party member thanks a companion whose support reaches it, in its own voice set.
void C_SceneGame_Dummy::SupportVoice(C_BaseChara* unit) {
  if (const auto* speaker = dynamic_cast<const C_AnimeChara*>(unit))
    PlayBattleVoice(speaker->voiceSlot, kVoiceSupportedSituation, false);
}

namespace {
// Guard and enhancement reach the same units the same way: every living unit of the
// user's side within the radius, a party member's thanks, the effect on each.
template <class Apply>
void SupportInArea(C_SceneGame_Dummy& scene, C_BaseChara* user, const m3d::Vec3& centre, float radius,
                   Apply apply) {
  C_SceneGame_Dummy::UnitVector* list = SideOf(scene, user);
  if (!list) return;
  for (C_BaseChara* u : *list) {
    if (u->kind == -1 || u->life <= 0 || !Within(*u, centre, radius)) continue;
    if (u != user && user->side == 0) scene.SupportVoice(u);
    apply(Unit(u));
    scene.StartEffectAtChara(8, u);
  }
}
}  // namespace

void C_SceneGame_Dummy::ApplyGuardInArea(C_BaseChara* user, const m3d::Vec3& centre, int32_t mode, float kind,
                                         float radius) {
  SupportInArea(*this, user, centre, radius,
                [&](C_AnimeChara* u) { u->ApplyGuard(mode, static_cast<int32_t>(kind)); });
}

void C_SceneGame_Dummy::ApplyBuffInArea(C_BaseChara* user, const m3d::Vec3& centre, int32_t kind, float grade,
                                        float radius) {
  SupportInArea(*this, user, centre, radius,
                [&](C_AnimeChara* u) { u->ApplyItemBuff(kind, static_cast<int32_t>(grade)); });
}

void C_SceneGame_Dummy::RecoverInArea(C_BaseChara* user, const m3d::Vec3& centre, int32_t flags, float amount,
                                      float radius) {
  UnitVector* list = SideOf(*this, user);
  if (!list) return;
  auto recover = [&](C_BaseChara* u) {
    if (u != user && user->side == 0) SupportVoice(u);
    u->Recover(flags, amount);
    StartEffectAtChara(8, u);
  };
  // The condition decides, not Life: a revival reaches the fallen.
  for (size_t i = 0; i < list->size(); ++i) {
    C_BaseChara* u = (*list)[i];
    if (u->kind != -1 && u->HasCondition(flags) && Within(*u, centre, radius)) recover(u);
  }
  if (!(flags & 0x100) || user->side > 1) return;
  // Collected first: a revival moves the unit from downed to allies.
  UnitVector revived;
  for (C_BaseChara* u : downed)
    if (u->kind != -1 && u->HasCondition(flags) && Within(*u, centre, radius)) revived.push_back(u);
  for (C_BaseChara* u : revived) recover(u);
}
