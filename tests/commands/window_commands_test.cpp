// The message-window commands on a scene without a device: set-up, colour, drawing
// group, binding, showing and opening (one window or a range), text settings, the text
// target and its colour, the speaker name, kept messages, the scene's display flags, the
// history flags and the history view.
#include "commands/window_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/globals.h"

#include "scene/base_scene.h"
#include "commands/flag_reader.h"
#include "gfx2d/window_layer.h"
#include "script/event_main.h"
#include "script/window_registry.h"

namespace {

class WindowCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override { engine.SetScene(&scene); }
  void TearDown() override { engine.SetScene(nullptr); }

  bool Run(const std::string& line) {
    CommandTokens t = SplitCommandLine(line);
    if (t.empty()) return false;
    CommandHandler h = BindWindowCommand(t[0], reader, engine);
    EXPECT_TRUE(h) << t[0];
    return h ? h(t) : false;
  }
  C_WindowLayer* W(const char* type, int page = 0) { return FindWindow(scene.windows, type, page); }
  // Windows 0 .. count-1 of a list type, shown and opaque.
  void MakeShown(const char* type, int count) {
    for (int i = 0; i < count; ++i) {
      SetupWindow(scene.windows, type, i, "", 100, 50, 0, 0, false, true);
      W(type, i)->Show(0);
    }
  }
  // The front alphas of windows 0 .. count-1 once their fades of 0 ms have run.
  std::vector<uint32_t> Alphas(const char* type, int count) {
    std::vector<uint32_t> out;
    for (int i = 0; i < count; ++i) {
      W(type, i)->Update(0);
      out.push_back(W(type, i)->Front()->Alpha());
    }
    return out;
  }

  C_BaseScene scene;
  C_EventMain engine;
  ScriptFlagsReader reader{engine.flags};
};

TEST_F(WindowCommandsTest, EveryWindowCommandHasAHandler) {
  for (const char* name : {"HistorySetting", "DispHistory", "ToggleDispMessage", "AllDispClose", "DrawWindow",
                           "SetActiveTextColor", "SetWindow", "SetTextArea", "SetFont", "SetFontMargin",
                           "SetFontSpeed", "OpenAllWindow", "CloseAllWindow", "OpenWindow", "CloseWindow",
                           "ShowWindow", "DrawName", "BindWindow", "ResetBindWindow", "SetWindowColor",
                           "CaptureMessage", "ResumeMessage"})
    EXPECT_TRUE(BindWindowCommand(name, reader, engine)) << name;
  EXPECT_FALSE(BindWindowCommand("showwindow", reader, engine));
}

TEST_F(WindowCommandsTest, SetWindowColourAndDrawingGroup) {
  struct Case {
    const char* line;
    const char* type;
    uint32_t colour;  // the front page's colour once any fade has run
    uint8_t upper;
  } cases[] = {
      {"@[SetWindow type=\"PLN\" page=\"0\"]", "PLN", 0x00FFFFFFu, 1},
      {"@[SetWindow type=\"PLN\" page=\"0\" Upper=\"TRUE\"]", "PLN", 0x00FFFFFFu, 1},
      {"@[SetWindow type=\"PLN\" page=\"0\" Upper=\"True\"]", "PLN", 0x00FFFFFFu, 0},
      // The alpha wins over the colour: white at half alpha.
      {"@[SetWindow type=\"MES\" colorA=\"50\" color=\"FFFF0000\"]", "MES", 0x7FFFFFFFu, 0},
      {"@[SetWindow type=\"MES\" color=\"80FF0000\"]", "MES", 0x80FF0000u, 0},
      // Beyond 100 percent the window is opaque; the alpha never wraps round.
      {"@[SetWindow type=\"MES\" colorA=\"150\"]", "MES", 0xFFFFFFFFu, 0},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(Run(c.line)) << c.line;
    C_WindowLayer* w = W(c.type);
    ASSERT_NE(w, nullptr) << c.line;
    w->Update(0);  // a fade of 0 ms ends at the next update
    EXPECT_EQ(w->Front()->colour, c.colour) << c.line;
    EXPECT_EQ(w->upper, c.upper) << c.line;
  }
}

