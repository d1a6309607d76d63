// The per-frame life of a deformable picture (sway, wobble, springs, shakes, the world
// matrix) and its drawing.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/globals.h"
#include "core/render_device.h"
#include "gfx2d/solid_chara_layer.h"
#include "platform/gpu/vertex_formats.h"
#include "platform/math3d/math3d.h"

namespace {

// Mesh units of displacement per unit of impulse and frame. At strength 1 a push of 10 moves a
// vertex by 0.2, and one of 15 reaches the limit of 0.3.
constexpr float kImpulseGain = 0.02f;
// Largest displacement at strength 1, in mesh units. It is applied before the spring moves the
// vertex, so the position written can differ from the clamped one by that frame's velocity.
constexpr float kDisplacementLimit = 0.3f;
// Multiplied by k in SpringStep. A frame factor of 1 gives 0.03 * 3.3333 = 0.1 of the displacement
// as pull, and the cap of 3 gives 0.27 * 3.3333 = 0.9. A factor of 4 would give 1.6 and throw the
// vertex out beyond its starting distance.
constexpr float kSpringStiffness = 3.3333333f;
constexpr float kSwayScale = 0.01f;
// Frames longer than three 60 Hz frames are taken as three: a stall must not fling the
// springs past their limits.
constexpr float kFrameFactorCap = 3.0f;
constexpr float kInvTwoPi = 0.15915495f;

gpu::Matrix ToGpu(const m3d::Mat4& m) {
  gpu::Matrix out;
  static_assert(sizeof out.m == sizeof m.m);
  std::memcpy(out.m, m.m, sizeof out.m);
  return out;
}

// The vertex buffer of a mesh for writing this frame's vertices; null when it cannot be
// locked or holds fewer vertices than the mesh.
gpu::NormalColorTexVertex* LockVertices(SolidMeshPage* m) {
  if (!m->vertexBuffer) return nullptr;
  const size_t n = static_cast<size_t>(std::max<int16_t>(m->vertexCount, 0));
  // The three sizes the writers index by: four vertices need 12 position floats, 8 uv floats and
  // 144 buffer bytes.
  if (m->positions.size() < n * 3 || m->uvs.size() < n * 2 || m->vertexBuffer->GetSize() < n * kSolidVertexBytes)
    return nullptr;
  void* p = nullptr;
  // A discarding lock does not keep the old contents, so a caller has to write every field of
  // every vertex, resting ones included, and then unlock.
  if (gpu::Failed(m->vertexBuffer->Lock(0, 0, &p, gpu::LockFlags::Discard)) || !p) return nullptr;
  return static_cast<gpu::NormalColorTexVertex*>(p);
}

}  // namespace

// Handles the back page, then the front. For each the placement advances first, then the vertices
// are written, then the world matrix is built from the new placement. A page without a vertex
// buffer is skipped whole, so its fades do not advance here either.
int C_SolidCharaLayer::Update(int) {
  for (int back = 1; back >= 0; --back) {
    LayerPage* p = Page(back);
    SolidMeshPage* m = Mesh(back);
    if (!m->vertexBuffer) continue;
    // Read before UpdatePage so that the difference afterwards is this frame's animated movement.
    // A position set from outside between two updates is already in these values and causes no
    // wobble.
    const float oldX = p->x, oldY = p->y;
    UpdatePage(back, 0);
    // A mesh marked for release lives until its page has faded to alpha 0. After FreeMesh there is
    // nothing left to write, so the page is done.
    if (m->releasePending == 1 && p->Alpha() == 0) {
      FreeMesh(back);
      continue;
    }
    if (editMode == 1 && g_LeftDoubleClick) p->rotationX = p->rotationY = p->rotation = 0;
    const size_t n = static_cast<size_t>(m->vertexCount);
    // The sway writes into displacement and the movement push into impulse, so both must cover all
    // vertices. Otherwise the mesh is drawn at rest.
    if (g_UseSolid && meshFromFile == 1 && ShakeAllowed() && m->displacement.size() >= n * 3 &&
        m->impulse.size() >= n * 3) {
      if (m->autoSway == 1) {
        // A period of 0 (or below) would divide by zero and put NaN into every vertex; such
        // a sway holds still instead.
        const float h = m->swayPeriod > 0.0f
                            ? m->swayAmplitude * std::sin(static_cast<float>(g_TotalMs) / m->swayPeriod) * kSwayScale
                            : 0.0f;
        // All vertices share one offset and differ only by weight. Amplitude 10 at the sine's peak
        // gives h = 0.1; with angle 0 a weight of -0.5 is displaced by -0.05 on x, against the
        // angle's direction because moving weights are negative.
        m->swayOffset[0] = h * std::cos(m->swayAngle);
        m->swayOffset[1] = h * std::sin(m->swayAngle);
        m->swayOffset[2] = 0;
        for (size_t i = 0; i < n; ++i) {
          // The displacement is replaced each frame, not added to, while the velocity carries
          // over. A force from AddShakeForce still acts, since SpringStep adds the impulse on top.
          m->displacement[i * 3] = m->weights[i] * m->swayOffset[0];
          m->displacement[i * 3 + 1] = m->weights[i] * m->swayOffset[1];
          m->displacement[i * 3 + 2] = 0;
        }
      } else {
        m->swayOffset[0] = m->swayOffset[1] = m->swayOffset[2] = 0;
        const float mx = p->x - oldX, my = p->y - oldY;
        // Movement overwrites the impulse, including what a shake had left in it. A page that
        // stands still leaves it alone, so a shake can die down by its own decay. Without a
        // running shake StepShakeClock clears the push after this one frame.
        if (mx * mx + my * my > 0.0f)
          for (size_t i = 0; i < n; ++i) {
            m->impulse[i * 3] = mx;
            m->impulse[i * 3 + 1] = my;
            m->impulse[i * 3 + 2] = 0;
          }
      }
      SpringStep(back);
    } else {
      WriteRestVertices(back);
    }
    UpdateWorld(back);
  }
  stateFlags = 0;
  ComputeStateFlags();
  return stateFlags;
}

