#include "scene/base_scene.h"

#include "save/game_slot_file.h"
#include "save/system_data.h"
#include "scene/scene_light_hooks.h"

#include <algorithm>

#include "core/text_helpers.h"
#include "core/thumbnail.h"
#include "core/render_device.h"
#include "gfx2d/fade.h"
#include "core/globals.h"
#include "gfx2d/base_chara_layer.h"
#include "gfx2d/layer_2d_target.h"
#include "gfx2d/solid_chara_layer.h"
#include "gfx2d/solid_event_layer.h"
#include "platform/window.h"
#include "script/window_registry.h"

C_BaseScene* g_CurrentScene = nullptr;
uint8_t g_ScriptSettingsLoaded = 0;

namespace {

template <class List>
void DeleteAll(List& list) {
  for (auto* p : list) delete p;
  list.clear();
}

}  // namespace

// ---- construction and destruction ----

C_BaseScene::C_BaseScene(int kind) : kind_(kind) {
  // The scene being made is the one whose layers scripts make from now on: the layers
  // reach it for the event state and the pop-ups.
  SetLayerScene(this);
  SetCurrentEventScene(this);
  textPopup = new ScenePlainWindow("POPUP", 0);
  windows.dialog = new SceneDialog("DIALOG", 0);
  windows.dialog->host = &dialogHost_;
  windows.firstPanel = new ScenePanel("MULTI", 0);
  windows.secondPanel = new ScenePanel("STATUS", 0);
  windows.firstPanel->AttachScene(this);
  windows.secondPanel->AttachScene(this);
  // Only the first panel builds the configuration screen.
  windows.firstPanel->settings = &configSettings_;
  // The dialog owns its buttons; the set names them "D_BTN" pages 0 and 1.
  for (int i = 0; i < 2; ++i) {
    windows.dialogButtons[i] = windows.dialog->buttons[i];
    windows.dialogButtons[i]->type = "D_BTN";
    windows.dialogButtons[i]->page = i;
  }
  // The dialog and the panels stay hidden until a script opens them.
  windows.dialog->shown = windows.firstPanel->shown = windows.secondPanel->shown = 0;
  engine = g_EventMain;
  // The previous input starts with every button "held", so nothing counts as newly
  // pressed on the first frame.
  prevInput = PadInput{};
  prevInput.button = prevInput.xButton = prevInput.cButton = 1;
  prevInput.qAxis = prevInput.wAxis = prevInput.spare = 1;
  fastVars.Reset();
  if (g_Device) g_Device->GetBackBuffer(&backBuffer);
  CreatePopup();
  // The scene turns its pages in auto mode at its default speed until the settings are
  // applied; without it auto mode would wait for ever.
  ApplyMessageSpeed();
}

C_BaseScene::~C_BaseScene() {
  // No layer may call into a scene that is going away, not even its own layers as they go.
  if (LayerScene() == this) SetLayerScene(nullptr);
  if (CurrentEventScene() == this) SetCurrentEventScene(nullptr);
  // The engine must never run an event on a scene that is gone.
  if (engine && engine->Scene() == this) engine->SetScene(nullptr);
  C_BaseScene::Finish();
  if (backBuffer) backBuffer->Release();
  backBuffer = nullptr;
  thumbnailMemory.clear();
  pictures.Clear();
  for (SceneWindowList* l : {&windows.btnList, &windows.checkList, &windows.mesList, &windows.selList, &windows.plnList, &windows.slideList, &windows.selBtnList}) DeleteAll(*l);
  // The history window goes before the dialog's buttons, which a script may have made its
  // parents; the dialog takes its buttons with it.
  delete windows.history;
  windows.history = nullptr;
  delete windows.dialog;
  delete windows.firstPanel;
  delete windows.secondPanel;
  windows.dialog = nullptr;
  windows.dialogButtons[0] = windows.dialogButtons[1] = nullptr;
  windows.firstPanel = windows.secondPanel = nullptr;
  for (SceneWindow** w : {&textPopup, &picturePopupFrame, &picturePopup}) {
    delete *w;
    *w = nullptr;
  }
  keyOperations.clear();
  messageQueue.clear();
  reservedTexts.clear();
}

