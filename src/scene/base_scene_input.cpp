// C_BaseScene's per-frame 2D step (UpdateUI), the two hover pop-ups, the player's hiding
// of the message windows, the message-speed settings and the stand characters' switches.
//
// The step offers the mouse to the layers in a fixed order, nearest the player first:
// dialog, configuration panel, history window, modal selection windows, buttons, check
// buttons, message windows, the first three selection windows, sliders, selection-button
// grids, plain windows (front to back), the stand characters or the event picture, plain
// pictures (front to back). The first layer that takes the mouse keeps it for the frame;
// every layer is ticked every frame whatever took it, and the sum of the ticks tells
// whether anything still animates.
#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>

#include "scene/base_scene.h"
#include "gfx2d/solid_chara_layer.h"
#include "gfx2d/solid_event_layer.h"
#include "core/debug_output.h"
#include "core/render_device.h"
#include "gfx2d/fade.h"
#include "core/globals.h"
#include "audio/sound_bindings.h"
#include "audio/sound_player.h"
#include "platform/window.h"
#include "script/window_functions.h"

namespace {

constexpr uint16_t kPlainCursor = 103;
// The pop-ups' face, "ＭＳ ゴシック" in code page 932.
constexpr const char* kPopupFace = "\x82\x6C\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4E";
constexpr float kPictureWindowSize = 256.0f;  // design pixels, both sides
constexpr float kPictureGap = 16.0f;          // design pixels between target and picture window
constexpr int kDialogCloseMs = 50;

// A voice (the sound player's voice range) is sounding.
bool SePlaying() { return g_SoundPlayer && g_SoundPlayer->IsAnySePlaying(); }

// A pop-up stays up while its target is set up, takes input (a window must be enabled)
// and no screen fade covers it.
bool TargetStillUp(C_BaseLayer* target) {
  if (!target || !target->exists || g_Fade.visible == 1) return false;
  auto* w = dynamic_cast<C_WindowLayer*>(target);
  return !w || w->IsEnabled();
}

// A page side in whole pixels, as the page stores it.
int16_t WholeSide(float v) {
  const float t = std::trunc(v);
  if (!(t > 0)) return 0;
  return static_cast<int16_t>(std::min(t, 32767.0f));
}

// The screen extent of a layer's front page in design pixels.
struct DesignRect {
  float left, top, right, bottom;
};
DesignRect DesignExtent(C_BaseLayer* layer, float s) {
  const LayerPage* p = layer->Front();
  const float w = p->width * p->scaleX, h = p->height * p->scaleY;
  return {(p->x - w / 2) / s, (p->y - h / 2) / s, (p->x + w / 2) / s, (p->y + h / 2) / s};
}

void ClickIfShown(SceneWindow* window) {
  C_ButtonLayer* button = AsButton(window);
  if (button && button->IsShown()) button->Click();
}

}  // namespace

// ---- the step ----

int C_BaseScene::UpdateUI(const PadInput* input) {
  UiFrame f;
  f.input = input;
  ClearLastFrame();
  TickBackground(f);
  if (DialogHoldsFrame(f)) return -1;
  UpdateCoveringPanels(f);
  HandleRightClick(f);
  OfferMouseToHistory(f);
  OfferMouseToModalSelections(f);
  UpdateButtons(f);
  HandleShortcutKeys(f);
  OfferMouseToWindowLists(f);
  OfferMouseToPlainWindows(f);
  UpdatePopups();
  // The layers under the mouse set their own cursor as they handle it.
  g_CursorId = kPlainCursor;
  OfferMouseToStandCharacters(f);
  OfferMouseToPlainPictures(f);
  MatchEventStateToAnimations(f);
  AdvanceScript(f);
  UpdateMessageVisibility();
  inputTaken = f.taken || f.plainHit ? 1 : 0;
  return -1;
}

void C_BaseScene::ClearLastFrame() {
  // The messages of the last frame were handled by ProcMessage (or nobody).
  inputTaken = 0;
  messageQueue.clear();
}

