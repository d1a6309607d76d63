// The readers every command handler shares for its attribute values, the placement that
// picture, stand-character and window commands read from their attributes (PositionSet)
// with the functions that resolve it, and the picture tests of the stand-character commands.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class C_SolidCharaLayer;

// ---- Numbers, booleans, colours ----

// An optional integer attribute that was not given.
constexpr int kAbsent = -99999;
// Present from -99998 up.
inline bool IsPresent(int v) { return v >= kAbsent + 1; }

// Leading decimal integer: white space skipped, an optional sign, digits; 0 when there are
// none. Digits beyond the int range give the nearest int (never an overflow), and a
// fraction is dropped ("3.000000", the text of a number variable, reads 3).
int ReadInt(std::string_view value);
// Leading decimal number (sign, digits, fraction, exponent); 0 when there is none. Hex,
// "inf" and "nan" are not numbers here.
double ReadNumber(std::string_view value);
float ReadFloat(std::string_view value);

// Which spellings of a boolean attribute count as true; every other value is false.
// Each command names its own set, and scripts are written against those sets.
enum class BoolSpelling {
  kTrueAnyCase,  // "true", "TRUE" or "True": the usual one
  kTrueOnly,     // exactly "true" (e.g. a window's draggable and clickable, ShowWindow's visible)
  kTrueOrUpper,  // "true" or "TRUE" (the Upper drawing group)
};
bool ReadBool(std::string_view value, BoolSpelling spelling = BoolSpelling::kTrueAnyCase);

// Hexadecimal ARGB: white space and an optional "0x"/"0X" skipped, hex digits read up to
// the first other character; 0 when there are none. More than eight digits saturate at
// 0xFFFFFFFF, as a 32-bit strtoul does. "FFFFFFFF" is opaque white.
uint32_t ReadColour(std::string_view value);

// ---- Fixed-size fields ----
//
// The handlers keep window type names in fixed fields and texts, file names and labels in
// 256-byte fields (a few file names in 255). A value that does not fit, terminator
// included, is refused whole: the field keeps what it held and the reader says false, so
// the handler can refuse the command and report it. It is never cut short, because a
// shortened type or file name could name another window or file than the one written.
//
// The type field holds 12 characters and the terminator: the longest window type names,
// "STATUS_CHECK" and "STATUS_SLIDE", are 12 characters, and a field one byte shorter would
// refuse the very windows scripts address by them. No longer name is a window type.
constexpr size_t kTypeFieldBytes = 13;
constexpr size_t kTextFieldBytes = 256;

// Whether the value fits a field of that many bytes with its terminator.
inline bool FitsField(std::string_view value, size_t fieldBytes) { return value.size() < fieldBytes; }
// Copies the value into the field when it fits; false (field unchanged) when not.
bool StoreField(std::string_view value, size_t fieldBytes, std::string& field);
// The same for a character array of fieldBytes bytes (always terminated when written).
bool StoreField(std::string_view value, char* field, size_t fieldBytes);
// The debug line for a refused value: the command, the attribute and the field size.
void ReportOverlongValue(std::string_view command, std::string_view key, size_t fieldBytes);

// Defaults of the window commands.
inline constexpr char kDefaultWindowType[] = "MES";
constexpr int kDefaultWindowPage = 0;

// ---- Placement ----

// The placement of a picture or window as a command gives it.
struct PositionSet {
  uint8_t scaled = 0;        // EvComputeScale has run
  uint8_t anchorXGiven = 0;  // "center_h" was given
  uint8_t anchorYGiven = 0;  // "center_v" was given
  int width = kAbsent;       // wanted size in design pixels ("width", "height")
  int height = kAbsent;
  float scaleX = 1.0f;  // "scale_w", "scale_h"; replaced by EvComputeScale for a given size
  float scaleY = 1.0f;
  // Distance of the anchor point from that edge of the base area.
  int left = kAbsent, right = kAbsent, top = kAbsent, bottom = kAbsent;
  float x = 0.0f;  // centre-origin position in design pixels; "pos_x" and "pos_y" set them
  float y = 0.0f;
  // Which point of the picture the edge distance places: -1 left/top edge, 0 centre,
  // 1 right/bottom edge.
  int anchorX = 0;
  int anchorY = 0;
};

// Reads one PositionSet attribute ("left", "top", "right", "bottom", "width", "height"
// as integers; "pos_x", "pos_y", "scale_w", "scale_h" as numbers; "center_h", "center_v"
// as anchor letters). False, and the set unchanged, for any other key.
bool ReadPositionAttribute(PositionSet& set, std::string_view key, std::string_view value);
// Whether the key is one ReadPositionAttribute reads.
bool IsPositionKey(std::string_view key);

// "center_h": from the first character, "-", "L" or "l" gives -1, "1", "R" or "r" gives 1,
// anything else 0; the anchor is marked given.
void EvParseHAlign(std::string_view text, PositionSet& set);
// "center_v": "-", "T" or "t" gives -1, "1", "B" or "b" gives 1, anything else 0.
void EvParseVAlign(std::string_view text, PositionSet& set);

// A given width (height) over a picture width (height) that is not 0 becomes the scale
// of that axis; the set is marked scaled. Always true.
bool EvComputeScale(PositionSet& set, float pictureWidth, float pictureHeight);

// Places the picture by its edge distances: with "left" given, x puts the anchor point
// that far from the base area's left edge (anchor -1 unless "center_h" chose another);
// else with "right" from the right edge (anchor 1); else x stays ("pos_x" or 0) and the
// anchor becomes 0 unless given. y alike with top and bottom. Left wins over right and top
// over bottom. The base halves are integer halves. A base width or height of 0 means the
// design size (g_DesignWidth, g_DesignHeight). Returns 1.
int EvComputeAnchoredPos(PositionSet& set, int baseWidth, float pictureWidth, float pictureHeight,
                         int baseHeight);

// What a command stores on a layer page: the resolved set times g_LayoutScale.
struct PagePlacement {
  float x, y, scaleX, scaleY;
};
PagePlacement ToPagePlacement(const PositionSet& set);

// ---- Picture tests of the stand-character commands ----

// The page's position over g_LayoutScale is within 1 of (x, y) on both axes.
// A layer whose front mesh page holds no picture (empty mesh name) fails every test.
bool EvLayerAtPosition(C_SolidCharaLayer& layer, float x, float y);
// The page's scale over g_LayoutScale is within 0.01 of the given scale on both axes.
bool EvLayerAtScale(C_SolidCharaLayer& layer, float scaleX, float scaleY);
// The first 7 bytes of the layer's sldtName equal the first 7 of name (shorter names
// compare whole).
bool EvMatchNamePrefix7(std::string_view name, C_SolidCharaLayer& layer);
// Both names are at least 7 bytes long and their 8th bytes are equal (the end of a 7-byte
// name counts as its 8th byte).
bool EvMatchNameChar8(C_SolidCharaLayer& layer, std::string_view name);

// The layer's composition key and overlay name for a picture name: name + ",0,0," and name;
// both empty for no name.
struct LayerNames {
  std::string compositionKey;
  std::string overlayName;
};
LayerNames EvSetNameWithSuffix(std::string_view name);