// The factors act from left to right: turn about the mesh centre, scale, place. For an 800 x 600
// picture s is 400, so mesh x = 1 lands 400 pixels from the centre. Depth is not scaled: a turn
// about x or y then shifts z by mesh units, not by hundreds of pixels, which would leave the view
// range. Page y runs down, hence the sign; position (100, 50) becomes (99.5, -49.5).
void C_SolidCharaLayer::UpdateWorld(int backPage) {
  const LayerPage* p = Page(backPage);
  SolidMeshPage* m = Mesh(backPage);
  const float s = std::max(p->width, p->height) / 2.0f;
  const float d = m->usePageZ == 1 ? p->z : kSolidDefaultDepth;
  const m3d::Mat4 w = m3d::RotationY(p->rotationY) * m3d::RotationX(p->rotationX) * m3d::RotationZ(p->rotation) *
                      m3d::Scaling(s * p->scaleX, s * p->scaleY, 1.0f) * m3d::Translation(p->x - 0.5f, 0.5f - p->y, d);
  m->world = ToGpu(w);
}

// Runs after the vertices are written, so an impulse works at full strength once before it decays.
// With 16 ms frames a duration of 32 pushes for three frames, at 1, decay and decay squared, and
// is then cleared. The decay is per frame, whatever the frame's length.
void C_SolidCharaLayer::StepShakeClock(SolidMeshPage* m) {
  if (m->shakeMs < 1) {
    std::fill(m->impulse.begin(), m->impulse.end(), 0.0f);
    return;
  }
  m->shakeMs -= g_FrameMs;
  for (float& c : m->impulse) c *= m->impulseDecay;
}

void C_SolidCharaLayer::SpringStep(int backPage) {
  const LayerPage* p = Page(backPage);
  SolidMeshPage* m = Mesh(backPage);
  const size_t n = static_cast<size_t>(std::max<int16_t>(m->vertexCount, 0));
  const float f = std::min(g_FrameFactorCopy, kFrameFactorCap);
  const float k = f * f * 0.03f;
  // A mesh without complete motion arrays is still written, with every vertex at rest.
  const bool canMove = m->displacement.size() >= n * 3 && m->velocity.size() >= n * 3 && m->impulse.size() >= n * 3 &&
                       m->weights.size() >= n && m->returnRates.size() >= n;
  if (gpu::NormalColorTexVertex* v = LockVertices(m)) {
    for (size_t i = 0; i < n; ++i) {
      const float* rest = &m->positions[i * 3];
      gpu::NormalColorTexVertex& o = v[i];
      o.nx = 0;
      o.ny = 0;
      o.nz = -1;
      o.diffuse = p->colour;
      o.u = m->uvs[i * 2];
      o.v = m->uvs[i * 2 + 1] * m->vFactor;
      // Negative weights move, so the sign is turned to get a strength; a weight of 0 or above
      // pins the vertex to its rest position.
      const float s = canMove ? -m->weights[i] : 0.0f;
      if (s <= 0.0f) {
        o.x = rest[0];
        o.y = rest[1];
        o.z = rest[2];
        continue;
      }
      float* disp = &m->displacement[i * 3];
      float* vel = &m->velocity[i * 3];
      const float* imp = &m->impulse[i * 3];
      // The picture's x runs right and its y down while the mesh's y runs up; the push on x
      // is reversed so that a picture moving one way trails the other.
      disp[0] += -kImpulseGain * s * imp[0];
      disp[1] += kImpulseGain * s * imp[1];
      disp[2] += kImpulseGain * s * imp[2];
      const float limit = kDisplacementLimit * s;
      // The velocity is changed before it is added to the displacement and damped only afterwards;
      // this order keeps the spring steadier than moving by the old velocity would.
      for (int c = 0; c < 3; ++c) {
        disp[c] = std::clamp(disp[c], -limit, limit);
        vel[c] -= disp[c] * kSpringStiffness * k;
        disp[c] += vel[c];
        vel[c] *= m->returnRates[i];
      }
      o.x = rest[0] + disp[0];
      o.y = rest[1] + disp[1];
      o.z = rest[2] + disp[2];
    }
    m->vertexBuffer->Unlock();
  }
  // Outside the lock, so a shake runs out on time even when the buffer could not be written.
  StepShakeClock(m);
}

