/*
 * Turns attribute text into numbers, flags, colours and fixed-size fields, and resolves picture
 * placement. Placement runs in order: ReadPositionAttribute collects the raw values,
 * EvComputeScale turns a wanted size into a scale, EvComputeAnchoredPos uses that scale to find
 * the centre, and ToPagePlacement converts the result to page units. The picture tests go the
 * other way, dividing page values by g_LayoutScale before they compare. Malformed numbers are not
 * reported: the readers stop at the first character that does not fit.
 */
#include "commands/attributes.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>

#include "core/debug_output.h"
#include "core/globals.h"
#include "gfx2d/solid_chara_layer.h"
#include "script/flag_store.h"

namespace {

// Plain comparisons, so neither the locale nor a negative char matters, as they would with
// isspace.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Gives -1 for anything else, which ReadColour uses as its stop sign.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The factor by which an anchor moves the placed point from the picture's centre.
float AnchorFactor(int anchor) {
  // The centre lies half a picture to the right of the left edge, or below the top one, hence the
  // positive half for -1.
  if (anchor == -1) return 0.5f;
  if (anchor == 1) return -0.5f;
  return 0.0f;
}

// Reading past the end gives a zero byte, so the callers need no length check of their own for
// empty or short text.
char ByteAt(std::string_view s, size_t i) { return i < s.size() ? s[i] : '\0'; }

}  // namespace

// ---- Numbers, booleans, colours ----

int ReadInt(std::string_view value) {
  size_t i = 0, n = value.size();
  while (i < n && IsSpace(value[i])) ++i;
  bool negative = false;
  // Only one sign is taken: "+-5" finds no digit after it and reads 0.
  if (i < n && (value[i] == '+' || value[i] == '-')) negative = value[i++] == '-';
  long long v = 0;
  for (; i < n && IsDigit(value[i]); ++i) {
    v = v * 10 + (value[i] - '0');
    // The cap is one above INT_MAX so that "-2147483648" still negates to INT_MIN; the positive
    // case is brought down to INT_MAX below.
    if (v > static_cast<long long>(INT_MAX) + 1) v = static_cast<long long>(INT_MAX) + 1;
  }
  if (negative) v = -v;
  if (v > INT_MAX) v = INT_MAX;
  return static_cast<int>(v);
}

double ReadNumber(std::string_view value) { return FlagTextToNum(std::string(value)); }

float ReadFloat(std::string_view value) {
  // A number beyond the float range becomes an infinity by rule, not by an undefined cast.
  double v = ReadNumber(value);
  if (v > std::numeric_limits<float>::max()) return std::numeric_limits<float>::infinity();
  if (v < -std::numeric_limits<float>::max()) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(v);
}

bool ReadBool(std::string_view value, BoolSpelling spelling) {
  // The match is on the whole text, so " true" with a leading space is false.
  if (value == "true") return true;
  switch (spelling) {
    case BoolSpelling::kTrueAnyCase: return value == "TRUE" || value == "True";
    case BoolSpelling::kTrueOrUpper: return value == "TRUE";
    case BoolSpelling::kTrueOnly: return false;
  }
  return false;
}

uint32_t ReadColour(std::string_view value) {
  size_t i = 0, n = value.size();
  while (i < n && IsSpace(value[i])) ++i;
  // The prefix is skipped only when a hex digit follows. "0x1F" gives 31, while a bare "0x" reads
  // its own "0", stops at the "x" and gives 0.
  if (i + 1 < n && value[i] == '0' && (value[i + 1] == 'x' || value[i + 1] == 'X') && i + 2 < n &&
      HexDigit(value[i + 2]) >= 0)
    i += 2;
  // 64 bits leave room for the one digit that passes the 32-bit range before the value is
  // saturated.
  uint64_t v = 0;
  for (; i < n && HexDigit(value[i]) >= 0; ++i) {
    v = v << 4 | static_cast<uint64_t>(HexDigit(value[i]));
    if (v > 0xFFFFFFFFu) v = 0x100000000u;  // saturated; stays above the range
  }
  return v > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(v);
}

