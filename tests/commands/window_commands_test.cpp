// The message-window commands on a scene without a device: set-up, colour, drawing
// group, binding, opening, text settings, the text target and the history flags.
#include "commands/window_commands.h"

#include <gtest/gtest.h>

#include <string>

#include "app/base_scene.h"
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
  C_WindowLayer* W(const char* type, int page = 0) { return FindWindow(scene, type, page); }

  C_BaseScene scene;
  C_EventMain engine;
  ScriptFlagsReader reader{engine.flags};
};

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

}  // namespace
