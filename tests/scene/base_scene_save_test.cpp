// The scene's game save and the slot queries its menus use: the save record comes from
// the last checkpoint with the engine's save name, the slot and the system data are
// written, and a slot that is missing or damaged is reported as such, never ending the game.
// Then the checkpoint the scene takes of the story and the load that rebuilds the scene
// from a slot: what is captured of each window list, how a slot's lists are matched to the
// scene's windows, where the script resumes, the engine state put back through command
// lines, and slots that are refused leaving the game as it was.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "core/globals.h"
#include "gfx2d/fade.h"
#include "gfx2d/texture_fact.h"
#include "platform/gpu/null_device.h"
#include "save/game_slot_file.h"
#include "save/keyed_text_file.h"
#include "save/system_data.h"
#include "scene/base_scene.h"
#include "script/window_registry.h"
#include "support/engine_state.h"
#include "support/event_main_fixture.h"
#include "support/null_device.h"

namespace {

// Adds a null device, a texture factory and a save folder to the engine fixture, and clears the
// global g_Checkpoint and g_SaveRecord on both sides of a case, so nothing one case saves shows up
// in the next. The scene is built last because it needs the rest in place.
class SceneSaveTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    scope_ = std::make_unique<testsupport::NullDeviceScope>(1280, 720);
    g_TextureFact = new C_TextureFact();
    testsupport::ResetScreenState(1280, 720);
    // create_directory returns false for a folder that already exists instead of throwing, so a
    // folder left by an earlier case does no harm.
    std::filesystem::create_directory(g_SaveFolder);
    g_Checkpoint.Reset();
    g_SaveRecord.Reset();
    base = std::make_unique<C_BaseScene>(kSceneSandBox);
  }
  void TearDown() override {
    // The scene goes first, while the texture factory and the device it was built on still exist;
    // the rest is then undone with the device after the factory.
    base.reset();
    g_Checkpoint.Reset();
    g_SaveRecord.Reset();
    // The two pointers are cleared by hand after the reset, before the engine fixture is torn
    // down, so the global record carries neither into the next case.
    g_SaveRecord.eventNumbers = g_SaveRecord.eventTexts = nullptr;
    delete g_TextureFact;
    g_TextureFact = nullptr;
    scope_.reset();
    EngineTest::TearDown();
  }
  std::unique_ptr<C_BaseScene> base;

 private:
  std::unique_ptr<testsupport::NullDeviceScope> scope_;
};

// The checkpoint is filled by hand instead of through UpdateCheckpoint, so only SaveGameData and
// the slot readers are under test. The save name is set on the engine, not in the checkpoint, and
// must still reach the slot.
TEST_F(SceneSaveTest, ASaveWritesTheCheckpointWithTheSaveNameAndTheMenusReadIt) {
  g_Checkpoint.eventFile = "story03.evt";
  g_Checkpoint.eventLine = 9;
  WindowState w;
  w.text = "\x82\xcd\x82\xb6\x82\xdf";  // はじめ
  g_Checkpoint.mesWindows = {w};
  engine->saveName = "第三話";
  ASSERT_TRUE(base->SaveGameData(4));
  EXPECT_TRUE(std::filesystem::exists(SystemDataPath()));
  // SaveGameData leaves what it wrote in g_SaveRecord, which is why the date stamp can be checked
  // here without reading the file.
  EXPECT_EQ(g_SaveRecord.saveDate.size(), 20u);

  std::string out;
  EXPECT_TRUE(base->SaveSlotExists(4));
  // The readers return 0 on success and -1 on failure; the value itself comes back through out.
  ASSERT_EQ(base->ReadSaveSlotValue(4, "@saveName", out), 0);
  EXPECT_EQ(out, "第三話");
  ASSERT_EQ(base->ReadSaveSlotValue(4, "@evFName", out), 0);
  EXPECT_EQ(out, "story03.evt");
  ASSERT_EQ(base->GetSaveSlotText(4, out), 0);
  EXPECT_EQ(out, "\x82\xcd\x82\xb6\x82\xdf");
  // The limit counts characters, not bytes: the text is three two-byte characters, and a limit of
  // 2 keeps the first four bytes. Six two-byte dots then stand for what was cut.
  ASSERT_EQ(base->GetSaveSlotPreview(4, out, 2), 0);
  EXPECT_EQ(out, "\x82\xcd\x82\xb6\x81\x44\x81\x44\x81\x44\x81\x44\x81\x44\x81\x44") << "two characters, then the dots";
}