// ---- Fixed-size fields ----

bool StoreField(std::string_view value, size_t fieldBytes, std::string& field) {
  if (!FitsField(value, fieldBytes)) return false;
  field.assign(value);
  return true;
}

bool StoreField(std::string_view value, char* field, size_t fieldBytes) {
  // Nothing is written before both checks pass, so a refused value leaves the array as it was.
  if (field == nullptr || !FitsField(value, fieldBytes)) return false;
  std::memcpy(field, value.data(), value.size());
  // FitsField guarantees the value is shorter than the field, so the terminator always has room.
  field[value.size()] = '\0';
  return true;
}

void ReportOverlongValue(std::string_view command, std::string_view key, size_t fieldBytes) {
  // The views need not end in a zero byte, so their lengths are passed along. The number printed
  // is the longest value that fits, without the terminator.
  DebugPrintf("%.*s: the value of %.*s is longer than %zu bytes; the command is refused\n",
              static_cast<int>(command.size()), command.data(), static_cast<int>(key.size()), key.data(),
              fieldBytes - 1);
}

// ---- Placement ----

bool ReadPositionAttribute(PositionSet& set, std::string_view key, std::string_view value) {
  // An integer of -99999 or below cannot be told from a missing attribute, because IsPresent then
  // says no.
  if (key == "left") set.left = ReadInt(value);
  else if (key == "right") set.right = ReadInt(value);
  else if (key == "top") set.top = ReadInt(value);
  else if (key == "bottom") set.bottom = ReadInt(value);
  else if (key == "width") set.width = ReadInt(value);
  else if (key == "height") set.height = ReadInt(value);
  else if (key == "pos_x") set.x = ReadFloat(value);
  else if (key == "pos_y") set.y = ReadFloat(value);
  else if (key == "scale_w") set.scaleX = ReadFloat(value);
  else if (key == "scale_h") set.scaleY = ReadFloat(value);
  else if (key == "center_h") EvParseHAlign(value, set);
  else if (key == "center_v") EvParseVAlign(value, set);
  else return false;
  return true;
}

bool IsPositionKey(std::string_view key) {
  // Asking the reader itself, on a throwaway set, keeps the two lists of keys from drifting apart.
  PositionSet scratch;
  return ReadPositionAttribute(scratch, key, "");
}

void EvParseHAlign(std::string_view text, PositionSet& set) {
  char c = ByteAt(text, 0);
  // Only the first byte counts: "-1" and "left" give -1, "1" and "Right" give 1, "0" and "center"
  // give 0.
  set.anchorX = (c == '-' || c == 'L' || c == 'l') ? -1 : (c == '1' || c == 'R' || c == 'r') ? 1 : 0;
  set.anchorXGiven = 1;
}

void EvParseVAlign(std::string_view text, PositionSet& set) {
  char c = ByteAt(text, 0);
  set.anchorY = (c == '-' || c == 'T' || c == 't') ? -1 : (c == '1' || c == 'B' || c == 'b') ? 1 : 0;
  set.anchorYGiven = 1;
}

// A wanted width of 320 over a picture 640 wide gives 0.5. Without a size, or with a picture size
// of 0, the axis keeps its scale. Call this before EvComputeAnchoredPos, which multiplies by the
// scale.
bool EvComputeScale(PositionSet& set, float pictureWidth, float pictureHeight) {
  if (IsPresent(set.width) && pictureWidth != 0.0f) set.scaleX = static_cast<float>(set.width) / pictureWidth;
  if (IsPresent(set.height) && pictureHeight != 0.0f)
    set.scaleY = static_cast<float>(set.height) / pictureHeight;
  set.scaled = 1;
  return true;
}

