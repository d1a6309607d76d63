#include "battle/scene_game_standin.h"

#include <chrono>
#include <thread>

#include "core/render_device.h"

namespace {
constexpr auto kStandInBattleBuildTime = std::chrono::milliseconds(150);
}  // namespace

void C_SceneGameStandIn::Init() {
  SetRenderStates();
  std::this_thread::sleep_for(kStandInBattleBuildTime);
}

void C_SceneGameStandIn::SetRenderStates() { SetDefaultRenderStates(0); }
