#include "commands/window_commands.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/globals.h"
#include "commands/attributes.h"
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

// The window named by the attributes "type" and "page"; false when a value does not fit
// its field (the command is refused).
struct Target {
  std::string type = kDefaultWindowType;
  int page = kDefaultWindowPage;
  bool ok = true;
  // True when the attribute was one of the two.
  bool Read(const char* command, const Attribute& a) {
    if (a.key == "type") {
      if (!StoreField(a.value, kTypeFieldBytes, type)) {
        ReportOverlongValue(command, a.key, kTypeFieldBytes);
        ok = false;
      }
      return true;
    }
    if (a.key == "page") {
      page = ReadInt(a.value);
      return true;
    }
    return false;
  }
  C_WindowLayer* Find(C_EventMain& engine) const {
    EventSceneHooks* s = SceneOf(engine);
    return ok && s ? FindWindow(s->Windows(), type, page) : nullptr;
  }
};

bool SetWindowCommand(const CommandTokens& t, const VariableReader& vars, C_EventMain& engine) {
  Target target;
  std::string file, parentType;
  int parentPage = 0;
  PositionSet pos;
  bool draggable = false, clickable = true, upper = true, hasColour = false;
  uint32_t colour = 0;
  int colourA = -1, colourMs = 0;
  for (const Attribute& a : ReadAttributes(t, vars)) {
    if (target.Read("SetWindow", a)) continue;
    if (ReadPositionAttribute(pos, a.key, a.value)) continue;
    if (a.key == "file") {
      if (!StoreField(a.value, kTextFieldBytes, file)) {
        ReportOverlongValue("SetWindow", a.key, kTextFieldBytes);
        return false;
      }
    } else if (a.key == "parent_type") {
      if (!StoreField(a.value, kTypeFieldBytes, parentType)) {
        ReportOverlongValue("SetWindow", a.key, kTypeFieldBytes);
        return false;
      }
    } else if (a.key == "parent_page") {
      parentPage = ReadInt(a.value);
    } else if (a.key == "draggable") {
      draggable = ReadBool(a.value, BoolSpelling::kTrueOnly);
    } else if (a.key == "clickable") {
      clickable = ReadBool(a.value, BoolSpelling::kTrueOnly);
    } else if (a.key == "color") {
      colour = ReadColour(a.value);
      hasColour = true;
    } else if (a.key == "colorA") {
      colourA = ReadInt(a.value);
    } else if (a.key == "color_time") {
      colourMs = ReadInt(a.value);
    } else if (a.key == "Upper") {
      upper = ReadBool(a.value, BoolSpelling::kTrueOrUpper);
    }
  }
  if (!target.ok) return false;
  EventSceneHooks* scene = SceneOf(engine);
  if (!scene) return true;
  C_WindowLayer* parent = parentType.empty() ? nullptr : FindWindow(scene->Windows(), parentType, parentPage);
  // A bound window sits at its parent's centre plus its own position, so its edges are
  // measured from the parent's frame (its drawn size in design pixels); any other window
  // is placed in the design screen (base 0).
  int baseW = 0, baseH = 0;
  if (parent && g_LayoutScale > 0) {
    const LayerPage* p = parent->Front();
    // A size no screen could hold (or no number at all) leaves the design screen.
    auto designSide = [](float drawn) { return drawn >= 0 && drawn < 1e7f ? static_cast<int>(drawn) : 0; };
    baseW = designSide(p->width * p->scaleX / g_LayoutScale);
    baseH = designSide(p->height * p->scaleY / g_LayoutScale);
  }
  EvComputeAnchoredPos(pos, baseW, static_cast<float>(pos.width), static_cast<float>(pos.height), baseH);
  SetupWindow(scene->Windows(), target.type, target.page, file, pos.width, pos.height, pos.x, pos.y, draggable, clickable);
  C_WindowLayer* w = FindWindow(scene->Windows(), target.type, target.page);
  if (!w) return true;
  // Through the one binding operation, so that a window that was not set up again (an
  // existing history window, a slider) leaves its former parent's list and can never
  // stay behind there after it is gone.
  if (parent) C_WindowLayer::BindToParent(w, parent);
  const uint32_t ms = colourMs > 0 ? static_cast<uint32_t>(colourMs) : 0u;
  if (colourA >= 0) {
    // A percentage above 100 is opaque, never wrapped round into a faint alpha.
    const double scaled = std::min(std::trunc(colourA * 2.55), 255.0);
    const uint32_t alpha = static_cast<uint32_t>(scaled);
    w->FadeColour((alpha << 24) | 0x00FFFFFFu, ms, 0);
  } else if (hasColour) {
    w->FadeColour(colour, ms, 0);
  } else {
    w->Front()->colour = 0x00FFFFFFu;  // transparent: the window opens with OpenWindow
  }
  if (target.type == "PLN") w->upper = upper ? 1 : 0;
  return true;
}

