// The seventeen effect types of the particle emitter: for each, how its particles are set
// up at start and what one step does to them. Every type follows one life: a particle
// waits out its delay, is born at an offset around the emitter, lives (moves, grows,
// rolls, fades) until its life runs out, dies, and then finishes, or, in the looping
// types (9, 13 to 16, the projectile trails), is reborn around the emitter's current
// position so the trail follows its projectile.
//
// A change "per step" is applied once per update whatever the frame's length; a change
// scaled by gf (g_FrameFactor) is per 1/60 s. The effects were tuned with both kinds, so
// both are kept as they are.
#include <algorithm>
#include <cmath>

#include "chara3d/camera.h"
#include "core/globals.h"
#include "core/random_source.h"
#include "world3d/fx_pty.h"

namespace {

// A fresh draw in [0, 1) for every use.
float R() { return static_cast<float>(NextRandom()) / 32768.0f; }

struct TypeShape {
  int32_t count;
  int32_t blend;
  float quadW, quadH, pivot;
  float cellX, cellY, cellW, cellH;
  int32_t life;
};

// Types 3, 7 and 9 borrow the shape of 2, 6 and 0.
constexpr TypeShape kShapes[kFxTypeCount] = {
    {8, kFxBlendAlpha, 0.4f, 0.4f, 0.5f, 224, 192, 32, 32, 500},
    {20, kFxBlendAdditive, 0.6f, 0.6f, 0.5f, 0, 128, 64, 64, 500},
    {4, kFxBlendAdditive, 1, 1, 0.5f, 0.5f, 0.5f, 127.5f, 127.5f, 200},
    {4, kFxBlendAdditive, 1, 1, 0.5f, 0.5f, 0.5f, 127.5f, 127.5f, 200},
    {8, kFxBlendAdditive, 0.4f, 0.4f, 0.5f, 0.5f, 192.5f, 31, 31, 500},
    {32, kFxBlendAdditive, 5, 12, 0.1f, 128.5f, 0.5f, 95, 191, 500},
    {64, kFxBlendReverseSubtract, 0.4f, 0.4f, 0.5f, 0.5f, 192.5f, 31, 31, 500},
    {64, kFxBlendAdditive, 0.4f, 0.4f, 0.5f, 0.5f, 192.5f, 31, 31, 500},
    {128, kFxBlendAdditive, 0.4f, 0.4f, 0.5f, 64.5f, 192.5f, 31, 31, 500},
    {8, kFxBlendAlpha, 0.4f, 0.4f, 0.5f, 224, 192, 32, 32, 500},
    {128, kFxBlendAdditive, 0.4f, 0.4f, 0.5f, 0.5f, 192.5f, 31, 31, 500},
    {10, kFxBlendAdditive, 0.6f, 0.6f, 0.5f, 160.5f, 0.5f, 63, 63, 1000},
    {5, kFxBlendAlpha, 0.6f, 0.6f, 0.5f, 288.5f, 0.5f, 63, 63, 1000},
    {32, kFxBlendAdditive, 0.4f, 0.4f, 0.5f, 0.5f, 192.5f, 31, 31, 500},
    {32, kFxBlendAdditive, 0.4f, 0.4f, 0.5f, 0.5f, 128.5f, 63, 63, 500},
    {32, kFxBlendAdditive, 0.4f, 0.4f, 0.5f, 0.5f, 128.5f, 63, 63, 500},
    {32, kFxBlendReverseSubtract, 0.4f, 0.4f, 0.5f, 0.5f, 192.5f, 31, 31, 500},
};

// The trail colours, which the looping types also keep as the emitter's base colour.
constexpr gpu::Color4 kTrail13{0.4f, 0.1f, 0.8f, 0.95f};
constexpr gpu::Color4 kTrail14{0.2f, 0.3f, 0.7f, 0.65f};
constexpr gpu::Color4 kTrail15{0.5f, 0.2f, 0.1f, 0.65f};
constexpr gpu::Color4 kTrail16{0.1f, 0.1f, 0.1f, 0.95f};

bool Even(int j) { return (j & 1) == 0; }

int32_t Delay(int32_t type, int j) {
  switch (type) {
    case 0: case 4: case 6: case 7: case 9: case 11: return 20 * j;
    case 1: return 30 * j;
    case 2: case 3: return 10 * j + (Even(j) ? 0 : 60);
    case 5: return 8 * j;
    case 8: return 5 * j;
    case 10: return 3 * j;
    case 12: return 20 * j + 150;
    default: return 4 * j;  // 13 to 16
  }
}

// Roll, speed, colour and scale of particle j, in that order of draws.
void SetUpParticle(C_FxPty* e, FxParticle& p, int j) {
  const int32_t t = e->effectType;
  float roll = 0;
  if (t == 11 || t == 12) roll = 6.28f * R();
  if (t == 14 || t == 15) roll = 7.28f * R() - 3.14f;

  float speed = 0;
  switch (t) {
    case 0: case 4: case 9: speed = 0.05f * R() + 0.05f; break;
    case 1: case 2: case 3: speed = 0.015f * R() + 0.03f; break;
    case 5: speed = 0.05f * R() + 0.25f; break;
    case 6: case 7: speed = 0.25f * R() + 0.85f; break;
    case 8: case 10: speed = 0.3f * R() + 0.4f; break;
    case 11: speed = 0.04f * R() + 0.08f; break;
    case 12: speed = 0.03f * R() + 0.06f; break;
    default: break;
  }

  gpu::Color4 c{1, 1, 1, 1};
  switch (t) {
    case 1: c = {0.4f, 0.15f, 0.01f, 0.9f}; break;
    case 2: c = j < 2 ? gpu::Color4{0.2f, 0.95f, 0.4f, 0.95f} : gpu::Color4{0.2f, 0.4f, 0.95f, 0.95f}; break;
    case 3: c = j < 2 ? gpu::Color4{0.95f, 0.8f, 0.1f, 0.95f} : gpu::Color4{0.95f, 0.2f, 0.1f, 0.95f}; break;
    case 4: {
      const float r = 0.5f * R() + 0.5f, g = 0.5f * R() + 0.5f, b = 0.5f * R() + 0.5f;
      c = {r, g, b, 1};
      break;
    }
    case 5: c = {0.8f, 0.6f, 0.2f, 0.8f}; break;
    case 6: c = {0.25f, 0.7f, 0.2f, 0.3f}; break;
    case 7: c = {0.8f, 0.6f, 0.2f, 0.6f}; break;
    case 8: c = {0.25f, 0.9f, 0.2f, 0.6f}; break;
    case 10: c = {0.8f, 0.3f, 0.1f, 0.7f}; break;
    case 11: c = {0.4f, 0.15f, 0.01f, 0.9f}; break;
    case 12: c = {0.4f, 0.35f, 0.28f, 0.2f}; break;
    case 13: c = kTrail13; break;
    case 14: c = kTrail14; break;
    case 15: c = kTrail15; break;
    case 16: c = kTrail16; break;
    default: break;
  }

  float sx = 1, sy = -1;  // sy < 0: the same as sx
  switch (t) {
    case 0: case 1: case 9: sx = Even(j) ? 0.5f : 1.0f; break;
    case 2: case 3: sx = 0.5f - 0.15f * j; break;
    case 4: sx = Even(j) ? 0.5f : 0.75f; break;
    case 5: sx = Even(j) ? 0.5f : 1.0f; sy = sx * (0.5f * R() + 1.0f); break;
    case 6: case 7: sx = Even(j) ? 0.8f : 1.0f; break;
    case 8: case 10: sx = Even(j) ? 0.3f : 0.375f; break;
    case 11: sx = 1.8f * R() + 2.2f; break;
    case 12: sx = 1.8f * R() * 1.05f + 2.2f; break;
    case 13: case 16: sx = Even(j) ? 1.2f : 1.4f; break;
    case 14: case 15: sx = 0.8f * R() + 1.2f; break;
    default: break;
  }

  p.roll = roll;
  p.speed = p.startSpeed = speed;
  p.colour = c;
  p.scale = {sx, sy < 0 ? sx : sy, 1};
}

m3d::Vec3 Orient(const C_FxPty* e, m3d::Vec3 d) {
  return m3d::Normalize(m3d::TransformCoord(d, e->spawnOrientation));
}

m3d::Vec3 RandomDirection(const C_FxPty* e) {
  const float x = R() - 0.5f, y = R() - 0.5f, z = R() - 0.5f;
  return Orient(e, {x, y, z});
}

m3d::Vec3 BirthOffset(int32_t t) {
  float x = 0, y = 0, z = 0;
  switch (t) {
    case 0: case 1: case 2: case 3: case 4:
      x = 0.2f * (R() - 0.5f), y = 0.1f * R(), z = 0.2f * R();
      break;
    case 5:
      x = 1.2f * (R() - 0.5f), y = 0.1f * R(), z = 1.2f * (R() - 0.5f);
      break;
    case 6: case 7:
      x = 0.2f * (R() - 0.5f), y = 0.1f * R() + 0.5f, z = 0.2f * (R() - 0.5f);
      break;
    case 9: case 13: case 16:
      x = 0.01f * (R() - 0.5f), y = 0.005f * R(), z = 0.01f * (R() - 0.5f);
      break;
    case 11:
      x = 0.2f * (R() - 0.5f), y = 0.2f * (R() - 0.5f), z = 0.2f * R();
      break;
    case 12:
      x = 0.01f * (R() - 0.5f), y = 0.2f * (R() - 0.2f), z = 0.01f * R();
      break;
    case 14: case 15:
      x = 0.05f * (1.4f * R() - 0.7f), y = 0.05f * (1.4f * R() - 0.7f), z = 0.05f * (1.4f * R() - 0.7f);
      break;
    default:  // 8, 10: born at the emitter
      break;
  }
  return {x, y, z};
}

void Birth(C_FxPty* e, FxParticle& p) {
  const int32_t t = e->effectType;
  p.position = e->position + BirthOffset(t);
  if (t >= 1 && t <= 3) {
    // Mostly upwards, a little to the sides (2 and 3 draw it but never move).
    const float x = 0.01f * R() - 0.005f, y = 0.6f * R() + 0.2f, z = 0.01f * R() - 0.005f;
    p.direction = Orient(e, {x, y, z});
  } else if (t == 12) {
    float q[3];
    for (float& v : q) v = 1.2f * R() - 0.6f;
    p.direction = Orient(e, {0.2f * q[0], q[1], 0.2f * q[2]});
  } else {
    p.direction = RandomDirection(e);
  }
  p.angle = p.angularSpeed = p.riseSpeed = 0;
  if (t == 8 || t == 10) {
    p.roll = 6.283185f * R();
    p.angle = 6.283185f * R();
    const float a = 0.08f * R() + 0.02f;
    p.riseSpeed = 0.1f - a;
    p.angularSpeed = 2 * a;
  }
}

bool Looping(int32_t t) { return t == 9 || (t >= 13 && t <= 16); }

// Motion, growth, roll and colour of an alive particle; returns the drawn position.
m3d::Vec3 Live(C_FxPty* e, FxParticle& p, int j) {
  const int32_t t = e->effectType;
  const float gf = g_FrameFactor;
  m3d::Vec3 drawn = p.position;
  gpu::Color4& c = p.colour;
  switch (t) {
    case 0: case 4:
      if (p.speed > 0.002f) p.speed -= 0.002f;
      p.position += p.direction * (p.speed * gf);
      drawn = p.position;
      if (t == 0) p.roll += 0.2f * gf;
      c.a -= 0.05f;
      break;
    case 1:
      p.position += p.direction * (p.speed * gf);
      drawn = p.position;
      p.roll += (Even(j) ? -0.03f : 0.03f) * gf;
      c.r -= 0.01f * gf, c.g -= 0.01f * gf, c.b -= 0.01f * gf, c.a -= 0.01f * gf;
      break;
    case 2: case 3: {
      // Towards 3, ever more slowly, and never past it.
      const float grow = (0.05f * j + 0.05f) * gf * std::max(3.0f - p.scale.x, 0.0f);
      p.scale.x += grow, p.scale.y += grow;
      p.roll += (Even(j) ? 0.2f : -0.2f) * gf;
      c.r -= 0.01f * gf, c.g -= 0.01f * gf, c.b -= 0.01f * gf, c.a -= 0.05f * gf;
      break;
    }
    case 5:
      if (p.speed > 0.002f) p.speed -= 0.05f;
      p.position.x += p.speed * p.direction.x * gf;
      p.position.z += p.speed * p.direction.z * gf;
      p.position.y -= 0.1f;
      drawn = p.position;
      p.scale.x += 0.01f * gf, p.scale.y += 0.01f * gf;
      c.a -= 0.15f;
      break;
    case 6: case 7:
      // Drawn far out first and pulled in towards the spawn point as the speed decays.
      p.speed -= p.speed * 0.075f * gf;
      drawn = p.position + p.direction * p.speed;
      p.scale.x += 0.05f * gf, p.scale.y += 0.05f * gf;
      c.a += 0.001f;
      break;
    case 8: case 10:
      p.speed += 0.02f;
      p.angle += p.angularSpeed * gf;
      p.position.y += p.riseSpeed * gf;
      drawn = {p.position.x + p.speed * std::cos(p.angle), p.position.y, p.position.z + p.speed * std::sin(p.angle)};
      if (t == 8) {
        p.scale.x += 0.03f * gf, p.scale.y += 0.03f * gf;
        p.roll += 0.05f * gf;
        c.r += (1 - c.r) * 0.05f, c.g += (1 - c.g) * 0.05f, c.b += (1 - c.b) * 0.05f;
        c.r = std::min(c.r, 1.0f), c.g = std::min(c.g, 1.0f), c.b = std::min(c.b, 1.0f);
        c.a -= 0.02f;
      } else {
        p.scale.x += 0.02f * gf, p.scale.y += 0.2f * gf;
        p.roll += 0.5f * gf;
        c.a -= 0.01f;
      }
      break;
    case 11: case 12:
      p.position += p.direction * (p.speed * gf);
      drawn = p.position;
      p.scale.x += 0.1f, p.scale.y = p.scale.x;
      p.roll += (Even(j) ? -0.03f : 0.03f) * gf;
      c.r -= 0.01f * gf, c.g -= 0.01f * gf, c.b -= 0.01f * gf;
      c.a -= (t == 11 ? 0.015f : 0.003f) * gf;
      break;
    default:  // 9, 13 to 16: the trails
      drawn = p.position + p.direction * p.speed;
      p.scale.x -= 0.1f * gf, p.scale.y -= 0.1f * gf;
      c.a -= 0.15f * gf;
      if (c.a < 0) p.life = 0;  // dies in this step
      break;
  }
  return drawn;
}

void Rebirth(C_FxPty* e, FxParticle& p, int j) {
  const int32_t t = e->effectType;
  p.life = 500;
  p.delay = 4;
  p.state = kFxWaiting;
  p.speed = p.startSpeed = 0;
  p.world = m3d::Mat4{};
  if (t == 16) {
    p.roll = 0;
    p.colour = kTrail16;
    p.scale.x = Even(j) ? 1.2f : 1.4f;
  } else if (t == 14 || t == 15) {
    p.roll = 7.28f * R() - 3.14f;
    p.colour = e->baseColour;
    p.scale.x = 0.8f * R() + 1.2f;
  } else {
    p.roll = 7.28f * R() - 3.14f;
    p.colour = e->baseColour;
    p.scale.x = Even(j) ? 1.2f : 1.4f;
  }
  p.scale.y = p.scale.x;
}

void StepParticle(C_FxPty* e, FxParticle& p, int j) {
  const int32_t t = e->effectType;
  if (p.state == kFxWaiting) {
    p.delay -= g_FrameMs;
    if (p.delay >= 1) return;
    p.delay = 0;
    p.state = kFxAlive;
    p.visible = 1;
    Birth(e, p);
    // A particle born now is stepped now too, so it is never drawn with the identity
    // world matrix of its set-up (at the world's origin).
  }
  if (p.state == kFxAlive) {
    const m3d::Vec3 drawn = Live(e, p, j);
    const m3d::Mat4& board = t == 5 ? g_BillboardUprightMatrix : g_BillboardMatrix;
    p.world = m3d::Scaling(p.scale) * m3d::RotationZ(p.roll) * board * m3d::Translation(drawn);
    p.life -= g_FrameMs;
    if (p.life < 1 || (t == 12 && p.colour.a <= 0)) {
      p.visible = 0;
      p.state = kFxDying;
    }
  } else if (p.state == kFxDying) {
    if (Looping(t) && !e->finishing)
      Rebirth(e, p, j);
    else
      p.state = kFxFinished;
  }
}

}  // namespace

