#include "core/input_state.h"

#include <cstring>
#include <optional>
#include <string>

#include "core/globals.h"
#include "platform/text.h"

namespace {

constexpr uint32_t kWheelBit = 0x200;

int TriggerIndex(int vk) {
  switch (vk) {
    case win::kVkReturn: return kKeyEnter;
    case win::kVkTab: return kKeyTab;
    case win::kVkF12: return kKeyF12;
    default:
      if (vk >= win::kVkF1 && vk <= win::kVkF1 + 6) return kKeyF1 + (vk - win::kVkF1);
      return -1;
  }
}

// Signed: a captured mouse released left of or above the window stays negative instead
// of wrapping to a huge positive position.
void SetClickPosition(int x, int y) {
  g_ClickX = x - g_ScreenWidth / 2;
  g_ClickY = y - g_ScreenHeight / 2;
}

void FoldButton(const win::QueuedInput& in) {
  if (in.value < static_cast<int>(win::kMsgLeftDown) || in.value > static_cast<int>(win::kMsgMiddleUp)) return;
  const uint32_t msg = static_cast<uint32_t>(in.value);
  g_LastMouseMessage = msg;
  g_MouseEvents |= 1u << (msg - win::kMsgLeftDown);
  SetClickPosition(in.x, in.y);
  switch (msg) {
    case win::kMsgLeftDown: g_LeftButtonHeld = 1; break;
    case win::kMsgLeftUp: g_LeftButtonHeld = 0; break;
    case win::kMsgLeftDouble: g_LeftButtonHeld = 1; g_LeftDoubleClick = 1; break;
    case win::kMsgRightDown: g_RightButtonHeld = 1; break;
    case win::kMsgRightUp: g_RightButtonHeld = 0; break;
    case win::kMsgRightDouble: g_RightDoubleClick = 1; break;
    default: break;  // middle buttons: the bit only
  }
}

void FoldOne(const win::QueuedInput& in) {
  switch (in.kind) {
    case win::QueuedInput::Button: FoldButton(in); break;
    case win::QueuedInput::Wheel:
      g_MouseEvents |= kWheelBit;
      SetClickPosition(in.x, in.y);
      g_WheelSteps = in.value;  // the last wheel message counts, not a sum
      break;
    case win::QueuedInput::KeyDown: {
      if (in.system) break;
      const int t = TriggerIndex(in.value);
      // One trigger per press: auto-repeat finds the key disarmed.
      if (t >= 0 && g_KeyArmed[t]) {
        g_KeyTriggers[t] = 1;
        g_KeyArmed[t] = 0;
      }
      break;
    }
    case win::QueuedInput::KeyUp: {
      const int t = TriggerIndex(in.value);
      if (t >= 0) g_KeyArmed[t] = 1;
      break;
    }
    case win::QueuedInput::FileDrop:
      if (in.value != 0) break;  // only the first file of a drop counts
    {
      // The window names files in UTF-8, the game's names are code page 932: a name
      // without a code-page form could never be opened and is not taken. A cut path would
      // name another file: a name that does not fit is not taken either.
      const std::optional<std::string> name = sys::Utf8ToCp932(in.path);
      if (!name || name->empty() || name->size() >= sizeof g_DroppedFileName) break;
      std::memcpy(g_DroppedFileName, name->c_str(), name->size() + 1);
      g_FileDropped = 1;
      break;
    }
    case win::QueuedInput::Move:  // the update reads the cursor itself
    case win::QueuedInput::FocusGained:
    case win::QueuedInput::FocusLost: break;
  }
}

}  // namespace

win::InputOptions FrameInputOptions() {
  win::InputOptions o;
  o.leftDoubleClick = g_LeftDoubleClickEnabled != 0;
  o.rightDoubleClick = g_RightDoubleClickEnabled != 0;
  return o;
}

void FoldInputEvents(const std::vector<win::QueuedInput>& events) {
  for (const win::QueuedInput& in : events) FoldOne(in);
}

win::InputEffects PumpFrameInput() {
  win::InputEffects fx = win::PumpEvents(FrameInputOptions());
  FoldInputEvents(win::TakeInputEvents());
  return fx;
}

void ClearOneFrameInput() {
  g_MouseEvents = 0;
  g_ClickX = g_ClickY = 0;
  g_WheelSteps = 0;
  g_LeftDoubleClick = g_RightDoubleClick = 0;
  for (uint8_t& t : g_KeyTriggers) t = 0;
}
