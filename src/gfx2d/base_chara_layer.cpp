/*
 * Runs a picture layer through a frame: mouse input, dragging, cross-fading and drawing of its two
 * pages. HandleMouse records a drag and the touched region; Update moves the front page from that
 * record and gives back the old picture once a fade is over. Clicks leave through the callback to
 * the layer's own scene, while region lines go to the current scene. For a group,
 * UpdateLayerGroupInput finds the layer that takes the press and tells the others.
 */
#include "gfx2d/base_chara_layer.h"

#include <cmath>

#include "core/globals.h"

// ---- Where input leaves the layer ----

void ExecLayerCommandLine(const char* line) {
  if (LayerSceneHooks* scene = LayerScene(); scene && line) scene->ExecCommandLine(line);
}

void SetLayerTempFlagNum(const char* name, double value) {
  if (LayerSceneHooks* scene = LayerScene(); scene && name) scene->SetTempFlagNum(name, value);
}

void SceneJumpEvent(LayerSceneHooks* owner, const char* file, const char* label) {
  // A null file or label, as GetEventFile and GetEventLabel return when there is no event string,
  // reaches the scene as an empty string.
  if (owner) owner->JumpEvent(file ? file : "", label ? label : "");
}

void SceneCallEvent(LayerSceneHooks* owner, const char* file, const char* label) {
  if (owner) owner->CallEvent(file ? file : "", label ? label : "");
}

void SceneCallMenuEvent(LayerSceneHooks* owner, const char* file, const char* label) {
  if (owner) owner->CallMenuEvent(file ? file : "", label ? label : "");
}

bool LeftClickWithinFrame() {
  return (g_MouseEvents & kLeftDownBit) && (g_MouseEvents & kLeftUpBit) && !g_LeftButtonHeld;
}

// ---- C_BaseCharaLayer ----

int C_BaseCharaLayer::Update(int) {
  UpdatePage(pageIndex, 0);
  UpdatePage(pageIndex ^ 1, 0);
  // The front fade has ended: the cross-fade is over and the old picture goes back.
  if (Back()->name[0] && Front()->motion.fadeRunning != 1) ReleaseTexture(pageIndex ^ 1);
  FollowLeftDrag();
  stateFlags = 0;
  ComputeStateFlags();
  return stateFlags;
}

void C_BaseCharaLayer::FollowLeftDrag() {
  if (leftDragging != 1) return;
  // The grab offset keeps the picked point under the cursor: a page at 100 grabbed at 120 has
  // offset 20, and the mouse at 150 puts it at 130.
  Front()->x = static_cast<float>(g_MouseX - leftGrabX);
  Front()->y = static_cast<float>(g_MouseY - leftGrabY);
  if (g_MouseEvents & kLeftUpBit) {
    leftDragging = 0;
    leftGrabX = leftGrabY = 0;
  }
}

bool C_BaseCharaLayer::AtRest() const {
  const LayerPage* front = pages[pageIndex];
  const LayerPage* back = pages[pageIndex ^ 1];
  // The last term repeats the condition on which Update releases the old picture, so the layer is
  // not at rest until that release has happened.
  return PagesAtRest() && leftDragging == 0 && !(back->name[0] && front->motion.fadeRunning != 1);
}

void C_BaseCharaLayer::DrawPages(float z) {
  if (!shown || !g_Sprite) return;
  for (int back = 1; back >= 0; --back) {
    // 1 is the back page, so the front page is drawn last, over it.
    LayerPage* p = Page(back);
    if (!p->enabled || p->Alpha() == 0 || !p->texture) continue;
    const TexSizeInfo& s = p->Size();
    // rotation, then scaling, then translation (row vectors)
    const float c = std::cos(p->rotation), sn = std::sin(p->rotation);
    // The extents shrink the texture to image size: 1024 texels at extent 0.625 and scale 1 cover
    // 640 pixels.
    const float sx = s.uExtent * p->scaleX, sy = s.vExtent * p->scaleY;
    gpu::Matrix m = gpu::Matrix::Identity();
    m(0, 0) = c * sx;
    m(0, 1) = sn * sy;
    m(1, 0) = -sn * sx;
    m(1, 1) = c * sy;
    m(3, 0) = static_cast<float>(g_ScreenWidth / 2) + p->x;
    m(3, 1) = static_cast<float>(g_ScreenHeight / 2) + p->y;
    m(3, 2) = z;
    g_Sprite->SetTransform(m);
    const gpu::Rect src{p->texelRect[0], p->texelRect[1], p->texelRect[2], p->texelRect[3]};
    const gpu::Vec3 centre{s.textureWidth / 2.0f, s.textureHeight / 2.0f, 0};
    // Alpha is forced to 255 only for a page that passed the test above, so a back page whose own
    // fade has reached 0 is not drawn at all.
    const uint32_t colour = back ? (p->colour | 0xFF000000u) : p->colour;
    g_Sprite->Draw(p->texture, &src, &centre, nullptr, colour);
  }
}

