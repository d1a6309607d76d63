/*
 * Turns elapsed milliseconds into sample frames, rendered by the device or, until one is attached,
 * silent, and appends them to the wave file when one is open. Advance needs Open or OpenPending
 * first; Attach swaps the silence for the device without resetting the counts.
 */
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

bool LoopbackRecorder::OpenPending(int rate, const std::string& path) {
  Close();
  if (rate <= 0) return false;
  pendingRate_ = rate;
  totalMs_ = 0;
  frames_ = 0;
  if (path.empty()) return true;
  return writer_.Open(path, PcmFormat{Device::kOutputChannels, rate, 16});
}

void LoopbackRecorder::Attach(Device* device) {
  if (!Pending() || !device || !device->IsLoopback() || device->Rate() != pendingRate_) return;
  // Frames already passed as silence count, so the device starts there and not at zero.
  device->StartClockAt(frames_);
  device_ = device;
}

bool LoopbackRecorder::Advance(uint32_t ms) {
  if (!device_ && pendingRate_ <= 0) return false;
  const int rate = device_ ? device_->Rate() : pendingRate_;
  totalMs_ += ms;
  // Taken from the total, so fractions carry over: at 44100, 16 ms ends at frame 705 and 32 ms at
  // 1411.
  uint64_t target = totalMs_ * uint64_t(rate) / 1000;
  // In pieces of at most a second, so that a long step needs no large block.
  bool ok = true;
  while (frames_ < target) {
    int n = int(std::min<uint64_t>(target - frames_, uint64_t(rate)));
    block_.resize(size_t(n) * Device::kOutputChannels);
    if (device_)
      device_->Render(block_.data(), n);
    else
      std::fill(block_.begin(), block_.end(), int16_t(0));  // nothing can sound yet
    frames_ += uint64_t(n);
    // Append comes before ok, so blocks after a failed write are still tried.
    if (writer_.IsOpen()) ok = writer_.Append(block_.data(), block_.size() * sizeof(int16_t)) && ok;
  }
  return ok;
}

bool LoopbackRecorder::Close() {
  device_ = nullptr;
  pendingRate_ = 0;
  return writer_.IsOpen() ? writer_.Close() : true;
}

}  // namespace snd