TEST_F(WindowCommandsTest, SetWindowFlagsParentAndRefusals) {
  EXPECT_TRUE(Run("@[SetWindow type=\"MES\" page=\"0\" width=\"400\" height=\"100\" draggable=\"TRUE\"]"));
  C_WindowLayer* mes = W("MES");
  ASSERT_NE(mes, nullptr);
  EXPECT_EQ(mes->kind, kWindowMessage);
  EXPECT_EQ(mes->draggable, 0);     // only "true" counts
  EXPECT_EQ(mes->mouseEnabled, 1);  // clickable by default
  EXPECT_TRUE(Run("@[SetWindow type=\"PLN\" page=\"0\" parent_type=\"MES\" clickable=\"false\"]"));
  C_WindowLayer* pln = W("PLN");
  EXPECT_EQ(pln->parent, mes);
  ASSERT_EQ(mes->children.size(), 1u);
  EXPECT_EQ(pln->mouseEnabled, 0);
  // An absent parent still creates the window.
  EXPECT_TRUE(Run("@[SetWindow type=\"BTN\" page=\"0\" parent_type=\"SEL\"]"));
  EXPECT_NE(W("BTN"), nullptr);
  EXPECT_EQ(W("BTN")->parent, nullptr);
  // A type too long for its field is refused, never cut into another name.
  EXPECT_FALSE(Run("@[SetWindow type=\"STATUS_CHECKS\" page=\"0\"]"));
  EXPECT_TRUE(Run("@[SetWindow type=\"STATUS_CHECK\" page=\"0\"]"));
  EXPECT_NE(W("STATUS_CHECK"), nullptr);
}

TEST_F(WindowCommandsTest, SetWindowEdgesOfABoundWindowCountFromItsParent) {
  // A parent 400 x 200 design pixels large, away from the screen centre.
  Run("@[SetWindow type=\"PLN\" page=\"0\" width=\"400\" height=\"200\" pos_x=\"100\" pos_y=\"50\"]");
  struct Case {
    const char* attributes;
    float x, y;  // the child's offset from the centre of its base area
  } cases[] = {
      {"parent_type=\"PLN\" left=\"0\" top=\"0\"", -150, -75},   // at the parent's top left corner
      {"parent_type=\"PLN\" right=\"10\" bottom=\"5\"", 140, 70},
      {"parent_type=\"PLN\" pos_x=\"7\" pos_y=\"-3\"", 7, -3},  // no edge: the position stays
      // Without an existing parent the design screen is the base.
      {"parent_type=\"BTN\" left=\"0\" top=\"0\"", -590, -335},
      {"left=\"0\" top=\"0\"", -590, -335},
  };
  for (const Case& c : cases) {
    std::string line = std::string("@[SetWindow type=\"PLN\" page=\"1\" width=\"100\" height=\"50\" ") +
                       c.attributes + "]";
    EXPECT_TRUE(Run(line)) << line;
    C_WindowLayer* w = W("PLN", 1);
    EXPECT_FLOAT_EQ(w->parentOffsetX, c.x * g_LayoutScale) << line;
    EXPECT_FLOAT_EQ(w->parentOffsetY, c.y * g_LayoutScale) << line;
  }
}

TEST_F(WindowCommandsTest, SetWindowRebindsAWindowItDoesNotSetUpAgain) {
  // The history window is set up once; a later SetWindow only binds and colours it.
  C_BaseScene* s = new C_BaseScene;
  engine.SetScene(s);
  Run("@[SetWindow type=\"HIST\"]");
  C_WindowLayer* hist = FindWindow(s->windows, "HIST", 0);
  C_WindowLayer* first = FindWindow(s->windows, "D_BTN", 0);
  C_WindowLayer* second = FindWindow(s->windows, "D_BTN", 1);
  Run("@[SetWindow type=\"HIST\" parent_type=\"D_BTN\" parent_page=\"0\"]");
  Run("@[SetWindow type=\"HIST\" parent_type=\"D_BTN\" parent_page=\"1\"]");
  EXPECT_EQ(hist->parent, second);
  EXPECT_EQ(second->children, (std::vector<C_WindowLayer*>{hist}));
  // The former parent no longer lists it: closing that one leaves the window alone, and
  // the scene's end (which deletes the history window before the dialog's buttons)
  // finds no window that is gone in any list.
  EXPECT_TRUE(first->children.empty());
  engine.SetScene(&scene);
  delete s;
}

