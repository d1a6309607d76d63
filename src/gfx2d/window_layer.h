// The window of the 2D layer tree: a picture layer whose front page is the window's
// frame (one quad, or a nine-cell frame for "win_h.png" pictures that keeps its corners
// undistorted at any size), with a text area on top. The text area is a render target
// of its own; the typewriter (window_typewriter.cpp) writes glyphs into it one by one
// at the window's typing speed, so a frame costs only the glyphs that newly came due,
// and the window composites the target over its frame each time it is drawn.
//
// Set-up order: SetPicture (front page, the frame), SetWindow (which reads the picture's
// name and leaves the window transparent), SetTextArea, SetFont, SetPitch, then Show.
// Each frame the owner calls RenderPendingText immediately before Draw.
//
// Text is code page 932 bytes. Positions of pages are screen pixels from the screen
// centre, y down; the text target is in design pixels and is drawn scaled by
// g_LayoutScale.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "gfx2d/base_chara_layer.h"
#include "gfx2d/layer_scene_hooks.h"
#include "platform/gpu/vertex_formats.h"

class C_BaseScene;
namespace font {
class Font;
}

// What GetFont copies out: the last arguments of SetFont.
struct FontRecord {
  uint32_t size = 0;    // pixels
  uint32_t weight = 0;  // 0 the default weight, 400 normal, 700 bold
  char face[63] = {};   // code page 932, zero-terminated
  uint8_t fontType = 0;
};

// Pre-transformed vertex of the frame and of the glyph quad: back-buffer pixels.
using FrameVertex = gpu::ScreenVertex;

// Window kinds the registry assigns; only 0 changes what the window itself does.
enum WindowKind : int32_t {
  kWindowNone = -1,
  kWindowMessage = 0,    // "MES": wait cursor, its text settings are always saved
  kWindowSelect = 1,     // "SEL"
  kWindowDialog = 2,     // "DIALOG", "D_BTN"
  kWindowPlain = 3,      // "PLN", panels and their plain children, pop-ups
  kWindowButton = 4,     // "BTN", "MULTI_BTN", "STATUS_BTN"
  kWindowHistory = 5,    // "HIST"
  kWindowSlider = 6,     // "SLIDE", ...
  kWindowCheck = 7,      // "CHECK", ...
  kWindowSelButton = 9,  // "SELBTN"
};

// The nine-cell frame's border, screen pixels at every layout scale.
constexpr float kFrameBorder = 24.0f;
constexpr int kFrameVertexCount = 54;
constexpr int kWaitCursorCount = 5;
// Vertices of one glyph's draw: ten quads of two triangles.
constexpr int kGlyphVertexCount = 60;  // a glyph's ten quads as a triangle list

class C_WindowLayer : public C_BaseCharaLayer {
 public:
  C_WindowLayer();
  ~C_WindowLayer() override;

  void Init() override {}
  void Clear() override {}
  // The page animations, emptying a window that has faded out, the wait cursor, the
  // drag, then following the parent and moving the bound children (window_update.cpp).
  int Update(int ms) override;
  int Tick() override { return Update(0); }
  // Besides the picture layer's rules: not typing, no turning wait cursor shown and no
  // hover pop-up counting down.
  bool AtRest() const override;
  void Draw() override;
  // 2 while the front page's colour fade runs (a patch fade does not count), 4 while its
  // motion keys or spline run, 8 while the window types.
  void ComputeStateFlags() override;

