// The adventure scene (kind 0, "SCENE_SANDBOX"), in which the whole story runs.
#pragma once
#include <string>
#include <vector>

#include "save/ally_status.h"
#include "scene/base_scene.h"
#include "script/sub_quest.h"

// Whether a side quest's condition holds for the variable's value x: "==" and "!=" within
// 0.001, the four orders as they are, any other operator always.
bool QuestConditionHolds(double x, const std::string& op, double value);
// The last day a side quest can be taken ("M／D" in full-width digits), or "－－－" for a
// quest without an end or one whose last day lies outside the calendar.
std::string QuestDateText(const SubQuestDef& def);

// The adventure. Its start runs the story's first script, then the event a battle left
// for it, sets the lighting of its 3D parts, shows or hides the status display and loads
// the player's settings. Its frame is the common scene step with two additions: the
// settings screen's sliders drive the volumes live, and the scripts' messages are
// answered after the script step. While a movie plays the scene stands still and the
// movie shows letter-boxed.
class C_SceneSandBox : public C_BaseScene {
 public:
  C_SceneSandBox() : C_BaseScene(kSceneSandBox) {}
  void SetRenderStates() override;
  void Init() override;
  void Finish() override;
  int Update(const PadInput& input) override;
  // Its 2D layers and scripts; never while a movie plays.
  bool AtRest() override;
  gpu::Result Render() override;
  // Answers the scripts' messages of this frame, in the order sent: the status screen,
  // the skill learning, the settings and the quest board (scene_sand_box_status.cpp and
  // scene_sand_box_board.cpp). A message of another name is passed over. Always -1.
  int ProcMessage() override;

  // 0 while the settings screen is open ("GET_CONFDATA" to "END_CONFDATA"): the first
  // three sliders then set the music, effect and voice volumes every frame. -1: off.
  int liveVolumeLink = -1;

  // The learning screen's editable copy of ally 0's skills.
  std::vector<AllySkillEntry> skillWork;
  // The description of skill number k ("skillText.lua").
  std::vector<std::string> skillTexts;
  // The side quests the board offers now. Copies, not references into the list: the
  // list is rebuilt by a script's reset of the side quests, and a board kept from before
  // must still describe what it showed.
  std::vector<SubQuestDef> questBoard;

  // One answer. False when the walk of the frame's messages must stop.
  bool AnswerStatusMessage(const std::string& message, bool& answered);
  bool AnswerBoardMessage(const std::string& message);

 private:
  void StatusGetParam();
  bool StatusLearnedSkillNames();
  void StatusInitSkillTexts();
  void StatusReflectLearnedSkills();
  void StatusLearnSkillPage();
  void StatusLearnSkillSelect();
  void GetConfigData();
  void RegisterQuestBoard();
  void SetQuestBoardPage();
  void SetQuestBoardEntry();
  // The "PLN" window of page p shows text; nothing when the script made no such window or
  // gave it no font.
  void SetPlainText(int page, const std::string& text);
  C_EventMain* Engine() const { return engine ? engine : g_EventMain; }

  void ApplyLightAndFog();
  void ShowOrHideStatus();
  void LoadSettings();
  void UpdateLiveVolumes();
};
