// The message backlog: a window showing four consecutive entries of the history the
// event engine records, a vertical scroll bar to move through them and, beside each
// entry shown, a voice button that replays that entry's voice. The mouse wheel opens it
// and scrolls it; scrolling past the newest entry or a right click closes it again.
//
// The history itself (texts oldest first, at most 100, and the voice tags beside them)
// belongs to the event engine, which sits above the 2D layers; the window reads it, and
// opens, closes and replays voices, through HistoryHooks, which the engine implements.
#pragma once
#include <cstdint>
#include <deque>
#include <string>

#include "gfx2d/button_layer.h"
#include "gfx2d/slide_layer.h"
#include "gfx2d/window_layer.h"

// What the history window needs of the event engine.
class HistoryHooks {
 public:
  virtual ~HistoryHooks() = default;
  // The history texts, oldest first, and the voice tags beside them (one per text,
  // empty for an entry without voice).
  virtual const std::deque<std::string>& HistoryTexts() const = 0;
  virtual const std::deque<std::string>& HistoryVoices() const = 0;
  // Enter and leave the history view (the scene's event state goes with it); both do
  // nothing when the view cannot change.
  virtual void OpenHistory() = 0;
  virtual void CloseHistory() = 0;
  // Plays the voice of a stored voice tag.
  virtual void PlayVoice(const std::string& tag) = 0;
};

// The scroll bar is a slider, the voice buttons are push buttons.
using HistoryScrollBar = C_SlideLayer;
using HistoryVoiceButton = C_ButtonLayer;

class C_HistoryWindowLayer : public C_WindowLayer {
 public:
  static constexpr int kRows = 4;

  // The scroll bar, the voice buttons and the rows, set up by Init.
  C_HistoryWindowLayer();
  ~C_HistoryWindowLayer() override;

  // Lays out and binds the scroll bar, the voice buttons and the rows for the current
  // design size and layout scale.
  void Init() override;
  void Clear() override {}
  // Fades, the scroll bar's and the wheel's scrolling while open, the drag, then the
  // children's frame.
  int Update(int ms) override;
  int Tick() override { return Update(0); }
  bool AtRest() const override;
  // The frame, its text layer, then every row, the scroll bar and the voice buttons.
  void Draw() override;
  // The scroll bar, the voice buttons, the window itself, then the wheel and the right
  // button that open and close the view.
  int HandleMouse(int pass) override;
  void ReleaseDeviceObjects() override;
  void RestoreDeviceObjects() override;
  void Show(int32_t fadeMs) override;
  void Hide(int32_t fadeMs) override;

  // The texts from scrollPos on into the rows; rows past the newest entry empty. An
  // empty history or a negative position leaves the rows as they are.
  void FillRows();
  // Shows and places the voice button of every entry in view that has a voice.
  void LayoutVoiceButtons();
  // What opening the view does to the window: the newest entry in the first row (the
  // first entry also while the history is empty, never a position before it).
  void ScrollToNewest();

  void SetHistoryHooks(HistoryHooks* hooks) { history = hooks; }
  int HistoryCount() const { return history ? static_cast<int>(history->HistoryTexts().size()) : 0; }

  uint8_t opened = 0;  // set once the fade-in is complete, cleared by the engine's close
  int32_t rowCount = kRows;
  int32_t scrollPos = 0;  // index, from the oldest, of the entry in the first row
  HistoryScrollBar* scrollBar = nullptr;                   // owned
  HistoryVoiceButton* voiceButtons[kRows] = {};            // owned
  C_WindowLayer* rows[kRows] = {};                         // owned
  float scrollBarGeometry[4] = {};                         // width, height, x, y
  float knobSize[2] = {};
  HistoryHooks* history = nullptr;  // not owned; none: an empty history that never opens

 private:
  // Binds child to this window unless it is bound here already, so repeated showing and
  // hiding does not list it again and again.
  void BindOnce(C_WindowLayer* child);
  void DrawOwnPages();
};
