// C_SelButtonsLayer: layout, items, scrolling, the mouse and the draw of frame, slider
// and the visible items.
#include "gfx2d/sel_buttons_layer.h"

#include <algorithm>
#include <cstring>

#include "core/globals.h"
#include "core/render_device.h"
#include "gfx2d/layer_2d_target.h"

namespace {

// The scroll bar's track, active track, knob and active knob.
constexpr uint32_t kTrackColour = 0x12000000, kTrackActiveColour = 0x40FFFFFF;
constexpr uint32_t kKnobColour = 0xFF4069B4, kKnobActiveColour = 0xFF8EA9DA;
// A disabled grid is drawn dimmed.
constexpr uint32_t kDimMask = 0xFFAAAAAA;
// The knob never gets shorter than this, however many rows there are.
constexpr float kMinKnobHeight = 16.0f;

}  // namespace

// ---- construction ----

C_SelButtonsLayer::C_SelButtonsLayer() {
  // Must exist before Init, which places it through PlaceSlider.
  slider = new C_SlideLayer();
  Init();
}

C_SelButtonsLayer::~C_SelButtonsLayer() {
  delete slider;
  DeleteItems();
}

// Clearing the list along with the items makes a second call harmless, as when a completed hide is
// followed by the destructor.
void C_SelButtonsLayer::DeleteItems() {
  for (C_ButtonLayer* item : items) delete item;
  items.clear();
}

// Leaves the bar with a range of 0 and a knob as long as its track; Show works out the real range
// and knob once the items are known.
void C_SelButtonsLayer::PlaceSlider(float knobWidth, float trackHeight, float x, float y) {
  sliderKnobWidth = knobWidth;
  sliderTrackHeight = trackHeight;
  sliderX = x;
  sliderY = y;
  knobSize[0] = knobWidth;
  knobSize[1] = trackHeight;
  slider->SetWindow(kWindowSlider, knobWidth, trackHeight, x, y, 0, 0);
  slider->SetRange(knobWidth, trackHeight, 0, SlideAxis::kVertical, 0, 0);
  slider->SetColours(kTrackColour, kTrackActiveColour, kKnobColour, kKnobActiveColour);
}

void C_SelButtonsLayer::Init() {
  delete textTarget;
  textTarget = nullptr;
  PlaceSlider(32, static_cast<float>(g_DesignHeight - 48), static_cast<float>(g_DesignWidth) / 2 - 38, 0);
}

void C_SelButtonsLayer::Clear() {
  // Update and Draw return at once while this is 0; Show sets it again.
  exists = 0;
  DeleteItems();
}

void C_SelButtonsLayer::SetWindow(int32_t kindArg, float width, float height, float x, float y, uint8_t drag,
                                  int32_t extra) {
  C_WindowLayer::SetWindow(kindArg, width, height, x, y, drag, extra);
  // x is the window's centre, so the bar sits 20 in from the right edge: a window 400 wide and 300
  // high at x 0 gets its bar at x 180 with a track of 268.
  PlaceSlider(20, height - 32, x + width / 2 - 20, y);
}

// ---- what the items are given ----

void C_SelButtonsLayer::SetTextArea(float left, float top, float right, float bottom) {
  // Only stored here, like the font, the pitch and the button parts. AddItem hands the values to
  // each new item, so they have to be set before the items are added; those already there keep
  // what they got.
  itemTextArea[0] = left;
  itemTextArea[1] = top;
  itemTextArea[2] = right;
  itemTextArea[3] = bottom;
}

void C_SelButtonsLayer::SetFont(uint8_t fontType, int32_t size, const char* face, int32_t weight) {
  itemFont.fontType = fontType;
  itemFont.size = size;
  // strncpy does not terminate a name that fills its limit; the zeroed last byte does. A null face
  // leaves the name empty.
  std::memset(itemFont.face, 0, sizeof itemFont.face);
  if (face) std::strncpy(itemFont.face, face, sizeof itemFont.face - 1);
  itemFont.weight = weight;
}

void C_SelButtonsLayer::SetPitch(int32_t cs, int32_t ls) {
  itemCharSpacing = cs;
  itemLineSpacing = ls;
}

void C_SelButtonsLayer::SetLayout(int32_t columnsArg, int32_t visible, float left, float top, float colSpacing,
                                  float rowSpacingArg) {
  // Items are placed by dividing by the column count: a grid has at least one column.
  columns = std::max(1, columnsArg);
  visibleCount = visible;
  marginLeft = left;
  marginTop = top;
  columnSpacing = colSpacing;
  rowSpacing = rowSpacingArg;
  scrollPos = 0;
  // The old items were placed by the old layout, so they go, and the caller adds its items after
  // this call.
  DeleteItems();
}

