// C_MultiWindowSet: the panel's children, its update, draw and mouse, and the two
// screens it builds itself.
#include "gfx2d/multi_window_set.h"

#include <algorithm>

#include "core/globals.h"
#include "gfx2d/button_layer.h"
#include "gfx2d/check_button_layer.h"
#include "gfx2d/slide_layer.h"

namespace {

// The configuration screen lists its voice channels in the order the game's cast
// appears, not by channel number.
constexpr int kVoiceChannels[kVoiceSliderCount] = {0, 11, 1, 2, 3, 4, 6, 7, 10, 9, 8, 5};

// Sliders 0 .. 3 and the arrow buttons that step them.
constexpr int kMessageSpeedSlider = 0, kAutoSpeedSlider = 1, kBgmSlider = 2, kSeSlider = 3;
// Button 0 is the back button, so the voice arrows follow from 9: two per voice slider, buttons 9
// .. 32 for the twelve. The number must stay odd, because ConfigButtons reads the direction from
// the button's parity.
constexpr int kFirstVoiceArrow = 9;  // buttons 1 .. 8 step sliders 0 .. 3
constexpr int kArrowStep = 10;
constexpr int kSliderMaximum = 100, kSliderInitial = 50;

// Written as Shift-JIS byte escapes, so the name stays the same whatever encoding the source file
// is saved in.
constexpr const char* kHelpFace = "\x82\x6c\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4e";  // ＭＳ ゴシック

// A child is in use while its set-up has made it exist.
bool InUse(const C_WindowLayer* w) { return w && w->exists == 1; }

void SetUpText(C_WindowLayer* w, float left, float top, float right, float bottom, int32_t size, int32_t weight,
               const char* text) {
  w->SetTextArea(left, top, right, bottom);
  w->SetFont(0, size, kHelpFace, weight);
  w->SetPitch(2, 10);
  w->secondsPerChar = 0;
  w->SetText(text, 0);
}

}  // namespace

// The range check lets Update pass any slider index less kFirstVoiceSlider, negative or past the
// end. k = 1 gives channel 11, k = 12 gives -1.
int VoiceChannelOfSlider(int k) { return k >= 0 && k < kVoiceSliderCount ? kVoiceChannels[k] : -1; }

// A virtual call in a destructor runs this class's own version, so a derived panel's Clear would
// not be reached from here.
C_MultiWindowSet::~C_MultiWindowSet() { Clear(); }

// Entries may be null, which delete accepts. The emptied lists make a second call harmless and let
// a new screen number its children from 0 again.
void C_MultiWindowSet::Clear() {
  // The binding lists point at the children; they go first so nothing is left pointing
  // at a deleted window.
  ClearChildren();
  for (auto* list : {&plainChildren, &buttonChildren, &sliderChildren, &checkChildren}) {
    for (C_WindowLayer* w : *list) delete w;
    list->clear();
  }
}

C_ButtonLayer* C_MultiWindowSet::ButtonAt(size_t i) const {
  return i < buttonChildren.size() ? dynamic_cast<C_ButtonLayer*>(buttonChildren[i]) : nullptr;
}
C_SlideLayer* C_MultiWindowSet::SliderAt(size_t i) const {
  return i < sliderChildren.size() ? dynamic_cast<C_SlideLayer*>(sliderChildren[i]) : nullptr;
}
C_CheckButtonLayer* C_MultiWindowSet::CheckAt(size_t i) const {
  return i < checkChildren.size() ? dynamic_cast<C_CheckButtonLayer*>(checkChildren[i]) : nullptr;
}

// Safe to repeat: the parent and ownership marks are written each time, but the child enters the
// binding list once. Show depends on this, as it adopts children that may be bound already.
void C_MultiWindowSet::Adopt(C_WindowLayer* child) {
  child->parent = this;
  child->panelOwned = 1;
  if (std::find(children.begin(), children.end(), child) == children.end()) children.push_back(child);
}

// ---- frame ----

