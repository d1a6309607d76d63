#include "gfx2d/base_chara_layer.h"

#include <cmath>

#include "app/globals.h"

void C_BaseCharaLayer::DrawPages(float z) {
  if (!shown || !g_Sprite) return;
  for (int back = 1; back >= 0; --back) {
    LayerPage* p = Page(back);
    if (!p->enabled || (p->colour >> 24) == 0 || !p->texture) continue;
    const TexSizeInfo& s = p->Size();
    // rotation, then scaling, then translation (row vectors)
    const float c = std::cos(p->rotation), sn = std::sin(p->rotation);
    const float sx = s.uExtent * p->scaleX, sy = s.vExtent * p->scaleY;
    gpu::Matrix m = gpu::Matrix::Identity();
    m(0, 0) = c * sx;
    m(0, 1) = sn * sy;
    m(1, 0) = -sn * sx;
    m(1, 1) = c * sy;
    m(3, 0) = static_cast<float>(g_ScreenWidth / 2) + p->x;
    m(3, 1) = static_cast<float>(g_ScreenHeight / 2) + p->y;
    m(3, 2) = z;
    g_Sprite->SetTransform(m);
    gpu::Rect src{p->texelRect[0], p->texelRect[1], p->texelRect[2], p->texelRect[3]};
    gpu::Vec3 centre{s.textureWidth / 2.0f, s.textureHeight / 2.0f, 0};
    uint32_t colour = back ? (p->colour | 0xFF000000u) : p->colour;
    g_Sprite->Draw(p->texture, &src, &centre, nullptr, colour);
  }
}
