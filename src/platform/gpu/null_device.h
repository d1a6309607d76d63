// The null device: the same interface as the real one with nothing drawn. It keeps every
// state, holds texture and buffer contents in memory (locks and updates work), fills the
// target on Clear so read-back sees the clear colour, keeps the default-pool bookkeeping
// and the simulated loss exactly as the real device, and records each call as one line
// of text so logic tests can check what the engine asked for, e.g.
//   "SetRenderState AlphaRef 250", "SetTexture 0 tex#3", "DrawPrimitiveUP TriangleList 2",
//   "Clear 3 0xff000000 1 0", "Present", "Reset 0x8876086c".
#pragma once
#include <string>
#include <vector>

#include "platform/gpu/device_state.h"

namespace gpu {

class NullDevice;
// The null device behind a Device, or null when it is another kind.
NullDevice* AsNullDevice(Device* device);

class NullDevice : public StatefulDevice {
 public:
  explicit NullDevice(const PresentParams& params);
  ~NullDevice() override;

  const std::vector<std::string>& Calls() const { return calls_; }
  void ClearCalls() { calls_.clear(); }
  // Lines that begin with prefix.
  int CountCalls(const std::string& prefix) const;
  int DrawCount() const { return draws_; }
  int PresentCount() const { return presents_; }
  // The caps the device reports (shader model 2.0 by default), for start-up tests.
  void SetCaps(const DeviceCaps& caps) { caps_ = caps; }

  Result TestCooperativeLevel() override;
  Result Reset(const PresentParams& params) override;
  void SimulateDeviceLoss(int lostAnswers) override;
  int DefaultPoolResourceCount() const override;
  Result GetCaps(DeviceCaps* out) const override;

  Result BeginScene() override;
  Result EndScene() override;
  Result Present() override;
  void SetFramePacing(bool enabled) override;
  Result Clear(uint32_t flags, uint32_t argb, float z, uint32_t stencil) override;

  Result SetRenderState(RenderState state, uint32_t value) override;
  using StatefulDevice::SetRenderState;
  Result SetTextureStageState(uint32_t stage, StageState state, uint32_t value) override;
  using StatefulDevice::SetTextureStageState;
  Result SetSamplerState(uint32_t stage, SamplerState state, uint32_t value) override;
  using StatefulDevice::SetSamplerState;
  Result SetTransform(TransformKind kind, const Matrix& m) override;
  Result SetWorldMatrix(uint32_t index, const Matrix& m) override;
  Result SetLight(uint32_t index, const Light& light) override;
  Result LightEnable(uint32_t index, bool enable) override;
  Result SetMaterial(const Material& m) override;
  Result SetViewport(const Viewport& vp) override;
  Result SetVertexFormat(uint32_t fvf) override;

  Result CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, Format format,
                       Pool pool, Texture** out) override;
  Result CreateDepthStencilSurface(uint32_t width, uint32_t height, Format format, Surface** out) override;
  Result CreateVertexBuffer(uint32_t bytes, uint32_t usage, Pool pool, VertexBuffer** out) override;
  Result CreateIndexBuffer(uint32_t bytes, uint32_t usage, IndexFormat format, Pool pool,
                           IndexBuffer** out) override;
  Result CreateProgram(const std::string& vertexSource, const std::string& fragmentSource, Program** out,
                       std::string* log) override;

  Result SetTexture(uint32_t stage, Texture* texture) override;
  Texture* GetTexture(uint32_t stage) const override;
  Result SetRenderTarget(uint32_t index, Surface* surface) override;
  Result GetRenderTarget(uint32_t index, Surface** out) override;
  Result SetDepthStencilSurface(Surface* surface) override;
  Result GetDepthStencilSurface(Surface** out) override;
  Result GetBackBuffer(Surface** out) override;
  Result SetStreamSource(VertexBuffer* buffer, uint32_t offset, uint32_t stride) override;
  Result SetIndices(IndexBuffer* buffer) override;
  Result SetProgram(Program* program) override;

  Result DrawPrimitive(PrimitiveType type, uint32_t startVertex, uint32_t primitiveCount) override;
  Result DrawIndexedPrimitive(PrimitiveType type, int32_t baseVertex, uint32_t minIndex, uint32_t vertexCount,
                              uint32_t startIndex, uint32_t primitiveCount) override;
  Result DrawPrimitiveUP(PrimitiveType type, uint32_t primitiveCount, const void* vertices,
                         uint32_t stride) override;
  Result DrawIndexedPrimitiveUP(PrimitiveType type, uint32_t minIndex, uint32_t vertexCount,
                                uint32_t primitiveCount, const void* indices, IndexFormat indexFormat,
                                const void* vertices, uint32_t stride) override;

  Result ReadPixels(Surface* surface, const Rect* rect, uint32_t* argb, int32_t pitch) override;
  Result CreateSharedDevice(const PresentParams& params, Device** out) override;

  void Record(std::string line) { calls_.push_back(std::move(line)); }

 protected:
  void TargetSize(uint32_t* width, uint32_t* height) const override;

 private:
  struct Impl;
  Impl* impl_;
  std::vector<std::string> calls_;
  DeviceCaps caps_;
  int draws_ = 0, presents_ = 0;
  bool inScene_ = false;
};

}  // namespace gpu
