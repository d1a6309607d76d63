// The battle's status panels: what a party panel's quads show of its unit (numbers, bars,
// the ailment's cell, the enhancement and guard icons), the skill buttons' state by the
// unit's points, the mouse rectangle by the show switches, and the special panel's stock.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "battle/battle_status.h"
#include "battle/scene_game_dummy.h"
#include "battle_ui_scope.h"
#include "chara3d/anime_chara.h"
#include "core/globals.h"
#include "gfx2d/button_layer.h"
#include "gfx2d/texture_fact.h"
#include "save/skill_table.h"
#include "support/engine_state.h"
#include "support/null_device.h"

namespace {

// The texture coordinates at two opposite corners of one quad, enough to tell which cell of a
// sheet it shows.
struct Uvs {
  float u0, v0, u1, v1;
};

// Holds one unit and a panel set up on it by pointer, so a test changes the unit and then calls
// Refresh or Tick before it reads the panel's vertices or buttons.
class BattleStatusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ui_ = std::make_unique<battletest::BattleUiScope>();
    g_SkillTable.assign(4, SkillRecord{});
    for (int k = 0; k < 4; ++k) {
      std::snprintf(g_SkillTable[k].name, SkillRecord::kNameBytes, "s%d", k);
      // Costs of 5, 10, 15 and 20 for skills 0 to 3; the tests below count on skill 1 costing 10.
      g_SkillTable[k].mpCost = static_cast<int8_t>(5 * (k + 1));
    }
    g_SkillCount = 3;  // skill 3 is a special
    unit.kind = 2;
    unit.life = unit.maxLife = 100;
    unit.status.nowMP = unit.status.maxMP = 10;
    panel = std::make_unique<C_BattleStatus>();
    panel->Setup(1, 2, &unit, nullptr);
  }
  // The panel must go before the UI scope it was made in. Left to the destructors the order would
  // be the reverse, since ui_ is declared after panel and members are destroyed last to first.
  void TearDown() override {
    panel.reset();
    ui_.reset();
  }
  // Each quad takes six vertices, so quad q starts at q * 6; its first and last vertices are the
  // opposite corners.
  Uvs Uv(int q) {
    const gpu::ScreenVertex& a = panel->vertices[static_cast<size_t>(q) * 6];
    const gpu::ScreenVertex& b = panel->vertices[static_cast<size_t>(q) * 6 + 5];
    return {a.u, a.v, b.u, b.v};
  }
  float Width(int q) {
    return panel->vertices[static_cast<size_t>(q) * 6 + 1].x - panel->vertices[static_cast<size_t>(q) * 6].x;
  }
  // The digit a number quad shows, -1 for a blank one.
  int Digit(int q) {
    // Undoes the sheet's layout of 24-texel digit cells on a width of 256: u0 = 96/256 gives 4.
    // The 0.5 rounds, so a small float error can't drop to the digit below. Digit 9 starts at
    // 216/256, well under the 0.99 that marks a blank.
    const Uvs t = Uv(q);
    if (t.u0 > 0.99f) return -1;
    return static_cast<int>(t.u0 * 256 / 24 + 0.5f);
  }

  C_AnimeChara unit;
  std::unique_ptr<C_BattleStatus> panel;

 private:
  std::unique_ptr<battletest::BattleUiScope> ui_;
};

TEST_F(BattleStatusTest, NumbersAndBarsShowTheUnitsLifeAndPoints) {
  struct Case {
    int32_t life, maxLife, points, maxPoints;
    std::vector<int> lifeDigits;  // quads 8.. from the right
    int pointsFirst;
    float lifeBar, pointsBar;     // design pixels
  };
  // Life 1234 of 2000 gives a bar of 86 * 0.617, about 53.06. Negative life reads as a single 0,
  // and a maximum of 0 leaves the bar empty while the number still shows.
  const Case cases[] = {
      {1234, 2000, 7, 10, {4, 3, 2, 1, -1, -1, -1, -1, -1}, 7, 86.0f * 1234 / 2000, 86.0f * 7 / 10},
      {0, 100, 0, 10, {0, -1, -1, -1, -1, -1, -1, -1, -1}, 0, 0, 0},
      // A unit without skill points has an empty bar, not a division by zero.
      {-5, 100, 3, 0, {0, -1, -1, -1, -1, -1, -1, -1, -1}, 3, 0, 0},
      {50, 0, 10, 10, {0, 5, -1, -1, -1, -1, -1, -1, -1}, 0, 0, 86},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.life);
    unit.life = c.life;
    unit.maxLife = c.maxLife;
    unit.status.nowMP = c.points;
    unit.status.maxMP = c.maxPoints;
    panel->Refresh();
    for (int k = 0; k < 9; ++k) EXPECT_EQ(Digit(8 + k), c.lifeDigits[k]) << "digit " << k;
    // Quad 17 is the lowest digit only, so 10 points are expected here as 0.
    EXPECT_EQ(Digit(17), c.pointsFirst);
    EXPECT_NEAR(Width(5), c.lifeBar, 1e-3f);
    EXPECT_NEAR(Width(6), c.pointsBar, 1e-3f);
  }
}

