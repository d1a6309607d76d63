#include "commands/picture_commands.h"

#include <cstdio>
#include <vector>

#include "commands/command_args.h"
#include "commands/command_tokens.h"
#include "commands/picture_command_args.h"
#include "core/debug_output.h"
#include "core/globals.h"
#include "core/stand_chara_offsets.h"
#include "gfx2d/scene_picture_set.h"
#include "gfx2d/solid_chara_layer.h"
#include "gfx2d/solid_event_layer.h"
#include "script/event_main.h"
#include "script/event_scene_hooks.h"
#include "script/picture_functions.h"
#include "script/window_registry.h"

namespace {

using G = CommandGroup;

using namespace picture_commands;

// ---- the stand-character and plain-picture commands (the event picture's are in
// picture_event_commands.cpp) ----

struct PageArgs {
  int page = 0;
  int time = 0;
};
constexpr ArgField<PageArgs> kPageFields[] = {IntArg("page", &PageArgs::page), IntArg("time", &PageArgs::time)};

// The stand character of the command's page, or null (no slots, or no such slot).
C_SolidCharaLayer* StandOf(const CommandContext& c, int page) {
  ScenePictureSet* set = PicturesOf(c);
  return set ? set->StandChara(page) : nullptr;
}

// The click action of a stand character taken away: it answers the scene, with no event.
void ClearClickAction(ScenePictureSet& set, C_SolidCharaLayer& layer) {
  layer.AttachScene(set.owner ? set.owner : LayerScene());
}

struct StandCharaArgs {
  int page = 0;
  std::string file;
  PositionSet place;
  int time = 0;
  std::string diff;
  int diffX = 0, diffY = 0;
};
// An expression, with its offset looked up at once on the picture named so far (kName):
// a "diff" written before "file" takes the offset of the first row.
template <class A, std::string A::*kName>
bool StoreDiff(A& a, const Attribute& attr, std::string_view command) {
  if (!StoreField(attr.value, kTextFieldBytes, a.diff)) {
    ReportOverlongValue(command, attr.key, kTextFieldBytes);
    return false;
  }
  GetCharaDiffPos((a.*kName).c_str(), &a.diffX, &a.diffY);
  return true;
}
constexpr ArgField<StandCharaArgs> kStandCharaFields[] = {
    IntArg("page", &StandCharaArgs::page),
    FileArg("file", &StandCharaArgs::file),
    PlacementArg(&StandCharaArgs::place),
    IntArg("time", &StandCharaArgs::time),
    CustomArg("diff", &StoreDiff<StandCharaArgs, &StandCharaArgs::file>),
};

// With the base pictures forced, a character's file becomes that character's base.
void ForceBasePicture(std::string& file) {
  static const char* const kBase[] = {
      "st00_000_0.sldt", "st01_000_0.sldt", "st02_010_0.sldt", "st03_000_0.sldt", "st04_000_0.sldt", "st05_000_0.sldt",
      "st06_000_0.sldt", "st07_000_0.sldt", "st08_000_0.sldt", "st09_000_0.sldt", "st10_000_0.sldt",
  };
  for (int k = 0; k < 11; ++k) {
    char tag[8];
    std::snprintf(tag, sizeof tag, "st%02d", k);
    if (file.find(tag) != std::string::npos) {
      file = kBase[k];
      return;
    }
  }
}

// The placement resolved against a picture of that size, in design units.
PositionSet Resolved(PositionSet set, const LayerPage& page) {
  EvComputeScale(set, page.width, page.height);
  EvComputeAnchoredPos(set, 0, page.width, page.height, 0);
  return set;
}

bool SimpleStandChara(const CommandTokens& t, const CommandContext& c) {
  StandCharaArgs a;
  if (!ReadArgs(t, *c.vars, kStandCharaFields, a)) return false;
  ScenePictureSet* set = PicturesOf(c);
  C_SolidCharaLayer* layer = set ? set->StandChara(a.page) : nullptr;
  if (!layer) return true;
  // An event picture on the screen keeps the stand characters away.
  if (set->solidEvent && set->solidEvent->active) return true;
  if (g_ForceBaseStandChara) ForceBasePicture(a.file);
  if (set->solidEvent) set->solidEvent->active = 0;
  // The same character at the same place and scale stays as it is: no reload, no
  // cross-fade, and its expression stays.
  const PositionSet now = Resolved(a.place, *layer->Front());
  const bool same = EvMatchNamePrefix7(a.file, *layer) && EvMatchNameChar8(*layer, a.file) &&
                    EvLayerAtPosition(*layer, now.x, now.y) && EvLayerAtScale(*layer, now.scaleX, now.scaleY);
  if (!same) {
    const bool overlay = !a.diff.empty() && (a.diffX > 0 || a.diffY > 0);
    layer->LoadStandChara(a.file.c_str(), overlay ? a.diff.c_str() : "", overlay ? a.diffX : 0,
                          overlay ? a.diffY : 0, Ms(a.time), {}, {}, 0, nullptr);
    const PagePlacement p = ToPagePlacement(Resolved(a.place, *layer->Front()));
    LayerPage* f = layer->Front();
    f->x = p.x;
    f->y = p.y;
    f->z = 0.0f;
    f->scaleX = p.scaleX;
    f->scaleY = p.scaleY;
  }
  ClearClickAction(*set, *layer);
  return true;
}

struct StandDiffArgs {
  int page = 0;
  int time = 0;
  std::string diff;
  std::string shown;  // the picture the layer shows, for the offset of each "diff"
  int diffX = 0, diffY = 0;
};

// The picture a stand character shows on its front page: the page's own picture, which a
// mesh's expression pictures are named after (the mesh's .sldt name is no picture).
std::string ShownPicture(C_SolidCharaLayer& layer) {
  const char* name = layer.Front()->name;
  if (name[0]) return name;
  const char* mesh = layer.GetPictureName();
  return mesh ? mesh : "";
}

bool SimpleStandCharaDiff(const CommandTokens& t, const CommandContext& c) {
  StandDiffArgs a;
  C_SolidCharaLayer* layer = nullptr;
  // "page" comes first, whatever its place in the tag: each "diff" needs the page's picture.
  {
    PageArgs p;
    if (!ReadArgs(t, *c.vars, kPageFields, p)) return false;
    a.page = p.page;
    a.time = p.time;
    layer = StandOf(c, a.page);
    if (layer) a.shown = ShownPicture(*layer);
  }
  static constexpr ArgField<StandDiffArgs> kFields[] = {CustomArg("diff", &StoreDiff<StandDiffArgs, &StandDiffArgs::shown>)};
  if (!ReadArgs(t, *c.vars, kFields, a)) return false;
  if (!layer) return true;
  ScenePictureSet* set = PicturesOf(c);
  if (set->solidEvent) set->solidEvent->active = 0;
  if (a.diff.empty()) return true;
  std::string shown = a.shown.substr(0, 127);
  const std::string overlay = ExpressionPictureName(shown, a.diff);
  layer->StartPatchFade(overlay.c_str(), a.diffX, a.diffY, Ms(a.time), 0);
  const LayerNames names = EvSetNameWithSuffix(a.diff);
  layer->compositionKey = names.compositionKey;
  layer->overlayName = names.overlayName;
  return true;
}

bool SimpleDeleteChara(const CommandTokens& t, const CommandContext& c) {
  PageArgs a;
  if (!ReadArgs(t, *c.vars, kPageFields, a)) return false;
  if (C_SolidCharaLayer* layer = StandOf(c, a.page)) layer->FadeOutSolidChara(Ms(a.time));
  return true;
}

// A motion key or spline point of a stand character or a plain picture.
struct StepArgs {
  int page = 0;
  std::string win;
  std::string type;
  int time = 0;
  int left = kAbsent, top = kAbsent, width = kAbsent, height = kAbsent;
  float x = 0.0f, y = 0.0f, scaleW = 1.0f, scaleH = 1.0f;
  int ignored = 0;  // right, bottom, center_h, center_v: accepted, no effect
};
constexpr ArgField<StepArgs> kStepFields[] = {
    IntArg("page", &StepArgs::page),         TypeFieldArg("win", &StepArgs::win),
    TextArg("type", &StepArgs::type),        IntArg("time", &StepArgs::time),
    IntArg("left", &StepArgs::left),         IntArg("top", &StepArgs::top),
    IntArg("width", &StepArgs::width),       IntArg("height", &StepArgs::height),
    FloatArg("pos_x", &StepArgs::x),         FloatArg("pos_y", &StepArgs::y),
    FloatArg("scale_w", &StepArgs::scaleW),  FloatArg("scale_h", &StepArgs::scaleH),
    IntArg("right", &StepArgs::ignored),     IntArg("bottom", &StepArgs::ignored),
    IntArg("center_h", &StepArgs::ignored),  IntArg("center_v", &StepArgs::ignored),
};

struct Step {
  bool relative;
  float x, y, scaleX, scaleY;
};

// The key a step adds to a page. A relative step adds its values to the page's; an
// absolute one places the picture by its left and top edges. A size asked of a page with
// no picture (or a scale of 0) has nothing to divide by: the step keeps the page's scale
// (adds nothing, or sets the scale it has).
Step StepFor(const StepArgs& a, const LayerPage& p) {
  const float s = g_LayoutScale;
  const float w = p.width, h = p.height;
  Step k{a.type == "REL", 0, 0, a.scaleW, a.scaleH};
  if (k.relative) {
    if (IsPresent(a.width)) k.scaleX = w * p.scaleX != 0.0f ? s * a.width / (w * p.scaleX) : 0.0f;
    if (IsPresent(a.height)) k.scaleY = h * p.scaleY != 0.0f ? s * a.height / (h * p.scaleY) : 0.0f;
    k.x = s * (IsPresent(a.left) ? static_cast<float>(a.left) : a.x);
    k.y = s * (IsPresent(a.top) ? static_cast<float>(a.top) : a.y);
    return k;
  }
  if (IsPresent(a.width)) k.scaleX = w != 0.0f ? s * a.width / w : p.scaleX;
  if (IsPresent(a.height)) k.scaleY = h != 0.0f ? s * a.height / h : p.scaleY;
  k.x = IsPresent(a.left) ? 0.5f * w * k.scaleX + s * a.left - static_cast<float>(g_DesignWidth / 2) : a.x;
  k.y = IsPresent(a.top) ? 0.5f * h * k.scaleY + s * a.top - static_cast<float>(g_DesignHeight / 2) : a.y;
  return k;
}

template <bool kSpline>
bool MoveStandCharaData(const CommandTokens& t, const CommandContext& c) {
  StepArgs a;
  if (!ReadArgs(t, *c.vars, kStepFields, a)) return false;
  C_SolidCharaLayer* layer = StandOf(c, a.page);
  if (!layer) return true;
  const Step k = StepFor(a, *layer->Front());
  if (kSpline) layer->AddSplinePoint(k.relative, k.x, k.y, 0.0f, k.scaleX, k.scaleY, 0);
  else layer->AddMotionKey(k.relative, k.x, k.y, 0.0f, k.scaleX, k.scaleY, Ms(a.time), 0);
  return true;
}

enum class PageOp { kStartMotion, kClearMotion, kStartSpline, kClearSpline, kStopSway };
template <PageOp kOp>
bool StandCharaPageOp(const CommandTokens& t, const CommandContext& c) {
  PageArgs a;
  if (!ReadArgs(t, *c.vars, kPageFields, a)) return false;
  C_SolidCharaLayer* layer = StandOf(c, a.page);
  if (!layer) return true;
  switch (kOp) {
    case PageOp::kStartMotion: layer->StartMotion(0); break;
    case PageOp::kClearMotion: layer->ClearMotionKeys(0); break;
    case PageOp::kStartSpline: layer->StartSpline(Ms(a.time), 0); break;
    case PageOp::kClearSpline: layer->ClearSpline(0); break;
    case PageOp::kStopSway: layer->StopMeshSway(); break;
  }
  return true;
}

bool ShakeStandChara(const CommandTokens& t, const CommandContext& c) {
  ShakeArgs a;
  if (!ReadArgs(t, *c.vars, kShakeFields, a)) return false;
  if (C_SolidCharaLayer* layer = StandOf(c, a.page)) layer->AddShakeForce(a.horizontal, a.vertical, 0.0f, a.decay, a.rangeMs);
  return true;
}

bool AutoShakeStart(const CommandTokens& t, const CommandContext& c) {
  SwayArgs a;
  if (!ReadArgs(t, *c.vars, kSwayFields, a)) return false;
  if (C_SolidCharaLayer* layer = StandOf(c, a.page)) layer->StartMeshSway(a.roundMs, a.power, a.angle * kDegreesToRadians);
  return true;
}

template <bool kOn>
bool CharaMouseDrag(const CommandTokens&, const CommandContext& c) {
  if (ScenePictureSet* set = PicturesOf(c)) set->SetSolidMouseOperate(kOn);
  return true;
}

// The switch the command names is the one that governs touches; a byte that nothing read
// would make the command do nothing at all.
struct EnabledArgs {
  bool enabled = false;
};
constexpr ArgField<EnabledArgs> kEnabledFields[] = {BoolArg("enabled", &EnabledArgs::enabled)};

bool CharaClickEventAble(const CommandTokens& t, const CommandContext& c) {
  EnabledArgs a;
  if (!ReadArgs(t, *c.vars, kEnabledFields, a)) return false;
  if (ScenePictureSet* set = PicturesOf(c)) set->SetSolidClickable(a.enabled);
  return true;
}

// ---- plain pictures and the background ----

C_BaseCharaLayer* PlainOf(const CommandContext& c, int page) {
  ScenePictureSet* set = PicturesOf(c);
  return set ? set->PlainPicture(page) : nullptr;
}

struct PlainArgs {
  int page = 0;
  std::string file;
  PositionSet place;
  int time = 0;
  uint32_t colour = 0xFFFFFFFFu;
  bool upper = false;
};
constexpr ArgField<PlainArgs> kPlainFields[] = {
    IntArg("page", &PlainArgs::page),
    TextFieldArg("file", &PlainArgs::file),
    PlacementArg(&PlainArgs::place),
    IntArg("time", &PlainArgs::time),
    ColourArg("color", &PlainArgs::colour),
    BoolArg("Upper", &PlainArgs::upper, BoolSpelling::kTrueOrUpper),
};

bool SimplePlainChara(const CommandTokens& t, const CommandContext& c) {
  PlainArgs a;
  if (!ReadArgs(t, *c.vars, kPlainFields, a)) return false;
  ScenePictureSet* set = PicturesOf(c);
  if (!set) return true;
  // A page before the first would name no slot, and a huge one would make that many.
  if (a.page < 0 || a.page >= kMaxPlainPictures) {
    DebugPrintf("SimplePlainChara: page %d refused (0 to %d)\n", a.page, kMaxPlainPictures - 1);
    return false;
  }
  while (set->PlainPictureCount() < a.page + 1) set->AppendPlainPicture();
  C_BaseCharaLayer* p = set->PlainPicture(a.page);
  // By its name, as every picture: the texture cache finds it packaged or loose (a disk
  // path from the loose-file index would be refused there as leaving the game folder).
  p->CrossFadePicture(Ms(a.time), a.file.c_str());
  p->upper = a.upper ? 1 : 0;
  const PagePlacement placed = ToPagePlacement(Resolved(a.place, *p->Front()));
  LayerPage* f = p->Front();
  f->x = placed.x;
  f->y = placed.y;
  f->scaleX = placed.scaleX;
  f->scaleY = placed.scaleY;
  p->FadeColour(a.colour, Ms(a.time), 0);
  return true;
}

bool SimpleDeletePlainChara(const CommandTokens& t, const CommandContext& c) {
  PageArgs a;
  if (!ReadArgs(t, *c.vars, kPageFields, a)) return false;
  if (C_BaseCharaLayer* p = PlainOf(c, a.page)) p->FadeAlpha(0, Ms(a.time), 0);
  return true;
}

// The target of a plain-picture step: the window (win, page) when win names a type, else
// plain picture page.
C_BaseCharaLayer* StepTarget(const CommandContext& c, const StepArgs& a) {
  EventSceneHooks* scene = SceneOf(c);
  if (!scene) return nullptr;
  if (!a.win.empty()) return FindWindow(scene->Windows(), a.win, a.page);
  return scene->Pictures() ? scene->Pictures()->PlainPicture(a.page) : nullptr;
}

bool MovePlainCharaData(const CommandTokens& t, const CommandContext& c) {
  StepArgs a;
  if (!ReadArgs(t, *c.vars, kStepFields, a)) return false;
  C_BaseCharaLayer* target = StepTarget(c, a);
  if (!target) return true;
  const Step k = StepFor(a, *target->Front());
  MovePlainCharaAdd(SceneOf(c), k.relative, a.page, a.win, k.x, k.y, k.scaleX, k.scaleY, a.time);
  return true;
}

bool MoveSplinePlainCharaData(const CommandTokens& t, const CommandContext& c) {
  StepArgs a;
  if (!ReadArgs(t, *c.vars, kStepFields, a)) return false;
  a.win.clear();  // the spline points go to plain pictures only
  C_BaseCharaLayer* target = StepTarget(c, a);
  if (!target) return true;
  const Step k = StepFor(a, *target->Front());
  target->AddSplinePoint(k.relative ? 1 : 0, k.x, k.y, 0.0f, k.scaleX, k.scaleY, 0);
  return true;
}

template <PageOp kOp>
bool PlainPageOp(const CommandTokens& t, const CommandContext& c) {
  StepArgs a;
  if (!ReadArgs(t, *c.vars, kStepFields, a)) return false;
  if (kOp == PageOp::kStartSpline || kOp == PageOp::kClearSpline) a.win.clear();
  C_BaseCharaLayer* target = StepTarget(c, a);
  if (!target) return true;
  switch (kOp) {
    case PageOp::kStartMotion: target->StartMotion(0); break;
    case PageOp::kClearMotion: target->ClearMotionKeys(0); break;
    case PageOp::kStartSpline: target->StartSpline(Ms(a.time), 0); break;
    case PageOp::kClearSpline: target->ClearSpline(0); break;
    case PageOp::kStopSway: break;
  }
  return true;
}

struct BgArgs {
  std::string file;
  PositionSet place;
  int time = 0;
};
constexpr ArgField<BgArgs> kBgFields[] = {
    TextFieldArg("file", &BgArgs::file),
    PlacementArg(&BgArgs::place),
    IntArg("time", &BgArgs::time),
};

bool SimpleBG(const CommandTokens& t, const CommandContext& c) {
  BgArgs a;
  if (!ReadArgs(t, *c.vars, kBgFields, a)) return false;
  // The size is given by "width" and "height"; the scale keys have no effect here.
  a.place.scaleX = a.place.scaleY = 1.0f;
  ScenePictureSet* set = PicturesOf(c);
  if (set) {
    SetBG(set, a.file, -1, -1, a.place.x, a.place.y, 0.0f, a.time);
    LayerPage* f = set->background->Front();
    PositionSet placed = a.place;
    EvComputeAnchoredPos(placed, 0, f->width, f->height, 0);
    f->x = g_LayoutScale * placed.x;
    f->y = g_LayoutScale * placed.y;
    // A side not given stays as the picture is; only the given side is sized.
    if (a.place.width > 0 || a.place.height > 0) ReSizeBG(set, static_cast<float>(a.place.width), static_cast<float>(a.place.height));
  }
  if (!c.engine) return true;
  const int place = PlaceNumberOf(a.file);
  const bool changed = place != c.engine->placeNo;
  c.engine->placeNo = place;
  c.engine->SetFlagNum("E_NowPlaceNo", place);
  if (changed && set && set->PlainPictureCount() >= 4)
    set->PlainPicture(3)->ChangePicture(PlacePlateName(place).c_str());
  return true;
}

}  // namespace

