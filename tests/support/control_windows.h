// Control windows of the real classes in a scene's window lists, named by their type and
// page and traced like the scene's own, as the registry makes them.
#pragma once
#include <string>

#include "gfx2d/scene_window_set.h"

namespace testsupport {

// Appends a control of class T to the list; the list's owner deletes it.
template <class T>
T* AddControl(SceneWindowList& list, const std::string& type) {
  auto* w = new SceneTraced<T>(type, static_cast<int>(list.size()));
  list.push_back(w);
  return w;
}

}  // namespace testsupport