void C_BaseCharaLayer::ChangePicture(const char* name) {
  ReleaseTexture(0);
  if (name && name[0]) SetPicture(name, nullptr, 0);
}

void C_BaseCharaLayer::ResetDrag() {
  leftDragging = 0;
  leftGrabX = leftGrabY = 0;
}

void C_BaseCharaLayer::CrossFadePicture(uint32_t timeMs, const char* file) {
  // The old picture moves to the back page with its motion; the page now in front gives up what it
  // last held.
  SwapPages();
  ReleaseTexture(0);
  SetPicture(file, nullptr, 0);
  LayerPage* front = Front();
  // Alpha must be 0 before FadeAlpha takes the page's pose; otherwise the fade would begin at the
  // alpha left from the page's last use.
  front->colour &= 0x00FFFFFFu;
  FadeAlpha(255, timeMs, 0);
  front->enabled = 1;
  FadeAlpha(0, timeMs, 1);
}

bool C_BaseCharaLayer::HitTest(int32_t mouseX, int32_t mouseY) {
  const LayerPage* p = Front();
  // The page position is its centre: width 200 at scale 0.5 reaches 50 pixels to either side.
  const float hw = p->width * p->scaleX / 2, hh = p->height * p->scaleY / 2;
  const float mx = static_cast<float>(mouseX), my = static_cast<float>(mouseY);
  return p->x - hw <= mx && mx <= p->x + hw && p->y - hh <= my && my <= p->y + hh;
}

void C_BaseCharaLayer::AttachScene(LayerSceneHooks* scene) {
  owner = scene;
  eventStrings.clear();
  ownEvent.clear();
}

void C_BaseCharaLayer::SetClickCallback(LayerSceneHooks* scene, ClickOperation operation, int32_t id) {
  owner = scene;
  clickCallback = ClickCallback{operation, id};
}

namespace {

// The text before (part 0) or after (part 1) the first '?'; without one, all of it.
void SplitEvent(const std::string& s, int part, std::string& out) {
  // "a?b?c" gives "a" and "b?c". Without a '?' the file and the label are the same whole text.
  const size_t q = s.find('?');
  if (q == std::string::npos)
    out = s;
  else
    out = part == 0 ? s.substr(0, q) : s.substr(q + 1);
}

}  // namespace

const char* C_BaseCharaLayer::GetEventFile(size_t n) {
  if (n >= eventStrings.size()) return nullptr;
  SplitEvent(eventStrings[n], 0, eventFile_);
  return eventFile_.c_str();
}

const char* C_BaseCharaLayer::GetEventLabel(size_t n) {
  if (n >= eventStrings.size()) return nullptr;
  SplitEvent(eventStrings[n], 1, eventLabel_);
  return eventLabel_.c_str();
}

const char* C_BaseCharaLayer::GetOwnEventFile() {
  if (ownEvent.empty()) return nullptr;
  SplitEvent(ownEvent, 0, ownFile_);
  return ownFile_.c_str();
}

const char* C_BaseCharaLayer::GetOwnEventLabel() {
  if (ownEvent.empty()) return nullptr;
  SplitEvent(ownEvent, 1, ownLabel_);
  return ownLabel_.c_str();
}

void C_BaseCharaLayer::RunRegionLines(int32_t region, int32_t event) {
  std::vector<std::string> lines;
  if (!Front()->touchMap.GetScriptLines(region, event, lines)) return;
  for (const std::string& line : lines) ExecLayerCommandLine(line.c_str());
}