// Displacement and velocity are left as they are, so the springs go on from there when motion is
// allowed again.
void C_SolidCharaLayer::WriteRestVertices(int backPage) {
  const LayerPage* p = Page(backPage);
  SolidMeshPage* m = Mesh(backPage);
  const size_t n = static_cast<size_t>(std::max<int16_t>(m->vertexCount, 0));
  if (gpu::NormalColorTexVertex* v = LockVertices(m)) {
    for (size_t i = 0; i < n; ++i)
      v[i] = {m->positions[i * 3], m->positions[i * 3 + 1], m->positions[i * 3 + 2], 0, 0, -1, p->colour,
              m->uvs[i * 2], m->uvs[i * 2 + 1] * m->vFactor};
    m->vertexBuffer->Unlock();
  }
  StepShakeClock(m);
}

// Forces of several calls add up, but the last call's decay and duration replace the earlier ones.
// A duration below 1 still pushes for one frame, because the clock is checked after the vertices
// are written.
void C_SolidCharaLayer::AddShakeForce(float dx, float dy, float dz, float decay, int32_t durationMs) {
  SolidMeshPage* m = FrontMesh();
  for (size_t i = 0; i + 2 < m->impulse.size(); i += 3) {
    m->impulse[i] += dx;
    m->impulse[i + 1] += dy;
    m->impulse[i + 2] += dz;
  }
  m->impulseDecay = decay;
  m->shakeMs = durationMs;
}

// The period is stored divided by 2 pi so that time / swayPeriod is an angle in radians: 2000 ms
// is stored as about 318.3, and the sine repeats every 2000 ms.
void C_SolidCharaLayer::StartMeshSway(int32_t periodMs, float amplitude, float angle) {
  SolidMeshPage* m = FrontMesh();
  m->autoSway = 1;
  m->swayPeriod = static_cast<float>(periodMs) * kInvTwoPi;
  m->swayAmplitude = amplitude;
  m->swayAngle = angle;
}

// The last displacement stays, and the springs bring the mesh back to rest from there.
void C_SolidCharaLayer::StopMeshSway() { FrontMesh()->autoSway = 0; }

// ---- drawing ----

namespace {
// The constructor saves and the destructor restores by index in this order, so saved_ must have as
// many entries.
const gpu::RenderState kMeshStates[4] = {gpu::RenderState::ZEnable, gpu::RenderState::ZWriteEnable,
                                         gpu::RenderState::ZFunc, gpu::RenderState::CullMode};
}  // namespace

MeshDrawStates::MeshDrawStates() {
  gpu::Device* d = g_Device;
  if (!d) return;
  for (int i = 0; i < 4; ++i) saved_[i] = d->GetRenderState(kMeshStates[i]);
  d->SetRenderState(gpu::RenderState::ZEnable, true);
  d->SetRenderState(gpu::RenderState::ZWriteEnable, true);
  // At equal depth the triangle drawn later wins, so the flat parts of a mesh cover each other in
  // index order.
  d->SetRenderState(gpu::RenderState::ZFunc, gpu::CompareFunc::LessEqual);
  d->SetRenderState(gpu::RenderState::CullMode, gpu::Cull::CounterClockwise);
}