// OpenAllWindow and CloseAllWindow: a range of one type's windows, the panel or the
// dialog. False for an empty range.
bool ShowRange(const char* command, const CommandTokens& t, const VariableReader& vars, C_EventMain& engine,
               bool show) {
  Target target;
  int low = -1, high = -1, ms = 0;
  for (const Attribute& a : ReadAttributes(t, vars)) {
    if (target.Read(command, a)) continue;
    if (a.key == "low_page") low = ReadInt(a.value);
    else if (a.key == "high_page") high = ReadInt(a.value);
    else if (a.key == "time") ms = ReadInt(a.value);
  }
  if (!target.ok) return false;
  if (high >= 0 && high < low) return false;
  EventSceneHooks* scene = SceneOf(engine);
  if (!scene) return true;
  auto showOrHide = [show, ms](C_WindowLayer* w) {
    if (!w) return;
    if (show) w->Show(ms);
    else w->Hide(ms);
  };
  // Stand-ins until the panel and the dialog exist: they show and hide as one window.
  if (target.type == "MULTI") {
    showOrHide(scene->Windows().firstPanel);
    return true;
  }
  if (target.type == "DIALOG") {
    showOrHide(scene->Windows().dialog);
    return true;
  }
  static const char* const kListTypes[] = {"MES", "SEL", "PLN", "BTN", "SLIDE", "CHECK"};
  SceneWindowList* list = nullptr;
  for (const char* name : kListTypes)
    if (target.type == name) list = scene->Windows().WindowList(target.type);
  if (!list) return true;
  if (low < 0) low = 0;
  if (high < 0) high = static_cast<int>(list->size()) - 1;
  int i = 0;
  for (SceneWindow* w : *list) {
    if (i >= low && i <= high) showOrHide(w);
    ++i;
  }
  return true;
}

// BindWindow and ResetBindWindow: the window and its parent window, both existing.
bool Bind(const char* command, const CommandTokens& t, const VariableReader& vars, C_EventMain& engine, bool bind) {
  Target target, parent;
  for (const Attribute& a : ReadAttributes(t, vars)) {
    if (target.Read(command, a)) continue;
    if (a.key == "parent_type" && !StoreField(a.value, kTypeFieldBytes, parent.type)) {
      ReportOverlongValue(command, a.key, kTypeFieldBytes);
      return false;
    }
    if (a.key == "parent_page") parent.page = ReadInt(a.value);
  }
  if (!target.ok) return false;
  C_WindowLayer* w = target.Find(engine);
  C_WindowLayer* p = parent.Find(engine);
  if (!w || !p) return true;
  if (bind) C_WindowLayer::BindToParent(w, p);
  else C_WindowLayer::UnbindFromParent(w, p);
  return true;
}

// The speaker name: cut before its first full-width opening bracket (the reading or a
// note that follows the name), written into the message window that "T_NameWinNo" names.
bool DrawName(const CommandTokens& t, const VariableReader& vars, C_EventMain& engine) {
  std::string name;
  for (const Attribute& a : ReadAttributes(t, vars))
    if (a.key == "name" && !StoreField(a.value, kTextFieldBytes, name)) {
      ReportOverlongValue("DrawName", a.key, kTextFieldBytes);
      return false;
    }
  // "（" in code page 932, found only where a character starts.
  if (size_t cut = FindCp932(name, "\x81\x69"); cut != std::string::npos) name.resize(cut);
  const double pageValue = engine.GetFlagNum("T_NameWinNo");
  // A page beyond any int names no window (and is never converted out of range).
  if (!(pageValue > -2147483648.0 && pageValue < 2147483648.0)) return true;
  EventSceneHooks* scene = SceneOf(engine);
  if (scene) SetWindowText(engine, *scene, "MES", static_cast<int>(pageValue), name);
  return true;
}

}  // namespace

