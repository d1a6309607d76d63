// The particle emitter on the recording device: the birth schedules, each type's motion,
// growth, roll and colour over its first steps, the looping rebirths and the finishing
// flag, the atlas reference (taken once, given back once), the colour packing and what a
// draw asks of the device.
#include "world3d/fx_pty.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

#include "chara3d/base_chara.h"
#include "chara3d/camera.h"
#include "core/globals.h"
#include "core/random_source.h"
#include "support/texture_fixture.h"

namespace {

// Every draw of the random source gives 0.75: directions drawn as three values r - 0.5
// are then (1, 1, 1) / sqrt(3), and every "a r + b" of the tables has one known value.
constexpr int kDraw = 24576;
constexpr float kU = 0.57735027f;

class FxPtyTest : public textest::TextureTest {
 protected:
  void SetUp() override {
    TextureTest::SetUp();
    textest::WriteSolid(kFxAtlasName, 512, 512, 0xFFFFFFFFu);
    SetRandomSource([] { return kDraw; });
    savedMs_ = g_FrameMs;
    savedFactor_ = g_FrameFactor;
    savedBoard_ = g_BillboardMatrix;
    savedUpright_ = g_BillboardUprightMatrix;
    SetFrame(17);
    // Told apart by their scale: type 5 stands upright, the rest face the camera.
    g_BillboardMatrix = m3d::Scaling(3, 3, 3);
    g_BillboardUprightMatrix = m3d::Scaling(2, 2, 2);
  }
  void TearDown() override {
    SetRandomSource({});
    g_FrameMs = savedMs_;
    g_FrameFactor = savedFactor_;
    g_BillboardMatrix = savedBoard_;
    g_BillboardUprightMatrix = savedUpright_;
    TextureTest::TearDown();
  }
  static void SetFrame(int ms) {
    g_FrameMs = ms;
    g_FrameFactor = static_cast<float>(ms) / 17.0f;
  }
  int Refs() const { return g_TextureFact->RefCount(kFxAtlasName); }

