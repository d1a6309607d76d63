// The control script functions on a scene whose windows are the real control classes:
// the argument styles, missing windows, activation and the active selection, button
// events, the keyboard-operation list, the choices, check buttons, sliders and the text
// settings of a window.
#include <gtest/gtest.h>
#include <lua.hpp>

#include <string>
#include <vector>

#include "core/lua_state.h"
#include "gfx2d/button_layer.h"
#include "gfx2d/check_button_layer.h"
#include "gfx2d/sel_buttons_layer.h"
#include "gfx2d/sel_window_layer.h"
#include "gfx2d/slide_layer.h"
#include "scene/base_scene.h"
#include "script/control_functions.h"
#include "script/event_main.h"
#include "script/script_functions.h"
#include "script/window_registry.h"
#include "support/control_windows.h"

namespace {

using testsupport::AddControl;

// Sends short Lua chunks to the script functions and then reads the control objects themselves to
// see what changed. A test puts controls into the scene's window lists, runs calls through Lua(),
// and looks the windows up again with W() or through the pointers it kept. The calls are given no
// engine or scene; these are offered through g_EventMain, which must be set, with the scene
// attached, before the first chunk runs. Most tables run their rows on one scene, so a row starts
// from the state the row before it left.
class ControlFunctionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    L = NewScriptLuaState();
    // A fatal failure in SetUp makes gtest skip the test body, so no chunk is run on a null state.
    ASSERT_NE(L, nullptr);
    RegisterScriptFunctions(L);
    g_EventMain = &engine;
    engine.SetScene(&scene);
  }
  void TearDown() override {
    // The links are cut before the members go. Members are destroyed in reverse order, scene
    // before engine, so an engine still attached would hold a pointer to a dead scene for a
    // moment.
    engine.SetScene(nullptr);
    g_EventMain = nullptr;
    lua_close(L);
  }
  // Runs the text as a chunk: its first result as text ("nil" for none), or "error: ...".
  std::string Lua(const std::string& text) {
    // Loading and running both leave exactly one message on the stack when they fail, so one
    // branch serves both. On success lua_pcall is asked for one result and fills it with nil if
    // the chunk returns nothing, so there is one value to pop in either case.
    if (luaL_loadbuffer(L, text.data(), text.size(), "=test") != 0 || lua_pcall(L, 0, 1, 0) != 0) {
      // The text is copied before the pop, because Lua owns the characters and may free them once
      // the value is off the stack.
      std::string e = std::string("error: ") + lua_tostring(L, -1);
      lua_pop(L, 1);
      return e;
    }
    // lua_tostring gives a null pointer for nil, which must not reach std::string, hence the test
    // first. A number is turned into text, so a returned 0 compares equal to "0".
    std::string r = lua_isnil(L, -1) ? "nil" : lua_tostring(L, -1);
    lua_pop(L, 1);
    return r;
  }
  C_WindowLayer* W(const char* type, int page = 0) { return FindWindow(scene.windows, type, page); }

  lua_State* L = nullptr;
  C_EventMain engine;
  C_BaseScene scene;
};

