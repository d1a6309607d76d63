// C_WindowLayer: what a window does each frame besides drawing (its update, mouse
// handling and hover pop-up), and the bookkeeping of bound windows, click commands and
// pop-up data that the script functions and commands drive.
//
// Binding keeps one rule throughout: a window listed in another's `children` has that
// window as its `parent`. Binding to a new parent, unbinding, SetWindow and either
// window's destructor all keep it, so no list ever holds a window that is gone.
#include <algorithm>
#include <cmath>
#include <vector>

#include "core/globals.h"
#include "gfx2d/window_layer.h"

namespace {

// How long the mouse rests on a window before its pop-up shows.
constexpr int32_t kHoverDelayMs = 500;

// Touch regions and clicks in them belong to the player only while the scene runs no
// event or waits for a click; a running event's own windows stay still.
// A window outside any scene has no event to keep still.
bool SceneTakesRegionInput() {
  const LayerSceneHooks* scene = LayerScene();
  const int32_t state = scene ? scene->EventState() : kEventNone;
  return state == kEventNone || state == kEventWaiting;
}

void RunPageLines(const LayerPage& page, int32_t region, int32_t event) {
  std::vector<std::string> lines;
  if (!page.touchMap.GetScriptLines(region, event, lines)) return;
  for (const std::string& line : lines) ExecLayerCommandLine(line.c_str());
}

const char* FirstOrEmpty(const std::vector<std::string>& list) { return list.empty() ? "" : list[0].c_str(); }

}  // namespace

// ---- update ----

int C_WindowLayer::Update(int) {
  const bool wasFading = Front()->motion.fadeRunning == 1;
  UpdatePage(pageIndex, 0);
  UpdatePage(pageIndex ^ 1, 0);
  // A window that has faded out loses its text, so it comes back empty. Unlike a plain
  // picture, a window keeps its back page's picture when a fade ends.
  LayerPage* front = Front();
  if (wasFading && front->motion.fadeRunning != 1 && front->Alpha() == 0 && textTarget) SetText("", 0);

  if (waitCursors) {
    // The first two frames turn like a coin, once about every 1257 ms.
    const double angle = g_TotalMs * 0.005;
    waitCursors[0].scaleX = static_cast<float>(std::cos(angle) * g_LayoutScale);
    waitCursors[1].scaleX = static_cast<float>(std::sin(angle) * g_LayoutScale);
    for (int i = 0; i < kWaitCursorCount; ++i) {
      waitCursors[i].offsetX = front->x + waitCursorOffsetX;
      waitCursors[i].offsetY = waitCursorOffsetY + front->y;
    }
  }

  FollowLeftDrag();
  // A bound window dragged away snaps back here; only unbound windows can be dragged.
  FollowParent();
  MoveChildren();

  stateFlags = 0;
  ComputeStateFlags();
  return stateFlags;
}

bool C_WindowLayer::AtRest() const {
  if (!C_BaseCharaLayer::AtRest() || IsTyping() || showAllRequested || hoverMs != 0) return false;
  if (!waitCursors || kind != kWindowMessage || !isCurrentWindow) return true;
  // The wait cursor turns all the time it is shown (see DrawTextLayer).
  const LayerSceneHooks* scene = LayerScene();
  if (!scene || scene->EventState() != kEventWaiting) return true;
  for (int i = 0; i < kWaitCursorCount; ++i)
    if (waitCursors[i].texture) return false;
  return true;
}

void C_WindowLayer::FollowParent() {
  if (!parent) return;
  Front()->x = parent->Front()->x + parentOffsetX;
  Front()->y = parent->Front()->y + parentOffsetY;
}

void C_WindowLayer::MoveChildren() {
  for (C_WindowLayer* c : children) {
    if (!c || !c->parent) continue;
    c->Front()->x = c->parent->Front()->x + c->parentOffsetX;
    c->Front()->y = c->parent->Front()->y + c->parentOffsetY;
  }
}

// ---- mouse ----