int C_MultiWindowSet::Update(int a) {
  // Sampled before the base update, which may end the fade. Only the frame in which a fade stops
  // at alpha 0 closes the panel: a finished fade-in has a visible alpha, and a panel resting at
  // alpha 0 has no fade to end.
  const bool wasFading = Front()->motion.fadeRunning == 1;
  int result = C_WindowLayer::Update(a);
  if (wasFading && Front()->motion.fadeRunning != 1 && Front()->Alpha() == 0) {
    panelId = kPanelScript;
    // Until this point a closing panel still counts as open, so it goes on drawing through its
    // fade-out and Closed() keeps a new screen from deleting the children meanwhile.
    opened = 0;
  }
  for (auto* list : {&plainChildren, &buttonChildren})
    for (C_WindowLayer* w : *list)
      if (InUse(w)) result |= w->Update(a);
  for (size_t k = 0; k < sliderChildren.size(); ++k) {
    C_WindowLayer* w = sliderChildren[k];
    if (!w) continue;
    // A dragged knob moves in the slider's update; the value is read after it, so the
    // setting follows the knob in the same frame, not one frame behind.
    result |= w->Update(a);
    // The settings follow the sliders whatever moved them: a drag, a click on the track
    // or an arrow button.
    if (panelId == kPanelConfig && settings) {
      // The list index picks the setting. Slider 5 is voice slider 1 and writes channel 11; slider
      // 16 gives k = 12, channel -1, and writes nothing. CloseConfig resets panelId at once, so
      // nothing more is written during the fade-out.
      const int v = w->GetResult();
      if (k == kMessageSpeedSlider) settings->SetMessageSpeed(static_cast<float>(v));
      else if (k == kAutoSpeedSlider) settings->SetMessageAutoSpeed(static_cast<float>(v));
      else if (k == kBgmSlider) settings->SetBgmVolume(v);
      else if (k == kSeSlider) settings->SetSeVolume(v);
      // A slider past the voice sliders (one a script added) stands for no setting.
      else if (const int channel = VoiceChannelOfSlider(static_cast<int>(k) - kFirstVoiceSlider); channel >= 0)
        settings->SetVoiceVolume(channel, v);
    }
  }
  for (C_WindowLayer* w : checkChildren)
    if (InUse(w)) result |= w->Update(a);
  return result;
}

bool C_MultiWindowSet::AtRest() const {
  if (!C_WindowLayer::AtRest()) return false;
  // ForEachChild has no early exit, so the answer is gathered in a flag. Children not in use are
  // passed over, or a leftover one could hold the panel back.
  bool still = true;
  ForEachChild([&still](C_WindowLayer* w) {
    if (InUse(w) && !w->AtRest()) still = false;
  });
  return still;
}

void C_MultiWindowSet::SwapPages() {
  C_BaseLayer::SwapPages();
  // Buttons and sliders keep their pages: their back page is not a picture to swap in.
  for (auto* list : {&plainChildren, &checkChildren})
    for (C_WindowLayer* w : *list)
      if (InUse(w)) w->SwapPages();
}

void C_MultiWindowSet::FinishAnimations() {
  C_BaseLayer::FinishAnimations();
  ForEachChild([](C_WindowLayer* w) { w->FinishAnimations(); });
}

bool C_MultiWindowSet::ChildDrawn(C_WindowLayer* w) {
  // InUse has to come first, since it is also the null test for the calls after it. Typing and
  // drawing share this test, so both work on the same set of children.
  return InUse(w) && w->shown && w->Front()->enabled && w->Front()->Alpha() != 0;
}

void C_MultiWindowSet::TypePendingTexts() {
  if (opened != 1) return;
  RenderPendingText();
  for (auto* list : {&plainChildren, &buttonChildren, &sliderChildren, &checkChildren})
    for (C_WindowLayer* w : *list)
      if (ChildDrawn(w)) w->RenderPendingText();
}

void C_MultiWindowSet::DrawPages(float) {
  if (opened != 1) return;
  RenderPendingText();
  // The panel goes first and its children over it, in list order: plain windows, buttons, sliders,
  // check buttons.
  Draw();
  for (auto* list : {&plainChildren, &buttonChildren, &sliderChildren, &checkChildren})
    for (C_WindowLayer* w : *list) {
      if (!ChildDrawn(w)) continue;
      // Repeated here so that a caller which draws without TypePendingTexts still gets the due
      // glyphs.
      w->RenderPendingText();
      w->Draw();
    }
}

