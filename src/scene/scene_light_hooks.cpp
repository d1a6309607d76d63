#include "scene/scene_light_hooks.h"

namespace {
// Constant-initialised: the lighting object registers itself before main runs, from a
// static constructor whose order against this file's is not known.
constinit SceneLightHooks* g_SceneLight = nullptr;
}  // namespace

void SetSceneLight(SceneLightHooks* light) { g_SceneLight = light; }
SceneLightHooks* SceneLight() { return g_SceneLight; }
