#include "save/save_state_record.h"

#include <cstdio>
#include <ctime>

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
    if (i + step > max) break;
    i += step;
  }
  return i;
}

void PictureState::SetName(const std::string& n) { name = Bounded(n, kNameMax); }
void WindowState::SetFontFace(const std::string& f) { fontFace = Bounded(f, kFontFaceMax); }

void SaveStateRecord::Reset() {
  FlagStore* nums = eventNumbers;
  FlagStore* texts = eventTexts;
  *this = SaveStateRecord{};
  eventNumbers = nums;
  eventTexts = texts;
}

void SaveStateRecord::CopyFromCheckpoint(const SaveStateRecord& c) {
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
  std::snprintf(buf, sizeof buf, "%04d/%02d/%02d/ %02d:%02d:%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                t.tm_hour, t.tm_min, t.tm_sec);
  return buf;
}
