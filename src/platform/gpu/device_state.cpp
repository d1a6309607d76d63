/*
 * Keeps the device's fixed-function state in memory and holds the small conversions and helpers
 * that device.h declares. The setters check an index or range where there is one to check, store
 * the value in state_ and return; the getters read the same block, so a refused call leaves the
 * earlier value in force. ResetStates puts the block back to its defaults and ends a simulated
 * loss, which TestCooperativeLevel steps through one answer at a time. It checks nothing itself,
 * so CheckResetAllowed has to be asked first. The Device helpers work through virtual calls and so
 * run on whichever backend implements them.
 */
#include "platform/gpu/device_state.h"

#include <cmath>
#include <cstring>

namespace gpu {

// ---------------------------------------------------------------------------------------
// Shared helpers of device.h

Matrix Multiply(const Matrix& a, const Matrix& b) {
  // The product is built in a local, so the result may be assigned back to a or b. With a moving
  // by x = 5 and b scaling by 2, m[12] becomes 5 * 2 = 10: the scale acts on the move too, because
  // a comes first.
  Matrix r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += a.m[i * 4 + k] * b.m[k * 4 + j];
      r.m[i * 4 + j] = s;
    }
  return r;
}

Color4 ColorFromArgb(uint32_t argb) {
  // Alpha is the top byte of the packed value but the last member of Color4. 0x80FF0000 gives r =
  // 1, g = b = 0 and a = 128 / 255, about 0.502.
  return {((argb >> 16) & 0xFF) / 255.0f, ((argb >> 8) & 0xFF) / 255.0f, (argb & 0xFF) / 255.0f,
          ((argb >> 24) & 0xFF) / 255.0f};
}

uint32_t ArgbFromColor(const Color4& c) {
  auto b = [](float v) -> uint32_t {
    // Written as a negated test so that NaN also ends up as 0; converting NaN to an integer would
    // be undefined.
    if (!(v > 0)) return 0;
    if (v >= 1) return 255;
    // Only values between 0 and 1 get here, so the result fits in a byte and cannot spill into the
    // neighbouring channel. Adding 0.5 rounds to nearest: 0.5 gives 127.5 + 0.5 = 128.
    return static_cast<uint32_t>(v * 255.0f + 0.5f);
  };
  return b(c.a) << 24 | b(c.r) << 16 | b(c.g) << 8 | b(c.b);
}

uint32_t VertexSize(uint32_t fvf) {
  const bool xyz = fvf & Fvf::Xyz, rhw = fvf & Fvf::XyzRhw;
  // Equal flags mean that neither or both position kinds are set, and neither case has a usable
  // layout.
  if (xyz == rhw) return 0;  // exactly one position kind
  uint32_t weights = (fvf & Fvf::WeightMask) >> Fvf::WeightShift;
  uint32_t tex = (fvf & Fvf::TexMask) >> Fvf::TexShift;
  // The bit fields are wider than the ranges allowed: three bits can hold 5..7 weights and two
  // bits can hold 3 coordinate sets.
  if (weights > 4 || tex > 2) return 0;
  // The position is 4 or 3 floats. kScreen comes to 16 + 4 + 8 = 28 bytes, kNormalColorTex to 12 +
  // 12 + 4 + 8 = 36.
  uint32_t size = rhw ? 16 : 12;
  size += weights * 4;
  if (fvf & Fvf::BlendIndices) size += 4;
  if (fvf & Fvf::Normal) size += 12;
  if (fvf & Fvf::Diffuse) size += 4;
  if (fvf & Fvf::Specular) size += 4;
  size += tex * 8;
  return size;
}

uint32_t BytesPerPixel(Format f) {
  switch (f) {
    case Format::A8R8G8B8:
    case Format::X8R8G8B8:
    case Format::R32F:
    case Format::D24S8: return 4;
    case Format::D16: return 2;
    case Format::A8:
    case Format::L8: return 1;
    default: return 0;
  }
}