void C_BaseScene::TickBackground(UiFrame& f) {
  // The background takes no input; its tick starts the count of what still animates.
  if (pictures.background) f.busy = pictures.background->Tick();
}

bool C_BaseScene::DialogHoldsFrame(UiFrame& f) {
  // An unanswered confirmation holds everything else, the script included.
  if (!windows.dialog) return false;
  if (windows.dialog->IsShown() && windows.dialog->HandleInput() != 0) f.taken = true;
  windows.dialog->Tick();
  if (AnswerDialog()) return false;
  // Space counts in the frame it is pressed; a tap while the dialog holds the step must
  // not hide the message windows once it is answered.
  win::KeyPressedSinceLastQuery(win::kVkSpace);
  return true;
}

void C_BaseScene::UpdateCoveringPanels(UiFrame& f) {
  // What covers the scene this frame.
  dialogOpen = windows.dialog && windows.dialog->IsShown() ? 1 : 0;
  // The panel's request to close counts in the frame its back button was released only;
  // a request kept after the panel went would repeat the right click every frame.
  if (windows.firstPanel) {
    if (windows.firstPanel->IsShown() && !f.taken) {
      if (windows.firstPanel->HandleConfigInput() != 0) f.taken = true;
      f.closeRequested = windows.firstPanel->backRequested != 0;
    }
    f.busy += windows.firstPanel->Tick();
  }
  if (windows.secondPanel) windows.secondPanel->Tick();
  if (g_FadeLayer && g_FadeLayer->Front()->Alpha() > 0 && g_Fade.visible == 1) dialogOpen = 1;
  if (!dialogOpen && windows.firstPanel && windows.firstPanel->IsShown()) dialogOpen = 1;
}

void C_BaseScene::HandleRightClick(const UiFrame& f) {
  // The right button: the script's own target, else the system menu.
  if (!(g_MouseEvents & kRightDownBit) && !f.closeRequested) return;
  if (rclickSet) {
    if (windows.history && !windows.history->IsShown() && eventFields.eventState != kEventRunning && engine) {
      engine->ResetBlockState();
      // The lines the event runs may set another target.
      const std::string file = rclickFile, label = rclickLabel;
      if (rclickCall)
        CallEvent(file, label);
      else
        JumpEvent(file, label);
    }
  } else if (!IsBattleScene()) {
    C_ButtonLayer* menu = AsButton(FindWindow("BTN", 5));
    const bool inMenu = engine && engine->FileName().find("sysmenu.evt") != std::string::npos;
    if (menu && menu->state != kButtonDisabled && menu->IsShown() && eventFields.eventState != kEventRunning && !inMenu &&
        g_Fade.visible == 0)
      menu->Click();
  }
}

void C_BaseScene::OfferMouseToHistory(UiFrame& f) {
  // The open history window takes all input.
  if (!windows.history || (engine && engine->historyLock)) return;
  if (!f.taken && windows.history->HandleMouse(0) != 0) f.taken = true;
  if (windows.history->IsShown()) f.taken = true;
  f.busy += windows.history->Tick();
}

void C_BaseScene::OfferToSelection(SceneWindow* w, UiFrame& f) {
  f.selectionShown = true;
  if (C_SelWindowLayer* sel = AsSelWindow(w); sel && f.input) sel->HandleKeys(*f.input, prevInput);
  if (w->HandleMouse(0) != 0) f.taken = true;
}

void C_BaseScene::OfferMouseToModalSelections(UiFrame& f) {
  // Selection windows from the fourth on are modal.
  bool modalShown = false;
  int n = 0;
  for (SceneWindow* w : windows.selList) {
    if (n++ < 3) continue;
    const bool shown = w->IsShown();
    if (shown) modalShown = true;
    if (shown && !f.taken) OfferToSelection(w, f);
    f.busy += w->Tick();
  }
  if (modalShown) f.taken = true;
}

