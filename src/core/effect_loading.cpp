/*
 * Reads a packaged effect file into memory and creates a GPU effect from it; on failure the
 * caller's pointer is null.
 */
#include "core/effect_loading.h"

#include <string>
#include <vector>

#include "core/debug_output.h"
#include "core/package_index.h"

gpu::Result LoadEffectFromPackage(const char* name, gpu::Device* device, fx::Effect** out) {
  if (!out) return gpu::kFail;
  *out = nullptr;
  if (!name || !device) return gpu::kFail;
  std::vector<uint8_t> bytes;
  if (!ReadGameFile(name, bytes)) return gpu::kFail;
  std::string message;
  // A reported success without an effect counts as failure too.
  if (gpu::Failed(fx::Effect::Create(device, bytes.data(), bytes.size(), out, &message)) || !*out) {
    *out = nullptr;
    DebugPrintf("%s: %s\n", name, message.c_str());
    return gpu::kFail;
  }
  return gpu::kOk;
}
