#include "platform/text.h"

#include <iconv.h>

#include <cerrno>

namespace sys {
namespace {

bool IsAscii(std::string_view s) {
  for (unsigned char c : s)
    if (c >= 0x80) return false;
  return true;
}

// One descriptor per direction and thread: iconv_open is costly and a descriptor keeps
// shift state, so threads must not share one.
struct Converter {
  iconv_t cd;
  Converter(const char* to, const char* from) : cd(iconv_open(to, from)) {}
  ~Converter() {
    if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
};

iconv_t ToUtf8() {
  thread_local Converter c("UTF-8", "CP932");
  return c.cd;
}
iconv_t ToCp932() {
  thread_local Converter c("CP932", "UTF-8");
  return c.cd;
}

// Converts all of in; with lossy set, an unconvertible byte becomes replacement and the
// conversion goes on after it.
std::optional<std::string> Convert(iconv_t cd, std::string_view in, const char* replacement) {
  if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  std::string out;
  out.resize(in.size() * 2 + 16);
  char* src = const_cast<char*>(in.data());
  size_t srcLeft = in.size();
  size_t used = 0;
  while (true) {
    char* dst = out.data() + used;
    size_t dstLeft = out.size() - used;
    size_t r = iconv(cd, srcLeft ? &src : nullptr, &srcLeft, &dst, &dstLeft);
    used = out.size() - dstLeft;
    if (r != static_cast<size_t>(-1)) {
      if (srcLeft == 0) break;
      continue;
    }
    if (errno == E2BIG) {
      out.resize(out.size() * 2);
      continue;
    }
    // EILSEQ or EINVAL (a sequence cut off at the end).
    if (!replacement) return std::nullopt;
    out.resize(used);
    out += replacement;
    used = out.size();
    out.resize(used + srcLeft * 2 + 16);
    ++src;
    --srcLeft;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (srcLeft == 0) break;
  }
  out.resize(used);
  return out;
}

}  // namespace

std::optional<std::string> Cp932ToUtf8(std::string_view cp932) {
  if (IsAscii(cp932)) return std::string(cp932);
  return Convert(ToUtf8(), cp932, nullptr);
}

std::optional<std::string> Utf8ToCp932(std::string_view utf8) {
  if (IsAscii(utf8)) return std::string(utf8);
  auto out = Convert(ToCp932(), utf8, nullptr);
  // The table also maps some characters one way only ("¥" to 0x5C, which reads back as
  // "\" and would split a name into folders): only a form that reads back as the same
  // text is a form of it.
  if (!out) return out;
  auto back = Convert(ToUtf8(), *out, nullptr);
  if (!back || *back != utf8) return std::nullopt;
  return out;
}

std::string Cp932ToUtf8Lossy(std::string_view cp932) {
  if (IsAscii(cp932)) return std::string(cp932);
  auto r = Convert(ToUtf8(), cp932, "\xEF\xBF\xBD");
  return r ? *r : std::string(cp932);
}

}  // namespace sys
