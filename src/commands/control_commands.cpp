/*
 * Carries out the script commands for buttons, choices, the selection grid, sliders, check
 * buttons, pop-up texts and the configuration and help panels. A handler that takes attributes
 * fills a local argument struct through ReadArgs and a constexpr field table, then passes the
 * values to a scene, window or engine function. When a field refuses its value the handler returns
 * false before it has acted on anything. The handlers dereference the context's engine without a
 * test, and those that read attributes its variable reader as well, so both must be set when the
 * rows are bound.
 */
#include "commands/control_commands.h"

#include <optional>
#include <string>

#include "core/globals.h"
#include "commands/command_args.h"
#include "commands/command_tokens.h"
#include "script/control_functions.h"
#include "script/event_main.h"
#include "script/event_scene_hooks.h"
#include "script/window_registry.h"
#include "gfx2d/multi_window_set.h"
#include "gfx2d/scene_window_set.h"
#include "gfx2d/sel_buttons_layer.h"
#include "gfx2d/window_layer.h"

namespace {

// The scene whose event the engine runs; else the scene made last.
EventSceneHooks* SceneOf(C_EventMain& e) {
  // Callers treat the result as possibly null: those that call a method on the scene test it
  // first, the others hand the pointer on as it is.
  if (EventSceneHooks* s = e.Scene()) return s;
  return CurrentEventScene();
}

// The window a command names. The type lives in its 12-character field, wide enough for
// every type name there is ("STATUS_CHECK" included).
struct Target {
  std::string type;
  int page = 0;
};
// A has to be named explicitly. The member belongs to Target, so deduction from &A::type would
// yield ArgField<Target>, which does not fit into a table of ArgField<A>.
template <class A>
constexpr ArgField<A> TypeArg() {
  return TypeFieldArg<A>("type", &A::type);
}
// Names A explicitly for the same reason as TypeArg.
template <class A>
constexpr ArgField<A> PageArg() {
  return IntArg<A>("page", &A::page);
}

// SetButtonEvent.
struct ButtonEventArgs : Target {
  // The default is assigned in a constructor because type is a member of the base, which a derived
  // struct cannot give a new initialiser. A type attribute on the line still replaces it.
  ButtonEventArgs() { type = "BTN"; }
  std::string file, label, fileOnMouse, labelOnMouse;
  bool call = false;
};
// Keys are compared whole, so "fileOnMouse" is never taken by the "file" field, whatever the order
// of the rows.
constexpr ArgField<ButtonEventArgs> kButtonEventFields[] = {
    TypeArg<ButtonEventArgs>(),
    PageArg<ButtonEventArgs>(),
    TextFieldArg("file", &ButtonEventArgs::file),
    TextFieldArg("label", &ButtonEventArgs::label),
    TextFieldArg("fileOnMouse", &ButtonEventArgs::fileOnMouse),
    TextFieldArg("labelOnMouse", &ButtonEventArgs::labelOnMouse),
    BoolArg("call", &ButtonEventArgs::call),
};

bool SetButtonEvent(const CommandTokens& t, const CommandContext& c) {
  ButtonEventArgs a;
  if (!ReadArgs(t, *c.vars, kButtonEventFields, a)) return false;
  // The argument order differs from the order of the field table, and most arguments are strings,
  // so a swapped pair would still compile.
  AttachButtonEvents(SceneOf(*c.engine), a.file, a.label, a.type, a.page, a.fileOnMouse, a.labelOnMouse, a.call);
  return true;
}

// The commands that name only a window, with their default type.
struct TargetArgs : Target {};
constexpr ArgField<TargetArgs> kTargetFields[] = {TypeArg<TargetArgs>(), PageArg<TargetArgs>()};

// The default type goes in before the attributes are read, so a type on the line wins and a line
// without one keeps the default. On false the struct may be partly filled and must not be used.
bool ReadTarget(const CommandTokens& t, const CommandContext& c, const char* defaultType, TargetArgs& a) {
  a.type = defaultType;
  return ReadArgs(t, *c.vars, kTargetFields, a);
}

enum class Activation { kWindowOn, kWindowOff, kSelectOn, kSelectOff };
// One body serves four commands. The action is a template argument because a command row holds a
// plain function pointer, which can carry no extra data. The action also picks the default type:
// with only page="2" given, WindowActive acts on "BTN" page 2 and SelectActive on "SEL" page 2.
template <Activation kWhat>
bool Activate(const CommandTokens& t, const CommandContext& c) {
  const bool select = kWhat == Activation::kSelectOn || kWhat == Activation::kSelectOff;
  TargetArgs a;
  if (!ReadTarget(t, c, select ? "SEL" : "BTN", a)) return false;
  C_EventMain& e = *c.engine;
  EventSceneHooks* scene = SceneOf(e);
  switch (kWhat) {
    case Activation::kWindowOn: SetWindowActive(e, scene, a.type, a.page); break;
    case Activation::kWindowOff: SetWindowNotActive(scene, a.type, a.page); break;
    case Activation::kSelectOn: SetSelectActive(e, scene, a.type, a.page); break;
    case Activation::kSelectOff: SetSelectNotActive(scene, a.type, a.page); break;
  }
  return true;
}

// The choices.
struct ChoiceArgs : Target {
  std::string text, file, label;
};
// Shared by SelectAdd and AddSelectButtonsItem. The page matters to the second alone, which finds
// its grid by it; SelectAdd hands the engine just the text, file and label.
constexpr ArgField<ChoiceArgs> kChoiceFields[] = {
    TypeArg<ChoiceArgs>(),
    PageArg<ChoiceArgs>(),
    TextFieldArg("text", &ChoiceArgs::text),
    TextFieldArg("file", &ChoiceArgs::file),
    TextFieldArg("label", &ChoiceArgs::label),
};

bool SelectAdd(const CommandTokens& t, const CommandContext& c) {
  ChoiceArgs a;
  if (!ReadArgs(t, *c.vars, kChoiceFields, a)) return false;
  AddSelect(*c.engine, a.text, a.file, a.label);
  return true;
}

// The page says which selection window is meant; the type is read with the same table as the other
// window commands but is not passed on. CommitSelect works the same way.
bool SelectClear(const CommandTokens& t, const CommandContext& c) {
  TargetArgs a;
  if (!ReadTarget(t, c, "SEL", a)) return false;
  ClearSelect(*c.engine, SceneOf(*c.engine), a.page);
  return true;
}

bool CommitSelect(const CommandTokens& t, const CommandContext& c) {
  TargetArgs a;
  if (!ReadTarget(t, c, "SEL", a)) return false;
  ShowSelectChoices(*c.engine, SceneOf(*c.engine), a.page);
  return true;
}

// The selection-button grid.
C_SelButtonsLayer* GridOf(const CommandContext& c, int page);

struct GridPartsArgs : Target {
  std::string file;
  float width = 100.0f, height = 100.0f;
};
// The type has no row here, so a type attribute is ignored: GridOf looks for "SELBTN" and needs
// only the page. The layout table below leaves it out for the same reason.
constexpr ArgField<GridPartsArgs> kGridPartsFields[] = {
    PageArg<GridPartsArgs>(),
    TextFieldArg("file", &GridPartsArgs::file),
    FloatArg("width", &GridPartsArgs::width),
    FloatArg("height", &GridPartsArgs::height),
};

bool SetSelButtonParts(const CommandTokens& t, const CommandContext& c) {
  GridPartsArgs a;
  if (!ReadArgs(t, *c.vars, kGridPartsFields, a)) return false;
  // A missing grid is no refusal: the command does nothing and still returns true, as false is
  // kept for a value that could not be stored. The other grid commands do the same.
  if (C_SelButtonsLayer* g = GridOf(c, a.page)) g->SetButtonParts(a.file.c_str(), a.width, a.height);
  return true;
}

struct GridLayoutArgs : Target {
  float marginLeft = 2.0f, marginTop = 2.0f, rowSpace = 2.0f, lineSpace = 2.0f;
  int rowCount = 1, lineCount = 3;
};
constexpr ArgField<GridLayoutArgs> kGridLayoutFields[] = {
    PageArg<GridLayoutArgs>(),
    FloatArg("margin_left", &GridLayoutArgs::marginLeft),
    FloatArg("margin_top", &GridLayoutArgs::marginTop),
    IntArg("row_count", &GridLayoutArgs::rowCount),
    IntArg("line_count", &GridLayoutArgs::lineCount),
    FloatArg("row_space", &GridLayoutArgs::rowSpace),
    FloatArg("line_space", &GridLayoutArgs::lineSpace),
};

bool SetSelButtonLayout(const CommandTokens& t, const CommandContext& c) {
  GridLayoutArgs a;
  if (!ReadArgs(t, *c.vars, kGridLayoutFields, a)) return false;
  // SetLayout takes the two counts before the four distances, unlike the field table. Numbers
  // convert silently between int and float, so a wrong order here would compile.
  if (C_SelButtonsLayer* g = GridOf(c, a.page))
    g->SetLayout(a.rowCount, a.lineCount, a.marginLeft, a.marginTop, a.rowSpace, a.lineSpace);
  return true;
}

bool AddSelectButtonsItem(const CommandTokens& t, const CommandContext& c) {
  ChoiceArgs a;
  if (!ReadArgs(t, *c.vars, kChoiceFields, a)) return false;
  // AddItem wants file, label, text, whereas AddSelect above wants text, file, label. All are
  // strings, so the compiler cannot catch a mix-up.
  if (C_SelButtonsLayer* g = GridOf(c, a.page)) g->AddItem(a.file.c_str(), a.label.c_str(), a.text.c_str());
  return true;
}

// Pop-up texts.
struct PopupArgs : Target {
  int number = 0;
  std::string text;
};
// Serves both pop-up commands. SetPopupTextSelButton uses page and number to reach one item of a
// grid; SetPopupText uses type and page to reach a window and leaves the number aside.
constexpr ArgField<PopupArgs> kPopupFields[] = {
    TypeArg<PopupArgs>(),
    PageArg<PopupArgs>(),
    IntArg("number", &PopupArgs::number),
    TextFieldArg("text", &PopupArgs::text),
};

bool SetPopupTextSelButton(const CommandTokens& t, const CommandContext& c) {
  PopupArgs a;
  if (!ReadArgs(t, *c.vars, kPopupFields, a)) return false;
  if (C_SelButtonsLayer* g = GridOf(c, a.page)) g->SetItemPopupText(a.number, a.text.c_str());
  return true;
}

// DispConfig, DispHelp, HideConfig: the scene's first panel builds the configuration
// screen or the key help, or closes either.
enum class PanelAction { kConfig, kHelp, kClose };
// The tokens are not looked at, so attributes on these lines have no effect. Without a scene or a
// first panel the command ends quietly and counts as done.
template <PanelAction action>
bool PanelCommand(const CommandTokens&, const CommandContext& c) {
  EventSceneHooks* scene = SceneOf(*c.engine);
  C_MultiWindowSet* panel = scene ? scene->Windows().firstPanel : nullptr;
  if (!panel) return true;
  if (action == PanelAction::kConfig) panel->SetupConfig();
  if (action == PanelAction::kHelp) panel->SetupHelp();
  // The screens' own closing fade.
  if (action == PanelAction::kClose) panel->CloseConfig(10);
  return true;
}

bool SetPopupText(const CommandTokens& t, const CommandContext& c) {
  PopupArgs a;
  // Set before ReadArgs so that a type on the line replaces it. PopupArgs itself has no default
  // type, since the grid command does not need one.
  a.type = "SEL";
  if (!ReadArgs(t, *c.vars, kPopupFields, a)) return false;
  EventSceneHooks* scene = SceneOf(*c.engine);
  // FindWindow needs the scene's window registry, so it is called only when there is a scene; a
  // null result then covers both a missing scene and a missing window.
  if (C_WindowLayer* w = scene ? FindWindow(scene->Windows(), a.type, a.page) : nullptr)
    w->SetPopupText(a.text.c_str());
  return true;
}

// Keyboard operation of buttons.
struct KeySwitchArgs {
  // All four switches are passed to the scene together, so a key left out is sent as false. A line
  // that gives only tab="true" therefore sends false for up_down, left_right and enter.
  bool tab = false, upDown = false, leftRight = false, enter = false;
};
constexpr ArgField<KeySwitchArgs> kKeySwitchFields[] = {
    BoolArg("tab", &KeySwitchArgs::tab),
    BoolArg("up_down", &KeySwitchArgs::upDown),
    BoolArg("left_right", &KeySwitchArgs::leftRight),
    BoolArg("enter", &KeySwitchArgs::enter),
};

bool SetButtonKeyOperate(const CommandTokens& t, const CommandContext& c) {
  KeySwitchArgs a;
  if (!ReadArgs(t, *c.vars, kKeySwitchFields, a)) return false;
  if (EventSceneHooks* scene = SceneOf(*c.engine)) scene->SetKeyOperationSwitches(a.tab, a.upDown, a.leftRight, a.enter);
  return true;
}

bool AddButtonKeyOperate(const CommandTokens& t, const CommandContext& c) {
  TargetArgs a;
  // Names one window per line, with "BTN" as the type when none is given.
  if (!ReadTarget(t, c, "BTN", a)) return false;
  AddKeyOperationButton(SceneOf(*c.engine), a.type, a.page);
  return true;
}

bool ClearButtonKeyOperate(const CommandTokens&, const CommandContext& c) {
  if (EventSceneHooks* scene = SceneOf(*c.engine)) scene->ClearKeyOperationButtons();
  return true;
}

// The variable a query writes: one '&' or '$' still in front after the substitution is
// dropped.
template <class A>
bool StoreVariableName(A& a, const Attribute& at, std::string_view command) {
  std::string_view v = at.value;
  // ReadAttributes has already replaced a value that began with a mark, so a mark found here came
  // out of a variable. With "&name" on the line and "$score" held in name, the value arrives as
  // "$score" and is stored as "score". Just one mark is dropped, so "$$score" would leave
  // "$score".
  if (!v.empty() && (v.front() == '&' || v.front() == '$')) v.remove_prefix(1);
  if (StoreField(v, kTextFieldBytes, a.variable)) return true;
  // The length is judged after the mark is gone. The report has to be made here because StoreArg
  // writes none for a custom field.
  ReportOverlongValue(command, at.key, kTextFieldBytes);
  return false;
}

// Check buttons: the type is kept whole, as the check operations compare it.
struct CheckArgs {
  std::string type = "CHECK";
  int page = 0;
  std::string value, variable;
};
// Both check commands read this table: the getter uses the variable name under "vovoder", the
// setter uses "value", and each ignores the other's key. Type and value are plain texts without a
// length limit, so neither can refuse the command.
constexpr ArgField<CheckArgs> kCheckFields[] = {
    TextArg("type", &CheckArgs::type),
    IntArg("page", &CheckArgs::page),
    TextArg("value", &CheckArgs::value),
    CustomArg("vovoder", &StoreVariableName<CheckArgs>),
};

bool GetCheckButtonChecked(const CommandTokens& t, const CommandContext& c) {
  CheckArgs a;
  if (!ReadArgs(t, *c.vars, kCheckFields, a)) return false;
  StoreCheckStateInFlag(*c.engine, SceneOf(*c.engine), a.type, a.page, a.variable);
  return true;
}

bool SetCheckButtonChecked(const CommandTokens& t, const CommandContext& c) {
  CheckArgs a;
  if (!ReadArgs(t, *c.vars, kCheckFields, a)) return false;
  SetCheckStateFromString(SceneOf(*c.engine), a.type, a.page, a.value);
  return true;
}

// Sliders. The position keys are kept as written and worked out once the size is known,
// so they use the final width and height whatever the order of the attributes.
struct AxisPlace {
  // The mode records which position key was written; kCentred stands for none.
  enum Mode { kCentred, kFromEdge, kFromCentre } mode = kCentred;
  float value = 0;
  // Turns the stored key into the offset of the slider's centre from the middle of the design
  // area. With a size of 100 and a design size of 800, a value of 20 from the edge gives 20 + 50 -
  // 400 = -330, and the same value from the centre gives 20 + 50 = 70. A centred axis gives 0.
  float Resolve(float size, int design) const {
    switch (mode) {
      // Dividing by 2.0f keeps the half of an odd design size, which integer division would lose.
      case kFromEdge: return value + size / 2 - design / 2.0f;
      case kFromCentre: return value + size / 2;
      case kCentred: break;
    }
    return 0;
  }
};

struct SlideDataArgs {
  int page = 0;
  float width = 100.0f, height = 32.0f;
  bool vertical = false;
  float knobWidth = 16.0f, knobHeight = 32.0f;
  int minimum = 0, maximum = 100, initial = 50;
  AxisPlace x, y;
};

bool StoreSlideAxis(SlideDataArgs& a, const Attribute& at, std::string_view) {
  // Only a value starting with a capital "H" makes the slider horizontal; "V", "h" and an empty
  // value all make it vertical. A line without the type key never gets here and keeps the
  // horizontal default.
  a.vertical = at.value.empty() || at.value.front() != 'H';
  return true;
}
// "width,height", split at the first comma; without one the height is 0.
bool StoreSwitch(SlideDataArgs& a, const Attribute& at, std::string_view) {
  const std::string_view v = at.value;
  const size_t comma = v.find(',');
  // Without a comma, substr(0, npos) takes the whole value as the width. So "20,40" gives 20 by
  // 40, while "20" gives 20 by 0 and not the default height of 32.
  a.knobWidth = ReadFloat(v.substr(0, comma));
  a.knobHeight = comma == std::string_view::npos ? 0.0f : ReadFloat(v.substr(comma + 1));
  return true;
}
// Axis and mode are template arguments because the store pointer of a field has a fixed signature
// with no room for them. Each instantiation is then an ordinary function the table can point to.
template <AxisPlace SlideDataArgs::*kAxis, AxisPlace::Mode kMode>
bool StorePlace(SlideDataArgs& a, const Attribute& at, std::string_view) {
  // Mode and value are replaced together, so the last position key of an axis wins outright:
  // left="10" followed by left_mid="5" leaves 5 from the centre and nothing of the 10.
  a.*kAxis = AxisPlace{kMode, ReadFloat(at.value)};
  return true;
}

constexpr ArgField<SlideDataArgs> kSlideDataFields[] = {
    IntArg("page", &SlideDataArgs::page),
    FloatArg("width", &SlideDataArgs::width),
    FloatArg("height", &SlideDataArgs::height),
    CustomArg("type", &StoreSlideAxis),
    CustomArg("switch", &StoreSwitch),
    IntArg("min", &SlideDataArgs::minimum),
    IntArg("max", &SlideDataArgs::maximum),
    IntArg("init", &SlideDataArgs::initial),
    CustomArg("left", &StorePlace<&SlideDataArgs::x, AxisPlace::kFromEdge>),
    CustomArg("top", &StorePlace<&SlideDataArgs::y, AxisPlace::kFromEdge>),
    CustomArg("left_mid", &StorePlace<&SlideDataArgs::x, AxisPlace::kFromCentre>),
    CustomArg("top_mid", &StorePlace<&SlideDataArgs::y, AxisPlace::kFromCentre>),
};

bool SetSlideData(const CommandTokens& t, const CommandContext& c) {
  SlideDataArgs a;
  if (!ReadArgs(t, *c.vars, kSlideDataFields, a)) return false;
  // Must stay after ReadArgs has returned, when width and height hold their final values. Each
  // axis takes its own pair: width with the design width, height with the design height.
  const float x = a.x.Resolve(a.width, g_DesignWidth), y = a.y.Resolve(a.height, g_DesignHeight);
  SetupSlideLayer(SceneOf(*c.engine), a.page, a.width, a.height, x, y, a.vertical, a.knobWidth, a.knobHeight,
                  a.minimum, a.maximum, a.initial);
  return true;
}

struct SlideColourArgs {
  int page = 0;
  // All four colours and the file are passed on at every call, so an attribute left out sends the
  // default given here, not the colour the slider has at that moment.
  uint32_t track = 0x00FFFFFFu, trackActive = 0xA0FFFFFFu, knob = 0xFFFF0000u, knobActive = 0xFFFF8888u;
  std::string file;
};
constexpr ArgField<SlideColourArgs> kSlideColourFields[] = {
    IntArg("page", &SlideColourArgs::page),
    ColourArg("baseNorm", &SlideColourArgs::track),
    ColourArg("baseAct", &SlideColourArgs::trackActive),
    ColourArg("switchNorm", &SlideColourArgs::knob),
    ColourArg("switchAct", &SlideColourArgs::knobActive),
    TextFieldArg("file", &SlideColourArgs::file),
};

bool SetSlideColor(const CommandTokens& t, const CommandContext& c) {
  SlideColourArgs a;
  if (!ReadArgs(t, *c.vars, kSlideColourFields, a)) return false;
  SetSlideLayerColors(SceneOf(*c.engine), a.page, a.track, a.trackActive, a.knob, a.knobActive, a.file);
  return true;
}

struct SlideValueArgs {
  int page = 0, value = 0;
  std::string variable;
};
// Used by both slider value commands: SetSlideValue takes "value" and GetSlideValue takes
// "vovoder". A SetSlideValue line without a value sends 0.
constexpr ArgField<SlideValueArgs> kSlideValueFields[] = {
    IntArg("page", &SlideValueArgs::page),
    IntArg("value", &SlideValueArgs::value),
    CustomArg("vovoder", &StoreVariableName<SlideValueArgs>),
};

bool SetSlideValue(const CommandTokens& t, const CommandContext& c) {
  SlideValueArgs a;
  if (!ReadArgs(t, *c.vars, kSlideValueFields, a)) return false;
  SetSlideLayerValue(SceneOf(*c.engine), a.page, a.value);
  return true;
}

bool GetSlideValue(const CommandTokens& t, const CommandContext& c) {
  SlideValueArgs a;
  if (!ReadArgs(t, *c.vars, kSlideValueFields, a)) return false;
  StoreSlideValueInFlag(*c.engine, SceneOf(*c.engine), a.page, a.variable);
  return true;
}

bool WaitChara(const CommandTokens&, const CommandContext& c) {
  // Goes straight to the engine, so unlike the other commands here it needs no scene.
  c.engine->WaitChara();
  return true;
}

// The message window's mode buttons; they read no attributes.
bool ToggleSkip(const CommandTokens&, const CommandContext& c) {
  if (EventSceneHooks* scene = SceneOf(*c.engine)) scene->ToggleSkipMode();
  return true;
}

bool ToggleAuto(const CommandTokens&, const CommandContext& c) {
  if (EventSceneHooks* scene = SceneOf(*c.engine)) scene->ToggleAutoMode();
  return true;
}

C_SelButtonsLayer* GridOf(const CommandContext& c, int page) {
  EventSceneHooks* scene = SceneOf(*c.engine);
  // dynamic_cast gives null both for a null window and for one of another class, so the callers
  // need to test only this one pointer.
  return scene ? dynamic_cast<C_SelButtonsLayer*>(FindWindow(scene->Windows(), "SELBTN", page)) : nullptr;
}

using G = CommandGroup;
// Scripts must spell these names exactly, because the map compares them case-sensitively;
// "SetSelButtonlayout" with its small "l" is the name in use, and changing it would make lines
// written that way unknown. Adding or removing a row also changes the total that kCommandCount
// states.
constexpr CommandRow kControlCommands[] = {
    {"WaitChara", G::kInterpreter, WaitChara},
    {"DispHelp", G::kControl, PanelCommand<PanelAction::kHelp>},
    {"DispConfig", G::kControl, PanelCommand<PanelAction::kConfig>},
    {"HideConfig", G::kControl, PanelCommand<PanelAction::kClose>},
    {"SetPopupText", G::kControl, SetPopupText},
    {"SetPopupTextSelButton", G::kControl, SetPopupTextSelButton},
    {"SelectClear", G::kControl, SelectClear},
    {"SelectAdd", G::kControl, SelectAdd},
    {"CommitSelect", G::kControl, CommitSelect},
    {"SelectActive", G::kControl, Activate<Activation::kSelectOn>},
    {"SelectNotActive", G::kControl, Activate<Activation::kSelectOff>},
    {"SetButtonEvent", G::kControl, SetButtonEvent},
    {"WindowActive", G::kControl, Activate<Activation::kWindowOn>},
    {"WindowNotActive", G::kControl, Activate<Activation::kWindowOff>},
    {"SetSelButtonlayout", G::kControl, SetSelButtonLayout},
    {"SetSelButtonParts", G::kControl, SetSelButtonParts},
    {"AddSelectButtonsItem", G::kControl, AddSelectButtonsItem},
    {"ClearButtonKeyOperate", G::kControl, ClearButtonKeyOperate},
    {"AddButtonKeyOperate", G::kControl, AddButtonKeyOperate},
    {"SetButtonKeyOperate", G::kControl, SetButtonKeyOperate},
    {"SetSlideData", G::kControl, SetSlideData},
    {"SetSlideColor", G::kControl, SetSlideColor},
    {"GetSlideValue", G::kControl, GetSlideValue},
    {"SetSlideValue", G::kControl, SetSlideValue},
    {"SetCheckButtonChecked", G::kControl, SetCheckButtonChecked},
    {"GetCheckButtonChecked", G::kControl, GetCheckButtonChecked},
    {"ToggleSkip", G::kSoundAndState, ToggleSkip},
    {"ToggleAuto", G::kSoundAndState, ToggleAuto},
};

}  // namespace

// The array has static storage, so the span remains valid after the call.
std::span<const CommandRow> ControlCommandRows() { return kControlCommands; }
