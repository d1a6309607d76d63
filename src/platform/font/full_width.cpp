#include "platform/font/full_width.h"

#include <array>

#include "platform/text.h"

namespace font {
namespace {

// Full-width forms of the half-width katakana block 0xA1..0xDF, in byte order.
constexpr char16_t kKana[0xE0 - 0xA1] = {
    u'。', u'「', u'」', u'、', u'・', u'ヲ', u'ァ', u'ィ', u'ゥ', u'ェ', u'ォ', u'ャ', u'ュ', u'ョ', u'ッ',
    u'ー', u'ア', u'イ', u'ウ', u'エ', u'オ', u'カ', u'キ', u'ク', u'ケ', u'コ', u'サ', u'シ', u'ス', u'セ',
    u'ソ', u'タ', u'チ', u'ツ', u'テ', u'ト', u'ナ', u'ニ', u'ヌ', u'ネ', u'ノ', u'ハ', u'ヒ', u'フ', u'ヘ',
    u'ホ', u'マ', u'ミ', u'ム', u'メ', u'モ', u'ヤ', u'ユ', u'ヨ', u'ラ', u'リ', u'ル', u'レ', u'ロ', u'ワ',
    u'ン', u'゛', u'゜'};

constexpr uint8_t kVoicedMark = 0xDE, kSemiVoicedMark = 0xDF;

// The kana that take a voiced mark; each sits one code point below its voiced form
// (カ ガ, ハ バ), and ハ to ホ two below their semi-voiced form (ハ パ). ウ is the
// exception (ヴ is far from it).
constexpr char16_t kTakesVoicedMark[] = {u'カ', u'キ', u'ク', u'ケ', u'コ', u'サ', u'シ', u'ス', u'セ', u'ソ',
                                         u'タ', u'チ', u'ツ', u'テ', u'ト', u'ハ', u'ヒ', u'フ', u'ヘ', u'ホ'};
constexpr char16_t kTakesSemiVoicedMark[] = {u'ハ', u'ヒ', u'フ', u'ヘ', u'ホ'};

char16_t Voiced(char16_t k) {
  if (k == u'ウ') return u'ヴ';
  for (char16_t t : kTakesVoicedMark)
    if (t == k) return static_cast<char16_t>(k + 1);
  return 0;
}

char16_t SemiVoiced(char16_t k) {
  for (char16_t t : kTakesSemiVoicedMark)
    if (t == k) return static_cast<char16_t>(k + 2);
  return 0;
}

// The code-page-932 pair of every single byte that has a full-width form, built once
// from the Unicode forms so that the pairs come from the same table the rest of the
// engine converts with; 0 where the byte stays as it is.
struct Table {
  std::array<uint16_t, 256> single{};
  Table() {
    auto put = [](char32_t u) -> uint16_t {
      auto code = sys::UnicodeToCp932Code(u);
      return code && *code > 0xFF ? static_cast<uint16_t>(*code) : 0;
    };
    single[0x20] = put(U'\u3000');
    for (int b = 0x21; b <= 0x7E; ++b)
      if (b != 0x5C) single[b] = put(U'\uFF01' + (b - 0x21));
    for (int b = 0xA1; b <= 0xDF; ++b) single[b] = put(kKana[b - 0xA1]);
  }
};

const Table& GetTable() {
  static const Table t;
  return t;
}

uint16_t PairOf(char16_t u) {
  auto code = sys::UnicodeToCp932Code(u);
  return code && *code > 0xFF ? static_cast<uint16_t>(*code) : 0;
}

}  // namespace

Cp932Char Cp932CharAt(std::string_view text, size_t pos) {
  if (pos >= text.size()) return {};
  const uint8_t b = static_cast<uint8_t>(text[pos]);
  if (!sys::IsLeadByte(b)) return {b, 1, false};
  if (pos + 1 < text.size() && sys::IsTrailByte(static_cast<uint8_t>(text[pos + 1])))
    return {static_cast<uint32_t>(b) << 8 | static_cast<uint8_t>(text[pos + 1]), 2, false};
  return {b, 1, true};
}

std::string ToFullWidthCp932(std::string_view text, size_t maxBytes) {
  const Table& t = GetTable();
  std::string out;
  out.reserve(text.size() * 2 < maxBytes ? text.size() * 2 : maxBytes);
  auto emit = [&](const char* bytes, size_t n) {
    if (out.size() + n > maxBytes) return false;
    out.append(bytes, n);
    return true;
  };
  auto emitPair = [&](uint16_t code) {
    const char p[2] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
    return emit(p, 2);
  };
  for (size_t pos = 0; pos < text.size();) {
    const Cp932Char c = Cp932CharAt(text, pos);
    pos += c.length;
    if (c.broken) continue;  // half a character: nothing sensible to show
    if (c.length == 2) {
      if (!emitPair(static_cast<uint16_t>(c.code))) break;
      continue;
    }
    const uint8_t b = static_cast<uint8_t>(c.code);
    // A kana followed by a voiced or semi-voiced mark becomes the one composed kana.
    if (b >= 0xA6 && b <= 0xDD && pos < text.size()) {
      const uint8_t next = static_cast<uint8_t>(text[pos]);
      char16_t composed = 0;
      if (next == kVoicedMark) composed = Voiced(kKana[b - 0xA1]);
      if (next == kSemiVoicedMark) composed = SemiVoiced(kKana[b - 0xA1]);
      if (composed) {
        if (uint16_t code = PairOf(composed)) {
          if (!emitPair(code)) break;
          ++pos;
          continue;
        }
      }
    }
    if (t.single[b] != 0) {
      if (!emitPair(t.single[b])) break;
    } else {
      const char one = static_cast<char>(b);
      if (!emit(&one, 1)) break;
    }
  }
  return out;
}

}  // namespace font
