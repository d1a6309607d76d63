// The scene's per-frame input step on a real engine: clicks, Enter, skip and auto mode
// turning into the end of the script's waits, the order in which layers take the mouse,
// the keys, the dialog that holds the step, the history lock, the hover pop-ups and the
// player's hiding of the message windows.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "support/event_main_fixture.h"
#include "scene/base_scene.h"
#include "core/render_device.h"
#include "gfx2d/fade.h"
#include "core/globals.h"
#include "gfx2d/texture_fact.h"
#include "platform/gpu/null_device.h"
#include "platform/window.h"
#include "script/window_registry.h"
#include "support/engine_state.h"
#include "support/null_device.h"

namespace {

const char* const kGothic = "\x82\x6C\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4E";  // ＭＳ ゴシック

class SceneInputTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    savedScale_ = g_LayoutScale;
    scope_ = std::make_unique<testsupport::NullDeviceScope>(1280, 720);
    device_ = scope_->Device();
    g_TextureFact = new C_TextureFact();
    testsupport::ResetScreenState(1280, 720);
    g_NowMs = 10000;
    ResetInput();
    win::ResetInputState();
    win::SetActive(true);
    base = std::make_unique<C_BaseScene>(kSceneSandBox);
  }
  void TearDown() override {
    base.reset();
    delete g_TextureFact;
    g_TextureFact = nullptr;
    scope_.reset();
    g_LayoutScale = savedScale_;
    ResetInput();
    win::ResetInputState();
    EngineTest::TearDown();
  }
  static void ResetInput() {
    g_Fade = FadeState{};
    g_MouseX = g_MouseY = 0;
    g_MouseEvents = 0;
    g_MouseOnControl = 0;
    for (uint8_t& t : g_KeyTriggers) t = 0;
  }

  // A window of a scene list, set up at (x, y) design pixels and shown.
  SceneWindow* AddWindow(const std::string& type, int page, float x, float y, float w = 100, float h = 40) {
    auto* win = NewSceneWindow(type, page);
    base->windows.WindowList(type)->push_back(win);
    win->SetWindow(WindowKindOf(type), w, h, x, y, 0, 0);
    win->Show(0);
    return win;
  }
  // Message window 0, typing with a real font.
  SceneWindow* AddMessageWindow() {
    SceneWindow* w = AddWindow("MES", 0, 0, 230, 1100, 200);
    w->SetTextArea(40, 36, 1060, 180);
    w->SetFont(0, 24, kGothic, 0);
    EXPECT_TRUE(w->hasTextRenderer);
    return w;
  }
  // A plain picture 100 x 100 at (x, y) that takes the mouse and can be dragged.
  C_BaseCharaLayer* AddPicture(int index, float x, float y) {
    EXPECT_EQ(base->pictures.PlainPictureCount(), index);
    C_BaseCharaLayer* p = base->pictures.AppendPlainPicture();
    LayerPage* f = p->Front();
    f->x = x;
    f->y = y;
    f->width = f->height = 100;
    f->enabled = 1;
    p->mouseEnabled = p->draggable = 1;
    return p;
  }
  // Stand characters 200 x 400 at the centre, each with its mesh, draggable.
  void AddStandCharacters(int count) {
    ASSERT_EQ(base->pictures.InitStandCharas(count), count);
    for (int i = 0; i < count; ++i) {
      C_SolidCharaLayer& c = base->pictures.standChars[i];
      // A mesh of one vertex: the step passes over a slot that holds none.
      c.FrontMesh()->positions = {0.0f, 0.0f, 0.0f};
      c.Front()->width = 200;
      c.Front()->height = 400;
      c.Front()->enabled = 1;
      c.mouseEnabled = c.draggable = 1;
    }
  }

  // One frame of the step with this frame's mouse; the one-frame input goes afterwards,
  // as the application clears it.
  void Frame(uint32_t mouse = 0, int x = 0, int y = 0, const PadInput* pad = nullptr) {
    g_MouseX = x;
    g_MouseY = y;
    g_MouseEvents = mouse;
    const PadInput none;
    EXPECT_EQ(base->UpdateUI(pad ? pad : &none), -1);
    g_MouseEvents = 0;
    for (uint8_t& t : g_KeyTriggers) t = 0;
  }
  // What the frame's draw does for the typewriter.
  void DrawText() {
    for (SceneWindow* w : base->windows.mesList) w->RenderPendingText();
  }
  void Run(const std::string& file) {
    engine->ClearWaits();
    engine->StartEvent(file, "", base.get());
    engine->Update();
  }
  // A script that counts its click waits in g_n (a script whose last line waits ends
  // with it, so one more line follows).
  void WriteCounter(const std::string& file, int waits) {
    std::vector<std::string> lines = {"*top"};
    for (int i = 1; i <= waits; ++i) {
      lines.push_back("g_n = " + std::to_string(i));
      lines.push_back("@[WaitClick]");
    }
    lines.push_back("g_end = 1");
    WriteLines(file, lines);
  }
  std::vector<std::string> Clicks() const {
    std::vector<std::string> out;
    for (const std::string& c : commands)
      if (c.rfind("@[Clicked", 0) == 0) out.push_back(c);
    return out;
  }

  std::unique_ptr<C_BaseScene> base;

 private:
  std::unique_ptr<testsupport::NullDeviceScope> scope_;
  gpu::Device* device_ = nullptr;
  gpu::Device* savedDevice_ = nullptr;
  float savedScale_ = 1.0f;
};