CommandHandler BindWindowCommand(const std::string& name, const VariableReader& vars, C_EventMain& engine) {
  C_EventMain* e = &engine;
  const VariableReader* v = &vars;
  if (name == "SetWindow") return [e, v](const CommandTokens& t) { return SetWindowCommand(t, *v, *e); };
  if (name == "OpenWindow" || name == "CloseWindow") {
    bool show = name == "OpenWindow";
    return [e, v, show, name](const CommandTokens& t) {
      Target target;
      int ms = 0;
      for (const Attribute& a : ReadAttributes(t, *v))
        if (!target.Read(name.c_str(), a) && a.key == "time") ms = ReadInt(a.value);
      if (!target.ok) return false;
      if (show) OpenWindowAndChildren(target.Find(*e), ms);
      else CloseWindowAndChildren(target.Find(*e), ms);
      return true;
    };
  }
  if (name == "SetFontSpeed")
    return [e, v](const CommandTokens& t) {
      Target target;
      float speed = 0;
      for (const Attribute& a : ReadAttributes(t, *v))
        if (!target.Read("SetFontSpeed", a) && a.key == "speed") speed = ReadFloat(a.value);
      if (C_WindowLayer* w = target.Find(*e)) w->secondsPerChar = speed * 0.001f;
      return target.ok;
    };
  if (name == "SetFontMargin")
    return [e, v](const CommandTokens& t) {
      Target target;
      int mw = 2, mh = 2;
      for (const Attribute& a : ReadAttributes(t, *v)) {
        if (target.Read("SetFontMargin", a)) continue;
        if (a.key == "marginW") mw = ReadInt(a.value);
        else if (a.key == "marginH") mh = ReadInt(a.value);
      }
      if (C_WindowLayer* w = target.Find(*e)) w->SetPitch(mw, mh);
      return target.ok;
    };
  if (name == "SetFont")
    return [e, v](const CommandTokens& t) {
      Target target;
      int fontType = 0, size = 20, weight = 400;
      std::string face = kDefaultFace;
      for (const Attribute& a : ReadAttributes(t, *v)) {
        if (target.Read("SetFont", a)) continue;
        if (a.key == "font_type") fontType = ReadInt(a.value);
        else if (a.key == "size") size = ReadInt(a.value);
        else if (a.key == "bold") weight = ReadInt(a.value);
        else if (a.key == "fontname" && !StoreField(a.value, kTextFieldBytes, face)) {
          ReportOverlongValue("SetFont", a.key, kTextFieldBytes);
          return false;
        }
      }
      if (C_WindowLayer* w = target.Find(*e)) w->SetFont(static_cast<uint8_t>(fontType), size, face.c_str(), weight);
      return target.ok;
    };
  if (name == "SetTextArea")
    return [e, v](const CommandTokens& t) {
      Target target;
      float r[4] = {0, 0, 0, 0};
      const char* keys[4] = {"left", "top", "right", "bottom"};
      for (const Attribute& a : ReadAttributes(t, *v)) {
        if (target.Read("SetTextArea", a)) continue;
        for (int i = 0; i < 4; ++i)
          if (a.key == keys[i]) r[i] = ReadFloat(a.value);
      }
      if (C_WindowLayer* w = target.Find(*e)) w->SetTextArea(r[0], r[1], r[2], r[3]);
      return target.ok;
    };
  if (name == "DrawWindow")
    return [e, v](const CommandTokens& t) {
      Target target;
      for (const Attribute& a : ReadAttributes(t, *v)) target.Read("DrawWindow", a);
      if (!target.ok) return false;
      e->textTargetType = target.type;
      e->textTargetPage = target.page;
      if (EventSceneHooks* s = SceneOf(*e); s && target.type == "MES") {
        int i = 0;
        for (SceneWindow* w : s->Windows().mesList) w->SetCurrentWindow(i++ == target.page ? 1 : 0);
      }
      return true;
    };
  if (name == "SetWindowColor")
    return [e, v](const CommandTokens& t) {
      Target target;
      uint32_t colour = 0x00FFFFFFu;
      for (const Attribute& a : ReadAttributes(t, *v))
        if (!target.Read("SetWindowColor", a) && a.key == "color") colour = ReadColour(a.value);
      if (C_WindowLayer* w = target.Find(*e)) w->Front()->colour = colour & 0x00FFFFFFu;
      return target.ok;
    };
  if (name == "ShowWindow")
    return [e, v](const CommandTokens& t) {
      Target target;
      bool visible = true;
      for (const Attribute& a : ReadAttributes(t, *v))
        if (!target.Read("ShowWindow", a) && a.key == "visible") visible = ReadBool(a.value, BoolSpelling::kTrueOnly);
      if (!target.ok) return false;
      SetWindowVisible(target.Find(*e), visible ? 1 : 0);
      return true;
    };
  if (name == "OpenAllWindow" || name == "CloseAllWindow") {
    bool show = name == "OpenAllWindow";
    return [e, v, show](const CommandTokens& t) {
      return ShowRange(show ? "OpenAllWindow" : "CloseAllWindow", t, *v, *e, show);
    };
  }
  if (name == "BindWindow" || name == "ResetBindWindow") {
    bool bind = name == "BindWindow";
    return [e, v, bind](const CommandTokens& t) {
      return Bind(bind ? "BindWindow" : "ResetBindWindow", t, *v, *e, bind);
    };
  }
  if (name == "SetActiveTextColor")
    return [e, v](const CommandTokens& t) {
      uint32_t colour = 0xFFFFFFFFu;
      for (const Attribute& a : ReadAttributes(t, *v))
        if (a.key == "color") colour = ReadColour(a.value);
      EventSceneHooks* s = SceneOf(*e);
      if (C_WindowLayer* w = s ? FindWindow(s->Windows(), e->textTargetType, e->textTargetPage) : nullptr) w->textColour = colour;
      return true;
    };
  if (name == "DrawName") return [e, v](const CommandTokens& t) { return DrawName(t, *v, *e); };
  if (name == "CaptureMessage")
    return [e](const CommandTokens&) {
      EventSceneHooks* s = SceneOf(*e);
      for (int i = 0; i < 2; ++i) {
        C_WindowLayer* w = s ? FindWindow(s->Windows(), "MES", i) : nullptr;
        e->savedMessages[i] = w ? w->text : std::string();
      }
      return true;
    };
  if (name == "ResumeMessage")
    return [e](const CommandTokens&) {
      EventSceneHooks* s = SceneOf(*e);
      for (int i = 0; i < 2; ++i)
        if (C_WindowLayer* w = s ? FindWindow(s->Windows(), "MES", i) : nullptr) {
          const std::string& saved = e->savedMessages[i];
          w->SetText(saved.c_str(), static_cast<int32_t>(saved.size() + 1));
        }
      return true;
    };
  if (name == "AllDispClose")
    return [e](const CommandTokens&) {
      if (EventSceneHooks* s = SceneOf(*e)) s->FadeOutAllLayers();
      return true;
    };
  if (name == "ToggleDispMessage")
    return [e](const CommandTokens&) {
      if (EventSceneHooks* s = SceneOf(*e)) s->ToggleMessageShown();
      return true;
    };
  if (name == "DispHistory")
    return [e](const CommandTokens&) {
      e->OpenHistory();
      return true;
    };
  if (name == "HistorySetting")
    return [e, v](const CommandTokens& t) {
      for (const Attribute& a : ReadAttributes(t, *v)) {
        if (a.key == "add") e->history.add = ReadBool(a.value);
        else if (a.key == "lock") e->historyLock = ReadBool(a.value) ? 1 : 0;
      }
      return true;
    };
  return {};
}