void C_MultiWindowSet::ReleaseDeviceObjects() {
  C_WindowLayer::ReleaseDeviceObjects();
  ForEachChild([](C_WindowLayer* w) { w->ReleaseDeviceObjects(); });
}

void C_MultiWindowSet::RestoreDeviceObjects() {
  C_WindowLayer::RestoreDeviceObjects();
  ForEachChild([](C_WindowLayer* w) { w->RestoreDeviceObjects(); });
}

void C_MultiWindowSet::SetWindow(int32_t kindArg, float width, float height, float x, float y, uint8_t drag,
                                 int32_t extra) {
  // The children are kept, not deleted, and hold their index in the lists. With exists at 0 they
  // are skipped by update, typing and drawing until their own set-up makes them exist again.
  parent = nullptr;
  ForEachChild([](C_WindowLayer* w) {
    w->exists = 0;
    w->shown = 0;
    w->SetAlpha(0, 0);
  });
  C_WindowLayer::SetWindow(kindArg, width, height, x, y, drag, extra);
  // Only the bindings go; the four lists still own the children. Show binds again those that are
  // in use by then.
  ClearChildren();
}

void C_MultiWindowSet::Show(int32_t fadeMs) {
  for (auto* list : {&plainChildren, &buttonChildren, &sliderChildren, &checkChildren})
    for (C_WindowLayer* w : *list)
      if (InUse(w)) {
        // SetWindow and CloseConfig both empty the binding list, so each child is bound again
        // before it is shown. CloseConfig later hides just the children found in that list.
        Adopt(w);
        w->Show(fadeMs);
      }
  opened = 1;
  C_WindowLayer::Show(fadeMs);
}

void C_MultiWindowSet::CloseConfig(int32_t fadeMs) {
  // Tested before panelId is reset below, so a second close during the fade-out finds kPanelScript
  // and does not save again.
  if (panelId == kPanelConfig && settings) {
    settings->WriteSystemData();
    settings->ApplyMessageSpeed();
  }
  // A negative time is raised to 0 before the cast; -1 would otherwise turn into 4294967295 ms, a
  // fade of about 49.7 days.
  const uint32_t ms = static_cast<uint32_t>(std::max(0, fadeMs));
  FadeAlpha(0, ms, 0);
  // A child's Hide may be a panel's close again; the list is walked as it stood.
  const std::vector<C_WindowLayer*> shownChildren = children;
  for (C_WindowLayer* w : shownChildren)
    if (w) w->Hide(fadeMs);
  // The id changes now, while opened stays 1 until Update sees the fade end. The children fade on
  // through the four lists, which ClearChildren leaves alone.
  panelId = kPanelScript;
  ClearChildren();
}

// ---- mouse ----

void C_MultiWindowSet::StepSlider(size_t slider, bool up) {
  // From 50, up gives 50 - 10 + 20 = 60 and down gives 50 - 10 = 40. The setting is not touched
  // here; Update reads the slider's new value and passes it on.
  if (C_SlideLayer* s = SliderAt(slider); s && InUse(s)) s->SetValue(s->value - kArrowStep + (up ? 2 * kArrowStep : 0));
}

// The pair number is the check button index halved. The configuration screen builds pairs 0 .. 3;
// any higher pair lands in the default.
void C_MultiWindowSet::ApplyCheckPair(size_t pair, uint8_t on) {
  if (!settings) return;
  switch (pair) {
    case 0: settings->SetWindowScreen(on ? 0 : 1); break;  // "on" is full screen
    case 1: settings->SetSkipOnlyAlready(on); break;
    case 2: settings->SetSkipVoice(on); break;
    case 3: settings->SetShake(on); break;
    default: settings->SetSkipEffect(on); break;
  }
}

