// The root of every 2D layer: two pages (front and back), each with one picture, its
// placement and tint, and four animations of its own (motion keys, a spline path, a
// colour fade and a patch fade). Cross-fades are made of the two pages: the new picture
// on the front page, the old one on the back page, fading in opposite directions.
//
// Positions are screen pixels (design space times g_LayoutScale) with the origin at the
// screen centre and y down. Tweens compare g_NowMs with the value taken at their start,
// so they run in wall-clock time and are not frozen with the frame clock.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/base_object.h"
#include "gfx2d/layer_motion.h"
#include "gfx2d/texture_fact.h"
#include "gfx2d/touch_map.h"

// Longest picture name a page keeps, in bytes; a longer name is refused, since a cut name
// would give its cache reference back under another name.
constexpr size_t kPageNameMax = 127;

struct LayerPage {
  uint8_t enabled = 0;           // takes part in drawing and hit tests
  uint8_t fromTextureCache = 0;  // 1: texture belongs to the cache under name; 0: owned
  uint8_t uvTransform = 0;       // 1: DrawQuad applies the texture-coordinate transform
  char name[kPageNameMax + 1] = {};
  gpu::Texture* texture = nullptr;
  gpu::Surface* depthSurface = nullptr;  // only a blank render-target page has one
  const TexSizeInfo* sizeInfo = nullptr;  // the cache's block for name, or ownSize
  TexSizeInfo ownSize;
  int32_t imageRect[4] = {0, 0, 0, 0};  // left, top, right, bottom in image pixels
  int32_t texelRect[4] = {0, 0, 0, 0};  // the same in texels: the sprite source rectangle
  float x = 0, y = 0, z = 0;
  float rotationX = 0, rotationY = 0;  // only the deformable pictures apply these
  float rotation = 0;                  // about the screen normal, radians
  float scaleX = 1.0f, scaleY = 1.0f;
  int16_t width = 0, height = 0;       // picture size in image pixels
  uint32_t colour = 0xFFFFFFFF;        // ARGB tint; alpha 0: invisible and untouchable
  float uvOffsetU = 0, uvOffsetV = 0, uvScaleU = 1.0f, uvScaleV = 1.0f;
  int32_t builtinId = -1;  // built-in picture 0-5, else -1

  // Motion keys, spline and colour fade.
  PageMotion motion;

  // Patch fade: an overlay picture blended into a rectangle of the page's texture. The
  // texture it writes is always the page's own (a cached picture is copied first), so
  // other holders of the same picture never see the patch.
  gpu::Texture* patchOverlay = nullptr;  // system-memory copy of the overlay
  gpu::Texture* patchBackup = nullptr;   // system-memory copy of the covered texels
  gpu::Texture* patchTarget = nullptr;   // the page texture the fade started on (not owned)
  uint32_t patchMs = 0, patchStartMs = 0;
  int32_t patchLeft = 0, patchTop = 0;   // texels
  float patchWidth = 0, patchHeight = 0; // texels
  uint8_t patchRunning = 0;
  uint8_t patchClockTaken = 0;

  TouchMap touchMap;

  // The size block in use (the default one before any picture).
  const TexSizeInfo& Size() const { return sizeInfo ? *sizeInfo : ownSize; }
  uint32_t Alpha() const { return colour >> 24; }
  // The page's fields the animations drive.
  PagePose Pose() { return PagePose{x, y, z, scaleX, scaleY, colour}; }
};

// The placement of a page's quad: rotation about z, then scaling, then translation (row
// vectors). Every layer draws its unit quad through this.
gpu::Matrix RotateScaleTranslate(float rotation, float sx, float sy, float tx, float ty, float tz = 0.0f);

class C_BaseLayer : public C_BaseObject {
 public:
  C_BaseLayer();
  // Gives back both pictures, the patch copies and the depth surface.
  ~C_BaseLayer() override;
  C_BaseLayer(const C_BaseLayer&) = delete;
  C_BaseLayer& operator=(const C_BaseLayer&) = delete;