// ---- the scene's operations ----

void C_BaseScene::SetRenderStates() {}

void C_BaseScene::Init() {
  if (engine) {
    engine->waits.waitMs = 0;
    engine->waits.clickWait = 0;
    engine->waits.charaWait = 0;
    if (EventSceneHooks* s = engine->Scene()) {
      SceneEventFields& f = s->EventFields();
      f.autoCountdown = -1;
      f.SetEventState(kEventRunning);
    }
  }
  g_ScriptSettingsLoaded = 1;
}

// Every scene overrides this; the base hands over a requested switch once, so a scene
// without its own step stays where it is rather than switching to kind 0 every frame.
int C_BaseScene::Update(const PadInput&) {
  int next = requestedNextScene;
  requestedNextScene = -1;
  return next;
}

// Every scene draws its own frame; the base shows the cleared screen with the fade.
gpu::Result C_BaseScene::Render() {
  if (!g_Device) return gpu::kOk;
  g_Device->Clear(gpu::ClearFlags::Target | gpu::ClearFlags::ZBuffer, 0xFF000000, 1.0f, 0);
  g_Device->BeginScene();
  g_Device->Clear(gpu::ClearFlags::ZBuffer, 0, 1.0f, 0);
  DrawFadeLayer();
  g_Device->EndScene();
  return g_Device->Present();
}

void C_BaseScene::MakeSaveRecord() {
  g_SaveRecord.Reset();
  g_SaveRecord.saveDate = FormatSaveDate();
  if (C_EventMain* e = engine ? engine : g_EventMain) g_SaveRecord.saveName = e->saveName;
  g_SaveRecord.CopyFromCheckpoint(g_Checkpoint);
}

bool C_BaseScene::SaveGameData(int slot) {
  MakeSaveRecord();
  return ::SaveGameData(slot, saveUpdate != 0);
}

int C_BaseScene::ReadSaveSlotValue(int slot, const std::string& key, std::string& out) {
  return ::ReadSaveSlotValue(slot, key, out) ? 0 : -1;
}

bool C_BaseScene::SaveSlotExists(int slot) { return SaveSlotFileExists(slot); }

int C_BaseScene::GetSaveSlotText(int slot, std::string& out) { return ReadSaveSlotText(slot, out) ? 0 : -1; }

int C_BaseScene::GetSaveSlotPreview(int slot, std::string& out, int maxChars) {
  return ReadSaveSlotPreview(slot, out, maxChars) ? 0 : -1;
}

bool C_BaseScene::IsOwnSaveSlot(int slot) {
  std::string id;
  return ::ReadSaveSlotValue(slot, "@saveID", id) && id == g_SaveId;
}

int C_BaseScene::NewestSaveSlot() { return FindNewestSaveSlot(); }

bool C_BaseScene::SaveThumbnail(int slot) {
  // Whatever was captured last, also an older capture; nothing before the first one.
  const size_t size = std::min(static_cast<size_t>(std::max(g_ThumbBitmapSize, 0)), g_ThumbBitmap.size());
  if (size == 0) return false;
  return WriteSaveThumbnail(slot, g_ThumbBitmap.data(), size);
}

std::string C_BaseScene::ThumbnailName(int slot) {
  return SaveThumbnailExists(slot) ? SaveThumbnailPath(slot) : std::string();
}

void C_BaseScene::SetRightClickEvent(const std::string& file, const std::string& label, bool call) {
  rclickSet = 1;
  rclickFile = file;
  rclickLabel = label;
  rclickCall = call ? 1 : 0;
}

void C_BaseScene::ClearRightClickEvent() {
  rclickSet = 0;
  rclickFile.clear();
  rclickLabel.clear();
}

void C_BaseScene::PlayVoice(const std::string& tag) { ::PlayVoice(tag); }

