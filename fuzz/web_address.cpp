// Arbitrary bytes as a web address from a script: the check never reads past the text,
// and whatever it lets through starts with an http or https scheme and holds no control
// character, so the opener is only ever handed a web page.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/debug_out.h"
#include "platform/url_launcher.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = [] {
    sys::SetDebugSink([](const std::string&) {});
    sys::SetUrlOpener([](const std::string&) { return true; });
    return true;
  }();
  (void)quiet;
  const std::string url(reinterpret_cast<const char*>(data), size);
  if (!sys::WebAddressRefusal(url).empty()) return 0;
  std::string lower = url.substr(0, 8);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  if (lower.rfind("http://", 0) != 0 && lower.rfind("https://", 0) != 0) std::abort();
  for (unsigned char c : url)
    if (c < 0x20 || c == 0x7F) std::abort();
  if (!sys::OpenWebAddress(url)) std::abort();
  return 0;
}
