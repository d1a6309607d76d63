/*
 * Storage and start values for the process-wide screen, input, clock and story state, with the few
 * functions that keep related values in step. A resize goes through the size setter first and the
 * layout scale second, since the scale reads the new size.
 */
#include "core/globals.h"

int g_DesignWidth = 1280, g_DesignHeight = 720;
int g_ScreenWidth = 1280, g_ScreenHeight = 720;
float g_ScreenAspect = 1280.0f / 720.0f;
float g_LayoutScale = 1.0f;
uint8_t g_WindowMode = 1;
uint8_t g_FullScreenAllowed = 1;

uint8_t g_UseSolid = 1, g_AlwaysOnTop = 0, g_RunWhenInactive = 0, g_UseShadowMap = 0, g_UseShader = 1,
        g_ForceBaseStandChara = 0;

uint32_t g_MouseEvents = 0;
int g_ClickX = 0, g_ClickY = 0;
int g_WheelSteps = 0;
int g_MouseX = 0, g_MouseY = 0, g_PrevMouseX = 0, g_PrevMouseY = 0;
uint8_t g_LeftButtonHeld = 0, g_RightButtonHeld = 0;
uint8_t g_LeftDoubleClick = 0, g_RightDoubleClick = 0;
uint8_t g_LeftDoubleClickEnabled = 1, g_RightDoubleClickEnabled = 0;
uint32_t g_LastMouseMessage = 0;
uint8_t g_KeyTriggers[kKeyTriggerCount] = {};
// One 1 per trigger key, ten in all. A key added to the enum needs its own 1 here: a disarmed key
// ignores presses until its first release.
uint8_t g_KeyArmed[kKeyTriggerCount] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
uint8_t g_FileDropped = 0;
char g_DroppedFileName[255] = {};
uint16_t g_CursorId = 103;
uint8_t g_MouseOnControl = 0;
int g_IdleLoopCount = 0;

uint32_t g_NowMs = 0;
uint32_t g_FrameMarkMs = 0;
int g_FrameMs = 0;
int g_TotalMs = 0;
float g_FrameFactor = 1.0f;
float g_FrameFactorCopy = 1.0f;

char g_SaveFolder[16] = "savedata";

uint8_t g_TitleMoviePlaying = 0, g_SandBoxMoviePlaying = 0;
std::atomic<uint8_t> g_MovieFrameReady{1};
char g_PendingEventFile[kPendingEventBytes] = {};
char g_PendingEventLabel[kPendingEventBytes] = {};
std::string g_DebugText;
DateRow g_Calendar[kCalendarDays] = {};

// A zero height gives aspect 0 instead of a division by zero. The layout scale is not updated
// here.
void SetScreenSize(int width, int height) {
  g_ScreenWidth = width;
  g_ScreenHeight = height;
  g_ScreenAspect = height != 0 ? static_cast<float>(width) / static_cast<float>(height) : 0.0f;
}

void RecomputeLayoutScale() {
  if (g_DesignWidth <= 0 || g_DesignHeight <= 0) {
    g_LayoutScale = 1.0f;
    return;
  }
  float sx = static_cast<float>(g_ScreenWidth) / static_cast<float>(g_DesignWidth);
  float sy = static_cast<float>(g_ScreenHeight) / static_cast<float>(g_DesignHeight);
  // The smaller ratio lets the whole design area fit: a 1600x720 screen over a 1280x720 design
  // gives 1.25 and 1.0, so 1.0 is used.
  g_LayoutScale = sx < sy ? sx : sy;
}

// A 17 ms frame gives a factor of about 1 and a 34 ms frame about 2. g_NowMs and g_FrameMarkMs are
// not touched.
void UpdateFrameTime(uint32_t ms) {
  g_TotalMs += static_cast<int>(ms);
  g_FrameMs = static_cast<int>(ms);
  // 1/17 as the single-precision constant the timing of every tween was tuned with.
  g_FrameFactor = g_FrameFactorCopy = static_cast<float>(ms) * 0.05882353f;
}

namespace {
// Stays set once posted, so a loop started again without ClearQuit would see the old request.
bool g_quit = false;
}  // namespace

void PostQuit() { g_quit = true; }
bool QuitPosted() { return g_quit; }
void ClearQuit() { g_quit = false; }
