// Keeping the last picture while nothing moves, on the real OpenGL device (software
// rasteriser, offscreen window) with the demo's title and story: every frame the engine
// would keep is drawn all the same and compared with the picture it would have kept,
// byte for byte, and the frame of any change (a click, a mouse move, a fade) is drawn.
#include <filesystem>
#include <map>
#include <vector>

#include "core/input_state.h"
#include "support/game_prog_fixture.h"
#include "platform/library_pin.h"

namespace {

using gptest::GameProgTest;

class IdleRestTest : public gptest::GlGameProgTest {
 protected:

  // One pass of the main loop with these events; true when the frame would have kept
  // the picture of the frame before.
  bool Step(const std::vector<win::InputEvent>& events) {
    for (const auto& e : events) win::QueueEvent(e);
    const uint32_t before = win::EventsPumped();
    PumpFrameInput();
    g_GameProg->NoteInput(win::EventsPumped() != before);
    const int kept = g_GameProg->KeptFrames();
    Frame(17);
    return g_GameProg->KeptFrames() != kept;
  }
};

win::InputEvent Press() { return win::ButtonEvent(win::MouseButton::Left, true, 640, 600); }
win::InputEvent Release() { return win::ButtonEvent(win::MouseButton::Left, false, 640, 600); }

TEST_F(IdleRestTest, EveryKeptFrameIsTheFrameDrawnAndEveryChangeIsDrawn) {
  std::filesystem::copy(std::string(ORVANTA_SOURCE_DIR) + "/demo", dir_.path(),
                        std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
  if (!Start()) GTEST_SKIP() << "no OpenGL device on this machine";
  g_GameProg->SetVerifyRest(true);
  // What happens at a frame, and why it must be drawn: the title has typed its welcome
  // by 200 and the click starts the story; the story's pages type and wait.
  enum class Change { Click, Move, FadeStep };
  const std::map<int, Change> changes = {
      {150, Change::Move},  {200, Change::Click},    {300, Change::Move},
      {320, Change::Click}, {360, Change::FadeStep}, {420, Change::Click},
  };
  int kept = 0;
  for (int frame = 0; frame < 480; ++frame) {
    std::vector<win::InputEvent> events;
    auto it = changes.find(frame);
    if (it != changes.end()) {
      if (it->second == Change::Click) events = {Press(), Release()};
      if (it->second == Change::Move) events = {win::MoveEvent(100 + frame, 100)};
      // A short fade out and back, so the screen is as before once it has run.
      if (it->second == Change::FadeStep) StartFadeOut(34, 0xFF000000);
    }
    const bool wouldKeep = Step(events);
    if (it != changes.end()) EXPECT_FALSE(wouldKeep) << "frame " << frame << " changed and must be drawn";
    if (frame == 363) StartFadeIn(34, 0xFF000000);
    kept += wouldKeep ? 1 : 0;
  }
  EXPECT_TRUE(g_GameProg->RestMismatches().empty())
      << g_GameProg->RestMismatches().size() << " kept frames differed, first at render "
      << g_GameProg->RestMismatches().front();
  // The title's and the pages' waits are long: most of their frames are kept.
  EXPECT_GT(kept, 100);
}

// Without verification a kept frame draws nothing: the device sees no draw and no
// present, and a forced draw (a screenshot) is drawn whatever the rest says. A title
// without a script (the null device types no text, so a typing window never rests).
TEST_F(IdleRestTest, KeptFramesNeitherDrawNorPresentAndAForcedDrawIsDrawn) {
  SetDeviceFactory([](const gpu::PresentParams& params, gpu::Device** out) {
    *out = gpu::CreateNullDevice(params);
    return *out ? gpu::kOk : gpu::kFail;
  });
  if (!Start()) GTEST_SKIP() << "no device";
  bool keptOne = false;
  for (int frame = 0; frame < 200 && !keptOne; ++frame) keptOne = Step({});
  ASSERT_TRUE(keptOne) << "the empty title never came to rest";
  const size_t records = Null()->Calls().size();
  EXPECT_TRUE(Step({}));
  EXPECT_EQ(Null()->Calls().size(), records) << "a kept frame used the device";
  g_GameProg->ForceDraw();
  EXPECT_FALSE(Step({}));
  EXPECT_GT(Null()->Calls().size(), records);
  EXPECT_TRUE(Step({}));
}

}  // namespace
