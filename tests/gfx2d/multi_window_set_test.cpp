// The multi-window panel on the null device: the configuration screen's controls start
// from the settings and write them back (sliders every frame, arrows clamped, check
// pairs), the voice channels are numbered one way for reading and writing, a slider
// past the voice sliders writes nothing, and closing saves once, only for the
// configuration screen; the key help closes with its button; script panels are never
// written to the settings.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "gfx2d/button_layer.h"
#include "gfx2d/check_button_layer.h"
#include "gfx2d/multi_window_set.h"
#include "gfx2d/slide_layer.h"
#include "layer_fixture.h"
#include "window_fixture.h"

namespace {

// The settings as a scene would keep them, with a record of every write.
struct FakeSettings : ConfigSettingsHooks {
  float messageSpeed = 30, autoSpeed = 70;
  int bgm = 80, se = 60;
  std::map<int, int> voices;  // channel -> volume
  uint8_t windowed = 1, skipOnlyAlready = 1, skipVoice = 0, shake = 1, skipEffect = 0;
  int writes = 0, applies = 0;
  std::vector<std::string> log;

  void SetMessageSpeed(float s) override { messageSpeed = s; }
  void SetMessageAutoSpeed(float s) override { autoSpeed = s; }
  void SetBgmVolume(int v) override { bgm = v; }
  void SetSeVolume(int v) override { se = v; }
  void SetVoiceVolume(int c, int v) override {
    if (voices[c] != v) log.push_back("voice " + std::to_string(c) + "=" + std::to_string(v));
    voices[c] = v;
  }
  void SetWindowScreen(uint8_t w) override { Set("window", windowed, w); }
  void SetSkipOnlyAlready(uint8_t on) override { Set("skipOnlyAlready", skipOnlyAlready, on); }
  void SetSkipVoice(uint8_t on) override { Set("skipVoice", skipVoice, on); }
  void SetShake(uint8_t on) override { Set("shake", shake, on); }
  void SetSkipEffect(uint8_t on) override { Set("skipEffect", skipEffect, on); }
  uint8_t LoadWindowScreen() override { return windowed; }
  uint8_t LoadSkipOnlyAlready() override { return skipOnlyAlready; }
  uint8_t LoadSkipVoice() override { return skipVoice; }
  uint8_t LoadShake() override { return shake; }
  int LoadSeVolume() override { return se; }
  int LoadVoiceVolume(int c) override { return voices[c]; }
  float LoadMessageSpeed() override { return messageSpeed; }
  float LoadMessageAutoSpeed() override { return autoSpeed; }
  int LoadBgmVolume() override { return bgm; }
  void WriteSystemData() override { ++writes; }
  void ApplyMessageSpeed() override { ++applies; }

  void Set(const char* what, uint8_t& field, uint8_t v) {
    field = v;
    log.push_back(std::string(what) + "=" + std::to_string(v));
  }
};

class MultiWindowSetTest : public layertest::LayerTest {
 protected:
  void SetUp() override {
    LayerTest::SetUp();
    g_LeftButtonHeld = 0;
    g_MouseOnControl = 0;
    g_FullScreenAllowed = 1;
    // The screens' pictures at the sizes the controls are drawn.
    const std::vector<std::pair<const char*, std::pair<int, int>>> pictures = {
        {"bg_2dconf.png", {64, 50}},          {"bg_base_left.png", {16, 100}},
        {"bg_base_right.png", {16, 100}},     {"checkBtn2.png", {152, 38}},
        {"slide_switch.png", {36, 32}},       {"slide_switch2.png", {18, 32}},
        {"btn_sep2_btlconf_back.png", {144, 28}}, {"slide_btn_sep2_left.png", {76, 32}},
        {"slide_btn_sep2_right.png", {76, 32}},   {"winBtn00.png", {500, 30}},
        {"win_h.png", {72, 72}},              {"white.bmp", {8, 8}},
    };
    for (const auto& [name, size] : pictures) WritePicture(name, size.first, size.second, 0xFF808080);
    for (int c = 0; c < 12; ++c) settings_.voices[c] = 10 + c;  // each channel its own value
    wtest::TheScene().onLine = [this](const char* line) { lines_.push_back(line); };
    panel_ = std::make_unique<C_MultiWindowSet>();
    panel_->AttachScene(&wtest::TheScene());
    panel_->settings = &settings_;
  }
  void TearDown() override {
    panel_.reset();
    g_LeftButtonHeld = 0;
    g_FullScreenAllowed = 1;
    LayerTest::TearDown();
  }

