/*
 * Turns type names into window classes and into the scene's lists. NewSceneWindow only constructs:
 * putting the window into a list and attaching it to the scene is left to the caller. It knows
 * more names than WindowList does: "MULTI_BTN" makes a button, yet FindWindow returns null for it.
 */
#include "gfx2d/scene_window_set.h"

namespace {

bool EndsWith(const std::string& s, const char* tail) {
  const std::string t(tail);
  // The length is tested first, as the unsigned subtraction would wrap for a shorter string.
  return s.size() >= t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
}

}  // namespace

C_WindowLayer* NewSceneWindow(const std::string& type, int page) {
  if (type == "BTN" || type == "D_BTN" || type == "MULTI_BTN" || type == "STATUS_BTN") return new SceneButton(type, page);
  if (type == "CHECK" || EndsWith(type, "_CHECK")) return new SceneCheckButton(type, page);
  if (type == "SLIDE" || EndsWith(type, "_SLIDE")) return new SceneSlider(type, page);
  if (type == "SEL") return new SceneSelWindow(type, page);
  if (type == "SELBTN") return new SceneSelButtons(type, page);
  if (type == "HIST") return new SceneHistoryWindow(type, page);
  if (type == "DIALOG") return new SceneDialog(type, page);
  return new ScenePlainWindow(type, page);
}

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
  // The cast lets both lookups share one table of names; the list is only read here.
  SceneWindowList* list = const_cast<SceneWindowSet*>(this)->WindowList(type);
  if (!list) return nullptr;
  for (SceneWindow* w : *list)
    if (w->page == page) return w;
  return nullptr;
}
