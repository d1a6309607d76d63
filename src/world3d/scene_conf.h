// The lighting of the 3D scenes: light 0, the ambient colour and linear fog, one state
// for the whole run. Map loading, the random floors, the adventure and the viewer set it;
// the battle's passes read it for their effect constants and the shadow map's light view;
// a pass that changed the device states (the 2D draw among them) puts them back with
// Restore. Every setter applies its values to the main device at once, so the stored
// state and the device's never differ.
#pragma once
#include <cstdint>

#include "core/base_object.h"
#include "platform/gpu/device.h"
#include "platform/math3d/math3d.h"
#include "scene/scene_light_hooks.h"

class C_SceneConf : public C_BaseObject, public SceneLightHooks {
 public:
  // The start-up values; nothing reaches the device before the first setter.
  C_SceneConf();
  ~C_SceneConf() override;

  // Light 0 as the default, lighting and specular on, the stored ambient and fog applied.
  virtual void Init();
  // Copies a light whole; null makes the stored light the default white directional one
  // (type, diffuse, specular, direction and range only: a light copied before keeps its
  // other members). Either way it becomes light 0, enabled.
  void SetLight(const gpu::Light* source);
  void SetAmbient(uint32_t colour);
  // Linear per-vertex fog from start to end.
  void SetFog(uint32_t colour, float start, float end);
  void Restore() override;
  // The shadow map's light view: the origin seen from 36 units against the light's
  // direction, for point, spot and directional lights (their position is not used).
  void GetShadowLightView(m3d::Vec3* target, m3d::Vec3* eye) const;

  gpu::Light light;
  uint32_t ambient = 0xFF888888u;
  float fogStart = 1.0f;
  float fogEnd = 30.0f;
  uint32_t fogColour = 0xFFC8C8E6u;
};

extern C_SceneConf g_SceneConf;

// How far the shadow map's eye stands from the origin.
constexpr float kShadowLightDistance = 36.0f;
// normalise(1, -0.8, 0.8): the default light falls from above, across x and z.
gpu::Vec3 DefaultLightDirection();