  virtual void ReleaseDeviceObjects();
  virtual void RestoreDeviceObjects();
  virtual void SetCurrentWindow(uint8_t flag) { isCurrentWindow = flag; }
  virtual void RenderPendingText();
  virtual bool IsTyping() const;
  virtual void ShowAllText() { showAllRequested = 1; }
  virtual void SetWindow(int32_t kind, float width, float height, float x, float y, uint8_t draggable, int32_t);
  virtual void SetTextArea(float left, float top, float right, float bottom);
  virtual void SetFont(uint8_t fontType, int32_t size, const char* face, int32_t weight);
  virtual void SetPitch(int32_t charSpacing, int32_t lineSpacing);
  virtual void Show(int32_t fadeMs);
  virtual void Hide(int32_t fadeMs);
  virtual void SetText(const char* text, int32_t);
  virtual void GetTextArea(float out[4]) const;
  virtual void GetFont(FontRecord* out) const;
  virtual int32_t GetResult() { return 0; }
  // Counts the mouse's rest on the window and shows or takes down its pop-up.
  virtual void HoverPopup();
  virtual void UnusedSlot(int32_t) {}
  virtual void TypeText(int32_t);
  virtual void DrawTextLayer(uint8_t backPage);
  virtual void SetEnabled(uint8_t flag) { enabled = flag; }
  virtual uint8_t IsEnabled() { return enabled; }

  // The picture layer's mouse handling with the window's rules: only while enabled,
  // touch regions only while the scene has no event running, click commands after a
  // click in a region, and a region under the mouse takes it.
  int HandleMouse(int pass) override;

  // ---- bindings, click commands, pop-up data (window_update.cpp) ----
  // Keeps the front page at the parent's front page plus the offsets SetWindow set.
  void FollowParent();
  // Puts every bound child at this window's position plus the child's offsets.
  void MoveChildren();
  // child follows parent from now on (it may be listed twice). A binding that would make
  // a window follow itself, directly or round a loop, is refused; a child bound to
  // another parent before leaves that parent's list.
  static void BindToParent(C_WindowLayer* child, C_WindowLayer* parent);
  // child no longer follows parent: its parent is cleared and every entry of it leaves
  // the parent's list. Nothing unless child is bound to parent or listed there.
  static void UnbindFromParent(C_WindowLayer* child, C_WindowLayer* parent);
  void ClearChildren();
  void AddClickCommand(const char* line);
  void ClearClickCommands() { clickCommands.clear(); }
  // Every click command, in order, to the event engine's command dispatcher.
  void RunClickCommands();
  // Nothing without a first text; a missing second or third is kept as "".
  void AddPickupData(const char* first, const char* second, const char* third);
  void ClearPickupData();
  void SetPopupText(const char* t) { popupText = t ? t : ""; }

  // Replaces the alpha byte of a page's colour; red, green and blue stay.
  void SetAlpha(uint8_t alpha, int backPage);
  // Empties the text target and stops typing.
  void ClearTextTarget();
  // The nine-cell frame of the front page as it stands now; centreInset 24 for a fixed
  // window, 8 for a draggable one (its centre reaches under the border).
  void LayOutFrame(float centreInset);

  // The name the scene's window lists know the window by: its type name ("MES", "BTN",
  // ...) and its page. Empty for a window outside the lists (a control's own parts).
  std::string type;
  int32_t page = 0;
  std::string Name() const { return type + " " + std::to_string(page); }

