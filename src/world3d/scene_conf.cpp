#include "world3d/scene_conf.h"

#include <cmath>

#include "core/render_device.h"

C_SceneConf g_SceneConf;
// The one lighting state is what the 2D draw puts back; registered right after it is
// built (in this file's order), before main runs.
static const bool kSceneConfRegistered = (SetSceneLight(&g_SceneConf), true);

gpu::Vec3 DefaultLightDirection() {
  const float x = 1.0f, y = -0.8f, z = 0.8f;
  const float len = std::sqrt(x * x + y * y + z * z);
  return {x / len, y / len, z / len};
}

namespace {

void MakeDefaultLight(gpu::Light* l) {
  l->type = gpu::LightType::Directional;
  l->diffuse.r = l->diffuse.g = l->diffuse.b = 1.0f;
  l->specular.r = l->specular.g = l->specular.b = 1.0f;
  l->direction = DefaultLightDirection();
  l->range = 1000.0f;
}

void ApplyLight(const gpu::Light& l) {
  if (!g_Device) return;
  g_Device->SetLight(0, l);
  g_Device->LightEnable(0, true);
}

}  // namespace

C_SceneConf::C_SceneConf() {
  // The record starts cleared (no ambient part, position, attenuation or cone); the
  // default fills in the rest.
  light = gpu::Light{};
  MakeDefaultLight(&light);
}

C_SceneConf::~C_SceneConf() {
  if (SceneLight() == this) SetSceneLight(nullptr);
}

void C_SceneConf::Init() {
  SetLight(nullptr);
  if (g_Device) {
    g_Device->SetRenderState(gpu::RenderState::Lighting, true);
    g_Device->SetRenderState(gpu::RenderState::Ambient, ambient);
    g_Device->SetRenderState(gpu::RenderState::SpecularEnable, true);
  }
  SetFog(fogColour, fogStart, fogEnd);
}

void C_SceneConf::SetLight(const gpu::Light* source) {
  if (source) light = *source;
  else MakeDefaultLight(&light);
  ApplyLight(light);
}

void C_SceneConf::SetAmbient(uint32_t colour) {
  ambient = colour;
  if (g_Device) g_Device->SetRenderState(gpu::RenderState::Ambient, colour);
}

void C_SceneConf::SetFog(uint32_t colour, float start, float end) {
  fogColour = colour;
  fogStart = start;
  fogEnd = end;
  gpu::Device* d = g_Device;
  if (!d) return;
  d->SetRenderState(gpu::RenderState::FogEnable, true);
  d->SetRenderState(gpu::RenderState::FogColor, colour);
  d->SetRenderStateF(gpu::RenderState::FogStart, start);
  d->SetRenderStateF(gpu::RenderState::FogEnd, end);
  d->SetRenderState(gpu::RenderState::FogVertexMode, gpu::FogMode::Linear);
  d->SetRenderState(gpu::RenderState::FogTableMode, gpu::FogMode::None);
}

void C_SceneConf::Restore() {
  if (g_Device) g_Device->SetRenderState(gpu::RenderState::Lighting, true);
  ApplyLight(light);
  if (g_Device) g_Device->SetRenderState(gpu::RenderState::Ambient, ambient);
  SetFog(fogColour, fogStart, fogEnd);
}

void C_SceneConf::GetShadowLightView(m3d::Vec3* target, m3d::Vec3* eye) const {
  if (light.type != gpu::LightType::Point && light.type != gpu::LightType::Spot &&
      light.type != gpu::LightType::Directional)
    return;
  // Map data may give no direction at all (0, 0, 0); dividing by its length would put the
  // eye at infinity and the whole shadow map out of view, so it keeps the default one.
  gpu::Vec3 d = light.direction;
  float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  if (!(len > 0.0f) || !std::isfinite(len)) {
    d = DefaultLightDirection();
    len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  }
  const float k = kShadowLightDistance / len;
  if (target) *target = {0, 0, 0};
  if (eye) *eye = {-k * d.x, -k * d.y, -k * d.z};
}