TEST_F(ControlFunctionsTest, EveryFunctionIsAGlobalAndAMissingWindowDoesNothing) {
  // An empty scene: each call is harmless and returns what its table says.
  struct Case {
    const char* call;
    // The text as Lua() gives it: "nil" covers a function that returns nothing as well as one that
    // returns nil.
    const char* result;
  } cases[] = {
      {"return ScShowWindow('BTN', 0, 1)", "0"},
      {"return ScOpenWindow('BTN', 0, 100)", "0"},
      {"return ScCloseWindow('BTN', 0, 100)", "0"},
      {"return ScWindowActive('SEL', 0)", "0"},
      {"return ScWindowNotActive('BTN', 0)", "0"},
      {"return ScSelectActive('SELBTN', 0)", "0"},
      {"return ScSelectNotActive('SEL', 0)", "0"},
      {"return ScSetUVWindow('PLN', 0, 0, 0, 1, 1)", "0"},
      {"return ScSetPopupText('BTN', 0, 'x')", "0"},
      {"return ScBindWindow('BTN', 0, 'MES', 0)", "0"},
      {"return ScResetBindWindow('BTN', 0, 'MES', 0)", "0"},
      {"return ScAddClickCommand('BTN', 0, '@[Wait]')", "0"},
      {"return ScSetPickupData('BTN', 0, 'a', 'b', 3)", "0"},
      {"return ScSetButtonEvent('BTN', 0, 'f', 'l', '', '', 0)", "0"},
      {"return ScAddTabStopButton('BTN', 0)", "0"},
      {"return ScClearTabStopButton()", "0"},
      {"return ScSetTabStopButtonKey(1, 1, 1, 1)", "0"},
      {"return ScAddSelect('list', 'text', 'f', 'l')", "0"},
      {"return ScCommitSelect(0)", "0"},
      {"return ScClearSelect(0)", "0"},
      {"return ScAddSelectButtonsItem(0, 't', 'f', 'l')", "0"},
      {"return ScSetSelectButtonLayout(0, 2, 2, 1, 3, 2, 2)", "0"},
      {"return ScSetSelectButtonParts(0, 'p.png', 10, 10)", "0"},
      {"return ScSetPopupTextSelButton(0, 0, 't')", "0"},
      {"return ScGetSelectButtonLastNo(0)", "-1"},
      {"return ScSetCheckButtonChecked('CHECK', 0, 'true')", "nil"},
      {"return ScGetCheckButtonChecked('CHECK', 0, 'T_c')", "nil"},
      {"return ScSetTextAreaWindow('MES', 0, 1, 2, 3, 4)", "0"},
      {"return ScSetFontWindow('MES', 0, 0, 20, 'face', 400)", "0"},
      {"return ScSetFontMargin('MES', 0, 2, 2)", "0"},
      {"return ScSetFontSpeedWindow('MES', 0, 0.1)", "0"},
  };
  // Calling a name that is not registered would give an "error: ..." text here, so the comparison
  // also proves that the names in the table are globals.
  for (const Case& c : cases) EXPECT_EQ(Lua(c.call), c.result) << c.call;
  // Existence is tested instead of the value, because a flag that was never set reads 0 and would
  // look like an unchecked button.
  EXPECT_FALSE(engine.flags.IsFlagExist("T_c"));
}

TEST_F(ControlFunctionsTest, ArgumentsCountFromTheLastOrFromTheFirst) {
  // Controls of one type are numbered in the order they are added, so these two are pages 0 and 1.
  AddControl<C_ButtonLayer>(scene.windows.btnList, "BTN");
  AddControl<C_ButtonLayer>(scene.windows.btnList, "BTN");
  struct Case {
    const char* call;
    const char* popup0;  // what the pop-up texts of buttons 0 and 1 then are
    const char* popup1;
  } cases[] = {
      // From the last: surplus leading arguments are ignored.
      {"ScAddClickCommand('x', 'y', 'BTN', 1, '@[Wait]') ScShowWindow('x', 'BTN', 1, 0)", "", ""},
      // From the first: surplus trailing arguments are ignored.
      {"ScSetPopupText('BTN', 1, 'one', 'extra')", "", "one"},
      {"ScSetPopupText('BTN', 0, 'zero')", "zero", "one"},
      // A type longer than seven characters names no window.
      {"ScSetPopupText('BTN_LONG', 0, 'long')", "zero", "one"},
  };
  // The rows build on each other: "one", set on page 1 by the second row, is still expected in the
  // last two, which shows that neither page 0 nor the overlong type touched it.
  for (const Case& c : cases) {
    // The chunks have no return statement, so "nil" only says that they ran without an error; the
    // window fields below show the effect.
    EXPECT_EQ(Lua(c.call), "nil") << c.call;
    EXPECT_EQ(W("BTN", 0)->popupText, c.popup0) << c.call;
    EXPECT_EQ(W("BTN", 1)->popupText, c.popup1) << c.call;
  }
  // Both calls of the first row found button 1 behind their surplus arguments: the command was
  // stored there and the final 0 hid the window.
  EXPECT_EQ(W("BTN", 1)->clickCommands, std::vector<std::string>{"@[Wait]"});
  EXPECT_EQ(W("BTN", 1)->shown, 0);
  // Too few arguments are a Lua error, unlike a missing window, which is passed over quietly.
  // Searching with rfind from position 0 can match only at the start, so this checks the prefix
  // and leaves the wording of the message open.
  for (const char* bad : {"return ScShowWindow(0, 1)", "return ScSetPopupText('BTN')",
                          "return ScSetSlideData(0, 100, 32, 0, 0)", "return ScAddSelect('t', 'f', 'l')"})
    EXPECT_EQ(Lua(bad).rfind("error:", 0), 0u) << bad;
}

