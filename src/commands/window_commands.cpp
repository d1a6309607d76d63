#include "commands/window_commands.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "app/base_scene.h"
#include "commands/attributes.h"
#include "gfx2d/window_layer.h"
#include "script/event_main.h"
#include "script/window_functions.h"
#include "script/window_registry.h"

namespace {

// The face the font command uses when none is given: "ＭＳ ゴシック" in code page 932.
constexpr char kDefaultFace[] = "\x82\x6c\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4e";

C_BaseScene* SceneOf(C_EventMain& engine) { return dynamic_cast<C_BaseScene*>(engine.Scene()); }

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
    C_BaseScene* s = SceneOf(engine);
    return ok && s ? FindWindow(*s, type, page) : nullptr;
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
  C_BaseScene* scene = SceneOf(engine);
  if (!scene) return true;
  C_WindowLayer* parent = parentType.empty() ? nullptr : FindWindow(*scene, parentType, parentPage);
  // The window is placed in the design screen: the edges of a child are measured from
  // the screen too, until the window update gives children their parent's frame size.
  EvComputeAnchoredPos(pos, 0, static_cast<float>(pos.width), static_cast<float>(pos.height), 0);
  SetupWindow(*scene, target.type, target.page, file, pos.width, pos.height, pos.x, pos.y, draggable, clickable);
  C_WindowLayer* w = FindWindow(*scene, target.type, target.page);
  if (!w) return true;
  if (parent && parent != w) {
    w->parent = parent;
    parent->children.push_back(w);
  }
  const uint32_t ms = colourMs > 0 ? static_cast<uint32_t>(colourMs) : 0u;
  if (colourA >= 0) {
    uint32_t alpha = static_cast<uint32_t>(std::trunc(colourA * 2.55)) & 0xFFu;
    w->FadeColour((alpha << 24) | 0x00FFFFFFu, ms, 0);
  } else if (hasColour) {
    w->FadeColour(colour, ms, 0);
  } else {
    w->Front()->colour = 0x00FFFFFFu;  // transparent: the window opens with OpenWindow
  }
  if (target.type == "PLN") w->upper = upper ? 1 : 0;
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
      if (C_BaseScene* s = SceneOf(*e); s && target.type == "MES") {
        int i = 0;
        for (SceneWindow* w : s->mesList) w->SetCurrentWindow(i++ == target.page ? 1 : 0);
      }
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
