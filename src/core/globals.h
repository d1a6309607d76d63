// Globals of the process shell: screen, input and the frame clock. The input ones are
// folded from the window's queued events by core/input_state once a frame; C_GameProg
// clears the one-frame ones (ClearOneFrameInput) after each update.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>

// Screen
extern int g_DesignWidth, g_DesignHeight;  // layout design space [1280, 720]
extern int g_ScreenWidth, g_ScreenHeight;  // back buffer and client size [1280, 720]
extern float g_ScreenAspect;
extern float g_LayoutScale;                // min(screen/design) per axis [1.0]
extern uint8_t g_WindowMode;               // 1 windowed, 0 full screen
extern uint8_t g_FullScreenAllowed;        // [1]

// Start-up switches from globalData.lua
extern uint8_t g_UseSolid, g_AlwaysOnTop, g_RunWhenInactive, g_UseShadowMap, g_UseShader,
    g_ForceBaseStandChara;

// Input (one-frame values are cleared by ClearOneFrameInput at the end of C_GameProg::Update)
extern uint32_t g_MouseEvents;  // bit n: button message 0x201 + n this frame; 0x200 wheel
extern int g_ClickX, g_ClickY;  // last button or wheel position, centred on the screen
extern int g_WheelSteps;
extern int g_MouseX, g_MouseY, g_PrevMouseX, g_PrevMouseY;
extern uint8_t g_LeftButtonHeld, g_RightButtonHeld;
extern uint8_t g_LeftDoubleClick, g_RightDoubleClick;
extern uint8_t g_LeftDoubleClickEnabled, g_RightDoubleClickEnabled;  // [1], [0]
extern uint32_t g_LastMouseMessage;
// Enter, Tab, F1..F7, F12
enum KeyTrigger { kKeyEnter, kKeyTab, kKeyF1, kKeyF2, kKeyF3, kKeyF4, kKeyF5, kKeyF6, kKeyF7, kKeyF12, kKeyTriggerCount };
extern uint8_t g_KeyTriggers[kKeyTriggerCount];
extern uint8_t g_KeyArmed[kKeyTriggerCount];
extern uint8_t g_FileDropped;
extern char g_DroppedFileName[255];
extern uint16_t g_CursorId;
// Set by a control that takes the mouse this frame; the scene clears it before its step.
extern uint8_t g_MouseOnControl;
extern int g_IdleLoopCount;

// Frame clock, in milliseconds
extern uint32_t g_NowMs;
extern uint32_t g_FrameMarkMs;
extern int g_FrameMs;
extern int g_TotalMs;
extern float g_FrameFactor;
extern float g_FrameFactorCopy;

extern char g_SaveFolder[16];  // "savedata"

// Movies: the scene's update found the movie player playing this frame, so its draw shows
// the movie instead of the layers.
extern uint8_t g_TitleMoviePlaying, g_SandBoxMoviePlaying;
// 1 when the movie's decode thread has put a new frame into the movie texture [1]; the
// scenes present a movie frame only then.
extern std::atomic<uint8_t> g_MovieFrameReady;

// An event for the next adventure scene to run after its first event file (the battle's
// result, written when the battle ends). Empty when there is none.
constexpr int kPendingEventBytes = 255;
extern char g_PendingEventFile[kPendingEventBytes];
extern char g_PendingEventLabel[kPendingEventBytes];
// Debug text the viewer's overlay shows (code page 932); the battle writes a random
// floor's caption into it.
extern std::string g_DebugText;

// The story calendar: one row per day, day 0 first, filled from datesTable.lua.
struct DateRow {
  int8_t year, month, day, weekday;  // weekday 0 = Sunday
};
constexpr int kCalendarDays = 365;
extern DateRow g_Calendar[kCalendarDays];

// Sets the back-buffer size and its aspect together, so the two never disagree.
void SetScreenSize(int width, int height);
// g_LayoutScale = min(screen / design) per axis; call after either size changes.
void RecomputeLayoutScale();

// Advances the frame clock by ms.
void UpdateFrameTime(uint32_t ms);

// Ends the main loop after the current pass (what destroying the window does); a new
// run of the loop clears it.
void PostQuit();
bool QuitPosted();
void ClearQuit();