TEST_F(SceneInputTest, AClickCompletesWhatRunsAndTheNextEndsTheWait) {
  SceneWindow* mes = AddMessageWindow();
  C_BaseCharaLayer* picture = AddPicture(0, -400, -200);
  WriteLines("main.evt", {"*top", "ScSetTextWindow(\"MES\", 0, \"abcdefghij\")", "@[WaitClick]", "g_after = 1",
                          "@[WaitClick]", "g_end = 1"});
  Run("main.evt");
  ASSERT_TRUE(mes->IsTyping());
  picture->FadeAlpha(0, 5000, 0);
  StartFadeIn(5000, 0);
  Frame();
  EXPECT_EQ(base->eventFields.eventState, 2);  // the text types and the fades run

  // A click while something runs puts everything at its end at once.
  Frame(kLeftDownBit, 500, 300);
  EXPECT_EQ(picture->Front()->Alpha(), 0u);
  EXPECT_EQ(g_Fade.direction, 0);
  EXPECT_EQ(g_Fade.visible, 0);
  EXPECT_EQ(Global("g_after"), "nil");
  DrawText();  // the whole text shows at the next draw
  EXPECT_FALSE(mes->IsTyping());
  EXPECT_EQ(mes->typingFinished, 1);

  // Nothing runs any more: the script waits for the click.
  Frame();
  EXPECT_EQ(base->eventFields.eventState, 3);
  EXPECT_EQ(Global("g_after"), "nil");
  Frame(kLeftDownBit, 500, 300);
  EXPECT_TRUE(mes->text.empty());
  EXPECT_EQ(Global("g_after"), "1");  // the following lines ran in the same frame
  EXPECT_EQ(base->eventFields.eventState, 3);
}

TEST_F(SceneInputTest, HeldCtrlAdvancesEveryFrameNothingTookTheMouseWhileTheMessagesShow) {
  AddWindow("MES", 0, 0, 230, 1100, 200);
  AddWindow("BTN", 0, 300, -300);
  WriteCounter("skip.evt", 5);
  Run("skip.evt");
  struct Step {
    const char* name;
    uint8_t ctrl;
    uint32_t mouse;
    int x, y;
    uint8_t messagesShown;
    const char* n;
    uint8_t taken;
  };
  const Step steps[] = {
      {"held: on to the next wait", 1, 0, 0, 0, 1, "2", 0},
      {"still held: one wait each frame", 1, 0, 0, 0, 1, "3", 0},
      {"a press on a button takes the frame", 1, kLeftDownBit, 300, -300, 1, "3", 1},
      {"resting on the button takes nothing", 1, 0, 300, -300, 1, "4", 0},
      {"the messages hidden", 1, 0, 0, 0, 0, "4", 0},
      {"let go", 0, 0, 0, 0, 1, "4", 0},
      {"held again", 1, 0, 0, 0, 1, "5", 0},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    base->skipLock = s.ctrl;
    base->messageShown = s.messagesShown;
    Frame(s.mouse, s.x, s.y);
    EXPECT_EQ(Global("g_n"), s.n);
    EXPECT_EQ(base->inputTaken, s.taken);
  }
}

