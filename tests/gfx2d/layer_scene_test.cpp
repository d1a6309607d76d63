// A scene built in code on the whole engine (application object, real OpenGL device,
// offscreen window): a background picture, and a picture that moves along a spline while
// it fades. The frames run with input from a journal; the screenshots are checked against
// the pictures' colours, and a click on the picture reaches its click callback and its
// region's command lines.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "support/game_prog_fixture.h"
#include "core/input_journal.h"
#include "core/input_state.h"
#include "gfx2d/base_chara_layer.h"
#include "gfx2d/layer_2d_target.h"
#include "gfx2d/spline_path.h"
#include "platform/image/png_write.h"
#include "platform/library_pin.h"
#include "support/gl_fixture.h"

namespace {

constexpr uint32_t kSkyColour = 0xFF2850A0, kGroundColour = 0xFF307038, kBallColour = 0xFFF0C020;
constexpr int kFrameMs = 20;
constexpr uint32_t kSplineMs = 2000, kFadeMs = 2000;
constexpr uint8_t kFadeTo = 80;

C_BaseScene* g_scene = nullptr;

// What leaves the scene's layers: region lines, region numbers and the ball's jump, kept
// for the test that runs the scene.
struct Jump {
  C_BaseScene* owner;
  std::string file, label;
};
struct LayerOutputs {
  std::vector<std::string> lines;
  std::vector<Jump> jumps;
  std::vector<std::pair<std::string, double>> flags;
};
LayerOutputs* g_outputs = nullptr;

// The background and the moving picture, drawn the way the scenes draw them: the
// background through the shared 2D target, plain pictures as quads.
class PictureScene : public C_BaseScene {
 public:
  explicit PictureScene(int kind) : C_BaseScene(kind) { g_scene = this; }
  void ExecCommandLine(const char* line) override {
    if (g_outputs) g_outputs->lines.push_back(line);
  }
  void SetTempFlagNum(const char* name, double value) override {
    if (g_outputs) g_outputs->flags.emplace_back(name, value);
  }
  void JumpEvent(const std::string& file, const std::string& label) override {
    if (g_outputs) g_outputs->jumps.push_back({this, file, label});
  }
  ~PictureScene() override {
    delete ball;
    delete background;
    g_scene = nullptr;
  }

  void Init() override {
    background = new C_BaseCharaLayer();
    background->SetPicture("sky.png", nullptr, 0);
    background->Front()->enabled = 1;

    ball = new C_BaseCharaLayer();
    ball->SetPicture("ball.png", nullptr, 0);
    LayerPage* p = ball->Front();
    p->enabled = 1;
    p->x = -400;
    p->y = 150;
    ball->mouseEnabled = 1;
    ball->AttachScene(this);
    ball->AddEventString("found.evt?ball");
    ball->SetClickCallback(this, SceneJumpEvent);
    ball->regionVariable = "T_BallRegion";
    ball->ClearSpline(0);
    ball->AddSplinePoint(0, 0, -200, 0, 1.5f, 1.5f, 0);
    ball->AddSplinePoint(0, 400, 150, 0, 1.0f, 1.0f, 0);
    ball->StartSpline(kSplineMs, 0);
    ball->FadeAlpha(kFadeTo, kFadeMs, 0);
    group = {{ball, 1}};
  }

  int Update(const PadInput& input) override {
    mouseResults.push_back(UpdateLayerGroupInput(group));
    background->Tick();
    ball->Tick();
    return C_BaseScene::Update(input);
  }

  gpu::Result Render() override {
    gpu::Device* d = g_Device;
    d->Clear(gpu::ClearFlags::Target | gpu::ClearFlags::ZBuffer, 0xFF000000, 1.0f, 0);
    d->BeginScene();
    d->SetRenderState(gpu::RenderState::Lighting, false);
    d->SetRenderState(gpu::RenderState::AlphaBlendEnable, true);
    Begin2D(0, 0);
    g_Sprite->Begin(gpu::SpriteFlags::AlphaBlend);
    background->DrawPages(0.5f);
    d->Clear(gpu::ClearFlags::ZBuffer, 0, 1.0f, 0);
    g_Sprite->End();
    End2DTarget(0xFFFFFFFF);
    d->Clear(gpu::ClearFlags::ZBuffer, 0, 1.0f, 0);
    Begin2D(0, 1);
    g_Sprite->Begin(gpu::SpriteFlags::AlphaBlend);
    ball->DrawQuad();
    g_Sprite->End();
    d->EndScene();
    return d->Present();
  }

