// The multi-window panel: a window that owns four lists of child windows (plain
// windows, buttons, sliders, check buttons) and shows, hides, updates, draws and takes
// the mouse for all of them as one piece. Scripts build panels of their own through the
// window registry ("MULTI_PLN", "STATUS_BTN", ...); the "MULTI" panel also builds the two
// screens the system itself offers, the configuration screen and the key help.
//
// While the configuration screen is open the panel writes its sliders into the player's
// settings every frame and applies its check-button pairs as they are pressed, so the
// player hears and sees a change at once; closing it saves the system data once.
#pragma once
#include <cstdint>
#include <vector>

#include "gfx2d/window_layer.h"

class C_ButtonLayer;
class C_CheckButtonLayer;
class C_SlideLayer;

// What the configuration screen reads and changes of the player's settings. The scene
// keeps the settings (its working copies, the sound player's volumes and the "S_"
// variables); the panel reaches them only through this, so a panel outside a scene
// (tests, tools) changes nothing.
class ConfigSettingsHooks {
 public:
  virtual ~ConfigSettingsHooks() = default;
  virtual void SetMessageSpeed(float speed) = 0;
  virtual void SetMessageAutoSpeed(float speed) = 0;
  virtual void SetBgmVolume(int volume) = 0;
  virtual void SetSeVolume(int volume) = 0;
  virtual void SetVoiceVolume(int channel, int volume) = 0;
  virtual void SetWindowScreen(uint8_t windowed) = 0;
  virtual void SetSkipOnlyAlready(uint8_t on) = 0;
  virtual void SetSkipVoice(uint8_t on) = 0;
  virtual void SetShake(uint8_t on) = 0;
  virtual void SetSkipEffect(uint8_t on) = 0;
  virtual uint8_t LoadWindowScreen() = 0;
  virtual uint8_t LoadSkipOnlyAlready() = 0;
  virtual uint8_t LoadSkipVoice() = 0;
  virtual uint8_t LoadShake() = 0;
  virtual int LoadSeVolume() = 0;
  virtual int LoadVoiceVolume(int channel) = 0;
  // The message speeds and the music volume as their variables hold them; each is also
  // stored as the scene's working copy (the music volume as the master of both music
  // slots, not applied).
  virtual float LoadMessageSpeed() = 0;
  virtual float LoadMessageAutoSpeed() = 0;
  virtual int LoadBgmVolume() = 0;
  virtual void WriteSystemData() = 0;
  virtual void ApplyMessageSpeed() = 0;
};

// The configuration screen's voice sliders: slider kFirstVoiceSlider + k stands for
// voice channel VoiceChannelOfSlider(k), k = 0 .. kVoiceSliderCount - 1; -1 for any other
// k. The channel is the number the settings store it under both ways, read and written.
constexpr int kFirstVoiceSlider = 4;
constexpr int kVoiceSliderCount = 12;
int VoiceChannelOfSlider(int k);

enum PanelId : int32_t {
  kPanelScript = -1,  // built by scripts, or closed
  kPanelHelp = 0,
  kPanelConfig = 1,
};

class C_MultiWindowSet : public C_WindowLayer {
 public:
  C_MultiWindowSet() = default;
  ~C_MultiWindowSet() override;
  C_MultiWindowSet(const C_MultiWindowSet&) = delete;
  C_MultiWindowSet& operator=(const C_MultiWindowSet&) = delete;

  void Init() override {}
  // Every child of the four lists deleted, the lists emptied.
  void Clear() override;
  // The window's update, the end of a fade-out, the children; while the configuration
  // screen is open the sliders' values go into the settings.
  int Update(int ms) override;
  int Tick() override { return Update(0); }
  bool AtRest() const override;
  void SwapPages() override;
  void FinishAnimations() override;
  // The panel and its children in use, only while it is open.
  void DrawPages(float z) override;
  // The due glyphs of the panel and of the children DrawPages draws, only while it is
  // open: the scene types every window before it clears the frame (see
  // C_BaseScene::TypeWindowTexts), and DrawPages then finds nothing left to type.
  void TypePendingTexts();
  void ReleaseDeviceObjects() override;
  void RestoreDeviceObjects() override;
  // Marks every child as not in use (the registry sets up those a script names again).
  void SetWindow(int32_t kind, float width, float height, float x, float y, uint8_t draggable, int32_t) override;
  void Show(int32_t fadeMs) override;
  void Hide(int32_t fadeMs) override { CloseConfig(fadeMs); }

  // The two screens; nothing while the panel is visible or still open.
  void SetupConfig();
  void SetupHelp();
  // Fades the panel and its children out; the configuration screen saves the system
  // data and applies the message speeds first.
  void CloseConfig(int32_t fadeMs);
  // The panel's mouse: 0 while it is not open, else the result of the child that took
  // the mouse or 1 (the open panel takes it).
  int HandleConfigInput();

  // The children as their classes (null for an empty entry, one of another class or an
  // index past the end).
  C_ButtonLayer* ButtonAt(size_t i) const;
  C_SlideLayer* SliderAt(size_t i) const;
  C_CheckButtonLayer* CheckAt(size_t i) const;

  uint8_t opened = 0;
  uint8_t backRequested = 0;
  int32_t panelId = kPanelScript;
  // Owned; an entry may be null (a page a script skipped).
  std::vector<C_WindowLayer*> plainChildren, buttonChildren, sliderChildren, checkChildren;
  ConfigSettingsHooks* settings = nullptr;  // not owned

 private:
  // Neither visible nor still open: the screens may be built.
  bool Closed() { return !IsShown() && opened == 0; }
  template <class F>
  void ForEachChild(F f) const {
    for (auto* list : {&plainChildren, &buttonChildren, &sliderChildren, &checkChildren})
      for (C_WindowLayer* w : *list)
        if (w) f(w);
  }
  // In use, shown, enabled and not fully transparent: drawn with the panel.
  static bool ChildDrawn(C_WindowLayer* w);
  // Appended to the panel's children unless listed already.
  void Adopt(C_WindowLayer* child);
  // A child of the system's own screens, set up the way the screens need it.
  void AddConfigChild(std::vector<C_WindowLayer*>& list, C_WindowLayer* w, const char* type, const char* picture,
                      int32_t kind, float width, float height, float x, float y);
  void StepSlider(size_t slider, bool up);
  void ApplyCheckPair(size_t pair, uint8_t on);
  int ConfigButtons();
  int ConfigChecks();
};
