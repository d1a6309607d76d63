// Deformable pictures on the null device: loading a picture with its mesh (both file
// variants, the flat quad of a missing or refused file, the softness applied at load),
// the cross-fade between mesh pages, the springs and sway of the motion, the world matrix.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>

#include "core/globals.h"
#include "gfx2d/sldt_file.h"
#include "gfx2d/solid_chara_layer.h"
#include "gfx2d/layer_2d_target.h"
#include "layer_fixture.h"
#include "sldt_fixture.h"
#include "window_fixture.h"

namespace {

using sldttest::Mesh;

// The scene's user setting for shaking pictures.
struct ShakeScene : wtest::TestScene {
  bool shake = true;
  bool PicturesShake() const override { return shake; }
};

// Each test loads a picture through Load, steps time through Frame, then compares the mesh page's
// arrays (rest pose and motion state) with what Vertices reads back from the vertex buffer.
class SolidChara : public layertest::LayerTest {
 protected:
  void SetUp() override {
    LayerTest::SetUp();
    sldttest::ResetMotionGlobals();
    SetLayerScene(&scene_);
  }
  // The layer is destroyed first, while the scene and whatever the base fixture provides still
  // exist. The two globals go back to 1 because one test turns g_UseSolid off and Frame rewrites
  // g_FrameFactorCopy; otherwise their values would carry into the next test.
  void TearDown() override {
    chara_.reset();
    SetLayerScene(nullptr);
    g_UseSolid = 1;
    g_FrameFactorCopy = 1.0f;
    LayerTest::TearDown();
  }

  // Made on demand, so after chara_.reset() the next call gives a fresh layer with no pages or
  // motion from before.
  C_SolidCharaLayer* Chara() {
    if (!chara_) chara_ = std::make_unique<C_SolidCharaLayer>();
    return chara_.get();
  }
  void Load(const char* sldt, uint32_t fadeMs = 0) {
    Chara()->LoadStandChara(sldt, nullptr, 0, 0, fadeMs, {}, {}, 0, nullptr);
  }
  // The vertex positions the front mesh's buffer holds now.
  std::vector<gpu::Vec3> Vertices(int backPage = 0) {
    // Reads the deformed vertices, not the rest pose in positions, so comparing the two shows the
    // motion. An absent buffer or a failed lock gives an empty list; a caller that indexes the
    // result needs a loaded mesh.
    SolidMeshPage* m = Chara()->Mesh(backPage);
    std::vector<gpu::Vec3> out;
    void* p = nullptr;
    if (!m->vertexBuffer || gpu::Failed(m->vertexBuffer->Lock(0, 0, &p, gpu::LockFlags::ReadOnly))) return out;
    const auto* v = static_cast<const gpu::NormalColorTexVertex*>(p);
    for (int i = 0; i < m->vertexCount; ++i) out.push_back({v[i].x, v[i].y, v[i].z});
    m->vertexBuffer->Unlock();
    return out;
  }
  // A frame of ms milliseconds.
  void Frame(int ms = 17) {
    // The clocks move together, before Update reads them. The factor is 1 at 17 ms, 2 at 34 ms and
    // 3 at 51 ms.
    g_FrameMs = ms;
    g_FrameFactorCopy = ms / 17.0f;
    g_TotalMs += ms;
    g_NowMs += static_cast<uint32_t>(ms);
    Chara()->Update(0);
  }