void C_BaseScene::UpdateButtons(UiFrame& f) {
  // Buttons: disabled while an event runs; the first two are the skip and auto toggles.
  int n = 0;
  for (SceneWindow* b : windows.btnList) {
    if (C_ButtonLayer* button = AsButton(b)) {
      const int state = eventFields.eventState;
      if (state != kEventNone && state != kEventWaiting)
        button->state = kButtonDisabled;
      else if (button->state == kButtonDisabled)
        button->state = button->enabled == 1 ? kButtonNormal : kButtonDisabled;
      if (button->toggle && (n == 0 || n == 1)) {
        const bool on = n == 0 ? GetActiveFlag() == 1 : autoMode == 1;
        button->toggleState = on ? 2 : button->state == kButtonHover ? 3 : 1;
      }
    }
    if (b->IsEnabled() && b->IsShown() && !f.taken && b->HandleMouse(0) != 0) f.taken = true;
    f.busy += b->Tick();
    ++n;
  }
}

void C_BaseScene::HandleShortcutKeys(const UiFrame& f) {
  // Keys, while no layer took the mouse.
  if (f.taken) return;
  if (g_KeyTriggers[kKeyF6]) {
    ClickIfShown(FindWindow("BTN", 0));
  } else if (g_KeyTriggers[kKeyF7]) {
    // Auto mode is switched off directly; only switching it on goes through its button.
    if (autoMode == 0)
      ClickIfShown(FindWindow("BTN", 1));
    else if (autoMode == 1)
      autoMode = 0;
  } else if (g_KeyTriggers[kKeyF5]) {
    ClickIfShown(FindWindow("BTN", 4));
  }
  KeyboardOperation(f.input);
}

void C_BaseScene::OfferMouseToWindowLists(UiFrame& f) {
  // Check buttons, message windows, the first three selection windows, sliders and the
  // selection-button grids, in that order.
  auto offer = [&](SceneWindowList& list) {
    for (SceneWindow* w : list) {
      if (w->IsShown() && !f.taken && w->HandleMouse(0) != 0) f.taken = true;
      f.busy += w->Tick();
    }
  };
  offer(windows.checkList);
  // Message windows never take the mouse; they only hear it (hover pop-ups, regions).
  for (SceneWindow* w : windows.mesList) {
    if (w->IsShown() && !f.taken) w->HandleMouse(0);
    f.busy += w->Tick();
  }
  int n = 0;
  for (SceneWindow* w : windows.selList) {
    if (n++ >= 3) break;
    if (w->IsShown() && !f.taken) OfferToSelection(w, f);
    f.busy += w->Tick();
  }
  offer(windows.slideList);
  for (SceneWindow* w : windows.selBtnList) {
    if (w->IsShown()) f.selectionShown = true;
    if (w->IsShown() && !f.taken && w->HandleMouse(0) != 0) f.taken = true;
    f.busy += w->Tick();
  }
}

void C_BaseScene::OfferMouseToPlainWindows(UiFrame& f) {
  // Plain windows, front to back: a hit keeps the mouse from the pictures under them
  // without counting as taken.
  for (auto it = windows.plnList.rbegin(); it != windows.plnList.rend(); ++it) {
    SceneWindow* w = *it;
    if (!f.plainHit && !f.taken && w->IsShown() && w->HandleMouse(0) != 0) f.plainHit = true;
    f.busy += w->Tick();
  }
}

void C_BaseScene::UpdatePopups() {
  // The pop-ups come down when their target goes, is disabled or a fade covers it.
  UpdatePicturePopup();
  if (!TargetStillUp(popupTarget))
    popupTarget = nullptr;
  else if (textPopup)
    textPopup->Tick();
}

namespace {

// A deformable picture takes touches as any picture layer does, by its page's rectangle:
// its own input operation answers nothing, since its mesh is no rectangle, but a touched
// stand character (or event picture) must still start its event.
int PictureInput(C_SolidCharaLayer* c, int pass) { return c->C_BaseCharaLayer::HandleMouse(pass); }

}  // namespace

