// The window's geometry, frame, visibility and device objects, on the null device.
#include "gfx2d/window_layer.h"

#include <gtest/gtest.h>

#include <cmath>

#include "gfx2d/layer_2d_target.h"
#include "platform/gpu/null_device.h"
#include "window_fixture.h"
#include "support/null_device.h"

namespace {

using wtest::GlobalsGuard;
using wtest::NamePicture;

// Checks a window layer by calling it directly and reading back its vertices, page values, flags
// and bound textures. Tests steer it through globals such as g_LayoutScale, g_NowMs and g_TotalMs,
// which stand in for the layout and the clocks. SetWindow lays out the page and the nine-cell
// frame and leaves the window transparent, Show and Hide start fades, and Update moves the alpha
// along. The fixture opens a null device before each test, and whatever a window holds on that
// device has to go before the device does.
class WindowLayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scope_ = std::make_unique<testsupport::NullDeviceScope>();
    device_ = scope_->Device();
  }
  // The window goes first because it holds device objects such as its vertex buffer, and the
  // device scope goes last. Windows local to a test body are already gone when this runs.
  void TearDown() override {
    window_.reset();
    guard_.reset();
    scope_.reset();
  }
  // The picture is named before SetWindow because SetWindow decides from the name whether to build
  // a frame. The reference is good only until the next Make, which destroys the window it refers
  // to.
  C_WindowLayer& Make(const char* picture, float w, float h, float x, float y, uint8_t drag = 0) {
    window_ = std::make_unique<C_WindowLayer>();
    NamePicture(*window_, picture);
    window_->SetWindow(kWindowPlain, w, h, x, y, drag, 0);
    return *window_;
  }

  // Created with the fixture object, so it exists before SetUp opens the device and before a test
  // writes to a global.
  std::unique_ptr<GlobalsGuard> guard_ = std::make_unique<GlobalsGuard>();
  std::unique_ptr<testsupport::NullDeviceScope> scope_;
  // Borrowed from scope_ and not released here; it dangles once TearDown resets the scope.
  gpu::Device* device_ = nullptr;
  std::unique_ptr<C_WindowLayer> window_;
};

// One frame cell: a and b are its two edges on each axis, x and y in screen pixels, u and v as
// fractions of the picture.
struct CellRect {
  float xa, xb, ya, yb, ua, ub, va, vb;
};

// The six vertices of cell n must be (xa,ya) (xb,ya) (xa,yb) (xa,yb) (xb,ya) (xb,yb).
void ExpectCell(const std::vector<FrameVertex>& v, int n, const CellRect& c) {
  // Vertices 1 and 4 coincide, as do 2 and 3, so two triangles share a diagonal. Other tests rely
  // on this order: vertex 0 against 1 gives a cell's width, and 0 against 2 its height.
  const float xs[6] = {c.xa, c.xb, c.xa, c.xa, c.xb, c.xb};
  const float ys[6] = {c.ya, c.ya, c.yb, c.yb, c.ya, c.yb};
  const float us[6] = {c.ua, c.ub, c.ua, c.ua, c.ub, c.ub};
  const float vs[6] = {c.va, c.va, c.vb, c.vb, c.va, c.vb};
  for (int i = 0; i < 6; ++i) {
    const FrameVertex& f = v[n * 6 + i];
    EXPECT_FLOAT_EQ(f.x, xs[i]) << "cell " << n << " vertex " << i;
    EXPECT_FLOAT_EQ(f.y, ys[i]) << "cell " << n << " vertex " << i;
    EXPECT_FLOAT_EQ(f.u, us[i]) << "cell " << n << " vertex " << i;
    EXPECT_FLOAT_EQ(f.v, vs[i]) << "cell " << n << " vertex " << i;
    EXPECT_FLOAT_EQ(f.z, 0.0f);
    EXPECT_FLOAT_EQ(f.rhw, 1.0f);
    EXPECT_EQ(f.diffuse, 0xFFFFFFFFu);
  }
}

