// The application object: creates the engine's shared objects in a fixed order, runs
// each frame's input, scene update and fade, switches scenes (with the loading screen
// while a battle is built), draws through the current scene with the device-loss path,
// and releases everything in a fixed order at the end.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

#include "core/base_object.h"
#include "scene/base_scene.h"
#include "core/pad_input.h"
#include "platform/gpu/device.h"

struct lua_State;

class C_GameProg : public C_BaseObject {
 public:
  C_GameProg();
  ~C_GameProg() override;

  // Once, after the devices exist: the result of the first scene switch.
  virtual int Init();
  virtual void Reserved() {}
  virtual int Update();
  virtual int Render();

  // -1 when no switch is pending, else the clock value stored in g_FrameMarkMs.
  int ChangeScene();

  int CurrentKind() const { return currentKind_; }
  int NextKind() const { return nextKind_; }
  void SetNextKind(int kind) { nextKind_ = kind; }
  // The input of the last Update (zero while the window is inactive).
  const PadInput& LastInput() const { return input_; }

  // ---- rest: keeping the last picture while nothing moves ----
  // A frame may keep the picture of the frame before, neither drawn nor presented, when
  // it and the frame before were both at rest: the scene says so (its layers, scripts and
  // requests), no input arrived, no fade, movie, loading screen, device trouble or window
  // change is under way, and the scene is the one of the frame before. Both frames are
  // needed because a frame's update may end an animation: the last step still has to
  // be drawn once.
  // Whether this frame's input step saw any event (the main loop tells it).
  void NoteInput(bool any) { inputThisFrame_ = any; }
  // The next Render draws whatever the rest says (a screenshot, a thumbnail).
  void ForceDraw() { forceDraw_ = true; }
  // On: every frame that would be kept is drawn all the same and its picture compared
  // with the last one, byte for byte; a difference is a fault of some AtRest.
  void SetVerifyRest(bool on) { verifyRest_ = on; }
  // Frames kept (with verification: frames that would have been kept).
  int KeptFrames() const { return keptFrames_; }
  // Whether the last Render kept the picture.
  bool KeptLastFrame() const { return keptLast_; }
  // Frames whose forced draw differed from the picture kept (verification only), in
  // the order met, as counts of Render calls from the start.
  const std::vector<int>& RestMismatches() const { return restMismatches_; }

 private:
  int currentKind_ = -1;
  int nextKind_ = 1;
  bool loadingPrepared_ = false;
  PadInput input_;
  bool FrameAtRest();
  bool inputThisFrame_ = false, forceDraw_ = false, verifyRest_ = false;
  bool restBefore_ = false, keptLast_ = false;
  const C_BaseScene* restScene_ = nullptr;
  int renders_ = 0, keptFrames_ = 0;
  std::vector<int> restMismatches_;
  std::vector<uint32_t> lastPicture_;
};

extern C_GameProg* g_GameProg;

extern lua_State* g_LuaDataState;
extern lua_State* g_LuaScriptState;

// Shared pictures taken at Init.
extern gpu::Texture* g_WhiteTexture;
extern gpu::Texture* g_TargetLineTexture;
extern gpu::Texture* g_LoadingCursorTexture;  // on the loading device
extern gpu::Texture* g_LoadingTexture;        // on the loading device

// The loading thread runs while this is 1 (the main thread sets and clears it).
extern std::atomic<uint8_t> g_LoadingRunning;
// Passes the loading thread has drawn since the program started.
extern std::atomic<int> g_LoadingPasses;
void LoadingThreadProc();

// Every script function of the game, the party's and the battle's among them, as globals
// of the script state L.
void RegisterGameScriptFunctions(lua_State* L);
// The loading device and its two pictures, made the first time a scene that shows the
// loading screen is built (once per game: a device that could not be made is not tried
// again); afterwards the main device is current on this thread again.
void PrepareLoadingScreen();

// Builds the scene of a kind; tests put their own scenes in. Empty: the engine's scenes.
using SceneFactory = std::function<C_BaseScene*(int kind)>;
void SetSceneFactory(SceneFactory factory);
C_BaseScene* CreateSceneOfKind(int kind);
// Off: Init makes no sound player (tests that start the game many times in one process;
// the sound player exists once per process).
void SetCreateSoundPlayer(bool create);
