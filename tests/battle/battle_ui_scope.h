// What the battle's menu, growth and panel tests stand on: the null device with a texture
// cache on a 1280 x 720 screen, and the skill tables and the party's skill lists, which
// the tests rewrite, given back as they were.
#pragma once
#include <memory>
#include <vector>

#include "gfx2d/texture_fact.h"
#include "save/ally_status.h"
#include "save/skill_table.h"
#include "support/engine_state.h"
#include "support/null_device.h"

namespace battletest {

class BattleUiScope {
 public:
  BattleUiScope()
      : device_(std::make_unique<testsupport::NullDeviceScope>(1280, 720)),
        skills_(g_SkillTable),
        skillCount_(g_SkillCount),
        specialCount_(g_SpecialCount) {
    g_TextureFact = new C_TextureFact();
    testsupport::ResetScreenState(1280, 720);
    for (auto& list : g_AllySkills) list.clear();
  }
  ~BattleUiScope() {
    for (auto& list : g_AllySkills) list.clear();
    g_SkillTable = skills_;
    g_SkillCount = skillCount_;
    g_SpecialCount = specialCount_;
    delete g_TextureFact;
    g_TextureFact = nullptr;
  }
  BattleUiScope(const BattleUiScope&) = delete;
  BattleUiScope& operator=(const BattleUiScope&) = delete;

 private:
  std::unique_ptr<testsupport::NullDeviceScope> device_;
  std::vector<SkillRecord> skills_;
  int32_t skillCount_, specialCount_;
};

}  // namespace battletest
