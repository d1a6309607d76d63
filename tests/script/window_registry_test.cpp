// Windows found and created by type name and page in a scene, with each type's growth
// rule; no device is needed, the windows only record their set-up.
#include "script/window_registry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scene/base_scene.h"
#include "gfx2d/window_layer.h"

namespace {

struct SetupCall {
  const char* type;
  int page;
};

// Which positions of a collection hold a window ('W') or an empty entry ('-').
std::string Shape(const std::vector<SceneWindow*>& v) {
  std::string s;
  for (SceneWindow* w : v) s += w ? 'W' : '-';
  return s;
}
std::string Shape(const SceneWindowList& l) { return Shape(std::vector<SceneWindow*>(l.begin(), l.end())); }

std::string ShapeOf(C_BaseScene& s, const std::string& type) {
  if (type == "MULTI_PLN") return Shape(s.windows.firstPanel->plainChildren);
  if (type == "MULTI_BTN") return Shape(s.windows.firstPanel->buttonChildren);
  if (type == "STATUS_PLN") return Shape(s.windows.secondPanel->plainChildren);
  if (type == "STATUS_CHECK") return Shape(s.windows.secondPanel->checkChildren);
  return Shape(*s.windows.WindowList(type));
}

TEST(WindowRegistry, SetupGrowsEachTypeByItsRule) {
  struct Case {
    std::vector<SetupCall> calls;
    const char* inspected;
    const char* shape;
    int configuredPage;  // the page whose window got the kind, -1: none
    int kind;
  } cases[] = {
      // A message window is added one at a time, whatever page is asked for.
      {{{"MES", 3}}, "MES", "W", 0, kWindowMessage},
      {{{"MES", 0}, {"MES", 5}}, "MES", "WW", 1, kWindowMessage},
      {{{"BTN", 3}}, "BTN", "WWWW", 3, kWindowButton},
      {{{"PLN", 2}}, "PLN", "WWW", 2, kWindowPlain},
      {{{"SEL", 1}}, "SEL", "WW", 1, kWindowSelect},
      {{{"CHECK", 0}}, "CHECK", "W", 0, kWindowCheck},
      {{{"SELBTN", 1}}, "SELBTN", "WW", 1, kWindowSelButton},
      // Sliders are made by the slider functions only.
      {{{"SLIDE", 2}}, "SLIDE", "", -1, 0},
      {{{"MULTI_PLN", 2}}, "MULTI_PLN", "WWW", 2, kWindowPlain},
      {{{"MULTI_BTN", 1}}, "MULTI_BTN", "WW", 1, kWindowButton},
      // The status panel fills only the page asked for; an empty entry stays empty.
      {{{"STATUS_PLN", 2}}, "STATUS_PLN", "--W", 2, kWindowPlain},
      {{{"STATUS_PLN", 2}, {"STATUS_PLN", 1}}, "STATUS_PLN", "--W", 2, kWindowPlain},
      {{{"STATUS_CHECK", 0}}, "STATUS_CHECK", "W", 0, kWindowCheck},
      // Negative pages add nothing.
      {{{"PLN", -1}}, "PLN", "", -1, 0},
      {{{"STATUS_PLN", -2}}, "STATUS_PLN", "", -1, 0},
      // Unknown names and lower case do nothing.
      {{{"mes", 0}, {"MES_MULTI", 0}}, "MES", "", -1, 0},
  };
  for (const Case& c : cases) {
    C_BaseScene s;
    for (const SetupCall& call : c.calls) EXPECT_EQ(SetupWindow(s.windows, call.type, call.page, "", 200, 100, 0, 0, false, true), 0);
    std::string label = std::string(c.inspected) + " after " + std::to_string(c.calls.size()) + " call(s)";
    EXPECT_EQ(ShapeOf(s, c.inspected), c.shape) << label;
    if (c.configuredPage < 0) continue;
    C_WindowLayer* w = FindWindow(s.windows, c.inspected, c.configuredPage);
    ASSERT_NE(w, nullptr) << label;
    EXPECT_EQ(w->kind, c.kind) << label;
    EXPECT_EQ(w->mouseEnabled, 1) << label;
    EXPECT_EQ(w->owner, &s) << label;
    // Windows added below the page wait unconfigured: no frame laid out and no scene
    // attached (a control's class gives it its kind from the start).
    if (c.configuredPage > 0 && std::string(c.inspected) != "MES" && std::string(c.inspected) != "STATUS_PLN") {
      C_WindowLayer* below = FindWindow(s.windows, c.inspected, 0);
      EXPECT_EQ(below->owner, nullptr) << label;
      EXPECT_EQ(below->Front()->width, 0) << label;
    }
  }
}

TEST(WindowRegistry, FindByTypeAndPage) {
  C_BaseScene s;
  SetupWindow(s.windows, "MES", 0, "", 10, 10, 0, 0, false, false);
  SetupWindow(s.windows, "MES", 1, "", 10, 10, 0, 0, false, false);
  SetupWindow(s.windows, "MULTI_PLN", 1, "", 10, 10, 0, 0, false, false);
  SetupWindow(s.windows, "STATUS_BTN", 1, "", 10, 10, 0, 0, false, false);
  C_WindowLayer* mes0 = s.windows.mesList.front();
  C_WindowLayer* mes1 = s.windows.mesList.back();
  struct Case {
    const char* type;
    int page;
    C_WindowLayer* expected;
  } cases[] = {
      {"MES", 0, mes0},
      {"MES", 1, mes1},
      {"MES", -1, mes0},  // page 0 or below names the first window
      {"MES", 2, nullptr},
      {"mes", 0, nullptr},
      {"MES_MULTI", 0, nullptr},  // holds MULTI: only the MULTI names count
      {"MULTI_MES", 0, nullptr},
      {"STATUS_MULTI", 0, nullptr},
      {"MULTI", 7, s.windows.firstPanel},
      {"STATUS", -3, s.windows.secondPanel},
      {"MULTI_PLN", 1, s.windows.firstPanel->plainChildren[1]},
      {"MULTI_PLN", -1, nullptr},
      {"MULTI_PLN", 2, nullptr},
      {"STATUS_BTN", 0, nullptr},  // an empty entry
      {"STATUS_BTN", 1, s.windows.secondPanel->buttonChildren[1]},
      {"DIALOG", 4, s.windows.dialog},
      {"D_BTN", 1, s.windows.dialogButtons[1]},
      {"D_BTN", 2, nullptr},
      {"HIST", 0, nullptr},  // not set up yet
      {"BTN", 0, nullptr},
      {"", 0, nullptr},
  };
  for (const Case& c : cases) EXPECT_EQ(FindWindow(s.windows, c.type, c.page), c.expected) << c.type << " " << c.page;
}

TEST(WindowRegistry, HistoryIsSetUpOnceAndClosed) {
  C_BaseScene s;
  SetupWindow(s.windows, "HIST", 3, "", -1, -1, 0, 0, false, true);
  ASSERT_NE(s.windows.history, nullptr);
  C_HistoryWindowLayer* h = s.windows.history;
  EXPECT_EQ(FindWindow(s.windows, "HIST", 9), h);
  EXPECT_EQ(h->kind, kWindowHistory);
  EXPECT_FALSE(h->IsShown());
  EXPECT_EQ(h->Front()->colour >> 24, 0u);
  h->mouseEnabled = 0;
  // A second set-up changes nothing at all.
  SetupWindow(s.windows, "HIST", 0, "other.png", 10, 10, 5, 5, true, true);
  EXPECT_EQ(s.windows.history, h);
  EXPECT_EQ(h->mouseEnabled, 0);

  // A loaded game closes the history window again, with the windows bound to it.
  SetupWindow(s.windows, "BTN", 0, "", 10, 10, 0, 0, false, true);
  C_WindowLayer* child = FindWindow(s.windows, "BTN", 0);
  C_WindowLayer::BindToParent(child, h);
  h->Show(0);
  child->Show(0);
  h->opened = 1;
  EXPECT_EQ(ResetWindow(s.windows, "HIST", 0, "", 100, 100, 0, 0), 0);
  h->Update(0);
  child->Update(0);  // a fade of 0 ms ends at the next update
  EXPECT_EQ(h->opened, 0);
  EXPECT_FALSE(h->IsShown());
  EXPECT_FALSE(child->IsShown());
}

TEST(WindowRegistry, SetupKindsEnablingAndChildBindings) {
  C_BaseScene s;
  SetupWindow(s.windows, "BTN", 0, "", 10, 10, 0, 0, false, false);
  SetupWindow(s.windows, "CHECK", 0, "", 10, 10, 0, 0, false, false);
  SetupWindow(s.windows, "SEL", 1, "", 10, 10, 0, 0, false, false);
  SetupWindow(s.windows, "D_BTN", 0, "", 10, 10, 0, 0, false, false);
  EXPECT_EQ(FindWindow(s.windows, "BTN", 0)->IsEnabled(), 1);
  EXPECT_EQ(FindWindow(s.windows, "CHECK", 0)->IsEnabled(), 0);
  EXPECT_EQ(FindWindow(s.windows, "SEL", 0)->IsEnabled(), 0);  // new selection windows start inactive
  EXPECT_EQ(FindWindow(s.windows, "D_BTN", 0)->kind, kWindowDialog);
  EXPECT_EQ(FindWindow(s.windows, "D_BTN", 0)->IsEnabled(), 1);

  // Setting a window up again unbinds the windows bound to it.
  C_WindowLayer* parent = FindWindow(s.windows, "BTN", 0);
  C_WindowLayer* child = FindWindow(s.windows, "CHECK", 0);
  parent->children.push_back(child);
  child->parent = parent;
  SetupWindow(s.windows, "BTN", 0, "", 20, 20, 0, 0, false, true);
  EXPECT_TRUE(parent->children.empty());
  EXPECT_EQ(child->parent, nullptr);
}

TEST(WindowRegistry, ResetTouchesOnlyExistingWindows) {
  C_BaseScene s;
  EXPECT_EQ(ResetWindow(s.windows, "PLN", 0, "", 10, 10, 0, 0), 0);
  EXPECT_TRUE(s.windows.plnList.empty());
  SetupWindow(s.windows, "BTN", 0, "", 10, 10, 0, 0, false, true);
  C_WindowLayer* b = FindWindow(s.windows, "BTN", 0);
  b->SetEnabled(0);
  EXPECT_EQ(ResetWindow(s.windows, "BTN", 0, "", 30, 40, 0, 0), 0);
  // Neither the clickable flag nor the enabled state is touched.
  EXPECT_EQ(b->mouseEnabled, 1);
  EXPECT_EQ(b->IsEnabled(), 0);
  EXPECT_EQ(b->kind, kWindowButton);

  // A slider is left to its own set-up: a reset neither configures nor unbinds it.
  auto* slider = new SceneSlider("SLIDE", 0);
  s.windows.slideList.push_back(slider);
  slider->SetWindow(kWindowSlider, 50, 10, 3, 4, 0, 0);
  C_WindowLayer::BindToParent(slider, b);
  EXPECT_EQ(ResetWindow(s.windows, "SLIDE", 0, "", 30, 40, 9, 9), 0);
  EXPECT_EQ(slider->Front()->width, 50);
  EXPECT_EQ(slider->parent, b);
}

}  // namespace
