// What the 2D draw needs of the 3D scene's lighting. The lighting state (light, ambient
// colour and fog) belongs to the 3D world, a floor above the scenes; the draw of the 2D
// layers switches lighting and fog off for itself and, when it ends, asks the lighting to
// put the device back, so a 3D pass after it sees the scene's own light and fog. The
// lighting object registers itself here; without one (tools, tests of the 2D draw alone)
// nothing is put back.
#pragma once

class SceneLightHooks {
 public:
  virtual ~SceneLightHooks() = default;
  // Lighting on, light 0, the ambient colour and the fog as last set.
  virtual void Restore() = 0;
};

void SetSceneLight(SceneLightHooks* light);
SceneLightHooks* SceneLight();