TEST_F(WindowCommandsTest, OpenCloseAndTextSettings) {
  Run("@[SetWindow type=\"MES\" page=\"0\"]");
  Run("@[SetWindow type=\"PLN\" page=\"0\" parent_type=\"MES\"]");
  C_WindowLayer* mes = W("MES");
  C_WindowLayer* pln = W("PLN");
  mes->shown = pln->shown = 0;
  EXPECT_TRUE(Run("@[OpenWindow type=\"MES\" page=\"0\"]"));
  EXPECT_EQ(mes->shown, 1);
  EXPECT_EQ(pln->shown, 1);  // bound children follow
  EXPECT_EQ(mes->Front()->colour >> 24, 0xFFu);
  EXPECT_TRUE(Run("@[SetFontSpeed speed=\"20\"]"));
  EXPECT_FLOAT_EQ(mes->secondsPerChar, 0.02f);
  EXPECT_TRUE(Run("@[SetFontMargin type=\"MES\" marginW=\"5\" marginH=\"7\"]"));
  EXPECT_EQ(mes->charSpacing, 5);
  EXPECT_EQ(mes->lineSpacing, 7);
  EXPECT_TRUE(Run("@[SetTextArea left=\"10\" top=\"20\" right=\"110\" bottom=\"70\"]"));
  float area[4];
  mes->GetTextArea(area);
  EXPECT_FLOAT_EQ(area[0], 10);
  EXPECT_FLOAT_EQ(area[3], 70);
  // A window that does not exist is left alone.
  EXPECT_TRUE(Run("@[SetFontSpeed type=\"MES\" page=\"4\" speed=\"90\"]"));
  EXPECT_FLOAT_EQ(mes->secondsPerChar, 0.02f);
}

TEST_F(WindowCommandsTest, TextTargetAndHistoryFlags) {
  Run("@[SetWindow type=\"MES\" page=\"0\"]");
  Run("@[SetWindow type=\"MES\" page=\"1\"]");
  EXPECT_TRUE(Run("@[DrawWindow type=\"MES\" page=\"1\"]"));
  EXPECT_EQ(engine.textTargetType, "MES");
  EXPECT_EQ(engine.textTargetPage, 1);
  EXPECT_EQ(W("MES", 0)->isCurrentWindow, 0);
  EXPECT_EQ(W("MES", 1)->isCurrentWindow, 1);

  struct Case {
    const char* line;
    bool add;
  } cases[] = {
      {"@[HistorySetting add=\"True\"]", true},
      {"@[HistorySetting lock=\"true\"]", true},  // an absent add stays
      {"@[HistorySetting add=\"yes\"]", false},
      {"@[HistorySetting add=\"TRUE\"]", true},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(Run(c.line));
    EXPECT_EQ(engine.history.add, c.add) << c.line;
  }
  EXPECT_EQ(engine.historyLock, 1);
}

TEST_F(WindowCommandsTest, WindowColourAndVisibility) {
  Run("@[SetWindow type=\"MES\" page=\"0\"]");
  Run("@[SetWindow type=\"PLN\" page=\"0\" parent_type=\"MES\"]");
  C_WindowLayer* mes = W("MES");
  C_WindowLayer* pln = W("PLN");
  // The colour's alpha is dropped: the window opens with OpenWindow.
  EXPECT_TRUE(Run("@[SetWindowColor color=\"FF102030\"]"));
  EXPECT_EQ(mes->Front()->colour, 0x00102030u);
  EXPECT_TRUE(Run("@[SetWindowColor]"));
  EXPECT_EQ(mes->Front()->colour, 0x00FFFFFFu);

  struct Case {
    const char* line;
    uint8_t shown;
  } cases[] = {
      {"@[ShowWindow visible=\"True\"]", 0},  // only exactly "true" shows
      {"@[ShowWindow visible=\"true\"]", 1},
      {"@[ShowWindow visible=\"TRUE\"]", 0},
      {"@[ShowWindow]", 1},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(Run(c.line));
    EXPECT_EQ(mes->shown, c.shown) << c.line;
    EXPECT_EQ(pln->shown, c.shown) << c.line;  // the bound child follows
  }
}

