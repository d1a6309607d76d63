#include "gfx2d/sldt_file.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>
#include <type_traits>

namespace {

constexpr int32_t kMaxCount = 32767;  // the counts are 16-bit

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
  return s;
}

// The whole of s is one number (a leading '+' allowed, as the tools' printf never writes
// one but hand-edited files do).
template <typename T>
bool ParseNumber(std::string_view s, T* out) {
  s = Trim(s);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return false;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), *out);
  if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return false;
  // An infinite or NaN coordinate would spread through the springs to the whole mesh.
  if constexpr (std::is_floating_point_v<T>) return std::isfinite(*out);
  return true;
}

// The text reader: keys are searched in file order, each after the end of the previous
// one found, so a key's name appearing inside an earlier value is never taken for it.
class TextReader {
 public:
  explicit TextReader(std::string_view text) : text_(text) {}

  // Finds key after the cursor; npos when absent (the cursor stays).
  size_t Find(const char* key) const { return text_.find(key, cursor_); }

  // key = value; with the value from after the '=' to the next ';'. kMissingList (used as
  // "absent") when the key is not there, kBadValue when it has no '=' or ';'.
  SldtError Scalar(const char* key, std::string_view* value) {
    const size_t at = Find(key);
    if (at == std::string_view::npos) return SldtError::kMissingList;
    const size_t eq = text_.find('=', at + std::strlen(key));
    if (eq == std::string_view::npos) return SldtError::kBadValue;
    const size_t semi = text_.find(';', eq + 1);
    if (semi == std::string_view::npos) return SldtError::kBadValue;
    *value = text_.substr(eq + 1, semi - eq - 1);
    cursor_ = semi + 1;
    return SldtError::kOk;
  }

  // key = "name"; the text between the first two double quotes after the key.
  SldtError Quoted(const char* key, std::string* value) {
    const size_t at = Find(key);
    if (at == std::string_view::npos) return SldtError::kMissingList;
    const size_t q1 = text_.find('"', at + std::strlen(key));
    if (q1 == std::string_view::npos) return SldtError::kBadValue;
    const size_t q2 = text_.find('"', q1 + 1);
    if (q2 == std::string_view::npos) return SldtError::kBadValue;
    value->assign(text_.substr(q1 + 1, q2 - q1 - 1));
    const size_t semi = text_.find(';', q2 + 1);
    cursor_ = semi == std::string_view::npos ? q2 + 1 : semi + 1;
    return SldtError::kOk;
  }

  // key = { line break, then exactly count values each ended by sep, then }. Reading
  // starts on the line after the '{' (what stands on the brace's own line is not a value).
  // The values are read only up to the closing brace, so a list that holds fewer values
  // than declared is refused instead of running on into the next list.
  template <typename T>
  SldtError List(const char* key, const char* sep, size_t count, std::vector<T>* out) {
    const size_t at = Find(key);
    if (at == std::string_view::npos) return SldtError::kMissingList;
    const size_t brace = text_.find('{', at + std::strlen(key));
    if (brace == std::string_view::npos) return SldtError::kShortList;
    const size_t line = text_.find('\n', brace + 1);
    if (line == std::string_view::npos) return SldtError::kShortList;
    const size_t close = text_.find('}', line + 1);
    if (close == std::string_view::npos) return SldtError::kShortList;
    const std::string_view body = text_.substr(line + 1, close - line - 1);
    const size_t sepLen = std::strlen(sep);
    out->assign(count, T{});
    size_t pos = 0;
    for (size_t i = 0; i < count; ++i) {
      const size_t end = body.find(sep, pos);
      if (end == std::string_view::npos) return SldtError::kShortList;
      if (!ParseNumber(body.substr(pos, end - pos), &(*out)[i])) return SldtError::kBadValue;
      pos = end + sepLen;
    }
    if (!Trim(body.substr(pos)).empty()) return SldtError::kLongList;
    cursor_ = close + 1;
    return SldtError::kOk;
  }

 private:
  std::string_view text_;
  size_t cursor_ = 0;
};

SldtError ReadCount(TextReader& r, const char* key, int32_t* out) {
  std::string_view v;
  if (r.Scalar(key, &v) != SldtError::kOk) return SldtError::kBadCount;
  if (!ParseNumber(v, out) || *out < 1 || *out > kMaxCount) return SldtError::kBadCount;
  return SldtError::kOk;
}

SldtError CheckIndices(const SldtMesh& m) {
  for (int16_t i : m.indices)
    if (i < 0 || i >= m.vertexCount) return SldtError::kBadIndex;
  return SldtError::kOk;
}

}  // namespace

