// The skill table and the skills' visual effects, from skillSettings.lua and
// skillEffect.lua: one table shared by the party, the battle units, the status panels
// and the scripts. Ordinary skills come first, the specials after them, numbered on.
#pragma once
#include <cstdint>
#include <vector>

#include "core/lua_state.h"

// One row of the skill table, read from twelve consecutive values of g_SkillState or
// g_SpecialState: name, shotCode, kind, targetMode, reach, radius, learnCost, mpCost,
// power, powerRate, statusKind, statusValue.
struct SkillRecord {
  static constexpr int kNameBytes = 35;  // 34 bytes of text and the terminator

  int32_t kind = 0;        // 0 attack .. 7 passive (an equipment item)
  int32_t targetMode = 0;  // 0 ally, 1 enemy, 2 any unit, 3 area, 4 the user
  float reach = 0.0f;
  float radius = 0.0f;     // negative: the one target unit only
  float power = 0.0f;
  float powerRate = 0.0f;
  int16_t number = 0;      // its index in g_SkillTable
  int16_t shotCode = 0;    // 10..13: a projectile skill
  int16_t learnCost = 0;
  int8_t mpCost = 0;
  int8_t statusKind = 0;
  int8_t statusValue = 0;
  char name[kNameBytes] = {};
};

// One visual effect of a skill: a placed effect object (fileName) or a numbered particle
// effect (effectNumber, fileName empty).
struct SkillEffectStep {
  static constexpr int kFileNameBytes = 64;

  char fileName[kFileNameBytes] = {};
  int32_t effectNumber = -1;
  int32_t atTarget = 0;  // non-zero: at the target unit, else at the aimed point
  float offsetX = 0.0f, offsetY = 0.0f, offsetZ = 0.0f;
};

struct SkillEffect {
  int32_t index = 0;      // the skill it belongs to
  int32_t stepCount = 0;  // always steps.size()
  std::vector<SkillEffectStep> steps;
};

extern std::vector<SkillRecord> g_SkillTable;
extern int32_t g_SkillCount;    // rows of g_SkillState
extern int32_t g_SpecialCount;  // rows of g_SpecialState
extern std::vector<SkillEffect> g_SkillEffectTable;

// Rebuilds g_SkillTable, g_SkillCount and g_SpecialCount from the globals g_SkillState
// and g_SpecialState of L (a missing or non-table global gives no rows; a row the table
// ends in the middle of is dropped).
void ReadSkillTables(lua_State* L);
// Rebuilds g_SkillEffectTable from the global g_SkillEffect of L. An entry that ends
// before its steps are complete keeps the steps that are whole. Returns the number of
// entries read.
int ReadSkillEffects(lua_State* L);

// A skill whose shotCode lies in 10..13; false for a number outside the table.
bool IsBulletSkill(int skill);
// The row of a skill number, or null outside the table.
const SkillRecord* FindSkill(int skill);
