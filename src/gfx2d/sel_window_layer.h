// The selection window: the choices of a script selection as the lines of a text
// window, one choice a line, picked with the mouse (a release over a line) or with the
// keys (the arrows put the cursor on a line, Enter or a pad button picks it). The chosen
// line is the window's result, read once; with a jump target, choosing jumps the script
// to that line's event target at once.
//
// A selection runs: the choices are given (SetChoices, window inactive), the window is
// activated (SetEnabled(1)), then a line is chosen.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/pad_input.h"
#include "gfx2d/window_layer.h"

// One choice: its line of text and its event target (file?label). Text and target
// travel together, so a text can never be shown beside another choice's target.
struct SelectChoice {
  std::string text;
  std::string target;
};

class C_SelWindowLayer : public C_WindowLayer {
 public:
  C_SelWindowLayer();
  ~C_SelWindowLayer() override;

  // Pages, the drag and the state flags.
  int Update(int ms) override;
  // The frame and text of both pages, then the bar over the hovered line.
  void Draw() override;
  // Line picking; the picture layer's own input only when no line is under the mouse.
  int HandleMouse(int pass) override;
  void ReleaseDeviceObjects() override;
  void RestoreDeviceObjects() override;
  // Starts typing the text and counts its lines (one choice a line, the empty text none);
  // the window is inactive until SetEnabled(1).
  void SetText(const char* text, int32_t length) override;
  // The chosen line, or -1; reading it resets it to -1.
  int32_t GetResult() override;

  // The choices as the window's lines and event strings, in one step: line i is
  // choices[i].text and starts choices[i].target. A line feed inside a choice's text
  // would split it into two lines and move every later line off its target, so it is
  // shown as a space.
  void SetChoices(const std::vector<SelectChoice>& choices);

  // The keys of this frame: the first vertical axis moves the hovered line (and the
  // cursor onto it); a pad button or Enter held picks the line under the cursor at the
  // next HandleMouse. Returns 0.
  int HandleKeys(const PadInput& input, const PadInput& previous);

  // With an operation, choosing line i deactivates the window and calls it with the file
  // and label of event string i: the scene's jump to the choice, marking the line a
  // saved game resumes at and updating the checkpoint.
  void SetJumpTarget(LayerSceneHooks* scene, ClickOperation operation);

  // Geometry of the lines, centred screen pixels.
  int32_t TextLeft();
  int32_t TextRight();
  int32_t TextTop();
  float LinePitch() const;
  // The line under the point, or -1; a point on the border of two lines is the upper's.
  int LineAt(int32_t x, int32_t y);

  int32_t choiceCount = 0;
  int32_t hoverIndex = -1;
  int32_t result = -1;
  std::unique_ptr<C_BaseCharaLayer> highlight;  // "white.bmp": the texture of the hover bar
  uint8_t confirmRequested = 0;
  uint8_t savedEnabled = 0;
  std::string savedText;
  std::vector<std::string> savedEventStrings;
  LayerSceneHooks* jumpScene = nullptr;
  ClickOperation jumpOperation = nullptr;

 private:
  void MakeHighlight();
  void DrawHighlight();
};

// Darkens the screen behind a selection window: black at half the layer's alpha over
// the whole screen, for each page of the layer that shows. white is the plain white
// texture the engine keeps (drawn tinted by the factor); without one nothing is drawn.
void DrawWindowBackdrop(C_BaseLayer* layer, gpu::Texture* white);