void C_SelButtonsLayer::SetButtonParts(const char* picture, float width, float height) {
  itemPicture = picture ? picture : "";
  cellWidth = width;
  cellHeight = height;
}

void C_SelButtonsLayer::AddItem(const char* file, const char* label, const char* choiceText) {
  const float s = g_LayoutScale;
  const int32_t n = static_cast<int32_t>(items.size());
  lastAddedIndex = n;
  // Cells fill row by row: with three columns, item 7 goes to column 1 of row 2.
  const int32_t column = n % columns, row = n / columns;
  const LayerPage* p = Front();
  // The page holds its centre in scaled units. Dividing by the layout scale gives the unscaled
  // units that SetWindow is given for the items.
  const float left = (p->x - p->width * p->scaleX / 2) / s;
  const float top = (p->y - p->height * p->scaleY / 2) / s;
  // With left 100, cells 80 wide, spacing 10 and margin 5, column 2 is centred at 100 + 180 + 40 +
  // 5 = 325.
  const float cx = left + (columnSpacing + cellWidth) * column + cellWidth / 2 + marginLeft;
  const float cy = top + (rowSpacing + cellHeight) * row + cellHeight / 2 + marginTop;

  auto* item = new C_ButtonLayer();
  items.push_back(item);
  item->AttachScene(owner);
  if (!itemPicture.empty()) item->SetPicture(itemPicture.c_str(), nullptr, 0);
  item->SetWindow(kWindowButton, cellWidth, cellHeight, cx, cy, 0, 0);
  item->SetTextArea(itemTextArea[0], itemTextArea[1], itemTextArea[2], itemTextArea[3]);
  item->SetFont(itemFont.fontType, itemFont.size, itemFont.face, itemFont.weight);
  item->SetPitch(itemCharSpacing, itemLineSpacing);
  item->textColour = textColour;
  item->secondsPerChar = secondsPerChar;
  item->SetText(choiceText ? choiceText : "", 0);

  item->SetClickCallback(owner, SceneJumpEvent, 0);
  item->callbackSuppressed = 0;
  item->AttachScene(owner);
  // The jump target is written as file?label; a null file gives "?label".
  item->AddEventString(std::string(file ? file : "") + "?" + (label ? label : ""));
}

void C_SelButtonsLayer::SetItemPopupText(int32_t index, const char* t) {
  // The negative test comes first, because the cast would turn -1 into a huge index.
  if (index < 0 || static_cast<size_t>(index) >= items.size()) return;
  items[index]->popupText = t ? t : "";
}

// ---- scrolling ----

int32_t C_SelButtonsLayer::RowCount() const {
  const int32_t n = static_cast<int32_t>(items.size());
  // Rounds up, so a part-filled last row counts: 7 items in 3 columns make 3 rows.
  return (n + columns - 1) / columns;
}

int32_t C_SelButtonsLayer::ScrollRange() const {
  if (static_cast<int32_t>(items.size()) <= visibleCount) return 0;
  // The scroll position counts rows, so its range does too; counting items here would
  // let a grid of several columns scroll on past its last row into emptiness.
  const int32_t visibleRows = std::max(1, visibleCount / columns);
  // With 10 items in 3 columns and 6 visible there are 4 rows, 2 of them in view, so the range is
  // 2 and the last position shows rows 2 and 3.
  return std::max(0, RowCount() - visibleRows);
}

// Calls f with index, row and item for up to visibleCount items, starting at row scrollPos: with 3
// columns, 6 visible and scrollPos 1 these are items 3 to 8. HandleMouse and Draw both go through
// it, so the items offered the mouse are the ones drawn.
template <typename F>
void C_SelButtonsLayer::ForVisibleItems(F&& f) {
  int32_t taken = 0;
  for (size_t k = 0; k < items.size() && taken < visibleCount; ++k) {
    const int32_t row = static_cast<int32_t>(k) / columns;
    if (row < scrollPos) continue;
    ++taken;
    f(static_cast<int32_t>(k), row, items[k]);
  }
}

// ---- show, hide, enable ----

void C_SelButtonsLayer::Show(int32_t fadeMs) {
  clickedIndex = -1;
  scrollPos = 0;
  // The range is set every time, also when everything fits: a range left from a fuller
  // showing would otherwise hand its old value back as the first row.
  const int32_t range = ScrollRange();
  float knobHeight = sliderTrackHeight;
  // The knob shrinks as the range grows: a track of 268 gives 67 for a range of 3, while a range
  // of 30 would give under 9 and is held at 16.
  if (range > 0) knobHeight = std::max(kMinKnobHeight, sliderTrackHeight / static_cast<float>(range + 1));
  knobSize[0] = sliderKnobWidth;
  knobSize[1] = knobHeight;
  slider->SetRange(knobSize[0], knobSize[1], 0, SlideAxis::kVertical, range, 0);
  // Update takes scrollPos from the slider, so resetting scrollPos alone would not last.
  slider->SetValue(0);
  slider->Show(fadeMs);
  for (C_ButtonLayer* item : items) item->Show(fadeMs);
  exists = 1;
  C_WindowLayer::Show(fadeMs);
}