Result Device::SetRenderStateF(RenderState state, float value) {
  uint32_t bits;
  // Copies the bit pattern. A cast would convert the number instead, storing 1 for 1.0f where the
  // state needs 0x3F800000.
  std::memcpy(&bits, &value, 4);
  return SetRenderState(state, bits);
}

Result Device::SetSamplerStateF(uint32_t stage, SamplerState state, float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, 4);
  return SetSamplerState(stage, state, bits);
}

Result Device::ReadBackBuffer(std::vector<uint32_t>* argb, uint32_t* width, uint32_t* height) {
  Surface* bb = nullptr;
  // This adds a reference, which must be released below whether or not the read succeeds.
  Result r = GetBackBuffer(&bb);
  if (Failed(r)) return r;
  SurfaceDesc d{};
  bb->GetDesc(&d);
  // The width is widened first so that the product is not computed in 32 bits. If the read then
  // fails, the caller is left with a zeroed vector of this size and the failure code.
  argb->assign(static_cast<size_t>(d.width) * d.height, 0);
  r = ReadPixels(bb, nullptr, argb->data(), static_cast<int32_t>(d.width * 4));
  bb->Release();
  if (width) *width = d.width;
  if (height) *height = d.height;
  return r;
}

Result CreateTextureFromArgb(Device* device, uint32_t width, uint32_t height, uint32_t levels,
                             const uint32_t* pixels, int32_t pitch, Texture** out) {
  // Tested before the other arguments so that *out can be nulled early; the caller then finds null
  // there after any later failure.
  if (!out) return kInvalidCall;
  *out = nullptr;
  if (!device || !pixels) return kInvalidCall;
  Texture* t = nullptr;
  // Managed textures survive a device reset, so the caller need not build this one again after it.
  Result r = device->CreateTexture(width, height, levels, 0, Format::A8R8G8B8, Pool::Managed, &t);
  if (Failed(r)) return r;
  r = t->Update(0, nullptr, pixels, pitch);
  if (Failed(r)) {
    // The texture has not been handed out yet, so its one reference is dropped here or it would
    // leak.
    t->Release();
    return r;
  }
  // Only level 0 has been filled so far; the smaller levels are made from it, so this must follow
  // the update.
  t->GenerateMipSubLevels();
  *out = t;
  return kOk;
}

// ---------------------------------------------------------------------------------------
// Defaults

static uint32_t FloatBits(float f) {
  uint32_t b;
  std::memcpy(&b, &f, 4);
  return b;
}

// The inverse of SetRenderStateF, for states such as FogStart that hold float bits.
float DeviceStateBlock::RF(RenderState s) const {
  float f;
  uint32_t b = R(s);
  std::memcpy(&f, &b, 4);
  return f;
}

