// C_CheckButtonLayer: set-up, the mouse and the draw of box and mark.
#include "gfx2d/check_button_layer.h"

#include "core/globals.h"
#include "core/render_device.h"

C_CheckButtonLayer::C_CheckButtonLayer() {
  kind = kWindowCheck;
  text.clear();
}

void C_CheckButtonLayer::SetPicture(const char* file, const int32_t* sourceRect, int backPage) {
  C_BaseLayer::SetPicture(file, sourceRect, backPage);
  const LayerPage* p = Page(backPage);
  frameWidth = (p->imageRect[2] - p->imageRect[0] + 1) / 4;
}

void C_CheckButtonLayer::SetWindow(int32_t kindArg, float width, float height, float x, float y, uint8_t drag,
                                   int32_t) {
  C_ControlStrip::LayOut(this, kindArg, width, height, x, y, drag);
}

int C_CheckButtonLayer::HandleMouse(int pass) {
  // A running script owns the check boxes: the player cannot change what it reads.
  const LayerSceneHooks* scene = owner ? owner : LayerScene();
  if ((scene && scene->EventState() == kEventRunning) || state == kButtonDisabled) return 0;
  if (!HitTest(g_MouseX, g_MouseY)) {
    state = kButtonNormal;
    leftGrabX = leftGrabY = 0;
    return 0;
  }
  g_MouseOnControl = 1;
  state = kButtonHover;
  // A press another layer of the group has taken is not this box's.
  if (!(g_MouseEvents & kLeftDownBit) || pass != 0) return (g_MouseEvents & kLeftUpBit) ? kMouseReleased : 0;
  checked = checked ? 0 : 1;
  if (clickCallback.operation) clickCallback.operation(owner, GetEventFile(0), GetEventLabel(0));
  return kMousePressed;
}

int C_CheckButtonLayer::Update(int) {
  UpdatePage(pageIndex, 0);
  UpdatePage(pageIndex ^ 1, 0);
  shownState = state;
  FollowParent();
  MoveChildren();
  stateFlags = 0;
  ComputeStateFlags();
  return stateFlags;
}

void C_CheckButtonLayer::Draw() {
  gpu::Device* d = g_Device;
  if (!shown || !d) return;
  if (g_Sprite && g_Sprite->InBatch()) g_Sprite->Flush();
  const uint32_t savedFvf = d->GetVertexFormat();
  d->SetRenderState(gpu::RenderState::SeparateAlphaBlendEnable, true);
  const int s = state < 0 ? 0 : state > 2 ? 2 : state;
  for (int back = 1; back >= 0; --back) {
    LayerPage* p = Page(back);
    if (!C_ControlStrip::BeginPage(p, back == 1)) continue;
    strip_.DrawQuad(p, StripFrame{0.25f, 0.25f * s});
    // The mark is the strip's last frame, drawn over the box.
    if (checked && p->texture) strip_.DrawQuad(p, StripFrame{0.25f, 0.75f});
    C_ControlStrip::EndPage();
    if (textTarget) DrawTextLayer(back ? 1 : 0);
  }
  d->SetRenderState(gpu::RenderState::SeparateAlphaBlendEnable, false);
  d->SetVertexFormat(savedFvf);
}