void C_SelButtonsLayer::Hide(int32_t fadeMs) {
  // exists stays 1 here, so the fade still runs and is drawn; Update calls Clear once it has
  // ended.
  for (C_ButtonLayer* item : items) item->Hide(fadeMs);
  C_WindowLayer::Hide(fadeMs);
}

void C_SelButtonsLayer::SetEnabled(uint8_t flag) {
  enabled = flag;
  for (C_ButtonLayer* item : items) item->SetEnabled(flag);
}

// ---- frame ----

int C_SelButtonsLayer::Update(int) {
  if (!exists) return 0;
  LayerPage* front = Front();
  // Noted before the pages are updated, because the end of a hide is recognised by a fade that was
  // running before and is over afterwards with alpha 0. A page merely resting at alpha 0 does not
  // clear the grid.
  const bool wasFading = front->motion.fadeRunning == 1;
  UpdatePage(pageIndex, 0);
  UpdatePage(pageIndex ^ 1, 0);
  if (wasFading && front->motion.fadeRunning != 1 && front->Alpha() == 0) {
    // A hide has completed: the grid is gone until it is set up and shown again.
    Clear();
    return 0;
  }
  if (ready) {
    scrollPos = slider->GetResult();
    if (enabled && g_WheelSteps != 0) {
      // One row for each update, whatever the size of g_WheelSteps; positive steps go towards the
      // first row. The bounds keep scrollPos within 0 and ScrollRange().
      if (g_WheelSteps > 0 && scrollPos > 0)
        --scrollPos;
      else if (g_WheelSteps < 0 && scrollPos < ScrollRange())
        ++scrollPos;
      // Written back, or the next update would read the old position from the slider again.
      slider->SetValue(scrollPos);
    }
  } else if (front->motion.fadeRunning != 1 && front->Alpha() == 0xFF) {
    // Only a grid fully in view scrolls, so a wheel turned while it fades in is lost.
    ready = 1;
  }
  FollowLeftDrag();
  stateFlags = 0;
  ComputeStateFlags();
  slider->Tick();
  // Items scrolled out of view are ticked too, so their fades keep step with the visible ones.
  for (C_ButtonLayer* item : items) item->Tick();
  return stateFlags;
}

bool C_SelButtonsLayer::AtRest() const {
  // Items scrolled out of view count as well: one that is still busy keeps the whole grid from
  // being at rest.
  if (!C_WindowLayer::AtRest() || !slider->AtRest()) return false;
  for (const C_ButtonLayer* item : items)
    if (!item->AtRest()) return false;
  return true;
}

int C_SelButtonsLayer::HandleMouse(int pass) {
  LayerPage* front = Front();
  int itemResult = 0;
  if (front->Alpha() > 0 && shown && front->enabled) {
    // Returns before the window's own handler too, so a disabled grid reports nothing at all.
    if (!enabled) return 0;
    // The scroll bar is asked only while it is drawn: a bar the player cannot see takes
    // no clicks from the items under it.
    const bool sliderShown = static_cast<int32_t>(items.size()) > visibleCount;
    if (!sliderShown || slider->HandleMouse(pass) == 0) {
      ForVisibleItems([&](int32_t k, int32_t, C_ButtonLayer* item) {
        itemResult = item->HandleMouse(pass);
        // k counts through the whole list, not the visible part, so clickedIndex names the same
        // item however far the grid is scrolled.
        if (itemResult & kMouseReleased) clickedIndex = k;
      });
    }
  }
  return itemResult | C_WindowLayer::HandleMouse(pass);
}