  // One frame as the scene runs it: the panel's input, then its tick.
  int Frame(int x, int y, uint32_t events, bool held) {
    Mouse(x, y, events);
    g_LeftButtonHeld = held ? 1 : 0;
    const int r = panel_->HandleConfigInput();
    panel_->Tick();
    return r;
  }
  void Click(int x, int y) {
    Frame(x, y, kLeftDownBit, true);
    Frame(x, y, kLeftUpBit, false);
  }
  // Lets the fades of the screen run out: the first tick starts them, the second ends
  // them.
  void Settle() {
    for (int i = 0; i < 2; ++i) {
      g_NowMs += 500;
      panel_->Tick();
    }
  }
  void OpenConfig() {
    panel_->SetupConfig();
    Settle();
  }
  C_SlideLayer* Slider(int i) { return panel_->SliderAt(i); }
  C_CheckButtonLayer* Check(int i) { return panel_->CheckAt(i); }
  // The centre of a control's page, centred screen pixels.
  static std::pair<int, int> Centre(C_WindowLayer* w) {
    return {static_cast<int>(w->Front()->x), static_cast<int>(w->Front()->y)};
  }

  wtest::GlobalsGuard globals_;
  FakeSettings settings_;
  std::vector<std::string> lines_;
  std::unique_ptr<C_MultiWindowSet> panel_;
};

TEST_F(MultiWindowSetTest, TheConfigurationScreenStartsFromTheSettings) {
  settings_.windowed = 0;
  settings_.skipOnlyAlready = 0;
  settings_.skipVoice = 1;
  settings_.shake = 0;
  OpenConfig();
  ASSERT_EQ(panel_->plainChildren.size(), 2u);
  ASSERT_EQ(panel_->checkChildren.size(), 8u);
  ASSERT_EQ(panel_->sliderChildren.size(), 16u);
  ASSERT_EQ(panel_->buttonChildren.size(), 33u);
  EXPECT_EQ(panel_->panelId, kPanelConfig);
  EXPECT_EQ(panel_->opened, 1);
  // Full screen, skip only read text off, skip voice on, shake off.
  const std::vector<int> checked = {1, 0, 0, 1, 1, 0, 0, 1};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(Check(i)->checked, checked[i]) << "check " << i;
  EXPECT_EQ(Slider(0)->value, 30);
  EXPECT_EQ(Slider(1)->value, 70);
  EXPECT_EQ(Slider(2)->value, 80);
  EXPECT_EQ(Slider(3)->value, 60);
  // The voice sliders in the screen's order of channels.
  const int channels[12] = {0, 11, 1, 2, 3, 4, 6, 7, 10, 9, 8, 5};
  for (int k = 0; k < 12; ++k) EXPECT_EQ(Slider(4 + k)->value, 10 + channels[k]) << "voice slider " << k;
  EXPECT_EQ(Centre(Slider(2)), std::make_pair(238, 18));
  EXPECT_EQ(Centre(Slider(4 + 5)), std::make_pair(415, 194));
  EXPECT_EQ(Centre(panel_->ButtonAt(0)), std::make_pair(430, 340));
  EXPECT_EQ(Centre(panel_->ButtonAt(10)), std::make_pair(-207 + 53, 150));
  // Message window 0 is the current text window again.
  ASSERT_EQ(lines_.size(), 1u);
  EXPECT_EQ(lines_[0], "@[DrawWindow type=\"MES\" page=\"0\"]");
  // Opening the screen changes no setting: the values read are written back unchanged.
  EXPECT_TRUE(settings_.log.empty());
  EXPECT_EQ(settings_.bgm, 80);
  // A second set-up while the screen is open is ignored.
  Slider(0)->SetValue(5);
  panel_->SetupConfig();
  EXPECT_EQ(Slider(0)->value, 5);
}

TEST_F(MultiWindowSetTest, WithoutFullScreenTheWindowPairShowsWindowAndIgnoresTheMouse) {
  g_FullScreenAllowed = 0;
  settings_.windowed = 0;
  OpenConfig();
  EXPECT_EQ(Check(0)->checked, 0);
  EXPECT_EQ(Check(1)->checked, 1);
  const auto [x, y] = Centre(Check(0));
  Click(x, y);
  EXPECT_EQ(Check(0)->checked, 0);
  EXPECT_TRUE(settings_.log.empty());
}

TEST_F(MultiWindowSetTest, ADraggedMessageSpeedSliderChangesTheSettingInThatFrame) {
  OpenConfig();
  C_SlideLayer* s = Slider(0);
  int32_t knob[4];
  s->KnobRect(knob);
  const int kx = (knob[0] + knob[2]) / 2, ky = (knob[1] + knob[3]) / 2;
  Frame(kx, ky, kLeftDownBit, true);
  ASSERT_EQ(s->state, kSlideDragging);
  for (int dx : {40, 90, -200, 500}) {
    Frame(kx + dx, ky, 0, true);
    EXPECT_NE(s->value, 30) << dx;
    EXPECT_EQ(settings_.messageSpeed, static_cast<float>(s->value)) << dx;
  }
  EXPECT_EQ(settings_.messageSpeed, 100.0f);
  // The message window's speed changes only when the screen closes.
  EXPECT_EQ(settings_.applies, 0);
}

TEST_F(MultiWindowSetTest, ArrowButtonsStepTheirSliderByTenWithinItsRange) {
  struct Case {
    const char* what;
    int button, slider, from, to;
  };
  const std::vector<Case> cases = {
      {"message speed down", 1, 0, 50, 40},  {"message speed up", 2, 0, 50, 60},
      {"up at 100 stays 100", 2, 0, 100, 100}, {"down at 0 stays 0", 1, 0, 0, 0},
      {"up at 95 stops at 100", 2, 0, 95, 100}, {"music down", 5, 2, 50, 40},
      {"effects up", 8, 3, 20, 30},          {"first voice down", 9, 4, 50, 40},
      {"first voice up", 10, 4, 50, 60},     {"last voice up at 100", 32, 15, 100, 100},
      {"last voice down", 31, 15, 100, 90},
  };
  OpenConfig();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Slider(c.slider)->SetValue(c.from);
    const auto [x, y] = Centre(panel_->ButtonAt(c.button));
    Click(x, y);
    EXPECT_EQ(Slider(c.slider)->value, c.to);
  }
  EXPECT_EQ(settings_.messageSpeed, 100.0f);
  EXPECT_EQ(settings_.bgm, 40);
  EXPECT_EQ(settings_.se, 30);
  EXPECT_EQ(settings_.voices[5], 90);  // the last voice slider is channel 5
}

