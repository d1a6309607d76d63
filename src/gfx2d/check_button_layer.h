// The check box: a window drawn from a strip of four frames (disabled box, normal box,
// hover box, check mark), the mark drawn over the box while checked. It toggles on the
// press, not on the release, so the player sees the mark change under the finger.
#pragma once
#include <cstdint>

#include "gfx2d/button_layer.h"

class C_CheckButtonLayer : public C_WindowLayer {
 public:
  C_CheckButtonLayer();
  ~C_CheckButtonLayer() override = default;

  void Init() override {}
  void Clear() override {}
  int Update(int ms) override;
  int Tick() override { return Update(0); }
  bool AtRest() const override { return shownState == state && C_WindowLayer::AtRest(); }
  void Draw() override;
  // The picture, then the frame width: a quarter of the strip.
  void SetPicture(const char* file, const int32_t* sourceRect, int backPage) override;
  int HandleMouse(int pass) override;
  void SetWindow(int32_t kind, float width, float height, float x, float y, uint8_t draggable, int32_t) override;
  void SetEnabled(uint8_t flag) override {
    enabled = flag;
    state = flag ? kButtonNormal : kButtonDisabled;
  }

  // The point lies in the front page's rectangle, edges included.
  bool HitTest(int32_t mouseX, int32_t mouseY) { return C_BaseCharaLayer::HitTest(mouseX, mouseY); }

  int32_t state = kButtonNormal;  // 0 disabled, 1 normal, 2 hover
  int32_t shownState = 0;
  int32_t frameWidth = 0;
  // Read and written directly by the event engine, the configuration screen and the
  // save data.
  uint8_t checked = 0;

 private:
  C_ControlStrip strip_;
};
