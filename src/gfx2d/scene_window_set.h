// The windows of a scene, by list: what scripts, commands and the scene itself name by a
// type name and a page. The scene owns the set and every window in it; the window
// registry (script/window_registry.h) finds and creates windows here, so nothing below
// the scene has to reach into the scene to find a window.
#pragma once
#include <list>
#include <string>

#include "gfx2d/layer_scene_hooks.h"
#include "gfx2d/layer_standins.h"

// Every scene window is a text window that reports its draws to the draw trace.
using SceneWindow = SceneWindowStandIn;
using SceneWindowList = std::list<SceneWindow*>;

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
  SceneWindow* history = nullptr;  // "HIST"
  SceneWindowList slideList, selBtnList;
  DialogSetStandIn* dialog = nullptr;            // "DIALOG" and "D_BTN"
  MultiWindowSetStandIn* firstPanel = nullptr;   // "MULTI", the configuration screen
  MultiWindowSetStandIn* secondPanel = nullptr;  // "STATUS"
  // Stand-ins until the dialog and the panels exist: the dialog's two buttons ("D_BTN"
  // pages 0 and 1) and the panels' child vectors ("MULTI_PLN", "STATUS_BTN", ...).
  SceneWindow* dialogButtons[2] = {nullptr, nullptr};
  PanelChildrenStandIn firstPanelChildren, secondPanelChildren;
};
