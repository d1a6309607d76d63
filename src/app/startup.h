// The process shell: start-up in its fixed order, the main loop and shutdown.
//
// The game runs RunGame(). A harness drives the same pieces itself:
//   sys::SetMessageBoxHook(...)   answers the screen-size question (caption
//                                 "Orvanta 画面サイズ選択", button index = table row,
//                                 -1 = closed) and any other box
//   sys::SetClock(...)            a clock that returns a time the harness sets; the loop
//                                 reads it more than once per frame, so advance it
//                                 between frames, not per read
//   SetStartupSeed(seed)          fixed random draws from the start on
//   if (StartUp()) { for (...) { win::QueueEvent(...); t += 16; RunOneFrame(); } }
//   ShutDown();
#pragma once
#include "core/globals.h"  // PostQuit, QuitPosted
#include <cstdint>
#include <optional>

struct lua_State;

// Reads the start-up keys of globalData.lua from an already-run state. Screen size: a
// missing, non-numeric or non-positive width or height gives 1280 x 720 (a zero-sized
// screen cannot be shown). The switches read as 0 when missing or not numbers.
void ReadGlobalData(lua_State* L);

// Fills g_Calendar from g_DatesTable of an already-run state: every complete group of
// four values (year, month, day, weekday; low 8 bits each) in table order makes the next
// row; an incomplete last group is dropped, and rows beyond the calendar's 365 are
// ignored. Returns the number of rows filled.
int ReadDatesTable(lua_State* L);

// When set, both seedings of the random source during start-up use this value instead
// of the time.
void SetStartupSeed(std::optional<uint32_t> seed);

// Steps from the single-instance lock to the shown window and the application object's
// Init, in the current folder. False when the game must not run (its message has been
// shown); call ShutDown either way. Closing the screen-size question ends the process
// with exit code 0.
bool StartUp();

// One pass of the main loop: translate the waiting events, then run one frame (or, while
// the window is inactive and the game does not run in the background, draw only).
// False once the loop has ended.
bool RunOneFrame();
// Up to n passes; returns how many reached their frame (a pass that ends the loop
// from its own frame counts).
int RunFrames(int n);


// Restarts the frame clock: the time since the last frame does not count.
void RestartFrameClock();

// Releases the application object, the window and the lock.
void ShutDown();

// The whole game: StartUp, the main loop until it ends, ShutDown. Always returns 0.
int RunGame();
