/*
 * Copies live 2D layers into plain records and carries the story's part of the checkpoint into the
 * save. Each Capture resets its record first, so nothing of an earlier capture remains. Standing
 * pictures and windows build on the picture capture, and the slider borrows it through a temporary
 * for its position, size and shown flag. Positions and sizes are stored in design pixels, and
 * picture and font names are cut at whole characters.
 */
#include "save/save_state_record.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "core/globals.h"
#include "gfx2d/base_layer.h"
#include "gfx2d/slide_layer.h"
#include "gfx2d/solid_chara_layer.h"
#include "gfx2d/window_layer.h"
#include "platform/text.h"

SaveStateRecord g_Checkpoint;
SaveStateRecord g_SaveRecord;

namespace {

std::string Bounded(const std::string& text, size_t max) { return text.substr(0, WholeCharacterPrefix(text, max)); }

}  // namespace

size_t WholeCharacterPrefix(const std::string& text, size_t max) {
  size_t i = 0;
  while (i < text.size()) {
    const size_t step = sys::IsLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? 2 : 1;
    // With max 127 and a two-byte character starting at byte 126, the end would be 128, so the
    // result is 126.
    if (i + step > max) break;
    i += step;
  }
  return i;
}

namespace {

// Positions are kept in design pixels, so a slot loads the same on any screen size.
float ToDesign(float v) { return g_LayoutScale != 0 ? v * (1.0f / g_LayoutScale) : v; }

}  // namespace

void PictureState::Capture(C_BaseLayer& layer) {
  Reset();
  // Used straight away below: the layer must have a front page when it is captured.
  LayerPage* p = layer.Front();
  x = ToDesign(p->x);
  y = ToDesign(p->y);
  // At layout scale 2, a page 200 wide with scaleX 1.5 is stored as 200 * 1.5 / 2 = 150.
  width = ToDesign(static_cast<float>(p->width) * p->scaleX);
  height = ToDesign(static_cast<float>(p->height) * p->scaleY);
  texOffsetU = p->uvOffsetU;
  texOffsetV = p->uvOffsetV;
  texScaleU = p->uvScaleU;
  texScaleV = p->uvScaleV;
  colour = p->colour;
  const char* n = layer.GetPictureName();
  SetName(n ? n : "");
  used = true;
  shown = p->Alpha() > 0 && layer.shown && p->enabled;
}

void LayerState::Capture(C_SolidCharaLayer& layer) {
  // Needed although PictureState::Capture resets too: Reset is not virtual, and the one called
  // there assigns the base part alone, so eventPart, overlay and events would keep old values.
  Reset();
  PictureState::Capture(layer);
  eventPart = layer.FrontMesh()->composite != 0;
  overlay = layer.compositionKey;
  events = layer.eventStrings;
}

void WindowState::Capture(C_WindowLayer& w) {
  Reset();
  noTextLayout = w.defaultTextSettings != 0;
  PictureState::Capture(w);
  enabled = w.IsEnabled() != 0;
  upper = w.upper != 0;
  text = w.text;
  if (!noTextLayout) {
    float area[4];
    w.GetTextArea(area);
    textLeft = area[0];
    textTop = area[1];
    textRight = area[2];
    textBottom = area[3];
    FontRecord f;
    w.GetFont(&f);
    fontSize = static_cast<int32_t>(f.size);
    fontWeight = static_cast<int32_t>(f.weight);
    // strnlen stops at the array's end, since a face that fills the array may have no terminator.
    SetFontFace(std::string(f.face, strnlen(f.face, sizeof f.face)));
    fontType = f.fontType;
    charInterval = w.secondsPerChar;
    charSpacing = w.charSpacing;
    lineSpacing = w.lineSpacing;
  }
  panelOwned = w.panelOwned != 0;
  callFlag = w.clickCallback.operation == &SceneCallEvent;
  events = w.eventStrings;
  clickCommands = w.clickCommands;
}

void SlideState::Capture(C_SlideLayer& slider) {
  Reset();
  PictureState picture;
  picture.Capture(slider);
  x = picture.x;
  y = picture.y;
  width = picture.width;
  height = picture.height;
  shown = picture.shown;
  orientation = slider.vertical;
  knobWidth = ToDesign(slider.knobWidth);
  knobHeight = ToDesign(slider.knobHeight);
  minimum = slider.minimum;
  maximum = slider.maximum;
  value = slider.GetResult();
  baseColour = slider.trackColour;
  baseActiveColour = slider.trackActiveColour;
  knobColour = slider.knobColour;
  knobActiveColour = slider.knobActiveColour;
}

void PictureState::SetName(const std::string& n) { name = Bounded(n, kNameMax); }
void WindowState::SetFontFace(const std::string& f) { fontFace = Bounded(f, kFontFaceMax); }

void SaveStateRecord::Reset() {
  // Kept aside first, since the whole-object assignment below would null them. That assignment
  // also resets fields added to the struct later.
  FlagStore* nums = eventNumbers;
  FlagStore* texts = eventTexts;
  *this = SaveStateRecord{};
  eventNumbers = nums;
  eventTexts = texts;
}

void SaveStateRecord::CopyFromCheckpoint(const SaveStateRecord& c) {
  // The fields are listed by hand: one added to the struct is not carried over until it is named
  // here.
  eventFile = c.eventFile;
  eventLine = c.eventLine;
  callStackFiles = c.callStackFiles;
  callStackLines = c.callStackLines;
  drawWindowType = c.drawWindowType;
  drawWindowIndex = c.drawWindowIndex;
  historyAdd = c.historyAdd;
  historyLock = c.historyLock;
  background = c.background;
  stands = c.stands;
  mesWindows = c.mesWindows;
  selWindows = c.selWindows;
  plnWindows = c.plnWindows;
  btnWindows = c.btnWindows;
  sliders = c.sliders;
  checks = c.checks;
}

std::string FormatSaveDate() {
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  char buf[64];
  // tm_year counts from 1900 and tm_mon from 0, so 100 prints as 2000 and 0 as 01.
  std::snprintf(buf, sizeof buf, "%04d/%02d/%02d/ %02d:%02d:%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                t.tm_hour, t.tm_min, t.tm_sec);
  return buf;
}
