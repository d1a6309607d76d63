/*
 * Turns picture draws into screen-space triangles and sends them to the device in runs that share
 * a texture. Begin saves and replaces the device states, Draw appends six vertices per quad to
 * vertices_, Flush submits them with batchTexture_, and End flushes, then puts the states back.
 * Corners are transformed on the CPU when Draw is called, so a later change of transform_ does not
 * move quads already queued. begun_ guards the order of calls: outside a batch, Draw, Flush and
 * End return kInvalidCall.
 */
#include "platform/sprite/sprite.h"

namespace gpu {

// An open batch is closed here, which still draws and sets states, so the device must outlive the
// batch.
Sprite::~Sprite() {
  if (begun_) End();
}

void Sprite::SetStates() {
  Device* d = device_;
  const bool blend = (flags_ & SpriteFlags::AlphaBlend) != 0;
  // With blending, a source alpha of 0.25 gives a quarter of the picture plus three quarters of
  // the target. The alpha tested is texel times diffuse, so a colour with zero alpha drops the
  // whole quad.
  const std::pair<RenderState, uint32_t> render[] = {
      {RenderState::AlphaBlendEnable, blend ? 1u : 0u},
      {RenderState::SrcBlend, static_cast<uint32_t>(BlendMode::SrcAlpha)},
      {RenderState::DestBlend, static_cast<uint32_t>(BlendMode::InvSrcAlpha)},
      {RenderState::BlendOp, static_cast<uint32_t>(BlendOperation::Add)},
      {RenderState::SeparateAlphaBlendEnable, 0u},
      // Without blending every texel is drawn, as opaque pictures expect.
      {RenderState::AlphaTestEnable, blend ? 1u : 0u},
      {RenderState::AlphaFunc, static_cast<uint32_t>(CompareFunc::Greater)},
      {RenderState::AlphaRef, 0u},
      {RenderState::CullMode, static_cast<uint32_t>(Cull::None)},
      {RenderState::FillMode, static_cast<uint32_t>(Fill::Solid)},
      {RenderState::ShadeMode, static_cast<uint32_t>(Shade::Gouraud)},
      {RenderState::Lighting, 0u},
      {RenderState::FogEnable, 0u},
      {RenderState::RangeFogEnable, 0u},
      {RenderState::SpecularEnable, 0u},
      {RenderState::StencilEnable, 0u},
      {RenderState::ColorWriteEnable, 0xFu},
      {RenderState::DiffuseMaterialSource, static_cast<uint32_t>(MaterialSource::Color1)},
  };
  const std::pair<StageState, uint32_t> stage0[] = {
      {StageState::ColorOp, static_cast<uint32_t>(TextureOp::Modulate)},
      {StageState::ColorArg1, TextureArg::Texture},
      {StageState::ColorArg2, TextureArg::Diffuse},
      {StageState::AlphaOp, static_cast<uint32_t>(TextureOp::Modulate)},
      {StageState::AlphaArg1, TextureArg::Texture},
      {StageState::AlphaArg2, TextureArg::Diffuse},
      {StageState::TexCoordIndex, 0u},
      {StageState::TextureTransformFlags, static_cast<uint32_t>(TextureTransform::Disable)},
  };
  // Disabling stage 1 ends the texture cascade, so a second texture left bound by 3D code has no
  // effect.
  const std::pair<StageState, uint32_t> stage1[] = {
      {StageState::ColorOp, static_cast<uint32_t>(TextureOp::Disable)},
      {StageState::AlphaOp, static_cast<uint32_t>(TextureOp::Disable)},
  };
  // Clamping keeps linear filtering at a picture's border from blending in texels of the opposite
  // edge.
  const std::pair<SamplerState, uint32_t> sampler0[] = {
      {SamplerState::AddressU, static_cast<uint32_t>(TextureAddress::Clamp)},
      {SamplerState::AddressV, static_cast<uint32_t>(TextureAddress::Clamp)},
      {SamplerState::MagFilter, static_cast<uint32_t>(TextureFilter::Linear)},
      {SamplerState::MinFilter, static_cast<uint32_t>(TextureFilter::Linear)},
      {SamplerState::MipFilter, static_cast<uint32_t>(TextureFilter::Linear)},
  };
  const bool save = (flags_ & SpriteFlags::DontSaveState) == 0;
  saved_ = Saved{};
  if (save) {
    saved_.fvf = d->GetVertexFormat();
    // The bound texture may have no owner left but the binding itself (a picture given
    // back after its last draw): the batch's own draws unbind it, so the batch holds a
    // reference until it puts the texture back.
    saved_.texture = d->GetTexture(0);
    if (saved_.texture) saved_.texture->AddRef();
    d->GetTransform(TransformKind::World, &saved_.world);
    d->GetTransform(TransformKind::View, &saved_.view);
    d->GetTransform(TransformKind::Projection, &saved_.projection);
  }
  // Each old value is read just before it is overwritten. List a state only once per table: a
  // second entry would save the batch's own value, and RestoreStates, replaying in order, would
  // leave that one set.
  for (auto [s, v] : render) {
    if (save) saved_.render.push_back({s, d->GetRenderState(s)});
    d->SetRenderState(s, v);
  }
  for (auto [s, v] : stage0) {
    if (save) saved_.stage0.push_back({s, d->GetTextureStageState(0, s)});
    d->SetTextureStageState(0, s, v);
  }
  for (auto [s, v] : stage1) {
    if (save) saved_.stage1.push_back({s, d->GetTextureStageState(1, s)});
    d->SetTextureStageState(1, s, v);
  }
  for (auto [s, v] : sampler0) {
    if (save) saved_.sampler0.push_back({s, d->GetSamplerState(0, s)});
    d->SetSamplerState(0, s, v);
  }
  // The projection comes from the viewport as it is at Begin; a viewport changed during the batch
  // is not followed until the next Begin.
  Viewport vp{};
  d->GetViewport(&vp);
  d->SetTransform(TransformKind::World, Matrix::Identity());
  d->SetTransform(TransformKind::View, Matrix::Identity());
  d->SetTransform(TransformKind::Projection, ScreenProjection(vp));
  d->SetVertexFormat(Fvf::kScreen);
}

Matrix Sprite::ScreenProjection(const Viewport& vp) {
  // An empty viewport counts as one pixel, which avoids dividing by zero.
  const float w = vp.width ? static_cast<float>(vp.width) : 1.0f;
  const float h = vp.height ? static_cast<float>(vp.height) : 1.0f;
  Matrix m = Matrix::Identity();
  // x' = 2 (x - vp.x) / w - 1, y' = 1 - 2 (y - vp.y) / h: the viewport transform takes
  // these back to x and y exactly.
  m(0, 0) = 2.0f / w;
  m(1, 1) = -2.0f / h;
  // For a viewport at x = 100, 200 wide, the scale is 0.01 and this offset is -2, so x = 100 lands
  // on -1 and x = 300 on 1.
  m(3, 0) = -1.0f - 2.0f * static_cast<float>(vp.x) / w;
  m(3, 1) = 1.0f + 2.0f * static_cast<float>(vp.y) / h;
  return m;
}

void Sprite::RestoreStates() {
  // flags_ still holds what Begin was given, so this matches the choice made in SetStates; without
  // a save, saved_ holds only defaults that must not reach the device.
  if (flags_ & SpriteFlags::DontSaveState) return;
  Device* d = device_;
  for (auto [s, v] : saved_.render) d->SetRenderState(s, v);
  for (auto [s, v] : saved_.stage0) d->SetTextureStageState(0, s, v);
  for (auto [s, v] : saved_.stage1) d->SetTextureStageState(1, s, v);
  for (auto [s, v] : saved_.sampler0) d->SetSamplerState(0, s, v);
  d->SetTransform(TransformKind::World, saved_.world);
  d->SetTransform(TransformKind::View, saved_.view);
  d->SetTransform(TransformKind::Projection, saved_.projection);
  d->SetVertexFormat(saved_.fvf);
  // Bind first, release second: the batch's reference may be the last one until the binding holds
  // the texture again.
  d->SetTexture(0, saved_.texture);
  if (saved_.texture) saved_.texture->Release();
  saved_.texture = nullptr;
}

Result Sprite::Begin(uint32_t flags) {
  if (begun_ || !device_) return kInvalidCall;
  // SetStates reads flags_, so it has to be stored before that call.
  flags_ = flags;
  begun_ = true;
  batchTexture_ = nullptr;
  vertices_.clear();
  SetStates();
  return kOk;
}

Result Sprite::Flush() {
  if (!begun_) return kInvalidCall;
  if (vertices_.empty()) return kOk;
  // 2D code may have drawn its own quads since the run began; ours are pre-transformed.
  device_->SetVertexFormat(Fvf::kScreen);
  device_->SetTexture(0, batchTexture_);
  Result r = device_->DrawPrimitiveUP(PrimitiveType::TriangleList,
                                      static_cast<uint32_t>(vertices_.size() / 3), vertices_.data(),
                                      sizeof(ScreenVertex));
  // The queue is emptied even when the draw failed, so a failed run is reported once and not tried
  // again.
  vertices_.clear();
  return r;
}

Result Sprite::End() {
  if (!begun_) return kInvalidCall;
  // Flush needs the batch's states and begun_ still true, so it comes before both are undone. Its
  // failure is returned, but the states are restored all the same.
  Result r = Flush();
  RestoreStates();
  begun_ = false;
  batchTexture_ = nullptr;
  return r;
}

Result Sprite::Draw(Texture* texture, const Rect* source, const Vec3* centre, const Vec3* position,
                    uint32_t colour) {
  if (!begun_) return kInvalidCall;
  if (!texture) return kInvalidArg;
  SurfaceDesc desc{};
  // The texture coordinates below divide by these sizes, so a level without width or height is
  // refused.
  if (Failed(texture->GetLevelDesc(0, &desc)) || desc.width == 0 || desc.height == 0) return kInvalidArg;
  Rect src = source ? *source : Rect{0, 0, static_cast<int32_t>(desc.width), static_cast<int32_t>(desc.height)};
  // Queued quads belong to the old texture and must go out before batchTexture_ changes. If that
  // draw fails, the new quad is not queued. No reference is taken here, so the caller keeps the
  // texture alive until its quads are flushed.
  if (texture != batchTexture_) {
    Result r = Flush();
    if (Failed(r)) return r;
    batchTexture_ = texture;
  }
  const float cx = centre ? centre->x : 0.0f, cy = centre ? centre->y : 0.0f, cz = centre ? centre->z : 0.0f;
  const float px = position ? position->x : 0.0f, py = position ? position->y : 0.0f,
              pz = position ? position->z : 0.0f;
  const float w = static_cast<float>(src.right - src.left), h = static_cast<float>(src.bottom - src.top);
  // Right and bottom are exclusive edges: columns 64 to 128 of a texture 256 wide give u from 0.25
  // to 0.5 and a quad 64 wide.
  const float u0 = src.left / static_cast<float>(desc.width), u1 = src.right / static_cast<float>(desc.width);
  const float v0 = src.top / static_cast<float>(desc.height), v1 = src.bottom / static_cast<float>(desc.height);
  auto corner = [&](float x, float y, float u, float v) {
    // Centre and position apply before the transform, so a rotation in it turns about its own
    // origin, not about centre. With centre 32, position 100 and an identity transform, a picture
    // 64 wide spans x 68 to 132.
    const float lx = x - cx + px, ly = y - cy + py, lz = pz - cz;
    const Matrix& m = transform_;
    ScreenVertex out;
    // No half-pixel shift here: callers that want texel-exact pictures subtract it in
    // their transform, as the layer code does.
    out.x = lx * m(0, 0) + ly * m(1, 0) + lz * m(2, 0) + m(3, 0);
    out.y = lx * m(0, 1) + ly * m(1, 1) + lz * m(2, 1) + m(3, 1);
    out.z = lx * m(0, 2) + ly * m(1, 2) + lz * m(2, 2) + m(3, 2);
    out.rhw = 1.0f;
    out.diffuse = colour;
    out.u = u;
    out.v = v;
    return out;
  };
  ScreenVertex a = corner(0, 0, u0, v0), b = corner(w, 0, u1, v0), c = corner(0, h, u0, v1),
               e = corner(w, h, u1, v1);
  // Two triangles share the diagonal from top right to bottom left. PendingQuads relies on exactly
  // six vertices per quad.
  vertices_.insert(vertices_.end(), {a, b, c, c, b, e});
  return kOk;
}

void Sprite::OnLostDevice() {
  // The result is dropped; what matters is that the batch is closed, so Begin is accepted again
  // after the reset.
  if (begun_) End();
}

}  // namespace gpu
