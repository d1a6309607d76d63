// The confirmation dialog as the flow commands meet it: a click on one of its buttons is
// the answer CheckDialog waits for, and ExitConfirm opens the exit confirmation only
// while no other confirmation is pending. The commands reach the dialog through their
// answer and opener hooks, as the scene will hand them its dialog.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "commands/command_binding.h"
#include "commands/flow_commands.h"
#include "core/globals.h"
#include "gfx2d/dialog_set.h"
#include "scene/base_scene.h"
#include "support/event_main_fixture.h"

namespace {

// Lines and texts are counted, not carried out: the dialog's buttons are set up by the
// test itself.
struct CountingHost : DialogHost {
  int lines = 0;
  void ExecCommandLine(const char*) override { ++lines; }
  void SetWindowText(const char*, const char*, int32_t) override {}
  bool ReadSaveSlotValue(int32_t, const char*, std::string&) override { return false; }
};

class ConfirmationDialog : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    InstallCommandDispatcher(*engine);
    base = std::make_unique<C_BaseScene>();
    base->engine = engine.get();
    dialog.host = &host;
    for (int i = 0; i < 2; ++i) {
      dialog.buttons[i]->SetWindow(kWindowDialog, 100, 30, i ? 70.0f : -70.0f, 80, 0, 0);
      C_WindowLayer::BindToParent(dialog.buttons[i], &dialog);
    }
    SetDialogAnswerSource([this](C_DialogSet*) { return dialog.Answer(); });
    SetExitConfirmOpener([this](C_DialogSet*) { dialog.OpenExitConfirm(); });
  }
  void TearDown() override {
    SetDialogAnswerSource(nullptr);
    SetExitConfirmOpener(nullptr);
    g_MouseEvents = 0;
    base.reset();
    EngineTest::TearDown();
  }
  void Run(const std::string& file, const std::string& label) {
    engine->ClearWaits();
    engine->StartEvent(file, label, base.get());
    engine->Update();
  }
  // One frame of the scene while the dialog shows: its input, then the script.
  void Frame(int x, int y, uint32_t events) {
    g_MouseX = x;
    g_MouseY = y;
    g_MouseEvents = events;
    dialog.HandleInput();
    dialog.Tick();
    engine->Update();
    g_MouseEvents = 0;
  }

  std::unique_ptr<C_BaseScene> base;
  CountingHost host;
  C_DialogSet dialog;
};

TEST_F(ConfirmationDialog, AClickOnAButtonReachesCheckDialog) {
  struct Case {
    int x;
    const char* want;
  };
  for (const Case& c : {Case{-70, "g_yes"}, Case{70, "g_no"}}) {
    SCOPED_TRACE(c.want);
    for (const char* g : {"g_yes", "g_no", "g_next"}) lua_pushnil(L), lua_setglobal(L, g);
    dialog.Hide(0);
    dialog.FinishAnimations();
    dialog.Show(0);  // a script's dialog
    WriteLines("dlg.evt", {"*s", "@[CheckDialog button_0=\"*yes\" button_1=\"*no\"]", "g_next = 1", "ScEnd()",
                           "*yes", "g_yes = 1", "ScEnd()", "*no", "g_no = 1", "ScEnd()"});
    Run("dlg.evt", "*s");
    // Pressing is no answer yet; the script waits on its line.
    Frame(c.x, 80, kLeftDownBit);
    EXPECT_EQ(Global(c.want), "nil");
    Frame(c.x, 80, kLeftUpBit);
    EXPECT_EQ(Global(c.want), "1");
    EXPECT_EQ(Global("g_next"), "nil");
  }
}

TEST_F(ConfirmationDialog, ExitConfirmDoesNothingWhileTheSaveConfirmationIsOpen) {
  WriteLines("exit.evt", {"*s", "@[ExitConfirm]", "@[WaitClick]"});
  dialog.OpenSaveConfirm(3);
  ASSERT_EQ(dialog.saveOpen, 1);
  const int built = host.lines;
  Run("exit.evt", "*s");
  EXPECT_EQ(host.lines, built);
  EXPECT_EQ(dialog.saveOpen, 1);
  EXPECT_EQ(dialog.exitOpen, 0);

  // Once the save confirmation is answered and gone, the same command opens the exit
  // confirmation.
  dialog.Hide(0);
  dialog.FinishAnimations();
  dialog.Tick();
  Run("exit.evt", "*s");
  EXPECT_GT(host.lines, built);
  EXPECT_EQ(dialog.exitOpen, 1);
  EXPECT_EQ(dialog.saveOpen, 0);
}

}  // namespace
