// Drives a loopback device by the game's clock and keeps what it renders: the headless
// harness advances it by each frame's milliseconds and, when asked, writes the sound to
// a wave file (44.1 kHz stereo 16-bit by default). Rendering goes on without a file too,
// because effects end and music refills only as sound is rendered.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/sound/wave_file.h"

namespace snd {

class Device;

class LoopbackRecorder {
 public:
  // device must be a loopback device and outlive the recorder. An empty path renders
  // without keeping anything. False when the file cannot be created.
  bool Open(Device* device, const std::string& path);
  // As Open, for a loopback device of the rate that is not open yet (the game opens its
  // sound output at the first sound): silence is kept until Attach hands the device over,
  // and from then on its sound, on the same sample clock.
  bool OpenPending(int rate, const std::string& path);
  void Attach(Device* device);
  bool Pending() const { return pendingRate_ > 0 && !device_; }
  // Renders the sound of ms more milliseconds; the frame count follows the total time,
  // so rounding never drifts (16 ms frames at 44.1 kHz alternate 705 and 706 frames).
  bool Advance(uint32_t ms);
  // Finishes the file. Also done by the destructor.
  bool Close();
  uint64_t RenderedFrames() const { return frames_; }
  // The last block rendered (interleaved stereo), for checks.
  const std::vector<int16_t>& LastBlock() const { return block_; }

 private:
  Device* device_ = nullptr;
  int pendingRate_ = 0;
  WaveFileWriter writer_;
  uint64_t totalMs_ = 0;
  uint64_t frames_ = 0;
  std::vector<int16_t> block_;
};

}  // namespace snd
