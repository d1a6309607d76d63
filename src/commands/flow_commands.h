// The commands that steer an event script: conditional jumps (CompareJump,
// CompareJumpJoinedParty), waits (Wait, PageBreak, WaitClick), jumps and calls (Jump,
// Call, Return, SaveResumeNextReturn), the menu and load entries (CallMenu, CallLoad,
// JumpMainMenu), dialogs and click targets (CheckDialog, ExitConfirm, ClickableJump,
// RClickEvent, RClickReset), the change of scene (ChangeScene) and the end of play
// (ResetTitle, ExitGame, JumpURL). The conditional blocks and loops are in block_commands.
//
// Each handler reads its attributes in the order written (a later value of a key overrides
// an earlier one) and then changes the engine's or the current scene's state; the line
// runner does the rest. Booleans are true for "true", "TRUE" and "True". The scene is the
// one the engine runs its event on, else the scene made last; a
// command that needs a scene or a window that does not exist does nothing.
//
//   CompareJump            exp, label_true, label_false: jump in the current file
//   CompareJumpJoinedParty chara (0), label_true, label_false: by the party slots
//   Wait                   time (ms, 0)
//   PageBreak, WaitClick   the click wait
//   Jump                   file, label (an empty file: the label in the current file)
//   Call                   file, label, notsave (false)
//   Return, SaveResumeNextReturn, CallMenu, CallLoad, ExitConfirm, RClickReset,
//   ResetTitle, ExitGame   no attributes
//   JumpMainMenu           time_advance (false), map_page (0)
//   CheckDialog            button_0, button_1 (labels), call (false)
//   ClickableJump          type ("BTN"), page (0), file, label, get_number, call (false)
//   RClickEvent            file, label, call (false)
//   ChangeScene            type, map, return_file, return_label, gameover (true),
//                          randomFloor (0)
//   JumpURL                url (http:// or https:// only): a full-screen game becomes a
//                          window first, then the browser opens the address
//
// Texts longer than their 256-byte field and window types longer than 12 bytes refuse the
// command with a debug line, so a cut name never reaches another file, label or window.
#pragma once
#include <functional>
#include <span>
#include <string>

#include "commands/command_map.h"
#include "commands/command_tokens.h"

class C_EventMain;
class C_DialogSet;

// One row per command; the handlers need the context's engine.
std::span<const CommandRow> FlowCommandRows();

// The handler of one of the commands above on that engine, reading variables from vars
// (both must outlive the handler); an empty handler for any other name.
CommandHandler BindFlowCommand(const std::string& name, const VariableReader& vars, C_EventMain& engine);

// The answer CheckDialog reads from the scene's dialog (-1 none yet, 0 first button, 1
// second button). The default is the player's answer, C_DialogSet::Answer; tests put
// their own answers in.
using DialogAnswerSource = std::function<int(C_DialogSet* dialog)>;
void SetDialogAnswerSource(DialogAnswerSource source);

// What ExitConfirm opens on the dialog. The default opens the exit confirmation
// ("終了しますか？"), except while the save confirmation is open: the player is asked one
// thing at a time.
using ExitConfirmOpener = std::function<void(C_DialogSet* dialog)>;
void SetExitConfirmOpener(ExitConfirmOpener opener);
