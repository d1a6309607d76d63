/*
 * Saves the device's target state, switches it, and restores it on destruction; ok_ records
 * whether there is anything to undo.
 */
#include "gfx2d/target_switch.h"

#include "gfx2d/sprite.h"

TargetSwitch::TargetSwitch(gpu::Device* d, gpu::Texture* texture, gpu::Surface* depth) : d_(d) {
  if (!d_ || !texture) return;
  gpu::Surface* level = nullptr;
  if (gpu::Failed(texture->GetSurfaceLevel(0, &level)) || !level) return;
  d_->GetViewport(&viewport_);
  d_->GetRenderTarget(0, &oldTarget_);
  d_->GetDepthStencilSurface(&oldDepth_);
  d_->SetRenderTarget(0, level);
  d_->SetDepthStencilSurface(depth);
  level->Release();  // the device holds it while it is the target
  ok_ = true;
}

// A sprite without a depth surface is passed on as a null device, which leaves ok_ false.
TargetSwitch::TargetSwitch(gpu::Device* d, C_Sprite* target)
    : TargetSwitch(target && target->depthSurface ? d : nullptr, target ? target->texture : nullptr,
                   target ? target->depthSurface : nullptr) {}

TargetSwitch::~TargetSwitch() {
  if (!ok_) return;
  d_->SetRenderTarget(0, oldTarget_);
  d_->SetDepthStencilSurface(oldDepth_);
  // Set after the target, so that it overrides any viewport the target change brings.
  d_->SetViewport(viewport_);
  if (oldTarget_) oldTarget_->Release();
  if (oldDepth_) oldDepth_->Release();
}
