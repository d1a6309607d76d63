/*
 * Wraps a game file's bytes in a new effect object; an empty file fails like an unreadable one,
 * leaving *out null.
 */
#include "app/effect_loading.h"

#include "app/package_index.h"

gpu::Result LoadEffectFromPackage(const char* name, gpu::Device* device, C_EffectStandIn** out) {
  if (!out) return gpu::kFail;
  *out = nullptr;
  if (!name || !device) return gpu::kFail;
  std::vector<uint8_t> bytes;
  if (!ReadGameFile(name, bytes) || bytes.empty()) return gpu::kFail;
  *out = new C_EffectStandIn(name, std::move(bytes));
  return gpu::kOk;
}
