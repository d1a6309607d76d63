// The fold of the window's queued input into the frame's input state.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/globals.h"
#include "core/input_state.h"
#include "platform/window.h"
#include "support/engine_state.h"

namespace {

using win::ButtonEvent;
using win::KeyEvent;
using win::MouseButton;

// One bit for each trigger key, all set: the state in which no key is down and the next press of
// each one triggers.
constexpr uint16_t kAllArmed = (1u << kKeyTriggerCount) - 1;

// Packs the trigger flags into one number, bit k for g_KeyTriggers[k], so that a case can state
// all keys in one value and a stray trigger on another key shows up too.
uint16_t TriggerBits() {
  uint16_t bits = 0;
  for (int k = 0; k < kKeyTriggerCount; ++k)
    if (g_KeyTriggers[k]) bits |= 1u << k;
  return bits;
}

uint16_t ArmedBits() {
  uint16_t bits = 0;
  for (int k = 0; k < kKeyTriggerCount; ++k)
    if (g_KeyArmed[k]) bits |= 1u << k;
  return bits;
}

// The input state is global, so the fixture resets it on both sides of a test; nothing leaks in
// from an earlier test or out to a later one.
class InputFold : public ::testing::Test {
 protected:
  // Also called by hand for each row of the table test below, so it has to bring back a full
  // starting state and not rely on a new fixture object.
  void SetUp() override {
    testsupport::ResetInputState();
    win::AcceptDroppedFiles(true);  // as while the viewer runs
  }
  void TearDown() override { testsupport::ResetInputState(); }