  C_BaseCharaLayer* background = nullptr;
  C_BaseCharaLayer* ball = nullptr;
  LayerGroup group;
  std::vector<int> mouseResults;
};

class LayerSceneTest : public gptest::GlGameProgTest {
 protected:
  void SetUp() override {
    GlGameProgTest::SetUp();
    SetSceneFactory([](int kind) { return new PictureScene(kind); });
    WritePictures();
    g_outputs = &outputs_;
  }
  void TearDown() override {
    g_outputs = nullptr;
    GlGameProgTest::TearDown();
  }

  void WritePictures() {
    // Sky over ground, split at a third of the height.
    std::vector<uint32_t> sky(1280 * 720);
    for (int y = 0; y < 720; ++y)
      for (int x = 0; x < 1280; ++x) sky[y * 1280 + x] = y < 480 ? kSkyColour : kGroundColour;
    ASSERT_TRUE(img::WritePng(dir_ / "sky.png", sky.data(), 1280, 720, 1280, true));
    // A ball on a clear square; its touch map marks the ball as region 1.
    std::vector<uint32_t> ball(128 * 128);
    std::vector<std::vector<uint8_t>> regions(16, std::vector<uint8_t>(16, 0));
    for (int y = 0; y < 128; ++y)
      for (int x = 0; x < 128; ++x) {
        const float dx = x + 0.5f - 64, dy = y + 0.5f - 64;
        ball[y * 128 + x] = dx * dx + dy * dy < 56 * 56 ? kBallColour : 0x00000000;
      }
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        const float dx = x + 0.5f - 8, dy = y + 0.5f - 8;
        regions[y][x] = dx * dx + dy * dy < 6 * 6 ? 1 : 0;
      }
    ASSERT_TRUE(img::WritePng(dir_ / "ball.png", ball.data(), 128, 128, 128, true));
    // 8-bit bitmap, rows bottom-up, 16 bytes a row (already a multiple of four).
    std::vector<uint8_t> bmp(54 + 1024, 0);
    auto put32 = [&](size_t at, uint32_t v) {
      for (int i = 0; i < 4; ++i) bmp[at + i] = uint8_t(v >> (8 * i));
    };
    bmp[0] = 'B';
    bmp[1] = 'M';
    put32(10, 54 + 1024);
    put32(14, 40);
    put32(18, 16);
    put32(22, 16);
    bmp[26] = 1;
    bmp[28] = 8;
    for (int y = 15; y >= 0; --y) bmp.insert(bmp.end(), regions[y].begin(), regions[y].end());
    put32(2, uint32_t(bmp.size()));
    gptest::WriteFile(dir_ / "ball_c.bmp", bmp);
    gptest::WriteText(dir_ / "ball_c.clk", "*1\n!MOUSE_ENTER\n@[Cursor type=\"hand\"]\n!MOUSE_CLICK\n\t@[PlaySe file=\"ding.wav\"]\n}\n");
  }

  // Runs frames 0..last with the journal's events, calling shot(frame) after each draw.
  template <typename Shot>
  void Run(const std::string& journalText, int last, Shot shot) {
    std::vector<JournalEvent> journal;
    std::string error;
    ASSERT_TRUE(ParseInputJournal(journalText, journal, error)) << error;
    size_t next = 0;
    for (int frame = 0; frame <= last; ++frame) {
      for (; next < journal.size() && journal[next].frame == frame; ++next) {
        const JournalEvent& j = journal[next];
        if (j.kind == JournalEvent::Move) win::QueueEvent(win::MoveEvent(j.x, j.y));
        if (j.kind == JournalEvent::Down) win::QueueEvent(win::ButtonEvent(win::MouseButton::Left, true, j.x, j.y));
        if (j.kind == JournalEvent::Up) win::QueueEvent(win::ButtonEvent(win::MouseButton::Left, false, j.x, j.y));
      }
      PumpFrameInput();
      g_NowMs = clockMs_ + kFrameMs;  // the time stamp the main loop takes each frame
      Frame(kFrameMs);
      shot(frame);
    }
  }

  std::vector<uint32_t> Screen() {
    std::vector<uint32_t> px;
    uint32_t w = 0, h = 0;
    EXPECT_EQ(g_Device->ReadBackBuffer(&px, &w, &h), gpu::kOk);
    EXPECT_EQ(w, 1280u);
    EXPECT_EQ(h, 720u);
    return px;
  }
  static uint32_t At(const std::vector<uint32_t>& px, int x, int y) { return px[size_t(y) * 1280 + x] | 0xFF000000u; }
  void SaveShot(const std::vector<uint32_t>& px, const std::string& name) {
    const std::string path = std::string(ORVANTA_BINARY_DIR) + "/" + name;
    EXPECT_TRUE(img::WritePng(path, px.data(), 1280, 720, 1280)) << path;
  }