// Slot 5 has no file, slot 6 has a file without a readable line, and 1000 and -1 lie outside
// 0..999. The three readers answer -1 to all four.
TEST_F(SceneSaveTest, MissingAndDamagedSlotsAreReportedToTheMenus) {
  std::ofstream(SaveSlotPath(6), std::ios::binary) << std::string(64, 'z');  // no line in it
  for (int slot : {5, 6, 1000, -1}) {
    SCOPED_TRACE(slot);
    // Set anew for each slot, so the last check of the loop shows that a failed read leaves the
    // caller's string alone.
    std::string out = "untouched";
    EXPECT_EQ(base->ReadSaveSlotValue(slot, "@saveName", out), -1);
    EXPECT_EQ(base->GetSaveSlotText(slot, out), -1);
    EXPECT_EQ(base->GetSaveSlotPreview(slot, out, 20), -1);
    EXPECT_EQ(out, "untouched");
  }
  EXPECT_FALSE(base->SaveSlotExists(5));
  EXPECT_TRUE(base->SaveSlotExists(6)) << "the file is there; the menus show it as unreadable";
  EXPECT_FALSE(base->SaveGameData(1000)) << "a slot the file names cannot hold";
}

// ---- the checkpoint and the load ----

class SceneLoadTest : public SceneSaveTest {
 protected:
  void SetUp() override {
    SceneSaveTest::SetUp();
    savedFade_ = g_Fade;
    g_Fade = FadeState{};
    WriteLines("story.evt", {"*start", "g_a = 1", "@[WaitClick]", "g_b = 1", "@[WaitClick]", "g_c = 1"});
    WriteLines("mainmenu.evt", {"g_menu = 1", "@[WaitClick]"});
  }
  void TearDown() override {
    g_Fade = savedFade_;
    SceneSaveTest::TearDown();
  }

  // A window set up as a script sets it up, with a text layout and a text when given one.
  SceneWindow* Window(const std::string& type, int page, const std::string& text = "", bool layout = true) {
    // x follows the page (page 2 stands at 20) while y stays at -20, so windows of one type can be
    // told apart by position.
    SetupWindow(base->windows, type, page, "", 400, 100, 10.0f * page, -20.0f, false, true);
    SceneWindow* w = base->FindWindow(type, page);
    if (!w) return nullptr;
    // Without these three calls the window has no text layout, which the checkpoint records as
    // noTextLayout.
    if (layout) {
      w->SetTextArea(5, 5, 395, 95);
      w->SetFont(0, 20, "IPAGothic", 400);
      w->SetPitch(3, 4);
    }
    // The length passed includes the closing zero, hence the + 1. An empty text makes no call at
    // all.
    if (!text.empty()) w->SetText(text.c_str(), static_cast<int32_t>(text.size() + 1));
    w->Show(0);
    return w;
  }
  // Compares whole lines, so the order of the attributes and even the double space after StopBGM
  // have to match exactly.
  bool HasCommand(const std::string& line) const {
    return std::find(commands.begin(), commands.end(), line) != commands.end();
  }
  // The slot of a record that resumes the story at a file and line.
  void WriteSlot(int slot, const std::string& file, int line, int mesRecords = 0) {
    // WriteGameData writes the global g_SaveRecord, so the record is reset first to drop whatever
    // an earlier slot put there.
    g_SaveRecord.Reset();
    g_SaveRecord.eventFile = file;
    g_SaveRecord.eventLine = line;
    for (int k = 0; k < mesRecords; ++k) {
      WindowState w;
      w.enabled = w.shown = w.used = true;
      w.name = "win_h.png";
      w.width = 400;
      w.height = 100;
      w.colour = 0xFFFFFFFFu;
      w.fontSize = 20;
      w.fontFace = "IPAGothic";
      w.textRight = 390;
      w.textBottom = 90;
      // The number in the text ties a record to its place in the list, so a test can see which
      // window received it.
      w.text = "text " + std::to_string(k);
      g_SaveRecord.mesWindows.push_back(w);
    }
    // A failed ASSERT in a helper leaves only the helper; the calling test goes on.
    ASSERT_TRUE(WriteGameData(slot));
  }