  // Every operation that takes backPage acts on the front page when it is 0 and on the
  // back page otherwise (callers pass pageIndex or pageIndex ^ 1).
  virtual void Init() {}
  virtual void Clear() {}
  virtual int Update(int) { return 0; }
  // Called on every layer each frame; the scene adds up the results.
  virtual int Tick() { return 0; }
  // True only when the layer draws exactly what it drew in the frame before and goes on
  // doing so until something acts on it (a script line, an input): then the engine may
  // keep the last picture instead of drawing the frame again. A layer that cannot vouch
  // for that says no, so a class that adds motion of its own, and does not also add it
  // here, is drawn every frame rather than frozen by mistake.
  virtual bool AtRest() const { return false; }
  // The front page through the shared sprite batcher, which the caller has begun.
  virtual void Draw();
  virtual void SwapPages();
  virtual bool IsBackPageShown();
  virtual void ClearMotionKeys(int backPage);
  // relative 1: x, y and the scales are offsets from the page as it is now.
  virtual void AddMotionKey(int32_t relative, float x, float y, float z, float scaleX, float scaleY,
                            uint32_t timeMs, int backPage);
  virtual void StartMotion(int backPage);
  virtual void FadeColour(uint32_t argb, uint32_t timeMs, int backPage);
  virtual void FadeAlpha(uint8_t alpha, uint32_t timeMs, int backPage);
  // Blends picture into the page's texture at (x, y) image pixels over timeMs; refused
  // (nothing starts) when it does not fit in the page picture or cannot be loaded. A fade
  // still running on the page is ended first, without its last step.
  virtual void StartPatchFade(const char* picture, int32_t x, int32_t y, uint32_t timeMs, int backPage);
  // One blend pass from the saved texels at progress 0..1; steps do not accumulate.
  virtual void PatchFadeStep(float progress, int backPage);
  // Drops any spline and seeds a new one with the page's position and scale.
  virtual void ClearSpline(int backPage);
  // relative 1: offsets from the previous point, so relative points accumulate.
  virtual void AddSplinePoint(int32_t relative, float x, float y, float ignored, float scaleX, float scaleY,
                              int backPage);
  virtual void StartSpline(uint32_t timeMs, int backPage);
  // Advances motion keys, spline, colour fade and patch fade, in that order; finishNow
  // puts each at its end.
  virtual void UpdatePage(int backPage, uint8_t finishNow);
  virtual void FinishAnimations();
  // stateFlags: 2 while a colour or patch fade runs on the front page, 4 while its motion
  // keys or spline run.
  virtual void ComputeStateFlags();
  // The picture file from the texture cache, with its touch map; sourceRect (image
  // pixels) or null for the whole picture.
  virtual void SetPicture(const char* file, const int32_t* sourceRect, int backPage);
  // A built-in marker picture (0-5) from the cache; name and sizes stay as they were.
  virtual void CreateSpriteFromTextureFact(int32_t builtinId, int backPage);
  // A blank render target of width x height with its own depth surface.
  virtual gpu::Result CreateSpriteInitTexture(int32_t width, int32_t height, int32_t ignored, int backPage);
  // The page's own picture: base with overlay blended in at (x, y) base pixels. Leaves
  // the page as it was when the overlay does not fit or a picture cannot be made. name is
  // the caller's to set.
  virtual void ComposePicture(const char* base, const char* overlay, int32_t x, int32_t y, int backPage);
  // The page's own picture: base with each part blended in at its position, in list
  // order; a part that does not fit or does not load is skipped. Returns the base's image
  // height over its texture height (1.0, also when the base cannot be loaded, which leaves
  // the page as it was).
  virtual float ComposePictureParts(const char* base, const std::vector<std::string>& partNames,
                                    const std::vector<std::pair<int32_t, int32_t>>& partPositions,
                                    int backPage);
  virtual const char* GetPictureName();

  // Placement of a page's rectangle (otherPage 0: front page).
  float GetLeft(int otherPage);
  float GetTop(int otherPage);
  float GetScaledWidth(int otherPage);
  float GetScaledHeight(int otherPage);
  // Places the front page's left or top edge at value design pixels.
  void SetLeft(float value);
  void SetTop(float value);
  // Shown, front page enabled and not fully transparent.
  bool IsShown();
  // Gives the page's picture back: to the cache by name, or released when owned.
  void ReleaseTexture(int backPage);
  // Both pages as textured quads in the y-down space of Begin2D, with separate alpha
  // blending so that the layer can be drawn into the shared 2D target and keep its
  // coverage in the target's alpha.
  void DrawQuad();

  LayerPage* Page(int backPage) { return pages[backPage ? pageIndex ^ 1 : pageIndex]; }
  LayerPage* Front() { return pages[pageIndex]; }
  LayerPage* Back() { return pages[pageIndex ^ 1]; }

  uint8_t exists = 0;  // set by the window classes when a window is set up or shown
  uint8_t shown = 1;   // master switch: while 0 nothing is drawn or takes the mouse
  int32_t stateFlags = 0;
  int32_t touchRegion = -1;  // region under the mouse at the last mouse handling
  int32_t serial = 0;        // 1 + the layers constructed before this one
  int32_t pageIndex = 0;     // stays 0: SwapPages exchanges the records instead
  LayerPage* pages[2];

 protected:
  // No motion keys, spline, colour fade or patch fade run on either page.
  bool PagesAtRest() const;
  // Releases the patch copies and resets every patch field.
  void EndPatchFade(LayerPage* page);
  // Gives back the page's texture (and a render target's depth surface) but keeps its
  // name: the picture operations that replace a texture leave the name to their caller.
  void DropTexture(LayerPage* page);
  // Makes the page texture the page's own: a cached texture is copied and its reference
  // given back. False when the copy cannot be made (the page is unchanged).
  bool OwnTexture(LayerPage* page);
  // Puts a composed picture of w x h texels (the base's own size) on the page as its own
  // texture, with sizes, rectangles and the touch map of baseName. False when the texture
  // cannot be made (the page is unchanged).
  bool InstallComposed(LayerPage* page, const char* baseName, const uint32_t* texels, int32_t pitchBytes,
                       uint32_t w, uint32_t h);
};

// Layers constructed so far in the process (the serial of the last one).
int32_t LayerSerialCount();
