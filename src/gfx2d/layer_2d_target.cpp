#include "gfx2d/layer_2d_target.h"

#include "app/device.h"
#include "app/globals.h"
#include "platform/gpu/vertex_formats.h"

#include <algorithm>

C_Sprite* g_Shared2DTarget = nullptr;
uint8_t g_Shared2DTargetCreated = 0;
gpu::VertexBuffer* g_QuadVertexBuffer = nullptr;

void Create2DTarget() {
  if (g_Shared2DTarget || !g_Device) return;
  g_Shared2DTarget = new C_Sprite();
  g_Shared2DTarget->CreateRenderTarget(static_cast<uint32_t>(g_ScreenWidth), static_cast<uint32_t>(g_ScreenHeight));
  g_Shared2DTargetCreated = 1;
}

void Release2DTarget() {
  if (!g_Shared2DTarget) return;
  if (g_Shared2DTarget->texture) g_Shared2DTarget->texture->Release();
  if (g_Shared2DTarget->depthSurface) g_Shared2DTarget->depthSurface->Release();
  g_Shared2DTarget->texture = nullptr;
  g_Shared2DTarget->depthSurface = nullptr;
  delete g_Shared2DTarget;
  g_Shared2DTarget = nullptr;
  g_Shared2DTargetCreated = 0;
}

void Release2DTargetOnExit() { Release2DTarget(); }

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
