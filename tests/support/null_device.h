// A null device as the engine's device for one test: made at the size asked, put in
// g_Device, and on Release (or at its end) g_Device is given back before the device goes,
// so nothing is left pointing at a released device.
#pragma once
#include <cstdint>

#include "core/render_device.h"
#include "platform/gpu/null_device.h"

namespace testsupport {

class NullDeviceScope {
 public:
  // 0 x 0 takes the null device's own default size.
  explicit NullDeviceScope(uint32_t width = 0, uint32_t height = 0) : saved_(g_Device) {
    gpu::PresentParams p;
    if (width && height) {
      p.backBufferWidth = width;
      p.backBufferHeight = height;
    }
    device_ = gpu::CreateNullDevice(p);
    g_Device = device_;
  }
  ~NullDeviceScope() { Release(); }
  NullDeviceScope(const NullDeviceScope&) = delete;
  NullDeviceScope& operator=(const NullDeviceScope&) = delete;

  void Release() {
    if (!device_) return;
    if (g_Device == device_) g_Device = saved_;
    device_->Release();
    device_ = nullptr;
  }
  gpu::Device* Device() const { return device_; }
  gpu::NullDevice* Null() const { return gpu::AsNullDevice(device_); }

 private:
  gpu::Device* saved_;
  gpu::Device* device_ = nullptr;
};

}  // namespace testsupport
