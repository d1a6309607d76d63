// The backlog window: the wheel opens it, scrolls it one entry at a time and closes it
// past the newest entry; a right click closes it; the scroll bar follows the history;
// each voice button replays the voice stored with its entry; an empty history neither
// scrolls before its first entry nor reads a voice there; and opening and closing again
// and again keeps the window's lists as they were.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "core/globals.h"
#include "gfx2d/fade.h"
#include "gfx2d/history_window_layer.h"
#include "layer_fixture.h"
#include "script/window_functions.h"
#include "window_fixture.h"

namespace {

// The engine's side as the history view has it: opening puts the newest entry first and
// fades the window in with the windows bound to it; closing fades them out. Voices asked
// for are recorded instead of played.
struct FakeHistory : HistoryHooks {
  std::deque<std::string> texts, voices;
  std::vector<std::string> played;
  C_HistoryWindowLayer* window = nullptr;
  int opens = 0, closes = 0;

  const std::deque<std::string>& HistoryTexts() const override { return texts; }
  const std::deque<std::string>& HistoryVoices() const override { return voices; }
  void OpenHistory() override {
    if (window->opened) return;
    ++opens;
    window->ScrollToNewest();
    OpenWindowAndChildren(window, 200);
  }
  void CloseHistory() override {
    if (!window->opened) return;
    ++closes;
    window->opened = 0;
    CloseWindowAndChildren(window, 200);
  }
  void PlayVoice(const std::string& tag) override { played.push_back(tag); }
};

class HistoryWindow : public layertest::LayerTest {
 protected:
  void SetUp() override {
    LayerTest::SetUp();
    g_WheelSteps = 0;
    g_Fade.visible = 0;
    // As the registry makes the "HIST" window: full screen, unbound children, closed.
    window = std::make_unique<C_HistoryWindowLayer>();
    window->SetWindow(kWindowHistory, 1280, 720, 0, 0, 0, 0);
    window->ClearChildren();
    window->opened = 0;
    CloseWindowAndChildren(window.get(), 0);
    hooks.window = window.get();
    window->SetHistoryHooks(&hooks);
  }
  void TearDown() override {
    window.reset();
    g_WheelSteps = 0;
    g_MouseEvents = 0;
    g_Fade.visible = 0;
    LayerTest::TearDown();
  }

  void Fill(int n) {
    for (int i = 0; i < n; ++i) {
      hooks.texts.push_back("entry " + std::to_string(i));
      hooks.voices.push_back("");
    }
  }
  // One frame as the scene runs it: the mouse, then the tick; the clock moves on by
  // 250 ms first, so a fade begun in an earlier frame has ended.
  void Frame(uint32_t events = 0, int wheel = 0) {
    g_NowMs += 250;
    g_MouseEvents = events;
    g_WheelSteps = wheel;
    window->HandleMouse(0);
    window->Tick();
    g_MouseEvents = 0;
    g_WheelSteps = 0;
  }
  void Wheel(int steps) { Frame(0x200, steps); }
  // Opens by the wheel and lets the fade-in end.
  void Open() {
    Wheel(1);
    Frame();
    Frame();
    ASSERT_EQ(window->opened, 1);
  }
  std::vector<std::string> Rows() const {
    std::vector<std::string> out;
    for (auto* r : window->rows) out.push_back(r->text);
    return out;
  }
  std::vector<int> ShownButtons() const {
    std::vector<int> out;
    for (int i = 0; i < C_HistoryWindowLayer::kRows; ++i)
      if (window->voiceButtons[i]->shown) out.push_back(i);
    return out;
  }
  // A press and a release on voice button i in two frames.
  void ClickButton(int i) {
    const LayerPage* p = window->voiceButtons[i]->Front();
    g_MouseX = static_cast<int>(p->x);
    g_MouseY = static_cast<int>(p->y);
    Frame(kLeftDownBit);
    Frame(kLeftUpBit);
  }