  uint8_t deviceObjectsReleased = 0;
  uint8_t showAllRequested = 0;
  uint8_t typingFinished = 0;
  uint8_t isCurrentWindow = 0;
  uint8_t enabled = 1;
  // No text layout of its own (SetWindow sets it; the text area, font and pitch clear it):
  // a save then keeps no text settings for the window.
  uint8_t defaultTextSettings = 1;
  // A panel's child: its clicks and hover pop-up are the panel's, and a save says so.
  uint8_t panelOwned = 0;
  int32_t kind = kWindowNone;
  std::string text;
  std::string popupText;
  int32_t hoverMs = 0;
  std::vector<std::string> pickupPictures, pickupExtras, pickupTexts;
  std::vector<C_WindowLayer*> children;  // not owned
  C_WindowLayer* parent = nullptr;       // not owned
  float parentOffsetX = 0, parentOffsetY = 0;
  float textWidth = 0, textHeight = 0;
  float textOffsetX = 0, textOffsetY = 0;
  float textLeft = 0, textTop = 0, textRight = 0, textBottom = 0;
  FontRecord font;
  int32_t charSpacing = 2, lineSpacing = 2;
  int32_t maxLineBytes = 80;
  int32_t charIndex = -1;
  float secondsPerChar = 0.05f;
  float charClock = 0.05f;
  int32_t lineBytes = 0;
  int32_t lineIndex = 0;
  int32_t penX = 0;
  C_Sprite* textTarget = nullptr;  // owned
  C_Sprite* waitCursors = nullptr;  // owned, kWaitCursorCount of them, message windows only
  float waitCursorOffsetX = 0, waitCursorOffsetY = 0;
  int32_t fontSize = 30;
  uint32_t textColour = 0xFFFFFFFF;
  int32_t fontType = 0;
  std::shared_ptr<font::Font> glyphFont;  // the font glyphs are rendered with
  // The glyphs this font has rendered, each in a cell of one owned texture (2 x fontSize
  // texels square, two blank texels between cells) with the metrics its pen needs: a
  // window types the same characters again and again, and a glyph rendered once is
  // neither rasterised nor uploaded again. All glyphs due in one call are drawn in one
  // list from this texture. Writing the texture while a draw not yet rasterised reads it
  // makes the software rasteriser finish everything queued first, so a call uploads each
  // new glyph before its draw, and the cells start over (once) only when all are taken.
  struct GlyphCell {
    int32_t cell = -1;  // -1: no ink, nothing uploaded
    int32_t blackBoxX = 0, originX = 0, cellIncX = 0;
  };
  gpu::Texture* glyphTexture = nullptr;  // owned
  int32_t glyphSide = 0, glyphCellsAcross = 0, glyphCellCount = 0, glyphCellsUsed = 0;
  std::unordered_map<uint32_t, GlyphCell> glyphCells;
  // Glyphs drawn into the text target since the window was made: what tools and
  // benchmarks compare against the glyphs they expect to have been typed.
  uint64_t glyphsDrawn = 0;
  bool hasTextRenderer = false;             // SetFont succeeded: RenderPendingText types
  std::vector<FrameVertex> frameVertices;
  gpu::VertexBuffer* frameVertexBuffer = nullptr;  // owned
  std::vector<std::string> clickCommands;

  // Draws the laid-out nine-cell frame of a page with its texture bound: the centre cell
  // at the frame's own centre alpha times the page's alpha, the border cells at the page's
  // factor (alpha and colour, in the texture factor).
  void DrawFrameCells(gpu::Device* d, uint32_t pageAlpha, uint32_t factor);

 private:
  void FillFrameBuffer();
  void DeleteTextTarget();
  void MakeTextTarget();  // a new one of trunc(textWidth) x trunc(textHeight)
  void DeleteWaitCursors();
  void ReleaseGlyphTextures();
  // Draws one character at the pen and advances it; false when its glyph could not be
  // uploaded (nothing moved but a line wrap).
  struct GlyphPass;  // the text target, states and glyph list, set once for a run of glyphs
  bool DrawGlyph(uint32_t code, int length, GlyphPass& pass);
  const GlyphCell* FindGlyph(uint32_t code, GlyphPass& pass);
  // The glyph texture of the cells SetFont laid out, made blank when the first glyph with
  // ink needs it; false when it cannot be made (the glyphs then type without ink).
  bool MakeGlyphTexture();
  void NewLine() {
    ++lineIndex;
    lineBytes = 0;
    penX = 0;
  }
  uint8_t ByteAt(int32_t i) const {
    return i >= 0 && static_cast<size_t>(i) < text.size() ? static_cast<uint8_t>(text[i]) : 0;
  }
};

// The picture names of the wait cursor's frames; the last is loaded but never drawn.
extern const char* const kWaitCursorPictures[kWaitCursorCount];
