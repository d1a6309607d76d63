// The control commands: button events, activation of windows and selections, the choices
// of selection windows, the selection-button grid, pop-up texts, the keyboard operation
// of buttons, check buttons and sliders, and the character wait.
//
//   SetButtonEvent          type ("BTN"), page (0), file, label, fileOnMouse, labelOnMouse,
//                           call (false)
//   WindowActive / WindowNotActive   type ("BTN"), page
//   SelectActive / SelectNotActive   type ("SEL"), page
//   SelectAdd               text, file, label (type and page read, not used)
//   SelectClear / CommitSelect       page (type read, not used)
//   SetSelButtonParts       page, file, width (100), height (100)
//   SetSelButtonlayout      page, margin_left (2), margin_top (2), row_count (1),
//                           line_count (3), row_space (2), line_space (2)
//   AddSelectButtonsItem    page, text, file, label
//   SetPopupTextSelButton   page, number (0), text
//   SetPopupText            type ("SEL"), page, text
//   SetButtonKeyOperate     tab, up_down, left_right, enter (each absent one false)
//   AddButtonKeyOperate     type ("BTN"), page: "BTN" and "MULTI_BTN" only
//   ClearButtonKeyOperate   no attributes
//   GetCheckButtonChecked   page, type ("CHECK"), vovoder (variable name)
//   SetCheckButtonChecked   page, type ("CHECK"), value
//   SetSlideData            page, width (100), height (32), type (vertical unless it begins
//                           with 'H'), switch ("16,32"), min (0), max (100), init (50),
//                           left / top (screen edges) or left_mid / top_mid (from the centre)
//   SetSlideColor           page, baseNorm, baseAct, switchNorm, switchAct (hex ARGB), file
//   SetSlideValue           page, value
//   GetSlideValue           page, vovoder
//   WaitChara               the script waits until the text window has typed its text
//
// Booleans are true for "true", "TRUE" and "True". A missing window does nothing; a type
// longer than its 12-character field, or a text, file or label longer than 255 bytes,
// refuses the command with a debug line.
#pragma once
#include <span>

#include "commands/command_map.h"

// One row per command; the handlers need the context's engine.
std::span<const CommandRow> ControlCommandRows();
