#include "app/device_startup.h"

#include "core/render_device.h"
#include "gfx2d/layer_2d_target.h"

gpu::Result InitDirect3D() {
  if (gpu::Failed(CreateMainDevice())) return gpu::kFail;
  Create2DTarget();
  CreateQuadVertexBuffer();
  FinishDeviceStartup();
  return gpu::kOk;
}