int PlaceNumberOf(const std::string& file) {
  for (int k = 0; k <= 27; ++k) {
    char tag[8];
    std::snprintf(tag, sizeof tag, "bg%02d", k);
    if (file.find(tag) != std::string::npos) return k;
  }
  return -1;
}

std::string PlacePlateName(int place) {
  if (place < 0 || place > 21) return "pd_place_NULL.png";
  return "pd_place_" + std::to_string(place) + ".png";
}

std::span<const CommandRow> PlainPictureCommandRows() {
  static constexpr CommandRow kRows[] = {
      {"SimpleBG", G::kPlainPicture, SimpleBG},
      {"SimplePlainChara", G::kPlainPicture, SimplePlainChara},
      {"SimpleDeletePlainChara", G::kPlainPicture, SimpleDeletePlainChara},
      {"MovePlainCharaReset", G::kPlainPicture, PlainPageOp<PageOp::kClearMotion>},
      {"MovePlainCharaData", G::kPlainPicture, MovePlainCharaData},
      {"MovePlainCharaStart", G::kPlainPicture, PlainPageOp<PageOp::kStartMotion>},
      {"MoveSplinePlainCharaReset", G::kPlainPicture, PlainPageOp<PageOp::kClearSpline>},
      {"MoveSplinePlainCharaData", G::kPlainPicture, MoveSplinePlainCharaData},
      {"MoveSplinePlainCharaStart", G::kPlainPicture, PlainPageOp<PageOp::kStartSpline>},
  };
  return kRows;
}