TEST_F(WindowCommandsTest, OpenAndCloseARangeOfWindows) {
  struct Case {
    const char* line;
    bool ok;
    std::vector<uint32_t> alphas;  // of buttons 0 .. 4 afterwards, all shown before
  } cases[] = {
      {"@[CloseAllWindow type=\"BTN\" low_page=\"2\"]", true, {255, 255, 0, 0, 0}},
      {"@[CloseAllWindow type=\"BTN\" low_page=\"3\" high_page=\"1\"]", false, {255, 255, 255, 255, 255}},
      {"@[CloseAllWindow type=\"BTN\" high_page=\"1\"]", true, {0, 0, 255, 255, 255}},
      {"@[CloseAllWindow type=\"BTN\" low_page=\"1\" high_page=\"1\"]", true, {255, 0, 255, 255, 255}},
      {"@[CloseAllWindow type=\"BTN\" low_page=\"3\" high_page=\"99\"]", true, {255, 255, 255, 0, 0}},
      {"@[CloseAllWindow type=\"BTN\"]", true, {0, 0, 0, 0, 0}},
      {"@[CloseAllWindow type=\"MES\"]", true, {255, 255, 255, 255, 255}},  // another type
      {"@[CloseAllWindow type=\"SELBTN\"]", true, {255, 255, 255, 255, 255}},
  };
  for (const Case& c : cases) {
    MakeShown("BTN", 5);
    EXPECT_EQ(Run(c.line), c.ok) << c.line;
    EXPECT_EQ(Alphas("BTN", 5), c.alphas) << c.line;
  }

  // Opening: the range shows, a bound child does not come with it.
  SetupWindow(scene.windows, "PLN", 0, "", 100, 50, 0, 0, false, true);
  for (int i = 0; i < 5; ++i) W("BTN", i)->Hide(0);
  Alphas("BTN", 5);
  C_WindowLayer::BindToParent(W("PLN"), W("BTN", 1));
  W("PLN")->shown = 0;
  EXPECT_TRUE(Run("@[OpenAllWindow type=\"BTN\" low_page=\"1\" high_page=\"2\"]"));
  EXPECT_EQ(Alphas("BTN", 5), (std::vector<uint32_t>{0, 255, 255, 0, 0}));
  EXPECT_EQ(W("PLN")->shown, 0);
  EXPECT_FALSE(Run("@[OpenAllWindow type=\"BTN\" low_page=\"2\" high_page=\"0\"]"));

  // The panel and the dialog ignore the range.
  EXPECT_TRUE(Run("@[OpenAllWindow type=\"MULTI\" low_page=\"7\"]"));
  EXPECT_TRUE(Run("@[OpenAllWindow type=\"DIALOG\"]"));
  EXPECT_EQ(scene.windows.firstPanel->shown, 1);
  EXPECT_EQ(scene.windows.dialog->shown, 1);
  EXPECT_EQ(scene.windows.secondPanel->shown, 0);
  EXPECT_TRUE(Run("@[CloseAllWindow type=\"DIALOG\"]"));
  scene.windows.dialog->Update(0);
  EXPECT_EQ(scene.windows.dialog->Front()->Alpha(), 0u);
}

TEST_F(WindowCommandsTest, BindAndResetBind) {
  Run("@[SetWindow type=\"MES\" page=\"0\"]");
  Run("@[SetWindow type=\"PLN\" page=\"1\"]");
  C_WindowLayer* mes = W("MES");
  C_WindowLayer* pln = W("PLN", 1);
  // The parent defaults to message window 0; binding twice lists the child twice.
  EXPECT_TRUE(Run("@[BindWindow type=\"PLN\" page=\"1\"]"));
  EXPECT_TRUE(Run("@[BindWindow type=\"PLN\" page=\"1\" parent_type=\"MES\" parent_page=\"0\"]"));
  EXPECT_EQ(pln->parent, mes);
  EXPECT_EQ(mes->children, (std::vector<C_WindowLayer*>{pln, pln}));
  // A parent that does not exist changes nothing.
  EXPECT_TRUE(Run("@[ResetBindWindow type=\"PLN\" page=\"1\" parent_type=\"SEL\"]"));
  EXPECT_EQ(pln->parent, mes);
  EXPECT_TRUE(Run("@[ResetBindWindow type=\"PLN\" page=\"1\"]"));
  EXPECT_EQ(pln->parent, nullptr);
  EXPECT_TRUE(mes->children.empty());
  // A parent type too long for its field is refused.
  EXPECT_FALSE(Run("@[BindWindow type=\"PLN\" page=\"1\" parent_type=\"STATUS_CHECKS\"]"));
}

