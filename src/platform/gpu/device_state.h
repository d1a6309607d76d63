// The state every backend keeps the same way: render, stage and sampler states with the
// defaults a freshly created fixed-function device has, transforms, lights, material,
// viewport, bindings, and the simulated loss. Backends read it when they draw.
#pragma once
#include <array>

#include "platform/gpu/device.h"

namespace gpu {

constexpr int kMaxLights = 8;
constexpr int kMaxSamplers = 8;

struct DeviceStateBlock {
  std::array<uint32_t, static_cast<size_t>(RenderState::Count)> render{};
  std::array<std::array<uint32_t, static_cast<size_t>(StageState::Count)>, kMaxTextureStages> stage{};
  std::array<std::array<uint32_t, static_cast<size_t>(SamplerState::Count)>, kMaxSamplers> sampler{};
  std::array<Matrix, static_cast<size_t>(TransformKind::Count)> transform{};
  // World matrices 1.. of vertex blending; matrix 0 is transform[World].
  std::array<Matrix, kMaxWorldMatrices> world{};
  std::array<Light, kMaxLights> lights{};
  std::array<bool, kMaxLights> lightOn{};
  Material material{};
  Viewport viewport{};
  Rect scissor{};
  uint32_t fvf = 0;

  // Defaults; zEnable follows whether an automatic depth surface exists.
  void Reset(bool zEnable, uint32_t width, uint32_t height);
  uint32_t R(RenderState s) const { return render[static_cast<size_t>(s)]; }
  float RF(RenderState s) const;
  uint32_t S(int stageIndex, StageState s) const { return stage[stageIndex][static_cast<size_t>(s)]; }
  uint32_t Smp(int unit, SamplerState s) const { return sampler[unit][static_cast<size_t>(s)]; }
  const Matrix& T(TransformKind k) const { return transform[static_cast<size_t>(k)]; }
  const Matrix& W(uint32_t i) const { return i == 0 ? T(TransformKind::World) : world[i]; }
};

// Implements the state half of Device; the backends derive from it.
class StatefulDevice : public Device {
 public:
  Result TestCooperativeLevel() override;
  void SimulateDeviceLoss(int lostAnswers) override;
  SimulatedLoss GetSimulatedLoss() const override { return loss_; }
  const PresentParams& GetPresentParams() const override { return params_; }

  Result SetRenderState(RenderState state, uint32_t value) override;
  uint32_t GetRenderState(RenderState state) const override;
  using Device::SetRenderState;
  Result SetTextureStageState(uint32_t stage, StageState state, uint32_t value) override;
  uint32_t GetTextureStageState(uint32_t stage, StageState state) const override;
  using Device::SetTextureStageState;
  Result SetSamplerState(uint32_t stage, SamplerState state, uint32_t value) override;
  uint32_t GetSamplerState(uint32_t stage, SamplerState state) const override;
  using Device::SetSamplerState;
  Result SetTransform(TransformKind kind, const Matrix& m) override;
  Result GetTransform(TransformKind kind, Matrix* out) const override;
  Result SetWorldMatrix(uint32_t index, const Matrix& m) override;
  Result GetWorldMatrix(uint32_t index, Matrix* out) const override;
  Result SetLight(uint32_t index, const Light& light) override;
  Result GetLight(uint32_t index, Light* out) const override;
  Result LightEnable(uint32_t index, bool enable) override;
  bool IsLightEnabled(uint32_t index) const override;
  Result SetMaterial(const Material& m) override;
  Result GetMaterial(Material* out) const override;
  Result SetViewport(const Viewport& vp) override;
  Result GetViewport(Viewport* out) const override;
  Result SetScissorRect(const Rect& r) override;
  Result SetVertexFormat(uint32_t fvf) override;
  uint32_t GetVertexFormat() const override { return state_.fvf; }

 protected:
  // Size of the current render target, which bounds the viewport.
  virtual void TargetSize(uint32_t* width, uint32_t* height) const = 0;
  bool Lost() const { return loss_ == SimulatedLoss::Lost; }
  // Reset's shared checks: kOk when the reset may go ahead.
  Result CheckResetAllowed() const;
  // Called by a successful Reset: the states return to their defaults, loss ends.
  void ResetStates(const PresentParams& params);

  PresentParams params_;
  DeviceStateBlock state_;
  SimulatedLoss loss_ = SimulatedLoss::None;
  int lostAnswersLeft_ = 0;
};

}  // namespace gpu