  ShakeScene scene_;
  std::unique_ptr<C_SolidCharaLayer> chara_;
};

TEST_F(SolidChara, ATextMeshGetsItsSoftnessAndReturnRatesAtLoad) {
  WritePicture("pic.png", 64, 32, 0xFFFF0000);
  Mesh q = sldttest::Quad();
  q.shakeRate = 0.5f;
  q.positions[2] = 4.0f;  // z of vertex 0
  WriteText("a.sldt", sldttest::Text(q));
  q.returnRates = {-1, 1, 0, 0.5f};
  WriteText("b.sldt", sldttest::Text(q));
  Load("a.sldt");
  SolidMeshPage* m = Chara()->FrontMesh();
  ASSERT_EQ(m->vertexCount, 4);
  EXPECT_EQ(Chara()->meshFromFile, 1);
  EXPECT_STREQ(Chara()->GetPictureName(), "a.sldt");
  EXPECT_STREQ(Chara()->Front()->name, "pic.png");
  EXPECT_NE(m->vertexBuffer, nullptr);
  EXPECT_NE(m->indexBuffer, nullptr);
  // Weights times the softness; z times softness x 0.1.
  EXPECT_EQ(m->weights, (std::vector<float>{-0.5f, -0.5f, 0, 0.25f}));
  EXPECT_FLOAT_EQ(m->positions[2], 0.2f);
  // No rates in the file: 0.95 for every vertex.
  for (float r : m->returnRates) EXPECT_FLOAT_EQ(r, 0.95f);
  Load("b.sldt");
  // A rate r in the file becomes 0.85 - 0.1 x r: -1 gives 0.95, 1 gives 0.75, 0 gives 0.85 and 0.5
  // gives 0.8.
  const std::vector<float> expected{0.95f, 0.75f, 0.85f, 0.8f};
  for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(Chara()->FrontMesh()->returnRates[i], expected[i]);
}

// The fixed layout without rates falls back to 0.75, the text form to 0.95, so the two defaults
// must stay apart.
TEST_F(SolidChara, AFixedLayoutMeshTooShortForRatesReturnsAtThreeQuarters) {
  std::filesystem::create_directories(std::filesystem::path(dir_.path()) / "chara");
  WritePicture("chara/pic.png", 32, 32, 0xFF00FF00);
  Mesh q = sldttest::Quad();
  // The softness is not clamped to 1: a weight of -1 in the file becomes -2.
  q.shakeRate = 2.0f;
  WriteBytes("chara/a.sld", sldttest::Fixed(q, false));
  Load("chara/a.sld");
  SolidMeshPage* m = Chara()->FrontMesh();
  ASSERT_EQ(m->vertexCount, 4);
  // The picture is named relative to the mesh file's folder.
  EXPECT_STREQ(Chara()->Front()->name, "chara/pic.png");
  for (float r : m->returnRates) EXPECT_FLOAT_EQ(r, 0.75f);
  EXPECT_FLOAT_EQ(m->weights[0], -2.0f);
}

// Whatever the reason a file cannot be used, the result is the same: four vertices in the
// picture's proportions and no motion. The picture is found from the mesh name, bs01.sldt giving
// bs01.png.
TEST_F(SolidChara, MissingOrRefusedMeshesShowThePictureOnAStillFlatQuad) {
  WritePicture("bs01.png", 400, 800, 0xFF0000FF);
  Mesh overCounted = sldttest::Quad();
  // The quad holds four vertices, so a reader that believed this count would run past its data.
  overCounted.vertexCount = 9;  // declares more than it holds
  // This text is the base of two cases: cut in half it ends early, and padded with spaces it
  // exceeds the size limit though its content is unchanged.
  const std::string good = sldttest::Text(sldttest::Quad());
  struct Case {
    const char* what;
    std::string text;  // empty: no file
  };
  const Case cases[] = {{"missing", ""},
                        {"over-counted", sldttest::Text(overCounted)},
                        {"truncated", good.substr(0, good.size() / 2)},
                        {"too large", good + std::string(kSldtTextMaxBytes, ' ')}};
  for (const Case& c : cases) {
    std::filesystem::remove(std::filesystem::path(dir_.path()) / "bs01.sldt");
    if (!c.text.empty()) WriteText("bs01.sldt", c.text);
    // A new layer keeps the page and the shake of the previous case out of this one.
    chara_.reset();
    Load("bs01.sldt");
    SolidMeshPage* m = Chara()->FrontMesh();
    EXPECT_EQ(Chara()->meshFromFile, 0) << c.what;
    ASSERT_EQ(m->vertexCount, 4) << c.what;
    EXPECT_STREQ(Chara()->Front()->name, "bs01.png") << c.what;
    // 400 x 800: x spans half of what y does.
    EXPECT_EQ(m->positions, (std::vector<float>{0.5f, -1, 0, -0.5f, -1, 0, -0.5f, 1, 0, 0.5f, 1, 0})) << c.what;
    EXPECT_EQ(m->indices, (std::vector<int16_t>{0, 1, 2, 3, 0, 2})) << c.what;
    // The flat quad does not move, whatever is done to it.
    Chara()->AddShakeForce(50, 50, 0, 1.0f, 1000);
    Frame();
    for (const gpu::Vec3& v : Vertices()) EXPECT_FLOAT_EQ(std::fabs(v.y), 1.0f) << c.what;
  }
}

TEST_F(SolidChara, WithDeformablePicturesOffTheFileGivesAQuadOfItsStatedSize) {
  // The file is still read for its size and picture name: 300 by 600 gives x 0.5 and y 1. The
  // picture itself is 10 x 10 and would give x 1, so the numbers show which size was used.
  g_UseSolid = 0;
  WritePicture("bs02.png", 10, 10, 0xFF0000FF);
  WriteText("bs02.sldt", "picWidth = 300;\npicHeight = 600;\npicFileName = \"bs02.png\";\n");
  Load("bs02.sldt");
  SolidMeshPage* m = Chara()->FrontMesh();
  ASSERT_EQ(m->vertexCount, 4);
  EXPECT_FLOAT_EQ(m->positions[0], 0.5f);
  EXPECT_FLOAT_EQ(m->positions[1], -1.0f);
  EXPECT_FLOAT_EQ(m->weights[0], 0.0f);
}

TEST_F(SolidChara, AMissingFixedLayoutFileFailsTheLoadAndStillCrossFades) {
  // A missing text mesh falls back to a flat quad, but a missing fixed-layout one reports failure
  // and leaves no mesh.
  EXPECT_FALSE(Chara()->LoadSldt("none.sld", nullptr, {}, {}, nullptr, 0, 0, 0));
  // The page change goes ahead despite the failure: the front page is enabled without a mesh and
  // the back mesh is marked for release.
  Load("none.sld", 100);
  EXPECT_FALSE(Chara()->HasMesh());
  EXPECT_EQ(Chara()->Front()->enabled, 1);
  EXPECT_EQ(Chara()->BackMesh()->releasePending, 1);
}

TEST_F(SolidChara, ANewPictureCrossFadesAndTheOldMeshIsFreedWhenItsFadeEnds) {
  WritePicture("pic.png", 32, 32, 0xFFFF0000);
  WritePicture("two.png", 32, 32, 0xFF00FF00);
  WriteText("one.sldt", sldttest::Text(sldttest::Quad()));
  Load("one.sldt");
  Chara()->StartMeshSway(1000, 5, 0.5f);
  Frame();
  Load("two.sldt", 100);  // missing mesh: the picture two.png on a flat quad
  EXPECT_STREQ(Chara()->GetPictureName(), "two.sldt");
  // Loading turns the pages: the old picture moves to the back and stays visible there until its
  // fade is over.
  EXPECT_STREQ(Chara()->Back()->name, "pic.png");
  EXPECT_EQ(Chara()->BackMesh()->releasePending, 1);
  EXPECT_TRUE(Chara()->IsBackPageShown());
  // The sway stays with the picture in front.
  EXPECT_EQ(Chara()->FrontMesh()->autoSway, 1);
  EXPECT_FLOAT_EQ(Chara()->FrontMesh()->swayAmplitude, 5.0f);
  // Ten frames make 170 ms, past the 100 ms fade. The release happens inside Update, so it needs
  // frames and not just time.
  for (int i = 0; i < 10; ++i) Frame(17);
  EXPECT_EQ(Chara()->Back()->Alpha(), 0);
  EXPECT_EQ(Chara()->BackMesh()->vertexBuffer, nullptr);
  EXPECT_EQ(Chara()->BackMesh()->vertexCount, 0);
  EXPECT_EQ(Chara()->Back()->name[0], 0);
  EXPECT_EQ(g_TextureFact->RefCount("pic.png"), 0);
  EXPECT_EQ(Chara()->Front()->Alpha(), 255);
}

TEST_F(SolidChara, LoadingDuringACrossFadeFreesTheMeshWaitingForRelease) {
  WritePicture("a.png", 8, 8, 0xFFFF0000);
  WritePicture("b.png", 8, 8, 0xFF00FF00);
  WritePicture("c.png", 8, 8, 0xFF0000FF);
  Load("a.sldt");
  Load("b.sldt", 1000);
  // There are two pages for three pictures, and no frame runs between the loads. The load itself
  // therefore has to free a.png, still waiting at the back, before b.png can move there.
  Load("c.sldt", 1000);
  EXPECT_EQ(g_TextureFact->RefCount("a.png"), 0);
  EXPECT_EQ(g_TextureFact->RefCount("b.png"), 1);
  EXPECT_EQ(g_TextureFact->RefCount("c.png"), 1);
  chara_.reset();
  EXPECT_EQ(g_TextureFact->RefCount("b.png"), 0);
  EXPECT_EQ(g_TextureFact->RefCount("c.png"), 0);
}

TEST_F(SolidChara, AShakeMovesOnlySoftVerticesAndSettles) {
  WritePicture("pic.png", 32, 32, 0xFFFF0000);
  Mesh q = sldttest::Quad();
  q.shakeRate = 1.0f;
  WriteText("a.sldt", sldttest::Text(q));
  Load("a.sldt");
  Frame();
  Chara()->AddShakeForce(10, 10, 0, 0.5f, 0);
  Frame();
  const std::vector<gpu::Vec3> v = Vertices();
  SolidMeshPage* m = Chara()->FrontMesh();
  // Vertices 0 and 1 are soft (weight -1); 2 and 3 (0 and 0.5) stay at rest.
  EXPECT_NE(v[0].x, m->positions[0]);
  // Positions are packed as x, y, z: vertex i starts at i x 3, so index 4 is the y of vertex 1.
  EXPECT_NE(v[1].y, m->positions[4]);
  // The sign of the weight decides: at 0 or above the vertex is pinned, so 0.5 moves no more than
  // 0 does.
  for (int i = 2; i < 4; ++i) {
    EXPECT_FLOAT_EQ(v[i].x, m->positions[i * 3]);
    EXPECT_FLOAT_EQ(v[i].y, m->positions[i * 3 + 1]);
  }
  // The push on x is reversed, on y not (mesh y points up, screen y down).
  EXPECT_LT(v[0].x, m->positions[0]);
  EXPECT_GT(v[0].y, m->positions[1]);
  // A shake of duration 0 acted once and is cleared now.
  for (float c : m->impulse) EXPECT_EQ(c, 0.0f);
  // 600 frames are 10.2 s. The spring approaches rest gradually, hence the tolerance in the checks
  // below.
  for (int i = 0; i < 600; ++i) Frame();
  const std::vector<gpu::Vec3> settled = Vertices();
  EXPECT_NEAR(settled[0].x, m->positions[0], 1e-4);
  EXPECT_NEAR(settled[0].y, m->positions[1], 1e-4);
}

TEST_F(SolidChara, WithShakingSwitchedOffTheMeshStaysAtRestAndTheShakeIsUsedUp) {
  WritePicture("pic.png", 32, 32, 0xFFFF0000);
  WriteText("a.sldt", sldttest::Text(sldttest::Quad()));
  Load("a.sldt");
  scene_.shake = false;
  // The shake lasts 30 ms and the three frames 51 ms. Its time runs out although nothing moves, so
  // none of it is left to act if shaking is switched on later.
  Chara()->AddShakeForce(10, 10, 0, 0.5f, 30);
  for (int i = 0; i < 3; ++i) Frame();
  const std::vector<gpu::Vec3> v = Vertices();
  SolidMeshPage* m = Chara()->FrontMesh();
  for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(v[i].x, m->positions[i * 3]);
  for (float c : m->impulse) EXPECT_EQ(c, 0.0f);
}

TEST_F(SolidChara, TheSpringFrameFactorIsCappedAtThree) {
  WritePicture("pic.png", 32, 32, 0xFFFF0000);
  WriteText("a.sldt", sldttest::Text(sldttest::Quad()));
  // The first soft vertex after one pushed frame of the given length.
  auto pushed = [&](int ms) {
    // Each length starts from a layer at rest; velocity left by the previous length would
    // otherwise add to this one.
    chara_.reset();
    Load("a.sldt");
    Chara()->AddShakeForce(10, 0, 0, 1.0f, 0);
    Frame(ms);
    Frame(ms);
    return Chara()->FrontMesh()->velocity[0];
  };
  // The frame factors are 3, 5, 2 and 1 in this order. 85 ms must match 51 ms because 5 is cut to
  // 3, while the shorter frames must differ, which shows that the cap lies no lower than 2.
  const float at51 = pushed(51), at85 = pushed(85), at34 = pushed(34), at17 = pushed(17);
  EXPECT_FLOAT_EQ(at85, at51);
  EXPECT_NE(at34, at51);
  EXPECT_NE(at34, at17);
}

TEST_F(SolidChara, ASwayOfPeriodZeroKeepsEveryVertexANumber) {
  WritePicture("pic.png", 32, 32, 0xFFFF0000);
  WriteText("a.sldt", sldttest::Text(sldttest::Quad()));
  Load("a.sldt");
  // A phase computed as time over period would not be finite at 0. The ordinary period of 1000
  // comes last because the checks after the loop need a sway that really moves the mesh.
  for (int period : {0, -100, 1000}) {
    Chara()->StartMeshSway(period, 30, 1.0f);
    for (int i = 0; i < 5; ++i) Frame();
    for (const gpu::Vec3& v : Vertices()) {
      EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z)) << period;
    }
  }
  // The sway moves the soft vertices and only them.
  const std::vector<gpu::Vec3> v = Vertices();
  SolidMeshPage* m = Chara()->FrontMesh();
  EXPECT_NE(v[0].x, m->positions[0]);
  EXPECT_FLOAT_EQ(v[2].x, m->positions[6]);
  EXPECT_FLOAT_EQ(v[3].x, m->positions[9]);
}

