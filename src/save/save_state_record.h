// The snapshot of a story scene that saves and loads carry: where the script stands (file,
// line, call stack), the default text target, the history flags, and the 2D layers as
// they were (background, standing pictures, the message, selection, plain, button,
// slider and check windows). Two of them live for the whole run: the checkpoint, taken
// while the story runs (a save made from a menu must describe the story, not the menu),
// and the save record, which a save fills from the checkpoint and a load reads into.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct FlagStore;
class C_BaseLayer;
class C_SlideLayer;
class C_SolidCharaLayer;
class C_WindowLayer;

// One picture layer, in design pixels. The name is bounded by the slot format's field.
struct PictureState {
  static constexpr size_t kNameMax = 127;
  float x = 0, y = 0, width = 0, height = 0;
  float texOffsetU = 0, texOffsetV = 0, texScaleU = 1.0f, texScaleV = 1.0f;
  uint32_t colour = 0;
  std::string name;
  bool used = false;
  bool shown = false;

  void Reset() { *this = PictureState{}; }
  void SetName(const std::string& n);
  // Reset, then the layer's current page: position and scaled size in design pixels
  // (divided by the layout scale, or kept when the scale is 0), the texture transform,
  // colour and picture name; shown only while the page is drawn (alpha above 0, the
  // layer's show flag and the page's enabled byte).
  void Capture(C_BaseLayer& layer);
};

// A standing character or event picture.
struct LayerState : PictureState {
  bool eventPart = false;
  std::string overlay;
  std::vector<std::string> events;

  void Reset() { *this = LayerState{}; }
  // Reset, then the picture, whether its front mesh is a part of an event picture, its
  // composition (expression overlay or the event picture's parts) and its event strings.
  void Capture(C_SolidCharaLayer& layer);
};

// A window of any kind.
struct WindowState : PictureState {
  static constexpr size_t kFontFaceMax = 62;
  float textLeft = 0, textTop = 0, textRight = 0, textBottom = 0;
  int32_t fontSize = 0, fontWeight = 0;
  std::string fontFace;
  uint8_t fontType = 0;
  float charInterval = 0;
  int32_t charSpacing = 0, lineSpacing = 0;
  std::string text;
  std::vector<std::string> events;
  std::vector<std::string> clickCommands;
  bool panelOwned = false;
  bool callFlag = false;
  bool enabled = false;
  bool upper = true;
  bool noTextLayout = false;

  void Reset() { *this = WindowState{}; }
  void SetFontFace(const std::string& f);
  // Reset, then the window: the picture, enabled, the draw-on-top flag and the text; the
  // text area, font, typing interval and pitch only while the window has a text layout of
  // its own; the panel-owned and call flags, the event strings and click commands. A
  // window calls (rather than jumps to) its target when its click callback is the call.
  void Capture(C_WindowLayer& window);
};

struct CheckState : WindowState {
  bool ticked = false;
  void Reset() { *this = CheckState{}; }
};

struct SlideState {
  float x = 0, y = 0, width = 0, height = 0;
  int32_t orientation = 0;
  float knobWidth = 0, knobHeight = 0;
  int32_t minimum = 0, maximum = 0, value = 0;
  uint32_t baseColour = 0, baseActiveColour = 0, knobColour = 0, knobActiveColour = 0;
  bool shown = false;

  void Reset() { *this = SlideState{}; }
  // Reset, then the slider's page as a picture is captured, its axis, knob (in design
  // pixels), range, value and four colours.
  void Capture(C_SlideLayer& slider);
};

struct SaveStateRecord {
  std::string saveDate;
  std::string saveName;
  std::string eventFile;
  int32_t eventLine = 0;
  std::vector<std::string> callStackFiles;
  std::vector<int> callStackLines;
  std::string bgmName;
  int32_t bgmVolume = 100;
  std::string drawWindowType = "MES";
  int32_t drawWindowIndex = 0;
  bool historyLock = false;
  bool historyAdd = true;
  PictureState background;
  std::vector<LayerState> stands;
  std::vector<WindowState> mesWindows, selWindows, plnWindows, btnWindows;
  std::vector<SlideState> sliders;
  std::vector<CheckState> checks;
  // The engine's live "E_" stores while a slot is written or read; the reset leaves them.
  FlagStore* eventNumbers = nullptr;
  FlagStore* eventTexts = nullptr;

  // Every field to its reset value, the seven lists emptied; the store pointers stay.
  void Reset();
  // The save's part of the checkpoint: position, call stack, text target, history flags,
  // background and the seven lists. The date and name are the save's own, and the music
  // is taken when the slot is written (it is what plays then, not at the checkpoint).
  void CopyFromCheckpoint(const SaveStateRecord& checkpoint);
};

// The length of the longest start of text of at most max bytes that ends on a whole
// (Shift-JIS) character: a stored name or a preview never ends in half a character.
size_t WholeCharacterPrefix(const std::string& text, size_t max);

// "%04d/%02d/%02d/ %02d:%02d:%02d" of the local time now.
std::string FormatSaveDate();

extern SaveStateRecord g_Checkpoint;
extern SaveStateRecord g_SaveRecord;