MeshDrawStates::~MeshDrawStates() {
  gpu::Device* d = g_Device;
  if (!d) return;
  for (int i = 0; i < 4; ++i) d->SetRenderState(kMeshStates[i], saved_[i]);
}

// Uses the world matrix of the last UpdateWorld. Blending, depth and culling are the caller's to
// set.
void C_SolidCharaLayer::DrawMesh(SolidMeshPage* m, LayerPage* p) {
  gpu::Device* d = g_Device;
  if (!d || !m->vertexBuffer || !m->indexBuffer) return;
  d->SetTransform(gpu::TransformKind::World, m->world);
  d->SetTexture(0, p->texture);
  d->SetStreamSource(m->vertexBuffer, 0, kSolidVertexBytes);
  d->SetIndices(m->indexBuffer);
  d->SetVertexFormat(gpu::Fvf::kNormalColorTex);
  d->DrawIndexedPrimitive(gpu::PrimitiveType::TriangleList, 0, 0, static_cast<uint32_t>(m->vertexCount), 0,
                          static_cast<uint32_t>(m->indexCount / 3));
}

void C_SolidCharaLayer::DrawPages(float) {
  gpu::Device* d = g_Device;
  if (!shown || !d) return;
  using gpu::BlendMode;
  using gpu::RenderState;
  // Meshes are drawn outside the sprite batch: what it holds goes first.
  if (g_Sprite && g_Sprite->InBatch()) g_Sprite->Flush();
  const MeshDrawStates states;
  const uint32_t savedFvf = d->GetVertexFormat();
  const RenderState factorStates[] = {RenderState::SrcBlend, RenderState::DestBlend, RenderState::SrcBlendAlpha,
                                      RenderState::DestBlendAlpha};
  uint32_t savedFactors[4];
  for (int i = 0; i < 4; ++i) savedFactors[i] = d->GetRenderState(factorStates[i]);
  // Colour blends the same way in each pass; only the alpha factors change, and they count only
  // while separate alpha blending is on. Under both pictures, with the old one at 0.4 and the new
  // one at 0.6, the target's alpha goes 0, 0.4, 1.0.
  auto blend = [&](BlendMode srcAlpha, BlendMode destAlpha) {
    d->SetRenderState(RenderState::SrcBlend, BlendMode::SrcAlpha);
    d->SetRenderState(RenderState::DestBlend, BlendMode::InvSrcAlpha);
    d->SetRenderState(RenderState::SrcBlendAlpha, srcAlpha);
    d->SetRenderState(RenderState::DestBlendAlpha, destAlpha);
  };
  SolidMeshPage* f = FrontMesh();
  SolidMeshPage* b = BackMesh();
  const bool frontDrawn = f->vertexBuffer && Front()->Alpha() != 0;
  // With an old picture under the new one, the new one's colour goes down first without
  // touching the target's alpha, the old one over it writes its own alpha, and the new one
  // again on top adds its coverage: the target's alpha then holds both pictures' coverage
  // once, whatever the old picture covered.
  if (!(f->vertexBuffer && !b->vertexBuffer)) {
    if (frontDrawn) {
      blend(BlendMode::Zero, BlendMode::Zero);
      DrawMesh(f, Front());
    }
    if (b->vertexBuffer && Back()->Alpha() != 0) {
      blend(BlendMode::One, BlendMode::Zero);
      // Without clearing, the depths left by the pass before could hide parts of this mesh; the
      // passes must cover each other in drawing order.
      d->Clear(gpu::ClearFlags::ZBuffer, 0, 1.0f, 0);
      DrawMesh(b, Back());
    }
  }
  if (frontDrawn) {
    blend(BlendMode::One, BlendMode::One);
    d->Clear(gpu::ClearFlags::ZBuffer, 0, 1.0f, 0);
    DrawMesh(f, Front());
  }
  d->SetVertexFormat(savedFvf);
  for (int i = 0; i < 4; ++i) d->SetRenderState(factorStates[i], savedFactors[i]);
}

// The caller sets the blend and mesh states. Depth is cleared for each part, so a part drawn later
// covers the earlier ones whatever their depths.
void C_SolidCharaLayer::DrawPartMesh(uint8_t front) {
  gpu::Device* d = g_Device;
  if (shown != 1 || !d) return;
  d->Clear(gpu::ClearFlags::ZBuffer, 0, 1.0f, 0);
  SolidMeshPage* m = front == 1 ? FrontMesh() : BackMesh();
  LayerPage* p = front == 1 ? Front() : Back();
  if (m->vertexBuffer) DrawMesh(m, p);
}
