// The control commands through the dispatcher's rows, on a scene whose windows are the
// real control classes: the attribute defaults, the type field, the choices, the slider
// set-up and its positions, check buttons, the keyboard switches and the character wait.
#include "commands/control_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/flag_reader.h"
#include "core/globals.h"
#include "gfx2d/check_button_layer.h"
#include "gfx2d/sel_window_layer.h"
#include "gfx2d/slide_layer.h"
#include "scene/base_scene.h"
#include "script/control_functions.h"
#include "script/event_main.h"
#include "script/window_registry.h"
#include "support/control_windows.h"

namespace {

using testsupport::AddControl;

// Runs handlers straight from the command rows, with no script file in between. The scene is
// declared before the engine and so outlives it; TearDown still takes it out of the engine first.
class ControlCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine.SetScene(&scene);
  }
  void TearDown() override {
    engine.SetScene(nullptr);
  }
  // Splits the line, binds the handler named by its first piece and calls it with all the pieces.
  // An unknown name fails the test and returns false rather than calling an empty handler, so
  // false alone does not tell a refused command from an unbound one.
  bool Run(const std::string& line) {
    CommandTokens t = SplitCommandLine(line);
    if (t.empty()) return false;
    CommandContext context{&engine, &reader};
    CommandHandler h = BindCommandNamed(ControlCommandRows(), t[0], context);
    EXPECT_TRUE(h) << t[0];
    return h ? h(t) : false;
  }
  // Null when the page has no window or the window is of another class, so a caller must check it
  // before the first use.
  C_SlideLayer* Slider(int page) { return dynamic_cast<C_SlideLayer*>(FindWindow(scene.windows, "SLIDE", page)); }

  C_BaseScene scene;
  C_EventMain engine;
  // Reads the same flags that the commands write through the engine, so a result stored by one
  // line can be named as a variable in the next. It must stay below engine, whose member it is
  // built on.
  ScriptFlagsReader reader{engine.flags};
};

TEST_F(ControlCommandsTest, TheTypeFieldHoldsTheLongestTypeNames) {
  auto* check = AddControl<C_CheckButtonLayer>(scene.windows.checkList, "CHECK");
  // Starts at 1 so that the value read back below cannot be mistaken for an unset variable's 0.
  check->checked = 1;
  // Twelve characters fit the field; the check commands keep their type whole.
  EXPECT_TRUE(Run("@[WindowNotActive type=\"STATUS_CHECK\" page=\"0\"]"));
  EXPECT_TRUE(Run("@[SetSlideValue page=\"0\" value=\"3\"]"));
  EXPECT_FALSE(Run("@[WindowActive type=\"STATUS_CHECK_X\"]"));
  // The name comes from a variable; a '&' still in front is dropped.
  engine.flags.SetTempFlagStr("T_name", "&T_checked");
  EXPECT_TRUE(Run("@[GetCheckButtonChecked vovoder=\"$T_name\"]"));
  EXPECT_EQ(engine.flags.GetTempFlagNum("T_checked"), 1.0);
  struct Case {
    const char* value;
    uint8_t checked;
  } cases[] = {{"value=\"True\"", 1}, {"value=\"1\"", 0}, {"value=\"TRUE\"", 1}, {"", 0}};
  for (const Case& c : cases) {
    // Starting from the opposite value proves that the command wrote the result, even where no
    // value is given and 0 is expected. The word true counts in the letter cases tried, but "1"
    // does not.
    check->checked = 1 - c.checked;
    EXPECT_TRUE(Run(std::string("@[SetCheckButtonChecked page=\"0\" ") + c.value + "]"));
    EXPECT_EQ(check->checked, c.checked) << c.value;
  }
}

