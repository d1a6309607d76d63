// Stand-ins for the layers and 2D drawing steps the scene owns and draws before their
// own classes exist. Each keeps the calls the scene makes and does nothing else but
// report the call to the draw trace, so the scene's fixed draw order can be checked now;
// the layer code replaces each when it lands.
#pragma once
#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "core/pad_input.h"
#include "gfx2d/base_chara_layer.h"
#include "gfx2d/window_layer.h"


// Receives one line per draw step ("MES 0 draw", "begin2d 0 1", ...); empty: nothing is
// reported. Tests install it to record the order.
using SceneDrawTrace = std::function<void(const std::string& step)>;
void SetSceneDrawTrace(SceneDrawTrace trace);
void TraceSceneDraw(const std::string& step);

// A window of the scene: the real text window, named by its list and page, which also
// reports each draw step to the draw trace so the scene's fixed draw order stays
// checkable. The scene's lists (MES, SEL, PLN, BTN, CHECK, SLIDE, SELBTN) hold these.
// Stand-ins until their own classes exist: the dialog, its two buttons, the panels, the
// history window and the pop-ups are plain windows of this class too, and every list
// type makes a plain text window (selection, button, check, slider and grid windows
// behave as plain windows until then).
class SceneWindowStandIn : public C_WindowLayer {
 public:
  SceneWindowStandIn(std::string type, int page) : type(std::move(type)), page(page) {}

  void RenderPendingText() override {
    TraceSceneDraw(Name() + " text");
    C_WindowLayer::RenderPendingText();
  }
  void Draw() override {
    TraceSceneDraw(Name() + " draw");
    C_WindowLayer::Draw();
  }
  // Stand-in until the panels exist: a panel's draw of its pages draws nothing.
  void DrawPages(float z) override { TraceSceneDraw(Name() + " pages"); }
  void ReleaseDeviceObjects() override {
    TraceSceneDraw(Name() + " release");
    C_WindowLayer::ReleaseDeviceObjects();
  }
  void RestoreDeviceObjects() override {
    TraceSceneDraw(Name() + " restore");
    C_WindowLayer::RestoreDeviceObjects();
  }
  // Stand-in until the selection window exists: the event strings of a selection window,
  // line i of the window starts event i.
  std::string GetEventFile(int i) const { return i >= 0 && i < int(eventFiles.size()) ? eventFiles[i] : ""; }
  std::string GetEventLabel(int i) const { return i >= 0 && i < int(eventLabels.size()) ? eventLabels[i] : ""; }

  std::string Name() const { return type + " " + std::to_string(page); }

  // Stand-ins until the history window exists, for the "HIST" window (the dialog uses the
  // open flag too, set by its Show): its open flag (set
  // by its update once it has faded in completely, cleared when the view closes), the
  // entry its first row shows, and its four rows as texts. FillRows puts the entries
  // from scrollPos on into the rows (a position past the newest takes the newest; with
  // no entries or a negative position the rows stay); rows past the last entry empty.
  uint8_t opened = 0;
  int scrollPos = 0;
  std::string rows[4];
  void FillRows(const std::deque<std::string>& texts) {
    if (texts.empty() || scrollPos < 0) return;
    size_t at = std::min(static_cast<size_t>(scrollPos), texts.size() - 1);
    for (std::string& row : rows) row = at < texts.size() ? texts[at++] : "";
  }
  int Update(int ms) override {
    int flags = C_WindowLayer::Update(ms);
    if (type == "HIST" && !opened && Front()->motion.fadeRunning != 1 && Front()->Alpha() == 0xFF) opened = 1;
    return flags;
  }

  // Stand-ins until the button class exists: a button's state (0 disabled, 1 normal,
  // 2 hover, 3 pressed, 4 clicked), which follows its enabled flag; the toggle flag of
  // the message window's skip and auto buttons with the state the scene has them drawn
  // in; and the programmatic click, which does what a click does (nothing while
  // disabled).
  void SetEnabled(uint8_t flag) override {
    C_WindowLayer::SetEnabled(flag);
    buttonState = flag ? 1 : 0;
  }
  void SetWindow(int32_t kindArg, float width, float height, float x, float y, uint8_t drag, int32_t arg) override;
  void Click();
  int32_t buttonState = 1;
  uint8_t toggle = 0;
  int32_t toggleState = 1;

  // Stand-in until the selection window exists: its keys (cursor moves and choosing
  // with Enter) do nothing yet.
  void HandleKeys(const PadInput& input, const PadInput& previous) {}

