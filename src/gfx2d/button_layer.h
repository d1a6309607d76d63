// The push button: a window drawn from one picture that holds a horizontal strip of state
// frames (disabled, normal, hover, pressed, clicked; fewer frames share them). It takes
// the mouse once a frame, reports a click to its scene through the click callback with
// its first event string, and runs the window's click commands.
//
// The strip draw is shared with the check button (check_button_layer.h): both draw the
// page quad through a texture matrix that picks one frame of the strip.
#pragma once
#include <cstdint>

#include "gfx2d/window_layer.h"

// The picture a control without a picture of its own is drawn with, and whose size
// stands in for the missing picture's.
constexpr const char* kControlWhitePicture = "white.bmp";

// The texture window of one strip frame: u scale and u offset (v is always the whole
// picture).
struct StripFrame {
  float uScale = 1.0f;
  float uOffset = 0.0f;
};

// Button states; the check button uses the first three.
enum ButtonState : int32_t {
  kButtonDisabled = 0,
  kButtonNormal = 1,
  kButtonHover = 2,
  kButtonPressed = 3,
  kButtonClicked = 4,
};

// The frame a button strip of frameCount frames (1 to 5) shows for a drawn state (0 to 4);
// minimum: a two-frame strip of a "minimum" picture, which samples a little inside each
// half so the neighbouring frame does not bleed in.
StripFrame ButtonStripFrame(int32_t frameCount, uint8_t minimum, int32_t drawnState);

// The pieces of the strip draw both controls share. A control keeps a reference to the
// white picture while it has no picture of its own, so it can be drawn plain.
class C_ControlStrip {
 public:
  ~C_ControlStrip();
  // Before a page: blend factors, depth clear, texture factor and the page's placement.
  // False when the page is not drawn (not enabled or transparent).
  static bool BeginPage(LayerPage* page, bool back);
  // One quad of the page: with its texture through the frame's texture window (written
  // into the page's uv fields), else with the white picture.
  void DrawQuad(LayerPage* page, const StripFrame& frame);
  static void EndPage();
  // The page's picture size, with the white picture's standing in when it has none: the
  // scales are the window size over it.
  static void PictureSize(const LayerPage* page, float* width, float* height);
  // The set-up push and check buttons share: the control leaves its parent and its
  // bindings, takes its place and size in the design space (a page without a picture
  // takes the white picture's size, so its hit test and its quad agree with the scales)
  // and opens hidden, for Show to fade it in.
  static void LayOut(C_WindowLayer* w, int32_t kind, float width, float height, float x, float y, uint8_t drag);

 private:
  gpu::Texture* White();
  gpu::Texture* white_ = nullptr;  // one reference of the cache's, taken on first need
  bool whiteTried_ = false;
};

class C_ButtonLayer : public C_WindowLayer {
 public:
  C_ButtonLayer();
  ~C_ButtonLayer() override = default;

  void Init() override {}
  void Clear() override {}
  // Both pages, the click flash, following the parent; returns the state flags.
  int Update(int ms) override;
  int Tick() override { return Update(0); }
  bool AtRest() const override;
  void Draw() override;
  // The picture, then the strip's frame count ("_sep" and a digit 1 to 4, else 5), the
  // minimum flag and the frame width.
  void SetPicture(const char* file, const int32_t* sourceRect, int backPage) override;
  int HandleMouse(int pass) override;
  void SetWindow(int32_t kind, float width, float height, float x, float y, uint8_t draggable, int32_t) override;
  void SetEnabled(uint8_t flag) override {
    enabled = flag;
    state = flag ? kButtonNormal : kButtonDisabled;
  }
  // What a click does, for the keys and the right click; nothing while disabled.
  virtual void Click();

  // The page rectangle, except that the character-select strip's picture leaves a band
  // at its top and bottom that does not count.
  bool HitTest(int32_t mouseX, int32_t mouseY);
  // The state drawn this frame: the toggle display state for a mode toggle.
  int32_t DrawnState() const { return toggle ? toggleState : shownState; }

  int32_t state = kButtonNormal;
  int32_t shownState = 0;
  // The state shown after the last update, and whether that update changed it: a frame
  // that changes it (the scene enabling its buttons when the script starts to wait) must
  // be drawn, not kept.
  int32_t drawnAfterUpdate = -1;
  bool drawnChanged = true;
  int32_t flashMs = 0;  // while positive the clicked frame shows
  int32_t frameWidth = 0;
  int32_t frameCount = 5;
  uint8_t minimum = 0;
  // The message window's skip and auto buttons: the scene sets toggleState (1, 2 or 3)
  // every frame and the button draws that instead of its own state.
  uint8_t toggle = 0;
  int32_t toggleState = 1;

 private:
  void ClickNow();
  C_ControlStrip strip_;
};