  FadeState savedFade_;
};

// Each window here stands for one rule: MES has a layout and text, PLN no layout, SEL is disabled,
// and BTN carries a callback, an event string and a click command.
TEST_F(SceneLoadTest, TheCheckpointTakesEachListAsItsRulesSayOnlyWhileSavingIsOn) {
  engine->StartEvent("story.evt", "*start", base.get());
  engine->Update();  // stops at the first click wait
  Window("MES", 0, "a\nb");
  Window("PLN", 0, "", false);
  Window("SEL", 0, "choice");
  // Disabled after it was given a text, so the empty text expected below shows that the entry was
  // left at its reset values and not copied from the window.
  base->FindWindow("SEL", 0)->SetEnabled(0);
  SceneWindow* button = Window("BTN", 0, "", false);
  // The record keeps a flag, not the callback itself: SceneCallEvent is expected to come out as
  // callFlag.
  button->SetClickCallback(base.get(), &SceneCallEvent);
  button->AddEventString("menu.evt?*open");
  button->AddClickCommand("@[Probe]");

  // A name no script here uses; if it survives the first UpdateCheckpoint, nothing was captured.
  g_Checkpoint.eventFile = "kept.evt";
  base->saveUpdate = 0;
  base->UpdateCheckpoint();
  EXPECT_EQ(g_Checkpoint.eventFile, "kept.evt") << "saving is off: the story position stays";

  base->saveUpdate = 1;
  base->UpdateCheckpoint();
  EXPECT_EQ(g_Checkpoint.eventFile, "story.evt");
  ASSERT_EQ(g_Checkpoint.mesWindows.size(), 1u);
  // mes, like pln and btn below, refers into g_Checkpoint. The last UpdateCheckpoint may rebuild
  // those lists, so none of the three may be read after it.
  const WindowState& mes = g_Checkpoint.mesWindows[0];
  EXPECT_TRUE(mes.enabled);
  EXPECT_EQ(mes.text, "a\nb");
  EXPECT_FALSE(mes.noTextLayout);
  EXPECT_EQ(mes.fontSize, 20);
  EXPECT_EQ(mes.fontFace, "IPAGothic");
  EXPECT_EQ(mes.charSpacing, 3);
  EXPECT_EQ(mes.x, 0.0f);
  EXPECT_EQ(mes.y, -20.0f);

  ASSERT_EQ(g_Checkpoint.plnWindows.size(), 1u);
  const WindowState& pln = g_Checkpoint.plnWindows[0];
  EXPECT_TRUE(pln.noTextLayout);
  EXPECT_TRUE(pln.enabled);
  EXPECT_EQ(pln.fontSize, 0) << "a window without a text layout keeps no text settings";
  EXPECT_EQ(pln.textRight, 0.0f);

  ASSERT_EQ(g_Checkpoint.selWindows.size(), 1u);
  EXPECT_FALSE(g_Checkpoint.selWindows[0].enabled) << "a selection not in use keeps the reset entry";
  EXPECT_TRUE(g_Checkpoint.selWindows[0].text.empty());

  ASSERT_EQ(g_Checkpoint.btnWindows.size(), 1u);
  const WindowState& btn = g_Checkpoint.btnWindows[0];
  EXPECT_TRUE(btn.callFlag) << "the button calls its target";
  EXPECT_EQ(btn.events, std::vector<std::string>{"menu.evt?*open"});
  EXPECT_EQ(btn.clickCommands, std::vector<std::string>{"@[Probe]"});

  // Fewer windows than before: the lists shrink with the scene.
  SceneWindow* plain = base->FindWindow("PLN", 0);
  // The list holds plain pointers: remove only drops the entry, and the window needs its own
  // delete. Leaving the entry in would have the next checkpoint read a deleted window.
  base->windows.plnList.remove(plain);
  delete plain;
  base->UpdateCheckpoint();
  EXPECT_TRUE(g_Checkpoint.plnWindows.empty());
}

