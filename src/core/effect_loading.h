// Effect files (.fx) read through the data lookup.
#pragma once
#include "platform/effect/effect.h"
#include "platform/gpu/device.h"

// Creates the effect from the packaged file of that name, or from the loose file. kOk, or
// kFail (and *out null) when the file is missing or the effect cannot be made; why goes
// to the debug output.
gpu::Result LoadEffectFromPackage(const char* name, gpu::Device* device, fx::Effect** out);
