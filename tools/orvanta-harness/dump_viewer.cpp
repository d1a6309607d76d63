/*
 * Reads the current scene afresh on each call and turns what the viewer holds into JSON, keeping
 * nothing between calls.
 */
#include "dump_viewer.h"

#include <cmath>

#include "app/scene_viewer.h"
#include "chara3d/anime_chara.h"
#include "chara3d/camera.h"
#include "core/globals.h"
#include "platform/text.h"

namespace {
// Floats rounded to five places, so a dump reads 0.01 where the float holds 0.0099999998.
double Rounded(float v) { return std::round(static_cast<double>(v) * 1e5) / 1e5; }
// Three plain numbers in braces become a JSON array, [x, y, z], not an object.
nlohmann::ordered_json Vec(const m3d::Vec3& v) { return {Rounded(v.x), Rounded(v.y), Rounded(v.z)}; }
}  // namespace

const C_Camera* ViewerCamera() {
  // The cast also gives null for a null scene pointer, so no separate check is needed.
  const auto* v = dynamic_cast<const C_SceneViewer*>(g_CurrentScene);
  return v ? v->camera : nullptr;
}

nlohmann::ordered_json ViewerState() {
  const auto* v = dynamic_cast<const C_SceneViewer*>(g_CurrentScene);
  if (!v) return nullptr;
  nlohmann::ordered_json model = nullptr;
  // Without a character the key is still written, as null. Only the y rotation and x scale go out,
  // so a tilt or uneven scale does not show.
  if (const C_AnimeChara* c = v->character)
    model = {{"file", sys::Cp932ToUtf8Lossy(c->modelFile)},
             {"in_use", int(c->inUse)},
             {"anim_index", c->animIndex},
             {"anim_count", c->animCount},
             {"position", Vec(c->position)},
             {"yaw", Rounded(c->rotation.y)},
             {"scale", Rounded(c->scale.x)}};
  nlohmann::ordered_json camera = nullptr;
  if (const C_Camera* c = v->camera)
    camera = {{"distance", Rounded(c->distance)},
              {"height", Rounded(c->followHeight)},
              {"yaw", Rounded(c->yaw)},
              {"eye", Vec(c->position)}};
  return {{"model", model},
          {"camera", camera},
          {"shadow_target", v->shadowTexture != nullptr && v->shadowDepth != nullptr},
          {"debug_text", sys::Cp932ToUtf8Lossy(g_DebugText)}};
}