void C_BaseScene::OfferMouseToStandCharacters(UiFrame& f) {
  // Stand characters, or the event picture in their place.
  if (pictures.standList.empty()) return;
  auto mayTake = [&] { return !f.taken && !dialogOpen && !f.selectionShown && !f.plainHit; };
  if (C_SolidEventLayer* event = pictures.solidEvent; event && event->active) {
    // The shown parts as one group: the first that takes a press ends the offer, and the
    // others only follow the hover and the releases.
    const bool offer = mayTake();
    bool groupTook = false;
    for (size_t k = 0; k < event->parts.size() && k < kEventPartCount; ++k) {
      C_SolidCharaLayer* part = event->parts[k];
      if (!part || !event->partShown[k]) continue;
      if (!offer) {
        part->ResetDrag();
        continue;
      }
      const int r = PictureInput(part, groupTook ? 1 : 0);
      if (!groupTook && (r & (kMousePressed | kMouseControl))) groupTook = true;
      if (r != 0) f.taken = true;
    }
    f.busy += event->Tick();
    return;
  }
  C_SolidCharaLayer* hit = nullptr;
  for (C_SolidCharaLayer* c : pictures.standList) {
    if (!c || !c->HasMesh()) continue;
    if (c->IsShown() && mayTake()) {
      // Over a control the character neither takes the mouse nor loses its drag.
      if (!hit && g_MouseOnControl == 0 && PictureInput(c, 0) != 0) {
        hit = c;
        f.taken = true;
      }
    } else {
      c->ResetDrag();
    }
    f.busy += c->Tick();
  }
  // The touched character comes to the front: drawn on top of the others and offered the
  // mouse first from the next frame on.
  if (hit) pictures.BringToFront(hit);
}

void C_BaseScene::OfferMouseToPlainPictures(UiFrame& f) {
  // Plain pictures, front to back; the touched one comes to the front.
  auto hitPicture = pictures.plainPictures.end();
  for (auto it = pictures.plainPictures.rbegin(); it != pictures.plainPictures.rend(); ++it) {
    C_BaseCharaLayer* p = *it;
    if (hitPicture == pictures.plainPictures.end() && !f.taken && p->IsShown() && p->HandleMouse(0) != 0) {
      hitPicture = std::prev(it.base());
      f.taken = true;
    }
    f.busy += p->Tick();
  }
  if (hitPicture != pictures.plainPictures.end()) pictures.plainPictures.splice(pictures.plainPictures.end(), pictures.plainPictures, hitPicture);
}

void C_BaseScene::MatchEventStateToAnimations(UiFrame& f) {
  // The event waits only while nothing animates; an animation that starts makes it run
  // again.
  if (g_Fade.direction != 0) ++f.busy;
  const bool timeWaitOver = !engine || engine->waits.waitMs <= 0;
  if (f.busy == 0 && eventFields.eventState == kEventRunning && timeWaitOver)
    eventFields.SetEventState(kEventWaiting);
  else if (f.busy != 0 && eventFields.eventState == kEventWaiting)
    eventFields.SetEventState(kEventRunning);
}

void C_BaseScene::AdvanceScript(const UiFrame& f) {
  // Advance the script: a click, skip or Enter completes what runs, or ends the wait.
  if (!engine || !(engine->ScriptRunning() || engine->LuaEventRunning())) return;
  const bool press = (g_MouseEvents & kLeftDownBit) || GetActiveFlag() == 1 || g_KeyTriggers[kKeyEnter];
  if (!f.taken && press && messageShown == 1) {
    const int state = eventFields.eventState;
    if (state == kEventRunning) {
      FinishEveryAnimation();
    } else if (state == kEventWaiting && !dialogOpen) {
      for (SceneWindow* w : windows.mesList) w->SetText("", 0);
      if (skipWaitTime == 1) engine->EndTimeWait();
      engine->EndKeyWait();
    }
    if ((state == kEventRunning || state == kEventWaiting) && skipVoice == 1 && SePlaying()) StopAllSoundEffects();
  } else if (autoMode == 1) {
    // The countdown runs only while nothing animates and no voice sounds, so a page is
    // never turned before the player could see and hear it.
    int& countdown = eventFields.autoCountdown;
    if (countdown > 0) {
      if (!SePlaying() && f.busy <= 0) countdown -= g_FrameMs;
      if (countdown <= 0) engine->EndKeyWait();
    } else {
      SceneWindow* first = FindWindow("MES", 0);
      if (first && first->typingFinished == 1 && !SePlaying()) countdown = autoWait;
    }
  }
  engine->Update();
}