TEST_F(ControlFunctionsTest, ActivationSetsAndClearsTheActiveSelection) {
  AddControl<C_SelWindowLayer>(scene.windows.selList, "SEL");
  AddControl<C_SelWindowLayer>(scene.windows.selList, "SEL");
  AddControl<C_SelButtonsLayer>(scene.windows.selBtnList, "SELBTN");
  AddControl<C_ButtonLayer>(scene.windows.btnList, "BTN");
  struct Case {
    const char* call;
    // The expected scene.activeControl: the plain page for SEL, 0x10000 for page 0 of SELBTN, and
    // -1 when no selection is active. The offset keeps page 0 of the two types apart.
    int active;
  } cases[] = {
      {"ScSelectActive('SEL', 1)", 1},
      {"ScWindowNotActive('BTN', 0)", 1},  // a button is no selection
      {"ScWindowNotActive('SEL', 0)", 1},  // another page
      {"ScWindowNotActive('SEL', 1)", -1},
      {"ScWindowActive('SELBTN', 0)", 0x10000},
      {"ScSelectNotActive('SEL', 0)", 0x10000},
      {"ScSelectNotActive('SELBTN', 0)", -1},
      {"ScWindowActive('BTN', 0)", -1},
  };
  // Deactivation clears the value only when it names the same type and page. With 0x10000 active,
  // ScSelectNotActive('SEL', 0) changes nothing although both are page 0; comparing the page alone
  // would clear it.
  for (const Case& c : cases) {
    Lua(c.call);
    EXPECT_EQ(scene.activeControl, c.active) << c.call;
  }
  // The second row disabled this button and the last one enabled it again, so activation works on
  // a plain button even though it leaves activeControl alone.
  EXPECT_EQ(W("BTN")->enabled, 1);
  EXPECT_EQ(W("SEL", 1)->enabled, 0);
  // Both modes are switched on first, so the zeros below can only come from making a selection
  // active.
  scene.skipMode = scene.autoMode = 1;
  Lua("ScSelectActive('SEL', 0)");
  EXPECT_EQ(scene.skipMode, 0);
  EXPECT_EQ(scene.autoMode, 0);
}

TEST_F(ControlFunctionsTest, ButtonEventsGoToButtonsAndCheckButtonsOnly) {
  auto* button = AddControl<C_ButtonLayer>(scene.windows.btnList, "BTN");
  auto* check = AddControl<C_CheckButtonLayer>(scene.windows.checkList, "CHECK");
  struct Case {
    const char* call;
    // The window to inspect after the call, which need not be the one the call names: in the last
    // two rows the check button is only a witness.
    C_WindowLayer* window;
    // A target is stored as "file?label". The second row sets the same button again and still
    // expects a single entry, so the call replaces the list and does not append to it.
    std::vector<std::string> events;
    // Built the same way from the second file and label. An empty file with '*hover' gives
    // "?*hover", while two empty parts give an empty text and not a lone "?".
    const char* hover;
    // Chosen by the last argument: 0 jumps to the event, 1 calls it.
    ClickOperation operation;
  } cases[] = {
      {"ScSetButtonEvent('BTN', 0, 'a.evt', '*go', '', '', 0)", button, {"a.evt?*go"}, "", &SceneJumpEvent},
      {"ScSetButtonEvent('BTN', 0, 'a.evt', '*go', '', '*hover', 1)", button, {"a.evt?*go"}, "?*hover", &SceneCallEvent},
      {"ScSetButtonEvent('CHECK', 0, 'c.evt', '*c', 'm.evt', '*m', 0)", check, {"c.evt?*c"}, "m.evt?*m", &SceneJumpEvent},
      // Not a type that carries events: the check button keeps what it had.
      {"ScSetButtonEvent('STATUS_BTN', 0, 'x', 'y', '', '', 1)", check, {"c.evt?*c"}, "m.evt?*m", &SceneJumpEvent},
      {"ScSetButtonEvent('PLN', 0, 'x', 'y', '', '', 1)", check, {"c.evt?*c"}, "m.evt?*m", &SceneJumpEvent},
  };
  for (const Case& c : cases) {
    Lua(c.call);
    EXPECT_EQ(c.window->eventStrings, c.events) << c.call;
    EXPECT_EQ(c.window->ownEvent, c.hover) << c.call;
    EXPECT_EQ(c.window->clickCallback.operation, c.operation) << c.call;
    EXPECT_EQ(c.window->owner, &scene) << c.call;
  }
}

