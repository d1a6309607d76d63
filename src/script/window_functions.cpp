#include "script/window_functions.h"

#include <vector>

#include "gfx2d/window_layer.h"

namespace {

// The children as the list stands once the window itself is done (a window may bind
// windows to itself as it opens, and they open with it); walked on a copy, so a child
// that binds or unbinds as it opens does not disturb the walk.
template <typename Op>
void ForWindowAndChildren(C_WindowLayer* window, Op op) {
  if (!window) return;
  op(*window);
  const std::vector<C_WindowLayer*> children = window->children;
  for (C_WindowLayer* c : children)
    if (c) op(*c);
}

}  // namespace

void OpenWindowAndChildren(C_WindowLayer* window, int32_t timeMs) {
  ForWindowAndChildren(window, [timeMs](C_WindowLayer& w) { w.Show(timeMs); });
}

void CloseWindowAndChildren(C_WindowLayer* window, int32_t timeMs) {
  ForWindowAndChildren(window, [timeMs](C_WindowLayer& w) { w.Hide(timeMs); });
}

void SetWindowVisible(C_WindowLayer* window, uint8_t shown) {
  ForWindowAndChildren(window, [shown](C_WindowLayer& w) { w.shown = shown; });
}