  std::string type;
  int page;
  std::vector<std::string> eventFiles, eventLabels;
  // Stand-in until the slider exists: where a slider's knob stands, 0..1.
  float slideRate = 0.0f;
};

// Stand-in until the confirmation dialog exists: its kind flags, the button its last
// input was released on, the slot a confirmation is about, and its mouse input over its
// two buttons (the scene's "D_BTN" pages, not owned here). Showing it with no kind flag
// makes it a script's dialog; hiding it clears every kind.
class DialogSetStandIn : public SceneWindowStandIn {
 public:
  DialogSetStandIn() : SceneWindowStandIn("DIALOG", 0) {}
  // The button released on goes to clickedButton; the open dialog always takes the
  // mouse: the result of the button that reported something, else 1.
  int HandleInput();
  int32_t GetResult() override { return pendingSlot; }
  void Show(int32_t fadeMs) override;
  void Hide(int32_t fadeMs) override;

  // `opened` (the window's open flag) is the one every scene window has.
  uint8_t exitOpen = 0, saveOpen = 0, loadOpen = 0, scriptOpen = 0;
  int32_t clickedButton = -1;
  int32_t pendingSlot = 0;
  SceneWindowStandIn* buttons[2] = {nullptr, nullptr};
};

// Stand-in until the multi-window panel exists: its four child vectors, addressed by
// index; an entry may be empty. The panel owns what they hold.
struct PanelChildrenStandIn {
  std::vector<SceneWindowStandIn*> pln, btn, slide, check;
  ~PanelChildrenStandIn();
};

// Stand-in until the multi-window panel exists: the open panel takes the mouse, and a
// release on its first button (the configuration screen's back button) is its request
// to close, which lasts until the next input of the panel.
class MultiWindowSetStandIn : public SceneWindowStandIn {
 public:
  MultiWindowSetStandIn(std::string type, PanelChildrenStandIn* children)
      : SceneWindowStandIn(std::move(type), 0), children(children) {}
  int HandleConfigInput();
  uint8_t backRequested = 0;
  PanelChildrenStandIn* children;  // the scene's, not owned
};

// Stand-in until the deformable stand characters exist: one stand character slot.
class SolidCharaStandIn : public C_BaseCharaLayer {
 public:
  int slot = 0;
  // Stand-in until the mesh pages exist: set once either mesh page holds a mesh (a slot
  // nothing was loaded into has none, and the scene's step passes it over).
  uint8_t meshLoaded = 0;
  void DrawPages(float z) override { TraceSceneDraw("chara " + std::to_string(slot) + " pages"); }
  void ReleaseDeviceObjects() { TraceSceneDraw("chara " + std::to_string(slot) + " release"); }
  void RestoreDeviceObjects() { TraceSceneDraw("chara " + std::to_string(slot) + " restore"); }
};

// Stand-in until the deformable event picture exists.
class SolidEventStandIn : public C_BaseCharaLayer {
 public:
  void Draw() { TraceSceneDraw("event picture draw"); }
  // Its parts as the group the scene offers the mouse (flag: the part is drawn).
  LayerGroup parts;
};

// Stand-in until the plain-picture commands give pictures their upper flag and quad draw.
class PlainPictureStandIn : public C_BaseCharaLayer {
 public:
  explicit PlainPictureStandIn(int index = 0) : index(index) {}
  void DrawQuad() { TraceSceneDraw("picture " + std::to_string(index) + " quad"); }
  int index;
  uint8_t upper = 0;
};

// Stand-ins until the layers' 2D drawing state exists: the shared 2D target (redirect 0
// draws into it, 1 to the screen; yUp 1 flips y), its hand-over to the screen, the
// shared sprite batch (real), the depth clear (real), the stand characters' texture
// stages, the selection backdrop and the restore of the scene configuration.
void Begin2DStandIn(int redirect, int yUp);
void End2DTargetStandIn(uint32_t colour);
void BeginSpriteStandIn();
void EndSpriteStandIn();
void ClearDepthStandIn();
// Not a stand-in: the 2D states of the layer draw (lighting, ambient and fog off, alpha
// blending on), reported to the trace like the steps around it.
void Set2DRenderStates();
void SetBlendTextureStagesStandIn();
void ResetTextureStagesStandIn();
void DrawWindowBackdropStandIn(SceneWindowStandIn* window);
void RestoreSceneConfStandIn();
