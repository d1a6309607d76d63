// The scene's side of the party rules: the scripts and the scene switch reach the ally
// tables through these operations of the current scene, and the battle scene replaces
// the level-up and the learning with its own.
#include "save/ally_status.h"
#include "scene/base_scene.h"

void C_BaseScene::LevelUp(int ally) { AllyLevelUp(ally); }

void C_BaseScene::LearnSkills(int ally) { AllyLearnSkills(ally); }

bool C_BaseScene::IsLearnedSkill(int ally, int skill) const { return ::IsLearnedSkill(ally, skill); }

void C_BaseScene::SetSkillLearned(int ally, int skill) { ::SetSkillLearned(ally, skill); }

void C_BaseScene::ExportAlly(int ally, bool resistancesOnly) {
  if (engine) ExportAllyVariables(engine->flags, ally, resistancesOnly);
}

void C_BaseScene::ApplyEquipment() {
  if (!g_AllyStatus) return;
  for (int ally = 0; ally < kAllyCount; ++ally) {
    ApplyAllyEquipment(ally);
    ExportAlly(ally, true);
  }
}