std::span<const CommandRow> StandCharaCommandRows() {
  static const std::vector<CommandRow> rows = [] {
    std::vector<CommandRow> r = {
        {"SimpleStandChara", G::kStandChara, SimpleStandChara},
        {"SimpleStandCharaDiff", G::kStandChara, SimpleStandCharaDiff},
        {"SimpleDeleteChara", G::kStandChara, SimpleDeleteChara},
        {"MoveStandCharaReset", G::kStandChara, StandCharaPageOp<PageOp::kClearMotion>},
        {"MoveStandCharaData", G::kStandChara, MoveStandCharaData<false>},
        {"MoveStandCharaStart", G::kStandChara, StandCharaPageOp<PageOp::kStartMotion>},
        {"MoveSplineStandCharaReset", G::kStandChara, StandCharaPageOp<PageOp::kClearSpline>},
        {"MoveSplineStandCharaData", G::kStandChara, MoveStandCharaData<true>},
        {"MoveSplineStandCharaStart", G::kStandChara, StandCharaPageOp<PageOp::kStartSpline>},
        {"ShakeStandChara", G::kStandChara, ShakeStandChara},
        {"AutoShakeStart", G::kStandChara, AutoShakeStart},
        {"AutoShakeEnd", G::kStandChara, StandCharaPageOp<PageOp::kStopSway>},
        {"CharaMouseDragOn", G::kStandChara, CharaMouseDrag<true>},
        {"CharaMouseDragOff", G::kStandChara, CharaMouseDrag<false>},
        {"CharaClickEventAble", G::kStandChara, CharaClickEventAble},
    };
    for (const CommandRow& e : EventPictureCommandRows()) r.push_back(e);
    return r;
  }();
  return rows;
}