TEST_F(WindowLayerTest, NineCellFrameCoversTheWindowWithA24PixelBorderAtEveryScale) {
  // Maps positions 0 to 63 onto 0 to 1. Corners take 0 to 23 or 40 to 63, edges stretch 24 to 39
  // along their length, and the centre takes 28 to 36.
  const float k = 1.0f / 63;
  struct Case {
    float scale;
    float w, h, x, y;
  };
  for (const Case& c : {Case{1.0f, 400, 250, 0, 0}, Case{1.5f, 400, 250, 100, -40}, Case{0.5f, 300, 120, -10, 20}}) {
    g_LayoutScale = c.scale;
    C_WindowLayer& w = Make("pics/win_h.png", c.w, c.h, c.x, c.y);  // the name need only contain it
    // Nine cells of six vertices. This has to be an ASSERT, since ExpectCell indexes the vector
    // without checking its size.
    ASSERT_EQ(w.frameVertices.size(), 54u) << c.scale;
    ASSERT_NE(w.frameVertexBuffer, nullptr);
    // A vertex is 28 bytes: x, y, z and rhw take 16, diffuse 4, u and v 8. The memcmp below
    // depends on the same size.
    EXPECT_EQ(w.frameVertexBuffer->GetSize(), 54u * 28);
    // The window's size scales with the layout; the border does not.
    const float L = c.scale * c.x - c.w * c.scale / 2 + 640, T = c.scale * c.y - c.h * c.scale / 2 + 360;
    // For the second case, L = 150 - 300 + 640 = 490 and T = -60 - 187.5 + 360 = 112.5, so R =
    // 1090 and B = 487.5. The centre cell then runs from x 514 to 1066, still 24 pixels in from
    // each side.
    const float R = L + c.w * c.scale, B = T + c.h * c.scale;
    SCOPED_TRACE(c.scale);
    ExpectCell(w.frameVertices, 0, {L + 24, R - 24, T + 24, B - 24, 28 * k, 36 * k, 28 * k, 36 * k});
    ExpectCell(w.frameVertices, 1, {L, L + 24, T, T + 24, 0, 23 * k, 0, 23 * k});
    ExpectCell(w.frameVertices, 2, {R - 24, R, T, T + 24, 40 * k, 1, 0, 23 * k});
    ExpectCell(w.frameVertices, 3, {L, L + 24, B - 24, B, 0, 23 * k, 40 * k, 1});
    ExpectCell(w.frameVertices, 4, {R - 24, R, B - 24, B, 40 * k, 1, 40 * k, 1});
    ExpectCell(w.frameVertices, 5, {L + 24, R - 24, T, T + 24, 24 * k, 39 * k, 0, 23 * k});
    ExpectCell(w.frameVertices, 6, {L + 24, R - 24, B - 24, B, 24 * k, 39 * k, 40 * k, 1});
    ExpectCell(w.frameVertices, 7, {L, L + 24, T + 24, B - 24, 0, 23 * k, 24 * k, 39 * k});
    ExpectCell(w.frameVertices, 8, {R - 24, R, T + 24, B - 24, 40 * k, 1, 24 * k, 39 * k});
    // The buffer holds the same vertices.
    void* p = nullptr;
    ASSERT_EQ(w.frameVertexBuffer->Lock(0, 0, &p, gpu::LockFlags::ReadOnly), gpu::kOk);
    EXPECT_EQ(std::memcmp(p, w.frameVertices.data(), 54 * 28), 0);
    w.frameVertexBuffer->Unlock();
  }
}

TEST_F(WindowLayerTest, DraggableFrameCentreReachesUnderTheBorder) {
  C_WindowLayer& w = Make("win_h.png", 200, 100, 0, 0, 1);
  // Only the centre cell takes the inset of 8, so it overlaps the 24-pixel border by 16. With L =
  // 640 - 100 = 540 it spans x 548 to 732. It is cell 0, ahead of the border cells in the vertex
  // list.
  w.LayOutFrame(8);
  const float L = 540, T = 310;
  EXPECT_FLOAT_EQ(w.frameVertices[0].x, L + 8);
  EXPECT_FLOAT_EQ(w.frameVertices[0].y, T + 8);
  EXPECT_FLOAT_EQ(w.frameVertices[5].x, L + 200 - 8);
  EXPECT_FLOAT_EQ(w.frameVertices[5].y, T + 100 - 8);
  EXPECT_FLOAT_EQ(w.frameVertices[6 + 1].x, L + 24);  // border cells keep 24 pixels
}

