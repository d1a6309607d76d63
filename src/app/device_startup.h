// The device start-up in its fixed order: the main device with its states and effects,
// the shared 2D target and quad buffer, then the loading device.
#pragma once
#include "platform/gpu/device.h"

// Creates the devices and everything that lives as long as they do. 0, or kFail after its
// message (when there is one) has been shown.
gpu::Result InitDirect3D();
