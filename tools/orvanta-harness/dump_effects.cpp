/*
 * Counts the battle's active emitters by type and lists the effect objects in use, leaving both
 * pools as they are.
 */
#include "dump_effects.h"

#include "battle/scene_game_dummy.h"
#include "chara3d/fx_chara.h"
#include "world3d/fx_pty.h"

nlohmann::ordered_json EffectsState() {
  const auto* b = dynamic_cast<const C_SceneGame_Dummy*>(g_CurrentScene);
  if (!b) return nullptr;
  int byType[kFxTypeCount] = {};
  int active = 0;
  // Without a pool the loop does not run and the counts stay 0.
  for (int i = 0; b->emitterPool && i < kEmitterPoolSize; ++i) {
    const C_FxPty& e = b->emitterPool[i];
    if (e.active != 1) continue;
    ++active;
    // An emitter with a type outside the table is still in the total, so the total can exceed the
    // sum by type.
    if (e.effectType >= 0 && e.effectType < kFxTypeCount) ++byType[e.effectType];
  }
  nlohmann::ordered_json objects = nlohmann::ordered_json::array();
  for (size_t s = 0; s < b->effectObjects.size(); ++s) {
    const C_FXChara* f = b->effectObjects[s];
    if (!f || !f->InUse()) continue;
    const C_BaseChara* t = f->FollowTarget();
    // The slot is kept because unused ones are skipped, and a slot beyond the file list gets an
    // empty name.
    objects.push_back({{"slot", s},
                       {"file", s < b->effectObjectFiles.size() ? b->effectObjectFiles[s] : std::string()},
                       {"model", f->modelName},
                       {"life_time", f->LifeTime()},
                       {"target", t ? t->handle : -1}});
  }
  return {{"emitters", byType}, {"emitters_active", active}, {"objects", objects}};
}