// Region scripts and clicked regions of the layers go to the engine of the run, whatever
// scene the engine runs its event on.
void C_BaseScene::ExecCommandLine(const char* line) {
  if (g_EventMain && line) g_EventMain->ExecCommandLine(line);
}

void C_BaseScene::SetTempFlagNum(const char* name, double value) {
  if (g_EventMain && name) g_EventMain->flags.SetTempFlagNum(name, value);
}

// ---- event entry ----

bool C_BaseScene::EntryRefused() const {
  if (menuCall) return true;
  if (!engine) return true;
  bool running = engine->ScriptRunning() || engine->LuaEventRunning();
  return running && eventFields.eventState == kEventRunning;
}

void C_BaseScene::StartAndStep(const std::string& file, const std::string& label) {
  engine->ClearWaits();
  engine->StartEvent(file, label, this);
  engine->Update();
}

// The caller's position goes on the engine's call stack; a full stack refuses the call
// (the engine reports it) so the script never loses its way back.
bool C_BaseScene::PushCallPosition() { return engine->PushCall(engine->currentLine - 1); }

void C_BaseScene::JumpEvent(const std::string& file, const std::string& label) {
  if (EntryRefused()) return;
  StartAndStep(file, label);
}

void C_BaseScene::CallEvent(const std::string& file, const std::string& label) {
  if (EntryRefused()) return;
  if (!PushCallPosition()) return;
  StartAndStep(file, label);
}

// The checkpoints go off only when the call is made: a refused call leaves them on.
void C_BaseScene::CallEventNoSave(const std::string& file, const std::string& label) {
  if (EntryRefused()) return;
  if (!PushCallPosition()) return;
  saveUpdate = 0;
  StartAndStep(file, label);
}

void C_BaseScene::CallMenuEvent(const std::string& file, const std::string& label) {
  if (menuCall || !engine) return;
  bool running = engine->ScriptRunning() || engine->LuaEventRunning();
  if (running && eventFields.eventState != kEventWaiting) return;
  if (!PushCallPosition()) return;
  menuCall = 1;
  engine->callStack.menuDepth = engine->callStack.callDepth;
  engine->SaveIfState();
  engine->ClearWaits();
  for (int page = 3; page <= 5; ++page)
    if (SceneWindow* w = FindWindow("BTN", page)) w->SetEnabled(false);
  engine->StartEvent(file, label, this);
  engine->Update();
}

void C_BaseScene::EndMenuEvent() {
  menuCall = 0;
  for (int page = 3; page <= 5; ++page)
    if (SceneWindow* w = FindWindow("BTN", page)) w->SetEnabled(true);
}

void C_BaseScene::StartLayerEvent(int index) {
  if (!engine || engine->ScriptRunning() || engine->LuaEventRunning()) return;
  if (windows.selList.empty()) return;
  SceneWindow* first = windows.selList.front();
  engine->StartEvent(first->GetEventFile(index), first->GetEventLabel(index), this);
}

void C_BaseScene::FadeOutAllLayers() {
  constexpr uint32_t kClearWhite = 0x00FFFFFFu;
  constexpr int kFadeMs = 100;
  if (pictures.background) pictures.background->FadeColour(kClearWhite, kFadeMs, 0);
  for (int i = 0; i < pictures.standCharCount; ++i) pictures.standChars[i].FadeColour(kClearWhite, kFadeMs, 0);
  for (C_BaseCharaLayer* p : pictures.plainPictures) p->FadeColour(kClearWhite, kFadeMs, 0);
  for (SceneWindowList* l : {&windows.btnList, &windows.checkList, &windows.mesList, &windows.selList, &windows.plnList, &windows.slideList})
    for (SceneWindow* w : *l) w->Hide(kFadeMs);
}

// ---- what the engine needs of the scene ----

void C_BaseScene::ChangePlainPicture(int index, const std::string& picture) {
  if (index < 0) return;
  if (C_BaseCharaLayer* p = pictures.PlainPicture(index)) p->ChangePicture(picture.c_str());
}

