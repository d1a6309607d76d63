// Drawing into a render target for the length of a scope: render target 0 becomes level 0
// of a texture with a depth surface, and the target, depth surface and viewport that were
// set come back when the scope ends, also on its early ways out.
#pragma once
#include "platform/gpu/device.h"

class C_Sprite;

class TargetSwitch {
 public:
  // Nothing switches (ok() is false) without a device, a texture or its level 0.
  TargetSwitch(gpu::Device* d, gpu::Texture* texture, gpu::Surface* depth);
  // A render-target sprite; one without its own depth surface is refused, since drawing
  // into it would test against another target's depth.
  TargetSwitch(gpu::Device* d, C_Sprite* target);
  ~TargetSwitch();
  TargetSwitch(const TargetSwitch&) = delete;
  TargetSwitch& operator=(const TargetSwitch&) = delete;
  bool ok() const { return ok_; }

 private:
  gpu::Device* d_;
  gpu::Surface* oldTarget_ = nullptr;
  gpu::Surface* oldDepth_ = nullptr;
  gpu::Viewport viewport_{};
  bool ok_ = false;
};