TEST_F(WindowLayerTest, SmallWindowLeavesNoRoomForTheMiddleCells) {
  // Two borders need 48 pixels. Height 48 leaves exactly 0, while width 40 would leave -8; the
  // cells must collapse to zero width, not turn inside out.
  C_WindowLayer& w = Make("win_h.png", 40, 48, 0, 0);
  ASSERT_EQ(w.frameVertices.size(), 54u);
  for (int cell : {0, 5, 6}) {  // centre, top and bottom edges: no width left
    EXPECT_FLOAT_EQ(w.frameVertices[cell * 6].x, w.frameVertices[cell * 6 + 1].x) << cell;
  }
  for (int cell : {0, 7, 8}) {  // centre, left and right edges: no height left
    EXPECT_FLOAT_EQ(w.frameVertices[cell * 6].y, w.frameVertices[cell * 6 + 2].y) << cell;
  }
}

TEST_F(WindowLayerTest, OtherPicturesGetNoFrameAndASecondSetWindowDropsIt) {
  C_WindowLayer& w = Make("win_h.png", 200, 100, 0, 0);
  ASSERT_FALSE(w.frameVertices.empty());
  // Clears the whole field, so no byte of the old name is left for the picture match to find.
  std::memset(w.Front()->name, 0, sizeof w.Front()->name);
  NamePicture(w, "plain.png");
  w.SetWindow(kWindowPlain, 200, 100, 0, 0, 0, 0);
  EXPECT_TRUE(w.frameVertices.empty());
  EXPECT_EQ(w.frameVertexBuffer, nullptr);
}

TEST_F(WindowLayerTest, GeometryFollowsTheLayoutScaleAndTinyWindowsStayFinite) {
  struct Case {
    float w, h;
    int16_t pageW, pageH;
    float scaleX, scaleY;
  };
  g_LayoutScale = 1.5f;
  // The page size is a whole number from 0 to 32767, and the scale makes up the difference: 400.5
  // becomes 400 with scaleX 600.75 / 400. Widths 0.5 and -3 give a page of 0, where that division
  // is impossible, so the plain layout scale is expected.
  for (const Case& c : {Case{400.5f, 250, 400, 250, 400.5f * 1.5f / 400, 1.5f}, Case{0.5f, 0, 0, 0, 1.5f, 1.5f},
                        Case{-3, 20, 0, 20, 1.5f, 1.5f}, Case{1e9f, 10, 32767, 10, 1e9f * 1.5f / 32767, 1.5f}}) {
    C_WindowLayer& w = Make("win_h.png", c.w, c.h, 10, -20);
    const LayerPage* p = w.Front();
    EXPECT_EQ(p->width, c.pageW) << c.w;
    EXPECT_EQ(p->height, c.pageH) << c.w;
    EXPECT_FLOAT_EQ(p->scaleX, c.scaleX) << c.w;
    EXPECT_FLOAT_EQ(p->scaleY, c.scaleY) << c.w;
    EXPECT_FLOAT_EQ(p->x, 15);
    EXPECT_FLOAT_EQ(p->y, -30);
    EXPECT_FLOAT_EQ(w.parentOffsetX, 15);
    EXPECT_FLOAT_EQ(w.parentOffsetY, -30);
    for (const FrameVertex& v : w.frameVertices) EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y)) << c.w;
  }
}

