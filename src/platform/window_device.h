// What the graphics start-up needs of the game window beyond platform/window: the handle
// the device draws into, hiding it around a warning, and switching between a window with
// a caption and full screen.
#pragma once

namespace gpu {
struct NativeWindow;
}

namespace win {

// The main window as the graphics device takes it; null while there is none.
gpu::NativeWindow* GetNativeWindow();

void HideMainWindow();

// Windowed: a captioned window at (0, 0) whose client area is width x height. Full screen:
// the display switched to width x height with the window covering it, no caption.
void ApplyWindowStyle(bool windowed, int width, int height);

struct WindowPlacement {
  int x = 0, y = 0;
  int clientWidth = 0, clientHeight = 0;
  bool bordered = false;  // caption and frame shown
  bool fullScreen = false;
};
bool GetWindowPlacement(WindowPlacement* out);

}  // namespace win
