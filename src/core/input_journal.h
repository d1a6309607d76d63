// Input journals: scripted mouse and keyboard input for headless runs. One event a line,
// "FRAME verb args", frames counted from 0; '#' starts a comment.
//
//   FRAME move X Y | down X Y | up X Y | rdown X Y | rup X Y | dclick X Y
//   FRAME click X Y    a move and a press at FRAME, the release at FRAME + 1
//   FRAME rclick X Y   the same with the right button
//   FRAME wheel N      N notches, positive away from the user
//   FRAME key NAME | keyup NAME
//   FRAME drop PATH
//
// Coordinates are back-buffer pixels from the top-left. Key names are the keys the game
// reads (Enter, Tab, F1-F7, F12, Escape, Space, Ctrl, Left, Right, Up, Down, Num2, Num4,
// Num6, Num8, Z, X, C, Q, W, 1-4) or vk:0xNN for any Windows virtual-key code.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct JournalEvent {
  enum Kind { Move, Down, Up, RDown, RUp, DClick, Wheel, Key, KeyUp, Drop };
  int frame = 0;
  Kind kind = Move;
  int x = 0, y = 0;   // mouse events
  int wheel = 0;      // notches
  int vk = 0;         // Windows virtual-key code of Key / KeyUp
  std::string path;   // Drop
};

// Virtual-key code of a journal key name; -1 when the name is unknown.
int JournalKeyCode(const std::string& name);

// Parses a journal. On a malformed line returns false with "line N: reason" in error.
// Events come out sorted by frame, keeping file order within a frame.
bool ParseInputJournal(const std::string& text, std::vector<JournalEvent>& out, std::string& error);
