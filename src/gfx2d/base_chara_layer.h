// The picture layer: a layer that draws both of its pages (so a new picture can
// cross-fade over the old one), follows the mouse, can be dragged, runs the region
// scripts of its touch map, and carries a click callback with event strings of the form
// file?label. Plain pictures and the fade layer are picture layers; windows, controls,
// panels and the deformable pictures derive from it.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "gfx2d/base_layer.h"
#include "gfx2d/layer_scene_hooks.h"

// ---- Where a layer's input leaves it ----
//
// Region-script lines and clicked region numbers go to the current scene of the layers
// (LayerScene()); click callbacks to the scene the layer is attached to. A layer made
// outside any scene (tools, tests) sends them nowhere.

// Runs one command line through the current scene (nothing without one).
void ExecLayerCommandLine(const char* line);
// Sets a temporary number variable through the current scene (nothing without one).
void SetLayerTempFlagNum(const char* name, double value);

// A scene operation a picture calls with the file and label of one of its event strings
// (either may be null). Buttons and grid items bind the scene's jump or call.
using ClickOperation = void (*)(LayerSceneHooks* owner, const char* file, const char* label);
struct ClickCallback {
  ClickOperation operation = nullptr;
  int32_t id = -1;
};

// The owner scene's jump or call to an event, as click operations.
void SceneJumpEvent(LayerSceneHooks* owner, const char* file, const char* label);
void SceneCallEvent(LayerSceneHooks* owner, const char* file, const char* label);
// The owner scene's menu call: a touched picture of a loaded event picture or stand
// character calls its event as a menu over the story, which the story waits under.
void SceneCallMenuEvent(LayerSceneHooks* owner, const char* file, const char* label);

// Result bits of C_BaseCharaLayer::HandleMouse.
constexpr int kMousePressed = 1;   // a press taken by this layer
constexpr int kMouseReleased = 2;  // a left release over this layer
constexpr int kMouseControl = 8;   // reported by the control classes

// Bits of g_MouseEvents: button message 0x201 + n sets bit n.
constexpr uint32_t kLeftDownBit = 1u << 0, kLeftUpBit = 1u << 1, kRightDownBit = 1u << 3, kRightUpBit = 1u << 4;

// The left button went down and came up again within this frame: a click quicker than a
// frame, as a light tap or a tool that sends both at once gives. The bits alone do not
// say the order; the button no longer held says the release came last.
bool LeftClickWithinFrame();

class C_BaseCharaLayer : public C_BaseLayer {
 public:
  C_BaseCharaLayer() = default;
  ~C_BaseCharaLayer() override = default;

  // Advances both pages, ends a finished cross-fade, moves a dragged page with the mouse
  // and returns the state flags.
  int Update(int) override;
  int Tick() override { return Update(0); }
  // The front page being dragged follows the mouse; a left release ends the drag.
  void FollowLeftDrag();
  // Still pages, no drag, and no old cross-fade picture waiting to be given back.
  bool AtRest() const override;

  // Draws the back page, then the front page, at depth z inside a g_Sprite batch the
  // caller has begun. A page that is not enabled, has alpha 0 or no texture is skipped;
  // the back page draws opaque so the old picture stays under a fading new one.
  virtual void DrawPages(float z);
  // The front page's picture replaced (an empty name leaves it without one).
  virtual void ChangePicture(const char* name);
  virtual void ResetDrag();
  // The mouse of this frame: hover regions, drags, clicks. pass 0: the layer is offered
  // the mouse; 1: another layer of the group has taken it, so this one follows the hover
  // and releases but takes no press. Returns kMousePressed / kMouseReleased bits.
  virtual int HandleMouse(int pass);
  // The right button's part of the mouse step: a press on a draggable picture starts a
  // drag, a release ends it. True when the right button did something this frame.
  bool HandleRightButton(bool mayTakePress, int& result);

  // The new picture fades in on the front page over timeMs while the old one, moved to
  // the back page, fades out under it; the old one is given back when the fade ends.
  void CrossFadePicture(uint32_t timeMs, const char* file);
  // The point (centred screen pixels) lies in the front page's rectangle, edges included
  // (rotation is not considered).
  bool HitTest(int32_t mouseX, int32_t mouseY);
  void AttachScene(LayerSceneHooks* scene);
  void SetClickCallback(LayerSceneHooks* scene, ClickOperation operation, int32_t id = -1);
  void AddEventString(const std::string& s) { eventStrings.push_back(s); }
  void SetEventStrings(const std::vector<std::string>& list) { eventStrings = list; }
  void SetOwnEvent(const std::string& s) { ownEvent = s; }
  // The part of eventStrings[n] before / after its first '?' (all of it without one);
  // null past the end. Valid until the next call of the same operation.
  const char* GetEventFile(size_t n);
  const char* GetEventLabel(size_t n);
  // The same for ownEvent; null while it is empty.
  const char* GetOwnEventFile();
  const char* GetOwnEventLabel();

  uint8_t mouseEnabled = 0;
  uint8_t draggable = 0;
  uint8_t reportsHits = 1;
  uint8_t editMode = 0;  // stand characters: the scene's mouse-operation switch
  uint8_t leftDragging = 0;
  uint8_t rightDragging = 0;  // recorded only
  uint8_t upper = 0;          // plain pictures: drawn after the message windows
  int32_t leftGrabX = 0, leftGrabY = 0;    // mouse minus page centre when the drag began
  int32_t rightGrabX = 0, rightGrabY = 0;
  std::vector<std::string> eventStrings;  // entry 0 goes to the click callback
  std::string ownEvent;
  std::string regionVariable;  // temporary variable that receives the clicked region
  uint8_t callbackSuppressed = 0;
  LayerSceneHooks* owner = nullptr;
  ClickCallback clickCallback;

 private:
  // Every line of one event text of a region, in order, to the dispatcher.
  void RunRegionLines(int32_t region, int32_t event);

  std::string eventFile_, eventLabel_, ownFile_, ownLabel_;
};

// A group of layers the scene offers the mouse together, each with a flag byte.
struct LayerGroupEntry {
  C_BaseCharaLayer* layer = nullptr;
  uint8_t flag = 0;
};
using LayerGroup = std::vector<LayerGroupEntry>;

// Offers the mouse to the layers in order; the first that takes a press (kMousePressed or
// kMouseControl) ends the offer, and every other layer is then told so with
// HandleMouse(1). The result of the layer that ended it, else of the last one (0 when the
// group is empty).
int UpdateLayerGroupInput(LayerGroup& group);
// Ends the drags of the layers whose flag is set.
void ResetLayerGroupDrag(LayerGroup& group);