// The dialog's answer by the kind that opened it; false while the step must wait for it.
bool C_BaseScene::AnswerDialog() {
  C_DialogSet* d = windows.dialog;
  const int answer = d->clickedButton;
  auto close = [d] { CloseWindowAndChildren(d, kDialogCloseMs); };
  if (d->exitOpen) {
    if (answer == 0) {
      // What destroying the main window does: the loop ends after this frame.
      PostQuit();
      return true;
    }
    if (answer != 1) return false;
    d->exitOpen = 0;
    close();
    return true;
  }
  if (d->saveOpen) {
    if (answer == 0) SaveGameData(d->GetResult());
    if (answer != 0 && answer != 1) return false;
    d->saveOpen = 0;
    close();
    return true;
  }
  if (d->loadOpen) {
    if (answer == 0) LoadGameData(d->GetResult());
    if (answer != 0 && answer != 1) return false;
    d->loadOpen = 0;
    close();
    return true;
  }
  // A script's own dialog: the script reads the answer once there is one.
  return !(d->scriptOpen && answer < 0);
}

void C_BaseScene::KeyboardOperation(const PadInput* input) {
  if (keyOperations.empty()) return;
  const int last = static_cast<int>(keyOperations.size()) - 1;
  // The list may have been emptied and filled again shorter since the position was set.
  keyOperationPos = std::clamp(keyOperationPos, 0, last);
  const bool tab = keyOperationSwitches[0] == 1, upDown = keyOperationSwitches[1] == 1,
             leftRight = keyOperationSwitches[2] == 1, enter = keyOperationSwitches[3] == 1;
  // An axis counts the frame it turns to a side, not while it is held there.
  int step = 0;
  if (tab && g_KeyTriggers[kKeyTab])
    step = 1;
  else if (upDown && input && input->axis1Y < 0 && prevInput.axis1Y >= 0)
    step = -1;
  else if (upDown && input && input->axis1Y > 0 && prevInput.axis1Y <= 0)
    step = 1;
  else if (leftRight && input && input->axis1X < 0 && prevInput.axis1X >= 0)
    step = -1;
  else if (leftRight && input && input->axis1X > 0 && prevInput.axis1X <= 0)
    step = 1;
  if (step != 0) {
    if (step > 0 && keyOperationPos < last) ++keyOperationPos;
    if (step < 0 && keyOperationPos > 0) --keyOperationPos;
    if (SceneWindow* b = keyOperations[keyOperationPos].button) {
      const LayerPage* p = b->Front();
      win::WarpCursor(static_cast<int>(g_ScreenWidth * 0.5f + p->x), static_cast<int>(g_ScreenHeight * 0.5f + p->y));
    }
  }
  if (enter && g_KeyTriggers[kKeyEnter]) ClickIfShown(keyOperations[keyOperationPos].button);
}

void C_BaseScene::FinishEveryAnimation() {
  if (windows.dialog) windows.dialog->FinishAnimations();
  if (windows.firstPanel) windows.firstPanel->FinishAnimations();
  if (pictures.background) pictures.background->FinishAnimations();
  for (C_SolidCharaLayer* c : pictures.standList)
    if (c) c->FinishAnimations();
  for (auto it = pictures.plainPictures.rbegin(); it != pictures.plainPictures.rend(); ++it) (*it)->FinishAnimations();
  for (SceneWindowList* l : {&windows.btnList, &windows.checkList, &windows.mesList, &windows.selList, &windows.plnList})
    for (SceneWindow* w : *l) w->FinishAnimations();
  if (windows.history) windows.history->FinishAnimations();
  for (SceneWindowList* l : {&windows.slideList, &windows.selBtnList})
    for (SceneWindow* w : *l) w->FinishAnimations();
  FinishFade();
  for (SceneWindow* w : windows.mesList) {
    w->FinishAnimations();
    if (w->IsTyping()) w->ShowAllText();
  }
}