int C_WindowLayer::HandleMouse(int pass) {
  LayerPage* front = Front();
  if (!enabled || !shown || !front->enabled || front->Alpha() == 0 || !mouseEnabled) return 0;
  HoverPopup();

  const bool regionInput = SceneTakesRegionInput();
  const int32_t previous = touchRegion;
  int32_t current = previous;
  if (regionInput && front->touchMap.HasBits())
    current = front->touchMap.RegionAt(front->x, front->y, front->width, front->height, front->scaleX,
                                       front->scaleY, g_MouseX, g_MouseY);
  if (current != previous) {
    // A window hears both sides of a move from one region straight into another.
    if (previous > 0) RunPageLines(*front, previous, kTouchLeave);
    if (current > 0) RunPageLines(*front, current, kTouchEnter);
    touchRegion = current;
  }

  // A press another layer of the group has taken is not this window's.
  const bool mayTakePress = pass == 0;
  int result = 0;
  if (g_MouseEvents & kLeftDownBit) {
    if (mayTakePress && HitTest(g_MouseX, g_MouseY)) {
      if (draggable == 1) {
        leftDragging = 1;
        leftGrabX = g_MouseX - static_cast<int32_t>(front->x);
        leftGrabY = g_MouseY - static_cast<int32_t>(front->y);
      }
      // A window reports the press whether or not it can be dragged.
      if (reportsHits == 1) result = kMousePressed;
    }
    if (mayTakePress && regionInput && front->touchMap.HasBits() && current > 0) {
      if (clickCallback.operation && callbackSuppressed == 0) {
        if (!regionVariable.empty()) SetLayerTempFlagNum(regionVariable.c_str(), current);
        clickCallback.operation(owner, GetEventFile(0), GetEventLabel(0));
      }
      RunPageLines(*front, current, kTouchClick);
      if (!clickCommands.empty()) RunClickCommands();
    }
  } else if (g_MouseEvents & kLeftUpBit) {
    leftDragging = 0;
    leftGrabX = leftGrabY = 0;
    if (HitTest(g_MouseX, g_MouseY) && reportsHits == 1) result = kMouseReleased;
  }
  if (!HandleRightButton(mayTakePress, result) && current > 0) {
    // Wherever its touch map has a region, the window takes the mouse from the layers
    // under it.
    result |= kMousePressed;
  }
  return result;
}

void C_WindowLayer::HoverPopup() {
  const bool textPopup = !popupText.empty();
  if (!textPopup && pickupPictures.empty()) return;
  // The pop-ups are the scene's; a window outside any scene has none.
  LayerSceneHooks* scene = LayerScene();
  if (!scene) return;
  const bool hit = HitTest(g_MouseX, g_MouseY);
  if (scene->PopupTarget() != this) {
    if (!hit || leftDragging == 1) {
      hoverMs = 0;
      return;
    }
    if (hoverMs < kHoverDelayMs) hoverMs += g_FrameMs;
    if (hoverMs >= kHoverDelayMs) {
      hoverMs = 0;
      // Only the first pick-up entry is ever shown.
      if (textPopup)
        scene->ShowTextPopup(popupText.c_str(), this);
      else
        scene->SetPicturePopup(pickupPictures[0].c_str(), this, FirstOrEmpty(pickupTexts), FirstOrEmpty(pickupExtras));
    }
    return;
  }
  // The pop-up goes when the mouse leaves, a drag begins or any button goes down or up.
  if (!hit || leftDragging == 1 || (g_MouseEvents & (kLeftDownBit | kLeftUpBit | kRightDownBit | kRightUpBit))) {
    scene->ClearPopupTarget();
    hoverMs = 0;
  }
}

// ---- bindings ----

void C_WindowLayer::BindToParent(C_WindowLayer* child, C_WindowLayer* parent) {
  if (!child || !parent) return;
  // Following itself, directly or through its own children, would move a window by its
  // offset again every frame until it ran off to infinity.
  for (const C_WindowLayer* w = parent; w; w = w->parent)
    if (w == child) return;
  if (child->parent && child->parent != parent) UnbindFromParent(child, child->parent);
  child->parent = parent;
  parent->children.push_back(child);
}

void C_WindowLayer::UnbindFromParent(C_WindowLayer* child, C_WindowLayer* parent) {
  if (!child || !parent) return;
  auto drop = [child](C_WindowLayer* from) {
    auto& list = from->children;
    list.erase(std::remove(list.begin(), list.end(), child), list.end());
  };
  drop(parent);
  // The child follows no one afterwards; should it have followed another window, it
  // leaves that one's list too.
  if (child->parent && child->parent != parent) drop(child->parent);
  child->parent = nullptr;
}

void C_WindowLayer::ClearChildren() {
  for (C_WindowLayer* c : children)
    if (c && c->parent == this) c->parent = nullptr;
  children.clear();
}

// ---- click commands and pop-up data ----

void C_WindowLayer::AddClickCommand(const char* line) {
  if (line) clickCommands.emplace_back(line);
}

void C_WindowLayer::RunClickCommands() {
  // A command may set this window up again or add commands to it; the lines run are
  // the ones the window held when it was clicked.
  const std::vector<std::string> lines = clickCommands;
  for (const std::string& line : lines) ExecLayerCommandLine(line.c_str());
}

void C_WindowLayer::AddPickupData(const char* first, const char* second, const char* third) {
  if (!first || !first[0]) return;
  pickupPictures.emplace_back(first);
  pickupTexts.emplace_back(second ? second : "");
  pickupExtras.emplace_back(third ? third : "");
}

void C_WindowLayer::ClearPickupData() {
  pickupPictures.clear();
  pickupTexts.clear();
  pickupExtras.clear();
}