bool C_BaseScene::IsKeyDown(int key) const { return win::IsKeyHeld(key); }

// The text goes through the registry: variables embedded, the voice played and the
// history kept by the engine whose event writes it.
void C_BaseScene::SetTextWindow(const std::string& type, int page, const std::string& text) {
  C_EventMain* e = engine ? engine : g_EventMain;
  if (e) SetWindowText(*e, *this, type, page, text);
}

// ---- the dialog's confirmations ----

void C_BaseScene::SceneDialogHost::ExecCommandLine(const char* line) {
  if (C_EventMain* e = scene.engine ? scene.engine : g_EventMain) e->ExecCommandLine(line ? line : "");
}

void C_BaseScene::SceneDialogHost::SetWindowText(const char* type, const char* text, int32_t page) {
  scene.SetTextWindow(type ? type : "", page, text ? text : "");
}

bool C_BaseScene::SceneDialogHost::ReadSaveSlotValue(int32_t slot, const char* key, std::string& out) {
  std::string value;
  if (scene.ReadSaveSlotValue(slot, key ? key : "", value) < 0) return false;
  out = value;
  return true;
}

// ---- the 2D draw ----

void C_BaseScene::DrawWindow(SceneWindow* w) { w->Draw(); }

// The windows are typed in the order they are drawn, inside a 2D batch of their own: the
// states they were typed with when each typed as it was drawn, and given back after.
void C_BaseScene::TypeWindowTexts() {
  if (g_Sprite) g_Sprite->Begin(gpu::SpriteFlags::AlphaBlend);
  auto type = [](SceneWindow* w) {
    if (w) w->RenderPendingText();
  };
  for (SceneWindow* w : windows.plnList)
    if (!w->upper) type(w);
  for (SceneWindow* w : windows.mesList) type(w);
  for (SceneWindow* w : windows.plnList)
    if (w->upper) type(w);
  for (SceneWindow* w : windows.selList) type(w);
  for (SceneWindow* w : windows.selBtnList) type(w);
  type(windows.secondPanel);
  for (SceneWindow* w : windows.btnList) type(w);
  for (SceneWindow* w : windows.checkList) type(w);
  type(windows.history);
  if (windows.secondPanel) windows.secondPanel->TypePendingTexts();
  if (windows.firstPanel) windows.firstPanel->TypePendingTexts();
  if (picturePopupFrame && popupTarget) {
    type(picturePopupFrame);
    type(picturePopup);
  }
  if (textPopup && popupTarget) type(textPopup);
  if (g_Sprite) g_Sprite->End();
}

// The list is drawn from its last element to its first, so the first is on top: slot 0
// until a touch brings another to the front.
void C_BaseScene::DrawStandCharacters() {
  if (pictures.solidEvent && pictures.solidEvent->active) {
    TraceSceneDraw("event picture draw");
    pictures.solidEvent->Draw();
    return;
  }
  for (auto it = pictures.standList.rbegin(); it != pictures.standList.rend(); ++it) {
    DrawStepBegin2D(1, 1);
    TraceSceneDraw("stages blend");
    SetBlendTextureStages();
    TraceSceneDraw("chara " + std::to_string(pictures.SlotOf(*it)) + " pages");
    (*it)->DrawPages(0.0f);
    TraceSceneDraw("stages reset");
    ResetTextureStages();
  }
}

void C_BaseScene::DrawPlainPictures(uint8_t upper) {
  int index = 0;
  for (C_BaseCharaLayer* p : pictures.plainPictures) {
    if (p->upper == upper) {
      TraceSceneDraw("picture " + std::to_string(index) + " quad");
      p->DrawQuad();
    }
    ++index;
  }
}