// ---- the message windows ----

void C_BaseScene::UpdateMessageVisibility() {
  // A press that went down and up between two frames counts as one frame down, so a
  // quick tap is never lost. Asked every frame, so a tap made while hiding could not act
  // (not allowed, a dialog or the settings open) is not kept to act later.
  const bool spaceDown = win::KeyPressedSinceLastQuery(win::kVkSpace);
  if (messageHideAllowed == 1 && !dialogOpen) {
    // One toggle a press, however long Space is held.
    if (win::IsActive() && spaceDown) {
      if (!spaceLatch) messageShown = messageShown ? 0 : 1;
      spaceLatch = 1;
    } else {
      spaceLatch = 0;
      if ((g_MouseEvents & kRightDownBit) && messageShown == 0) messageShown = 1;
    }
  }
  // With nothing to read the windows cannot stay hidden, or the player could not tell
  // why the next text does not appear.
  auto open = [](SceneWindow* w) {
    const LayerPage* p = w->Front();
    return p->enabled && p->Alpha() > 0;
  };
  if (std::none_of(windows.mesList.begin(), windows.mesList.end(), open) && std::none_of(windows.plnList.begin(), windows.plnList.end(), open))
    messageShown = 1;
  for (SceneWindow* w : windows.mesList) SetWindowVisible(w, messageShown);
  for (C_BaseCharaLayer* p : pictures.plainPictures) p->shown = messageShown;
}

int AutoWaitFor(float autoSpeed) { return 500 - static_cast<int>(autoSpeed * 25.0f - 2500.0f); }

void C_BaseScene::ApplyMessageSpeed() {
  if (SceneWindow* w = FindWindow("MES", 0))
    w->secondsPerChar = std::clamp(100.0f - messageSpeed, 0.0f, 100.0f) * 0.001f;
  autoWait = AutoWaitFor(autoSpeed);
}

// ---- pop-ups ----

void C_BaseScene::CreatePopup() {
  popupTarget = nullptr;
  popupFontSize = 17;
  SceneWindow* w = textPopup;
  if (!w) return;
  if (w->Front()->texture || w->Front()->name[0]) w->ReleaseTexture(0);
  w->SetPicture("popWin.png", nullptr, 0);
  w->SetWindow(kWindowPlain, 200, 130, 0, 0, 0, 0);
  w->SetTextArea(2, 2, 198, 28);
  w->SetFont(1, popupFontSize, kPopupFace, 0);
  w->SetPitch(0, 1);
  w->secondsPerChar = 0;  // the whole text at once
}

void C_BaseScene::ShowTextPopup(const char* text, C_BaseLayer* target) {
  if (!target || target == popupTarget || !textPopup) return;
  popupTarget = target;
  const float s = g_LayoutScale;
  const std::string t = text ? text : "";
  const float f = static_cast<float>(popupFontSize);
  const float w = static_cast<float>(t.size()) * f * 0.5f + 6.0f, h = f + 4.0f;
  LayerPage* p = textPopup->Front();
  p->width = WholeSide(w);
  p->height = WholeSide(h);
  p->scaleX = p->width > 0 ? s * w / p->width : s;
  p->scaleY = p->height > 0 ? s * h / p->height : s;
  // The pop-up opens toward the screen centre: beside the target's outer edge, below a
  // target in the upper half and above one in the lower half.
  const LayerPage* tp = target->Front();
  const DesignRect r = DesignExtent(target, s);
  const float cx = tp->x <= 0 ? r.left + w / 2 : r.right - w / 2;
  const float cy = tp->y <= 0 ? r.bottom + h / 2 : r.top - h / 2;
  p->x = s * cx;
  p->y = s * cy;
  textPopup->SetTextArea(3, 2, w, h);
  textPopup->SetText(t.c_str(), 0);
  textPopup->Show(0);
  // Both pop-ups draw while the target is set: the picture pop-up of an earlier target
  // must not show beside this one.
  if (picturePopupFrame) picturePopupFrame->SetAlpha(0, 0);
  if (picturePopup) picturePopup->SetAlpha(0, 0);
}