bool IsSldtTextName(const char* name) {
  const size_t n = name ? std::strlen(name) : 0;
  return n > 0 && name[n - 1] == 't';
}

SldtError ParseSldtText(const char* data, size_t size, bool solid, SldtMesh* out) {
  *out = SldtMesh{};
  if (size > kSldtTextMaxBytes) return SldtError::kTooLarge;
  TextReader r(std::string_view(data, size));
  if (!solid) {
    if (SldtError e = ReadCount(r, "picWidth", &out->picWidth); e != SldtError::kOk) return e;
    if (SldtError e = ReadCount(r, "picHeight", &out->picHeight); e != SldtError::kOk) return e;
    if (SldtError e = r.Quoted("picFileName", &out->picture); e == SldtError::kBadValue) return e;
    return SldtError::kOk;
  }
  if (SldtError e = ReadCount(r, "vertexCount", &out->vertexCount); e != SldtError::kOk) return e;
  if (SldtError e = ReadCount(r, "indexCount", &out->indexCount); e != SldtError::kOk) return e;
  std::string_view v;
  if (SldtError e = r.Scalar("shakeRate", &v); e == SldtError::kOk) {
    // Written as a C float literal, "0.5f".
    v = Trim(v);
    if (!v.empty() && (v.back() == 'f' || v.back() == 'F')) v.remove_suffix(1);
    if (!ParseNumber(v, &out->shakeRate)) return SldtError::kBadValue;
  } else if (e != SldtError::kMissingList) {
    return e;
  }
  if (SldtError e = r.Quoted("picFileName", &out->picture); e == SldtError::kBadValue) return e;
  const size_t vc = static_cast<size_t>(out->vertexCount), ic = static_cast<size_t>(out->indexCount);
  // Without positions, indices or uvs there is no mesh to draw; the weights and return
  // rates have the defaults of a still mesh.
  if (SldtError e = r.List("position", "f,", vc * 3, &out->positions); e != SldtError::kOk) return e;
  if (SldtError e = r.List("index", ",", ic, &out->indices); e != SldtError::kOk) return e;
  if (SldtError e = CheckIndices(*out); e != SldtError::kOk) return e;
  if (SldtError e = r.List("uv", "f,", vc * 2, &out->uvs); e != SldtError::kOk) return e;
  if (SldtError e = r.List("shakeWeights", "f,", vc, &out->weights); e == SldtError::kMissingList) {
    out->weights.assign(vc, 0.0f);
  } else if (e != SldtError::kOk) {
    return e;
  }
  if (SldtError e = r.List("shakeReturnRates", "f,", vc, &out->returnRates); e == SldtError::kMissingList) {
    out->returnRates.assign(vc, -1.0f);
  } else if (e != SldtError::kOk) {
    return e;
  }
  return SldtError::kOk;
}

SldtError ParseSldtFixed(const uint8_t* data, size_t size, SldtMesh* out) {
  *out = SldtMesh{};
  if (size < kSldtFixedHeaderBytes) return SldtError::kTruncated;
  int16_t vc = 0, ic = 0;
  std::memcpy(&vc, data + 0, 2);
  std::memcpy(&ic, data + 8, 2);
  std::memcpy(&out->shakeRate, data + 16, 4);
  if (vc < 1 || ic < 1) return SldtError::kBadCount;
  const char* name = reinterpret_cast<const char*>(data + 20);
  const void* nul = std::memchr(name, 0, 256);
  if (!nul) return SldtError::kBadName;
  out->picture.assign(name, static_cast<const char*>(nul));
  out->vertexCount = vc;
  out->indexCount = ic;
  const size_t v = static_cast<size_t>(vc), i = static_cast<size_t>(ic);
  const size_t need = kSldtFixedHeaderBytes + 12 * v + 2 * i + 8 * v + 4 * v;
  if (size < need) return SldtError::kTruncated;
  size_t at = kSldtFixedHeaderBytes;
  auto take = [&](auto& vec, size_t n) {
    vec.resize(n);
    std::memcpy(vec.data(), data + at, n * sizeof vec[0]);
    at += n * sizeof vec[0];
  };
  take(out->positions, 3 * v);
  take(out->indices, i);
  take(out->uvs, 2 * v);
  take(out->weights, v);
  if (size >= at + 4 * v) take(out->returnRates, v);
  else out->returnRates.assign(v, 1.0f);
  return CheckIndices(*out);
}