  wtest::GlobalsGuard globals;
  FakeHistory hooks;
  std::unique_ptr<C_HistoryWindowLayer> window;
};

TEST_F(HistoryWindow, WheelOpensScrollsOneEntryAtATimeAndClosesPastTheNewest) {
  Fill(6);
  Open();
  EXPECT_EQ(window->Front()->Alpha(), 0xFFu);
  EXPECT_EQ(window->scrollPos, 5);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"entry 5", "", "", ""}));

  // Wheel up: older entries, one per frame, never before the first.
  Wheel(1);
  EXPECT_EQ(window->scrollPos, 4);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"entry 4", "entry 5", "", ""}));
  for (int i = 0; i < 6; ++i) Wheel(1);
  EXPECT_EQ(window->scrollPos, 0);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"entry 0", "entry 1", "entry 2", "entry 3"}));
  EXPECT_EQ(window->scrollBar->GetResult(), 0);

  // Wheel down: newer ones, the scroll bar following; at the newest it closes.
  for (int i = 0; i < 5; ++i) Wheel(-1);
  EXPECT_EQ(window->scrollPos, 5);
  EXPECT_EQ(window->scrollBar->GetResult(), 5);
  EXPECT_EQ(window->opened, 1);
  Wheel(-1);
  EXPECT_EQ(hooks.closes, 1);
  EXPECT_EQ(window->opened, 0);
  Frame();
  EXPECT_EQ(window->Front()->Alpha(), 0u);
  EXPECT_EQ(window->scrollBar->Front()->Alpha(), 0u);
  // Closed again, the wheel opens it once more, on the newest entry.
  Open();
  EXPECT_EQ(hooks.opens, 2);
  EXPECT_EQ(window->scrollPos, 5);
}

TEST_F(HistoryWindow, TheWheelOpensOnlyFromFullyClosedWithNoScreenFade) {
  Fill(3);
  // A screen fade shows: no opening.
  g_Fade.visible = 1;
  Wheel(1);
  EXPECT_EQ(hooks.opens, 0);
  g_Fade.visible = 0;
  // Wheel down never opens.
  Wheel(-1);
  EXPECT_EQ(hooks.opens, 0);

  // Still fading out after a close: no opening until it has gone.
  Open();
  g_MouseEvents = kRightUpBit;
  window->HandleMouse(0);  // the close, at the start of its fade
  g_MouseEvents = 0x200;
  g_WheelSteps = 1;
  g_NowMs += 50;
  window->Tick();
  ASSERT_GT(window->Front()->Alpha(), 0u);
  window->HandleMouse(0);
  EXPECT_EQ(hooks.opens, 1);
  Frame();
  Wheel(1);
  EXPECT_EQ(hooks.opens, 2);
}

TEST_F(HistoryWindow, ARightClickAnywhereClosesTheOpenView) {
  Fill(2);
  Open();
  g_MouseX = 500;
  g_MouseY = -300;
  Frame(kRightDownBit);
  EXPECT_EQ(window->opened, 1);
  Frame(kRightUpBit);
  EXPECT_EQ(hooks.closes, 1);
  EXPECT_EQ(window->opened, 0);
}

TEST_F(HistoryWindow, TheScrollBarSpansTheHistoryAndMovesTheRows) {
  struct Case {
    int entries;
    float knob;  // design pixels: (720 - 32) / entries, at least 32
  };
  for (const Case& c : {Case{1, 688}, Case{4, 172}, Case{100, 32}}) {
    SCOPED_TRACE(c.entries);
    hooks.texts.clear();
    hooks.voices.clear();
    Fill(c.entries);
    Open();
    HistoryScrollBar* bar = window->scrollBar;
    EXPECT_EQ(bar->minimum, 0);
    EXPECT_EQ(bar->maximum, c.entries - 1);
    EXPECT_EQ(bar->vertical, 1);
    EXPECT_FLOAT_EQ(bar->knobHeight, c.knob);
    EXPECT_EQ(bar->GetResult(), c.entries - 1);
    // The bar is bound to the window and shown with it.
    EXPECT_EQ(bar->parent, window.get());
    EXPECT_EQ(bar->Front()->Alpha(), 0xFFu);
    // Moving the bar (a drag of the real slider) scrolls the rows.
    window->scrollBar->SetValue(0);
    Frame();
    EXPECT_EQ(window->scrollPos, 0);
    EXPECT_EQ(window->rows[0]->text, "entry 0");
    Frame(kRightUpBit);
    Frame();
    ASSERT_EQ(window->opened, 0);
  }
}