  // Everything that arrives between two frames, translated as it comes and folded once.
  static void OneFrame(const std::vector<win::InputEvent>& events) {
    // The options are asked for at translation, not at the fold, so a test has to set the
    // double-click switches before it calls OneFrame.
    for (const win::InputEvent& e : events) win::TranslateEvent(e, FrameInputOptions());
    FoldInputEvents(win::TakeInputEvents());
  }
};

TEST_F(InputFold, EventsOfOneFrameGiveTheFrameState) {
  win::InputEvent altDown;
  altDown.type = win::EventType::KeyDown;
  altDown.key = win::kVkLMenu;
  win::InputEvent moreFiles = win::DropEvent("/tmp/second.sldt");
  moreFiles.dropIndex = 1;
  win::InputEvent lost, gained;
  lost.type = win::EventType::FocusLost;
  gained.type = win::EventType::FocusGained;

  // The defaults describe a frame in which nothing happened, with all keys armed. A row names only
  // what differs, and its designated initializers have to follow the order of these members.
  struct Case {
    const char* what;
    std::vector<win::InputEvent> events;
    uint8_t leftDblEnabled = 1, rightDblEnabled = 0;
    // The bit of a button message is its number less 0x201: left down 0x201 is bit 0, right down
    // 0x204 is bit 3, middle up 0x208 is bit 7. The wheel adds 0x200 and leaves lastMessage as it
    // was, which is why the wheel row still ends with 0x205.
    uint32_t bits = 0, lastMessage = 0;
    // Click positions count from the middle of the screen, here 1280 by 720. A release at 110, 120
    // gives 110 - 640 = -530 and 120 - 360 = -240, and a click at 640, 360 gives 0, 0. Notches are
    // not summed: 1 followed by -2 leaves -2.
    int clickX = 0, clickY = 0, wheel = 0;
    uint8_t leftHeld = 0, rightHeld = 0, leftDbl = 0, rightDbl = 0;
    // A press triggers only while its key is armed, and disarms it; the release arms it again.
    // Triggers stay set for the frame, so a tap ends with both bits set, and a held key with its
    // trigger set and its armed bit clear.
    uint16_t triggers = 0, armed = kAllArmed;
    uint8_t dropped = 0;
    // The longest name taken has 254 bytes: a slash and 253 letters fit, a slash and 254 do not. A
    // refused name leaves both the flag and the text untouched.
    std::string droppedName = "";
  };
  const std::vector<Case> cases = {
      {.what = "a click quicker than a frame still counts, press and release",
       .events = {ButtonEvent(MouseButton::Left, true, 100, 100), ButtonEvent(MouseButton::Left, false, 110, 120)},
       .bits = 0x003, .lastMessage = 0x202, .clickX = -530, .clickY = -240},
      {.what = "a press held over the frame",
       .events = {ButtonEvent(MouseButton::Left, true, 640, 360)},
       .bits = 0x001, .lastMessage = 0x201, .leftHeld = 1},
      {.what = "a whole double click within a frame",
       .events = {ButtonEvent(MouseButton::Left, true, 640, 360), ButtonEvent(MouseButton::Left, false, 640, 360),
                  ButtonEvent(MouseButton::Left, true, 640, 360, 2), ButtonEvent(MouseButton::Left, false, 640, 360)},
       .bits = 0x007, .lastMessage = 0x202, .leftDbl = 1},
      {.what = "with double clicks off the second press is a plain one",
       .events = {ButtonEvent(MouseButton::Left, true, 640, 360), ButtonEvent(MouseButton::Left, false, 640, 360),
                  ButtonEvent(MouseButton::Left, true, 640, 360, 2)},
       .leftDblEnabled = 0, .bits = 0x003, .lastMessage = 0x201, .leftHeld = 1},
      {.what = "a right double click when the game takes them",
       .events = {ButtonEvent(MouseButton::Right, true, 0, 0), ButtonEvent(MouseButton::Right, false, 0, 0),
                  ButtonEvent(MouseButton::Right, true, 0, 0, 2)},
       .rightDblEnabled = 1, .bits = 0x038, .lastMessage = 0x206, .clickX = -640, .clickY = -360, .rightDbl = 1},
      {.what = "the wheel after a right click: the last position and notches count",
       .events = {ButtonEvent(MouseButton::Right, true, 0, 0), ButtonEvent(MouseButton::Right, false, 0, 0),
                  win::WheelEvent(1, 10, 10), win::WheelEvent(-2, 700, 300)},
       .bits = 0x218, .lastMessage = 0x205, .clickX = 60, .clickY = -60, .wheel = -2},
      {.what = "a middle click: its bits only",
       .events = {ButtonEvent(MouseButton::Middle, true, 1280, 720), ButtonEvent(MouseButton::Middle, false, 1280, 720)},
       .bits = 0x0C0, .lastMessage = 0x208, .clickX = 640, .clickY = 360},
      {.what = "a key tapped within a frame triggers and is armed again",
       .events = {KeyEvent("Enter", true), KeyEvent("Enter", false)},
       .triggers = 1u << kKeyEnter},
      {.what = "auto-repeat triggers once and leaves the key disarmed",
       .events = {KeyEvent("F3", true), KeyEvent("F3", true), KeyEvent("F3", true)},
       .triggers = 1u << kKeyF3, .armed = kAllArmed & ~(1u << kKeyF3)},
      {.what = "tap, then press again in the same frame: one trigger, held down",
       .events = {KeyEvent("Tab", true), KeyEvent("Tab", false), KeyEvent("Tab", true), KeyEvent("F12", true)},
       .triggers = (1u << kKeyTab) | (1u << kKeyF12), .armed = kAllArmed & ~((1u << kKeyTab) | (1u << kKeyF12))},
      {.what = "with Alt held the keys are the system's and stay armed",
       .events = {altDown, KeyEvent("F5", true), KeyEvent("Enter", true)}},
      {.what = "Esc, letters and F8 are no triggers",
       .events = {KeyEvent("Esc", true), KeyEvent("Z", true), KeyEvent("F8", true)}},
      {.what = "the first file of a drop",
       .events = {win::DropEvent("/tmp/first.x"), moreFiles},
       .dropped = 1, .droppedName = "/tmp/first.x"},
      {.what = "a name too long for the engine is not taken",
       .events = {win::DropEvent("/" + std::string(254, 'n'))}},
      {.what = "the longest name that fits",
       .events = {win::DropEvent("/" + std::string(253, 'f'))},
       .dropped = 1, .droppedName = "/" + std::string(253, 'f')},
      {.what = "a Japanese name arrives in the game's code page",
       .events = {win::DropEvent("/tmp/\xe7\xab\x8b\xe3\x81\xa1\xe7\xb5\xb5.sldt")},  // 立ち絵
       .dropped = 1, .droppedName = "/tmp/\x97\xa7\x82\xbf\x8a\x47.sldt"},
      {.what = "a name without a code-page form is not taken",
       .events = {win::DropEvent("/tmp/\xf0\x9f\x98\x80.x")}},  // an emoji
      {.what = "moves and focus changes leave the frame state alone",
       .events = {win::MoveEvent(5, 5), lost, gained, win::MoveEvent(-3, 900)}},
  };
  for (const Case& c : cases) {
    // Held buttons, armed keys and the dropped name outlive a fold, so without a reset each row
    // would start from what the row before it left.
    SetUp();
    g_LeftDoubleClickEnabled = c.leftDblEnabled;
    g_RightDoubleClickEnabled = c.rightDblEnabled;
    OneFrame(c.events);
    EXPECT_EQ(g_MouseEvents, c.bits) << c.what;
    EXPECT_EQ(g_LastMouseMessage, c.lastMessage) << c.what;
    EXPECT_EQ(g_ClickX, c.clickX) << c.what;
    EXPECT_EQ(g_ClickY, c.clickY) << c.what;
    EXPECT_EQ(g_WheelSteps, c.wheel) << c.what;
    EXPECT_EQ(g_LeftButtonHeld, c.leftHeld) << c.what;
    // The two buttons differ here: a press that comes as a right double click leaves this at 0,
    // while a left one sets g_LeftButtonHeld, as the clearing test further down expects.
    EXPECT_EQ(g_RightButtonHeld, c.rightHeld) << c.what;
    EXPECT_EQ(g_LeftDoubleClick, c.leftDbl) << c.what;
    EXPECT_EQ(g_RightDoubleClick, c.rightDbl) << c.what;
    EXPECT_EQ(TriggerBits(), c.triggers) << c.what;
    EXPECT_EQ(ArmedBits(), c.armed) << c.what;
    EXPECT_EQ(g_FileDropped, c.dropped) << c.what;
    EXPECT_EQ(std::string(g_DroppedFileName), c.droppedName) << c.what;
  }
}

// The window code only queues; the engine's state changes when the queue is folded, and
// folds in the screen size of that moment.
TEST_F(InputFold, TranslationQueuesAndTheFoldWrites) {
  // The press carries a click count of 2, but the options turn double clicks off, so it is queued
  // as a plain left down. That choice is made here and the fold does not see the count.
  win::TranslateEvent(ButtonEvent(MouseButton::Left, true, 0, 0, 2), win::InputOptions{.leftDoubleClick = false});
  win::TranslateEvent(KeyEvent("Enter", true));
  EXPECT_EQ(g_MouseEvents, 0u);
  EXPECT_EQ(g_LeftButtonHeld, 0);
  EXPECT_EQ(g_KeyTriggers[kKeyEnter], 0);
  EXPECT_EQ(g_KeyArmed[kKeyEnter], 1);

  // Taking the events empties the queue, so the caller holds the one copy and must fold it or lose
  // the input.
  std::vector<win::QueuedInput> queued = win::TakeInputEvents();
  ASSERT_EQ(queued.size(), 2u);
  EXPECT_EQ(queued[0].kind, win::QueuedInput::Button);
  EXPECT_EQ(queued[0].value, static_cast<int>(win::kMsgLeftDown));  // the double click was turned down
  EXPECT_EQ(queued[1].kind, win::QueuedInput::KeyDown);
  EXPECT_EQ(queued[1].value, win::kVkReturn);
  EXPECT_TRUE(win::TakeInputEvents().empty());

  // The size changes after the events were queued. The click at 0, 0 then becomes 0 - 1000 / 2 =
  // -500 and 0 - 562 / 2 = -281, which shows that the queue carries window coordinates and the
  // fold does the centring.
  SetScreenSize(1000, 562);
  FoldInputEvents(queued);
  EXPECT_EQ(g_MouseEvents, 0x001u);
  EXPECT_EQ(g_LeftButtonHeld, 1);
  EXPECT_EQ(g_ClickX, -500);
  EXPECT_EQ(g_ClickY, -281);
  EXPECT_EQ(g_KeyTriggers[kKeyEnter], 1);

  // A reset between cases drops what nobody took.
  win::TranslateEvent(ButtonEvent(MouseButton::Right, true, 0, 0));
  win::ResetInputState();
  EXPECT_TRUE(win::TakeInputEvents().empty());
}

// Records are plain data and may come from anywhere; one that names no button message
// is left out instead of shifting a bit out of range.
TEST_F(InputFold, ARecordOfNoButtonMessageIsIgnored) {
  // 0x200 and 0x209 lie directly on either side of the accepted button messages 0x201 to 0x208.
  // 0x220 would come out as bit 31, a valid shift that must still set nothing; 0 and -1 would give
  // a negative shift, which is undefined in C++.
  for (int value : {0, 0x200, 0x209, 0x220, 0x7FFFFFFF, -1}) {
    win::QueuedInput in;
    in.kind = win::QueuedInput::Button;
    in.value = value;
    // A position that would show: had the fold stored it, g_ClickX would be 7 less half the screen
    // width and not 0.
    in.x = 7;
    FoldInputEvents({in});
    EXPECT_EQ(g_MouseEvents, 0u) << value;
    EXPECT_EQ(g_LastMouseMessage, 0u) << value;
    EXPECT_EQ(g_ClickX, 0) << value;
  }
}

// The values of one frame are cleared together, and only they: what is held, armed or
// dropped lasts.
TEST_F(InputFold, OneFrameValuesAreClearedInOnePlace) {
  // At the end of this frame both buttons and F1 are still down, while Tab has been released, so
  // there is something to clear and something to keep.
  OneFrame({ButtonEvent(MouseButton::Left, true, 1, 1), ButtonEvent(MouseButton::Left, false, 1, 1),
            ButtonEvent(MouseButton::Left, true, 1, 1, 2), ButtonEvent(MouseButton::Right, true, 2, 2),
            win::WheelEvent(4, 3, 3), KeyEvent("F1", true), KeyEvent("Tab", true), KeyEvent("Tab", false),
            win::DropEvent("/tmp/kept.x")});
  // The right button is pressed just once above, so this flag is set by hand to give the clear
  // something to do.
  g_RightDoubleClick = 1;
  // Without these two checks the zeros expected below could pass simply because the frame had set
  // nothing.
  ASSERT_NE(g_MouseEvents, 0u);
  ASSERT_EQ(g_LeftDoubleClick, 1);

  ClearOneFrameInput();
  EXPECT_EQ(g_MouseEvents, 0u);
  EXPECT_EQ(g_ClickX, 0);
  EXPECT_EQ(g_ClickY, 0);
  EXPECT_EQ(g_WheelSteps, 0);
  EXPECT_EQ(g_LeftDoubleClick, 0);
  EXPECT_EQ(g_RightDoubleClick, 0);
  EXPECT_EQ(TriggerBits(), 0u);
  // What lasts beyond the frame.
  EXPECT_EQ(g_LeftButtonHeld, 1);
  EXPECT_EQ(g_RightButtonHeld, 1);
  // Right down, the last button message of the frame. The wheel event after it did not replace it,
  // and the clear leaves it alone.
  EXPECT_EQ(g_LastMouseMessage, 0x204u);
  // Tab was released and is armed again. F1 was not, and clearing its trigger must not arm it, or
  // a held key would trigger anew each frame.
  EXPECT_EQ(ArmedBits(), kAllArmed & ~(1u << kKeyF1));
  EXPECT_EQ(g_FileDropped, 1);
  EXPECT_STREQ(g_DroppedFileName, "/tmp/kept.x");

  // The next frame with nothing new has nothing of the last one.
  OneFrame({});
  EXPECT_EQ(g_MouseEvents, 0u);
  EXPECT_EQ(TriggerBits(), 0u);
  // F1 still held: its auto-repeat next frame does not trigger again.
  OneFrame({KeyEvent("F1", true)});
  EXPECT_EQ(TriggerBits(), 0u);
}

// Injected input through the pump the main loop uses: translated with the engine's
// double-click switches, folded at once.
TEST_F(InputFold, ThePumpFoldsWithTheEnginesSwitches) {
  g_LeftDoubleClickEnabled = 0;
  // QueueEvent puts raw events where the pump finds them, so this test does not call
  // TranslateEvent or FoldInputEvents itself as OneFrame does.
  win::QueueEvent(ButtonEvent(MouseButton::Left, true, 640, 360));
  win::QueueEvent(ButtonEvent(MouseButton::Left, false, 640, 360));
  win::QueueEvent(ButtonEvent(MouseButton::Left, true, 640, 360, 2));
  win::InputEffects fx = PumpFrameInput();
  // The effects are handed back to the caller of the pump and are not part of the folded state.
  EXPECT_TRUE(fx.captureMouse);
  EXPECT_TRUE(fx.moviePress);
  // Down and up give 0x003. The second press counts as a plain down because the switch is off, so
  // it sets bit 0 again and bit 2 stays clear.
  EXPECT_EQ(g_MouseEvents, 0x003u);
  EXPECT_EQ(g_LeftDoubleClick, 0);
  EXPECT_EQ(g_LeftButtonHeld, 1);
  EXPECT_TRUE(win::TakeInputEvents().empty());
}

}  // namespace