TEST_F(ControlFunctionsTest, OnlyButtonsJoinTheKeyboardOperation) {
  AddControl<C_ButtonLayer>(scene.windows.btnList, "BTN");
  AddControl<C_ButtonLayer>(scene.windows.btnList, "BTN");
  AddControl<C_CheckButtonLayer>(scene.windows.checkList, "CHECK");
  // Any value but 0 will do here: adding a button resets the position to 0, so a 5 that survives
  // shows that the refused calls did not get that far.
  scene.keyOperationPos = 5;
  Lua("ScAddTabStopButton('CHECK', 0) ScAddTabStopButton('BTN', 7)");
  EXPECT_TRUE(scene.keyOperations.empty());
  EXPECT_EQ(scene.keyOperationPos, 5);
  Lua("ScAddTabStopButton('BTN', 1) ScAddTabStopButton('BTN', 0)");
  ASSERT_EQ(scene.keyOperations.size(), 2u);
  // The list keeps the order of the calls, not of the pages: button 1 was added first and stays
  // first.
  EXPECT_EQ(scene.keyOperations[0].button, W("BTN", 1));
  EXPECT_EQ(scene.keyOperationPos, 0);
  scene.keyOperationPos = 1;
  Lua("ScClearTabStopButton() ScSetTabStopButtonKey(1, 0, 0, 2)");
  EXPECT_TRUE(scene.keyOperations.empty());
  // Clearing empties the list but leaves the position at 1, so the position alone does not say
  // that there is an entry behind it. The next button added sets it back to 0.
  EXPECT_EQ(scene.keyOperationPos, 1);
  // The last key was passed as 2 and is read back as 1: the switches keep only on or off.
  EXPECT_EQ(std::vector<int>(scene.keyOperationSwitches, scene.keyOperationSwitches + 4),
            (std::vector<int>{1, 0, 0, 1}));
}

TEST_F(ControlFunctionsTest, ACommittedSelectionNeverPairsOldTextsWithNewTargets) {
  auto* sel0 = AddControl<C_SelWindowLayer>(scene.windows.selList, "SEL");
  auto* sel1 = AddControl<C_SelWindowLayer>(scene.windows.selList, "SEL");
  Lua("ScAddSelect(0, 'one', 'a.evt', '*one') ScAddSelect(0, 'two', 'a.evt', '*two') ScCommitSelect(1)");
  EXPECT_EQ(sel1->eventStrings, (std::vector<std::string>{"a.evt?*one", "a.evt?*two"}));
  EXPECT_TRUE(sel0->eventStrings.empty());
  // The choices gather in a list held for the engine, not for a window, and a commit must empty
  // it. Otherwise 'one' and 'two' would turn up again in the next selection.
  EXPECT_TRUE(SelectChoices(engine).empty());
  // The second selection shows its own choice only.
  Lua("ScAddSelect(0, 'three', 'b.evt', '*three') ScCommitSelect(0)");
  EXPECT_EQ(sel0->eventStrings, std::vector<std::string>{"b.evt?*three"});
  // Nothing collected: the window keeps its choices; a missing page keeps the list.
  Lua("ScCommitSelect(0) ScAddSelect(0, 'four', 'c', 'l') ScCommitSelect(5)");
  EXPECT_EQ(sel0->eventStrings, std::vector<std::string>{"b.evt?*three"});
  // The entry left is 'four', still waiting for a commit that names an existing page.
  EXPECT_EQ(SelectChoices(engine).size(), 1u);
  // Clearing works on both sides: it drops the waiting 'four' and the choice that page 0 already
  // shows.
  Lua("ScClearSelect(0)");
  EXPECT_TRUE(SelectChoices(engine).empty());
  EXPECT_TRUE(sel0->eventStrings.empty());
}

