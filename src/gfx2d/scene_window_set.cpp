#include "gfx2d/scene_window_set.h"

SceneWindowList* SceneWindowSet::WindowList(const std::string& type) {
  if (type == "BTN") return &btnList;
  if (type == "CHECK") return &checkList;
  if (type == "MES") return &mesList;
  if (type == "SEL") return &selList;
  if (type == "PLN") return &plnList;
  if (type == "SLIDE") return &slideList;
  if (type == "SELBTN") return &selBtnList;
  return nullptr;
}

SceneWindow* SceneWindowSet::FindWindow(const std::string& type, int page) const {
  SceneWindowList* list = const_cast<SceneWindowSet*>(this)->WindowList(type);
  if (!list) return nullptr;
  for (SceneWindow* w : *list)
    if (w->page == page) return w;
  return nullptr;
}