  int savedMs_ = 0;
  float savedFactor_ = 1;
  m3d::Mat4 savedBoard_, savedUpright_;
};

void Start(C_FxPty* e, int type) {
  StartFxEmitter(e, type);
  PlaceFxEmitter(e, {1, 2, 3}, m3d::Mat4{});
}

// ----- birth schedules

TEST_F(FxPtyTest, ParticlesAreBornInTheFrameTheirDelayRunsOut) {
  struct Case {
    int type, frameMs;
    std::vector<int> bornAtMs;  // clock after the frame in which particle j is born
  } cases[] = {
      {2, 10, {10, 70, 20, 90}},  // odd particles wait 60 ms more
      {2, 1, {1, 70, 20, 90}},
      {0, 10, {10, 20, 40, 60, 80}},
      {1, 10, {10, 30, 60, 90}},
      {5, 17, {17, 17, 17, 34}},  // several a frame
      {12, 10, {150, 170, 190}},  // all wait 150 ms first
      {13, 1, {1, 4, 8, 12}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("type " + std::to_string(c.type) + " frame " + std::to_string(c.frameMs));
    SetFrame(c.frameMs);
    C_FxPty e;
    Start(&e, c.type);
    std::vector<int> born(c.bornAtMs.size(), -1);
    for (int clock = c.frameMs; clock <= 400; clock += c.frameMs) {
      UpdateFxEmitter(&e);
      for (size_t j = 0; j < born.size(); ++j)
        if (born[j] < 0 && e.particles[j].state != kFxWaiting) born[j] = clock;
    }
    EXPECT_EQ(born, c.bornAtMs);
  }
}

TEST_F(FxPtyTest, TypeTwoStaysWhereItWasBornAndGrowsTowardsThreeWithoutPassingIt) {
  C_FxPty e;
  Start(&e, 2);
  UpdateFxEmitter(&e);
  const m3d::Vec3 born = e.particles[0].position;
  float last = e.particles[0].scale.x, lastStep = 1e9f;
  for (int i = 0; i < 10 && e.particles[0].state == kFxAlive; ++i) {
    UpdateFxEmitter(&e);
    const FxParticle& p = e.particles[0];
    EXPECT_EQ(p.position.x, born.x);
    EXPECT_EQ(p.position.y, born.y);
    EXPECT_EQ(p.position.z, born.z);
    const float step = p.scale.x - last;
    EXPECT_GT(step, 0);
    EXPECT_LT(step, lastStep);  // ever more slowly
    EXPECT_LT(p.scale.x, 3.0f);
    last = p.scale.x, lastStep = step;
  }
  // Once at 3 it stays there.
  e.particles[0].scale = {3, 3, 1};
  e.particles[0].state = kFxAlive;
  e.particles[0].life = 500;
  UpdateFxEmitter(&e);
  EXPECT_EQ(e.particles[0].scale.x, 3.0f);
}

// ----- the rules of every type over two steps of particle 0

TEST_F(FxPtyTest, EachTypeMovesGrowsRollsAndFadesByItsRules) {
  // Particle 0 after the frame of its birth and one more, at 17 ms frames (one frame unit).
  // drawn: where it is drawn (the world matrix's translation); board: the billboard's
  // scale (2 upright, 3 facing the camera).
  const float spiral1 = 4.712389f + 0.32f;  // two steps of angular speed 0.16
  const m3d::Vec3 d1 = m3d::Normalize(m3d::Vec3{0.0025f, 0.65f, 0.0025f});
  const m3d::Vec3 d12 = m3d::Normalize(m3d::Vec3{0.06f, 0.3f, 0.06f});
  struct Case {
    int type;
    m3d::Vec3 drawn;
    float sx, sy, roll;
    gpu::Color4 colour;
    float board;
  } cases[] = {
      // 0: slows by 0.002 a step, rolls 0.2, alpha -0.05 a step
      {0, {1.05f + (0.0855f + 0.0835f) * kU, 2.075f + 0.169f * kU, 3.15f + 0.169f * kU}, 0.5f, 0.5f, 0.4f, {1, 1, 1, 0.9f}, 3},
      // 1: straight up its direction, every channel -0.01
      {1, m3d::Vec3{1.05f, 2.075f, 3.15f} + d1 * 0.0825f, 0.5f, 0.5f, -0.06f, {0.38f, 0.13f, -0.01f, 0.88f}, 3},
      // 2 and 3: no motion, growth 0.05 x (3 - scale)
      {2, {1.05f, 2.075f, 3.15f}, 0.74375f, 0.74375f, 0.4f, {0.18f, 0.93f, 0.38f, 0.85f}, 3},
      {3, {1.05f, 2.075f, 3.15f}, 0.74375f, 0.74375f, 0.4f, {0.93f, 0.78f, 0.08f, 0.85f}, 3},
      // 4: as 0 without the roll
      {4, {1.05f + 0.169f * kU, 2.075f + 0.169f * kU, 3.15f + 0.169f * kU}, 0.5f, 0.5f, 0, {0.875f, 0.875f, 0.875f, 0.9f}, 3},
      // 5: slows by 0.05, sinks 0.1 a step, upright
      {5, {1.3f + 0.425f * kU, 1.875f, 3.3f + 0.425f * kU}, 0.52f, 0.7075f, 0, {0.8f, 0.6f, 0.2f, 0.5f}, 2},
      // 6 and 7: drawn out along the direction by a speed that decays 7.5 % a frame
      {6, m3d::Vec3{1.05f, 2.575f, 3.05f} + m3d::Vec3{kU, kU, kU} * (1.0375f * 0.925f * 0.925f), 0.9f, 0.9f, 0,
       {0.25f, 0.7f, 0.2f, 0.302f}, 3},
      {7, m3d::Vec3{1.05f, 2.575f, 3.05f} + m3d::Vec3{kU, kU, kU} * (1.0375f * 0.925f * 0.925f), 0.9f, 0.9f, 0,
       {0.8f, 0.6f, 0.2f, 0.602f}, 3},
      // 8: circles the emitter on a widening radius while rising; colours towards white
      {8, {1 + 0.665f * std::cos(spiral1), 2.04f, 3 + 0.665f * std::sin(spiral1)}, 0.36f, 0.36f, 4.812389f,
       {0.323125f, 0.90975f, 0.278f, 0.56f}, 3},
      // 9: the set-up of 0, drawn out along the direction by its speed, shrinking, fading
      {9, m3d::Vec3{1.0025f, 2.00375f, 3.0025f} + m3d::Vec3{kU, kU, kU} * 0.0875f, 0.3f, 0.3f, 0, {1, 1, 1, 0.7f}, 3},
      // 10: the spiral of 8, stretched upwards
      {10, {1 + 0.665f * std::cos(spiral1), 2.04f, 3 + 0.665f * std::sin(spiral1)}, 0.34f, 0.7f, 5.712389f,
       {0.8f, 0.3f, 0.1f, 0.68f}, 3},
      // 11: drifts, grows 0.1 a step
      {11, m3d::Vec3{1.05f, 2.05f, 3.15f} + m3d::Vec3{kU, kU, kU} * 0.22f, 3.75f, 3.75f, 4.65f, {0.38f, 0.13f, -0.01f, 0.87f}, 3},
      // 12: rises as smoke
      {12, m3d::Vec3{1.0025f, 2.11f, 3.0075f} + d12 * 0.165f, 3.8175f, 3.8175f, 4.65f, {0.38f, 0.33f, 0.26f, 0.194f}, 3},
      // 13 to 16: the trails stay where they are born, shrink and fade fast
      {13, {1.0025f, 2.00375f, 3.0025f}, 1.0f, 1.0f, 0, {0.4f, 0.1f, 0.8f, 0.65f}, 3},
      {14, {1.0175f, 2.0175f, 3.0175f}, 1.6f, 1.6f, 2.32f, {0.2f, 0.3f, 0.7f, 0.35f}, 3},
      {15, {1.0175f, 2.0175f, 3.0175f}, 1.6f, 1.6f, 2.32f, {0.5f, 0.2f, 0.1f, 0.35f}, 3},
      {16, {1.0025f, 2.00375f, 3.0025f}, 1.0f, 1.0f, 0, {0.1f, 0.1f, 0.1f, 0.65f}, 3},
  };
  constexpr float kTol = 2e-4f;
  for (const Case& c : cases) {
    SCOPED_TRACE("type " + std::to_string(c.type));
    C_FxPty e;
    Start(&e, c.type);
    int guard = 0;
    while (e.particles[0].state == kFxWaiting && ++guard < 50) UpdateFxEmitter(&e);
    UpdateFxEmitter(&e);
    const FxParticle& p = e.particles[0];
    ASSERT_EQ(p.state, kFxAlive);
    EXPECT_EQ(p.visible, 1);
    EXPECT_NEAR(p.world.m[3][0], c.drawn.x, kTol);
    EXPECT_NEAR(p.world.m[3][1], c.drawn.y, kTol);
    EXPECT_NEAR(p.world.m[3][2], c.drawn.z, kTol);
    EXPECT_NEAR(p.scale.x, c.sx, kTol);
    EXPECT_NEAR(p.scale.y, c.sy, kTol);
    EXPECT_NEAR(p.roll, c.roll, kTol);
    EXPECT_NEAR(p.colour.r, c.colour.r, kTol);
    EXPECT_NEAR(p.colour.g, c.colour.g, kTol);
    EXPECT_NEAR(p.colour.b, c.colour.b, kTol);
    EXPECT_NEAR(p.colour.a, c.colour.a, kTol);
    EXPECT_NEAR(p.world.m[0][0], c.sx * std::cos(c.roll) * c.board, 1e-3f);
  }
}

TEST_F(FxPtyTest, ChangesPerFrameUnitScaleWithTheFrameAndChangesPerStepDoNot) {
  // Type 0 at a 34 ms frame: the roll (per frame unit) doubles, the fade (per step) not.
  SetFrame(34);
  C_FxPty e;
  Start(&e, 0);
  UpdateFxEmitter(&e);
  EXPECT_NEAR(e.particles[0].roll, 0.4f, 1e-5f);
  EXPECT_NEAR(e.particles[0].colour.a, 0.95f, 1e-5f);
}

TEST_F(FxPtyTest, BirthDirectionsAreTurnedByTheSpawnOrientation) {
  C_FxPty e;
  StartFxEmitter(&e, 1);
  PlaceFxEmitter(&e, {0, 0, 0}, m3d::Scaling(1, -1, 1));  // upside down
  UpdateFxEmitter(&e);
  EXPECT_NEAR(e.particles[0].direction.y, -0.99998f, 1e-4f);
}

TEST_F(FxPtyTest, AnAttachedEmitterFollowsItsUnit) {
  C_BaseChara unit;
  unit.position = {5, 0, -2};
  C_FxPty e;
  Start(&e, 8);
  e.attachedUnit = &unit;
  UpdateFxEmitter(&e);
  EXPECT_EQ(e.position.x, 5.0f);
  EXPECT_EQ(e.position.z, -2.0f);
  EXPECT_NEAR(e.particles[0].position.x, 5.0f, 1e-6f);  // born at the unit, not at (1, 2, 3)
}

// ----- lives, rebirths and the end of an effect

TEST_F(FxPtyTest, ATrailParticleDiesWhenItsAlphaDropsBelowZeroAndIsReborn) {
  C_FxPty e;
  Start(&e, 13);
  std::vector<int> states;
  for (int i = 0; i < 10; ++i) {
    UpdateFxEmitter(&e);
    states.push_back(e.particles[0].state);
  }
  // Alpha 0.95 falls 0.15 a frame: below zero in the seventh step, reborn in the eighth,
  // born again in the ninth (its 4 ms delay is over).
  EXPECT_EQ(states, (std::vector<int>{1, 1, 1, 1, 1, 1, 2, 0, 1, 1}));
  const FxParticle& p = e.particles[0];
  EXPECT_NEAR(p.colour.a, 0.95f - 0.3f, 1e-5f);  // the base colour again, two steps faded
  EXPECT_EQ(p.life, 500 - 2 * 17);
  EXPECT_TRUE(e.active);
}

TEST_F(FxPtyTest, RebornParticlesTakeTheirTypesColourAndScale) {
  struct Case {
    int type;
    gpu::Color4 colour;
    float sx0, sx1;  // even and odd particles
  } cases[] = {
      {13, {0.4f, 0.1f, 0.8f, 0.95f}, 1.2f, 1.4f},
      {14, {0.2f, 0.3f, 0.7f, 0.65f}, 1.8f, 1.8f},
      {15, {0.5f, 0.2f, 0.1f, 0.65f}, 1.8f, 1.8f},
      {16, {0.1f, 0.1f, 0.1f, 0.95f}, 1.2f, 1.4f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("type " + std::to_string(c.type));
    C_FxPty e;
    Start(&e, c.type);
    for (FxParticle& p : e.particles) {
      p.state = kFxDying;
      p.colour = {0, 0, 0, -1};
    }
    UpdateFxEmitter(&e);
    for (int j = 0; j < 2; ++j) {
      const FxParticle& p = e.particles[j];
      EXPECT_EQ(p.state, kFxWaiting);
      EXPECT_EQ(p.delay, 4);
      EXPECT_EQ(p.life, 500);
      EXPECT_FLOAT_EQ(p.colour.b, c.colour.b);
      EXPECT_FLOAT_EQ(p.colour.a, c.colour.a);
      EXPECT_FLOAT_EQ(p.scale.x, j ? c.sx1 : c.sx0);
      EXPECT_FLOAT_EQ(p.scale.y, p.scale.x);
    }
  }
}

TEST_F(FxPtyTest, EffectsEndByThemselvesOrWhenFinishingAndGiveTheAtlasBackOnce) {
  TexEntry* shared = g_TextureFact->Acquire(kFxAtlasName, 1);  // the game's own hold
  ASSERT_NE(shared, nullptr);
  struct Case {
    int type;
    bool finish;  // set the finishing flag after a while
    bool ends;
  } cases[] = {
      {0, false, true}, {2, false, true}, {5, false, true}, {8, false, true}, {12, false, true},
      {13, false, false}, {13, true, true}, {9, true, true}, {14, true, true}, {16, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("type " + std::to_string(c.type));
    C_FxPty e;
    Start(&e, c.type);
    EXPECT_EQ(Refs(), 2);
    int frames = 0;
    for (; frames < 300 && e.active; ++frames) {
      if (c.finish && frames == 20) SetFxEmitterFinishing(&e);
      UpdateFxEmitter(&e);
    }
    EXPECT_EQ(!e.active, c.ends);
    if (c.ends) {
      for (const FxParticle& p : e.particles) EXPECT_EQ(p.state, kFxFinished);
      EXPECT_EQ(e.atlasTexture, nullptr);
      EXPECT_EQ(Refs(), 1);
      UpdateFxEmitter(&e);  // inactive: nothing more happens
      StopFxEmitter(&e);    // and nothing more is given back
      EXPECT_EQ(Refs(), 1);
    } else {
      EXPECT_EQ(Refs(), 2);
      StopFxEmitter(&e);
      EXPECT_EQ(Refs(), 1);
    }
  }
  g_TextureFact->Release(kFxAtlasName);
}

TEST_F(FxPtyTest, TheAtlasReferenceIsHeldOnceWhateverTheOwnerDoes) {
  TexEntry* shared = g_TextureFact->Acquire(kFxAtlasName, 1);
  ASSERT_NE(shared, nullptr);
  {
    C_FxPty e;
    StartFxEmitter(&e, 3);
    EXPECT_EQ(e.atlasTexture, shared->texture);
    EXPECT_FALSE(e.active);
    // Never placed: updates do nothing and the reference is kept.
    for (int i = 0; i < 40; ++i) UpdateFxEmitter(&e);
    EXPECT_EQ(e.particles[0].state, kFxWaiting);
    EXPECT_EQ(Refs(), 2);
    // Restarted while busy, without a stop: still one reference.
    Start(&e, 8);
    StartFxEmitter(&e, 0);
    EXPECT_EQ(Refs(), 2);
    StopFxEmitter(&e);
    StopFxEmitter(&e);
    EXPECT_EQ(Refs(), 1);
    StartFxEmitter(&e, 1);
    EXPECT_EQ(Refs(), 2);
  }  // the destructor gives back what it holds
  EXPECT_EQ(Refs(), 1);
  g_TextureFact->Release(kFxAtlasName);
}

TEST_F(FxPtyTest, ATypeOutsideTheTableShowsNothingAndEndsAtOnce) {
  for (int type : {-1, 17, 1000}) {
    C_FxPty e;
    Start(&e, type);
    EXPECT_TRUE(e.particles.empty());
    UpdateFxEmitter(&e);
    EXPECT_FALSE(e.active);
    EXPECT_EQ(Refs(), 0);
  }
}

TEST_F(FxPtyTest, WithoutTheAtlasPictureTheEmitterHoldsNoTexture) {
  std::remove(kFxAtlasName);
  C_FxPty e;
  Start(&e, 0);
  EXPECT_EQ(e.atlasTexture, nullptr);
  for (int i = 0; i < 60 && e.active; ++i) UpdateFxEmitter(&e);
  EXPECT_FALSE(e.active);
  StopFxEmitter(&e);
  EXPECT_EQ(Refs(), 0);
}

// ----- colours, quad and atlas cell

TEST(FxColour, PacksEachChannelTruncatedAndHeldToAByte) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    gpu::Color4 c;
    uint32_t argb;
  } cases[] = {
      {{1, 1, 1, 1}, 0xFFFFFFFFu},
      {{0, 0, 0, 0}, 0x00000000u},
      {{0.5f, 0.25f, 0.999f, 0.2f}, 0x337F3FFEu},
      {{1.5f, 2.0f, 1e30f, 1.0001f}, 0xFFFFFFFFu},     // above range: full, not wrapped
      {{-0.05f, -0.5f, -1.0f, -0.003f}, 0x00000000u},  // below zero: nothing, not a flash
      {{nan, 0.5f, nan, nan}, 0x00007F00u},
  };
  for (const Case& c : cases) EXPECT_EQ(PackFxColour(c.c), c.argb) << std::hex << c.argb;
}

TEST_F(FxPtyTest, FadingParticlesNeverFlashBackOnTheirWayOut) {
  // Types 0 and 4 lose 0.05 alpha a step and pass -0.5 before their 500 ms are over.
  for (int type : {0, 4}) {
    C_FxPty e;
    Start(&e, type);
    uint32_t last = 0xFF;
    float lowest = 1;
    for (int i = 0; i < 40 && e.particles[0].state != kFxDying; ++i) {
      UpdateFxEmitter(&e);
      const uint32_t a = PackFxColour(e.particles[0].colour) >> 24;
      EXPECT_LE(a, last) << "type " << type << " step " << i;
      last = a;
      lowest = std::min(lowest, e.particles[0].colour.a);
    }
    EXPECT_LT(lowest, -0.4f);
    EXPECT_EQ(last, 0u);
  }
}

TEST_F(FxPtyTest, QuadAndAtlasCellFollowTheType) {
  C_FxPty e;
  StartFxEmitter(&e, 5);  // 5 x 12 standing on its lowest tenth
  EXPECT_FLOAT_EQ(e.quad[0].x, -2.5f);
  EXPECT_FLOAT_EQ(e.quad[1].x, 2.5f);
  EXPECT_FLOAT_EQ(e.quad[0].y, 10.8f);
  EXPECT_FLOAT_EQ(e.quad[2].y, -1.2f);
  EXPECT_FLOAT_EQ(e.atlasWidth, 512.0f);
  EXPECT_FLOAT_EQ(e.quad[0].u, 128.5f / 512);
  EXPECT_FLOAT_EQ(e.quad[3].u, 223.5f / 512);
  EXPECT_FLOAT_EQ(e.quad[0].v, 0.5f / 512);
  EXPECT_FLOAT_EQ(e.quad[3].v, 191.5f / 512);
  // A known size is kept; an unknown one is looked up again.
  e.atlasWidth = 256, e.atlasHeight = 128;
  SetFxAtlasCell(&e, 0, 0, 64, 64);
  EXPECT_FLOAT_EQ(e.quad[3].u, 0.25f);
  EXPECT_FLOAT_EQ(e.quad[3].v, 0.5f);
  e.atlasWidth = 0;
  SetFxAtlasCell(&e, 0, 0, 64, 64);
  EXPECT_FLOAT_EQ(e.quad[3].u, 0.125f);
}

// ----- what a draw asks of the device

TEST_F(FxPtyTest, DrawSetsTheBlendOfTheTypeAndOneStripPerVisibleParticle) {
  gpu::NullDevice* nd = gpu::AsNullDevice(g_Device);
  ASSERT_NE(nd, nullptr);
  struct Case {
    int type;
    gpu::BlendOperation opDuring;
    gpu::BlendMode dest;
  } cases[] = {
      {0, gpu::BlendOperation::Add, gpu::BlendMode::InvSrcAlpha},
      {1, gpu::BlendOperation::Add, gpu::BlendMode::One},
      {6, gpu::BlendOperation::RevSubtract, gpu::BlendMode::One},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("type " + std::to_string(c.type));
    C_FxPty e;
    Start(&e, c.type);
    for (int i = 0; i < 3; ++i) UpdateFxEmitter(&e);
    int visible = 0;
    for (const FxParticle& p : e.particles) visible += p.state == kFxAlive && p.visible;
    ASSERT_GT(visible, 0);
    nd->ClearCalls();
    const int before = nd->DrawCount();
    DrawFxEmitter(&e);
    EXPECT_EQ(nd->DrawCount() - before, visible);
    EXPECT_EQ(nd->CountCalls("DrawPrimitiveUP TriangleStrip 2"), visible);
    EXPECT_EQ(g_Device->GetRenderState(gpu::RenderState::AlphaBlendEnable), 1u);
    EXPECT_EQ(g_Device->GetRenderState(gpu::RenderState::SrcBlend), static_cast<uint32_t>(gpu::BlendMode::SrcAlpha));
    EXPECT_EQ(g_Device->GetRenderState(gpu::RenderState::DestBlend), static_cast<uint32_t>(c.dest));
    EXPECT_EQ(g_Device->GetRenderState(gpu::RenderState::BlendOp), static_cast<uint32_t>(gpu::BlendOperation::Add));
    EXPECT_EQ(nd->CountCalls("SetRenderState BlendOp 3"), c.opDuring == gpu::BlendOperation::RevSubtract ? 1 : 0);
    EXPECT_EQ(g_Device->GetTexture(0), e.atlasTexture);
    EXPECT_EQ(g_Device->GetVertexFormat(), gpu::Fvf::kColorTex);
  }
}

}  // namespace