TEST_F(SolidChara, TheWorldMatrixScalesByTheLargerSideAndStaysInsideTheDepthRange) {
  WritePicture("tall.png", 400, 800, 0xFFFF0000);
  Load("tall.sldt");
  LayerPage* p = Chara()->Front();
  p->x = 100;
  p->y = 50;
  p->z = 2;
  Frame();
  const gpu::Matrix& w = Chara()->FrontMesh()->world;
  // The quad spans -1 to 1, so the scale on both axes is half the larger side, 800 / 2 = 400. The
  // narrower width is already in the vertices, whose x is 0.5.
  EXPECT_FLOAT_EQ(w(0, 0), 400.0f);
  EXPECT_FLOAT_EQ(w(1, 1), 400.0f);
  // Half a pixel comes off both screen coordinates, and y is negated for the y-up view: 100 - 0.5
  // = 99.5 and -(50 - 0.5) = -49.5.
  EXPECT_FLOAT_EQ(w(3, 0), 99.5f);
  EXPECT_FLOAT_EQ(w(3, 1), -49.5f);
  EXPECT_FLOAT_EQ(w(3, 2), 2.0f);
  // Without the page's z, the mesh and its sway out to a unit either way stay between the
  // near and far planes of the y-up projection.
  Chara()->FrontMesh()->usePageZ = 0;
  Frame();
  Begin2D(1, 1);
  const gpu::Matrix vp = gpu::Multiply(g_2DView, g_2DProjectionYUp);
  for (float z : {-1.0f, 0.0f, 1.0f}) {
    const float wz = Chara()->FrontMesh()->world(3, 2) + z;
    // Clip z and w of a point whose x and y are 0, with vectors as rows. Their quotient is the
    // depth, and the limits 0.01 and 0.99 leave a margin before the planes at 0 and 1.
    const float clipZ = wz * vp(2, 2) + vp(3, 2), clipW = wz * vp(2, 3) + vp(3, 3);
    EXPECT_GT(clipZ / clipW, 0.01f) << z;
    EXPECT_LT(clipZ / clipW, 0.99f) << z;
  }
}