TEST_F(ControlCommandsTest, SelectAddIgnoresThePageAndCommitEmptiesTheChoices) {
  // Takes page 0, so that sel1 is page 1 and differs from the page named in the first SelectAdd.
  AddControl<C_SelWindowLayer>(scene.windows.selList, "SEL");
  auto* sel1 = AddControl<C_SelWindowLayer>(scene.windows.selList, "SEL");
  EXPECT_TRUE(Run("@[SelectAdd page=\"0\" text=\"A\" file=\"f.evt\" label=\"*a\"]"));
  EXPECT_TRUE(Run("@[CommitSelect page=\"1\"]"));
  // The choice was added with page 0 but lands here: choices gather in one list, and CommitSelect
  // decides which window gets them, each stored as file?label.
  EXPECT_EQ(sel1->eventStrings, std::vector<std::string>{"f.evt?*a"});
  EXPECT_TRUE(Run("@[SelectAdd text=\"B\" file=\"g.evt\" label=\"*b\"]"));
  EXPECT_TRUE(Run("@[SelectAdd text=\"C\" file=\"g.evt\" label=\"*c\"]"));
  EXPECT_TRUE(Run("@[CommitSelect page=\"1\"]"));
  EXPECT_EQ(sel1->eventStrings, (std::vector<std::string>{"g.evt?*b", "g.evt?*c"}));
  EXPECT_TRUE(Run("@[SelectActive page=\"1\"]"));
  EXPECT_EQ(scene.activeControl, 1);
  // Leaves one choice uncommitted, so that SelectClear has to empty both the gathered list and the
  // strings already in the window.
  EXPECT_TRUE(Run("@[SelectAdd text=\"D\" file=\"h\" label=\"*d\"]"));
  EXPECT_TRUE(Run("@[SelectClear page=\"1\"]"));
  EXPECT_TRUE(SelectChoices(engine).empty());
  EXPECT_TRUE(sel1->eventStrings.empty());
}

TEST_F(ControlCommandsTest, SlideDataReadsTheCommandsOrderAndItsPositionsAfterTheSize) {
  struct Case {
    const char* attributes;
    float knobW, knobH;
    int vertical;
    int minimum, maximum, value;
    // For left_mid 10 and width 40 the centre is 10 + 40 / 2 = 30, counted from the middle of the
    // screen. With left 0 and width 200 it is 100 less half the design width. The layout scale is
    // applied when comparing.
    float x;  // the track's centre
  } cases[] = {
      {"", 16, 32, 0, 0, 100, 50, 0},
      {"switch=\"20,40\" type=\"Horizontal\" min=\"1\" max=\"9\" init=\"4\"", 20, 40, 0, 1, 9, 4, 0},
      {"switch=\"20\" type=\"horizontal\"", 20, 0, 1, 0, 100, 50, 0},
      // The position is worked out with the final width, whatever the order.
      {"left=\"0\" width=\"200\" type=\"H\"", 16, 32, 0, 0, 100, 50, 100 - g_DesignWidth / 2.0f},
      {"left_mid=\"10\" width=\"40\" type=\"V\"", 16, 32, 1, 0, 100, 50, 30},
      {"min=\"5\" max=\"5\" init=\"9\"", 16, 32, 0, 5, 5, 5, 0},
  };
  // The same slider is set up again in each round, and what a line leaves out returns to its
  // default: the third case has the range 0 to 100 again after the second set 1 to 9. One number
  // in switch sets the knob's height to 0, not 32, and "horizontal" in lower case gives a vertical
  // slider.
  for (const Case& c : cases) {
    EXPECT_TRUE(Run(std::string("@[SetSlideData page=\"2\" ") + c.attributes + "]")) << c.attributes;
    // Naming page 2 makes the list long enough to hold pages 0 to 2; later rounds find the page
    // and add nothing.
    ASSERT_EQ(scene.windows.slideList.size(), 3u);
    C_SlideLayer* s = Slider(2);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->knobWidth, c.knobW) << c.attributes;
    EXPECT_EQ(s->knobHeight, c.knobH) << c.attributes;
    EXPECT_EQ(s->vertical, c.vertical) << c.attributes;
    EXPECT_EQ(s->minimum, c.minimum) << c.attributes;
    EXPECT_EQ(s->maximum, c.maximum) << c.attributes;
    EXPECT_EQ(s->value, c.value) << c.attributes;
    EXPECT_EQ(s->Front()->x, c.x * g_LayoutScale) << c.attributes;
  }
  // A range of one value: setting and reading it divide by nothing.
  EXPECT_TRUE(Run("@[SetSlideValue page=\"2\" value=\"-3\"]"));
  EXPECT_TRUE(Run("@[GetSlideValue page=\"2\" vovoder=\"T_v\"]"));
  EXPECT_EQ(engine.flags.GetTempFlagNum("T_v"), 5.0);
  EXPECT_TRUE(Run("@[SetSlideColor page=\"2\"]"));
  EXPECT_EQ(Slider(2)->trackActiveColour, 0xA0FFFFFFu);
  EXPECT_EQ(Slider(2)->knobColour, 0xFFFF0000u);
}