TEST_F(WindowCommandsTest, ActiveTextColourFollowsTheTextTarget) {
  Run("@[SetWindow type=\"MES\" page=\"0\"]");
  Run("@[SetWindow type=\"MES\" page=\"1\"]");
  Run("@[DrawWindow type=\"MES\" page=\"1\"]");
  EXPECT_TRUE(Run("@[SetActiveTextColor color=\"80112233\"]"));
  EXPECT_EQ(W("MES", 1)->textColour, 0x80112233u);  // alpha included
  EXPECT_EQ(W("MES", 0)->textColour, 0xFFFFFFFFu);
  // Only "color" is read: a type names no other window.
  EXPECT_TRUE(Run("@[SetActiveTextColor type=\"MES\" page=\"0\"]"));
  EXPECT_EQ(W("MES", 1)->textColour, 0xFFFFFFFFu);
  EXPECT_EQ(W("MES", 0)->textColour, 0xFFFFFFFFu);
}

#define ME "\x83\x81"        // a character whose second byte is the first of "（"
#define PAREN "\x81\x69"     // "（"
#define TARO "\x91\xbe\x98\x59"

TEST_F(WindowCommandsTest, SpeakerNameIsCutBeforeTheFullWidthBracket) {
  Run("@[SetWindow type=\"MES\" page=\"0\"]");
  Run("@[SetWindow type=\"MES\" page=\"1\"]");
  engine.SetFlagNum("T_NameWinNo", 1);
  struct Case {
    std::string name, shown;
  } cases[] = {
      {TARO PAREN "\x82\xbd\x82\xeb\x82\xa4" "\x81\x6a", TARO},
      {TARO, TARO},
      {PAREN "x", ""},
      {"Taro(x)", "Taro(x)"},  // a half-width bracket stays
      {ME "ia", ME "ia"},      // bytes 0x81 0x69 across two characters are no bracket
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(Run("@[DrawName name=\"" + c.name + "\"]")) << c.name;
    EXPECT_EQ(W("MES", 1)->text, c.shown) << c.name;
  }
  EXPECT_EQ(W("MES", 0)->text, "");
  // The page is the variable's value truncated; one beyond any window writes nothing.
  engine.SetFlagNum("T_NameWinNo", 0.9);
  Run("@[DrawName name=\"Hana\"]");
  EXPECT_EQ(W("MES", 0)->text, "Hana");
  engine.SetFlagNum("T_NameWinNo", 1e300);
  EXPECT_TRUE(Run("@[DrawName name=\"Ken\"]"));
  EXPECT_EQ(W("MES", 0)->text, "Hana");
  EXPECT_FALSE(Run("@[DrawName name=\"" + std::string(256, 'n') + "\"]"));
}

TEST_F(WindowCommandsTest, CapturedMessagesComeBack) {
  Run("@[SetWindow type=\"MES\" page=\"0\"]");
  C_WindowLayer* first = W("MES", 0);
  first->SetText("one", 4);
  // A missing window keeps an empty text.
  engine.savedMessages[1] = "stale";
  EXPECT_TRUE(Run("@[CaptureMessage]"));
  EXPECT_EQ(engine.savedMessages[0], "one");
  EXPECT_EQ(engine.savedMessages[1], "");

  Run("@[SetWindow type=\"MES\" page=\"1\"]");
  W("MES", 1)->SetText("two", 4);
  EXPECT_TRUE(Run("@[CaptureMessage]"));
  first->SetText("menu", 5);
  W("MES", 1)->SetText("", 1);
  EXPECT_TRUE(Run("@[ResumeMessage]"));
  EXPECT_EQ(first->text, "one");
  EXPECT_EQ(W("MES", 1)->text, "two");
}

TEST_F(WindowCommandsTest, SceneDisplayCommands) {
  MakeShown("MES", 1);
  EXPECT_TRUE(Run("@[ToggleDispMessage]"));
  EXPECT_EQ(scene.messageShown, 0);
  EXPECT_TRUE(Run("@[ToggleDispMessage]"));
  EXPECT_EQ(scene.messageShown, 1);
  EXPECT_TRUE(Run("@[AllDispClose]"));
  EXPECT_EQ(W("MES")->Front()->motion.fadeRunning, 1);  // fading out
}