// Three message records onto a scene of five message windows: the two past the records go.
TEST_F(SceneLoadTest, ALoadMatchesTheWindowListsToTheSlot) {
  // Pages 0 to 4 all say "old", so a window the load failed to fill would show it. Records 0, 1
  // and 2 go to pages 0, 1 and 2.
  for (int k = 0; k < 5; ++k) Window("MES", k, "old");
  WriteSlot(2, "story.evt", 3, 3);
  base->LoadGameData(2);
  ASSERT_EQ(base->windows.mesList.size(), 3u);
  for (int k = 0; k < 3; ++k) {
    SceneWindow* w = base->FindWindow("MES", k);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->text, "text " + std::to_string(k)) << "window " << k;
    EXPECT_EQ(w->fontSize, 20);
    EXPECT_NE(w->shown, 0);
  }
  EXPECT_EQ(base->FindWindow("MES", 3), nullptr);
  EXPECT_EQ(base->skipOneDraw, 1);
  EXPECT_EQ(base->saveUpdate, 1) << "saving is always on after a load";
  EXPECT_EQ(base->checkpointRequest, 1) << "the next update takes a fresh checkpoint";
  EXPECT_TRUE(HasCommand("@[StopBGM  time=\"2\"]")) << "no music played at the save";
  EXPECT_TRUE(HasCommand("@[DrawWindow type=\"MES\" page=\"0\"]"));
  EXPECT_TRUE(HasCommand("@[HistorySetting lock=\"true\" add=\"true\"]"))
      << "history variables missing from the slot read as 0";
}