int C_MultiWindowSet::ConfigButtons() {
  int last = 0;
  for (size_t i = 0; i < buttonChildren.size(); ++i) {
    C_WindowLayer* b = buttonChildren[i];
    if (!InUse(b)) continue;
    last = b->HandleMouse(0);
    // Buttons act on release, whereas the check pairs in ConfigChecks act on the press.
    if (!(last & kMouseReleased)) continue;
    // The panel does not close itself here. The flag is left for the caller to read and stands
    // until the next HandleConfigInput on an open panel clears it.
    if (i == 0) {
      backRequested = 1;
      break;
    }
    // Odd buttons step down, even ones up; each pair belongs to one slider.
    const bool up = i % 2 == 0;
    // Button 3 is odd and steps slider (3 - 1) / 2 = 1 down. Button 12 is even and steps slider 4
    // + (12 - 9) / 2 = 5 up.
    if (i < kFirstVoiceArrow)
      StepSlider((i - 1) / 2, up);
    else
      StepSlider(kFirstVoiceSlider + (i - kFirstVoiceArrow) / 2, up);
  }
  return last;
}

int C_MultiWindowSet::ConfigChecks() {
  int last = 0;
  // Each even index is the "on" button and the next odd one its "off" partner. With an odd count
  // the last partner comes back null and the pair is skipped.
  for (size_t first = 0; first < checkChildren.size(); first += 2) {
    C_CheckButtonLayer* on = CheckAt(first);
    C_CheckButtonLayer* off = CheckAt(first + 1);
    // A pair whose partner is missing cannot show its state; it is left alone.
    if (!InUse(on) || !InUse(off)) continue;
    last = on->HandleMouse(0);
    if (last & kMousePressed) {
      // Both marks are written whatever HandleMouse left in them, so exactly one of the pair ends
      // up checked. Pressing the one already checked applies the same setting once more.
      ApplyCheckPair(first / 2, 1);
      on->checked = 1;
      off->checked = 0;
      break;
    }
    last = off->HandleMouse(0);
    if (last & kMousePressed) {
      ApplyCheckPair(first / 2, 0);
      on->checked = 0;
      off->checked = 1;
      break;
    }
  }
  return last;
}

int C_MultiWindowSet::HandleConfigInput() {
  if (opened == 0) return 0;
  // Cleared on every call, so a back request from an earlier frame is not taken for a new one.
  backRequested = 0;
  if (!buttonChildren.empty()) {
    int last = 0;
    if (panelId == kPanelConfig) {
      last = ConfigButtons();
    } else {
      for (C_WindowLayer* b : buttonChildren) {
        if (!InUse(b)) continue;
        last = b->HandleMouse(0);
        if (last & kMouseReleased) {
          // A release on a button of the help closes it. Script panels only report the result, and
          // nothing is saved because panelId is not kPanelConfig.
          if (panelId == kPanelHelp) CloseConfig(10);
          break;
        }
      }
    }
    // Buttons, sliders and check buttons are asked in that order, and a group that reports
    // anything keeps the mouse from the groups after it.
    if (last != 0) return last;
  }
  int last = 0;
  // Asked in every kind of panel; on the configuration screen the moved value reaches the settings
  // through Update, not here.
  for (C_WindowLayer* s : sliderChildren) {
    if (!InUse(s)) continue;
    last = s->HandleMouse(0);
    if (last & kMouseReleased) break;
  }
  if (last != 0) return last;
  if (!checkChildren.empty()) {
    last = 0;
    if (panelId == kPanelConfig) {
      last = ConfigChecks();
    } else {
      for (C_WindowLayer* c : checkChildren)
        if (InUse(c)) last = c->HandleMouse(0);
    }
    if (last != 0) return last;
  }
  // The panel's own window gets the mouse only when no child reported anything. Its result is
  // dropped, since an open panel takes the mouse in any case.
  C_WindowLayer::HandleMouse(0);
  return 1;
}

// ---- the system's screens ----

void C_MultiWindowSet::AddConfigChild(std::vector<C_WindowLayer*>& list, C_WindowLayer* w, const char* type,
                                      const char* picture, int32_t kindArg, float width, float height, float x,
                                      float y) {
  w->type = type;
  // Read before the push, so page equals the child's index in its list: 0 for the first. From the
  // push on the list owns the window, and Clear deletes it.
  w->page = static_cast<int32_t>(list.size());
  list.push_back(w);
  // Sliders pass null here because their picture has to wait until SetRange has run.
  if (picture) w->SetPicture(picture, nullptr, 0);
  w->SetWindow(kindArg, width, height, x, y, 0, 0);
  w->AttachScene(owner);
  // The screen's controls act on the settings themselves; none starts a script.
  w->callbackSuppressed = 1;
  Adopt(w);
}