TEST_F(WindowLayerTest, SetWindowLeavesTheWindowTransparentAndUnboundUntilShow) {
  C_WindowLayer other;
  C_WindowLayer& w = Make("win_h.png", 200, 100, 0, 0);
  // The link is one-sided, as other.children is not filled. SetWindow has to clear it, because
  // other dies with the test body while this window lives until TearDown.
  w.parent = &other;
  w.text = "x";
  w.clickCommands.push_back("@[X]");
  w.Front()->colour = 0x80102030;
  w.SetWindow(kWindowMessage, 200, 100, 0, 0, 0, 0);
  // Alpha 0 over white: the window is invisible and its old tint is gone.
  EXPECT_EQ(w.Front()->colour, 0x00FFFFFFu);
  EXPECT_EQ(w.parent, nullptr);
  EXPECT_TRUE(w.text.empty());
  EXPECT_TRUE(w.clickCommands.empty());
  EXPECT_EQ(w.exists, 1);
  EXPECT_EQ(w.kind, kWindowMessage);
  EXPECT_EQ(w.defaultTextSettings, 0);  // a message window always saves its text settings
  EXPECT_NE(w.waitCursors, nullptr);
  w.SetWindow(kWindowPlain, 200, 100, 0, 0, 0, 0);
  EXPECT_EQ(w.defaultTextSettings, 1);
  EXPECT_EQ(w.waitCursors, nullptr);

  w.Front()->colour = 0x00102030;  // a tint set before Show is discarded
  w.Show(0);
  EXPECT_EQ(w.Front()->colour, 0xFFFFFFFFu);
  EXPECT_EQ(w.Front()->enabled, 1);
  EXPECT_EQ(w.Page(1)->colour >> 24, 0u);
  EXPECT_EQ(w.Page(1)->enabled, 0);
}

TEST_F(WindowLayerTest, ShowAndHideFadeOnTheClock) {
  C_WindowLayer& w = Make("win_h.png", 200, 100, 0, 0);
  g_NowMs = 1000;
  w.Show(400);
  EXPECT_EQ(w.Front()->colour >> 24, 0u);
  w.ComputeStateFlags();
  EXPECT_EQ(w.stateFlags & 2, 2);
  struct Step {
    uint32_t now, alpha;
  };
  // Alpha is 255 * elapsed / 400, rounded down: 200 ms gives 127.5, so 127, and 399 ms gives 254.
  // Past the end it stays at 255.
  for (const Step& s : {Step{1000, 0}, Step{1200, 127}, Step{1399, 254}, Step{1400, 255}, Step{1500, 255}}) {
    g_NowMs = s.now;
    w.Update(0);
    EXPECT_EQ(w.Front()->colour >> 24, s.alpha) << s.now;
  }
  w.ComputeStateFlags();
  EXPECT_EQ(w.stateFlags & 2, 0);
  // A zero-length hide takes effect at the next update, not at once.
  w.Hide(0);
  EXPECT_EQ(w.Front()->colour >> 24, 255u);
  w.Update(0);
  EXPECT_EQ(w.Front()->colour >> 24, 0u);
  // Fading out changes only the alpha; the window still counts as shown and existing.
  EXPECT_EQ(w.shown, 1);
  EXPECT_EQ(w.exists, 1);
  // A negative time is no time.
  w.Show(0);
  w.Hide(-5);
  // One millisecond is enough to tell: a length of -5 read as a huge unsigned time would leave the
  // alpha near 255.
  g_NowMs += 1;
  w.Update(0);
  EXPECT_EQ(w.Front()->colour >> 24, 0u);
}

TEST_F(WindowLayerTest, DeviceResetDropsTheTextAndRestoresAnEmptyTargetOfTheSameSize) {
  auto w = wtest::MakeMessageWindow(300);
  w->SetText("\x82\xa0\x82\xa2\x82\xa4", 0);  // あいう
  // Types one of the three characters, so the reset arrives in the middle of a text.
  wtest::Step(*w);
  ASSERT_TRUE(w->IsTyping());
  ASSERT_NE(w->textTarget, nullptr);
  const int32_t width = w->textTarget->width, height = w->textTarget->height;
  w->ReleaseDeviceObjects();
  EXPECT_EQ(w->textTarget, nullptr);
  EXPECT_EQ(w->deviceObjectsReleased, 1);
  EXPECT_EQ(device_->DefaultPoolResourceCount(), 0);  // nothing blocks the reset
  EXPECT_NE(w->glyphTexture, nullptr);              // managed objects stay
  w->RestoreDeviceObjects();
  ASSERT_NE(w->textTarget, nullptr);
  EXPECT_EQ(w->textTarget->width, width);
  EXPECT_EQ(w->textTarget->height, height);
  EXPECT_EQ(w->deviceObjectsReleased, 0);
  EXPECT_FALSE(w->IsTyping());  // the window stays empty until its next text
  w->RestoreDeviceObjects();    // only once per release
  EXPECT_EQ(w->textTarget->width, width);
}

