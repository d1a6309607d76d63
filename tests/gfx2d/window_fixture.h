// Shared set-up of the window tests: the screen and clock globals the window reads, put
// back after each test, and a window made in the order the registry makes one.
#pragma once
#include <functional>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "core/render_device.h"
#include "core/globals.h"
#include "gfx2d/layer_scene_hooks.h"
#include "gfx2d/window_layer.h"

namespace wtest {

// The scene the windows of a test belong to: the event state and menu call the test
// sets, the pop-up target, and what the pop-ups were last asked to show (each does
// nothing without a target or when the target has it already, as the scene's own).
struct TestScene : LayerSceneHooks {
  int32_t eventState = 0;
  bool menuCall = false;
  C_BaseLayer* popupTarget = nullptr;
  std::string popupText, popupFrame, popupPictureText, popupPicture;

  void Reset() { *this = TestScene{}; }
  int32_t EventState() const override { return eventState; }
  bool MenuCallOpen() const override { return menuCall; }
  C_BaseLayer* PopupTarget() const override { return popupTarget; }
  void ClearPopupTarget() override { popupTarget = nullptr; }
  void ShowTextPopup(const char* text, C_BaseLayer* target) override {
    if (!target || popupTarget == target) return;
    popupTarget = target;
    popupText = text ? text : "";
  }
  void SetPicturePopup(const char* frame, C_BaseLayer* target, const char* text, const char* picture) override {
    if (!target || !frame || !frame[0] || popupTarget == target) return;
    popupTarget = target;
    popupFrame = frame;
    popupPictureText = text ? text : "";
    popupPicture = picture ? picture : "";
  }
  void LayerDestroyed(C_BaseLayer* layer) override {
    if (popupTarget == layer) popupTarget = nullptr;
  }
  // What leaves the layers: tests set these to watch it; unset, it goes nowhere.
  std::function<void(const char* line)> onLine;
  std::function<void(const char* name, double value)> onFlag;
  std::function<void(const std::string& file, const std::string& label)> onJump, onCall;
  void ExecCommandLine(const char* line) override {
    if (onLine) onLine(line);
  }
  void SetTempFlagNum(const char* name, double value) override {
    if (onFlag) onFlag(name, value);
  }
  void JumpEvent(const std::string& file, const std::string& label) override {
    if (onJump) onJump(file, label);
  }
  void CallEvent(const std::string& file, const std::string& label) override {
    if (onCall) onCall(file, label);
  }
};
inline TestScene& TheScene() {
  static TestScene scene;
  return scene;
}

inline const char* const kGothic = "\x82\x6C\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4E";  // ＭＳ ゴシック

// Saves and restores the globals a window depends on.
struct GlobalsGuard {
  gpu::Device* device = g_Device;
  float scale = g_LayoutScale;
  int sw = g_ScreenWidth, sh = g_ScreenHeight, dw = g_DesignWidth, dh = g_DesignHeight;
  int frameMs = g_FrameMs, totalMs = g_TotalMs;
  uint32_t nowMs = g_NowMs;
  LayerSceneHooks* scene = LayerScene();
  GlobalsGuard() {
    TheScene().Reset();
    SetLayerScene(&TheScene());
    g_LayoutScale = 1.0f;
    g_ScreenWidth = g_DesignWidth = 1280;
    g_ScreenHeight = g_DesignHeight = 720;
    g_FrameMs = 17;
    g_NowMs = 0;
  }
  ~GlobalsGuard() {
    g_Device = device;
    g_LayoutScale = scale;
    g_ScreenWidth = sw;
    g_ScreenHeight = sh;
    g_DesignWidth = dw;
    g_DesignHeight = dh;
    g_FrameMs = frameMs;
    g_TotalMs = totalMs;
    g_NowMs = nowMs;
    SetLayerScene(scene);
  }
};

// Names the front page's picture without loading it (the frame layout reads the name).
inline void NamePicture(C_WindowLayer& w, const char* name) {
  std::strncpy(w.Front()->name, name, sizeof w.Front()->name - 1);
}

// A message window 800 x 200 at the screen centre, text area 20,20 .. 780,180, the
// Gothic face at size 30, shown at once.
inline std::unique_ptr<C_WindowLayer> MakeMessageWindow(float areaWidth = 760, int size = 30) {
  auto w = std::make_unique<C_WindowLayer>();
  NamePicture(*w, "win_h.png");
  w->SetWindow(kWindowPlain, 800, 200, 0, 0, 0, 0);
  w->SetTextArea(20, 20, 20 + areaWidth, 180);
  w->SetFont(0, size, kGothic, 0);
  w->Show(0);
  return w;
}

// One character time on a frozen clock: the next due character (or break) and no more.
inline void Step(C_WindowLayer& w) {
  g_FrameMs = 0;
  w.charClock = 0;
  w.RenderPendingText();
}

}  // namespace wtest