TEST_F(SolidChara, ADoubleClickInEditModePutsTheRotationsBack) {
  WritePicture("pic.png", 32, 32, 0xFFFF0000);
  Load("pic.sldt");
  LayerPage* p = Chara()->Front();
  p->rotation = p->rotationX = p->rotationY = 0.5f;
  // The double click alone does nothing: the first frame runs with edit mode off and must leave
  // the rotation at 0.5.
  g_LeftDoubleClick = 1;
  Frame();
  EXPECT_FLOAT_EQ(p->rotation, 0.5f);
  Chara()->editMode = 1;
  Frame();
  g_LeftDoubleClick = 0;
  EXPECT_EQ(p->rotation, 0.0f);
  EXPECT_EQ(p->rotationX, 0.0f);
  EXPECT_EQ(p->rotationY, 0.0f);
}

TEST_F(SolidChara, ScaleMeshAndFadeOutActOnTheFrontMesh) {
  WritePicture("pic.png", 32, 32, 0xFFFF0000);
  Load("pic.sldt");
  Chara()->ScaleMesh(0.5f);
  EXPECT_FLOAT_EQ(Chara()->FrontMesh()->positions[0], 0.5f);
  // The mesh is marked at once, but its release waits for Update: four frames are 68 ms, twice the
  // fade of 34 ms.
  Chara()->FadeOutSolidChara(34);
  EXPECT_EQ(Chara()->FrontMesh()->releasePending, 1);
  for (int i = 0; i < 4; ++i) Frame();
  EXPECT_FALSE(Chara()->HasMesh());
  EXPECT_EQ(g_TextureFact->RefCount("pic.png"), 0);
}