TEST_F(SceneInputTest, SpaceHidesTheMessagesAndARightClickShowsThemAgain) {
  SceneWindow* mes = AddWindow("MES", 0, 0, 230, 1100, 200);
  SceneWindow* name = AddWindow("PLN", 0, -400, 100);  // the speaker's name, bound to it
  C_WindowLayer::BindToParent(name, mes);
  C_BaseCharaLayer* picture = AddPicture(0, -400, -200);
  WriteCounter("main.evt", 3);
  Run("main.evt");
  struct Step {
    const char* name;
    int space;  // 1 pressed, -1 let go, 2 tapped (down and up between two frames), 0 as it was
    uint32_t mouse;
    uint8_t shown;
    const char* n;
  };
  const Step steps[] = {
      {"Space hides them", 1, 0, 0, "1"},
      {"held, they stay hidden", 0, 0, 0, "1"},
      {"a click does not advance while they are hidden", -1, kLeftDownBit, 0, "1"},
      {"a right click shows them", 0, kRightDownBit, 1, "1"},
      {"the next click advances", 0, kLeftDownBit, 1, "2"},
      {"Space again", 1, 0, 0, "2"},
      {"letting go changes nothing", -1, 0, 0, "2"},
      {"the next press shows them", 1, 0, 1, "2"},
      {"let go", -1, 0, 1, "2"},
      {"a tap quicker than a frame hides them", 2, 0, 0, "2"},
      {"a frame later they stay hidden", 0, 0, 0, "2"},
      {"and the next tap shows them", 2, 0, 1, "2"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    if (s.space == 2) {
      win::TranslateEvent(win::KeyEvent("Space", true));
      win::TranslateEvent(win::KeyEvent("Space", false));
    } else if (s.space) {
      win::TranslateEvent(win::KeyEvent("Space", s.space > 0));
    }
    Frame(s.mouse, 0, 0);
    EXPECT_EQ(base->messageShown, s.shown);
    EXPECT_EQ(mes->shown, s.shown);
    EXPECT_EQ(name->shown, s.shown);
    EXPECT_EQ(picture->shown, s.shown);
    EXPECT_EQ(Global("g_n"), s.n);
  }
  // Hidden, and then no message or plain window is open any more: they cannot stay
  // hidden, or the next text would never appear.
  win::TranslateEvent(win::KeyEvent("Space", false));
  Frame();
  win::TranslateEvent(win::KeyEvent("Space", true));
  Frame();
  ASSERT_EQ(base->messageShown, 0);
  mes->SetAlpha(0, 0);
  name->SetAlpha(0, 0);
  Frame();
  EXPECT_EQ(base->messageShown, 1);
}

// Space counts in the frame it is pressed: a tap made while hiding could not act is not
// kept to hide the windows later, when the player has long forgotten it.
TEST_F(SceneInputTest, ASpaceTapWhileHidingCannotActIsNotKeptForLater) {
  AddWindow("MES", 0, 0, 230, 1100, 200);
  enum Blocker { kNotAllowed, kDialog, kConfigPanel };
  struct Case {
    const char* name;
    Blocker blocker;
  };
  const Case cases[] = {
      {"hiding not allowed", kNotAllowed},
      {"a script's dialog holds the step", kDialog},
      {"the configuration panel is open", kConfigPanel},
  };
  auto tap = [] {
    win::TranslateEvent(win::KeyEvent("Space", true));
    win::TranslateEvent(win::KeyEvent("Space", false));
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    base->messageShown = 1;
    switch (c.blocker) {
      case kNotAllowed: base->messageHideAllowed = 0; break;
      case kDialog:
        base->windows.dialog->SetWindow(kWindowDialog, 400, 250, 0, 0, 0, 0);
        base->windows.dialog->Show(0);
        break;
      case kConfigPanel:
        base->windows.firstPanel->SetWindow(kWindowPlain, 400, 250, 0, 0, 0, 0);
        base->windows.firstPanel->Show(0);
        break;
    }
    tap();
    Frame();
    EXPECT_EQ(base->messageShown, 1);
    base->messageHideAllowed = 1;
    base->windows.dialog->Hide(0);
    base->windows.firstPanel->Hide(0);
    Frame();
    Frame();
    EXPECT_EQ(base->messageShown, 1);
    // A tap now hides them, and the next shows them again.
    tap();
    Frame();
    EXPECT_EQ(base->messageShown, 0);
    Frame();
    tap();
    Frame();
    EXPECT_EQ(base->messageShown, 1);
    Frame();
  }
}

TEST_F(SceneInputTest, AutoModeTurnsThePageAfterItsWaitCountedInQuietFramesOnly) {
  SceneWindow* mes = AddMessageWindow();
  base->messageSpeed = base->autoSpeed = 50;
  base->ApplyMessageSpeed();
  ASSERT_EQ(base->autoWait, 1750);
  base->autoMode = 1;
  g_FrameMs = 250;
  WriteLines("auto.evt", {"*top", "ScSetTextWindow(\"MES\", 0, \"abc\")", "@[WaitClick]", "g_after = 1",
                          "@[WaitClick]", "g_end = 1"});
  Run("auto.evt");
  ASSERT_TRUE(mes->IsTyping());
  constexpr int kNone = -1;  // no countdown runs (it is 0 or below)
  struct Step {
    bool animating;  // the screen fades this frame
    int countdown;   // after the frame
    const char* after;
  };
  const Step steps[] = {
      {false, kNone, "nil"},  // the text types; no countdown before it has ended
      {false, 1750, "nil"},  // typed: the countdown starts
      {false, 1500, "nil"},  {false, 1250, "nil"},
      {true, 1250, "nil"},   {true, 1250, "nil"},  // an animation holds it
      {false, 1000, "nil"},  {false, 750, "nil"},  {false, 500, "nil"}, {false, 250, "nil"},
      {false, kNone, "1"},  // 1750 ms of quiet frames: the page turns and the script goes on
  };
  int frame = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE(frame++);
    g_Fade.direction = s.animating ? 1 : 0;
    Frame();
    DrawText();
    if (s.countdown == kNone)
      EXPECT_LE(base->eventFields.autoCountdown, 0);
    else
      EXPECT_EQ(base->eventFields.autoCountdown, s.countdown);
    EXPECT_EQ(Global("g_after"), s.after);
  }
}