TEST_F(BattleStatusTest, AilmentEnhancementsAndGuardsTakeTheirCells) {
  unit.ailment = 4;
  // Slot s has its icon at 18 * (s + 1) on a sheet 512 wide: slots 1, 3 and 4 give 36, 72 and 90.
  // They fill quads 27 to 29 without gaps for the idle slots.
  unit.buffs[1].active = unit.buffs[3].active = unit.buffs[4].active = 1;
  unit.barrier.active = 1;
  unit.stateKind = 6;
  unit.stateValue = 66;
  panel->Refresh();
  const Uvs overlay = Uv(7);
  EXPECT_FLOAT_EQ(overlay.u0, 84.0f / 255);
  EXPECT_FLOAT_EQ(overlay.v0, 80.0f / 255);
  EXPECT_FLOAT_EQ(overlay.u1, 168.0f / 255);
  // The active slots in slot order, the rest empty.
  const float icons[] = {36, 72, 90};
  for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(Uv(27 + k).u0, icons[k] / 512) << k;
  for (int q : {30, 31, 34}) EXPECT_FLOAT_EQ(Uv(q).u0, 1.0f) << q;
  EXPECT_FLOAT_EQ(Uv(32).u0, 18.0f / 512) << "strength 66";
  EXPECT_FLOAT_EQ(Uv(33).u0, 73.0f / 512) << "the second guard effect takes the first guard quad";
  unit.ailment = -1;
  panel->Refresh();
  EXPECT_GT(Uv(7).u0, 0.99f);
}

TEST_F(BattleStatusTest, ASkillButtonIsEnabledFromExactlyItsCost) {
  unit.shortcuts[0] = 1;   // costs 10
  unit.shortcuts[1] = 3;   // a special
  unit.shortcuts[2] = -1;  // none
  struct Case {
    int32_t points;
    bool first;
  };
  // Going back to 10 after 9 shows that the button is enabled again, not just switched off once.
  for (const Case& c : {Case{10, true}, Case{9, false}, Case{10, true}}) {
    unit.status.nowMP = c.points;
    panel->Tick();
    EXPECT_EQ(panel->skillButtons[0]->IsEnabled() != 0, c.first) << c.points;
    EXPECT_EQ(panel->skillButtons[1]->IsEnabled(), 0) << "a special never fires from here";
    EXPECT_EQ(panel->skillButtons[1]->shown, 1);
    EXPECT_EQ(panel->skillButtons[2]->shown, 0);
  }
  EXPECT_EQ(panel->slotSkill[0], 1);
  EXPECT_EQ(panel->slotSkill[2], -1);
  EXPECT_EQ(panel->skillButtons[0]->popupText, std::string("s1") + "\x81\x69" + "\x82\x50\x82\x4F" + "\x81\x6A");
  EXPECT_EQ(panel->skillButtons[2]->popupText, "");
}

TEST_F(BattleStatusTest, TheMouseRectangleFollowsTheShowSwitches) {
  struct Case {
    uint8_t main, skills;
    float inset[4];
  };
  // With the main part hidden the skills switch makes no difference: the last two rows expect the
  // same insets.
  const Case cases[] = {{1, 1, {0, 0, 0, 0}}, {1, 0, {0, 0, 0, -32}}, {0, 1, {0, 134, 0, -134}}, {0, 0, {0, 134, 0, -134}}};
  for (const Case& c : cases) {
    panel->showMain = c.main;
    panel->showSkills = c.skills;
    panel->PlaceSubParts();
    for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(panel->hitInset[k], c.inset[k]) << int(c.main) << int(c.skills) << k;
  }
}

TEST_F(BattleStatusTest, TheSpecialPanelShowsTheGaugeAndTheStock) {
  // Being local, this panel is destroyed before TearDown drops the UI scope.
  C_BattleStatus special;
  special.Setup(-1, -1, &unit, nullptr);
  struct Case {
    int32_t feel, stock;
    float gaugeWidth, lampU, numberU;
  };
  // A full gauge is 133 wide at 100, so 50 gives 66.5 and 250 stays at 133. The number's cell
  // starts at 64 * (stock - 1): 2 gives 64, 3 gives 128, and 9 is held at 192, the cell of 4. A
  // stock of 0 gets the sheet's last column.
  const Case cases[] = {{0, 0, 0, 0, 255.0f / 256}, {50, 2, 66.5f, 0, 64.0f / 256}, {100, 3, 133, 0.4375f, 128.0f / 256},
                        {250, 9, 133, 0.4375f, 192.0f / 256}};  // held to the gauge and the sheet
  for (const Case& c : cases) {
    unit.status.feel = c.feel;
    unit.status.specialStock = c.stock;
    special.Refresh();
    // Fetched again after each Refresh, so the pointer stays valid even if the vertex storage has
    // moved.
    const gpu::ScreenVertex* v = special.vertices.data();
    EXPECT_NEAR(v[3 * 6 + 1].x - v[3 * 6].x, c.gaugeWidth, 1e-3f) << c.feel;
    EXPECT_FLOAT_EQ(v[4 * 6].u, c.lampU) << c.stock;
    EXPECT_FLOAT_EQ(v[5 * 6].u, c.numberU) << c.stock;
  }
  special.PlaceSubParts();
  for (float inset : special.hitInset) EXPECT_EQ(inset, 0.0f);
}

}  // namespace
