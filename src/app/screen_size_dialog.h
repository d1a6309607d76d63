// The screen-size question asked before the window opens: six sizes in three aspect
// families; a size that no display mode offers is marked "[*]" and cannot go full screen.
#pragma once
#include <string>
#include <utility>
#include <vector>

struct ScreenSizeEntry {
  int width, height;
  int aspectW, aspectH;
};
constexpr int kScreenSizeCount = 6;
// Even rows are design sizes themselves; each odd row is a smaller screen for the
// design size of the row before it.
extern const ScreenSizeEntry g_ScreenSizeTable[kScreenSizeCount];

// The display modes offered at the desktop's refresh rate (start-up fills it).
extern std::vector<std::pair<int, int>> g_DisplayModes;

// The dialog's line for a row: "    %4d * %3d (%2d:%2d)", or with "[*] " in front when no
// display mode has exactly that size.
std::string ScreenSizeLine(int row, const std::vector<std::pair<int, int>>& modes);

enum class ScreenSizeAnswer { Chosen, Closed };

// Asks through sys::ShowMessageBox (one button per line, line 0 the default). A chosen
// row sets the screen size and aspect, the design size of its family and the layout
// scale, and clears g_FullScreenAllowed for a "[*]" line. Closed when the box was closed
// without an answer (the caller ends the process).
ScreenSizeAnswer AskScreenSize();
