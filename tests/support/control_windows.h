// Control windows of the real classes in a scene's window lists. The lists hold the
// registry's window type, so each control is made as both: the registry's window (what
// FindWindow hands out and the generic window operations act on) and the control class
// (what the control operations reach with dynamic_cast). Once the lists hold the control
// classes themselves, Add makes the plain class.
#pragma once
#include <string>

#include "gfx2d/layer_standins.h"
#include "gfx2d/scene_window_set.h"

namespace testsupport {

template <class T>
class ListedControl : public SceneWindowStandIn, public T {
 public:
  ListedControl(std::string type, int page) : SceneWindowStandIn(std::move(type), page) {}
};

// Appends a control of class T to the list; the list's owner deletes it.
template <class T>
T* AddControl(SceneWindowList& list, const std::string& type) {
  auto* w = new ListedControl<T>(type, static_cast<int>(list.size()));
  list.push_back(w);
  return w;
}

}  // namespace testsupport