void C_SelButtonsLayer::Draw() {
  gpu::Device* d = g_Device;
  if (!exists || !shown || !d) return;
  // Sprites still queued in the open batch are drawn now, so they lie under the grid and not over
  // it.
  if (g_Sprite && g_Sprite->InBatch()) g_Sprite->Flush();
  const uint32_t savedFvf = d->GetVertexFormat();
  d->SetRenderState(gpu::RenderState::SeparateAlphaBlendEnable, true);
  // The back page goes first and is added to the target; the front page is then blended over it by
  // its alpha.
  for (int back = 1; back >= 0; --back) {
    LayerPage* p = Page(back);
    if (!p->enabled || p->Alpha() == 0) continue;
    using gpu::BlendMode;
    d->SetRenderState(gpu::RenderState::SrcBlend, back ? BlendMode::One : BlendMode::SrcAlpha);
    d->SetRenderState(gpu::RenderState::DestBlend, back ? BlendMode::One : BlendMode::InvSrcAlpha);
    d->SetRenderState(gpu::RenderState::SrcBlendAlpha, BlendMode::One);
    d->SetRenderState(gpu::RenderState::DestBlendAlpha, BlendMode::One);
    // Cleared for each page, so depth written earlier cannot hide it.
    d->Clear(gpu::ClearFlags::ZBuffer, 0, 1.0f, 0);
    // The mask is ANDed, not multiplied: white 0xFFFFFFFF becomes 0xFFAAAAAA, and the alpha byte
    // is untouched, so a dimmed grid fades as usual.
    const uint32_t factor = enabled ? p->colour : (p->colour & kDimMask);
    d->SetRenderState(gpu::RenderState::TextureFactor, factor);
    d->SetTextureStageState(0, gpu::StageState::ColorOp, gpu::TextureOp::Modulate);
    d->SetTextureStageState(0, gpu::StageState::ColorArg1, gpu::TextureArg::Texture);
    d->SetTextureStageState(0, gpu::StageState::ColorArg2, gpu::TextureArg::Factor);
    d->SetTextureStageState(0, gpu::StageState::AlphaOp, gpu::TextureOp::Modulate);
    d->SetTextureStageState(0, gpu::StageState::AlphaArg1, gpu::TextureArg::Texture);
    d->SetTextureStageState(0, gpu::StageState::AlphaArg2, gpu::TextureArg::Factor);
    if (p->texture) {
      // The half pixel lines texels up with pixel centres, as Direct3D 9 rasterisation needs.
      d->SetTransform(gpu::TransformKind::World,
                      RotateScaleTranslate(p->rotation, p->width * p->scaleX, p->height * p->scaleY, p->x - 0.5f,
                                           p->y - 0.5f));
      d->SetTransform(gpu::TransformKind::Projection, g_2DProjectionYDown);
      d->SetTexture(0, p->texture);
      // A frame built of cells is drawn from its own buffer; otherwise the shared quad is
      // stretched to the page's size by the world matrix.
      if (!frameVertices.empty() && frameVertexBuffer) {
        DrawFrameCells(d, p->Alpha(), factor);
      } else if (g_QuadVertexBuffer) {
        d->SetVertexFormat(gpu::Fvf::kColorTex);
        d->SetStreamSource(g_QuadVertexBuffer, 0, sizeof(gpu::ColorTexVertex));
        d->DrawPrimitive(gpu::PrimitiveType::TriangleStrip, 0, 2);
      }
    }
    // Puts the stage back to vertex colour, so that the slider, the items and later draws are not
    // tinted by this page's factor.
    d->SetRenderState(gpu::RenderState::TextureFactor, 0xFFFFFFFFu);
    d->SetTextureStageState(0, gpu::StageState::ColorArg1, gpu::TextureArg::Texture);
    d->SetTextureStageState(0, gpu::StageState::ColorArg2, gpu::TextureArg::Diffuse);
    d->SetTextureStageState(0, gpu::StageState::AlphaArg1, gpu::TextureArg::Texture);
    d->SetTextureStageState(0, gpu::StageState::AlphaArg2, gpu::TextureArg::Diffuse);
  }
  d->SetRenderState(gpu::RenderState::SeparateAlphaBlendEnable, false);
  d->SetVertexFormat(savedFvf);

  // The same test as in HandleMouse; the two have to agree, or a hidden bar would take clicks.
  if (static_cast<int32_t>(items.size()) > visibleCount) {
    slider->RenderPendingText();
    slider->Draw();
  }
  if (items.empty()) return;
  const float s = g_LayoutScale;
  const float top = (Front()->y - Front()->height * Front()->scaleY / 2) / s;
  ForVisibleItems([&](int32_t, int32_t row, C_ButtonLayer* item) {
    // Scrolling only moves items vertically, so x stays as AddItem set it. With cells 40 high,
    // spacing 4 and scrollPos 2, row 2 sits at the top and row 3 lies 44 below it. The scale is
    // multiplied back in because the page is written directly, not through SetWindow.
    item->Front()->y = s * (top + (rowSpacing + cellHeight) * (row - scrollPos) + cellHeight / 2 + marginTop);
    item->RenderPendingText();
    item->Draw();
  });
}

// ---- device objects ----

void C_SelButtonsLayer::ReleaseDeviceObjects() {
  C_WindowLayer::ReleaseDeviceObjects();
  slider->ReleaseDeviceObjects();
  // Covers the whole list, not just the visible items, since the others may be scrolled into view
  // later; RestoreDeviceObjects mirrors this.
  for (C_ButtonLayer* item : items) item->ReleaseDeviceObjects();
}

void C_SelButtonsLayer::RestoreDeviceObjects() {
  C_WindowLayer::RestoreDeviceObjects();
  slider->RestoreDeviceObjects();
  for (C_ButtonLayer* item : items) item->RestoreDeviceObjects();
}