void DeviceStateBlock::Reset(bool zEnable, uint32_t width, uint32_t height) {
  auto set = [this](RenderState s, uint32_t v) { render[static_cast<size_t>(s)] = v; };
  // Zero is the default of every state not set below, such as AlphaBlendEnable, FogVertexMode and
  // VertexBlend. A new state with another default needs its own line, above all one whose enum
  // starts at 1, where 0 is not a named value.
  render.fill(0);
  set(RenderState::ZEnable, zEnable ? 1 : 0);
  set(RenderState::ZWriteEnable, 1);
  set(RenderState::ZFunc, static_cast<uint32_t>(CompareFunc::LessEqual));
  set(RenderState::AlphaFunc, static_cast<uint32_t>(CompareFunc::Always));
  set(RenderState::SrcBlend, static_cast<uint32_t>(BlendMode::One));
  set(RenderState::DestBlend, static_cast<uint32_t>(BlendMode::Zero));
  set(RenderState::BlendOp, static_cast<uint32_t>(BlendOperation::Add));
  set(RenderState::SrcBlendAlpha, static_cast<uint32_t>(BlendMode::One));
  set(RenderState::DestBlendAlpha, static_cast<uint32_t>(BlendMode::Zero));
  set(RenderState::BlendOpAlpha, static_cast<uint32_t>(BlendOperation::Add));
  set(RenderState::BlendFactor, 0xFFFFFFFF);
  set(RenderState::ColorWriteEnable, 0xF);
  set(RenderState::CullMode, static_cast<uint32_t>(Cull::CounterClockwise));
  set(RenderState::FillMode, static_cast<uint32_t>(Fill::Solid));
  set(RenderState::ShadeMode, static_cast<uint32_t>(Shade::Gouraud));
  set(RenderState::Lighting, 1);
  set(RenderState::ColorVertex, 1);
  set(RenderState::LocalViewer, 1);
  set(RenderState::DiffuseMaterialSource, static_cast<uint32_t>(MaterialSource::Color1));
  set(RenderState::SpecularMaterialSource, static_cast<uint32_t>(MaterialSource::Color2));
  set(RenderState::AmbientMaterialSource, static_cast<uint32_t>(MaterialSource::Material));
  set(RenderState::EmissiveMaterialSource, static_cast<uint32_t>(MaterialSource::Material));
  set(RenderState::FogStart, FloatBits(0.0f));
  set(RenderState::FogEnd, FloatBits(1.0f));
  set(RenderState::FogDensity, FloatBits(1.0f));
  set(RenderState::TextureFactor, 0xFFFFFFFF);
  set(RenderState::StencilFunc, static_cast<uint32_t>(CompareFunc::Always));
  set(RenderState::StencilMask, 0xFFFFFFFF);
  set(RenderState::StencilWriteMask, 0xFFFFFFFF);
  set(RenderState::StencilFail, static_cast<uint32_t>(StencilOperation::Keep));
  set(RenderState::StencilZFail, static_cast<uint32_t>(StencilOperation::Keep));
  set(RenderState::StencilPass, static_cast<uint32_t>(StencilOperation::Keep));

  // Stage 0 multiplies the texture's colour with the current colour but takes alpha from the
  // texture alone; later stages are off. Each stage reads the coordinate set of its own number.
  for (int i = 0; i < kMaxTextureStages; ++i) {
    auto& st = stage[i];
    st[static_cast<size_t>(StageState::ColorOp)] =
        static_cast<uint32_t>(i == 0 ? TextureOp::Modulate : TextureOp::Disable);
    st[static_cast<size_t>(StageState::ColorArg1)] = TextureArg::Texture;
    st[static_cast<size_t>(StageState::ColorArg2)] = TextureArg::Current;
    st[static_cast<size_t>(StageState::AlphaOp)] =
        static_cast<uint32_t>(i == 0 ? TextureOp::SelectArg1 : TextureOp::Disable);
    st[static_cast<size_t>(StageState::AlphaArg1)] = TextureArg::Texture;
    st[static_cast<size_t>(StageState::AlphaArg2)] = TextureArg::Current;
    st[static_cast<size_t>(StageState::TexCoordIndex)] = static_cast<uint32_t>(i);
    st[static_cast<size_t>(StageState::TextureTransformFlags)] =
        static_cast<uint32_t>(TextureTransform::Disable);
  }
  for (auto& s : sampler) {
    s[static_cast<size_t>(SamplerState::AddressU)] = static_cast<uint32_t>(TextureAddress::Wrap);
    s[static_cast<size_t>(SamplerState::AddressV)] = static_cast<uint32_t>(TextureAddress::Wrap);
    s[static_cast<size_t>(SamplerState::MagFilter)] = static_cast<uint32_t>(TextureFilter::Point);
    s[static_cast<size_t>(SamplerState::MinFilter)] = static_cast<uint32_t>(TextureFilter::Point);
    s[static_cast<size_t>(SamplerState::MipFilter)] = static_cast<uint32_t>(TextureFilter::None);
    s[static_cast<size_t>(SamplerState::BorderColor)] = 0;
    s[static_cast<size_t>(SamplerState::MipMapLodBias)] = 0;  // the bits of 0.0f
  }
  transform.fill(Matrix::Identity());
  world.fill(Matrix::Identity());
  lights.fill(Light{});
  lightOn.fill(false);
  material = Material{};
  viewport = {0, 0, width, height, 0.0f, 1.0f};
  scissor = {0, 0, static_cast<int32_t>(width), static_cast<int32_t>(height)};
  // No layout has been chosen yet: VertexSize gives 0 for this value.
  fvf = 0;
}

