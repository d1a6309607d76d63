/*
 * Each Update turns the cursor into centred mouse coordinates and then clears the one-frame input,
 * while Render only clears and presents through the presenter that StandInInitDevice starts and
 * the destructor shuts down.
 */
#include "app/game_prog_stub.h"

#include "app/globals.h"
#include "platform/message_box.h"
#include "platform/window.h"

C_GameProg* g_GameProg = nullptr;

C_GameProg::~C_GameProg() { win::StandInPresenterShutdown(); }

int C_GameProg::Init() {
  win::OpenJoystick();
  return 0;
}

int C_GameProg::Update() {
  if (win::IsActive()) {
    int x, y;
    win::GetCursorClientPos(&x, &y);
    // Clamped before centring: at width 1280, x = 1300 becomes 1279 and g_MouseX 639.
    if (x < 0) x = 0;
    if (x > g_ScreenWidth - 1) x = g_ScreenWidth - 1;
    if (y < 0) y = 0;
    if (y > g_ScreenHeight - 1) y = g_ScreenHeight - 1;
    // Saved before the overwrite; an inactive window leaves both positions unchanged.
    g_PrevMouseX = g_MouseX;
    g_PrevMouseY = g_MouseY;
    g_MouseX = x - g_ScreenWidth / 2;
    g_MouseY = y - g_ScreenHeight / 2;
  }
  // The one-frame input lasts exactly one update.
  g_MouseEvents = 0;
  g_ClickX = g_ClickY = 0;
  g_WheelSteps = 0;
  g_LeftDoubleClick = g_RightDoubleClick = 0;
  for (uint8_t& t : g_KeyTriggers) t = 0;
  return 0;
}

int C_GameProg::Render() {
  win::StandInClearAndPresent();
  return 0;
}

bool StandInInitDevice() {
  if (win::StandInPresenterInit()) return true;
  sys::ShowMessage("グラフィックデバイスの初期化に失敗しました", "ERROR", sys::BoxIcon::Error);
  return false;
}