void C_MultiWindowSet::SetupConfig() {
  // Also refuses while an earlier panel is still fading out, as opened stays 1 until then; Clear
  // below would otherwise delete children still on screen.
  if (!Closed()) return;
  backRequested = 0;
  panelId = kPanelConfig;
  Clear();
  ReleaseTexture(0);
  SetPicture("bg_2dconf.png", nullptr, 0);
  // The base version is named on purpose: Clear has just emptied the lists, so the override would
  // find no child to take out of use.
  C_WindowLayer::SetWindow(kWindowPlain, 1024, 800, 0, 0, 0, 0);

  AddConfigChild(plainChildren, new C_WindowLayer, "MULTI_PLN", "bg_base_left.png", kWindowPlain, 128, 800, -576, 0);
  AddConfigChild(plainChildren, new C_WindowLayer, "MULTI_PLN", "bg_base_right.png", kWindowPlain, 128, 800, 576, 0);
  constexpr float kCheckY[4] = {-245, -158, -70, -26};
  // Even i is the "on" button at x = 32, odd i its "off" partner at x = 288, and i / 2 is the row:
  // i = 5 stands at 288, -70. ConfigChecks and the pair lambda below rely on this order.
  for (int i = 0; i < 8; ++i)
    AddConfigChild(checkChildren, new C_CheckButtonLayer, "MULTI_CHECK", "checkBtn2.png", kWindowCheck, 38, 38,
                   i % 2 == 0 ? 32.0f : 288.0f, kCheckY[i / 2]);
  constexpr float kSliderY[4] = {-202, -114, 18, 62};
  auto addSlider = [this](const char* picture, float knobW, float width, float x, float y) {
    auto* s = new C_SlideLayer;
    AddConfigChild(sliderChildren, s, "MULTI_SLIDE", nullptr, kWindowSlider, width, 32, x, y);
    s->SetRange(knobW, 32, 0, SlideAxis::kHorizontal, kSliderMaximum, kSliderInitial);
    s->SetColours(0x00FFFFFF, 0x60FFFFFF, 0xFFFFFFFF, 0xFFFFFFFF);
    // The picture textures the knob; set after the range so the track keeps its size.
    s->SetPicture(picture, nullptr, 0);
    return s;
  };
  // Creation order fixes the indices: these four become sliders 0 .. 3, so the voice sliders below
  // start at kFirstVoiceSlider. Swapping the loops would attach the sliders to the wrong settings.
  for (float y : kSliderY) addSlider("slide_switch.png", 36, 348, 238, y);
  constexpr float kVoiceX[3] = {-207, 103, 415};
  constexpr float kVoiceY[4] = {150, 194, 238, 282};
  // Three columns by four rows, filled row by row: k = 5 is column 2, row 1, at 415, 194.
  for (int k = 0; k < kVoiceSliderCount; ++k) addSlider("slide_switch2.png", 18, 88, kVoiceX[k % 3], kVoiceY[k / 3]);

  // Has to be the first button added, because ConfigButtons treats index 0 as the way back.
  AddConfigChild(buttonChildren, new C_ButtonLayer, "MULTI_BTN", "btn_sep2_btlconf_back.png", kWindowButton, 72, 28,
                 430, 340);
  auto arrow = [](int i) { return i % 2 == 1 ? "slide_btn_sep2_left.png" : "slide_btn_sep2_right.png"; };
  // Two arrows share each slider's row, the odd one left and the even one right: i = 4 takes
  // kSliderY[1], -114, at x = 430.
  for (int i = 1; i <= 8; ++i)
    AddConfigChild(buttonChildren, new C_ButtonLayer, "MULTI_BTN", arrow(i), kWindowButton, 38, 32,
                   i % 2 == 1 ? 46.0f : 430.0f, kSliderY[(i - 1) / 2]);
  // Runs from 9 to 32, two arrows per voice slider. i = 12 gives k = 1 and the right side, so x =
  // 103 + 53 = 156 and y = 150.
  for (int i = kFirstVoiceArrow; i < kFirstVoiceArrow + 2 * kVoiceSliderCount; ++i) {
    const int k = (i - kFirstVoiceArrow) / 2;
    const float x = kVoiceX[k % 3] + (i % 2 == 1 ? -54.0f : 53.0f);
    AddConfigChild(buttonChildren, new C_ButtonLayer, "MULTI_BTN", arrow(i), kWindowButton, 21, 32, x, kVoiceY[k / 3]);
  }

  // The controls start where the settings stand.
  auto pair = [this](size_t first, bool on) {
    // Takes the index of the "on" button, not the pair number, so 2 here is pair 1 in
    // ApplyCheckPair. No null test is needed, as the eight check buttons were created above.
    CheckAt(first)->checked = on ? 1 : 0;
    CheckAt(first + 1)->checked = on ? 0 : 1;
  };
  if (settings) {
    // Reversed like pair 0 in ApplyCheckPair: a stored 0 means full screen, which is the "on"
    // button.
    pair(0, settings->LoadWindowScreen() == 0);
    pair(2, settings->LoadSkipOnlyAlready() != 0);
    pair(4, settings->LoadSkipVoice() != 0);
    pair(6, settings->LoadShake() != 0);
  }
  // A screen size that runs only in a window offers no choice.
  if (!g_FullScreenAllowed) {
    // Comes after the loaded state so that it overrides it. Only the marks change; the stored
    // setting is not written.
    pair(0, false);
    CheckAt(0)->SetEnabled(0);
    CheckAt(1)->SetEnabled(0);
  }
  // Must be done before the next Update, which writes every slider into the settings: sliders left
  // at their initial 50 would overwrite the player's values. The casts cut a speed's fraction,
  // 62.5 becoming 62.
  if (settings) {
    SliderAt(kMessageSpeedSlider)->SetValue(static_cast<int32_t>(settings->LoadMessageSpeed()));
    SliderAt(kAutoSpeedSlider)->SetValue(static_cast<int32_t>(settings->LoadMessageAutoSpeed()));
    SliderAt(kBgmSlider)->SetValue(settings->LoadBgmVolume());
    SliderAt(kSeSlider)->SetValue(settings->LoadSeVolume());
    for (int k = 0; k < kVoiceSliderCount; ++k)
      SliderAt(kFirstVoiceSlider + k)->SetValue(settings->LoadVoiceVolume(VoiceChannelOfSlider(k)));
  }

  // The screen may have been opened over a script that writes to another window; text
  // goes to the message window again afterwards.
  ExecLayerCommandLine("@[DrawWindow type=\"MES\" page=\"0\"]");
  // Comes last because Show binds and shows just the children that exist by now.
  Show(10);
  opened = 1;
}

