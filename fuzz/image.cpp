// Picture decoding from arbitrary bytes: PNG, JPEG and BMP, then the texture stretch and
// the mip chain on whatever decodes.
#include <cstdint>
#include <cstdlib>

#include "platform/image/image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  img::ImageInfo info;
  // Headers may honestly claim pictures of hundreds of megabytes; those only test memory.
  if (img::ReadInfo(data, size, info) && uint64_t(info.width) * info.height > (1u << 22)) return 0;
  img::Image im;
  if (!img::Decode(data, size, im, &info)) {
    if (!im.pixels.empty() || im.width || im.height) abort();
    return 0;
  }
  if (im.width == 0 || im.height == 0 || im.pixels.size() != size_t(im.width) * im.height) abort();
  if (info.width != im.width || info.height != im.height) abort();
  if (im.pixels.size() <= (1u << 16)) {
    img::Image tex = img::Stretch(im, img::NextPowerOfTwo(im.width), img::NextPowerOfTwo(im.height));
    if (tex.pixels.size() != size_t(tex.width) * tex.height) abort();
    auto chain = img::BuildMipChain(std::move(tex), 0);
    if (chain.empty() || chain.back().width != 1 || chain.back().height != 1) abort();
  }
  return 0;
}