TEST_F(SolidChara, ADeviceResetRebuildsTheBuffersFromTheMesh) {
  WritePicture("pic.png", 32, 32, 0xFFFF0000);
  Load("pic.sldt");
  Chara()->ReleaseDeviceObjects();
  EXPECT_EQ(Chara()->FrontMesh()->vertexBuffer, nullptr);
  EXPECT_EQ(g_Device->DefaultPoolResourceCount(), 0);
  // The vertex buffer is filled again from the arrays the page keeps, without reading the file.
  // The back page has no mesh and must not gain a buffer.
  Chara()->RestoreDeviceObjects();
  EXPECT_NE(Chara()->FrontMesh()->vertexBuffer, nullptr);
  EXPECT_EQ(Chara()->BackMesh()->vertexBuffer, nullptr);
}

// A picture composed from parts fills only the top of its texture: the ratio the
// composition reports scales every v coordinate written; a failed composition none.
TEST_F(SolidChara, APictureComposedFromPartsScalesTheVCoordinates) {
  // Replaces the real composition: it records the names, shows the base picture so that the page
  // has a texture, and reports the ratio chosen by the test.
  struct Composing : C_SolidCharaLayer {
    float ratio = 0;
    std::vector<std::string> names;
    float ComposePictureParts(const char* base, const std::vector<std::string>& partNames,
                              const std::vector<std::pair<int32_t, int32_t>>&, int backPage) override {
      names = partNames;
      SetPicture(base, nullptr, backPage);
      return ratio;
    }
  };
  WritePicture("pic.png", 32, 32, 0xFFFF0000);
  WriteText("a.sldt", sldttest::Text(sldttest::Quad()));
  for (float ratio : {0.5f, 0.0f}) {
    Composing l;
    l.ratio = ratio;
    l.LoadStandChara("a.sldt", nullptr, 0, 0, 0, {"p_1.png", "p_2.png"}, {{1, 2}, {3, 4}}, 0, nullptr);
    EXPECT_EQ(l.names, (std::vector<std::string>{"p_1.png", "p_2.png"}));
    EXPECT_EQ(l.compositionKey, "p_1.png:p_2.png");
    l.Update(0);
    void* p = nullptr;
    ASSERT_EQ(l.FrontMesh()->vertexBuffer->Lock(0, 0, &p, gpu::LockFlags::ReadOnly), gpu::kOk);
    const auto* v = static_cast<const gpu::NormalColorTexVertex*>(p);
    // The file's v is 1, and 1 x 0.5 = 0.5. A ratio of 0 must leave it at 1, since multiplying by
    // it would squeeze the picture into one texture row.
    EXPECT_FLOAT_EQ(v[0].v, ratio > 0 ? 0.5f : 1.0f) << ratio;  // uv (1, 1)
    EXPECT_FLOAT_EQ(v[0].u, 1.0f);
    l.FrontMesh()->vertexBuffer->Unlock();
  }
}