// ---------------------------------------------------------------------------------------
// StatefulDevice

Result StatefulDevice::TestCooperativeLevel() {
  switch (loss_) {
    case SimulatedLoss::None: return kOk;
    case SimulatedLoss::Lost:
      // The count drops before the state changes, yet this call still answers lost. With
      // lostAnswers 2, two calls return kDeviceLost and the third kDeviceNotReset, which then
      // repeats until ResetStates.
      if (--lostAnswersLeft_ <= 0) loss_ = SimulatedLoss::NotReset;
      return kDeviceLost;
    case SimulatedLoss::NotReset: return kDeviceNotReset;
  }
  return kOk;
}

void StatefulDevice::SimulateDeviceLoss(int lostAnswers) {
  if (lostAnswers <= 0) {
    // Zero or less skips the lost phase, so the next test already answers kDeviceNotReset.
    loss_ = SimulatedLoss::NotReset;
  } else {
    loss_ = SimulatedLoss::Lost;
    lostAnswersLeft_ = lostAnswers;
  }
}

Result StatefulDevice::CheckResetAllowed() const {
  // Only the waiting phase is refused here. A device ready for reset and one that was never lost
  // both go on to the resource count.
  if (loss_ == SimulatedLoss::Lost) return kDeviceLost;
  if (DefaultPoolResourceCount() > 0) return kInvalidCall;
  return kOk;
}

void StatefulDevice::ResetStates(const PresentParams& params) {
  params_ = params;
  // The size is used as passed for the viewport and scissor, so a back buffer size of 0 has to be
  // resolved before this call. Callers must set their own states, lights and matrices again
  // afterwards.
  state_.Reset(params.autoDepthStencil, params.backBufferWidth, params.backBufferHeight);
  loss_ = SimulatedLoss::None;
}

Result StatefulDevice::SetRenderState(RenderState state, uint32_t value) {
  // The state is an array index, so Count and anything above it is refused. The value itself is
  // stored unchecked.
  if (static_cast<uint32_t>(state) >= static_cast<uint32_t>(RenderState::Count)) return kInvalidCall;
  state_.render[static_cast<size_t>(state)] = value;
  return kOk;
}

uint32_t StatefulDevice::GetRenderState(RenderState state) const {
  // A caller cannot tell this 0 from a state that really holds 0.
  if (static_cast<uint32_t>(state) >= static_cast<uint32_t>(RenderState::Count)) return 0;
  return state_.R(state);
}

Result StatefulDevice::SetTextureStageState(uint32_t stage, StageState state, uint32_t value) {
  if (stage >= kMaxTextureStages || static_cast<uint32_t>(state) >= static_cast<uint32_t>(StageState::Count))
    return kInvalidCall;
  state_.stage[stage][static_cast<size_t>(state)] = value;
  return kOk;
}

uint32_t StatefulDevice::GetTextureStageState(uint32_t stage, StageState state) const {
  if (stage >= kMaxTextureStages || static_cast<uint32_t>(state) >= static_cast<uint32_t>(StageState::Count))
    return 0;
  return state_.S(static_cast<int>(stage), state);
}

Result StatefulDevice::SetSamplerState(uint32_t stage, SamplerState state, uint32_t value) {
  // Samplers have a limit of their own, separate from kMaxTextureStages.
  if (stage >= kMaxSamplers || static_cast<uint32_t>(state) >= static_cast<uint32_t>(SamplerState::Count))
    return kInvalidCall;
  state_.sampler[stage][static_cast<size_t>(state)] = value;
  return kOk;
}

uint32_t StatefulDevice::GetSamplerState(uint32_t stage, SamplerState state) const {
  if (stage >= kMaxSamplers || static_cast<uint32_t>(state) >= static_cast<uint32_t>(SamplerState::Count))
    return 0;
  return state_.Smp(static_cast<int>(stage), state);
}

