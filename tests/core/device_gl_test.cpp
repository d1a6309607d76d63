// The fade layer on the real OpenGL device (software rasteriser, offscreen window):
// the drawn pixels are compared with the blend computed on the CPU.
#include <cstdlib>
#include <filesystem>

#include "support/game_prog_fixture.h"
#include "gfx2d/base_chara_layer.h"
#include "platform/library_pin.h"

namespace {

using gptest::GameProgTest;

constexpr uint32_t kBackground = 0xFF4080C0;

// Clears to a colour of its own so the fade's blend shows in every channel.
class ColouredScene : public C_BaseScene {
 public:
  explicit ColouredScene(int kind) : C_BaseScene(kind) {}
  gpu::Result Render() override {
    g_Device->Clear(gpu::ClearFlags::Target | gpu::ClearFlags::ZBuffer, kBackground, 1.0f, 0);
    g_Device->BeginScene();
    DrawFadeLayer();
    g_Device->EndScene();
    return g_Device->Present();
  }
};

class FadeOnGlTest : public gptest::GlGameProgTest {
 protected:
  void SetUp() override {
    GlGameProgTest::SetUp();
    SetSceneFactory([](int kind) { return new ColouredScene(kind); });
  }
};

int Blend(int dst, int src, int alpha) { return (src * alpha + dst * (255 - alpha)) / 255; }

TEST_F(FadeOnGlTest, ThirtyFramesIntoASecondOfFadeInTheLayerIsDrawnAtAlpha124) {
  if (!Start()) GTEST_SKIP() << "no OpenGL device on this machine";
  StartFadeIn(1000, 0xFF000000);
  for (int i = 0; i < 30; ++i) Frame(17);
  EXPECT_EQ(g_Fade.remaining, 490);
  EXPECT_EQ(g_FadeLayer->Front()->colour, 0x7C000000u);  // alpha 124
  std::vector<uint32_t> px;
  uint32_t w = 0, h = 0;
  ASSERT_EQ(g_Device->ReadBackBuffer(&px, &w, &h), gpu::kOk);
  ASSERT_EQ(w, 1280u);
  ASSERT_EQ(h, 720u);
  const int alpha = 124;
  const int want[3] = {Blend(0x40, 0, alpha), Blend(0x80, 0, alpha), Blend(0xC0, 0, alpha)};
  // Corners, edges and centre: the layer covers the whole screen.
  const int points[][2] = {{0, 0}, {1279, 0}, {0, 719}, {1279, 719}, {640, 360}, {640, 0}, {0, 360}};
  for (const auto& p : points) {
    uint32_t c = px[static_cast<size_t>(p[1]) * w + p[0]];
    const int got[3] = {static_cast<int>((c >> 16) & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>(c & 0xFF)};
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(got[k], want[k], 1) << p[0] << "," << p[1] << " channel " << k;
  }
}

// The loading screen draws on the second device from its own thread while the battle is
// built; afterwards the main device draws on as before.
TEST_F(FadeOnGlTest, LoadingScreenDrawsOnItsOwnThreadAndTheMainDeviceCarriesOn) {
  SetSceneFactory(nullptr);  // the engine's own scenes: the battle stand-in takes a while
  for (const char* f : {"NowLoad.png", "NowLoadCur.png"})
    std::filesystem::copy_file(std::string(ORVANTA_SOURCE_DIR) + "/demo/" + f, dir_ / f);
  if (!Start()) GTEST_SKIP() << "no OpenGL device on this machine";
  // Made by the first switch into a battle, not at start-up.
  EXPECT_EQ(g_LoadingDevice, nullptr);
  const int before = g_LoadingPasses.load();
  g_CurrentScene->requestedNextScene = kSceneGame;
  Frame();
  Frame();
  ASSERT_EQ(g_GameProg->CurrentKind(), kSceneGame);
  ASSERT_NE(g_LoadingDevice, nullptr);
  EXPECT_NE(g_LoadingTexture, nullptr);
  EXPECT_NE(g_LoadingCursorTexture, nullptr);
  EXPECT_GT(g_LoadingPasses.load(), before);
  StartFadeOut(0, 0xFF336699);
  Frame();
  std::vector<uint32_t> px;
  uint32_t w = 0, h = 0;
  ASSERT_EQ(g_Device->ReadBackBuffer(&px, &w, &h), gpu::kOk);
  EXPECT_EQ(px[static_cast<size_t>(h / 2) * w + w / 2] & 0xFFFFFF, 0x336699u);
}

}  // namespace