TEST_F(SolidChara, AnExpressionOverlayIsComposedOntoTheBasePicture) {
  struct Composing : C_SolidCharaLayer {
    std::string base, overlay;
    int32_t x = 0, y = 0;
    void ComposePicture(const char* b, const char* o, int32_t ox, int32_t oy, int backPage) override {
      base = b;
      overlay = o;
      x = ox;
      y = oy;
      SetPicture(b, nullptr, backPage);
    }
  };
  WritePicture("bs01_0.png", 32, 32, 0xFFFF0000);
  Mesh q = sldttest::Quad();
  q.picture = "bs01_0.png";
  WriteText("bs01.sldt", sldttest::Text(q));
  Composing l;
  // The overlay is passed as the bare token 2. The layer builds bs01_2.png from the base picture's
  // name, which comes from the mesh file.
  l.LoadStandChara("bs01.sldt", "2", 10, -20, 0, {}, {}, 0, nullptr);
  EXPECT_EQ(l.base, "bs01_0.png");
  EXPECT_EQ(l.overlay, "bs01_2.png");
  EXPECT_EQ(l.x, 10);
  EXPECT_EQ(l.y, -20);
  // The offsets are part of the key, so the same expression at another place gives a different
  // one.
  EXPECT_EQ(l.compositionKey, "2,10,-20");
  EXPECT_EQ(l.overlayName, "2");
}

// One character is replaced whatever the overlay's length, so 12 turns bs01_0 into bs01_12. A name
// stays unchanged when it has no extension of its own or nothing before the dot.
TEST(ExpressionPicture, TheLastCharacterBeforeTheExtensionIsReplaced) {
  const struct {
    const char* base;
    const char* overlay;
    const char* expected;
  } cases[] = {
      {"bs01_0.png", "2", "bs01_2.png"},
      {"chara\\bs01_0.png", "12", "chara\\bs01_12.png"},
      {"bs01_0", "2", "bs01_0"},        // no extension: unchanged
      {"dir.v\\a", "2", "dir.v\\a"},    // the dot of a folder is no extension
      {".png", "2", ".png"},
  };
  for (const auto& c : cases) EXPECT_EQ(ExpressionPictureName(c.base, c.overlay), c.expected) << c.base;
}

}  // namespace
