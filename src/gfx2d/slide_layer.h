// The slider: a flat track with a bevelled knob that moves between two end points and
// maps its place on the track to a whole value between a minimum and a maximum. Scripts
// use it as a value bar ("SLIDE"); the panels, the history window and the choice grid
// use it as their value or scroll bar.
//
// Set-up order: SetWindow (the track: its page rectangle), SetRange (knob size, range,
// initial value; the knob's path is worked out from the page as it stands then), then
// optionally SetColours and SetPicture (which only textures the knob), then Show.
//
// Input: a press on the track steps the value by one toward the mouse; a press on the
// knob drags it, and the drag follows the mouse until the button is let go, wherever
// the mouse goes.
#pragma once
#include <cstdint>

#include "gfx2d/window_layer.h"

// Which way the knob moves. A type of its own, so that a call that puts the range's
// ends where the axis belongs does not compile.
enum class SlideAxis : int32_t { kHorizontal = 0, kVertical = 1 };

// The slider's states, as its drawing and its input read them.
enum SlidePhase : int32_t {
  kSlideDisabled = 0,
  kSlideNormal = 1,
  kSlideHover = 2,     // the mouse is over the track
  kSlidePressed = 3,   // the track is held down
  kSlideDragging = 6,  // the knob is being dragged
};

// The four quads of one page's draw: the track, then the knob's light edge, its dark
// edge and its face; two triangles of pre-transformed vertices each.
constexpr int kSlideQuadCount = 4;
constexpr int kSlideVertexCount = kSlideQuadCount * 6;

class C_SlideLayer : public C_WindowLayer {
 public:
  C_SlideLayer();
  ~C_SlideLayer() override;

  int Update(int ms) override;
  void Draw() override;
  // The picture textures the knob only: the page keeps the size and place SetWindow gave
  // it, so the track does not take the picture's size.
  void SetPicture(const char* file, const int32_t* sourceRect, int backPage) override;
  int HandleMouse(int pass) override;
  // The track: the page rectangle width x height design pixels at (x, y), invisible
  // until Show. Unlike a text window's set-up it keeps the event strings and the text.
  void SetWindow(int32_t kind, float width, float height, float x, float y, uint8_t draggable, int32_t) override;
  int32_t GetResult() override { return value; }
  void SetEnabled(uint8_t flag) override {
    enabled = flag;
    state = flag ? kSlideNormal : kSlideDisabled;
  }
  // The slider moves by itself only while the knob is dragged.
  bool AtRest() const override { return state != kSlideDragging && C_WindowLayer::AtRest(); }

  // Knob size in design pixels, the range, which way the knob moves and the initial
  // value. The knob's path runs between the page's ends less half a knob at each end,
  // from the page as it is now; call again after the page moves.
  void SetRange(float knobWidth, float knobHeight, int32_t minimum, SlideAxis axis, int32_t maximum, int32_t initial);
  // Clamped into the range; the knob goes to the matching place.
  void SetValue(int32_t v);
  // 0..1 along the track (clamped; a value that is not a number counts as 0); the value
  // follows, truncated toward zero.
  void SetRatio(float r);
  void SetColours(uint32_t track, uint32_t trackActive, uint32_t knob, uint32_t knobActive);
  // Called with the file and label of event string 0 when a press on the track is
  // released over the slider.
  void SetReleaseCallback(LayerSceneHooks* scene, ClickOperation operation, int32_t id = -1);

  // The knob's rectangle in centred screen pixels, edges truncated, as the hit tests
  // use it: left, top, right, bottom.
  void KnobRect(int32_t out[4]) const;
  // One page's four quads as Draw sends them (backPage as in Page()).
  void BuildQuads(int backPage, FrameVertex out[kSlideVertexCount]);

  int32_t state = kSlideNormal;
  int32_t shownState = 0;
  int32_t vertical = 0;
  float trackStartX = 0, trackStartY = 0, trackEndX = 0, trackEndY = 0;  // design units from the centre
  float knobWidth = 0, knobHeight = 0;
  float ratio = 0;
  int32_t minimum = 0, maximum = 0, value = 0;
  uint32_t trackColour = 0, trackActiveColour = 0;
  uint32_t knobColour = 0, knobActiveColour = 0;
  ClickCallback releaseCallback;
  LayerSceneHooks* releaseOwner = nullptr;

 private:
  // The knob centre in design units from the screen centre.
  void KnobCentre(float* x, float* y) const;
  // A range whose maximum is not above its minimum holds one value only.
  bool HasSpan() const { return maximum > minimum; }
};