TEST_F(MultiWindowSetTest, CheckPairsSwitchTheirSettingAndShowOneMarkOfTwo) {
  struct Case {
    const char* what;
    int check;
    const char* logged;
  };
  const std::vector<Case> cases = {
      {"window pair: full screen", 0, "window=0"},
      {"window pair: window", 1, "window=1"},
      {"skip only read text off", 3, "skipOnlyAlready=0"},
      {"skip only read text on", 2, "skipOnlyAlready=1"},
      {"the checked one again sets it again", 2, "skipOnlyAlready=1"},
      {"skip voice on", 4, "skipVoice=1"},
      {"shake off", 7, "shake=0"},
      {"shake on", 6, "shake=1"},
  };
  OpenConfig();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    settings_.log.clear();
    const auto [x, y] = Centre(Check(c.check));
    Click(x, y);
    ASSERT_EQ(settings_.log.size(), 1u);
    EXPECT_EQ(settings_.log[0], c.logged);
    const int first = c.check & ~1;
    EXPECT_EQ(Check(c.check)->checked, 1);
    EXPECT_EQ(Check(c.check ^ 1)->checked, 0);
    EXPECT_EQ(Check(first)->checked + Check(first + 1)->checked, 1);
  }
}

TEST_F(MultiWindowSetTest, VoiceChannelsAreWrittenUnderTheNumbersTheyAreReadFrom) {
  OpenConfig();
  settings_.log.clear();
  for (int k = 0; k < 12; ++k) Slider(4 + k)->SetValue(50 + k);
  panel_->Tick();
  const int channels[12] = {0, 11, 1, 2, 3, 4, 6, 7, 10, 9, 8, 5};
  for (int k = 0; k < 12; ++k) EXPECT_EQ(settings_.voices[channels[k]], 50 + k) << "voice slider " << k;
  EXPECT_EQ(settings_.voices.size(), 12u);  // no channel outside the twelve was written
  // Opened again, the screen shows what it wrote.
  panel_->CloseConfig(0);
  Settle();
  OpenConfig();
  for (int k = 0; k < 12; ++k) EXPECT_EQ(Slider(4 + k)->value, 50 + k) << "voice slider " << k;
}