void C_MultiWindowSet::SetupHelp() {
  if (!Closed()) return;
  panelId = kPanelHelp;
  Clear();
  ReleaseTexture(0);
  SetPicture("win_h.png", nullptr, 0);
  C_WindowLayer::SetWindow(kWindowPlain, 700, 400, 0, 0, 0, 0);
  // The panel's own text is the left column, the actions. The keys window below holds the matching
  // inputs from x = 230 with the same top, size and pitch, nine lines each, so a line added to one
  // needs its partner in the other.
  SetUpText(this, 50, 70, 870, 370, 18, 400,
            "\x8c\x88\x92\xe8\x81\x45\x83\x79\x81\x5b\x83\x57\x91\x97\x82\xe8\n"  // 決定・ページ送り
            "\x82\xa8\x82\xb3\x82\xed\x82\xe8\x81\x69\x83\x4e\x83\x8a\x83\x62\x83\x4e\x81\x6a\n"  // おさわり（クリック）
            "\x82\xa8\x82\xb3\x82\xed\x82\xe8\x81\x69\x83\x68\x83\x89\x83\x62\x83\x4f\x81\x6a\n"  // おさわり（ドラッグ）
            "\x83\x4c\x83\x83\x83\x93\x83\x5a\x83\x8b\n"  // キャンセル
            "\x83\x45\x83\x42\x83\x93\x83\x68\x83\x45\x95\xc2\x82\xb6\x82\xe9\n"  // ウィンドウ閉じる
            "\x83\x81\x83\x62\x83\x5a\x81\x5b\x83\x57\x83\x58\x83\x4c\x83\x62\x83\x76\n"  // メッセージスキップ
            "\x83\x49\x81\x5b\x83\x67\x83\x76\x83\x8c\x83\x43\n"  // オートプレイ
            "\x83\x81\x83\x62\x83\x5a\x81\x5b\x83\x57\x97\x9a\x97\xf0\n"  // メッセージ履歴
            "\x83\x51\x81\x5b\x83\x80\x8f\x49\x97\xb9\n");  // ゲーム終了

  // A window without a picture, as large as the panel, that only carries the second text column.
  auto* keys = new C_WindowLayer;
  keys->type = "MULTI_PLN";
  keys->page = 0;
  plainChildren.push_back(keys);
  keys->SetWindow(kWindowPlain, 700, 400, 0, 0, 0, 0);
  SetUpText(keys, 230, 70, 870, 370, 18, 400,
            "\x8d\xb6\x83\x4e\x83\x8a\x83\x62\x83\x4e\x81\x41\x83\x47\x83\x93\x83\x5e\x81\x5b\x83\x4c\x81\x5b\n"  // 左クリック、エンターキー
            "\x8d\xb6\x83\x4e\x83\x8a\x83\x62\x83\x4e\n"  // 左クリック
            "\x8d\xb6\x83\x68\x83\x89\x83\x62\x83\x4f\n"  // 左ドラッグ
            "\x89\x45\x83\x4e\x83\x8a\x83\x62\x83\x4e\n"  // 右クリック
            "\x89\x45\x83\x4e\x83\x8a\x83\x62\x83\x4e\x81\x41\x83\x58\x83\x79\x81\x5b\x83\x58\x83\x4c\x81\x5b\n"  // 右クリック、スペースキー
            "\x82\x65\x82\x55\x81\x41\x83\x58\x83\x4c\x83\x62\x83\x76\x83\x7b\x83\x5e\x83\x93\x81\x41\x82\x83\x82\x94\x82\x92"
            "\x82\x8c\x89\x9f\x82\xb5\x82\xc1\x82\xcf\x82\xc8\x82\xb5\n"  // Ｆ６、スキップボタン、ｃｔｒｌ押しっぱなし
            "\x82\x65\x82\x56\x81\x41\x83\x49\x81\x5b\x83\x67\x83\x7b\x83\x5e\x83\x93\n"  // Ｆ７、オートボタン
            "\x82\x65\x82\x54\x81\x41\x83\x58\x83\x4e\x83\x8d\x81\x5b\x83\x8b\x83\x7a\x83\x43\x81\x5b\x83\x8b\n"  // Ｆ５、スクロールホイール
            "\x82\x64\x82\x72\x82\x62\x83\x4c\x81\x5b\n");  // ＥＳＣキー
  BindToParent(keys, this);

  auto* title = new C_WindowLayer;
  title->type = "MULTI_PLN";
  title->page = 1;
  plainChildren.push_back(title);
  title->SetWindow(kWindowPlain, 700, 400, 0, 0, 0, 0);
  SetUpText(title, 280, 30, 870, 370, 28, 900, "\x91\x80\x8d\xec\x83\x77\x83\x8b\x83\x76\n");  // 操作ヘルプ
  BindToParent(title, this);

  auto* ok = new C_ButtonLayer;
  ok->type = "MULTI_BTN";
  ok->page = 0;
  // The help's only button; HandleConfigInput closes the help when it is released.
  buttonChildren.push_back(ok);
  ok->SetPicture("winBtn00.png", nullptr, 0);
  ok->SetWindow(kWindowButton, 100, 30, 0, 160, 0, 0);
  SetUpText(ok, 30, 2, 280, 38, 20, 0, "\x82\x6e\x82\x6a");  // ＯＫ
  ok->AttachScene(owner);
  ok->callbackSuppressed = 1;
  // Show adopts this child too, and Adopt does not append one that is already in the binding list.
  BindToParent(ok, this);

  ExecLayerCommandLine("@[DrawWindow type=\"MES\" page=\"0\"]");
  Show(100);
  opened = 1;
}
