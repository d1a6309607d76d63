#include "platform/sound/loopback_recorder.h"

#include <algorithm>

#include "platform/sound/sound_device.h"

namespace snd {

bool LoopbackRecorder::Open(Device* device, const std::string& path) {
  Close();
  if (!device || !device->IsLoopback()) return false;
  device_ = device;
  totalMs_ = 0;
  frames_ = 0;
  if (path.empty()) return true;
  return writer_.Open(path, PcmFormat{Device::kOutputChannels, device->Rate(), 16});
}

bool LoopbackRecorder::Advance(uint32_t ms) {
  if (!device_) return false;
  totalMs_ += ms;
  uint64_t target = totalMs_ * uint64_t(device_->Rate()) / 1000;
  // In pieces of at most a second, so that a long step needs no large block.
  bool ok = true;
  while (frames_ < target) {
    int n = int(std::min<uint64_t>(target - frames_, uint64_t(device_->Rate())));
    block_.resize(size_t(n) * Device::kOutputChannels);
    device_->Render(block_.data(), n);
    frames_ += uint64_t(n);
    if (writer_.IsOpen()) ok = writer_.Append(block_.data(), block_.size() * sizeof(int16_t)) && ok;
  }
  return ok;
}

bool LoopbackRecorder::Close() {
  device_ = nullptr;
  return writer_.IsOpen() ? writer_.Close() : true;
}

}  // namespace snd