TEST_F(MultiWindowSetTest, ASliderAddedPastTheVoiceSlidersWritesNothing) {
  OpenConfig();
  for (int i = 16; i < 19; ++i) {
    auto* extra = new C_SlideLayer;
    extra->SetWindow(kWindowSlider, 100, 20, 0, -300, 0, 0);
    extra->SetRange(10, 20, 0, SlideAxis::kHorizontal, 100, 77);
    panel_->sliderChildren.push_back(extra);
  }
  settings_.log.clear();
  const auto voicesBefore = settings_.voices;
  panel_->Tick();
  EXPECT_TRUE(settings_.log.empty());
  EXPECT_EQ(settings_.voices, voicesBefore);
  EXPECT_EQ(VoiceChannelOfSlider(12), -1);
  EXPECT_EQ(VoiceChannelOfSlider(-1), -1);
}

TEST_F(MultiWindowSetTest, ClosingSavesOnceForTheConfigurationScreenOnly) {
  OpenConfig();
  panel_->Hide(100);  // a script's CloseAllWindow on "MULTI" closes it the same way
  EXPECT_EQ(settings_.writes, 1);
  EXPECT_EQ(settings_.applies, 1);
  EXPECT_EQ(panel_->panelId, kPanelScript);
  EXPECT_EQ(panel_->opened, 1);  // until the fade has ended
  panel_->CloseConfig(100);      // closing again while it fades saves nothing more
  Settle();
  EXPECT_EQ(panel_->opened, 0);
  EXPECT_EQ(settings_.writes, 1);
  // The back button asks the scene to close the screen and closes nothing itself.
  OpenConfig();
  const auto [bx, by] = Centre(panel_->ButtonAt(0));
  Frame(bx, by, kLeftDownBit, true);
  Frame(bx, by, kLeftUpBit, false);
  EXPECT_EQ(panel_->backRequested, 1);
  EXPECT_EQ(settings_.writes, 1);
  Frame(0, 0, 0, false);
  EXPECT_EQ(panel_->backRequested, 0);
}

TEST_F(MultiWindowSetTest, TheKeyHelpClosesWithItsButtonAndSavesNothing) {
  panel_->SetupHelp();
  Settle();
  EXPECT_EQ(panel_->panelId, kPanelHelp);
  ASSERT_EQ(panel_->plainChildren.size(), 2u);
  ASSERT_EQ(panel_->buttonChildren.size(), 1u);
  EXPECT_EQ(panel_->ButtonAt(0)->text, "\x82\x6e\x82\x6a");  // ＯＫ
  EXPECT_EQ(Frame(300, -100, 0, false), 1);  // the open panel takes the mouse
  const auto [x, y] = Centre(panel_->ButtonAt(0));
  EXPECT_EQ(std::make_pair(x, y), std::make_pair(0, 160));
  Click(x, y);
  Settle();
  EXPECT_EQ(panel_->opened, 0);
  EXPECT_EQ(panel_->panelId, kPanelScript);
  EXPECT_EQ(settings_.writes, 0);
  EXPECT_EQ(Frame(x, y, 0, false), 0);  // closed, it takes no mouse
}

TEST_F(MultiWindowSetTest, AScriptPanelIsNeverWrittenToTheSettings) {
  // Set up as the registry sets one up: the panel, then a slider and a check pair.
  panel_->SetWindow(kWindowPlain, 400, 300, 0, 0, 0, 0);
  auto* s = new C_SlideLayer;
  s->SetWindow(kWindowSlider, 200, 20, 0, 0, 0, 0);
  s->SetRange(20, 20, 0, SlideAxis::kHorizontal, 100, 33);
  panel_->sliderChildren.push_back(s);
  for (int i = 0; i < 2; ++i) {
    auto* c = new C_CheckButtonLayer;
    c->SetWindow(kWindowCheck, 40, 40, -100 + 200 * i, 100, 0, 0);
    panel_->checkChildren.push_back(c);
  }
  panel_->Show(0);
  Settle();
  Click(-100, 100);
  EXPECT_EQ(panel_->CheckAt(0)->checked, 1);  // a plain check box toggles by itself
  EXPECT_EQ(panel_->CheckAt(1)->checked, 0);
  panel_->Hide(0);
  Settle();
  EXPECT_EQ(settings_.messageSpeed, 30.0f);
  EXPECT_TRUE(settings_.log.empty());
  EXPECT_EQ(settings_.writes, 0);
}

}  // namespace
