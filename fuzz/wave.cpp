// libFuzzer target: the RIFF wave reader must stay inside the bytes it is given and
// report only formats the mixer can take.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/sound/wave_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // An exact-size copy, so that any read past the end is caught.
  std::vector<uint8_t> bytes(data, data + size);
  snd::WaveInfo info;
  snd::WaveError e = snd::ParseWave(bytes.empty() ? nullptr : bytes.data(), bytes.size(), info);
  if (e == snd::WaveError::None) {
    if (!info.format.IsPlayable()) std::abort();
    if (info.data < bytes.data() || info.data + info.dataBytes > bytes.data() + bytes.size()) std::abort();
    if (info.dataBytes % size_t(info.format.BlockAlign()) != 0) std::abort();
    volatile uint8_t sum = 0;
    for (size_t i = 0; i < info.dataBytes; ++i) sum = uint8_t(sum + info.data[i]);
  }
  return 0;
}
