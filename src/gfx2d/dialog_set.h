// The scene's modal yes/no dialog: a window with two buttons of its own ("D_BTN" pages
// 0, yes, and 1, no). The system builds two confirmations on it, the save confirmation
// and the exit confirmation, by running the same command lines a script would; scripts
// may also build dialogs of their own on it. The scene gives the dialog the mouse while
// it is visible, holds everything else meanwhile, and reads `clickedButton` to act on the
// answer according to the kind flags.
//
// The command dispatcher, the text writer and the save slots sit above the 2D layers;
// the dialog reaches them through DialogHost, which the engine's side implements.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "gfx2d/button_layer.h"
#include "gfx2d/window_layer.h"

// What the dialog needs of the engine and the scene to build its confirmations.
class DialogHost {
 public:
  virtual ~DialogHost() = default;
  // One command line through the command dispatcher.
  virtual void ExecCommandLine(const char* line) = 0;
  // Writes a text into the window (type, page), as every text the player reads is
  // written.
  virtual void SetWindowText(const char* type, const char* text, int32_t page) = 0;
  // A value of a slot's save file; false (out untouched) when the slot has none.
  virtual bool ReadSaveSlotValue(int32_t slot, const char* key, std::string& out) = 0;
};

// The dialog's yes and no buttons.
using DialogButton = C_ButtonLayer;

class C_DialogSet : public C_WindowLayer {
 public:
  // The longest message of the save confirmation, in bytes with its terminating zero.
  static constexpr size_t kMessageBytes = 255;

  C_DialogSet();
  ~C_DialogSet() override;

  void Init() override {}
  void Clear() override {}
  // The window's update, then each button's in use.
  int Update(int ms) override;
  int Tick() override { return Update(0); }
  bool AtRest() const override;
  void SwapPages() override;
  void FinishAnimations() override;
  // The dialog window and its buttons in use, only once it has been opened.
  void DrawPages(float z) override;
  void ReleaseDeviceObjects() override;
  void RestoreDeviceObjects() override;
  // Sets the dialog window up; its buttons are put away until they are set up again.
  void SetWindow(int32_t kind, float width, float height, float x, float y, uint8_t draggable, int32_t) override;
  // Shows the window with its buttons in use; shown with no kind flag it is a script's
  // dialog.
  void Show(int32_t fadeMs) override;
  // Fades out and clears every kind flag.
  void Hide(int32_t fadeMs) override;
  int32_t GetResult() override { return pendingSlot; }

  // The dialog's mouse of this frame: the button released on goes to clickedButton; the
  // opened dialog always takes the mouse (the button's result, else 1). 0 before it was
  // ever opened.
  int HandleInput();
  // Build and show a confirmation. Nothing while any confirmation or a script's dialog
  // is pending, or while the dialog is still visible: the request is dropped. The save
  // confirmation says whether it opened, so that its caller never moves the slot of one
  // the player is already answering.
  bool OpenSaveConfirm(int32_t slot);
  void OpenExitConfirm();
  // The answer a script's CheckDialog waits for: -1 none yet, 0 yes, 1 no.
  int32_t Answer() const { return clickedButton; }

  // The save confirmation's text for the slot (from 0) and the slot's save name, kept
  // inside kMessageBytes: a long name is cut, on a whole character, before the question.
  static std::string SaveMessage(int32_t slot, const std::string& saveName);

  uint8_t opened = 0;  // set by Show, never cleared
  uint8_t exitOpen = 0, saveOpen = 0, loadOpen = 0, scriptOpen = 0;
  int32_t clickedButton = -1;
  int32_t pendingSlot = 0;  // the slot the pending confirmation is about
  DialogButton* buttons[2] = {};  // owned: yes, no
  DialogHost* host = nullptr;     // not owned; none: the confirmations cannot be built

 private:
  bool AnyKindOpen() const { return exitOpen || saveOpen || loadOpen || scriptOpen; }
  void SetKind(uint8_t exit, uint8_t save);
  // Both confirmations: the window's lines (with its text area line), the message, both
  // buttons, then showing it.
  void BuildConfirmation(const char* textAreaLine, const std::string& message);
};
