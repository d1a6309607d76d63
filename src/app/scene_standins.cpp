/*
 * Both scenes pass 0 to the shared render-state setup, and the battle one then blocks its caller
 * for 150 ms in Init.
 */
#include "app/scene_standins.h"

#include <chrono>
#include <thread>

#include "app/device.h"

namespace {
constexpr auto kStandInBattleBuildTime = std::chrono::milliseconds(150);
}  // namespace

void C_SceneGameStandIn::Init() {
  SetRenderStates();
  std::this_thread::sleep_for(kStandInBattleBuildTime);
}

void C_SceneGameStandIn::SetRenderStates() { SetDefaultRenderStates(0); }

void C_SceneViewerStandIn::SetRenderStates() { SetDefaultRenderStates(0); }