void C_BaseScene::SetPicturePopup(const char* framePicture, C_BaseLayer* target, const char* text,
                                  const char* picture) {
  if (!target || !framePicture || !framePicture[0] || target == popupTarget) return;
  popupTarget = target;
  const float s = g_LayoutScale;
  if (!picturePopupFrame) picturePopupFrame = new ScenePlainWindow("PICFRAME", 0);
  SceneWindow* frame = picturePopupFrame;
  frame->ReleaseTexture(0);
  frame->SetPicture(framePicture, nullptr, 0);
  frame->SetWindow(kWindowPlain, kPictureWindowSize, kPictureWindowSize, 0, 0, 0, 0);
  frame->SetTextArea(8, 64, 248, 248);
  frame->SetFont(1, popupFontSize + 2, kPopupFace, 0);
  frame->SetPitch(0, 1);
  frame->secondsPerChar = 0;
  // Beside the target on the side of the screen centre, level with its bottom edge in
  // the lower half and with its top edge in the upper half.
  const LayerPage* tp = target->Front();
  const DesignRect r = DesignExtent(target, s);
  const float half = kPictureWindowSize / 2;
  const float cx = tp->x > 0 ? r.left - kPictureGap - half : r.right + kPictureGap + half;
  const float cy = tp->y > 0 ? r.bottom - half : r.top + half;
  frame->Front()->x = s * cx;
  frame->Front()->y = s * cy;
  frame->SetTextArea(8, 64, kPictureWindowSize - 8, kPictureWindowSize - 8);
  frame->SetText(text ? text : "", 0);
  frame->Show(0);
  if (picture && picture[0]) {
    if (!picturePopup) picturePopup = new ScenePlainWindow("PICPOP", 0);
    SceneWindow* pic = picturePopup;
    pic->ReleaseTexture(0);
    pic->SetPicture(picture, nullptr, 0);
    pic->SetWindow(kWindowPlain, kPictureWindowSize, kPictureWindowSize, 0, 0, 0, 0);
    pic->Front()->x = frame->Front()->x;
    pic->Front()->y = frame->Front()->y;
    pic->Show(0);
  } else if (picturePopup) {
    picturePopup->ReleaseTexture(0);
    picturePopup->Hide(0);
  }
  // The text pop-up of an earlier target must not show beside this one.
  if (textPopup) textPopup->SetAlpha(0, 0);
}

void C_BaseScene::UpdatePicturePopup() {
  if (!picturePopupFrame) return;
  if (!TargetStillUp(popupTarget)) {
    popupTarget = nullptr;
    return;
  }
  picturePopupFrame->Tick();
  if (picturePopup) picturePopup->Tick();
}

void C_BaseScene::DrawPicturePopup() {
  if (!picturePopupFrame || !popupTarget) return;
  DrawWindow(picturePopupFrame);
  if (picturePopup) DrawWindow(picturePopup);
}

void C_BaseScene::LayerDestroyed(C_BaseLayer* layer) {
  if (popupTarget == layer) popupTarget = nullptr;
  // The entry stays, so the positions of the others do not move; Enter finds nothing there.
  for (ButtonKeyEntry& e : keyOperations)
    if (e.button == layer) e.button = nullptr;
}

// ---- stand characters ----

void C_BaseScene::SetSolidClickable(bool on) { pictures.SetSolidClickable(on); }

void C_BaseScene::SetSolidMouseOperate(bool on) { pictures.SetSolidMouseOperate(on); }
