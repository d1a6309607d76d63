// The message-window commands that set a window up and give it its text settings:
//
//   SetWindow      type ("MES"), page (0), file, width, height, left/top/right/bottom,
//                  pos_x, pos_y, center_h, center_v, parent_type, parent_page (0),
//                  draggable ("true" only), clickable ("true" only, default true),
//                  color (hex ARGB), colorA (percent alpha with white), color_time (ms),
//                  Upper ("true" or "TRUE", default true; "PLN" windows only)
//   OpenWindow / CloseWindow   type, page, time (ms): the window and its bound children
//   SetFontSpeed   type, page, speed (ms per glyph, 0)
//   SetFontMargin  type, page, marginW (2), marginH (2)
//   SetFont        type, page, font_type (0), size (20), fontname, bold (weight, 400)
//   SetTextArea    type, page, left, top, right, bottom (0 each)
//   DrawWindow     type, page: the default text target of text lines
//   HistorySetting lock, add ("true", "TRUE" or "True"): absent ones stay
//
// A missing window makes a command do nothing; a type or file name too long for its
// field refuses the command with a debug line.
#pragma once
#include <string>

#include "commands/command_map.h"
#include "commands/command_tokens.h"

class C_EventMain;

// The handler of one of the commands above, acting on the engine's current scene and
// reading variables from vars (both must outlive the handler); empty for other names.
CommandHandler BindWindowCommand(const std::string& name, const VariableReader& vars, C_EventMain& engine);