void C_BaseScene::Draw2DLayers(bool textsTyped) {
  Set2DRenderStates();
  if (!textsTyped) TypeWindowTexts();
  // The background goes through the shared 2D target in one piece. Without one the
  // target would stay clear, and a clear target drawn over the screen changes no pixel:
  // the pass (a clear and a full-screen blend) is left out.
  if (C_BaseCharaLayer* background = pictures.background) {
    DrawStepBegin2D(0, 0);
    DrawStepBeginSprite();
    background->DrawPages(0.5f);
    DrawStepClearDepth();
    DrawStepEndSprite();
    DrawStepEnd2DTarget(0xFFFFFFFFu);
  }

  if (!standCharsOnTop && !pictures.standList.empty()) DrawStandCharacters();

  DrawStepClearDepth();
  DrawStepBegin2D(0, 1);
  DrawStepBeginSprite();
  for (SceneWindow* w : windows.plnList)
    if (!w->upper) DrawWindow(w);
  DrawPlainPictures(0);
  RenderHUD();
  for (SceneWindow* w : windows.mesList) DrawWindow(w);
  for (SceneWindow* w : windows.plnList)
    if (w->upper) DrawWindow(w);
  int n = 0;
  for (auto it = windows.selList.begin(); it != windows.selList.end() && n < 3; ++it, ++n) DrawWindow(*it);
  for (SceneWindow* w : windows.selBtnList) DrawWindow(w);
  DrawPlainPictures(1);
  if (windows.secondPanel) windows.secondPanel->DrawPages(0.5f);
  for (SceneWindow* w : windows.btnList) DrawWindow(w);
  for (SceneWindow* w : windows.checkList) DrawWindow(w);
  for (SceneWindow* w : windows.slideList) w->Draw();
  // Selection windows from the fourth on are modal: a screen-wide backdrop dims what lies
  // under each.
  n = 0;
  for (auto it = windows.selList.begin(); it != windows.selList.end(); ++it, ++n) {
    if (n < 3) continue;
    TraceSceneDraw((*it)->Name() + " backdrop");
    // The hover bar's texture is the plain white picture the backdrop is tinted from.
    C_SelWindowLayer* sel = AsSelWindow(*it);
    if (sel && sel->highlight) DrawWindowBackdrop(sel, sel->highlight->Front()->texture);
    DrawWindow(*it);
  }
  if (windows.history) DrawWindow(windows.history);
  if (windows.firstPanel) windows.firstPanel->DrawPages(0.5f);
  DrawPicturePopup();
  if (textPopup && popupTarget) DrawWindow(textPopup);
  DrawStepEndSprite();

  if (standCharsOnTop) {
    DrawStepClearDepth();
    if (!pictures.standList.empty()) DrawStandCharacters();
  }
  // The 3D scene's light and fog, which the 2D states switched off, are put back.
  TraceSceneDraw("sceneconf restore");
  if (SceneLightHooks* light = SceneLight()) light->Restore();
}

bool C_BaseScene::TwoDAtRest() {
  const uint32_t activity = engine ? engine->Activity() : 0;
  const bool scriptsStill = activity == restActivity_;
  restActivity_ = activity;
  // The buttons follow the event state in the next update (disabled while a script
  // runs, enabled again once it waits), after this ask: a change of state must not keep
  // the frame in which they change their picture.
  const bool stateStill = eventFields.eventState == restEventState_;
  restEventState_ = eventFields.eventState;
  if (!scriptsStill || !stateStill || skipMode || skipLock || autoMode || thumbnailRequested || checkpointRequest ||
      skipOneDraw || requestedNextScene != -1 || !messageQueue.empty())
    return false;
  // The dialog answers for its buttons, the history window and the grids for their parts.
  auto still = [](const C_BaseLayer* l) { return !l || l->AtRest(); };
  auto listStill = [&](const auto& list) {
    for (const auto* l : list)
      if (!still(l)) return false;
    return true;
  };
  // The event picture's parts are stand-character slots: the list answers for them.
  if (!still(pictures.background) || !still(windows.history) || !still(textPopup) ||
      !still(picturePopupFrame) || !still(picturePopup) || !still(windows.dialog) || !still(windows.firstPanel) ||
      !still(windows.secondPanel))
    return false;
  return listStill(pictures.standList) && listStill(pictures.plainPictures) && listStill(windows.btnList) && listStill(windows.checkList) &&
         listStill(windows.mesList) && listStill(windows.selList) && listStill(windows.plnList) && listStill(windows.slideList) &&
         listStill(windows.selBtnList);
}

