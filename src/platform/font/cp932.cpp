#include "platform/font/cp932.h"

#include <iconv.h>

#include <cerrno>

namespace font::cp932 {
namespace {

// iconv descriptors keep shift state and are not safe to share between threads, and
// opening one per character would cost more than the conversion; one pair per thread.
struct Converters {
  iconv_t toUtf32 = iconv_open("UTF-32LE", "CP932");
  iconv_t fromUtf32 = iconv_open("CP932", "UTF-32LE");
  iconv_t toUtf8 = iconv_open("UTF-8", "CP932");
  ~Converters() {
    for (iconv_t cd : {toUtf32, fromUtf32, toUtf8})
      if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
  }
};

Converters& Cvt() {
  thread_local Converters c;
  return c;
}

bool Valid(iconv_t cd) { return cd != reinterpret_cast<iconv_t>(-1); }

// Converts all of in; false on any invalid or incomplete input or a full output.
bool Run(iconv_t cd, const char* in, size_t inLen, char* out, size_t outCap, size_t& outLen) {
  iconv(cd, nullptr, nullptr, nullptr, nullptr);  // reset shift state
  char* src = const_cast<char*>(in);
  char* dst = out;
  size_t inLeft = inLen, outLeft = outCap;
  if (iconv(cd, &src, &inLeft, &dst, &outLeft) == static_cast<size_t>(-1) || inLeft != 0) return false;
  outLen = outCap - outLeft;
  return true;
}

}  // namespace

std::optional<char32_t> CodeToUnicode(uint32_t code) {
  Converters& c = Cvt();
  if (!Valid(c.toUtf32) || code > 0xFFFF) return std::nullopt;
  char in[2];
  size_t n = 0;
  if (code > 0xFF) in[n++] = static_cast<char>(code >> 8);
  in[n++] = static_cast<char>(code & 0xFF);
  unsigned char out[8];
  size_t outLen = 0;
  if (!Run(c.toUtf32, in, n, reinterpret_cast<char*>(out), sizeof out, outLen) || outLen != 4) return std::nullopt;
  return static_cast<char32_t>(out[0] | out[1] << 8 | out[2] << 16 | static_cast<uint32_t>(out[3]) << 24);
}

std::optional<uint32_t> UnicodeToCode(char32_t u) {
  Converters& c = Cvt();
  if (!Valid(c.fromUtf32)) return std::nullopt;
  const unsigned char in[4] = {static_cast<unsigned char>(u), static_cast<unsigned char>(u >> 8),
                               static_cast<unsigned char>(u >> 16), static_cast<unsigned char>(u >> 24)};
  unsigned char out[4];
  size_t outLen = 0;
  if (!Run(c.fromUtf32, reinterpret_cast<const char*>(in), 4, reinterpret_cast<char*>(out), sizeof out, outLen))
    return std::nullopt;
  if (outLen == 1) return out[0];
  if (outLen == 2) return static_cast<uint32_t>(out[0]) << 8 | out[1];
  return std::nullopt;
}

std::optional<std::string> ToUtf8(std::string_view text) {
  Converters& c = Cvt();
  if (!Valid(c.toUtf8)) return std::nullopt;
  std::string out(text.size() * 3 + 4, '\0');  // a code-page-932 byte never needs more than 3 UTF-8 bytes
  size_t outLen = 0;
  if (!Run(c.toUtf8, text.data(), text.size(), out.data(), out.size(), outLen)) return std::nullopt;
  out.resize(outLen);
  return out;
}

}  // namespace font::cp932
