// The selection-button grid: choice buttons laid out in rows inside a window, each with a
// picture, a label and an event target that a click jumps the script to. When there are
// more choices than fit, a vertical slider at the window's right edge and the mouse
// wheel scroll the grid a row at a time; only the visible count of choices from the
// first shown row on is drawn and takes the mouse.
//
// Set-up: SetWindow, SetTextArea / SetFont / SetPitch (kept for the items, the grid
// itself shows no text), SetLayout (which empties the grid), SetButtonParts, AddItem for
// each choice, then Show. Hiding fades it out and empties it once transparent.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "gfx2d/button_layer.h"
#include "gfx2d/slide_layer.h"
#include "gfx2d/window_layer.h"

// The font the grid gives each new item.
struct GridItemFont {
  uint8_t fontType = 0;
  int32_t size = 0;
  char face[256] = {};  // code page 932, at most 255 bytes
  int32_t weight = 0;
};

class C_SelButtonsLayer : public C_WindowLayer {
 public:
  C_SelButtonsLayer();
  ~C_SelButtonsLayer() override;

  // Places the slider at the screen's right edge, the full height less a margin.
  void Init() override;
  // Not there any more: the items go.
  void Clear() override;
  int Update(int ms) override;
  int Tick() override { return Update(0); }
  bool AtRest() const override;
  void Draw() override;
  int HandleMouse(int pass) override;
  void ReleaseDeviceObjects() override;
  void RestoreDeviceObjects() override;
  // The window, then the slider inside its right edge.
  void SetWindow(int32_t kind, float width, float height, float x, float y, uint8_t draggable, int32_t) override;
  void SetTextArea(float left, float top, float right, float bottom) override;
  void SetFont(uint8_t fontType, int32_t size, const char* face, int32_t weight) override;
  void SetPitch(int32_t charSpacing, int32_t lineSpacing) override;
  void Show(int32_t fadeMs) override;
  void Hide(int32_t fadeMs) override;
  void SetEnabled(uint8_t flag) override;
  uint8_t IsEnabled() override { return enabled; }

  // Empties the grid and lays it out anew; a column count below 1 is taken as 1.
  void SetLayout(int32_t columns, int32_t visibleCount, float marginLeft, float marginTop, float columnSpacing,
                 float rowSpacing);
  // The picture (null or empty: none) and the cell size of the items added from now on.
  void SetButtonParts(const char* picture, float cellWidth, float cellHeight);
  // One choice more: a button in the next cell, labelled text, jumping to file?label.
  void AddItem(const char* file, const char* label, const char* text);
  // Nothing past the last item.
  void SetItemPopupText(int32_t index, const char* text);

  // Rows of choices, and the most rows the grid can scroll by: the first shown row goes
  // from 0 to this, so that the last row can come fully into view.
  int32_t RowCount() const;
  int32_t ScrollRange() const;

  uint8_t ready = 0;  // fully shown once: takes the slider's value and the wheel
  int32_t visibleCount = 15;
  int32_t scrollPos = 3;  // rows
  int32_t columns = 1;
  float marginLeft = 0, marginTop = 0, columnSpacing = 0, rowSpacing = 0;
  float itemTextArea[4] = {0, 0, 0, 0};
  GridItemFont itemFont;
  int32_t itemCharSpacing = 2, itemLineSpacing = 2;
  std::string itemPicture;
  float cellWidth = 32.0f, cellHeight = 32.0f;
  int32_t lastAddedIndex = 0;
  int32_t clickedIndex = -1;
  C_SlideLayer* slider = nullptr;        // owned
  std::vector<C_ButtonLayer*> items;     // owned, in the order added
  float sliderKnobWidth = 0, sliderTrackHeight = 0, sliderX = 0, sliderY = 0;
  float knobSize[2] = {0, 0};

 private:
  void PlaceSlider(float knobWidth, float trackHeight, float x, float y);
  void DeleteItems();
  // The items of the rows from the scroll position on, at most the visible count.
  template <typename F>
  void ForVisibleItems(F&& f);
};