TEST_F(ControlFunctionsTest, CheckButtonsTakeOnlyTheWordsOfTrueAndStoreByPrefix) {
  auto* check = AddControl<C_CheckButtonLayer>(scene.windows.checkList, "CHECK");
  AddControl<C_ButtonLayer>(scene.windows.btnList, "BTN");
  struct Case {
    const char* value;
    uint8_t checked;
  } cases[] = {{"true", 1}, {"1", 0}, {"True", 1}, {"yes", 0}, {"TRUE", 1}, {"tRUE", 0}};
  // Accepted and refused words alternate, so from the second row on the expected value differs
  // from the one before. A refused word therefore has to write 0; leaving the button as it was
  // would fail.
  for (const Case& c : cases) {
    Lua(std::string("ScSetCheckButtonChecked('CHECK', 0, '") + c.value + "')");
    EXPECT_EQ(check->checked, c.checked) << c.value;
  }
  check->checked = 1;
  // The start of the flag name picks the store: E_ for event flags, S_ for system flags, and a
  // name with neither goes to the temporary flags.
  Lua("ScGetCheckButtonChecked('CHECK', 0, 'E_c') ScGetCheckButtonChecked('CHECK', 0, 'S_c')"
      " ScGetCheckButtonChecked('CHECK', 0, 'plain')");
  EXPECT_EQ(engine.flags.GetEventFlagNum("E_c"), 1.0);
  EXPECT_EQ(engine.flags.GetSystemFlagNum("S_c"), 1.0);
  EXPECT_EQ(engine.flags.GetTempFlagNum("plain"), 1.0);
  // A button is no check button: nothing is read from it.
  Lua("ScGetCheckButtonChecked('BTN', 0, 'T_b')");
  EXPECT_FALSE(engine.flags.IsFlagExist("T_b"));
}

TEST_F(ControlFunctionsTest, SliderSetUpTakesTheSliderOrderAndGrowsTheList) {
  SceneWindowList& list = scene.windows.slideList;
  AddControl<C_SlideLayer>(list, "SLIDE");
  AddControl<C_SlideLayer>(list, "SLIDE");
  // The value forms add one slider, whatever the page; the set-up fills up to the page.
  Lua("ScSetSlideValue(5, 7)");
  ASSERT_EQ(list.size(), 3u);
  // After the page and four more numbers come vertical 1, the knob size 10 by 12, the range 3 to 9
  // and the value 4. These differ from one another, so two swapped arguments would show up below.
  Lua("ScSetSlideData(5, 200, 20, 0, 0, 1, 10, 12, 3, 9, 4)");
  ASSERT_EQ(list.size(), 6u);
  auto* s = dynamic_cast<C_SlideLayer*>(W("SLIDE", 5));
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->knobWidth, 10.0f);
  EXPECT_EQ(s->knobHeight, 12.0f);
  EXPECT_EQ(s->minimum, 3);
  EXPECT_EQ(s->maximum, 9);
  EXPECT_EQ(s->value, 4);
  EXPECT_EQ(s->vertical, 1);
  struct Case {
    int value;
    int stored;
  } cases[] = {{12, 9}, {-4, 3}, {5, 5}};
  // Values are clamped to the range 3 to 9 when set: 12 is stored as 9, -4 as 3, and 5 stays. The
  // flag carries the stored value out of the script.
  for (const Case& c : cases) {
    Lua("ScSetSlideValue(5, " + std::to_string(c.value) + ") ScGetSlideValue(5, 'T_v')");
    EXPECT_EQ(engine.flags.GetTempFlagNum("T_v"), c.stored) << c.value;
  }
  // The last row left 5 in the range 3 to 9, so the ratio is (5 - 3) / (9 - 3).
  EXPECT_EQ(s->ratio, 2.0f / 6.0f);
  // A range of one value: the value is that one, and nothing divides by the width.
  Lua("ScSetSlideData(0, 100, 20, 0, 0, 0, 10, 10, 5, 5, 5) ScSetSlideValue(0, 8) ScGetSlideValue(0, 'E_one')");
  EXPECT_EQ(engine.flags.GetEventFlagNum("E_one"), 5.0);
  auto* first = dynamic_cast<C_SlideLayer*>(W("SLIDE", 0));
  EXPECT_EQ(first->ratio, first->ratio);  // a number, not NaN
  // Colour texts follow the C number prefixes: 0x is hexadecimal, a leading 0 octal, anything else
  // decimal, and a text that is no number gives 0. '0777' is therefore 511, not 777.
  Lua("ScSetSlideColor(0, '0x11223344', '0777', '255', 'none')");
  EXPECT_EQ(first->trackColour, 0x11223344u);
  EXPECT_EQ(first->trackActiveColour, 0777u);
  EXPECT_EQ(first->knobColour, 255u);
  EXPECT_EQ(first->knobActiveColour, 0u);
}

