// A stand-in for the battle scene's world step around its units, so that whole fights run
// (in tests and benchmarks) before the battle scene exists: the two sides on a grid map,
// each side's step (target choice, update with zero input, the fallen taken off), one
// path request served a frame by the grid search run inline, the moves, the push between
// opponents that touch, the attack passes that turn melee swings into hits, and the
// animation step of the draw passes. It stands
// for the scene's side steps, path dispatch, MoveUnits, SeparateCharas and attack passes,
// and keeps only what a fight between units needs (no objects, grabs, summons or camera).
#pragma once
#include <algorithm>
#include <vector>

#include "chara3d/anime_chara.h"
#include "battle_services_double.h"
#include "world3d/astar_search.h"
#include "world3d/map_simple_pty.h"

namespace testsupport {

class UnitWorld : public BattleServicesDouble {
 public:
  // A frame of the battle as the harness runs it.
  static constexpr int kFrameMs = 17;

  explicit UnitWorld(C_MapSimplePty* grid) : map_(grid) {
    const int32_t w = grid->gridWidth, h = grid->gridHeight;
    std::vector<AStarCell> cells(static_cast<size_t>(w) * h);
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) {
        AStarCell& c = cells[static_cast<size_t>(y) * w + x];
        c.x = x;
        c.y = y;
        c.state = grid->GetCellWall(x, y) > 0 ? kAStarBlocked : kAStarUnvisited;
      }
    AStarSetGrid(cells.data(), w, h);
  }
  ~UnitWorld() override { AStarFreeGrid(); }

  // Puts a unit of side 0 (allies) or 2 (enemies) into the world.
  void Add(C_AnimeChara* u) {
    u->scene = this;
    u->map = map_;
    const bool ally = u->side != 2;
    (ally ? sides[0] : sides[2]).push_back(u);
    u->opponentsA = ally ? &sides[2] : &sides[0];
    u->opponentsB = nullptr;
  }

  int32_t GetBattleState() override { return 2; }

  void ApplyHit(C_BaseChara* attacker, C_BaseChara* target, int32_t power, int32_t ailment,
                int32_t ailmentRate) override {
    BattleServicesDouble::ApplyHit(attacker, target, power, ailment, ailmentRate);
    const int32_t left = target->TakeDamage(attacker, power, 0);
    if (left < 1) std::erase(pathQueue, target);
    else if (ailment >= 0)
      if (auto* u = dynamic_cast<C_AnimeChara*>(target)) u->TryInflictStatus(ailment, ailmentRate);
  }

  // One frame: the enemy step, the ally step, a path, the moves, contacts, attacks.
  void Step() {
    StepClock(kFrameMs);
    SideStep(&sides[2]);
    SideStep(&sides[0]);
    ServeOnePath();
    map_->LockCollisionMesh();
    for (auto* list : {&sides[0], &sides[2]})
      for (C_BaseChara* u : *list) {
        if (u->position.y < 0) u->position.y = 0;
        if (u->kind != -1 && u->inUse) u->Move();
      }
    map_->UnlockCollisionMesh();
    PushApart();
    AttackPass(sides[0], sides[2]);
    AttackPass(sides[2], sides[0]);
    AdvanceAnimations();
  }

  // Units of a side still standing.
  int Standing(int32_t side) const {
    int n = 0;
    for (const C_BaseChara* u : sides[side == 2 ? 2 : 0]) n += u->inUse && u->life > 0;
    return n;
  }

 private:
  void SideStep(std::vector<C_BaseChara*>* list) {
    const PadInput zero{};
    for (size_t i = 0; i < list->size();) {
      auto* u = static_cast<C_AnimeChara*>((*list)[i]);
      if (u->inUse && u->down) {
        u->ClearBuffs();
        list->erase(list->begin() + static_cast<std::ptrdiff_t>(i));
        continue;
      }
      if (u->inUse) {
        u->autoTarget = 0;
        u->ChooseTarget(false, true, false, true);
        u->Update(zero);
      }
      ++i;
    }
  }

  void ServeOnePath() {
    if (pathQueue.empty()) return;
    C_BaseChara* u = pathQueue.front();
    pathQueue.pop_front();
    m3d::Vec3 start, goal;
    if (!u->GetGoalPosition(&start, &goal)) return;
    g_PathRequest = {};
    g_PathRequest.startX = g_PathRequest.currentX = map_->WorldXToColumn(start.x);
    g_PathRequest.startY = g_PathRequest.currentY = map_->WorldZToRow(start.z);
    g_PathRequest.goalX = map_->WorldXToColumn(goal.x);
    g_PathRequest.goalY = map_->WorldZToRow(goal.z);
    std::vector<float> points;
    if (AStarCanStart()) {
      g_PathSearchRunning.store(1);
      AStarThreadProc();
      const AStarPoint* path = nullptr;
      int32_t length = 0;
      if (AStarGetResult(&path, &length))
        for (int32_t i = 0; i < length; ++i) {
          points.push_back((path[i].x - map_->gridWidth / 2) * map_->cellWidth + 0.5f);
          points.push_back(-((path[i].y - map_->gridHeight / 2) * map_->cellDepth + 0.5f));
        }
    }
    // Next to its goal the search has no cell between: the route is the goal alone.
    if (points.empty()) points = {goal.x, goal.z};
    u->SetRoute(static_cast<int32_t>(points.size() / 2), points.data());
  }

  void PushApart() {
    for (C_BaseChara* a : sides[0])
      for (C_BaseChara* b : sides[2]) {
        if (a->kind == -1 || m3d::LengthSq(a->position - b->position) >= 4.0f) continue;
        const float overlap = a->CollisionOverlap(*b, nullptr);
        if (!(overlap > 0)) continue;
        m3d::Vec3 d{a->position.x - b->position.x, 0, a->position.z - b->position.z};
        if (m3d::Length(d) <= 0.01f) d = {0.1f, 0, 0};
        const m3d::Vec3 push = m3d::Normalize(d) * overlap;
        a->position += push * 0.5f;
        b->position -= push * 0.5f;
      }
  }

  void AttackPass(const std::vector<C_BaseChara*>& attackers, std::vector<C_BaseChara*>& opponents) {
    for (C_BaseChara* c : attackers) {
      auto* a = static_cast<C_AnimeChara*>(c);
      if (!a->inUse || a->kind == -1) continue;
      a->BulletHitCheck();
      if (a->attackStep < 0) continue;
      C_BaseChara* t = nullptr;
      uint8_t area = 0;
      float radius = 0;
      if (a->FindMeleeTarget(&opponents, nullptr, &t, &area, &radius) != 1 || !t) continue;
      int32_t ailment = -1, rate = 0;
      const int32_t power = a->GetAttackPower(&ailment, &rate);
      ApplyHit(a, t, power, ailment, rate);
    }
  }

  // What the first draw pass of a frame does to a unit's animation; an attack ends when
  // its set has played out, so without it no unit would swing twice.
  void AdvanceAnimations() {
    for (auto* list : {&sides[0], &sides[2]})
      for (C_BaseChara* c : *list) {
        auto* u = static_cast<C_AnimeChara*>(c);
        if (u->anime.controller) u->anime.controller->AdvanceTime(u->animTime);
        u->animTime = 0;
      }
  }

  C_MapSimplePty* map_;
};

}  // namespace testsupport
