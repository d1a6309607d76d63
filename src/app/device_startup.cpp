#include "app/device_startup.h"

#include "core/render_device.h"
#include "gfx2d/layer_2d_target.h"

gpu::Result InitDirect3D() {
  if (gpu::Failed(CreateMainDevice())) return gpu::kFail;
  // The shared 2D target is not made here: a screen-size colour and depth pair costs
  // about 10 MiB, and only a scene that draws a group of layers into it needs one
  // (Begin2D makes it then).
  CreateQuadVertexBuffer();
  FinishDeviceStartup();
  return gpu::kOk;
}