int C_BaseCharaLayer::HandleMouse(int pass) {
  LayerPage* front = Front();
  if (!shown || !front->enabled || front->Alpha() == 0 || !mouseEnabled) return 0;
  // Hover: entering a region runs its enter lines; leaving for no region runs the old
  // region's leave lines (moving straight to another region runs only the new one's).
  const int32_t previous = touchRegion;
  // Without a touch map the region stays as it was, so no enter or leave lines run.
  int32_t current = previous;
  if (front->touchMap.HasBits())
    current = front->touchMap.RegionAt(front->x, front->y, front->width, front->height, front->scaleX,
                                       front->scaleY, g_MouseX, g_MouseY);
  if (current != previous) {
    if (current > 0)
      RunRegionLines(current, kTouchEnter);
    else if (previous > 0)
      RunRegionLines(previous, kTouchLeave);
    touchRegion = current;
  }
  // A press another layer has taken is not this layer's: it neither drags nor clicks.
  const bool mayTakePress = pass == 0;
  int result = 0;
  if (g_MouseEvents & kLeftDownBit) {
    if (mayTakePress && draggable == 1 && HitTest(g_MouseX, g_MouseY)) {
      leftDragging = 1;
      leftGrabX = g_MouseX - static_cast<int32_t>(front->x);
      leftGrabY = g_MouseY - static_cast<int32_t>(front->y);
      if (reportsHits == 1) result = kMousePressed;
    }
    // Independent of draggable and reportsHits: a region click runs its lines but adds no press
    // bit, so on its own it does not end the group's offer.
    if (mayTakePress && front->touchMap.HasBits() && current > 0) {
      if (clickCallback.operation && callbackSuppressed == 0) {
        // The variable is set before the callback, so that the event it calls can read the region.
        if (!regionVariable.empty()) SetLayerTempFlagNum(regionVariable.c_str(), current);
        clickCallback.operation(owner, GetEventFile(0), GetEventLabel(0));
      }
      RunRegionLines(current, kTouchClick);
    }
  } else if (g_MouseEvents & kLeftUpBit) {
    leftDragging = 0;
    leftGrabX = leftGrabY = 0;
    // A release is reported in either pass, whether or not a drag was running.
    if (HitTest(g_MouseX, g_MouseY) && reportsHits == 1) result = kMouseReleased;
  }
  HandleRightButton(mayTakePress, result);
  return result;
}

bool C_BaseCharaLayer::HandleRightButton(bool mayTakePress, int& result) {
  const LayerPage* front = Front();
  if (g_MouseEvents & kRightDownBit) {
    if (mayTakePress && draggable == 1 && HitTest(g_MouseX, g_MouseY)) {
      rightDragging = 1;
      rightGrabX = g_MouseX - static_cast<int32_t>(front->x);
      rightGrabY = g_MouseY - static_cast<int32_t>(front->y);
      // The OR keeps a left-button result of the same frame; a right release adds no bit.
      if (reportsHits == 1) result |= kMousePressed;
    }
    return true;
  }
  if (g_MouseEvents & kRightUpBit) {
    rightDragging = 0;
    rightGrabX = rightGrabY = 0;
    return true;
  }
  return false;
}

// ---- groups ----

int UpdateLayerGroupInput(LayerGroup& group) {
  int result = 0;
  // The group size stands for nobody having taken the press.
  size_t taker = group.size();
  for (size_t i = 0; i < group.size(); ++i) {
    if (!group[i].layer) continue;
    result = group[i].layer->HandleMouse(0);
    if (result & (kMousePressed | kMouseControl)) {
      taker = i;
      break;
    }
  }
  // Layers ahead of the taker get a second call, now with pass 1; those behind it get their first.
  // These results are dropped.
  if (taker < group.size())
    for (size_t i = 0; i < group.size(); ++i)
      if (i != taker && group[i].layer) group[i].layer->HandleMouse(1);
  return result;
}

void ResetLayerGroupDrag(LayerGroup& group) {
  for (LayerGroupEntry& e : group)
    if (e.flag && e.layer) e.layer->ResetDrag();
}
