#include "gfx2d/layer_2d_target.h"

#include <algorithm>
#include <cstring>

#include "core/render_device.h"
#include "core/globals.h"
#include "platform/gpu/vertex_formats.h"
#include "platform/math3d/math3d.h"

C_Sprite* g_Shared2DTarget = nullptr;
uint8_t g_Shared2DTargetCreated = 0;
gpu::VertexBuffer* g_QuadVertexBuffer = nullptr;
gpu::Matrix g_2DView = gpu::Matrix::Identity();
gpu::Matrix g_2DProjectionYUp = gpu::Matrix::Identity();
gpu::Matrix g_2DProjectionYDown = gpu::Matrix::Identity();

namespace {

// What Begin2D took off the device for End2DTarget (one reference each).
gpu::Surface* g_savedTarget = nullptr;
gpu::Surface* g_savedDepth = nullptr;
// Set once the target has been made for the game, so that a device reset, which takes
// render targets away, brings it back; a target never used is never made.
bool g_targetInUse = false;

gpu::Matrix ToGpu(const m3d::Mat4& m) {
  gpu::Matrix out;
  static_assert(sizeof out.m == sizeof m.m);
  std::memcpy(out.m, m.m, sizeof out.m);
  return out;
}

void ReleaseSaved() {
  if (g_savedTarget) g_savedTarget->Release();
  if (g_savedDepth) g_savedDepth->Release();
  g_savedTarget = g_savedDepth = nullptr;
}

}  // namespace

void Create2DTarget() {
  if (g_Shared2DTarget || !g_Device) return;
  g_Shared2DTarget = new C_Sprite();
  g_Shared2DTarget->CreateRenderTarget(static_cast<uint32_t>(g_ScreenWidth), static_cast<uint32_t>(g_ScreenHeight));
  g_Shared2DTargetCreated = 1;
  g_targetInUse = true;
}

bool Restore2DTarget() {
  if (!g_targetInUse) return true;
  Create2DTarget();
  return g_Shared2DTarget && g_Shared2DTarget->texture;
}

void Release2DTarget() {
  // A target that is still redirected holds the device's own surfaces; they go back now,
  // or the reset that follows would be refused.
  if (g_savedTarget && g_Device) {
    g_Device->SetRenderTarget(0, g_savedTarget);
    g_Device->SetDepthStencilSurface(g_savedDepth);
  }
  ReleaseSaved();
  if (!g_Shared2DTarget) return;
  if (g_Shared2DTarget->texture) g_Shared2DTarget->texture->Release();
  if (g_Shared2DTarget->depthSurface) g_Shared2DTarget->depthSurface->Release();
  g_Shared2DTarget->texture = nullptr;
  g_Shared2DTarget->depthSurface = nullptr;
  delete g_Shared2DTarget;
  g_Shared2DTarget = nullptr;
  g_Shared2DTargetCreated = 0;
}

void Release2DTargetOnExit() {
  Release2DTarget();
  g_targetInUse = false;
}

void Begin2D(uint8_t yUp, uint8_t keepTarget) {
  gpu::Device* d = g_Device;
  if (!d) return;
  if (!keepTarget) Create2DTarget();  // the first draw into it makes it
  if (!keepTarget && g_Shared2DTarget && g_Shared2DTarget->texture) {
    // A second Begin2D before End2DTarget keeps the first saved surfaces: those are the
    // device's own, and the target's would otherwise be restored in their place.
    if (!g_savedTarget) {
      d->GetRenderTarget(0, &g_savedTarget);
      d->GetDepthStencilSurface(&g_savedDepth);
    }
    gpu::Surface* level = nullptr;
    if (gpu::Succeeded(g_Shared2DTarget->texture->GetSurfaceLevel(0, &level)) && level) {
      d->SetRenderTarget(0, level);
      level->Release();  // the device holds its own reference while it draws into it
    }
    d->SetDepthStencilSurface(g_Shared2DTarget->depthSurface);
    d->Clear(gpu::ClearFlags::Target | gpu::ClearFlags::ZBuffer | gpu::ClearFlags::Stencil, 0, 1.0f, 0);
  }
  const float w = static_cast<float>(g_ScreenWidth), h = static_cast<float>(g_ScreenHeight);
  g_2DView = ToGpu(m3d::LookAtLH({0, 0, -10}, {0, 0, 0}, {0, 1, 0}));
  g_2DProjectionYUp = ToGpu(m3d::OrthoLH(w, h, 1.0f, 30.0f));
  g_2DProjectionYDown = ToGpu(m3d::OrthoOffCenterLH(-w / 2, w / 2, h / 2, -h / 2, -10.0f, 10.0f));
  // The eye's offset serves the y-up space (depth 1..30 holds z near 0 seen from -10).
  // The y-down space is the screen itself: its depth -10..10 is centred on the layers'
  // z near 0, which the eye's offset would push to 10 and beyond, past the far plane.
  d->SetTransform(gpu::TransformKind::View, yUp ? g_2DView : gpu::Matrix::Identity());
  d->SetTransform(gpu::TransformKind::Projection, yUp ? g_2DProjectionYUp : g_2DProjectionYDown);
  d->SetRenderState(gpu::RenderState::SrcBlend, gpu::BlendMode::SrcAlpha);
  d->SetRenderState(gpu::RenderState::DestBlend, gpu::BlendMode::InvSrcAlpha);
}

void End2DTarget(uint32_t colour) {
  gpu::Device* d = g_Device;
  if (!d) return;
  if (g_savedTarget) {
    d->SetRenderTarget(0, g_savedTarget);
    d->SetDepthStencilSurface(g_savedDepth);
  }
  ReleaseSaved();
  if (!g_Shared2DTarget) return;
  g_Shared2DTarget->colour = colour;
  g_Shared2DTarget->DrawCentered(false, 0.5f);
}

void CreateQuadVertexBuffer() {
  if (g_QuadVertexBuffer || !g_Device) return;
  if (gpu::Failed(g_Device->CreateVertexBuffer(4 * sizeof(gpu::ColorTexVertex), 0, gpu::Pool::Managed,
                                               &g_QuadVertexBuffer)))
    return;
  static const gpu::ColorTexVertex kQuad[4] = {
      {-0.5f, -0.5f, 0.1f, 0xFFFFFFFF, 0, 0},
      {-0.5f, 0.5f, 0.1f, 0xFFFFFFFF, 0, 1},
      {0.5f, -0.5f, 0.1f, 0xFFFFFFFF, 1, 0},
      {0.5f, 0.5f, 0.1f, 0xFFFFFFFF, 1, 1},
  };
  void* p = nullptr;
  if (gpu::Succeeded(g_QuadVertexBuffer->Lock(0, 0, &p, 0)) && p) {
    std::copy(reinterpret_cast<const uint8_t*>(kQuad), reinterpret_cast<const uint8_t*>(kQuad) + sizeof kQuad,
              static_cast<uint8_t*>(p));
    g_QuadVertexBuffer->Unlock();
  }
}

void ReleaseQuadVertexBuffer() {
  if (g_QuadVertexBuffer) g_QuadVertexBuffer->Release();
  g_QuadVertexBuffer = nullptr;
}