TEST_F(ControlCommandsTest, KeySwitchesAbsentAreOffAndTheCharacterWaitStopsTheRunner) {
  EXPECT_TRUE(Run("@[SetButtonKeyOperate tab=\"true\"]"));
  EXPECT_EQ(std::vector<int>(scene.keyOperationSwitches, scene.keyOperationSwitches + 4),
            (std::vector<int>{1, 0, 0, 0}));
  // Set beforehand so that the change to 0 made by WaitChara can be seen.
  engine.waits.keepRunning = 1;
  EXPECT_TRUE(Run("@[WaitChara]"));
  EXPECT_EQ(engine.waits.charaWait, 1);
  EXPECT_EQ(engine.waits.keepRunning, 0);
  // Missing windows: every command does nothing and succeeds.
  for (const char* line : {"@[SetButtonEvent file=\"f\" label=\"l\"]", "@[WindowActive]", "@[SelectNotActive]",
                           "@[SetSelButtonParts]", "@[SetSelButtonlayout]", "@[AddSelectButtonsItem text=\"t\"]",
                           "@[SetPopupTextSelButton text=\"t\"]", "@[SetPopupText text=\"t\"]",
                           "@[AddButtonKeyOperate]", "@[ClearButtonKeyOperate]", "@[CommitSelect]",
                           "@[SetCheckButtonChecked value=\"true\"]"})
    EXPECT_TRUE(Run(line)) << line;
}

TEST_F(ControlCommandsTest, TheModeTogglesSwitchTheirModeUnlessSkipHoldsThemOff) {
  struct Case {
    const char* line;
    // The state before the command; the two fields below hold what must remain afterwards. A held
    // skipLock makes both toggles do nothing, while skipMode blocks only ToggleAuto.
    uint8_t skipLock, skip, autoMode;
    uint8_t skipAfter, autoAfter;
  } cases[] = {
      {"@[ToggleSkip]", 0, 0, 0, 1, 0},
      {"@[ToggleSkip]", 0, 1, 0, 0, 0},
      {"@[ToggleSkip]", 1, 0, 0, 0, 0},  // Ctrl already skips
      {"@[ToggleSkip]", 0, 0, 1, 1, 1},  // auto is left to the skip's own wait
      {"@[ToggleAuto]", 0, 0, 0, 0, 1},
      {"@[ToggleAuto]", 0, 0, 1, 0, 0},
      {"@[ToggleAuto]", 0, 1, 0, 1, 0},  // skip on: auto stays off
      {"@[ToggleAuto]", 1, 0, 0, 0, 0},
      {"@[ToggleAuto type=\"BTN\" page=\"3\"]", 0, 0, 0, 0, 1},
  };
  for (const Case& c : cases) {
    scene.skipLock = c.skipLock;
    scene.skipMode = c.skip;
    scene.autoMode = c.autoMode;
    EXPECT_TRUE(Run(c.line)) << c.line;
    EXPECT_EQ(scene.skipMode, c.skipAfter) << c.line << " lock " << int(c.skipLock) << " skip " << int(c.skip);
    EXPECT_EQ(scene.autoMode, c.autoAfter) << c.line << " lock " << int(c.skipLock) << " auto " << int(c.autoMode);
  }
  // Without a scene the commands do nothing and succeed.
  engine.SetScene(nullptr);
  // The engine's scene and the current event scene are set separately, so both are cleared to
  // leave the commands with none.
  SetCurrentEventScene(nullptr);
  EXPECT_TRUE(Run("@[ToggleSkip]"));
  EXPECT_TRUE(Run("@[ToggleAuto]"));
}

}  // namespace
