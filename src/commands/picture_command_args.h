// What the stand-character, event-picture and plain-picture commands share: the scene they
// act on, and the attributes of shakes and sways. Only the picture command files include
// it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "commands/command_args.h"
#include "commands/command_map.h"
#include "commands/command_scene.h"
#include "gfx2d/scene_picture_set.h"
#include "script/event_main.h"
#include "script/event_scene_hooks.h"

namespace picture_commands {

inline ScenePictureSet* PicturesOf(const CommandContext& c) {
  EventSceneHooks* s = SceneOf(c);
  return s ? s->Pictures() : nullptr;
}

inline constexpr float kDegreesToRadians = 0.01745329f;
// A time in ms; a negative one is no time.
inline uint32_t Ms(int v) { return static_cast<uint32_t>(v < 0 ? 0 : v); }

// The stand-character and event-picture files pass through 255-byte buffers: 254 bytes
// and the terminator.
inline constexpr size_t kFileFieldBytes = 255;
template <class A>
constexpr ArgField<A> FileArg(std::string_view key, std::string A::*member) {
  ArgField<A> f = TextFieldArg(key, member);
  f.bytes = kFileFieldBytes;
  return f;
}

// A shake: ShakeStandChara (of a page) and ShakeEvent.
struct ShakeArgs {
  int page = 0;
  float horizontal = 0.0f, vertical = 9.0f, decay = 0.95f;
  int rangeMs = 1000;
};
inline constexpr ArgField<ShakeArgs> kShakeFields[] = {
    IntArg("page", &ShakeArgs::page),
    FloatArg("power_horizon", &ShakeArgs::horizontal),
    FloatArg("power_vertical", &ShakeArgs::vertical),
    FloatArg("delay_rate", &ShakeArgs::decay),
    IntArg("rangetime", &ShakeArgs::rangeMs),
};

// A sway: AutoShakeStart (of a page) and AutoShakeEventStart.
struct SwayArgs {
  int page = 0;
  float power = 0.0f, angle = 90.0f;  // angle in degrees
  int roundMs = 1000;
};
inline constexpr ArgField<SwayArgs> kSwayFields[] = {
    IntArg("page", &SwayArgs::page),
    FloatArg("power", &SwayArgs::power),
    FloatArg("angle", &SwayArgs::angle),
    IntArg("round_time", &SwayArgs::roundMs),
};

}  // namespace picture_commands
