// The windows of a scene, by list: what scripts, commands and the scene itself name by a
// type name and a page. The scene owns the set and every window in it; the window
// registry (script/window_registry.h) finds and creates windows here, so nothing below
// the scene has to reach into the scene to find a window.
#pragma once
#include <list>
#include <string>
#include <vector>

#include "gfx2d/button_layer.h"
#include "gfx2d/check_button_layer.h"
#include "gfx2d/dialog_set.h"
#include "gfx2d/history_window_layer.h"
#include "gfx2d/layer_scene_hooks.h"
#include "gfx2d/layer_standins.h"
#include "gfx2d/multi_window_set.h"
#include "gfx2d/sel_buttons_layer.h"
#include "gfx2d/sel_window_layer.h"
#include "gfx2d/slide_layer.h"

// Every window of the scene's lists is a window layer of its type's class, known by the
// type name and page it carries.
using SceneWindow = C_WindowLayer;
using SceneWindowList = std::list<SceneWindow*>;

// A window of the scene: a control of class Layer named by its list and page, which
// reports each draw step to the draw trace so the scene's fixed draw order stays
// checkable whatever the window's class.
template <class Layer>
class SceneTraced : public Layer {
 public:
  SceneTraced(std::string typeArg, int pageArg) {
    this->type = std::move(typeArg);
    this->page = pageArg;
  }
  void RenderPendingText() override {
    TraceSceneDraw(this->Name() + " text");
    Layer::RenderPendingText();
  }
  void Draw() override {
    TraceSceneDraw(this->Name() + " draw");
    Layer::Draw();
  }
  void ReleaseDeviceObjects() override {
    TraceSceneDraw(this->Name() + " release");
    Layer::ReleaseDeviceObjects();
  }
  void RestoreDeviceObjects() override {
    TraceSceneDraw(this->Name() + " restore");
    Layer::RestoreDeviceObjects();
  }
};

using ScenePlainWindow = SceneTraced<C_WindowLayer>;  // "MES", "PLN", pop-ups
using SceneButton = SceneTraced<C_ButtonLayer>;
using SceneCheckButton = SceneTraced<C_CheckButtonLayer>;
using SceneSlider = SceneTraced<C_SlideLayer>;
using SceneSelWindow = SceneTraced<C_SelWindowLayer>;
using SceneSelButtons = SceneTraced<C_SelButtonsLayer>;
using SceneHistoryWindow = SceneTraced<C_HistoryWindowLayer>;
using SceneDialog = SceneTraced<C_DialogSet>;

// A new window of the class a type name stands for: "BTN", "MULTI_BTN", "STATUS_BTN" and
// "D_BTN" push buttons, the "CHECK" names check buttons, the "SLIDE" names sliders,
// "SEL" a selection window, "SELBTN" a grid, "HIST" the history window, "DIALOG" the
// dialog; any other name a plain text window.
C_WindowLayer* NewSceneWindow(const std::string& type, int page);

// The window as the control its list holds, or null for a window of another class.
inline C_ButtonLayer* AsButton(C_WindowLayer* w) { return dynamic_cast<C_ButtonLayer*>(w); }
inline C_CheckButtonLayer* AsCheckButton(C_WindowLayer* w) { return dynamic_cast<C_CheckButtonLayer*>(w); }
inline C_SlideLayer* AsSlider(C_WindowLayer* w) { return dynamic_cast<C_SlideLayer*>(w); }
inline C_SelWindowLayer* AsSelWindow(C_WindowLayer* w) { return dynamic_cast<C_SelWindowLayer*>(w); }
inline C_SelButtonsLayer* AsSelButtons(C_WindowLayer* w) { return dynamic_cast<C_SelButtonsLayer*>(w); }

// A panel of the scene: the panel reports its draw of its pages to the draw trace too.
class ScenePanel : public SceneTraced<C_MultiWindowSet> {
 public:
  using SceneTraced<C_MultiWindowSet>::SceneTraced;
  void DrawPages(float z) override {
    TraceSceneDraw(Name() + " pages");
    C_MultiWindowSet::DrawPages(z);
  }
};

struct SceneWindowSet {
  explicit SceneWindowSet(LayerSceneHooks* owner) : owner(owner) {}
  SceneWindowSet(const SceneWindowSet&) = delete;
  SceneWindowSet& operator=(const SceneWindowSet&) = delete;

  // The window of a list by page, or null.
  SceneWindow* FindWindow(const std::string& type, int page) const;
  // The list of a type ("BTN", "MES", ...), or null.
  SceneWindowList* WindowList(const std::string& type);

  // The scene new windows are attached to: their click callbacks call its operations.
  LayerSceneHooks* owner;
  SceneWindowList btnList, checkList, mesList, selList, plnList;
  C_HistoryWindowLayer* history = nullptr;  // "HIST"
  SceneWindowList slideList, selBtnList;
  // "DIALOG"; its two buttons ("D_BTN" pages 0 and 1) are its own, dialogButtons[i] is
  // dialog->buttons[i].
  C_DialogSet* dialog = nullptr;
  C_ButtonLayer* dialogButtons[2] = {nullptr, nullptr};
  // The panels own their children ("MULTI_PLN", "STATUS_BTN", ...).
  C_MultiWindowSet* firstPanel = nullptr;   // "MULTI", also the configuration screen and the key help
  C_MultiWindowSet* secondPanel = nullptr;  // "STATUS"
};
