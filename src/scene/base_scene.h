// The scene base: what the title, adventure, viewer and battle scenes share. The scene
// owns every 2D layer its scripts create (background, stand characters, plain pictures,
// the window lists, the dialog, the panels, the history window and the pop-ups), the
// per-scene script variables, the script message queue and the player's message
// settings, and it is the scene the event engine runs its events on.
#pragma once
#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "core/base_object.h"
#include "gfx2d/layer_standins.h"
#include "gfx2d/dialog_set.h"
#include "core/pad_input.h"
#include "core/render_device.h"
#include "core/scene_kind.h"
#include "gfx2d/layer_scene_hooks.h"
#include "gfx2d/scene_picture_set.h"
#include "gfx2d/scene_window_set.h"
#include "platform/gpu/device.h"
#include "script/event_main.h"
#include "script/event_scene_hooks.h"
#include "scene/scene_config_settings.h"

class C_BaseCharaLayer;

// A button the keyboard can reach.
struct ButtonKeyEntry {
  C_ButtonLayer* button = nullptr;
};

class C_BaseScene : public C_BaseObject,
                    public EventSceneHooks,
                    public LayerSceneHooks,
                    public DeviceObjectsHooks {
 public:
  // The kind only tells the scenes apart for the application object and its tests.
  explicit C_BaseScene(int kind = kSceneNone);
  ~C_BaseScene() override;
  C_BaseScene(const C_BaseScene&) = delete;
  C_BaseScene& operator=(const C_BaseScene&) = delete;

  int Kind() const { return kind_; }

  // The scene's operations, in their fixed order.
  void ReleaseDeviceObjects() override;
  gpu::Result RestoreDeviceObjects() override;
  void SetRenderStates() override;
  virtual void Init();
  // The end of every scene (the base destructor runs the base version): the window mode
  // becomes the setting and the system data is written.
  virtual void Finish();
  // The kind to switch to, or -1 to stay.
  virtual int Update(const PadInput& input);
  // A slot nothing calls and no scene overrides.
  virtual int Unnamed() { return 0; }
  // Draws and presents; the present's result.
  virtual gpu::Result Render();
  virtual void RenderHUD() {}
  // Asked once a frame after the update: true only when the scene would draw exactly the
  // picture of the frame before and nothing of it is under way (see C_BaseLayer::AtRest).
  // The base scene cannot vouch for what a scene of its own draws: no.
  virtual bool AtRest() { return false; }
  // While saving is on, the checkpoint becomes the story as it stands: the script
  // position, text target, history flags and every layer of the record's lists.
  void UpdateCheckpoint() override;
  void ResetSaveRecords() override;
  // The save record from the last checkpoint, with the date of now and the engine's save
  // name (the music is taken when the slot is written).
  virtual void MakeSaveRecord();
  // The game save: the save record, then the slot (when slot >= 0) and the system data.
  // False when anything could not be written.
  bool SaveGameData(int slot) override;
  // The slot queries of the save and load menus: 0, or -1 for a slot that is missing,
  // outside 0..999 or unreadable (which the menus show as such).
  int ReadSaveSlotValue(int slot, const std::string& key, std::string& out) override;
  bool SaveSlotExists(int slot) override;
  int GetSaveSlotText(int slot, std::string& out) override;
  int GetSaveSlotPreview(int slot, std::string& out, int maxChars) override;
  bool IsOwnSaveSlot(int slot) override;
  int NewestSaveSlot() override;
  // The thumbnail the next drawn frame captures, and the last capture written as the
  // slot's thumbnail.
  void RequestThumbnail() override { thumbnailRequested = 1; }
  bool SaveThumbnail(int slot) override;
  std::string ThumbnailName(int slot) override;
  bool IsLearnedSkill(int ally, int skill) const override;
  void SetSkillLearned(int ally, int skill) override;
  virtual void StartLayerEvent(int index);
  void JumpEvent(const std::string& file, const std::string& label) override;
  void CallEvent(const std::string& file, const std::string& label) override;
  bool PicturesShake() const override { return shake != 0; }
  virtual void CallEventNoSave(const std::string& file, const std::string& label);
  void CallMenuEvent(const std::string& file, const std::string& label) override;
  void EndMenuEvent() override;
  // The battle scene overrides this.
  virtual int AddExp(int ally, int exp) { return 0; }
  // The party rules on the ally tables (base_scene_party.cpp); the battle scene has its
  // own level-up and learning. An ally number outside 0..10 does nothing.
  virtual void LevelUp(int ally);
  virtual void LearnSkills(int ally);
  virtual void ExportAlly(int ally, bool resistancesOnly);
  // Every member's resistances from its learned equipment, then exported; nothing
  // before the ally tables exist.
  virtual void ApplyEquipment();
  // The answer to the scripts' messages: the adventure and battle scenes have one.
  virtual int ProcMessage() { return -1; }

  // The common 2D draw, between the scene's own begin and end of the device scene. It
  // types the windows' due glyphs first, unless the frame has typed them already.
  void Draw2DLayers(bool textsTyped = false);
  // The due glyphs of every window Draw2DLayers draws, into the windows' text targets.
  // A frame calls it before it clears the back buffer: typing in the middle of the frame
  // switches the render target away from the back buffer and back, and the software
  // rasteriser then writes out what the frame had drawn so far (its clear included),
  // rasterises the glyphs, and reads the back buffer in again.
  void TypeWindowTexts();
  // The skip byte when set, else the skip lock.
  uint8_t GetActiveFlag() const { return skipMode ? skipMode : skipLock; }
  // The right-click target (RClickEvent; RClickReset clears `rclickSet`).
  void SetRightClickEvent(const std::string& file, const std::string& label, bool call) override;

  // ---- the per-frame input step, the pop-ups and the message display (base_scene_input.cpp) ----
  // The 2D step every scene runs once a frame: the mouse and keys to the layers nearest
  // the player first, every layer ticked, a click, Enter, skip or auto mode turned into
  // the end of the script's wait, one engine step, and the player's hiding of the
  // message windows. input may be null (the viewer passes none). Always -1; returns
  // early while a dialog waits for its answer.
  int UpdateUI(const PadInput* input);
  int UpdateUI(const PadInput& input) { return UpdateUI(&input); }
  // Space and the right click hide and show the message windows; the plain pictures
  // follow them.
  void UpdateMessageVisibility();
  // The hover pop-ups beside a target layer (the target is shared by both).
  void ShowTextPopup(const char* text, C_BaseLayer* target) override;
  void SetPicturePopup(const char* framePicture, C_BaseLayer* target, const char* text,
                       const char* picture) override;
  void UpdatePicturePopup();
  // The stand characters' clickable flag and mouse-drag switch, every slot at once.
  void SetSolidClickable(bool on);
  void SetSolidMouseOperate(bool on);
  // A game slot read into the save record and the scene rebuilt from it: pictures,
  // windows, the script at its saved line with its call stack, the engine's state kept in
  // "E_" variables, saving on, and a fade in from white. A slot that cannot be read
  // (missing, outside 0..999, damaged or another game's) changes nothing but the one
  // left-out draw: the game goes on (base_scene_load.cpp).
  void LoadGameData(int slot) override;
  // What the layers need of the scene.
  int32_t EventState() const override { return eventFields.eventState; }
  C_BaseLayer* PopupTarget() const override { return popupTarget; }
  void ClearPopupTarget() override { popupTarget = nullptr; }
  void LayerDestroyed(C_BaseLayer* layer) override;

  // Fades every layer of the scene out: background, stand characters and plain pictures
  // to transparent white, the windows of the list types hidden. The grids, the history
  // window, the dialog and the panels stay, so a menu over the story keeps working.
  void FadeOutAllLayers() override;

  // The window of a list by page, or null.
  SceneWindow* FindWindow(const std::string& type, int page) const { return windows.FindWindow(type, page); }

  // What the event engine needs of the scene.
  SceneEventFields& EventFields() override { return eventFields; }
  void SetSaveUpdate(bool on) override { saveUpdate = on ? 1 : 0; }
  bool SaveUpdateAtNextReturn() const override { return saveAtNextReturn != 0; }
  void ClearSaveUpdateAtNextReturn() override { saveAtNextReturn = 0; }
  bool MenuCallOpen() const override { return menuCall != 0; }
  bool IsBattleScene() const override { return kind_ == kSceneGame; }
  void ApplyMessageSpeed() override;
  int PlainPictureCount() const override { return pictures.PlainPictureCount(); }
  void ChangePlainPicture(int index, const std::string& picture) override;
  bool IsKeyDown(int key) const override;
  void SetTextWindow(const std::string& type, int page, const std::string& text) override;
  SceneWindowSet& Windows() override { return windows; }
  FastVars* FastVariables() override { return &fastVars; }
  ScenePictureSet* Pictures() override { return &pictures; }
  void PlayVoice(const std::string& tag) override;
  void RequestNextScene(int kind) override { requestedNextScene = kind; }
  void QueueMessage(const std::string& text) override { messageQueue.push_back(text); }
  void SetSaveUpdateAtNextReturn() override { saveAtNextReturn = 1; }
  void ClearRightClickEvent() override;
  void ToggleMessageShown() override { messageShown = messageShown ? 0 : 1; }
  void LeaveFullScreen() override;
  // Only the scene's own button windows can be stepped through by the keys.
  void AddKeyOperationButton(C_WindowLayer* button) override {
    if (auto* b = AsButton(button)) {
      keyOperations.push_back({b});
      keyOperationPos = 0;
    }
  }
  void ClearKeyOperationButtons() override { keyOperations.clear(); }
  void SetKeyOperationSwitches(bool tab, bool upDown, bool leftRight, bool enter) override {
    keyOperationSwitches[0] = tab;
    keyOperationSwitches[1] = upDown;
    keyOperationSwitches[2] = leftRight;
    keyOperationSwitches[3] = enter;
  }
  int ActiveControl() const override { return activeControl; }
  void SetActiveControl(int control) override { activeControl = control; }
  void StopSkipAndAuto() override {
    skipMode = 0;
    autoMode = 0;
  }
  // A toggle in the frame whose press took its mode back (a click quicker than a frame,
  // press and release on the button together) acts on the mode as it stood before the
  // press: the press was the button's, not the player's click on the story.
  void ToggleSkipMode() override {
    const uint8_t was = takenBackSkip ? 1 : skipMode;
    takenBackSkip = 0;
    skipMode = was == 0 && skipLock == 0 ? 1 : 0;
  }
  // Auto mode switches off again on its own button too, not only by F7 or a click.
  void ToggleAutoMode() override {
    const uint8_t was = takenBackAuto ? 1 : autoMode;
    takenBackAuto = 0;
    autoMode = was == 0 && skipMode == 0 && skipLock == 0 ? 1 : 0;
  }
  // Where the layers' input leaves them: the running event engine.
  void ExecCommandLine(const char* line) override;
  void SetTempFlagNum(const char* name, double value) override;

  // Members, in their fixed order.
  SceneEventFields eventFields;  // SceneEventState, its previous value, auto countdown
  int unused1 = 0;
  int worldTime = 0;  // battle world time in ms
  int prevWorldTime = 0;  // worldTime at the end of the last battle frame
  int unused2 = 0;
  PadInput prevInput;
  C_EventMain* engine = nullptr;
  int requestedNextScene = -1;
  std::vector<std::string> reservedTexts;
  std::vector<std::string> messageQueue;
  gpu::Surface* backBuffer = nullptr;
  std::vector<uint8_t> thumbnailMemory;
  int thumbnailSize = 0;
  uint8_t unusedByte = 0;
  uint8_t thumbnailRequested = 0;
  uint8_t saveUpdate = 0;
  uint8_t saveAtNextReturn = 0;
  uint8_t rclickSet = 0;
  uint8_t rclickCall = 0;
  std::string rclickFile, rclickLabel;
  // The background, the stand characters with the event picture, the plain pictures.
  ScenePictureSet pictures{this};
  SceneWindowSet windows{this};  // the window lists, the history window, the dialog and the panels
  // What the dialog builds its confirmations through: the engine's command lines and
  // text writer, and this scene's save slots.
  struct SceneDialogHost : DialogHost {
    explicit SceneDialogHost(C_BaseScene& scene) : scene(scene) {}
    void ExecCommandLine(const char* line) override;
    void SetWindowText(const char* type, const char* text, int32_t page) override;
    bool ReadSaveSlotValue(int32_t slot, const char* key, std::string& out) override;
    C_BaseScene& scene;
  };
  SceneDialogHost dialogHost_{*this};
  // What the configuration screen changes the player's settings through.
  SceneConfigSettings configSettings_{*this};
  std::vector<ButtonKeyEntry> keyOperations;
  int keyOperationPos = 0;
  int activeControl = -1;  // the active selection (EventSceneHooks::ActiveControl)
  uint8_t keyOperationSwitches[4] = {1, 1, 1, 1};  // tab, up/down, left/right, enter
  SceneWindow* textPopup = nullptr;
  C_BaseLayer* popupTarget = nullptr;
  int popupFontSize = 15;
  SceneWindow* picturePopupFrame = nullptr;
  SceneWindow* picturePopup = nullptr;
  uint8_t messageShown = 1;
  uint8_t messageHideAllowed = 1;
  uint8_t spaceLatch = 0;
  uint8_t menuCall = 0;
  uint8_t dialogOpen = 0;  // the panel-shown flag: a dialog, the configuration panel or the fade covers the scene
  uint8_t skipOrAutoThisFrame = 0;
  uint8_t skipOnlyAlready = 1, skipEffect = 0, skipVoice = 0, shake = 1, windowed = 1;
  float messageSpeed = 50.0f, autoSpeed = 50.0f;
  uint8_t skipLock = 0, skipMode = 0, skipWaitTime = 0, autoMode = 0;
  // The modes this frame's press took back, until the input step has shown whether a
  // control took the press (see GiveBackSkipAndAutoToControls).
  uint8_t takenBackSkip = 0, takenBackAuto = 0;
  int autoWait = 0;
  int autoTimes[3] = {0, 0, 0};  // auto mode's waits, fast, middle, slow
  int autoTimeType = 0;
  void* settings = nullptr;
  uint8_t standCharsOnTop = 0;
  FastVars fastVars;
  int slipDamageTime = 2000;
  uint8_t checkpointRequest = 0;
  // Set at the end of each UpdateUI when a layer took the mouse this frame (the battle
  // reads it).
  uint8_t inputTaken = 0;
  // The battle's status panels: set when a panel holds the mouse, so the battle does not
  // pick or drag through it.
  uint8_t panelStop = 0;
  // The window layer under the mouse, -1 none (the battle only asks whether it is -1).
  int hoveredWindow = -1;

  // ---- The player's settings and the skip-one-draw flag (title and adventure) ----
  // The settings live in the system variables ("S_..."); each load copies one into the
  // scene or the sound player and returns it, each set stores, applies and writes it.
  // LoadScriptSettings in base_scene_settings.cpp, the rest in base_scene_user_settings.cpp.
  void LoadScriptSettings();
  // The settings part of the first scene start: the system data read (once a run), the
  // settings a first start lacks created from the scene's defaults, then every setting
  // loaded and set once, so the game runs with what the player chose.
  void ApplyUserSettings();
  uint8_t LoadSkipOnlyAlready();
  uint8_t LoadSkipEffect();
  uint8_t LoadSkipVoice();
  uint8_t LoadShake();
  // Windowed unless the setting is exactly "f".
  uint8_t LoadWindowScreen();
  float LoadMessageSpeed();
  float LoadMessageAutoSpeed();
  int LoadBgmVolume();
  int LoadSeVolume();
  int LoadVoiceVolume(int channel);
  void SetSkipOnlyAlready(uint8_t on);
  void SetSkipEffect(uint8_t on);
  void SetSkipVoice(uint8_t on);
  void SetShake(uint8_t on);
  void SetWindowScreen(uint8_t windowedMode);
  void SetMessageSpeed(float speed);
  void SetMessageAutoSpeed(float speed);
  // The volumes change only when they differ from the stored master.
  void SetBgmVolume(int volume);
  void SetSeVolume(int volume);
  void SetVoiceVolume(int channel, int volume);
  // Set by a game load: the next adventure draw leaves the layers out once, so the
  // rebuilt scene never shows half-built.
  uint8_t skipOneDraw = 0;
  // ---- end of the settings block ----

 protected:
  // Every layer the 2D draw draws is at rest, the scripts did nothing since the last ask,
  // and no skip, auto mode, thumbnail, scene change or left-out draw is pending. For
  // AtRest of the scenes that draw only the 2D layers.
  bool TwoDAtRest();
  // Sets the text pop-up window up (the constructor does); the picture pop-up's draw
  // in the 2D order (base_scene_input.cpp).
  void CreatePopup();
  void DrawPicturePopup();

 private:
  void DrawWindow(SceneWindow* w);
  // An on/off setting into its field, and back (base_scene_user_settings.cpp).
  uint8_t LoadOnOff(const char* name, uint8_t& field);
  void SetOnOff(const char* name, uint8_t& field, uint8_t on);
  // Steps of UpdateUI, in the order it runs them (base_scene_input.cpp). Each layer group
  // is offered the mouse only while no layer before it took it, and is ticked either way.
  // What the steps of one frame share.
  struct UiFrame {
    const PadInput* input = nullptr;  // may be null
    bool taken = false;               // a layer took the mouse; the layers behind it do not get it
    bool selectionShown = false;      // a selection window or grid is up: the stand characters stay still
    bool plainHit = false;            // the mouse is on a plain window: the pictures under it stay still
    bool closeRequested = false;      // the configuration panel's back button was released
    int busy = 0;                     // the sum of the ticks: non-zero while anything animates
  };
  // Drops the last frame's script messages and its mouse-taken flag.
  void ClearLastFrame();
  // Ticks the background, which takes no input.
  void TickBackground(UiFrame& f);
  // The dialog takes input first; true while it waits for its answer, which ends the frame.
  bool DialogHoldsFrame(UiFrame& f);
  // The configuration panels, and whether a dialog, a panel or the fade covers the scene.
  void UpdateCoveringPanels(UiFrame& f);
  // The right click (or the panel's back button): the script's target, else the system menu.
  void HandleRightClick(const UiFrame& f);
  // The history window; while it is open it takes all input.
  void OfferMouseToHistory(UiFrame& f);
  // The selection windows from the fourth on, which are modal.
  void OfferMouseToModalSelections(UiFrame& f);
  // The buttons: disabled while an event runs; the skip and auto toggles show their mode.
  void UpdateButtons(UiFrame& f);
  // F5, F6, F7 and the keyboard operation of the buttons, while no layer took the mouse.
  void HandleShortcutKeys(const UiFrame& f);
  // Check buttons, message windows, the first three selection windows, sliders, grids.
  void OfferMouseToWindowLists(UiFrame& f);
  // The plain windows, front to back.
  void OfferMouseToPlainWindows(UiFrame& f);
  // Takes the pop-ups down when their target went, else ticks them.
  void UpdatePopups();
  // The stand characters, or the event picture in their place.
  void OfferMouseToStandCharacters(UiFrame& f);
  // The plain pictures, front to back.
  void OfferMouseToPlainPictures(UiFrame& f);
  // The event waits only while nothing animates, and runs again when something starts.
  void MatchEventStateToAnimations(UiFrame& f);
  // A click, skip, Enter or auto mode ends what the script waits for; one engine step.
  void AdvanceScript(const UiFrame& f);
  // A selection window's keys and mouse (for the modal and the first three alike).
  void OfferToSelection(SceneWindow* w, UiFrame& f);
  bool AnswerDialog();
  void KeyboardOperation(const PadInput* input);
  void FinishEveryAnimation();
  void DrawStandCharacters();
  // The plain pictures of that upper flag, in list order.
  void DrawPlainPictures(uint8_t upper);
  // The entry operations' common refusal: a menu call is open, or a script runs while
  // the scene's event runs.
  bool EntryRefused() const;
  void StartAndStep(const std::string& file, const std::string& label);
  bool PushCallPosition();

  int kind_;
  uint32_t restActivity_ = 0;  // the engine's activity at the last ask
  int restEventState_ = 0;     // the scene's event state at the last ask
};

extern C_BaseScene* g_CurrentScene;
// Set by the first scene Init of the run.
extern uint8_t g_ScriptSettingsLoaded;
// The ms an auto-mode page waits at an auto speed: 3000 at 0, 1750 at 50, 500 at 100.
int AutoWaitFor(float autoSpeed);

// The history settings kept over a battle: remembered when the adventure switches to the
// battle, put back when the battle switches back.
void SaveSceneStateForHistory(C_EventMain* engine);
void RestoreSceneStateAfterHistory(C_EventMain* engine);