void SetUpFxType(C_FxPty* e) {
  const int32_t t = e->effectType;
  if (t < 0 || t >= kFxTypeCount) return;
  const TypeShape& s = kShapes[t];
  e->particleCount = s.count;
  e->particles.assign(static_cast<size_t>(s.count), FxParticle{});
  e->blendMode = s.blend;
  SetFxQuadSize(e, s.quadW, s.quadH, s.pivot);
  SetFxAtlasCell(e, s.cellX, s.cellY, s.cellW, s.cellH);
  if (t == 13) e->baseColour = kTrail13;
  if (t == 14) e->baseColour = kTrail14;
  if (t == 15) e->baseColour = kTrail15;
  for (int j = 0; j < s.count; ++j) {
    FxParticle& p = e->particles[static_cast<size_t>(j)];
    e->active = 0;
    InitFxTransform(&p);
    p.life = s.life;
    p.delay = Delay(t, j);
    p.state = kFxWaiting;
    SetUpParticle(e, p, j);
    p.world = m3d::Mat4{};
  }
}

void StepFxType(C_FxPty* e) {
  const int32_t t = e->effectType;
  if (t < 0 || t >= kFxTypeCount) return;
  for (size_t j = 0; j < e->particles.size(); ++j) StepParticle(e, e->particles[j], static_cast<int>(j));
}