class HistoryViewTest : public WindowCommandsTest {
 protected:
  void SetUp() override {
    WindowCommandsTest::SetUp();
    savedNow_ = g_NowMs;
    // The history window reads the running engine's history, as in the game.
    savedEngine_ = g_EventMain;
    g_EventMain = &engine;
    SetupWindow(scene.windows, "HIST", 0, "", -1, -1, 0, 0, false, true);
    for (const char* t : {"a", "b", "c"}) engine.history.texts.push_back(t);
  }
  void TearDown() override {
    g_NowMs = savedNow_;
    g_EventMain = savedEngine_;
    WindowCommandsTest::TearDown();
  }
  // Lets the history window's fade run to its end (its first step takes the start time).
  void FadeDone() {
    scene.windows.history->Update(0);
    g_NowMs += 1000;
    scene.windows.history->Update(0);
  }

 private:
  uint32_t savedNow_ = 0;
  C_EventMain* savedEngine_ = nullptr;
};

TEST_F(HistoryViewTest, OpensOnlyWithoutARunningScriptAndWhenClosed) {
  struct Case {
    int state;
    bool alreadyOpen;
    bool opens;
  } cases[] = {{0, false, true}, {3, false, true}, {2, false, false}, {1, false, false}, {0, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    scene.windows.history->opened = c.alreadyOpen ? 1 : 0;
    scene.windows.history->shown = 0;
    scene.eventFields.eventState = c.state;
    scene.eventFields.prevEventState = 9;
    EXPECT_TRUE(Run("@[DispHistory]"));
    EXPECT_EQ(scene.eventFields.eventState, c.opens ? 1 : c.state);
    EXPECT_EQ(scene.eventFields.prevEventState, c.opens ? c.state : 9);
    EXPECT_EQ(scene.windows.history->shown, c.opens ? 1 : 0);
  }
}

TEST_F(HistoryViewTest, OpenShowsTheNewestEntryAndCloseRestoresTheState) {
  scene.windows.history->rows[3]->SetText("old", 0);
  scene.eventFields.eventState = 3;
  EXPECT_EQ(engine.OpenHistory(), 0);
  EXPECT_EQ(scene.windows.history->scrollPos, 2);
  EXPECT_EQ(scene.windows.history->rows[0]->text, "c");
  EXPECT_EQ(scene.windows.history->rows[1]->text, "");
  EXPECT_EQ(scene.windows.history->rows[3]->text, "");
  // Still fading in: not open yet, so a close does nothing.
  EXPECT_EQ(engine.CloseHistory(), 0);
  EXPECT_EQ(scene.eventFields.eventState, 1);
  FadeDone();
  EXPECT_EQ(scene.windows.history->opened, 1);
  EXPECT_EQ(engine.OpenHistory(), 0);  // open already: nothing
  EXPECT_EQ(scene.eventFields.prevEventState, 3);

  EXPECT_EQ(engine.CloseHistory(), 0);
  EXPECT_EQ(scene.eventFields.eventState, 3);
  EXPECT_EQ(scene.windows.history->opened, 0);
  FadeDone();
  EXPECT_EQ(scene.windows.history->Front()->Alpha(), 0u);
  EXPECT_EQ(scene.windows.history->opened, 0);  // faded out, not open again
  EXPECT_EQ(engine.CloseHistory(), 0);
  EXPECT_EQ(scene.eventFields.eventState, 3);

  // Rows from an older position, and a position past the newest takes the newest.
  struct Case {
    int pos;
    const char* rows[4];
  } cases[] = {{0, {"a", "b", "c", ""}}, {1, {"b", "c", "", ""}}, {7, {"c", "", "", ""}}};
  for (const Case& c : cases) {
    scene.windows.history->scrollPos = c.pos;
    scene.windows.history->FillRows();
    for (int i = 0; i < 4; ++i) EXPECT_EQ(scene.windows.history->rows[i]->text, c.rows[i]) << c.pos << " row " << i;
  }
}

TEST_F(HistoryViewTest, WithoutAHistoryWindowNothingOpens) {
  C_BaseScene bare;
  engine.SetScene(&bare);
  EXPECT_EQ(engine.OpenHistory(), 0);
  EXPECT_EQ(bare.eventFields.eventState, 0);
  engine.SetScene(&scene);
}

}  // namespace
