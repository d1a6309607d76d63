// The confirmation dialog: what the exit and save confirmations build (the lines, the
// texts with their pages, the kind flags), the save message kept inside its buffer
// however long the save name, requests dropped while a confirmation is pending, the
// answer of a click on either button, and a script's own dialog.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/globals.h"
#include "gfx2d/dialog_set.h"
#include "layer_fixture.h"
#include "window_fixture.h"

namespace {

const std::string kExitText = "\x8F\x49\x97\xB9\x82\xB5\x82\xDC\x82\xB7\x82\xA9\x81\x48";  // 終了しますか？
const std::string kYes = "\x82\xCD\x82\xA2";                                              // はい
const std::string kNo = "\x82\xA2\x82\xA2\x82\xA6";                                       // いいえ
const std::string kSaveLead = "\x94\xD4\x82\xCC\x83\x5A\x81\x5B\x83\x75\x83\x66\x81\x5B\x83\x5E";  // 番のセーブデータ
const std::string kSaveQuestion = "\x82\xC9\x95\xDB\x91\xB6\x82\xB5\x82\xDC\x82\xB7\x82\xA9\x81\x48";  // に保存しますか？

// The engine's side: records every line and text, knows some save names, and sets the
// dialog and its buttons up as the window commands would for the lines that do so.
struct RecordingHost : DialogHost {
  C_DialogSet* dialog = nullptr;
  std::vector<std::string> lines;
  struct Text {
    std::string type, text;
    int page;
    bool operator==(const Text&) const = default;
  };
  std::vector<Text> texts;
  std::map<int, std::string> saveNames;

  void ExecCommandLine(const char* line) override {
    const std::string l = line;
    lines.push_back(l);
    auto has = [&](const char* part) { return l.find(part) != std::string::npos; };
    if (has("[SetWindow type=\"DIALOG\"")) dialog->SetWindow(kWindowDialog, 400, 250, 0, 0, 0, 0);
    for (int p = 0; p < 2; ++p) {
      const std::string page = "type=\"D_BTN\" page=\"" + std::to_string(p) + "\"";
      if (has(("[SetWindow " + page).c_str()))
        dialog->buttons[p]->SetWindow(kWindowDialog, 100, 30, p ? 70.0f : -70.0f, 80, 0, 0);
      if (has(("[BindWindow " + page).c_str())) C_WindowLayer::BindToParent(dialog->buttons[p], dialog);
    }
  }
  void SetWindowText(const char* type, const char* text, int32_t page) override {
    texts.push_back({type, text, page});
  }
  bool ReadSaveSlotValue(int32_t slot, const char* key, std::string& out) override {
    if (std::string(key) != "@saveName" || !saveNames.count(slot)) return false;
    out = saveNames[slot];
    return true;
  }
};

constexpr int kSameFrame = -99999;

class DialogSet : public layertest::LayerTest {
 protected:
  void SetUp() override {
    LayerTest::SetUp();
    dialog = std::make_unique<C_DialogSet>();
    host.dialog = dialog.get();
    dialog->host = &host;
  }
  void TearDown() override {
    dialog.reset();
    LayerTest::TearDown();
  }
  // Ends the open's fade and lets the buttons follow the dialog.
  void Settle() {
    dialog->FinishAnimations();
    dialog->Tick();
  }
  // A press at one point and a release at another, one frame each; the last result. With
  // releaseX absent both come within one frame, as a quick click or a tool sends them.
  int Click(int x, int y, int releaseX, int releaseY) {
    if (releaseX == kSameFrame) {
      Mouse(x, y, kLeftDownBit | kLeftUpBit);
      const int r = dialog->HandleInput();
      Mouse(0, 0);
      return r;
    }
    Mouse(x, y, kLeftDownBit);
    dialog->HandleInput();
    Mouse(releaseX, releaseY, kLeftUpBit);
    const int r = dialog->HandleInput();
    Mouse(0, 0);
    return r;
  }

