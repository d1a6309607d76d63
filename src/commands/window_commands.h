// The message-window commands that set a window up and give it its text settings:
//
//   SetWindow      type ("MES"), page (0), file, width, height, left/top/right/bottom,
//                  pos_x, pos_y, center_h, center_v, parent_type, parent_page (0),
//                  draggable ("true" only), clickable ("true" only, default true),
//                  color (hex ARGB), colorA (percent alpha with white), color_time (ms),
//                  Upper ("true" or "TRUE", default true; "PLN" windows only)
//   SetWindowColor type, page, color (hex, 0xFFFFFF): the current page's colour, alpha 0
//   ShowWindow     type, page, visible (exactly "true", default true): the window and its
//                  bound children
//   OpenWindow / CloseWindow   type, page, time (ms): the window and its bound children
//   OpenAllWindow / CloseAllWindow   type, low_page (-1), high_page (-1), time (ms): the
//                  windows low..high of a list type ("MES", "SEL", "PLN", "BTN", "SLIDE",
//                  "CHECK"; a negative low is the first, a negative high the last; bound
//                  children are not included), or the panel ("MULTI") or the dialog
//                  ("DIALOG") whatever the range; an empty range (0 <= high < low) fails
//   BindWindow / ResetBindWindow   type, page, parent_type ("MES"), parent_page (0)
//   SetFontSpeed   type, page, speed (ms per glyph, 0)
//   SetFontMargin  type, page, marginW (2), marginH (2)
//   SetFont        type, page, font_type (0), size (20), fontname, bold (weight, 400)
//   SetTextArea    type, page, left, top, right, bottom (0 each)
//   SetActiveTextColor color (hex ARGB, 0xFFFFFFFF): the text colour of the default text
//                  target
//   DrawWindow     type, page: the default text target of text lines
//   DrawName       name: up to its first full-width "（", into the message window of the
//                  page the variable "T_NameWinNo" holds
//   CaptureMessage / ResumeMessage   the texts of message windows 0 and 1 kept and typed
//                  again
//   AllDispClose   every layer of the scene fades out
//   ToggleDispMessage   the scene's message-shown flag inverted
//   DispHistory    the history view opens
//   HistorySetting lock, add ("true", "TRUE" or "True"): absent ones stay
//
// A missing window makes a command do nothing; a type or file name too long for its
// field refuses the command with a debug line.
#pragma once
#include <span>
#include <string>

#include "commands/command_map.h"
#include "commands/command_tokens.h"

class C_EventMain;

// One row per command; the handlers need the context's engine.
std::span<const CommandRow> WindowCommandRows();

// The handler of one of the commands above, acting on the engine's current scene and
// reading variables from vars (both must outlive the handler); empty for other names.
CommandHandler BindWindowCommand(const std::string& name, const VariableReader& vars, C_EventMain& engine);