  LayerOutputs outputs_;
  std::vector<std::string>& lines_ = outputs_.lines;
  std::vector<Jump>& jumps_ = outputs_.jumps;
  std::vector<std::pair<std::string, double>>& flags_ = outputs_.flags;
};

int Mix(int under, int over, int alpha) { return (over * alpha + under * (255 - alpha)) / 255; }
uint32_t Over(uint32_t under, uint32_t over, int alpha) {
  uint32_t out = 0xFF000000u;
  for (int s = 0; s < 24; s += 8) out |= uint32_t(Mix((under >> s) & 0xFF, (over >> s) & 0xFF, alpha)) << s;
  return out;
}

TEST_F(LayerSceneTest, PictureMovesAlongItsSplineFadesAndTakesAClick) {
  g_NowMs = clockMs_;
  if (!Start()) GTEST_SKIP() << "no OpenGL device on this machine";
  ASSERT_NE(g_scene, nullptr);
  const uint32_t start = clockMs_;
  // The path the ball follows, built on its own to know where it should be.
  const SplinePoint pts[] = {{-400, 150}, {0, -200}, {400, 150}};
  SplinePath path;
  path.Build(3, pts, 10);

  // Frame 130 is well after the spline and the fade: the ball rests at (400, 150), that
  // is (1040, 510) on the screen. The mouse comes over it first, then clicks.
  const std::string journal =
      "# over the ball, then a click on it\n"
      "120 move 1040 510\n"
      "130 click 1040 510\n";
  int checkedFrames = 0;
  Run(journal, 140, [&](int frame) {
    if (frame != 10 && frame != 45 && frame != 140) return;
    PictureScene* s = static_cast<PictureScene*>(g_scene);
    LayerPage* p = s->ball->Front();
    const uint32_t elapsed = g_NowMs - start;
    if (elapsed < kSplineMs) {
      // Where the path says, at the truncated fade's alpha.
      const SplinePoint want = path.Evaluate(float(elapsed) / kSplineMs, nullptr, nullptr);
      EXPECT_NEAR(p->x, want.x, 0.01) << frame;
      EXPECT_NEAR(p->y, want.y, 0.01) << frame;
      // The fade took its start at the first update, one frame after the spline's.
      const int alpha = int(255 + (kFadeTo - 255) * (float(elapsed - kFrameMs) / kFadeMs));
      EXPECT_EQ(int(p->Alpha()), alpha) << frame;
    }
    const std::vector<uint32_t> px = Screen();
    const int cx = 640 + int(std::lround(p->x)), cy = 360 + int(std::lround(p->y));
    const uint32_t under = cy < 480 ? kSkyColour : kGroundColour;
    EXPECT_ARGB_NEAR(At(px, cx, cy), Over(under, kBallColour, int(p->Alpha())), 3) << "ball at frame " << frame;
    // Just outside the ball's disc (its clear corners) the background shows unchanged.
    const int corner = int(60 * p->scaleX);
    EXPECT_ARGB_NEAR(At(px, cx - corner, cy - corner), (cy - corner < 480 ? kSkyColour : kGroundColour), 3)
        << "corner at frame " << frame;
    EXPECT_ARGB_NEAR(At(px, 5, 5), kSkyColour, 2);
    EXPECT_ARGB_NEAR(At(px, 1275, 715), kGroundColour, 2);
    SaveShot(px, "layer_scene_frame" + std::to_string(frame) + ".png");
    ++checkedFrames;
  });
  EXPECT_EQ(checkedFrames, 3);

  // The hover ran the region's enter line, the click the callback and the click line.
  EXPECT_EQ(lines_, (std::vector<std::string>{"@[Cursor type=\"hand\"]", "@[PlaySe file=\"ding.wav\"]"}));
  ASSERT_EQ(jumps_.size(), 1u);
  EXPECT_EQ(jumps_[0].owner, g_scene);
  EXPECT_EQ(jumps_[0].file, "found.evt");
  EXPECT_EQ(jumps_[0].label, "ball");
  ASSERT_EQ(flags_.size(), 1u);
  EXPECT_EQ(flags_[0].first, "T_BallRegion");
  EXPECT_EQ(flags_[0].second, 1.0);
  // The release over the ball was reported to the scene.
  PictureScene* s = static_cast<PictureScene*>(g_scene);
  ASSERT_GT(s->mouseResults.size(), 131u);
  EXPECT_EQ(s->mouseResults[130], 0);  // the press: the ball is not draggable
  EXPECT_EQ(s->mouseResults[131], 2);  // the release over it
}

}  // namespace
