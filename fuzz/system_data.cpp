// The system data reader under arbitrary bytes: the file is descrambled, split into its
// lines (each bounded), and every section is read into live stores: an engine's
// variables, read marks and seen lists, and a sound player's master volumes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "audio/sound_player.h"
#include "save/keyed_text_file.h"
#include "save/system_data.h"
#include "script/event_main.h"

namespace {
// A fixed key keeps the seeds meaningful; the reader does not depend on its value.
constexpr uint32_t kKey = 0x2F6B1D93u;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // One engine and one player for the whole run (the player allows only one); the
  // engine needs no script state for its stores.
  static C_EventMain* engine = [] {
    auto* e = new C_EventMain;
    g_EventMain = e;
    return e;
  }();
  static C_SoundPlayer* player = [] {
    auto* p = new C_SoundPlayer;
    g_SoundPlayer = p;
    return p;
  }();
  (void)engine;
  (void)player;
  std::vector<uint8_t> bytes(data, data + size);
  ScrambleSaveBytes(bytes.data(), bytes.size(), kKey);
  std::vector<std::string> lines;
  SplitKeyedLines(bytes.data(), bytes.size(), lines);
  ApplySystemDataLines(lines);
  // What was read is written again, as the next scene end does.
  (void)BuildSystemDataText();
  return 0;
}