TEST_F(WindowLayerTest, BoundWindowsUnbindWhenEitherIsDestroyed) {
  auto parent = std::make_unique<C_WindowLayer>();
  auto child = std::make_unique<C_WindowLayer>();
  // Both directions are set by hand with plain pointers that own nothing, so each destructor has
  // to remove the other side's link. The parent's death leaves the child alive, which is why it
  // can be read at the end.
  child->parent = parent.get();
  parent->children.push_back(child.get());
  child.reset();
  EXPECT_TRUE(parent->children.empty());
  child = std::make_unique<C_WindowLayer>();
  child->parent = parent.get();
  parent->children.push_back(child.get());
  parent.reset();
  EXPECT_EQ(child->parent, nullptr);
}

TEST_F(WindowLayerTest, WaitCursorOnlyOnTheCurrentIdleMessageWindowWhileTheSceneWaits) {
  auto w = std::make_unique<C_WindowLayer>();
  NamePicture(*w, "win_h.png");
  w->SetWindow(kWindowMessage, 800, 200, 0, 0, 0, 0);
  w->Show(0);
  ASSERT_NE(w->waitCursors, nullptr);
  // No text target: whatever texture the text layer leaves bound is the cursor's.
  ASSERT_EQ(w->textTarget, nullptr);
  CreateQuadVertexBuffer();
  gpu::Texture* tex[kWaitCursorCount] = {};
  // Each cursor gets its own texture, so the pointer bound after drawing tells which frame was
  // chosen.
  for (int i = 0; i < kWaitCursorCount; ++i) {
    ASSERT_EQ(device_->CreateTexture(1, 1, 1, 0, gpu::Format::A8R8G8B8, gpu::Pool::Managed, &tex[i]), gpu::kOk);
    w->waitCursors[i].texture = tex[i];  // stands for the loaded cursor pictures
  }
  struct Case {
    int32_t kind, eventState;
    uint8_t current, menuCall;
    bool typing;
    int totalMs;
    int frame;  // -1: no cursor
  };
  // The first row meets every condition, and the next four each break one. With menuCall set the
  // frame changes every 128 ms in the order 1, 2, 3, 2, and at 512 ms the cycle is back at 1.
  const Case cases[] = {
      {0, 3, 1, 0, false, 0, 0},    {0, 2, 1, 0, false, 0, -1},   {0, 3, 0, 0, false, 0, -1},
      {0, 3, 1, 0, true, 0, -1},    {3, 3, 1, 0, false, 0, -1},   {0, 3, 1, 1, false, 0, 1},
      {0, 3, 1, 1, false, 128, 2},  {0, 3, 1, 1, false, 256, 3},  {0, 3, 1, 1, false, 384, 2},
      {0, 3, 1, 1, false, 512, 1},
  };
  for (const Case& c : cases) {
    w->kind = c.kind;
    wtest::TheScene().eventState = c.eventState;
    wtest::TheScene().menuCall = c.menuCall;
    g_TotalMs = c.totalMs;
    w->isCurrentWindow = c.current;
    // An index of -1 means that no text is being typed; 0 puts the window at the start of one.
    w->charIndex = c.typing ? 0 : -1;
    // Unbinds the previous case's cursor; otherwise a case that draws none would still find a
    // texture bound.
    device_->SetTexture(0, nullptr);
    w->DrawTextLayer(0);
    gpu::Texture* bound = device_->GetTexture(0);
    EXPECT_EQ(bound, c.frame < 0 ? nullptr : tex[c.frame])
        << c.kind << " " << c.eventState << " " << int(c.current) << " " << c.typing << " " << c.totalMs;
  }
  device_->SetTexture(0, nullptr);
  for (int i = 0; i < kWaitCursorCount; ++i) {
    // The test owns these textures. The window outlives this loop, so its pointers are cleared
    // before the release and its destructor finds none of them.
    w->waitCursors[i].texture = nullptr;
    tex[i]->Release();
  }
  // Has to run before TearDown closes the device the buffer was made on.
  ReleaseQuadVertexBuffer();
}

}  // namespace
