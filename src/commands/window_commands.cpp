/*
 * Carries out the script commands that set up, show, bind and style the message windows. A handler
 * reads its attributes into a struct, often derived from WindowTarget, then looks the window up by
 * type and page in the current scene and changes it. Windows are looked up anew for each command,
 * so no handler keeps a pointer to one. The engine holds what passes between commands: the text
 * target that DrawWindow sets and SetActiveTextColor uses, and the messages that CaptureMessage
 * saves for ResumeMessage. A missing scene or window generally counts as success, while an
 * overlong type is refused.
 */
#include "commands/window_commands.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/globals.h"
#include "commands/command_args.h"
#include "commands/command_tokens.h"
#include "gfx2d/window_layer.h"
#include "gfx2d/base_chara_layer.h"
#include "gfx2d/scene_window_set.h"
#include "script/event_main.h"
#include "script/event_scene_hooks.h"
#include "script/window_functions.h"
#include "script/window_registry.h"

namespace {

// The face the font command uses when none is given: "ＭＳ ゴシック" in code page 932.
constexpr char kDefaultFace[] = "\x82\x6c\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4e";

// The scene whose event the engine runs.
EventSceneHooks* SceneOf(C_EventMain& engine) { return engine.Scene(); }

// The window named by the attributes "type" and "page". A type too long for its field
// marks the target refused and the reading goes on; the command is refused once read.
struct WindowTarget {
  std::string type = kDefaultWindowType;
  int page = kDefaultWindowPage;
  bool ok = true;
  // Null when the type was refused, no scene runs or no window matches. Handlers that use the
  // result directly must test it first.
  C_WindowLayer* Find(C_EventMain& engine) const {
    EventSceneHooks* s = SceneOf(engine);
    return ok && s ? FindWindow(s->Windows(), type, page) : nullptr;
  }
};

template <class A>  // A derives from WindowTarget
bool StoreTargetType(A& a, const Attribute& at, std::string_view command) {
  // The result is true even for an overlong type, so the problem travels in ok alone. Each handler
  // must therefore test ok itself or return it.
  if (!StoreField(at.value, kTypeFieldBytes, a.type)) {
    ReportOverlongValue(command, at.key, kTypeFieldBytes);
    a.ok = false;
  }
  return true;
}
template <class A>
constexpr ArgField<A> TargetTypeArg() {
  return CustomArg<A>("type", &StoreTargetType<A>);
}
template <class A>
constexpr ArgField<A> TargetPageArg() {
  // The A is spelled out because &WindowTarget::page is a member pointer of the base; deduction
  // would yield a field for WindowTarget, which does not fit a table of A.
  return IntArg<A>("page", &WindowTarget::page);
}

// Commands that read no more than their target.
struct TargetArgs : WindowTarget {};
constexpr ArgField<TargetArgs> kTargetFields[] = {TargetTypeArg<TargetArgs>(), TargetPageArg<TargetArgs>()};

struct SetWindowArgs : WindowTarget {
  std::string file, parentType;
  int parentPage = 0;
  PositionSet pos;
  bool draggable = false, clickable = true, upper = true;
  // Optional, so that a given colour of 0 differs from no colour at all.
  std::optional<uint32_t> colour;
  int colourA = -1;  // percent alpha with white; none below 0
  int colourMs = 0;
};
constexpr ArgField<SetWindowArgs> kSetWindowFields[] = {
    TargetTypeArg<SetWindowArgs>(),
    TargetPageArg<SetWindowArgs>(),
    PlacementArg(&SetWindowArgs::pos),
    TextFieldArg("file", &SetWindowArgs::file),
    TypeFieldArg("parent_type", &SetWindowArgs::parentType),
    IntArg("parent_page", &SetWindowArgs::parentPage),
    BoolArg("draggable", &SetWindowArgs::draggable, BoolSpelling::kTrueOnly),
    BoolArg("clickable", &SetWindowArgs::clickable, BoolSpelling::kTrueOnly),
    CustomArg<SetWindowArgs>("color", [](SetWindowArgs& a, const Attribute& at, std::string_view) {
      a.colour = ReadColour(at.value);
      return true;
    }),
    IntArg("colorA", &SetWindowArgs::colourA),
    IntArg("color_time", &SetWindowArgs::colourMs),
    BoolArg("Upper", &SetWindowArgs::upper, BoolSpelling::kTrueOrUpper),
};

// Order matters: the parent's size gives the position, the position goes into the setup, and only
// a window that exists after it can be bound and coloured.
bool SetWindowCommand(const CommandTokens& t, const CommandContext& c) {
  C_EventMain& engine = *c.engine;
  SetWindowArgs a;
  if (!ReadArgs(t, *c.vars, kSetWindowFields, a) || !a.ok) return false;
  EventSceneHooks* scene = SceneOf(engine);
  if (!scene) return true;
  // A parent that is named but not found is treated like none: the window is placed in the design
  // screen and stays unbound.
  C_WindowLayer* parent = a.parentType.empty() ? nullptr : FindWindow(scene->Windows(), a.parentType, a.parentPage);
  // A bound window sits at its parent's centre plus its own position, so its edges are
  // measured from the parent's frame (its drawn size in design pixels); any other window
  // is placed in the design screen (base 0).
  int baseW = 0, baseH = 0;
  // The scale is a divisor below, so a zero or negative one falls back to base 0.
  if (parent && g_LayoutScale > 0) {
    const LayerPage* p = parent->Front();
    // A size no screen could hold (or no number at all) leaves the design screen.
    auto designSide = [](float drawn) { return drawn >= 0 && drawn < 1e7f ? static_cast<int>(drawn) : 0; };
    // A parent page 400 wide with scaleX 1.5 under a layout scale of 2 gives 300 design pixels.
    baseW = designSide(p->width * p->scaleX / g_LayoutScale);
    baseH = designSide(p->height * p->scaleY / g_LayoutScale);
  }
  PositionSet& pos = a.pos;
  // Works on pos in place and must run before SetupWindow takes pos.x and pos.y. Mind the argument
  // order: the base height comes last, after the window's own width and height.
  EvComputeAnchoredPos(pos, baseW, static_cast<float>(pos.width), static_cast<float>(pos.height), baseH);
  SetupWindow(scene->Windows(), a.type, a.page, a.file, pos.width, pos.height, pos.x, pos.y, a.draggable,
              a.clickable);
  // Fetched only after the setup, which may have created the window.
  C_WindowLayer* w = FindWindow(scene->Windows(), a.type, a.page);
  if (!w) return true;
  // Through the one binding operation, so that a window that was not set up again (an
  // existing history window, a slider) leaves its former parent's list and can never
  // stay behind there after it is gone.
  if (parent) C_WindowLayer::BindToParent(w, parent);
  // A negative time becomes 0 here; cast directly it would turn into a fade of many days.
  const uint32_t ms = a.colourMs > 0 ? static_cast<uint32_t>(a.colourMs) : 0u;
  // colorA wins when both it and color are given. At 50 the product is about 127.5, cut to 127,
  // which makes the colour 0x7FFFFFFF.
  if (a.colourA >= 0) {
    // A percentage above 100 is opaque, never wrapped round into a faint alpha.
    const double scaled = std::min(std::trunc(a.colourA * 2.55), 255.0);
    const uint32_t alpha = static_cast<uint32_t>(scaled);
    w->FadeColour((alpha << 24) | 0x00FFFFFFu, ms, 0);
  } else if (a.colour) {
    w->FadeColour(*a.colour, ms, 0);
  } else {
    w->Front()->colour = 0x00FFFFFFu;  // transparent: the window opens with OpenWindow
  }
  if (a.type == "PLN") w->upper = a.upper ? 1 : 0;
  return true;
}

struct RangeArgs : WindowTarget {
  // A negative bound means an open end, resolved once the list and its size are known.
  int low = -1, high = -1, ms = 0;
};
constexpr ArgField<RangeArgs> kRangeFields[] = {
    TargetTypeArg<RangeArgs>(),         TargetPageArg<RangeArgs>(),
    IntArg("low_page", &RangeArgs::low), IntArg("high_page", &RangeArgs::high),
    IntArg("time", &RangeArgs::ms),
};

// OpenAllWindow and CloseAllWindow: a range of one type's windows, the panel or the
// dialog. False for an empty range.
bool ShowRange(const CommandTokens& t, const CommandContext& c, bool show) {
  RangeArgs a;
  ReadArgs(t, *c.vars, kRangeFields, a);
  if (!a.ok) return false;
  int low = a.low, high = a.high;
  // Low 5 with high 2 is refused, low 5 with high -1 is not. The test stands before the type is
  // looked at, so it also applies to the panel and the dialog.
  if (high >= 0 && high < low) return false;
  EventSceneHooks* scene = SceneOf(*c.engine);
  if (!scene) return true;
  // The null test covers a scene without a panel or dialog as well as the list entries.
  auto showOrHide = [show, ms = a.ms](C_WindowLayer* w) {
    if (!w) return;
    if (show) w->Show(ms);
    else w->Hide(ms);
  };
  // The panel shows and hides with its children; its hiding is its close, so a
  // configuration screen closed this way saves the settings too. The dialog is one
  // window with its buttons.
  if (a.type == "MULTI") {
    showOrHide(scene->Windows().firstPanel);
    return true;
  }
  if (a.type == "DIALOG") {
    showOrHide(scene->Windows().dialog);
    return true;
  }
  // Only these names are passed on to WindowList; with any other type list stays null and the
  // command ends without effect.
  static const char* const kListTypes[] = {"MES", "SEL", "PLN", "BTN", "SLIDE", "CHECK"};
  SceneWindowList* list = nullptr;
  for (const char* name : kListTypes)
    if (a.type == name) list = scene->Windows().WindowList(a.type);
  if (!list) return true;
  if (low < 0) low = 0;
  // An empty list gives -1, so the loop below has nothing to match.
  if (high < 0) high = static_cast<int>(list->size()) - 1;
  int i = 0;
  // Here i is the position in the list. With four windows, low 1 and high -1, windows 1, 2 and 3
  // are handled.
  for (SceneWindow* w : *list) {
    if (i >= low && i <= high) showOrHide(w);
    ++i;
  }
  return true;
}

bool OpenAllWindow(const CommandTokens& t, const CommandContext& c) { return ShowRange(t, c, true); }
bool CloseAllWindow(const CommandTokens& t, const CommandContext& c) { return ShowRange(t, c, false); }

struct BindArgs : WindowTarget {
  // Unlike in SetWindow, where an absent parent type means no parent, the default here names a
  // real window.
  std::string parentType = kDefaultWindowType;
  int parentPage = kDefaultWindowPage;
};
constexpr ArgField<BindArgs> kBindFields[] = {
    TargetTypeArg<BindArgs>(),
    TargetPageArg<BindArgs>(),
    TypeFieldArg("parent_type", &BindArgs::parentType),
    IntArg("parent_page", &BindArgs::parentPage),
};

// BindWindow and ResetBindWindow: the window and its parent window, both existing.
bool Bind(const CommandTokens& t, const CommandContext& c, bool bind) {
  BindArgs a;
  if (!ReadArgs(t, *c.vars, kBindFields, a) || !a.ok) return false;
  // A second target lends the parent the same lookup as the window itself.
  WindowTarget parent;
  parent.type = a.parentType;
  parent.page = a.parentPage;
  C_WindowLayer* w = a.Find(*c.engine);
  C_WindowLayer* p = parent.Find(*c.engine);
  // Both ends must exist; if either is missing no link changes and the command still succeeds.
  if (!w || !p) return true;
  if (bind) C_WindowLayer::BindToParent(w, p);
  else C_WindowLayer::UnbindFromParent(w, p);
  return true;
}

bool BindWindow(const CommandTokens& t, const CommandContext& c) { return Bind(t, c, true); }
bool ResetBindWindow(const CommandTokens& t, const CommandContext& c) { return Bind(t, c, false); }

struct DrawNameArgs {
  std::string name;
};
constexpr ArgField<DrawNameArgs> kDrawNameFields[] = {TextFieldArg("name", &DrawNameArgs::name)};

// The speaker name: cut before its first full-width opening bracket (the reading or a
// note that follows the name), written into the message window that "T_NameWinNo" names.
bool DrawName(const CommandTokens& t, const CommandContext& c) {
  C_EventMain& engine = *c.engine;
  DrawNameArgs a;
  if (!ReadArgs(t, *c.vars, kDrawNameFields, a)) return false;
  // A name without the bracket is written whole, and one that starts with it becomes empty.
  std::string& name = a.name;
  // "（" in code page 932, found only where a character starts.
  if (size_t cut = FindCp932(name, "\x81\x69"); cut != std::string::npos) name.resize(cut);
  const double pageValue = engine.GetFlagNum("T_NameWinNo");
  // A page beyond any int names no window (and is never converted out of range).
  if (!(pageValue > -2147483648.0 && pageValue < 2147483648.0)) return true;
  EventSceneHooks* scene = SceneOf(engine);
  // The cast drops a fraction, so a value of 1.9 names page 1.
  if (scene) SetWindowText(engine, *scene, "MES", static_cast<int>(pageValue), name);
  return true;
}

struct TimedArgs : WindowTarget {
  int ms = 0;
};
constexpr ArgField<TimedArgs> kTimedFields[] = {
    TargetTypeArg<TimedArgs>(), TargetPageArg<TimedArgs>(), IntArg("time", &TimedArgs::ms)};

// Only an overlong type refuses the command. The looked-up window is passed on untested, so
// OpenWindowAndChildren has to accept null.
bool OpenWindow(const CommandTokens& t, const CommandContext& c) {
  TimedArgs a;
  ReadArgs(t, *c.vars, kTimedFields, a);
  if (!a.ok) return false;
  OpenWindowAndChildren(a.Find(*c.engine), a.ms);
  return true;
}

// The counterpart of OpenWindow, with the same demand on CloseWindowAndChildren.
bool CloseWindow(const CommandTokens& t, const CommandContext& c) {
  TimedArgs a;
  ReadArgs(t, *c.vars, kTimedFields, a);
  if (!a.ok) return false;
  CloseWindowAndChildren(a.Find(*c.engine), a.ms);
  return true;
}

struct FontSpeedArgs : WindowTarget {
  float speed = 0;  // ms per glyph
};
constexpr ArgField<FontSpeedArgs> kFontSpeedFields[] = {
    TargetTypeArg<FontSpeedArgs>(), TargetPageArg<FontSpeedArgs>(), FloatArg("speed", &FontSpeedArgs::speed)};

bool SetFontSpeed(const CommandTokens& t, const CommandContext& c) {
  FontSpeedArgs a;
  ReadArgs(t, *c.vars, kFontSpeedFields, a);
  // The script gives milliseconds and the window keeps seconds: 50 becomes 0.05.
  if (C_WindowLayer* w = a.Find(*c.engine)) w->secondsPerChar = a.speed * 0.001f;
  // A missing window still counts as success; only a refused type gives false.
  return a.ok;
}

struct FontMarginArgs : WindowTarget {
  int marginW = 2, marginH = 2;
};
constexpr ArgField<FontMarginArgs> kFontMarginFields[] = {
    TargetTypeArg<FontMarginArgs>(),
    TargetPageArg<FontMarginArgs>(),
    IntArg("marginW", &FontMarginArgs::marginW),
    IntArg("marginH", &FontMarginArgs::marginH),
};

bool SetFontMargin(const CommandTokens& t, const CommandContext& c) {
  FontMarginArgs a;
  ReadArgs(t, *c.vars, kFontMarginFields, a);
  if (C_WindowLayer* w = a.Find(*c.engine)) w->SetPitch(a.marginW, a.marginH);
  return a.ok;
}

struct FontArgs : WindowTarget {
  // The attribute "bold" fills weight as a number, not a yes or no. On the usual font scale 400 is
  // regular and 700 bold.
  int fontType = 0, size = 20, weight = 400;
  std::string face = kDefaultFace;
};
constexpr ArgField<FontArgs> kFontFields[] = {
    TargetTypeArg<FontArgs>(),
    TargetPageArg<FontArgs>(),
    IntArg("font_type", &FontArgs::fontType),
    IntArg("size", &FontArgs::size),
    IntArg("bold", &FontArgs::weight),
    TextFieldArg("fontname", &FontArgs::face),
};

bool SetFont(const CommandTokens& t, const CommandContext& c) {
  FontArgs a;
  // The result of ReadArgs counts here because the face name is text that may not fit; the
  // handlers with only numbers beside the target test ok alone.
  if (!ReadArgs(t, *c.vars, kFontFields, a)) return false;
  // The font type is narrowed to one byte, so scripts must keep it in 0..255.
  if (C_WindowLayer* w = a.Find(*c.engine)) w->SetFont(static_cast<uint8_t>(a.fontType), a.size, a.face.c_str(), a.weight);
  return a.ok;
}

struct TextAreaArgs : WindowTarget {
  float left = 0, top = 0, right = 0, bottom = 0;
};
constexpr ArgField<TextAreaArgs> kTextAreaFields[] = {
    TargetTypeArg<TextAreaArgs>(),         TargetPageArg<TextAreaArgs>(),
    FloatArg("left", &TextAreaArgs::left),  FloatArg("top", &TextAreaArgs::top),
    FloatArg("right", &TextAreaArgs::right), FloatArg("bottom", &TextAreaArgs::bottom),
};

bool SetTextArea(const CommandTokens& t, const CommandContext& c) {
  TextAreaArgs a;
  ReadArgs(t, *c.vars, kTextAreaFields, a);
  if (C_WindowLayer* w = a.Find(*c.engine)) w->SetTextArea(a.left, a.top, a.right, a.bottom);
  return a.ok;
}

// Stores the target by type and page without checking that such a window exists; whoever uses it
// looks it up at that time.
bool DrawWindow(const CommandTokens& t, const CommandContext& c) {
  C_EventMain& e = *c.engine;
  TargetArgs a;
  ReadArgs(t, *c.vars, kTargetFields, a);
  if (!a.ok) return false;
  e.textTargetType = a.type;
  e.textTargetPage = a.page;
  if (EventSceneHooks* s = SceneOf(e); s && a.type == "MES") {
    int i = 0;
    // Every message window is visited so that the former current one is cleared. With three
    // windows and page 1 the marks are 0, 1, 0; a page outside the list clears them all.
    for (SceneWindow* w : s->Windows().mesList) w->SetCurrentWindow(i++ == a.page ? 1 : 0);
  }
  return true;
}

struct WindowColourArgs : WindowTarget {
  uint32_t colour = 0x00FFFFFFu;
};
constexpr ArgField<WindowColourArgs> kWindowColourFields[] = {
    TargetTypeArg<WindowColourArgs>(), TargetPageArg<WindowColourArgs>(),
    ColourArg("color", &WindowColourArgs::colour)};

bool SetWindowColor(const CommandTokens& t, const CommandContext& c) {
  WindowColourArgs a;
  ReadArgs(t, *c.vars, kWindowColourFields, a);
  // Masking drops any alpha the script gave: 0xFF336699 is stored as 0x00336699.
  if (C_WindowLayer* w = a.Find(*c.engine)) w->Front()->colour = a.colour & 0x00FFFFFFu;
  return a.ok;
}

struct ShowArgs : WindowTarget {
  bool visible = true;
};
constexpr ArgField<ShowArgs> kShowFields[] = {
    TargetTypeArg<ShowArgs>(), TargetPageArg<ShowArgs>(),
    BoolArg("visible", &ShowArgs::visible, BoolSpelling::kTrueOnly)};

// A null window goes through to SetWindowVisible, which must cope with it as the open and close
// functions do.
bool ShowWindow(const CommandTokens& t, const CommandContext& c) {
  ShowArgs a;
  ReadArgs(t, *c.vars, kShowFields, a);
  if (!a.ok) return false;
  SetWindowVisible(a.Find(*c.engine), a.visible ? 1 : 0);
  return true;
}

struct TextColourArgs {
  uint32_t colour = 0xFFFFFFFFu;
};
constexpr ArgField<TextColourArgs> kTextColourFields[] = {ColourArg("color", &TextColourArgs::colour)};

// Has no type or page of its own: it acts on the target DrawWindow last stored, so a script must
// send DrawWindow first to colour another window.
bool SetActiveTextColor(const CommandTokens& t, const CommandContext& c) {
  C_EventMain& e = *c.engine;
  TextColourArgs a;
  ReadArgs(t, *c.vars, kTextColourFields, a);
  EventSceneHooks* s = SceneOf(e);
  if (C_WindowLayer* w = s ? FindWindow(s->Windows(), e.textTargetType, e.textTargetPage) : nullptr)
    w->textColour = a.colour;
  return true;
}

bool CaptureMessage(const CommandTokens&, const CommandContext& c) {
  C_EventMain& e = *c.engine;
  EventSceneHooks* s = SceneOf(e);
  for (int i = 0; i < 2; ++i) {
    C_WindowLayer* w = s ? FindWindow(s->Windows(), "MES", i) : nullptr;
    // A missing window stores an empty text, so a capture replaces both saved messages and nothing
    // older survives it.
    e.savedMessages[i] = w ? w->text : std::string();
  }
  return true;
}

// The saved texts are not cleared, so one capture can be resumed several times.
bool ResumeMessage(const CommandTokens&, const CommandContext& c) {
  C_EventMain& e = *c.engine;
  EventSceneHooks* s = SceneOf(e);
  for (int i = 0; i < 2; ++i)
    if (C_WindowLayer* w = s ? FindWindow(s->Windows(), "MES", i) : nullptr) {
      const std::string& saved = e.savedMessages[i];
      // The length passed includes the closing zero byte: "abc" is sent as 4.
      w->SetText(saved.c_str(), static_cast<int32_t>(saved.size() + 1));
    }
  return true;
}

bool AllDispClose(const CommandTokens&, const CommandContext& c) {
  // Without a scene there is nothing to fade and the command still succeeds.
  if (EventSceneHooks* s = SceneOf(*c.engine)) s->FadeOutAllLayers();
  return true;
}

bool ToggleDispMessage(const CommandTokens&, const CommandContext& c) {
  if (EventSceneHooks* s = SceneOf(*c.engine)) s->ToggleMessageShown();
  return true;
}

bool DispHistory(const CommandTokens&, const CommandContext& c) {
  c.engine->OpenHistory();
  return true;
}

// Only the flags given change.
struct HistoryArgs {
  // Three states each: not given, true or false. A plain bool could not tell an absent attribute
  // from false.
  std::optional<bool> add, lock;
};
constexpr ArgField<HistoryArgs> kHistoryFields[] = {
    CustomArg<HistoryArgs>("add", [](HistoryArgs& a, const Attribute& at, std::string_view) {
      a.add = ReadBool(at.value);
      return true;
    }),
    CustomArg<HistoryArgs>("lock", [](HistoryArgs& a, const Attribute& at, std::string_view) {
      a.lock = ReadBool(at.value);
      return true;
    }),
};

bool HistorySetting(const CommandTokens& t, const CommandContext& c) {
  HistoryArgs a;
  ReadArgs(t, *c.vars, kHistoryFields, a);
  // Each setting is written only if its attribute was present, so a script can change the lock
  // without touching add.
  if (a.add) c.engine->history.add = *a.add;
  if (a.lock) c.engine->historyLock = *a.lock ? 1 : 0;
  return true;
}

using G = CommandGroup;

// Both WindowCommandRows and BindWindowCommand use this table, so a new row reaches the two of
// them at once.
constexpr CommandRow kWindowCommands[] = {
    {"HistorySetting", G::kMessageWindow, &HistorySetting},
    {"DispHistory", G::kMessageWindow, &DispHistory},
    {"ToggleDispMessage", G::kMessageWindow, &ToggleDispMessage},
    {"AllDispClose", G::kMessageWindow, &AllDispClose},
    {"DrawWindow", G::kMessageWindow, &DrawWindow},
    {"SetActiveTextColor", G::kMessageWindow, &SetActiveTextColor},
    {"SetWindow", G::kMessageWindow, &SetWindowCommand},
    {"SetTextArea", G::kMessageWindow, &SetTextArea},
    {"SetFont", G::kMessageWindow, &SetFont},
    {"SetFontMargin", G::kMessageWindow, &SetFontMargin},
    {"SetFontSpeed", G::kMessageWindow, &SetFontSpeed},
    {"OpenAllWindow", G::kMessageWindow, &OpenAllWindow},
    {"CloseAllWindow", G::kMessageWindow, &CloseAllWindow},
    {"OpenWindow", G::kMessageWindow, &OpenWindow},
    {"CloseWindow", G::kMessageWindow, &CloseWindow},
    {"ShowWindow", G::kMessageWindow, &ShowWindow},
    {"DrawName", G::kMessageWindow, &DrawName},
    {"BindWindow", G::kMessageWindow, &BindWindow},
    {"ResetBindWindow", G::kMessageWindow, &ResetBindWindow},
    {"SetWindowColor", G::kMessageWindow, &SetWindowColor},
    {"CaptureMessage", G::kMessageWindow, &CaptureMessage},
    {"ResumeMessage", G::kMessageWindow, &ResumeMessage},
};

}  // namespace

std::span<const CommandRow> WindowCommandRows() { return kWindowCommands; }

// The context holds the addresses of engine and vars, not copies, so the handler sees their
// current state each time it runs.
CommandHandler BindWindowCommand(const std::string& name, const VariableReader& vars, C_EventMain& engine) {
  return BindCommandNamed(kWindowCommands, name, CommandContext{&engine, &vars});
}