int EvComputeAnchoredPos(PositionSet& set, int baseWidth, float pictureWidth, float pictureHeight,
                         int baseHeight) {
  if (baseWidth == 0) baseWidth = g_DesignWidth;
  if (baseHeight == 0) baseHeight = g_DesignHeight;
  const float halfW = static_cast<float>(baseWidth / 2);
  const float halfH = static_cast<float>(baseHeight / 2);

  // With base width 800, a picture 100 wide at scale 1 and left 10, the anchor is -1 and x is 10 +
  // 50 - 400 = -340. With right 10 instead, x is 400 - 10 - 50 = 340.
  if (IsPresent(set.left)) {
    if (!set.anchorXGiven) set.anchorX = -1;
    set.x = static_cast<float>(set.left) + pictureWidth * set.scaleX * AnchorFactor(set.anchorX) - halfW;
  } else if (IsPresent(set.right)) {
    if (!set.anchorXGiven) set.anchorX = 1;
    set.x = halfW - static_cast<float>(set.right) + pictureWidth * set.scaleX * AnchorFactor(set.anchorX);
  } else if (!set.anchorXGiven) {
    set.anchorX = 0;
  }

  if (IsPresent(set.top)) {
    if (!set.anchorYGiven) set.anchorY = -1;
    set.y = static_cast<float>(set.top) + pictureHeight * set.scaleY * AnchorFactor(set.anchorY) - halfH;
  } else if (IsPresent(set.bottom)) {
    if (!set.anchorYGiven) set.anchorY = 1;
    set.y = halfH - static_cast<float>(set.bottom) + pictureHeight * set.scaleY * AnchorFactor(set.anchorY);
  } else if (!set.anchorYGiven) {
    set.anchorY = 0;
  }
  return 1;
}

PagePlacement ToPagePlacement(const PositionSet& set) {
  return {set.x * g_LayoutScale, set.y * g_LayoutScale, set.scaleX * g_LayoutScale, set.scaleY * g_LayoutScale};
}

// ---- Picture tests ----

namespace {

// The stand character shows a picture: its front mesh page names one.
bool HasPicture(C_SolidCharaLayer& layer) { return layer.FrontMesh()->meshName[0] != '\0'; }

}  // namespace

bool EvLayerAtPosition(C_SolidCharaLayer& layer, float x, float y) {
  if (!HasPicture(layer)) return false;
  const LayerPage* p = layer.Front();
  // The division undoes ToPagePlacement, so the comparison is in design pixels whatever the layout
  // scale.
  return std::fabs(p->x / g_LayoutScale - x) <= 1.0f && std::fabs(p->y / g_LayoutScale - y) <= 1.0f;
}

bool EvLayerAtScale(C_SolidCharaLayer& layer, float scaleX, float scaleY) {
  if (!HasPicture(layer)) return false;
  const LayerPage* p = layer.Front();
  return std::fabs(p->scaleX / g_LayoutScale - scaleX) <= 0.01f && std::fabs(p->scaleY / g_LayoutScale - scaleY) <= 0.01f;
}

bool EvMatchNamePrefix7(std::string_view name, C_SolidCharaLayer& layer) {
  if (!HasPicture(layer)) return false;
  // A name under 7 bytes matches only an equally short, identical one.
  return std::string_view(layer.sldtName).substr(0, 7) == name.substr(0, 7);
}

bool EvMatchNameChar8(C_SolidCharaLayer& layer, std::string_view name) {
  if (!HasPicture(layer)) return false;
  const std::string_view own = layer.sldtName;
  if (own.size() < 7 || name.size() < 7) return false;
  // A 7-byte name matches another 7-byte name here, but not a longer one whose eighth byte is a
  // visible character.
  return ByteAt(own, 7) == ByteAt(name, 7);
}

LayerNames EvSetNameWithSuffix(std::string_view name) {
  if (name.empty()) return {};
  return {std::string(name) + ",0,0,", std::string(name)};
}