Result StatefulDevice::SetTransform(TransformKind kind, const Matrix& m) {
  if (static_cast<uint32_t>(kind) >= static_cast<uint32_t>(TransformKind::Count)) return kInvalidCall;
  state_.transform[static_cast<size_t>(kind)] = m;
  return kOk;
}

Result StatefulDevice::SetWorldMatrix(uint32_t index, const Matrix& m) {
  if (index >= kMaxWorldMatrices) return kInvalidCall;
  // Matrix 0 is kept in the World transform's slot, so SetTransform and SetWorldMatrix(0) change
  // the same matrix and the last call wins.
  if (index == 0) state_.transform[static_cast<size_t>(TransformKind::World)] = m;
  else state_.world[index] = m;
  return kOk;
}

Result StatefulDevice::GetWorldMatrix(uint32_t index, Matrix* out) const {
  if (!out || index >= kMaxWorldMatrices) return kInvalidCall;
  *out = state_.W(index);
  return kOk;
}

Result StatefulDevice::GetTransform(TransformKind kind, Matrix* out) const {
  if (!out || static_cast<uint32_t>(kind) >= static_cast<uint32_t>(TransformKind::Count)) return kInvalidCall;
  *out = state_.T(kind);
  return kOk;
}

Result StatefulDevice::SetLight(uint32_t index, const Light& light) {
  if (index >= kMaxLights) return kInvalidCall;
  state_.lights[index] = light;
  return kOk;
}

Result StatefulDevice::GetLight(uint32_t index, Light* out) const {
  if (index >= kMaxLights || !out) return kInvalidCall;
  *out = state_.lights[index];
  return kOk;
}

Result StatefulDevice::LightEnable(uint32_t index, bool enable) {
  if (index >= kMaxLights) return kInvalidCall;
  // The switch is separate from the light's values: a light enabled before SetLight has the
  // defaults of Light, and disabling one keeps its values.
  state_.lightOn[index] = enable;
  return kOk;
}

bool StatefulDevice::IsLightEnabled(uint32_t index) const {
  // The range test must come first, as it guards the array access.
  return index < kMaxLights && state_.lightOn[index];
}

Result StatefulDevice::SetMaterial(const Material& m) {
  state_.material = m;
  return kOk;
}

Result StatefulDevice::GetMaterial(Material* out) const {
  if (!out) return kInvalidCall;
  *out = state_.material;
  return kOk;
}

Result StatefulDevice::SetViewport(const Viewport& vp) {
  // The sums below are made in 64 bits because x = 0xFFFFFFFF with width 2 would wrap to 1 and
  // pass. On a target 640 wide, x = 600 accepts width 40 and refuses 41. The depth test is negated
  // so that NaN is refused as well.
  uint32_t w = 0, h = 0;
  TargetSize(&w, &h);
  // A viewport reaching outside its target is refused, as the engine's device did.
  if (vp.width == 0 || vp.height == 0 || static_cast<uint64_t>(vp.x) + vp.width > w ||
      static_cast<uint64_t>(vp.y) + vp.height > h || !(vp.minZ >= 0 && vp.maxZ <= 1 && vp.minZ <= vp.maxZ))
    return kInvalidCall;
  state_.viewport = vp;
  return kOk;
}

Result StatefulDevice::GetViewport(Viewport* out) const {
  if (!out) return kInvalidCall;
  *out = state_.viewport;
  return kOk;
}

Result StatefulDevice::SetScissorRect(const Rect& r) {
  // Unlike the viewport, the rectangle is not compared with the target's size.
  state_.scissor = r;
  return kOk;
}

Result StatefulDevice::SetVertexFormat(uint32_t fvf) {
  // A size of 0 doubles as the validity test, so a format without a position, such as Diffuse |
  // Tex1, is refused.
  if (VertexSize(fvf) == 0) return kInvalidCall;
  state_.fvf = fvf;
  return kOk;
}

}  // namespace gpu