// ---- device objects ----

void C_BaseScene::ReleaseDeviceObjects() {
  auto release = [](SceneWindow* w) {
    if (w) w->ReleaseDeviceObjects();
  };
  release(textPopup);
  release(picturePopupFrame);
  release(picturePopup);
  for (SceneWindowList* l : {&windows.mesList, &windows.selList, &windows.plnList, &windows.btnList, &windows.slideList, &windows.selBtnList})
    for (SceneWindow* w : *l) w->ReleaseDeviceObjects();
  // Check buttons hold textures of the same kind as the other buttons: they go and come
  // back with them, or a reset would leave them drawing released textures.
  for (SceneWindow* w : windows.checkList) w->ReleaseDeviceObjects();
  release(windows.history);
  release(textPopup);
  release(windows.dialog);
  release(windows.firstPanel);
  release(windows.secondPanel);
  for (int i = 0; i < pictures.standCharCount; ++i) {
    TraceSceneDraw("chara " + std::to_string(i) + " release");
    pictures.standChars[i].ReleaseDeviceObjects();
  }
  Release2DTarget();
  if (backBuffer) backBuffer->Release();
  backBuffer = nullptr;
}

gpu::Result C_BaseScene::RestoreDeviceObjects() {
  auto restore = [](SceneWindow* w) {
    if (w) w->RestoreDeviceObjects();
  };
  restore(textPopup);
  restore(picturePopupFrame);
  restore(picturePopup);
  for (SceneWindow* w : windows.mesList) w->RestoreDeviceObjects();
  for (SceneWindow* w : windows.selList) w->RestoreDeviceObjects();
  for (int i = 0; i < pictures.standCharCount; ++i) {
    TraceSceneDraw("chara " + std::to_string(i) + " restore");
    pictures.standChars[i].RestoreDeviceObjects();
  }
  for (SceneWindowList* l : {&windows.plnList, &windows.btnList, &windows.checkList, &windows.slideList, &windows.selBtnList})
    for (SceneWindow* w : *l) w->RestoreDeviceObjects();
  restore(windows.history);
  restore(textPopup);
  restore(windows.dialog);
  restore(windows.firstPanel);
  restore(windows.secondPanel);
  const bool target = Restore2DTarget();
  if (g_Device && !backBuffer) g_Device->GetBackBuffer(&backBuffer);
  return target ? gpu::kOk : gpu::kFail;
}

// ---- the history settings over a battle ----

namespace {
struct HistoryKeep {
  bool kept = false;
  bool add = false;
  uint8_t lock = 0;
  uint8_t saveUpdate = 0;
} g_historyKeep;
}  // namespace

void SaveSceneStateForHistory(C_EventMain* engine) {
  if (!engine || !engine->Scene()) return;
  auto* scene = dynamic_cast<C_BaseScene*>(engine->Scene());
  g_historyKeep.add = engine->history.add;
  g_historyKeep.lock = engine->historyLock;
  g_historyKeep.saveUpdate = scene ? scene->saveUpdate : 0;
  g_historyKeep.kept = true;
}

void RestoreSceneStateAfterHistory(C_EventMain* engine) {
  if (!engine || !engine->Scene() || !g_historyKeep.kept) return;
  engine->history.add = g_historyKeep.add;
  engine->historyLock = g_historyKeep.lock;
  auto* scene = dynamic_cast<C_BaseScene*>(engine->Scene());
  if (scene) scene->saveUpdate = g_historyKeep.saveUpdate;
  g_historyKeep.kept = false;
  if (scene && scene->windows.history) {
    // Stand-in until the history window exists: the view comes back closed, and closing
    // it with its children is hiding it.
    scene->windows.history->opened = 0;
    scene->windows.history->shown = 0;
    LayerPage* p = scene->windows.history->Front();
    p->colour &= 0x00FFFFFFu;
  }
}
