/*
 * Turns the size table into one button per row and applies the row picked. The button text also
 * carries state: its "[*]" mark decides afterwards whether full screen is barred. g_DisplayModes
 * must be filled before the question is asked, since an empty list marks every row.
 */
#include "app/screen_size_dialog.h"

#include <cstdio>

#include "core/globals.h"
#include "platform/message_box.h"

const ScreenSizeEntry g_ScreenSizeTable[kScreenSizeCount] = {
    {1280, 720, 16, 9}, {1000, 562, 16, 9}, {1024, 768, 4, 3},
    {800, 600, 4, 3},   {1280, 800, 16, 10}, {1024, 640, 16, 10},
};

std::vector<std::pair<int, int>> g_DisplayModes;

std::string ScreenSizeLine(int row, const std::vector<std::pair<int, int>>& modes) {
  const ScreenSizeEntry& e = g_ScreenSizeTable[row];
  bool offered = false;
  for (const auto& m : modes)
    if (m.first == e.width && m.second == e.height) offered = true;
  char buf[64];
  std::snprintf(buf, sizeof buf, offered ? "    %4d * %3d (%2d:%2d)" : "[*] %4d * %3d (%2d:%2d)", e.width,
                e.height, e.aspectW, e.aspectH);
  return buf;
}

ScreenSizeAnswer AskScreenSize() {
  sys::MessageBoxRequest req;
  req.caption = "Orvanta 画面サイズ選択";
  req.text = "ゲーム画面のサイズを選択してください\n[*]が付いているサイズではフルスクリーン表示はできません";
  for (int row = 0; row < kScreenSizeCount; ++row) req.buttons.push_back(ScreenSizeLine(row, g_DisplayModes));
  req.defaultButton = 0;
  int chosen = sys::ShowMessageBox(req);
  if (chosen < 0) return ScreenSizeAnswer::Closed;
  if (chosen < kScreenSizeCount) {
    const ScreenSizeEntry& e = g_ScreenSizeTable[chosen];
    // Clearing the low bit gives the even row of the pair: row 3 (800x600) takes its design size
    // from row 2 (1024x768).
    const ScreenSizeEntry& design = g_ScreenSizeTable[chosen & ~1];
    SetScreenSize(e.width, e.height);
    g_DesignWidth = design.width;
    g_DesignHeight = design.height;
  }
  RecomputeLayoutScale();
  // The flag is only cleared here; an unmarked row leaves it as it was.
  if (chosen < kScreenSizeCount && req.buttons[chosen].find("[*]") != std::string::npos) g_FullScreenAllowed = 0;
  return ScreenSizeAnswer::Chosen;
}