  wtest::GlobalsGuard globals;
  RecordingHost host;
  std::unique_ptr<C_DialogSet> dialog;
};

TEST_F(DialogSet, EachConfirmationBuildsItsWindowTextsAndKind) {
  host.saveNames[0] = "Chapter 2";
  struct Case {
    const char* name;
    int slot;  // -1: the exit confirmation
    std::string message;
    const char* textArea;
  };
  const Case cases[] = {
      {"exit", -1, kExitText, "left=\"103\" top=\"58\" right=\"740\" bottom=\"130\""},
      {"save slot 0", 0, "[1]" + kSaveLead + "\nChapter 2\n" + kSaveQuestion,
       "left=\"58\" top=\"58\" right=\"740\" bottom=\"250\""},
      {"save slot without a name", 4, "[5]" + kSaveLead + "\n\n" + kSaveQuestion,
       "left=\"58\" top=\"58\" right=\"740\" bottom=\"250\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dialog->Hide(0);
    Settle();
    host.lines.clear();
    host.texts.clear();
    if (c.slot < 0)
      dialog->OpenExitConfirm();
    else
      dialog->OpenSaveConfirm(c.slot);

    ASSERT_EQ(host.lines.size(), 20u);
    EXPECT_EQ(host.lines[0],
              "@[SetWindow type=\"DIALOG\" page=\"0\" file=\"win_h.png\" width=\"400\" height=\"250\" pos_x=\"0\" "
              "pos_y=\"0\"]");
    EXPECT_EQ(host.lines[1], std::string("@[SetTextArea type=\"DIALOG\" page=\"0\" ") + c.textArea + "]");
    EXPECT_EQ(host.lines[2],
              "@[SetFont type=\"DIALOG\" page=\"0\" font_type=\"0\" size=\"26\" fontname=\"" + std::string(wtest::kGothic) +
                  "\" bold=\"400\"]");
    EXPECT_EQ(host.lines[11], "@[DrawWindow type=\"D_BTN\" page=\"100\"]");
    EXPECT_EQ(host.lines[19], "@[DrawWindow type=\"MES\" page=\"0\"]");
    const std::vector<RecordingHost::Text> want = {{"DIALOG", c.message, 0}, {"D_BTN", kYes, 0}, {"D_BTN", kNo, 1}};
    EXPECT_EQ(host.texts, want);

    EXPECT_EQ(dialog->exitOpen, c.slot < 0 ? 1 : 0);
    EXPECT_EQ(dialog->saveOpen, c.slot < 0 ? 0 : 1);
    EXPECT_EQ(dialog->loadOpen | dialog->scriptOpen, 0);
    EXPECT_EQ(dialog->opened, 1);
    EXPECT_EQ(dialog->clickedButton, -1);
    for (DialogButton* b : dialog->buttons) {
      EXPECT_EQ(b->callbackSuppressed, 1);
      EXPECT_EQ(b->parent, dialog.get());
    }
    // Each button once: the binding line and the show do not list it twice.
    EXPECT_EQ(dialog->children.size(), 2u);
    Settle();
    EXPECT_EQ(dialog->Front()->Alpha(), 0xFFu);
    EXPECT_FLOAT_EQ(dialog->buttons[0]->Front()->x, -70.0f);
    EXPECT_FLOAT_EQ(dialog->buttons[1]->Front()->x, 70.0f);
  }
}

TEST_F(DialogSet, ARequestWhileAConfirmationIsPendingIsDropped) {
  struct Case {
    const char* name;
    void (*pending)(C_DialogSet&);
  };
  const Case cases[] = {
      {"save pending", [](C_DialogSet& d) { d.OpenSaveConfirm(2); }},
      {"exit pending", [](C_DialogSet& d) { d.OpenExitConfirm(); }},
      {"a script's dialog", [](C_DialogSet& d) { d.Show(0); }},
      {"load pending", [](C_DialogSet& d) { d.loadOpen = 1; }},
      {"still fading out", [](C_DialogSet& d) {
         d.OpenExitConfirm();
         d.FinishAnimations();
         d.Hide(200);
         d.Tick();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dialog = std::make_unique<C_DialogSet>();
    host.dialog = dialog.get();
    dialog->host = &host;
    c.pending(*dialog);
    const uint8_t exitOpen = dialog->exitOpen, saveOpen = dialog->saveOpen;
    host.lines.clear();
    host.texts.clear();
    dialog->OpenExitConfirm();
    dialog->OpenSaveConfirm(5);
    EXPECT_TRUE(host.lines.empty());
    EXPECT_TRUE(host.texts.empty());
    EXPECT_EQ(dialog->exitOpen, exitOpen);
    EXPECT_EQ(dialog->saveOpen, saveOpen);
  }
}

TEST_F(DialogSet, TheSaveMessageKeepsInsideItsBufferWithWholeCharacters) {
  const std::string question = "\n" + kSaveQuestion;
  struct Case {
    const char* name;
    std::string saveName;
  };
  std::string doubleBytes, oddStart = "A";
  for (int i = 0; i < 200; ++i) doubleBytes += "\x82\xA0";  // あ
  for (int i = 0; i < 200; ++i) oddStart += "\x82\xA0";
  const Case cases[] = {{"double-byte", doubleBytes}, {"one byte first", oddStart}, {"ASCII", std::string(400, 'x')}};
  for (int slot : {0, 99999}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " slot " + std::to_string(slot));
      const std::string m = C_DialogSet::SaveMessage(slot, c.saveName);
      EXPECT_LE(m.size(), C_DialogSet::kMessageBytes - 1);
      // The question survives; the name is cut, never in the middle of a character.
      ASSERT_GE(m.size(), question.size());
      EXPECT_EQ(m.substr(m.size() - question.size()), question);
      const std::string lead = "[" + std::to_string(slot + 1) + "]" + kSaveLead + "\n";
      ASSERT_EQ(m.substr(0, lead.size()), lead);
      const std::string name = m.substr(lead.size(), m.size() - lead.size() - question.size());
      EXPECT_EQ(c.saveName.substr(0, name.size()), name);
      EXPECT_GE(name.size(), C_DialogSet::kMessageBytes - 1 - lead.size() - question.size() - 1);
      if (c.saveName[0] == '\x82') EXPECT_EQ(name.size() % 2, 0u);
      if (c.saveName[0] == 'A') EXPECT_EQ(name.size() % 2, 1u);
    }
  }
  // A name that fits is kept whole.
  EXPECT_EQ(C_DialogSet::SaveMessage(1, "short"), "[2]" + kSaveLead + "\nshort" + question);
}

TEST_F(DialogSet, AClickOnAButtonIsTheAnswerAndTheDialogAlwaysTakesTheMouse) {
  EXPECT_EQ(dialog->HandleInput(), 0);  // never opened: nothing
  dialog->OpenExitConfirm();
  Settle();
  struct Case {
    const char* name;
    int pressX, releaseX;
    int answer;
  };
  const Case cases[] = {
      {"yes", -70, -70, 0},
      {"no", 70, 70, 1},
      {"pressed on yes, released outside", -70, 300, -1},
      {"released on no after pressing elsewhere", 300, 70, 1},
      {"outside both", 300, 300, -1},
      {"no, pressed and released within one frame", 70, kSameFrame, 1},
      {"yes, pressed and released within one frame", -70, kSameFrame, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int result = Click(c.pressX, 80, c.releaseX, 80);
    EXPECT_EQ(dialog->clickedButton, c.answer);
    EXPECT_EQ(dialog->Answer(), c.answer);
    EXPECT_NE(result, 0);
    if (c.answer >= 0) EXPECT_TRUE(result & kMouseReleased);
  }
  // The answer lasts only for the frame of the release.
  Mouse(0, 0);
  dialog->HandleInput();
  EXPECT_EQ(dialog->Answer(), -1);
}

TEST_F(DialogSet, AScriptsDialogIsShownWithNoKindAndHidingClearsEveryKind) {
  dialog->SetWindow(kWindowDialog, 400, 250, 0, 0, 0, 0);
  dialog->clickedButton = 1;  // the answer of an earlier dialog
  dialog->Show(0);
  EXPECT_EQ(dialog->scriptOpen, 1);
  EXPECT_EQ(dialog->exitOpen | dialog->saveOpen | dialog->loadOpen, 0);
  EXPECT_EQ(dialog->Answer(), -1);
  // Buttons not set up since the dialog's own set-up are not in use.
  EXPECT_TRUE(dialog->children.empty());
  dialog->Hide(0);
  EXPECT_EQ(dialog->scriptOpen | dialog->exitOpen | dialog->saveOpen | dialog->loadOpen, 0);
  // The slot of a save confirmation is the dialog's result.
  dialog->pendingSlot = 7;
  EXPECT_EQ(dialog->GetResult(), 7);
}

}  // namespace
