// The event picture's commands: showing, removing, shaking and swaying it, and showing a
// picture of the gallery again.
#include <cstdio>
#include <string>
#include <vector>

#include "commands/command_args.h"
#include "commands/picture_command_args.h"
#include "commands/command_tokens.h"
#include "commands/picture_commands.h"
#include "core/globals.h"
#include "gfx2d/scene_picture_set.h"
#include "gfx2d/solid_chara_layer.h"
#include "gfx2d/solid_event_layer.h"
#include "script/event_main.h"
#include "script/event_scene_hooks.h"
#include "script/picture_functions.h"

namespace {

using G = CommandGroup;

using namespace picture_commands;

// Null when the scene has no picture set or the set holds no event layer. The commands below then
// skip the layer call and still return true, so a script goes on without a picture.
C_SolidEventLayer* EventOf(const CommandContext& c) {
  ScenePictureSet* set = PicturesOf(c);
  return set ? set->solidEvent : nullptr;
}

// ---- SimpleEvent ----

constexpr int kPartNumbers = 5;

// kAbsent marks a placement key that was not written, so it can be told from a given 0. partsGiven
// does the same for the df list, where -1 is a value a script may write itself.
struct EventArgs {
  std::string file;
  int left = kAbsent, top = kAbsent, width = kAbsent, height = kAbsent;
  float x = 0.0f, y = 0.0f, scaleW = 1.0f, scaleH = 1.0f;
  int time = 0;
  std::string touchFile, touchLabel;
  int parts[kPartNumbers] = {-1, -1, -1, -1, -1};
  bool partsGiven = false;
};

// A part number: the text up to its first "."; a trailing "h" (the part's _h form) adds
// 1000.
template <int kIndex>
bool StorePart(EventArgs& a, const Attribute& attr, std::string_view) {
  // With no "." find gives npos and substr keeps the whole text. "3h.sldt" is cut to "3h", loses
  // its "h" and is stored as 1003; "3" is stored as 3.
  std::string t = attr.value.substr(0, attr.value.find('.'));
  const bool h = !t.empty() && t.back() == 'h';
  if (h) t.pop_back();
  a.parts[kIndex] = ReadInt(t) + (h ? 1000 : 0);
  a.partsGiven = true;
  return true;
}

constexpr ArgField<EventArgs> kEventFields[] = {
    FileArg("file", &EventArgs::file),
    IntArg("left", &EventArgs::left),
    IntArg("top", &EventArgs::top),
    IntArg("width", &EventArgs::width),
    IntArg("height", &EventArgs::height),
    FloatArg("pos_x", &EventArgs::x),
    FloatArg("pos_y", &EventArgs::y),
    FloatArg("scale_w", &EventArgs::scaleW),
    FloatArg("scale_h", &EventArgs::scaleH),
    IntArg("time", &EventArgs::time),
    TextFieldArg("touchEventFile", &EventArgs::touchFile),
    TextFieldArg("touchEventLabel", &EventArgs::touchLabel),
    CustomArg("df1", &StorePart<0>),
    CustomArg("df2", &StorePart<1>),
    CustomArg("df3", &StorePart<2>),
    CustomArg("df4", &StorePart<3>),
    CustomArg("df5", &StorePart<4>),
};

// A touched event picture calls its label as a menu over the waiting script.
void SceneMenuCall(LayerSceneHooks* owner, const char* file, const char* label) {
  // A null owner drops the touch, and null strings are passed on as empty ones.
  if (owner) owner->CallMenuEvent(file ? file : "", label ? label : "");
}

// False comes back only for arguments that cannot be read. Without a picture set the command
// returns true before any flag, callback or date plate is touched.
bool SimpleEvent(const CommandTokens& t, const CommandContext& c) {
  EventArgs a;
  if (!ReadArgs(t, *c.vars, kEventFields, a)) return false;
  EventSceneHooks* scene = SceneOf(c);
  ScenePictureSet* set = scene ? scene->Pictures() : nullptr;
  if (!set) return true;
  // A size is measured against the picture the first slot shows before the load; a slot
  // without a picture (or a scene without slots) has none, and the scale stays.
  const float s = g_LayoutScale;
  if (C_SolidCharaLayer* first = set->StandChara(0)) {
    const LayerPage* p = first->Front();
    // With a layout scale of 1, width 400 on a picture 800 wide gives a scale of 0.5, replacing
    // scale_w. A picture of width 0 is skipped because it would divide by zero.
    if (IsPresent(a.width) && p->width != 0) a.scaleW = s * a.width / p->width;
    if (IsPresent(a.height) && p->height != 0) a.scaleH = s * a.height / p->height;
  }
  // A left or top of 0 counts as not given and leaves pos_x or pos_y in force. These lines use the
  // scale, so they must stay after the size step.
  if (IsPresent(a.left) && a.left != 0) a.x = s * a.left + 0.5f * a.scaleW;
  if (IsPresent(a.top) && a.top != 0) a.y = s * a.top + 0.5f * a.scaleH;
  std::vector<int32_t> parts;
  // Without any df attribute the list stays empty. One df is enough to send all five numbers, with
  // -1 in the places not named.
  if (a.partsGiven) parts.assign(a.parts, a.parts + kPartNumbers);
  SetSolidEvent(set, a.file, a.x, a.y, 0.0f, a.time, parts);
  // The layer is read from the set again after the load, so the scale goes to the one the set
  // holds now.
  if (set->solidEvent) set->solidEvent->SetScale(a.scaleW, a.scaleH);
  if (c.engine) {
    int group = -1, index = -1;
    if (c.engine->gallery.FindPicture(a.file, group, index)) {
      const std::string flag = c.engine->gallery.GetPictureFlagName(group, index);
      // The flag is set before UpdatePictureSeen is handed the flags; in the other order this
      // picture's flag would not yet be among them.
      if (!flag.empty()) c.engine->SetFlagNum(flag, 1);
      c.engine->gallery.UpdatePictureSeen(c.engine->flags);
    }
  }
  LayerSceneHooks* owner = set->owner ? set->owner : LayerScene();
  const bool touch = !a.touchFile.empty() || !a.touchLabel.empty();
  // Every stand-character slot gets the scene, not just the five parts. The click callback and its
  // event string are added only when a touch file or label was given.
  for (int i = 0; i < set->standCharCount; ++i) {
    C_SolidCharaLayer& layer = set->standChars[i];
    layer.AttachScene(owner);
    if (!touch) continue;
    layer.SetClickCallback(owner, &SceneMenuCall);
    // File and label travel as one string, "menu.txt?start" for example. The "?" stays even when
    // one side is empty.
    layer.AddEventString(a.touchFile + "?" + a.touchLabel);
  }
  if (c.engine) c.engine->HideDatePlace();
  return true;
}

struct TimeArgs {
  int time = 0;
};
constexpr ArgField<TimeArgs> kTimeFields[] = {IntArg("time", &TimeArgs::time)};

// Counterpart of SimpleEvent, which hides the date and place. They are asked for again even when
// there was no event layer, and without waiting for the fade time to pass.
bool SimpleDeleteEvent(const CommandTokens& t, const CommandContext& c) {
  TimeArgs a;
  if (!ReadArgs(t, *c.vars, kTimeFields, a)) return false;
  if (C_SolidEventLayer* e = EventOf(c)) e->Delete(Ms(a.time));
  if (c.engine) c.engine->ShowDatePlace(true);
  return true;
}

// ---- shaking and swaying ----

bool ShakeEvent(const CommandTokens& t, const CommandContext& c) {
  ShakeArgs a;
  if (!ReadArgs(t, *c.vars, kShakeFields, a)) return false;
  if (C_SolidEventLayer* e = EventOf(c)) e->Shake(a.horizontal, a.vertical, 0.0f, a.decay, a.rangeMs);
  return true;
}

// A list of up to three numbers, one a part ("1,2,3"); further values are ignored and the
// missing ones keep their defaults.
struct PartList {
  // Holds floats for every kind of list, round times included, so one parser serves them all.
  float v[kEventPartCount];
};
// For "5,6" the comma at 1 gives v[0] = 5 and start = 2; the next item has no comma, so v[1] = 6
// ends the loop and v[2] keeps its default. Empty text or a trailing comma still passes an empty
// item to ReadNumber, so that entry is overwritten rather than left at its default.
void ReadPartList(std::string_view text, PartList& list) {
  size_t start = 0;
  for (int i = 0; i < kEventPartCount && start <= text.size(); ++i) {
    size_t comma = text.find(',', start);
    std::string_view item = text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    list.v[i] = static_cast<float>(ReadNumber(item));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
}

// Powers default to 0 and the decay to 0.95 for each part. The range time is a single number
// shared by the parts.
struct LayerShakeArgs {
  PartList horizontal{{0, 0, 0}}, vertical{{0, 0, 0}}, decay{{0.95f, 0.95f, 0.95f}};
  int rangeMs = 1000;
};
// The list to fill is a template argument, so each attribute gets a plain function of its own that
// the field table can point to.
template <PartList LayerShakeArgs::*kList>
bool StoreShakeList(LayerShakeArgs& a, const Attribute& attr, std::string_view) {
  ReadPartList(attr.value, a.*kList);
  return true;
}
constexpr ArgField<LayerShakeArgs> kLayerShakeFields[] = {
    CustomArg("power_horizon", &StoreShakeList<&LayerShakeArgs::horizontal>),
    CustomArg("power_vertical", &StoreShakeList<&LayerShakeArgs::vertical>),
    CustomArg("delay_rate", &StoreShakeList<&LayerShakeArgs::decay>),
    IntArg("rangetime", &LayerShakeArgs::rangeMs),
};

// Part i of the event picture is stand-character slot i; a scene with fewer slots has
// fewer parts, and the entries past them touch nothing.
bool ShakeEventLayer(const CommandTokens& t, const CommandContext& c) {
  LayerShakeArgs a;
  if (!ReadArgs(t, *c.vars, kLayerShakeFields, a)) return false;
  ScenePictureSet* set = PicturesOf(c);
  if (!set) return true;
  for (int i = 0; i < kEventPartCount; ++i)
    if (C_SolidCharaLayer* part = set->StandChara(i))
      part->AddShakeForce(a.horizontal.v[i], a.vertical.v[i], 0.0f, a.decay.v[i], a.rangeMs);
  return true;
}

// The sway is kept in event variables, so a loaded game sways the picture again.
bool AutoShakeEventStart(const CommandTokens& t, const CommandContext& c) {
  // The variables are written even when no event layer exists. The angle is stored in degrees and
  // turned into radians only for the layer: 90 becomes about 1.571.
  SwayArgs a;
  if (!ReadArgs(t, *c.vars, kSwayFields, a)) return false;
  if (c.engine) {
    c.engine->flags.SetEventFlagNum("E_IsNowAutoShakeEvent", 1);
    c.engine->flags.SetEventFlagNum("E_AutoShakeEventAngle", a.angle);
    c.engine->flags.SetEventFlagNum("E_AutoShakeEventTime", a.roundMs);
    c.engine->flags.SetEventFlagNum("E_AutoShakeEventPower", a.power);
  }
  if (C_SolidEventLayer* e = EventOf(c)) e->StartAutoShake(a.roundMs, a.power, a.angle * kDegreesToRadians);
  return true;
}

// A list that names only a power sways at 90 degrees with a round of 1000.
struct LayerSwayArgs {
  PartList power{{0, 0, 0}}, angle{{90, 90, 90}}, round{{1000, 1000, 1000}};
};
template <PartList LayerSwayArgs::*kList>
bool StoreSwayList(LayerSwayArgs& a, const Attribute& attr, std::string_view) {
  ReadPartList(attr.value, a.*kList);
  return true;
}
constexpr ArgField<LayerSwayArgs> kLayerSwayFields[] = {
    CustomArg("power", &StoreSwayList<&LayerSwayArgs::power>),
    CustomArg("angle", &StoreSwayList<&LayerSwayArgs::angle>),
    CustomArg("round_time", &StoreSwayList<&LayerSwayArgs::round>),
};

// Sways the stand-character slots themselves and writes no event variables, unlike
// AutoShakeEventStart. A round time loses its fraction in the cast, so 1500.7 runs as 1500.
bool AutoShakeEventLayerStart(const CommandTokens& t, const CommandContext& c) {
  LayerSwayArgs a;
  if (!ReadArgs(t, *c.vars, kLayerSwayFields, a)) return false;
  ScenePictureSet* set = PicturesOf(c);
  if (!set) return true;
  for (int i = 0; i < kEventPartCount; ++i)
    if (C_SolidCharaLayer* part = set->StandChara(i))
      part->StartMeshSway(static_cast<int32_t>(a.round.v[i]), a.power.v[i], a.angle.v[i] * kDegreesToRadians);
  return true;
}

// All four variables go back to 0 whether or not a layer was there to stop; left set, they would
// still describe a running sway.
bool AutoShakeEventEnd(const CommandTokens&, const CommandContext& c) {
  if (C_SolidEventLayer* e = EventOf(c)) e->StopAutoShake();
  if (c.engine)
    for (const char* name : {"E_IsNowAutoShakeEvent", "E_AutoShakeEventAngle", "E_AutoShakeEventTime", "E_AutoShakeEventPower"})
      c.engine->flags.SetEventFlagNum(name, 0);
  return true;
}

// ---- the gallery ----

struct GalleryArgs {
  // Shared by both gallery commands: renban and time matter only to AlreadyPictureDisp, the
  // variable only to GetAlreadyPictureCount.
  int number = -1, renban = -1, time = 500;
  std::string variable;
};
constexpr ArgField<GalleryArgs> kGalleryFields[] = {
    IntArg("number", &GalleryArgs::number),
    IntArg("renban", &GalleryArgs::renban),
    IntArg("time", &GalleryArgs::time),
    TextFieldArg("vovoder", &GalleryArgs::variable),
};

}  // namespace

// Unpacks 32 bits: 0-4 the first part, 5 its "h" mark, 6-10, 11-15, 16-20 and 21-25 the other four
// parts, 26-30 the base picture and 31 the base's "_h" file. The all-ones test must come first,
// since those bits would otherwise unpack as a picture.
std::string AlreadyPictureLine(int number, uint32_t record, int timeMs) {
  char line[256];
  if (record == 0xFFFFFFFFu) {
    std::snprintf(line, sizeof line, "@[SimpleDeleteEvent time=\"%d\"]", timeMs);
    return line;
  }
  char file[64];
  // The base number is used as stored, without the minus 1 the parts get.
  const int base = static_cast<int>((record >> 26) & 31u);
  std::snprintf(file, sizeof file, (record >> 31) ? "vg%02d_00_%d_h.sldt" : "vg%02d_00_%d.sldt", number, base);
  int part[kPartNumbers];
  for (int i = 0; i < kPartNumbers; ++i) {
    const int shift = i == 0 ? 0 : 6 + 5 * (i - 1);
    // Record 0x08000063 of group 3 gives "vg03_00_2.sldt" with df1 "2h", df2 "0" and the rest
    // "-1"; StorePart later reads that df1 as 1002.
    part[i] = static_cast<int>((record >> shift) & 31u) - 1;
  }
  std::snprintf(line, sizeof line,
                (record >> 5) & 1u
                    ? "@[SimpleEvent file=\"%s\" time=\"%d\" df1=\"%dh\" df2=\"%d\" df3=\"%d\" df4=\"%d\" df5=\"%d\" auto_hyp=\"false\"]"
                    : "@[SimpleEvent file=\"%s\" time=\"%d\" df1=\"%d\" df2=\"%d\" df3=\"%d\" df4=\"%d\" df5=\"%d\" auto_hyp=\"false\"]",
                file, timeMs, part[0], part[1], part[2], part[3], part[4]);
  // The line runs from a 255-byte buffer.
  std::string out = line;
  if (out.size() > 254) out.resize(254);
  return out;
}

namespace {

// The picture is shown by running a script line, so everything SimpleEvent does besides loading
// happens here too, such as hiding the date and place.
bool AlreadyPictureDisp(const CommandTokens& t, const CommandContext& c) {
  GalleryArgs a;
  if (!ReadArgs(t, *c.vars, kGalleryFields, a)) return false;
  if (!c.engine) return true;
  // The cast turns a result of -1 into all bits set, the value AlreadyPictureLine takes as no
  // picture.
  const uint32_t record = static_cast<uint32_t>(c.engine->gallery.GetAlreadyPicture(a.number, a.renban));
  c.engine->ExecCommandLine(AlreadyPictureLine(a.number, record, a.time));
  return true;
}

// The count is the index of the first -1, so an entry after a gap would not be counted. A negative
// group number stores 0.
bool GetAlreadyPictureCount(const CommandTokens& t, const CommandContext& c) {
  GalleryArgs a;
  if (!ReadArgs(t, *c.vars, kGalleryFields, a)) return false;
  if (!c.engine) return true;
  // The recorded pictures of the group are those its list gives until "none"; the bound
  // keeps a list that never says "none" from holding the script up.
  int count = 0;
  if (a.number >= 0)
    while (count < 1024 && c.engine->gallery.GetAlreadyPicture(a.number, count) != -1) ++count;
  c.engine->flags.SetTempFlagNum(VariableNameValue(a.variable), count);
  return true;
}

}  // namespace

// The table is static because the returned span only points at it.
std::span<const CommandRow> EventPictureCommandRows() {
  static constexpr CommandRow kRows[] = {
      {"GetAlreadyPictureCount", G::kStandChara, GetAlreadyPictureCount},
      {"AlreadyPictureDisp", G::kStandChara, AlreadyPictureDisp},
      {"SimpleEvent", G::kStandChara, SimpleEvent},
      {"SimpleDeleteEvent", G::kStandChara, SimpleDeleteEvent},
      {"ShakeEvent", G::kStandChara, ShakeEvent},
      {"ShakeEventLayer", G::kStandChara, ShakeEventLayer},
      {"AutoShakeEventStart", G::kStandChara, AutoShakeEventStart},
      {"AutoShakeEventLayerStart", G::kStandChara, AutoShakeEventLayerStart},
      {"AutoShakeEventEnd", G::kStandChara, AutoShakeEventEnd},
  };
  return kRows;
}