TEST_F(ControlFunctionsTest, TextSettingsReachTheWindow) {
  SetupWindow(scene.windows, "MES", 0, "", 200, 100, 0, 0, false, true);
  C_WindowLayer* w = W("MES");
  Lua("ScSetFontSpeedWindow('x', 'MES', 0, 0.25) ScSetTextAreaWindow('MES', 0, 1, 2, 3, 4)");
  EXPECT_EQ(w->secondsPerChar, 0.25f);
  float area[4];
  w->GetTextArea(area);
  EXPECT_EQ(std::vector<float>(area, area + 4), (std::vector<float>{1, 2, 3, 4}));
  // The same call returns 0 in an empty scene too, so the result does not tell whether a window
  // was found; the two spacings do.
  EXPECT_EQ(Lua("return ScSetFontMargin('MES', 0, 4, 6)"), "0");
  EXPECT_EQ(w->charSpacing, 4);
  EXPECT_EQ(w->lineSpacing, 6);
  EXPECT_EQ(Lua("return ScSetFontWindow('MES', 0, 1, 24, 'face', 700)"), "0");
}

TEST_F(ControlFunctionsTest, PickupDataTakesANumberedPictureOrAText) {
  AddControl<C_ButtonLayer>(scene.windows.btnList, "BTN");
  EXPECT_EQ(Lua("return ScSetPickupData('BTN', 0, '', 'b', 3)"), "0");  // no name: nothing
  // Each text is pasted into the call as Lua source, so the first three arrive as numbers, while
  // 'own.png' brings its own quotes and arrives as a string.
  for (const char* n : {"11", "-1", "3", "'own.png'"})
    Lua(std::string("ScSetPickupData('BTN', 0, 'n', 's', ") + n + ")");
  // A number outside the known pictures, such as 11 or -1, still adds an entry with an empty
  // picture. That keeps this list as long as pickupTexts, with matching indices.
  EXPECT_EQ(W("BTN")->pickupExtras, (std::vector<std::string>{"", "", "pickChara_3.png", "own.png"}));
  EXPECT_EQ(W("BTN")->pickupTexts.size(), 4u);
  Lua("ScSetUVWindow('BTN', 0, 0.5, 0.25, 2, 3)");
  const LayerPage* p = W("BTN")->Front();
  EXPECT_EQ(p->uvTransform, 1);
  EXPECT_EQ(std::vector<float>({p->uvOffsetU, p->uvOffsetV, p->uvScaleU, p->uvScaleV}),
            (std::vector<float>{0.5f, 0.25f, 2, 3}));
}

}  // namespace
