// What the event engine needs of the scene whose event it runs. The scene base implements
// this; the engine holds a pointer to it (never owns it) and calls nothing else of the scene.
#pragma once
#include <string>

#include "gfx2d/scene_picture_set.h"
#include "gfx2d/scene_window_set.h"

struct SceneEventFields;

// The per-scene script variables: numbered slots that live exactly as long as the scene.
// Scripts hand the scene's messages their arguments in them and read the answers back.
struct FastVars {
  static constexpr int kCount = 120;
  int ints[kCount] = {};
  double nums[kCount] = {};
  std::string strs[kCount];
  std::string subStrs[kCount];
  void Reset() { *this = FastVars{}; }
};
class C_WindowLayer;

class EventSceneHooks {
 public:
  virtual ~EventSceneHooks() = default;

  // The scene's event state (a SceneEventState) with its previous value,
  // and the auto-mode countdown that every ended wait resets to -1.
  virtual SceneEventFields& EventFields() = 0;

  // Records a checkpoint (while the scene's save-update flag is on).
  virtual void UpdateCheckpoint() = 0;
  // The checkpoint and the save record emptied (the story was left for the title).
  virtual void ResetSaveRecords() {}
  // The save-update flag, and the flag that turns it on at the next return from a call.
  virtual void SetSaveUpdate(bool on) = 0;
  virtual bool SaveUpdateAtNextReturn() const = 0;
  virtual void ClearSaveUpdateAtNextReturn() = 0;

  // Set while a menu call is open over a waiting script; EndMenuEvent closes it (the
  // scene clears the flag and enables its buttons again).
  virtual bool MenuCallOpen() const = 0;
  virtual void EndMenuEvent() = 0;

  // The battle scene shows no date-and-place display.
  virtual bool IsBattleScene() const = 0;
  // The message speed settings, re-applied when the first script jumps on.
  virtual void ApplyMessageSpeed() = 0;

  // The plain pictures of the date-and-place plates (the engine shows them): pictures 1
  // to 3 are changed when the month, day or place changes.
  virtual int PlainPictureCount() const = 0;
  virtual void ChangePlainPicture(int index, const std::string& picture) = 0;

  // Whether the key (a virtual-key code) is held down now.
  virtual bool IsKeyDown(int key) const = 0;

  // The text a script sets on a window (every text paragraph of an event file sets one
  // on the default text target): the scene writes it through the window registry, with
  // its variables, voice and history.
  virtual void SetTextWindow(const std::string& type, int page, const std::string& text) = 0;

  // The scene's fast variables; null for a scene that keeps none (the engine's own
  // tests), where they read as 0 and empty and take no writes.
  virtual FastVars* FastVariables() { return nullptr; }

  // The scene's windows by list, where the window registry finds and creates them.
  virtual SceneWindowSet& Windows() = 0;
  // The scene's pictures (background, plain pictures, stand characters, event picture),
  // which the picture functions and commands place; null for a scene that shows none
  // (the engine's own tests), where they do nothing.
  virtual ScenePictureSet* Pictures() { return nullptr; }
  // Plays the voice a message's voice tag names (the registry cuts the tag out).
  virtual void PlayVoice(const std::string& tag) = 0;

  // What scripts and commands ask of the scene:
  // - the scene kind to switch to at the next frame (it only requests the switch);
  virtual void RequestNextScene(int kind) = 0;
  // - a script message for the scene's answer at the end of its update;
  virtual void QueueMessage(const std::string& text) = 0;
  // - the save-update flag turned on at the next return from a call;
  virtual void SetSaveUpdateAtNextReturn() = 0;
  // - the right-click target, and its reset;
  virtual void SetRightClickEvent(const std::string& file, const std::string& label, bool call) = 0;
  virtual void ClearRightClickEvent() = 0;
  // - every layer faded out (the menus over the story stay);
  virtual void FadeOutAllLayers() = 0;
  // - the message windows hidden or shown again, as Space does;
  virtual void ToggleMessageShown() = 0;
  // - a full-screen game made a window (before a browser opens over it).
  virtual void LeaveFullScreen() = 0;

  // The controls' state of the scene, which the control functions and commands set. A
  // scene without controls (the engine's own tests) keeps none of it.
  // - the buttons the keys step through: one appended (the current position goes back
  //   to the first), or all dropped (the position stays);
  virtual void AddKeyOperationButton(C_WindowLayer*) {}
  virtual void ClearKeyOperationButtons() {}
  // - the four key switches: Tab steps, the vertical keys step, the horizontal keys
  //   step, the confirm key clicks;
  virtual void SetKeyOperationSwitches(bool, bool, bool, bool) {}
  // - the active selection: a "SEL" page, a "SELBTN" page plus kActiveGridBase, or -1;
  virtual int ActiveControl() const { return -1; }
  virtual void SetActiveControl(int) {}
  // - skip and auto mode switched off (a choice must be made by the player).
  virtual void StopSkipAndAuto() {}
  // - the message window's skip and auto buttons: each switches its mode, neither comes on
  //   while Ctrl holds the skip or (auto) while skip mode runs.
  virtual void ToggleSkipMode() {}
  virtual void ToggleAutoMode() {}

  // The game slots, the thumbnail and the party's skills, which the save and game-state
  // commands reach through the scene: the save files and the party tables stand above the
  // commands. A scene without them (the engine's own tests) saves nothing, finds no slot
  // and knows no skill.
  // - the game save of the last checkpoint into the slot, and always the system data;
  //   false when anything asked for could not be written;
  virtual bool SaveGameData(int slot) { return false; }
  // - the load of a slot, which rebuilds the scene and puts the script where it was saved;
  virtual void LoadGameData(int slot) {}
  // - the slot queries of the save and load menus: 0, or -1 for a slot that is missing,
  //   outside 0..999 or unreadable (which the menus show as such);
  virtual int ReadSaveSlotValue(int slot, const std::string& key, std::string& out) { return -1; }
  virtual bool SaveSlotExists(int slot) { return false; }
  virtual int GetSaveSlotText(int slot, std::string& out) { return -1; }
  virtual int GetSaveSlotPreview(int slot, std::string& out, int maxChars) { return -1; }
  // - whether the slot holds a save of this game (its identifier is the game's own);
  virtual bool IsOwnSaveSlot(int slot) { return false; }
  // - the slot written last, -1 when there is none;
  virtual int NewestSaveSlot() { return -1; }
  // - the thumbnail: captured after the next frame's draw, and written beside a slot
  //   (false when there is no capture or it could not be written);
  virtual void RequestThumbnail() {}
  virtual bool SaveThumbnail(int slot) { return false; }
  // - the slot's thumbnail as pictures are named, inside the game folder; empty when the
  //   slot has none;
  virtual std::string ThumbnailName(int slot) { return {}; }
  // - an ally's ordinary skills (allies 0..10; any other number has none).
  virtual bool IsLearnedSkill(int ally, int skill) const { return false; }
  virtual void SetSkillLearned(int ally, int skill) {}

  static constexpr int kActiveGridBase = 0x10000;
};

// The scene made last, which the engine's commands fall back on while the engine runs no
// event on a scene of its own. The scene sets itself and clears itself before it goes.
void SetCurrentEventScene(EventSceneHooks* scene);
EventSceneHooks* CurrentEventScene();
