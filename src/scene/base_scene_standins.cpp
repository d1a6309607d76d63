/*
 * Turns a requested window mode into 0 or 1, then updates the shared mode and the scene's copy.
 */
#include "scene/base_scene_standins.h"

#include "core/globals.h"
#include "core/render_device.h"
#include "scene/base_scene.h"

void SetWindowScreenStandIn(C_BaseScene& scene, uint8_t windowed) {
  if (!g_FullScreenAllowed) windowed = 1;
  windowed = windowed ? 1 : 0;
  if (g_WindowMode != windowed) {
    g_WindowMode = windowed;
    g_WindowModeRequest = 1;
  }
  scene.windowed = windowed;
}