// Where the script resumes, and whether the rebuilt scene fades in from white.
TEST_F(SceneLoadTest, TheScriptResumesAtTheSavedLineExceptTheMenuWhichStartsOver) {
  // line is what the slot stores, resumes is where the script must stand after the load.
  const struct {
    const char* file;
    int line, resumes;
    bool fades;
  } cases[] = {{"story.evt", 3, 3, true}, {"mainmenu.evt", 1, 0, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    // Reset for each case; otherwise the fade started by the story case would still be visible
    // when the menu case expects none.
    g_Fade = FadeState{};
    WriteSlot(3, c.file, c.line);
    base->LoadGameData(3);
    EXPECT_EQ(engine->FileName(), c.file);
    EXPECT_EQ(engine->currentLine, c.resumes);
    EXPECT_EQ(g_Fade.visible, c.fades ? 1 : 0);
    // The fade is set up but has not begun: all 200 of its 200 remain and started is 0.
    if (c.fades) {
      EXPECT_EQ(g_Fade.colour, 0xFFFFFFFFu);
      EXPECT_EQ(g_Fade.duration, 200);
      EXPECT_EQ(g_Fade.remaining, 200);
      EXPECT_EQ(g_Fade.direction, -1);
      EXPECT_EQ(g_Fade.started, 0);
    }
  }
}

// The threshold itself does not count as shaking: 0.3 gives the end line, 0.31 the start line. The
// time is cut to a whole number, 900.7 becoming 900 and not 901, while angle and power keep six
// decimals.
TEST_F(SceneLoadTest, TheShakeRestartsOnlyAboveItsThreshold) {
  const struct {
    double now;
    const char* line;
  } cases[] = {{0.3, "@[AutoShakeEventEnd page=\"0\"]"},
               {0.31, "@[AutoShakeEventStart angle=\"12.500000\" round_time=\"900\" power=\"0.250000\"]"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.now);
    commands.clear();
    engine->flags.SetEventFlagNum("E_IsNowAutoShakeEvent", c.now);
    engine->flags.SetEventFlagNum("E_AutoShakeEventAngle", 12.5);
    engine->flags.SetEventFlagNum("E_AutoShakeEventTime", 900.7);
    engine->flags.SetEventFlagNum("E_AutoShakeEventPower", 0.25);
    WriteSlot(4, "story.evt", 1);
    // Emptied after the slot is written, so the values in the expected line can only come from the
    // slot. This also means the load must restore the variables before it decides about the shake.
    engine->flags.EventFlags() = FlagStore{};
    base->LoadGameData(4);
    EXPECT_TRUE(HasCommand(c.line));
    EXPECT_EQ(engine->flags.GetEventFlagNum("E_IsNowAutoShakeEvent"), c.now) << "the slot's variables are back";
  }
}

TEST_F(SceneLoadTest, StandCharactersComeBackWhereTheyStoodAndAnEmptyOneFadesOut) {
  const float savedScale = g_LayoutScale;
  // The record holds unscaled positions and the load applies the scale: 100 and -50 become 50 and
  // -25.
  g_LayoutScale = 0.5f;
  // Starts with one slot while the record has two, so the load has to change the count.
  ASSERT_EQ(base->pictures.InitStandCharas(1), 1);
  g_SaveRecord.Reset();
  g_SaveRecord.stands.resize(2);
  LayerState& shown = g_SaveRecord.stands[1];
  shown.name = "chara.png";
  shown.x = 100;
  shown.y = -50;
  // Two event strings are stored, but only the first is expected on the layer, together with the
  // menu callback.
  shown.events = {"eventMacro.evt?*lbl_clickclick", "other.evt?*x"};
  ASSERT_TRUE(WriteGameData(9));
  base->LoadGameData(9);
  ASSERT_EQ(base->pictures.standCharCount, 2) << "the slots are made anew for the record's count";
  EXPECT_EQ(base->pictures.StandChara(0)->FrontMesh()->releasePending, 1) << "an empty record fades its layer out";
  C_SolidCharaLayer* chara = base->pictures.StandChara(1);
  EXPECT_EQ(chara->Front()->x, 50.0f);
  EXPECT_EQ(chara->Front()->y, -25.0f);
  EXPECT_EQ(chara->eventStrings, std::vector<std::string>{"eventMacro.evt?*lbl_clickclick"});
  EXPECT_EQ(chara->clickCallback.operation, &SceneCallMenuEvent);
  EXPECT_EQ(base->pictures.solidEvent->active, 0);

  // A record whose first picture was part of an event picture brings the event picture back.
  g_SaveRecord.Reset();
  // Same slot number as before, now overwritten; the eventPart flag on the first record is what
  // this half is about.
  g_SaveRecord.stands.resize(2);
  g_SaveRecord.stands[0].name = "ev02.sldt";
  g_SaveRecord.stands[0].eventPart = true;
  g_SaveRecord.stands[0].overlay = "ev02_1_003.png";
  g_SaveRecord.stands[0].x = 1;
  ASSERT_TRUE(WriteGameData(9));
  base->LoadGameData(9);
  EXPECT_EQ(base->pictures.solidEvent->active, 1);
  g_LayoutScale = savedScale;
}

// A slot that is not this game's, damaged, missing or outside 0..999 changes nothing but
// the one left-out draw, and the game goes on.
TEST_F(SceneLoadTest, ARefusedSlotLeavesTheSceneAsItWas) {
  Window("MES", 0, "still here");
  Window("MES", 1, "me too");
  engine->StartEvent("story.evt", "*start", base.get());
  engine->Update();
  // The line where the script waits, compared after every refused load.
  const int line = engine->currentLine;

  g_SaveRecord.Reset();
  g_SaveRecord.eventFile = "mainmenu.evt";
  // A complete, valid slot text in which only the game id is then changed, so the id alone can be
  // the reason for refusal. It names mainmenu.evt, so a load that went through would show in the
  // engine's file name.
  std::string foreign = BuildGameSlotText(g_SaveRecord);
  const size_t id = foreign.find(g_SaveId);
  ASSERT_NE(id, std::string::npos);
  foreign.replace(id, g_SaveId.size(), "ANOTHER_game");
  // Written directly, because WriteGameData builds its text from g_SaveRecord and would put this
  // game's own id in.
  ASSERT_TRUE(WriteKeyedTextFile(SaveSlotPath(5), foreign));
  std::ofstream(SaveSlotPath(6), std::ios::binary) << std::string(64, 'z');  // no line at all

  for (int slot : {5, 6, 7, -1, 1000, 10007}) {
    SCOPED_TRACE(slot);
    // Cleared on each pass, as are the commands, so what is checked comes from this slot's load
    // and not from the one before.
    base->skipOneDraw = 0;
    commands.clear();
    base->LoadGameData(slot);
    EXPECT_EQ(base->skipOneDraw, 1);
    EXPECT_EQ(base->windows.mesList.size(), 2u);
    EXPECT_EQ(base->FindWindow("MES", 0)->text, "still here");
    EXPECT_EQ(engine->FileName(), "story.evt");
    EXPECT_EQ(engine->currentLine, line);
    EXPECT_EQ(g_Fade.visible, 0);
    EXPECT_TRUE(commands.empty()) << "no music or setting line runs";
    EXPECT_EQ(base->saveUpdate, 0);
  }
}

// What a load rebuilds is what the checkpoint had: the scene's checkpoint after the load
// equals the one that was saved.
TEST_F(SceneLoadTest, ACheckpointSavedAndLoadedRebuildsTheSameScene) {
  Window("MES", 0, "first\nline");
  Window("MES", 1, "second");
  Window("PLN", 0, "plain");
  Window("PLN", 1, "", false);
  SceneWindow* button = Window("BTN", 0, "", false);
  button->SetClickCallback(base.get(), &SceneJumpEvent);
  button->AddEventString("story.evt?*start");
  Window("CHECK", 0, "", false);
  AsCheckButton(base->FindWindow("CHECK", 0))->checked = 1;
  engine->StartEvent("story.evt", "*start", base.get());
  engine->Update();
  // Both history settings are given the opposite values before the load, so finding these again
  // proves they came from the slot.
  engine->history.add = false;
  engine->historyLock = 1;
  base->saveUpdate = 1;
  base->UpdateCheckpoint();
  // A copy, not a reference: the UpdateCheckpoint after the load overwrites g_Checkpoint, and the
  // comparison needs both states.
  const SaveStateRecord saved = g_Checkpoint;
  ASSERT_TRUE(base->SaveGameData(8));

  // The story goes on and the scene changes before the load.
  for (int k = 0; k < 3; ++k) Window("MES", 2 + k, "later");
  base->FindWindow("PLN", 0)->SetText("changed", 8);
  // The window has to be found and deleted while it is still in the list; clear then drops the
  // dangling entry, the only one there.
  delete base->FindWindow("BTN", 0);
  base->windows.btnList.clear();
  engine->Update();
  engine->history.add = true;
  engine->historyLock = 0;

  base->LoadGameData(8);
  EXPECT_EQ(engine->FileName(), saved.eventFile);
  EXPECT_EQ(engine->currentLine, saved.eventLine);
  EXPECT_FALSE(engine->history.add);
  EXPECT_EQ(engine->historyLock, 1);
  // Works without setting saveUpdate again, since a successful load leaves it at 1.
  base->UpdateCheckpoint();
  const SaveStateRecord& now = g_Checkpoint;
  // The size ASSERT returns from the lambda alone, which keeps the loop from indexing past the
  // shorter list while the other lists are still compared.
  auto same = [](const std::vector<WindowState>& a, const std::vector<WindowState>& b, const char* list) {
    ASSERT_EQ(a.size(), b.size()) << list;
    for (size_t k = 0; k < a.size(); ++k) {
      SCOPED_TRACE(std::string(list) + " " + std::to_string(k));
      EXPECT_EQ(a[k].text, b[k].text);
      EXPECT_EQ(a[k].x, b[k].x);
      EXPECT_EQ(a[k].y, b[k].y);
      EXPECT_EQ(a[k].width, b[k].width);
      EXPECT_EQ(a[k].shown, b[k].shown);
      EXPECT_EQ(a[k].noTextLayout, b[k].noTextLayout);
      EXPECT_EQ(a[k].fontSize, b[k].fontSize);
      EXPECT_EQ(a[k].events, b[k].events);
      EXPECT_EQ(a[k].callFlag, b[k].callFlag);
    }
  };
  same(now.mesWindows, saved.mesWindows, "MES");
  same(now.plnWindows, saved.plnWindows, "PLN");
  same(now.btnWindows, saved.btnWindows, "BTN");
  ASSERT_EQ(now.checks.size(), 1u);
  EXPECT_TRUE(now.checks[0].ticked);
}

}  // namespace
