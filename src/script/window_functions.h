// What the window script functions and commands do to one window and the windows bound
// to it. The engine finds the window by type and page and hands it here; a missing
// window (null) does nothing.
#pragma once
#include <cstdint>

class C_WindowLayer;

// Show (timeMs) on the window, then on every window in its child list.
void OpenWindowAndChildren(C_WindowLayer* window, int32_t timeMs);
// Hide (timeMs) on the window, then on every window in its child list.
void CloseWindowAndChildren(C_WindowLayer* window, int32_t timeMs);
// The window's `shown` flag, and that of every window in its child list, set to shown.
void SetWindowVisible(C_WindowLayer* window, uint8_t shown);
