#include "gfx2d/base_layer.h"

#include <cstring>
#include <utility>

namespace {
int g_layerSerial = 0;  // grows over the whole run
}

C_BaseLayer::C_BaseLayer() : serial(++g_layerSerial), pages{new LayerPage, new LayerPage} {}

C_BaseLayer::~C_BaseLayer() {
  for (int i = 0; i < 2; ++i) {
    ReleaseTexture(i);
    delete pages[pageIndex ^ i];
    pages[pageIndex ^ i] = nullptr;
  }
}

void C_BaseLayer::SwapPages() { std::swap(pages[0], pages[1]); }

void C_BaseLayer::SetPicture(const char* file, const int32_t* sourceRect, int backPage) {
  LayerPage* p = Page(backPage);
  if (file && file[0]) {
    // A page keeps one reference: the picture it showed before goes back first.
    ReleaseTexture(backPage);
    std::strncpy(p->name, file, sizeof p->name - 1);
    p->name[sizeof p->name - 1] = 0;
    p->builtinId = -1;
    TexEntry* e = g_TextureFact ? g_TextureFact->Acquire(file, 1) : nullptr;
    p->texture = e ? e->texture : nullptr;
    p->depthSurface = nullptr;
  }
  p->sizeInfo = g_TextureFact ? g_TextureFact->GetInfo(file) : &p->ownSize;
  const TexSizeInfo& s = *p->sizeInfo;
  if (sourceRect) {
    const float eu = s.uExtent, ev = s.vExtent;
    for (int i = 0; i < 4; ++i) p->imageRect[i] = sourceRect[i];
    p->texelRect[0] = static_cast<int32_t>(sourceRect[0] / eu);
    p->texelRect[1] = static_cast<int32_t>(sourceRect[1] / ev);
    p->texelRect[2] = static_cast<int32_t>(sourceRect[2] / eu);
    p->texelRect[3] = static_cast<int32_t>(sourceRect[3] / ev);
  } else {
    p->imageRect[0] = p->imageRect[1] = 0;
    p->imageRect[2] = s.imageWidth;
    p->imageRect[3] = s.imageHeight;
    p->texelRect[0] = p->texelRect[1] = 0;
    p->texelRect[2] = s.textureWidth;
    p->texelRect[3] = s.textureHeight;
  }
  p->width = static_cast<int16_t>(s.imageWidth);
  p->height = static_cast<int16_t>(s.imageHeight);
  // Stand-in until touch maps exist: no region map is loaded.
  p->fromTextureCache = 1;
}

void C_BaseLayer::ReleaseTexture(int backPage) {
  LayerPage* p = Page(backPage);
  if (p->fromTextureCache) {
    if (p->name[0] && g_TextureFact) g_TextureFact->Release(p->name);
    p->texture = nullptr;
  } else if (p->texture) {
    p->texture->Release();
    p->texture = nullptr;
  }
  if (p->depthSurface) {
    p->depthSurface->Release();
    p->depthSurface = nullptr;
  }
  std::memset(p->name, 0, sizeof p->name);
  p->fromTextureCache = 0;
}
