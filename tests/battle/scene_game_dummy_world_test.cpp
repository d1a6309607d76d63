// The battle's contact step: how units that touch are pushed apart and slowed, and what
// self-destructing units do on contact.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "../chara3d/unit_fixture.h"
#include "battle/scene_game_dummy.h"

namespace {

// A unit of the contact tests: one sphere of radius 0.5 at its feet; damage takes Life.
struct Body : C_BaseChara {
  Body() {
    inUse = 1;
    kind = 5;
    life = maxLife = 10;
    hitSphereCount = 1;
    hitSpheres[0].radius = 0.5f;
  }
  int32_t TakeDamage(C_BaseChara*, int32_t amount, int32_t) override { return life -= amount; }
  // Puts it at p, having moved by step since the update before the last.
  void At(const m3d::Vec3& p, const m3d::Vec3& step = {}) {
    position = p;
    olderPosition = p - step;
  }
};

class BattleContactTest : public unittest::UnitModelTest {
 protected:
  void SetUp() override {
    UnitModelTest::SetUp();
    battle = std::make_unique<C_SceneGame_Dummy>();
  }
  void TearDown() override {
    battle.reset();
    UnitModelTest::TearDown();
  }
  std::unique_ptr<C_SceneGame_Dummy> battle;
};

bool Finite(const m3d::Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

TEST_F(BattleContactTest, UnitsOnOnePointArePushedApartAlongX) {
  struct Case {
    const char* name;
    bool enemyB;     // b is an enemy, else a second ally
    m3d::Vec3 bAt;   // a stands at the origin
    float aX, bX;    // x after the step
  };
  const Case cases[] = {
      // Two allies on one point: each moves half the overlap (1.0) along x.
      {"two allies", false, {0, 0, 0}, 0.5f, -0.5f},
      // An enemy straight above an ally has no horizontal offset: x again, half of the
      // overlap (1.0 - 0.5) each.
      {"an enemy above an ally", true, {0, 0.5f, 0}, 0.25f, -0.25f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Body a, b;
    a.At({0, 0, 0});
    b.At(c.bAt);
    battle->allies = c.enemyB ? C_SceneGame_Dummy::UnitVector{&a} : C_SceneGame_Dummy::UnitVector{&a, &b};
    battle->enemies = c.enemyB ? C_SceneGame_Dummy::UnitVector{&b} : C_SceneGame_Dummy::UnitVector{};
    battle->SeparateCharas();
    EXPECT_FLOAT_EQ(a.position.x, c.aX);
    EXPECT_FLOAT_EQ(b.position.x, c.bX);
    EXPECT_FLOAT_EQ(a.position.z, 0);
  }
}

// Map objects stand. An ally running into one is moved out and slowed; one that stands
// or backs away keeps its speed (its speed is never raised by a contact); one on the
// object's very point has no way out and stays. An enemy on that point is moved by one
// unit along x.
TEST_F(BattleContactTest, MapObjectsMoveUnitsOutAndNeverSpeedThemUp) {
  struct Case {
    const char* name;
    bool enemy;
    m3d::Vec3 at, step;  // the object stands at the origin
    m3d::Vec3 after;
    float speed;         // from 1.0
  };
  const Case cases[] = {
      {"running into it", false, {0.5f, 0, 0}, {-0.1f, 0, 0}, {1.0f, 0, 0}, 0.8f},
      {"standing", false, {0.5f, 0, 0}, {0, 0, 0}, {1.0f, 0, 0}, 1.0f},
      {"backing away", false, {0.5f, 0, 0}, {0.1f, 0, 0}, {1.0f, 0, 0}, 1.0f},
      {"on its point", false, {0, 0, 0}, {0.1f, 0, 0}, {0, 0, 0}, 1.0f},
      {"an enemy on its point", true, {0, 0, 0}, {0, 0, 0.1f}, {1.0f, 0, 0}, 1.0f},
      {"an enemy beside it", true, {0, 0, 0.5f}, {0, 0, 0}, {0, 0, 1.0f}, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Body rock, u;
    rock.kind = 10001;
    rock.At({0, 0, 0});
    u.At(c.at, c.step);
    u.speed = 1.0f;
    battle->objectUnits = {&rock};
    battle->allies = c.enemy ? C_SceneGame_Dummy::UnitVector{} : C_SceneGame_Dummy::UnitVector{&u};
    battle->enemies = c.enemy ? C_SceneGame_Dummy::UnitVector{&u} : C_SceneGame_Dummy::UnitVector{};
    battle->SeparateCharas();
    ASSERT_TRUE(Finite(u.position));
    EXPECT_NEAR(u.position.x, c.after.x, 1e-5f);
    EXPECT_NEAR(u.position.z, c.after.z, 1e-5f);
    EXPECT_NEAR(u.speed, c.speed, 1e-5f);
    EXPECT_FLOAT_EQ(rock.position.x, 0) << "the object does not move";
  }
}

TEST_F(BattleContactTest, ASelfDestructingUnitGoesOffOnUnitsButNotOnMapObjects) {
  struct Case {
    const char* name;
    int touching;  // 0 an enemy, 1 an ally of its own side, 2 a map object
    bool goesOff;
  };
  const Case cases[] = {{"an opponent", 0, true}, {"its own side", 1, true}, {"a map object", 2, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Body bomb, other;
    bomb.manual = 1;
    bomb.kind = 1028;
    bomb.At({0, 0, 0});
    other.At({0.5f, 0, 0});
    battle->allies = c.touching == 0 ? C_SceneGame_Dummy::UnitVector{&other} : C_SceneGame_Dummy::UnitVector{};
    battle->enemies = c.touching == 1 ? C_SceneGame_Dummy::UnitVector{&bomb, &other}
                                      : C_SceneGame_Dummy::UnitVector{&bomb};
    battle->objectUnits = c.touching == 2 ? C_SceneGame_Dummy::UnitVector{&other} : C_SceneGame_Dummy::UnitVector{};
    battle->SeparateCharas();
    EXPECT_EQ(bomb.life <= 0, c.goesOff);
    EXPECT_EQ(other.life, 10) << "only the unit with the manual flag is hurt";
  }
}

// A fallen party member as a revival reaches it: its recovery brings it back through the
// battle, as a unit's own recovery does.
struct Fallen : Body {
  Fallen() { life = 0; }
  bool HasCondition(int32_t flags) override { return (flags & 0x100) && life <= 0; }
  void Recover(int32_t, float share) override {
    if (scene) scene->ReviveChara(this, share);
    life = 5;
    order->push_back(this);
  }
  std::vector<C_BaseChara*>* order = nullptr;
};

TEST_F(BattleContactTest, ARevivalReachesEveryFallenMemberInRangeInTheirOrder) {
  Body healer;
  healer.side = 0;
  Fallen f[4];
  std::vector<C_BaseChara*> order;
  const float xs[] = {3, 1, 9, 2};  // the third is out of range
  for (int i = 0; i < 4; ++i) {
    f[i].side = 0;
    f[i].scene = battle.get();
    f[i].order = &order;
    f[i].At({xs[i], 0, 0});
    battle->downed.push_back(&f[i]);
  }
  battle->allies = {&healer};
  battle->RecoverInArea(&healer, {0, 0, 0}, 0x100, 0.5f, 4.0f);
  EXPECT_EQ(order, (std::vector<C_BaseChara*>{&f[0], &f[1], &f[3]}));
  EXPECT_EQ(battle->downed, (std::vector<C_BaseChara*>{&f[2]}));
  EXPECT_EQ(battle->allies, (std::vector<C_BaseChara*>{&healer, &f[0], &f[1], &f[3]}));
  // Without the revival bit the fallen are not looked at.
  order.clear();
  battle->RecoverInArea(&healer, {0, 0, 0}, 0x1, 0.5f, 20.0f);
  EXPECT_TRUE(order.empty());
}

}  // namespace