TEST_F(HistoryWindow, AVoiceButtonReplaysTheVoiceOfItsEntry) {
  hooks.texts = {"a", "b", "c", "d", "e"};
  hooks.voices = {"", "<voice buf='1' file='b.ogg'>", "", "<voice buf='2' file='d.ogg'>", ""};
  Open();
  // The newest entry has no voice: no button.
  EXPECT_EQ(ShownButtons(), std::vector<int>{});
  Wheel(1);
  Wheel(1);
  Wheel(1);
  ASSERT_EQ(window->scrollPos, 1);
  // Entries 1 and 3 have voices: the buttons of rows 0 and 2, each 66 above its row.
  EXPECT_EQ(ShownButtons(), (std::vector<int>{0, 2}));
  EXPECT_FLOAT_EQ(window->voiceButtons[0]->Front()->y, -316.0f);
  EXPECT_FLOAT_EQ(window->voiceButtons[2]->Front()->y, 2 * 166.0f - 316.0f);
  EXPECT_FLOAT_EQ(window->rows[0]->Front()->y - window->voiceButtons[0]->Front()->y, 66.0f);

  ClickButton(0);
  ClickButton(1);  // hidden: entry 2 has no voice
  ClickButton(2);
  EXPECT_EQ(hooks.played, (std::vector<std::string>{"<voice buf='1' file='b.ogg'>", "<voice buf='2' file='d.ogg'>"}));
  EXPECT_EQ(window->opened, 1);
}

TEST_F(HistoryWindow, AnEmptyHistoryStaysOnItsFirstEntryAndReadsNoVoice) {
  for (auto* r : window->rows) r->SetText("kept", 0);
  // Already while it fades in: the position is the first entry, not one before it.
  Wheel(1);
  EXPECT_EQ(hooks.opens, 1);
  EXPECT_EQ(window->scrollPos, 0);
  Frame();
  Frame();
  ASSERT_EQ(window->opened, 1);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"kept", "kept", "kept", "kept"}));
  EXPECT_EQ(ShownButtons(), std::vector<int>{});
  // A button that would stand on "entry -1" is neither shown nor pressed.
  window->voiceButtons[0]->shown = 1;
  ClickButton(0);
  EXPECT_TRUE(hooks.played.empty());
  Wheel(1);
  EXPECT_EQ(window->scrollPos, 0);
  // Wheel down on the (absent) newest entry closes.
  Wheel(-1);
  EXPECT_EQ(hooks.closes, 1);
}

TEST_F(HistoryWindow, OpeningAndClosingAgainKeepsTheScrollBarBoundOnce) {
  Fill(3);
  for (int i = 0; i < 4; ++i) {
    Open();
    Frame(kRightUpBit);
    Frame();
  }
  EXPECT_EQ(hooks.opens, 4);
  EXPECT_EQ(std::count(window->children.begin(), window->children.end(), window->scrollBar), 1);
  EXPECT_EQ(window->children.size(), 1u);
}

TEST_F(HistoryWindow, DrawsWithoutATextAreaAndPassesADeviceResetToItsRows) {
  Fill(2);
  Open();
  ASSERT_EQ(window->textTarget, nullptr);
  window->Draw();  // the window itself was given no text area: it has no text to draw
  for (auto* r : window->rows) ASSERT_NE(r->textTarget, nullptr);
  window->ReleaseDeviceObjects();
  for (auto* r : window->rows) EXPECT_EQ(r->textTarget, nullptr);
  window->RestoreDeviceObjects();
  for (auto* r : window->rows) EXPECT_NE(r->textTarget, nullptr);
  window->Draw();
}

}  // namespace
