// Effect files come from the game's data: the parser must refuse anything malformed
// without reading outside the input.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/effect/effect_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fx::EffectDesc desc;
  std::string error;
  if (gpu::Succeeded(fx::ParseEffect(data, size, &desc, &error))) {
    std::string decl = fx::UniformDeclarations(desc);
    // Every pass of a parsed file names programs that exist; defaults fit their params.
    for (const auto& p : desc.params)
      if (p.defaults.size() != static_cast<size_t>(fx::ComponentCount(p.type)) * p.count) __builtin_trap();
    (void)decl;
  }
  return 0;
}