TEST_F(SceneInputTest, FunctionKeysClickTheirButtonsAndF7SwitchesAutoOffItself) {
  SceneWindow* buttons[5];
  for (int p = 0; p < 5; ++p) {
    buttons[p] = AddWindow("BTN", p, -500.0f + 120 * p, -300);
    buttons[p]->AddClickCommand(("@[Clicked " + std::to_string(p) + "]").c_str());
  }
  struct Case {
    const char* name;
    KeyTrigger key;
    uint8_t autoMode;
    bool pressOnButton;  // a layer takes the mouse in the same frame
    int hidden;          // the page hidden, or -1
    std::vector<std::string> clicks;
    uint8_t autoAfter;
  };
  const Case cases[] = {
      {"F6 clicks the skip button", kKeyF6, 0, false, -1, {"@[Clicked 0]"}, 0},
      {"F7 with auto off clicks the auto button", kKeyF7, 0, false, -1, {"@[Clicked 1]"}, 0},
      {"F7 with auto on switches it off without a click", kKeyF7, 1, false, -1, {}, 0},
      {"F5 clicks the fifth button", kKeyF5, 0, false, -1, {"@[Clicked 4]"}, 0},
      {"a hidden button is not clicked", kKeyF6, 0, false, 0, {}, 0},
      {"not while a layer has the mouse", kKeyF6, 0, true, -1, {}, 0},
      {"auto stays on while a layer has the mouse", kKeyF7, 1, true, -1, {}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    commands.clear();
    for (int p = 0; p < 5; ++p) buttons[p]->shown = p == c.hidden ? 0 : 1;
    base->autoMode = c.autoMode;
    g_KeyTriggers[c.key] = 1;
    Frame(c.pressOnButton ? kLeftDownBit : 0, -140, -300);  // over button 3
    EXPECT_EQ(Clicks(), c.clicks);
    EXPECT_EQ(base->autoMode, c.autoAfter);
  }
}

TEST_F(SceneInputTest, AButtonOverAStandCharacterTakesTheClickFromIt) {
  AddStandCharacters(2);
  SceneWindow* button = AddWindow("BTN", 0, 0, 0);
  struct Case {
    const char* name;
    bool button;
    uint8_t onControl;
    uint8_t draggingBefore;
    uint8_t dragging[2];  // after the click
    int front;            // the slot first in the list: drawn on top, offered the mouse first
    uint8_t taken;
  };
  const Case cases[] = {
      {"the button takes it; the characters let go of their drags", true, 0, 1, {0, 0}, 1, 1},
      {"without the button the first character takes it and stays in front", false, 0, 0, {0, 1}, 1, 1},
      {"over a control a character neither takes the mouse nor lets go", false, 1, 1, {1, 1}, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Slot 1 in front of slot 0.
    base->pictures.standList.clear();
    for (int i : {1, 0}) {
      C_SolidCharaLayer& ch = base->pictures.standChars[i];
      ch.Front()->x = ch.Front()->y = 0;
      ch.leftDragging = c.draggingBefore;
      ch.leftGrabX = ch.leftGrabY = 0;
      base->pictures.standList.push_back(&ch);
    }
    button->shown = c.button ? 1 : 0;
    g_MouseOnControl = c.onControl;
    Frame(kLeftDownBit, 0, 0);
    EXPECT_EQ(base->pictures.standChars[0].leftDragging, c.dragging[0]);
    EXPECT_EQ(base->pictures.standChars[1].leftDragging, c.dragging[1]);
    EXPECT_EQ(base->pictures.SlotOf(base->pictures.standList.front()), c.front);
    EXPECT_EQ(base->inputTaken, c.taken);
  }
}

// A touched stand character comes to the front: it is drawn last, over the others, and
// offered the mouse first, so where two overlap the one in front takes the next touch.
TEST_F(SceneInputTest, ATouchedStandCharacterIsDrawnOnTopAndTouchedFirst) {
  AddStandCharacters(2);
  // Slot 0 at the centre, slot 1 half over it to the right (200 wide each).
  base->pictures.standChars[1].Front()->x = 100;
  auto drawOrder = [&] {
    std::vector<std::string> charas;
    SetSceneDrawTrace([&](const std::string& step) {
      if (step.rfind("chara ", 0) == 0) charas.push_back(step);
    });
    base->Draw2DLayers();
    SetSceneDrawTrace(nullptr);
    return charas;
  };
  EXPECT_EQ(drawOrder(), (std::vector<std::string>{"chara 1 pages", "chara 0 pages"}));
  // Where they overlap slot 0, in front, takes the touch.
  Frame(kLeftDownBit, 50, 0);
  EXPECT_EQ(base->pictures.standChars[0].leftDragging, 1);
  EXPECT_EQ(base->pictures.standChars[1].leftDragging, 0);
  Frame(kLeftUpBit, 50, 0);
  // Slot 1 touched where only it lies: it comes to the front.
  Frame(kLeftDownBit, 180, 0);
  Frame(kLeftUpBit, 180, 0);
  EXPECT_EQ(base->pictures.standList.front(), &base->pictures.standChars[1]);
  EXPECT_EQ(drawOrder(), (std::vector<std::string>{"chara 0 pages", "chara 1 pages"}));
  // And now takes the touch where they overlap.
  base->pictures.standChars[1].Front()->x = 100;
  Frame(kLeftDownBit, 50, 0);
  EXPECT_EQ(base->pictures.standChars[0].leftDragging, 0);
  EXPECT_EQ(base->pictures.standChars[1].leftDragging, 1);
}

TEST_F(SceneInputTest, OfOverlappingPicturesOnlyTheLaterTakesTheClickAndComesToTheFront) {
  C_BaseCharaLayer* a = AddPicture(0, 0, 0);
  C_BaseCharaLayer* b = AddPicture(1, 20, 20);
  C_BaseCharaLayer* c = AddPicture(2, 400, 0);
  Frame(kLeftDownBit, 10, 10);  // over a and b
  EXPECT_EQ(a->leftDragging, 0);
  EXPECT_EQ(b->leftDragging, 1);
  EXPECT_EQ(c->leftDragging, 0);
  EXPECT_EQ(base->pictures.plainPictures, (std::list<C_BaseCharaLayer*>{a, c, b}));
  EXPECT_EQ(base->inputTaken, 1);
}

TEST_F(SceneInputTest, TheTextPopupOpensBesideItsTargetTowardTheScreenCentre) {
  struct Case {
    const char* name;
    float scale;
    float x, y;  // the target's centre, screen pixels from the screen centre
    bool rightAligned, above;
  };
  const Case cases[] = {
      {"lower right: above it, right edges aligned", 1.0f, 300, 200, true, true},
      {"upper left: below it, left edges aligned", 1.0f, -300, -200, false, false},
      {"upper right", 1.0f, 300, -200, true, false},
      {"lower left", 1.0f, -300, 200, false, true},
      {"at the centre: below, left edges aligned", 1.0f, 0, 0, false, false},
      {"lower right at twice the layout scale", 2.0f, 600, 400, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_LayoutScale = c.scale;
    C_WindowLayer target;
    LayerPage* t = target.Front();
    t->x = c.x;
    t->y = c.y;
    t->width = 100;
    t->height = 40;
    t->scaleX = t->scaleY = c.scale;
    base->ShowTextPopup("abcd", &target);
    ASSERT_EQ(base->popupTarget, &target);
    const LayerPage* p = base->textPopup->Front();
    // Four bytes at font size 17: 4 x 17 / 2 + 6 by 17 + 4 design pixels.
    EXPECT_FLOAT_EQ(p->width * p->scaleX, 40 * c.scale);
    EXPECT_FLOAT_EQ(p->height * p->scaleY, 21 * c.scale);
    const float halfW = p->width * p->scaleX / 2, halfH = p->height * p->scaleY / 2;
    if (c.rightAligned)
      EXPECT_FLOAT_EQ(p->x + halfW, c.x + 50 * c.scale);
    else
      EXPECT_FLOAT_EQ(p->x - halfW, c.x - 50 * c.scale);
    if (c.above)
      EXPECT_FLOAT_EQ(p->y + halfH, c.y - 20 * c.scale);
    else
      EXPECT_FLOAT_EQ(p->y - halfH, c.y + 20 * c.scale);
    EXPECT_EQ(base->textPopup->text, "abcd");
    EXPECT_TRUE(base->textPopup->IsShown());
    // Asked again for the same target it keeps what it shows.
    base->ShowTextPopup("other", &target);
    EXPECT_EQ(base->textPopup->text, "abcd");
  }
}

TEST_F(SceneInputTest, ThePicturePopupOpensBesideItsTargetAndReplacesTheTextPopup) {
  SceneWindow* right = AddWindow("BTN", 0, 300, 200);  // 100 x 40, lower right
  SceneWindow* left = AddWindow("BTN", 1, -300, -200);
  base->ShowTextPopup("tip", left);
  base->ClearPopupTarget();
  base->SetPicturePopup("frame.png", right, "text", "pic.png");
  ASSERT_EQ(base->popupTarget, right);
  ASSERT_NE(base->picturePopupFrame, nullptr);
  ASSERT_NE(base->picturePopup, nullptr);
  const LayerPage* f = base->picturePopupFrame->Front();
  // 256 design pixels square, 16 left of the target, bottom edges level.
  EXPECT_FLOAT_EQ(f->x + 128, 250 - 16);
  EXPECT_FLOAT_EQ(f->y + 128, 220);
  EXPECT_FLOAT_EQ(base->picturePopup->Front()->x, f->x);
  EXPECT_EQ(base->picturePopupFrame->text, "text");
  Frame(0, 300, 200);
  // The text pop-up of the earlier target does not show beside it.
  EXPECT_EQ(base->textPopup->Front()->Alpha(), 0u);
  EXPECT_TRUE(base->picturePopupFrame->IsShown());

  // And the other way round; upper left: right of the target, top edges level.
  base->ClearPopupTarget();
  base->SetPicturePopup("frame.png", left, "", "");
  EXPECT_FLOAT_EQ(base->picturePopupFrame->Front()->x - 128, -250 + 16);
  EXPECT_FLOAT_EQ(base->picturePopupFrame->Front()->y - 128, -220);
  base->ClearPopupTarget();
  base->ShowTextPopup("tip", right);
  Frame(0, 300, 200);
  EXPECT_EQ(base->picturePopupFrame->Front()->Alpha(), 0u);
  EXPECT_TRUE(base->textPopup->IsShown());
}

TEST_F(SceneInputTest, AWindowsHoverPopupIsTheScenesAndGoesWithItsTarget) {
  SceneWindow* tip = AddWindow("BTN", 0, 300, 200);
  tip->SetPopupText("hint");
  g_FrameMs = 250;
  Frame(0, 300, 200);
  EXPECT_EQ(base->popupTarget, nullptr);
  Frame(0, 300, 200);  // 500 ms at rest on the button
  ASSERT_EQ(base->popupTarget, tip);
  EXPECT_EQ(base->textPopup->text, "hint");
  // The pop-up goes with a disabled target.
  tip->SetEnabled(0);
  Frame(0, 300, 200);
  EXPECT_EQ(base->popupTarget, nullptr);

  // A target that is destroyed leaves no pointer behind, whatever kind of layer it is.
  enum Kind { kWindow, kPicture };
  for (Kind kind : {kWindow, kPicture}) {
    SCOPED_TRACE(kind == kWindow ? "a window" : "a picture");
    C_BaseLayer* target = nullptr;
    if (kind == kWindow) {
      SceneWindow* w = AddWindow("PLN", 0, 0, 0);
      base->windows.plnList.remove(w);
      target = w;
    } else {
      C_BaseCharaLayer* p = AddPicture(0, 0, 0);
      base->pictures.plainPictures.remove(p);
      target = p;
    }
    base->ShowTextPopup("gone", target);
    ASSERT_EQ(base->popupTarget, target);
    delete target;
    EXPECT_EQ(base->popupTarget, nullptr);
    Frame();
  }
}

TEST_F(SceneInputTest, ADialogHoldsTheWholeStepUntilItIsAnswered) {
  C_DialogSet* d = base->windows.dialog;
  d->SetWindow(kWindowDialog, 400, 250, 0, 0, 0, 0);
  base->windows.dialogButtons[0]->SetWindow(kWindowDialog, 100, 30, -70, 80, 0, 0);
  base->windows.dialogButtons[1]->SetWindow(kWindowDialog, 100, 30, 70, 80, 0, 0);
  base->windows.dialogButtons[0]->Show(0);
  base->windows.dialogButtons[1]->Show(0);
  WriteLines("wait.evt", {"*top", "ScWait(10000)", "g_end = 1"});
  const char* const kSaveNote = "\x83\x5A\x81\x5B\x83\x75\x81\x49\x81\x49";  // セーブ！！, the save's debug note
  enum Kind { kScript, kExit, kSave, kLoad };
  struct Case {
    const char* name;
    Kind kind;
    int release;  // the button released on, or -1
    bool stepRuns;
    bool closes;
    const char* debugHas;
    const char* debugLacks;
  };
  const Case cases[] = {
      {"a script's dialog without an answer", kScript, -1, false, false, "", ""},
      {"a script's dialog answered: the script reads it", kScript, 0, true, false, "", ""},
      {"the exit confirmation without an answer", kExit, -1, false, false, "", ""},
      {"the exit confirmation answered no", kExit, 1, true, true, "", ""},
      {"the save confirmation answered yes saves its slot", kSave, 0, true, true, kSaveNote, ""},
      {"the save confirmation answered no", kSave, 1, true, true, "", kSaveNote},
      {"the save confirmation without an answer", kSave, -1, false, false, "", kSaveNote},
      {"the load confirmation answered yes loads its slot", kLoad, 0, true, true, "ReadGameData: slot 3", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Run("wait.evt");
    const int before = engine->waits.waitMs;
    d->exitOpen = c.kind == kExit;
    d->saveOpen = c.kind == kSave;
    d->loadOpen = c.kind == kLoad;
    d->scriptOpen = 0;
    d->pendingSlot = 3;
    d->Show(0);
    ASSERT_EQ(d->scriptOpen, c.kind == kScript ? 1 : 0);
    debug.clear();
    const int x = c.release == 1 ? 70 : -70;
    Frame(c.release >= 0 ? kLeftUpBit : 0, x, 80);
    EXPECT_EQ(d->clickedButton, c.release);
    EXPECT_EQ(engine->waits.waitMs < before, c.stepRuns);
    EXPECT_EQ(d->exitOpen + d->saveOpen + d->loadOpen + d->scriptOpen == 0, c.closes);
    if (*c.debugHas) EXPECT_NE(debug.find(c.debugHas), std::string::npos) << debug;
    if (*c.debugLacks) EXPECT_EQ(debug.find(c.debugLacks), std::string::npos) << debug;
  }
}

TEST_F(SceneInputTest, TheHistoryLockKeepsTheHistoryWindowFromInput) {
  base->windows.history = new SceneHistoryWindow("HIST", 0);
  base->windows.history->SetWindow(kWindowHistory, 1280, 720, 0, 0, 0, 0);
  WriteCounter("main.evt", 3);
  Run("main.evt");
  struct Case {
    const char* name;
    uint8_t lock;
    const char* n;   // after the click
    uint32_t alpha;  // of the history window, whose zero-length hide ends at its frame
  };
  const Case cases[] = {
      {"open, it takes the click and runs its frame", 0, "1", 0},
      {"locked, the click goes past it and it stands still", 1, "2", 255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine->historyLock = c.lock;
    base->windows.history->Show(0);
    base->windows.history->Hide(0);
    Frame(kLeftDownBit, 0, 0);
    EXPECT_EQ(Global("g_n"), c.n);
    EXPECT_EQ(base->windows.history->Front()->Alpha(), c.alpha);
  }
}

TEST_F(SceneInputTest, ARightClickStartsTheScriptsTargetOrClicksTheSystemMenu) {
  WriteLines("main.evt", {"*top", "g_main = 1", "@[WaitClick]", "g_end = 1"});
  WriteLines("sysmenu.evt", {"*top", "@[WaitClick]", "g_end = 1"});
  WriteLines("menu.evt", {"*open", "g_menu = 1", "@[WaitClick]", "g_end = 1"});
  struct Case {
    const char* name;
    bool target, call, history, historyShown, battle;
    const char* running;
    const char* menu;  // g_menu afterwards
    size_t calls;      // entries on the call stack
    std::vector<std::string> clicks;
  };
  const Case cases[] = {
      {"the target is jumped to", true, false, true, false, false, "main.evt", "1", 0, {}},
      {"the target is called", true, true, true, false, false, "main.evt", "1", 1, {}},
      {"the target needs a history window", true, false, false, false, false, "main.evt", "nil", 0, {}},
      {"not while the history window is open", true, false, true, true, false, "main.evt", "nil", 0, {}},
      {"without a target: the system menu button", false, false, true, false, false, "main.evt", "nil", 0,
       {"@[Clicked 5]"}},
      {"not in the battle", false, false, true, false, true, "main.evt", "nil", 0, {}},
      {"not while the system menu runs", false, false, true, false, false, "sysmenu.evt", "nil", 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    base = std::make_unique<C_BaseScene>(c.battle ? kSceneGame : kSceneSandBox);
    engine->ResetScript();
    engine->callStack = CallStack{};
    lua_pushnil(L), lua_setglobal(L, "g_menu");
    commands.clear();
    Run(c.running);
    if (c.target) base->SetRightClickEvent("menu.evt", "*open", c.call);
    if (c.history) {
      base->windows.history = new SceneHistoryWindow("HIST", 0);
      base->windows.history->SetWindow(kWindowHistory, 200, 200, 500, 0, 0, 0);  // away from the mouse
      if (c.historyShown) base->windows.history->Show(0);
    }
    AddWindow("BTN", 5, 500, -300)->AddClickCommand("@[Clicked 5]");
    Frame(kRightDownBit, 0, 0);
    EXPECT_EQ(Global("g_menu"), c.menu);
    EXPECT_EQ(engine->callStack.files.size(), c.calls);
    EXPECT_EQ(Clicks(), c.clicks);
  }
}

TEST_F(SceneInputTest, KeysMoveAlongTheKeyboardButtonsAndEnterClicksTheCurrentOne) {
  for (int p = 0; p < 3; ++p) {
    SceneWindow* b = AddWindow("BTN", p, -200.0f + 200 * p, 100);
    b->AddClickCommand(("@[Clicked " + std::to_string(p) + "]").c_str());
    base->keyOperations.push_back(ButtonKeyEntry{AsButton(b)});
  }
  struct Step {
    const char* name;
    bool tab, enter;
    int32_t y, prevY, x, prevX;
    int pos;
    int cursorX;  // client pixels; -1: the cursor stays
    std::vector<std::string> clicks;
  };
  const Step steps[] = {
      {"Tab: the next button", true, false, 0, 0, 0, 0, 1, 640, {}},
      {"Tab again", true, false, 0, 0, 0, 0, 2, 840, {}},
      {"Tab at the last stays there", true, false, 0, 0, 0, 0, 2, 840, {}},
      {"up pressed: the one before", false, false, -32767, 0, 0, 0, 1, 640, {}},
      {"up held: nothing", false, false, -32767, -32767, 0, 0, 1, -1, {}},
      {"right pressed: the next", false, false, 0, 0, 32767, 0, 2, 840, {}},
      {"left pressed: the one before", false, false, 0, 0, -32767, 0, 1, 640, {}},
      {"Enter clicks the current one", false, true, 0, 0, 0, 0, 1, -1, {"@[Clicked 1]"}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    commands.clear();
    win::TranslateEvent(win::MoveEvent(0, 0));
    g_KeyTriggers[kKeyTab] = s.tab;
    g_KeyTriggers[kKeyEnter] = s.enter;
    base->prevInput.axis1Y = s.prevY;
    base->prevInput.axis1X = s.prevX;
    PadInput pad;
    pad.axis1Y = s.y;
    pad.axis1X = s.x;
    Frame(0, 0, 0, &pad);
    EXPECT_EQ(base->keyOperationPos, s.pos);
    int cx = 0, cy = 0;
    win::GetCursorClientPos(&cx, &cy);
    EXPECT_EQ(cx, s.cursorX < 0 ? 0 : s.cursorX);
    EXPECT_EQ(cy, s.cursorX < 0 ? 0 : 460);
    EXPECT_EQ(Clicks(), s.clicks);
  }
  // A position left from a longer list is the last entry of the shorter one.
  base->keyOperations.pop_back();
  base->keyOperationPos = 7;
  commands.clear();
  g_KeyTriggers[kKeyEnter] = 1;
  Frame();
  EXPECT_EQ(base->keyOperationPos, 1);
  EXPECT_EQ(Clicks(), (std::vector<std::string>{"@[Clicked 1]"}));

  // A button that is destroyed (a panel's buttons go with the panel) leaves no pointer
  // in the list for Enter to click.
  SceneWindow* gone = base->keyOperations[0].button;
  base->windows.btnList.remove(gone);
  delete gone;
  ASSERT_EQ(base->keyOperations[0].button, nullptr);
  base->keyOperationPos = 0;
  commands.clear();
  g_KeyTriggers[kKeyEnter] = 1;
  Frame();
  EXPECT_TRUE(Clicks().empty());
  g_KeyTriggers[kKeyTab] = 1;
  g_KeyTriggers[kKeyEnter] = 1;
  Frame();
  EXPECT_EQ(base->keyOperationPos, 1);
  EXPECT_EQ(Clicks(), (std::vector<std::string>{"@[Clicked 1]"}));
}

TEST_F(SceneInputTest, MessageSpeedsBecomeTheCharacterIntervalAndTheAutoWait) {
  // Before any settings are applied a scene turns its pages at the default auto speed.
  EXPECT_EQ(base->autoWait, 1750);
  SceneWindow* mes = AddWindow("MES", 0, 0, 230, 1100, 200);
  struct Case {
    float message, autoSpeed;
    float secondsPerChar;
    int autoWait;
  };
  const Case cases[] = {
      {0, 0, 0.1f, 3000}, {50, 50, 0.05f, 1750}, {100, 100, 0.0f, 500}, {120, 50, 0.0f, 1750}, {-30, 50, 0.1f, 1750},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    base->messageSpeed = c.message;
    base->autoSpeed = c.autoSpeed;
    base->ApplyMessageSpeed();
    EXPECT_FLOAT_EQ(mes->secondsPerChar, c.secondsPerChar);
    EXPECT_EQ(base->autoWait, c.autoWait);
  }
}

}  // namespace
