/*
 * Lists the quest names of the C_SceneSandBox scene, converted from CP932 because JSON text has to
 * be UTF-8.
 */
#include "dump_quest_board.h"

#include "app/scene_sand_box.h"
#include "platform/text.h"

nlohmann::ordered_json QuestBoardState() {
  const auto* s = dynamic_cast<const C_SceneSandBox*>(g_CurrentScene);
  if (!s) return nullptr;
  nlohmann::ordered_json names = nlohmann::ordered_json::array();
  for (const SubQuestDef& d : s->questBoard) names.push_back(sys::Cp932ToUtf8Lossy(d.name));
  return names;
}
