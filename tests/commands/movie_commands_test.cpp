// PlayMovie through the real dispatcher: a movie plays only from a loose file that the
// player opens, and only a movie that plays takes the game out of full screen; "cancel"
// decides whether a click skips it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "audio/movie_player.h"
#include "commands/command_binding.h"
#include "core/globals.h"
#include "core/package_index.h"
#include "core/render_device.h"
#include "platform/clock.h"
#include "platform/gpu/device.h"
#include "platform/movie/movie_stream.h"
#include "scene/base_scene.h"
#include "support/event_main_fixture.h"

namespace {

class MovieCommands : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    if (std::system("ffmpeg -version > /dev/null 2>&1") != 0) GTEST_SKIP() << "ffmpeg is not installed";
    InstallCommandDispatcher(*engine);
    base = std::make_unique<C_BaseScene>();
    base->engine = engine.get();
    gpu::PresentParams p;
    p.backBufferWidth = 64;
    p.backBufferHeight = 36;
    savedDevice = g_Device;
    g_Device = gpu::CreateNullDevice(p);
    g_MoviePlayer = new MoviePlayer();
    movie::SetDecodeOnCaller(true);
    savedMode = g_WindowMode;
    savedRequest = g_WindowModeRequest;
    ASSERT_EQ(std::system("ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc=size=96x54:rate=25:duration=0.5 "
                          "-c:v mpeg1video clip.mpg"),
              0);
    Write("notes.mpg", "a text, not a movie\n");
    // A movie found only in a package: the game can read it, the decoder cannot.
    g_PackageIndex["packed.mpg"] = PackageEntry{};
  }
  void TearDown() override {
    delete g_MoviePlayer;
    g_MoviePlayer = nullptr;
    if (g_Device && g_Device != savedDevice) g_Device->Release();
    g_Device = savedDevice;
    movie::SetDecodeOnCaller(false);
    g_WindowMode = savedMode;
    g_WindowModeRequest = savedRequest;
    base.reset();
    EngineTest::TearDown();
  }
  void Run(const std::string& line) {
    WriteLines("m.evt", {"*s", line, "@[WaitClick]"});
    engine->ClearWaits();
    engine->StartEvent("m.evt", "*s", base.get());
    engine->Update();
  }

  std::unique_ptr<C_BaseScene> base;
  gpu::Device* savedDevice = nullptr;
  uint8_t savedMode = 1, savedRequest = 0;
};

TEST_F(MovieCommands, OnlyAMovieThatOpensPlaysAndLeavesFullScreen) {
  ASSERT_TRUE(FileExists("packed.mpg"));
  const struct {
    const char* line;
    bool plays;
    uint8_t cancelable;
  } cases[] = {
      {"@[PlayMovie file=\"missing.mpg\" cancel=\"true\"]", false, 0},
      {"@[PlayMovie file=\"packed.mpg\" cancel=\"true\"]", false, 0},
      {"@[PlayMovie file=\"notes.mpg\" cancel=\"true\"]", false, 0},
      {"@[PlayMovie file=\"\"]", false, 0},
      {"@[PlayMovie file=\"clip.mpg\" cancel=\"true\"]", true, 1},
      {"@[PlayMovie file=\"clip.mpg\" cancel=\"True\"]", true, 1},
      {"@[PlayMovie file=\"clip.mpg\" cancel=\"yes\"]", true, 0},
      {"@[PlayMovie file=\"clip.mpg\"]", true, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    g_MoviePlayer->Stop();
    g_MoviePlayer->cancelable = 0;
    g_WindowMode = 0;  // full screen
    g_WindowModeRequest = 0;
    Run(c.line);
    EXPECT_EQ(g_MoviePlayer->playing, c.plays ? 1 : 0);
    EXPECT_EQ(g_MoviePlayer->cancelable, c.cancelable);
    EXPECT_EQ(g_WindowMode, c.plays ? 1 : 0);
    EXPECT_EQ(g_WindowModeRequest, c.plays ? 1 : 0);
    if (c.plays) {
      // The first picture is in the texture, which has the video's size and one level.
      EXPECT_EQ(g_MoviePlayer->framesShown, 1u);
      EXPECT_EQ(g_MovieFrameReady.load(), 1);
      ASSERT_NE(g_MoviePlayer->texture, nullptr);
      gpu::SurfaceDesc desc{};
      ASSERT_EQ(g_MoviePlayer->texture->GetLevelDesc(0, &desc), gpu::kOk);
      EXPECT_EQ(desc.width, 96u);
      EXPECT_EQ(desc.height, 54u);
      EXPECT_EQ(g_MoviePlayer->texture->GetLevelCount(), 1u);
    }
  }
}

// The player's own rules around an open: a click stops only a cancelable movie; a new
// movie never shows the last one's picture; a failed open keeps nothing of itself.
TEST_F(MovieCommands, ThePlayerAroundAnOpen) {
  MoviePlayer& m = *g_MoviePlayer;
  ASSERT_EQ(OpenMovieTexture(&m, g_Device, "clip.mpg"), kMovieOk);
  gpu::Texture* first = m.texture;
  m.cancelable = 0;
  m.StopIfPlaying();
  EXPECT_EQ(m.playing, 1);  // a click on a movie without "cancel" does nothing
  m.cancelable = 1;
  m.StopIfPlaying();
  EXPECT_EQ(m.playing, 0);
  EXPECT_EQ(m.stream, nullptr);
  EXPECT_EQ(m.texture, first);  // kept after the stop, for a draw that still holds it

  EXPECT_EQ(g_MovieFrameReady.load(), 1);
  EXPECT_EQ(OpenMovieTexture(&m, g_Device, "notes.mpg"), kMovieFail);
  EXPECT_EQ(g_MovieFrameReady.load(), 0);  // the last movie's picture is not shown again
  EXPECT_EQ(m.playing, 0);
  EXPECT_EQ(m.stream, nullptr);
  EXPECT_FALSE(m.error.empty());

  // Played by a stepped clock: every picture reaches the texture, and the position
  // reaches the stop time, where the scene ends the movie.
  uint32_t now = 1000;
  sys::SetClock([&now] { return now; });
  ASSERT_EQ(OpenMovieTexture(&m, g_Device, "clip.mpg"), kMovieOk);
  EXPECT_NE(m.texture, first);
  for (int i = 0; i < 100 && m.GetCurrentPosition() < m.GetStopTime(); ++i) {
    now += 17;
    m.Update();
  }
  sys::SetClock(nullptr);
  EXPECT_GE(m.GetCurrentPosition(), m.GetStopTime());
  EXPECT_EQ(m.framesShown, 13u);  // half a second at 25 pictures a second
}

}  // namespace
