/*
 * Turns journal text into a flat list of input events ordered by frame. Each line is stripped of
 * its comment, split into frame, verb and arguments, and checked against what the verb needs; a
 * click expands into three events. The first bad line ends the parse with an empty list, so a
 * caller gets either the whole journal or nothing.
 */
#include "core/input_journal.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <sstream>

namespace {

struct NamedKey { const char* name; int vk; };
// Names match exactly, including case.
constexpr NamedKey kKeys[] = {
    {"Enter", 0x0D}, {"Tab", 0x09},   {"F1", 0x70},    {"F2", 0x71},   {"F3", 0x72},  {"F4", 0x73},
    {"F5", 0x74},    {"F6", 0x75},    {"F7", 0x76},    {"F12", 0x7B},  {"Escape", 0x1B},
    {"Space", 0x20}, {"Ctrl", 0x11},  {"Left", 0x25},  {"Up", 0x26},   {"Right", 0x27}, {"Down", 0x28},
    {"Num2", 0x62},  {"Num4", 0x64},  {"Num6", 0x66},  {"Num8", 0x68}, {"Z", 0x5A},   {"X", 0x58},
    {"C", 0x43},     {"Q", 0x51},     {"W", 0x57},     {"1", 0x31},    {"2", 0x32},   {"3", 0x33},
    {"4", 0x34},
};

// The whole word must be a number, so "12a" fails. Values too big for long are clamped by strtol
// and then fall to the range check, which also makes the cast to int lossless. On failure out is
// left as it was.
bool ParseInt(const std::string& s, int& out) {
  if (s.empty()) return false;
  char* end = nullptr;
  long v = std::strtol(s.c_str(), &end, 10);
  if (*end != '\0' || v < -1000000 || v > 100000000) return false;
  out = static_cast<int>(v);
  return true;
}

}  // namespace

int JournalKeyCode(const std::string& name) {
  for (const auto& k : kKeys)
    if (name == k.name) return k.vk;
  // Hexadecimal with or without the 0x: "vk:0x41" and "vk:41" both give 65. Codes outside 1 to 255
  // are unknown.
  if (name.size() > 3 && name.compare(0, 3, "vk:") == 0) {
    char* end = nullptr;
    long v = std::strtol(name.c_str() + 3, &end, 16);
    if (*end == '\0' && v > 0 && v < 256) return static_cast<int>(v);
  }
  return -1;
}

bool ParseInputJournal(const std::string& text, std::vector<JournalEvent>& out, std::string& error) {
  out.clear();
  std::istringstream in(text);
  std::string line;
  int lineNo = 0;
  // Captures lineNo by reference, so the message names the line being read at the time of the
  // call.
  auto fail = [&](const std::string& why) {
    error = "line " + std::to_string(lineNo) + ": " + why;
    out.clear();
    return false;
  };
  while (std::getline(in, line)) {
    ++lineNo;
    // Cut before any word is read, so a drop path can't contain '#' either.
    if (auto hash = line.find('#'); hash != std::string::npos) line.resize(hash);
    std::istringstream words(line);
    std::string frameText, verb;
    if (!(words >> frameText)) continue;  // blank line
    JournalEvent e;
    if (!ParseInt(frameText, e.frame) || e.frame < 0) return fail("bad frame number '" + frameText + "'");
    if (!(words >> verb)) return fail("missing event");
    std::vector<std::string> args;
    for (std::string a; words >> a;) args.push_back(a);

    auto needXY = [&](JournalEvent::Kind kind) {
      e.kind = kind;
      // Exactly two numbers; extra words are an error. Negative coordinates pass.
      return args.size() == 2 && ParseInt(args[0], e.x) && ParseInt(args[1], e.y);
    };
    if (verb == "move" || verb == "down" || verb == "up" || verb == "rdown" || verb == "rup" || verb == "dclick") {
      JournalEvent::Kind k = verb == "move" ? JournalEvent::Move
                             : verb == "down" ? JournalEvent::Down
                             : verb == "up" ? JournalEvent::Up
                             : verb == "rdown" ? JournalEvent::RDown
                             : verb == "rup" ? JournalEvent::RUp : JournalEvent::DClick;
      if (!needXY(k)) return fail(verb + " needs X Y");
      out.push_back(e);
    } else if (verb == "click" || verb == "rclick") {
      bool right = verb == "rclick";
      // The same e is pushed three times with its kind changed, so all three share one position:
      // "10 click 5 6" becomes Move and Down at frame 10 and Up at frame 11.
      if (!needXY(JournalEvent::Move)) return fail(verb + " needs X Y");
      out.push_back(e);
      e.kind = right ? JournalEvent::RDown : JournalEvent::Down;
      out.push_back(e);
      // A press and its release in one frame would count only as a press.
      e.kind = right ? JournalEvent::RUp : JournalEvent::Up;
      e.frame += 1;
      out.push_back(e);
    } else if (verb == "wheel") {
      e.kind = JournalEvent::Wheel;
      if (args.size() != 1 || !ParseInt(args[0], e.wheel)) return fail("wheel needs N");
      out.push_back(e);
    } else if (verb == "key" || verb == "keyup") {
      e.kind = verb == "key" ? JournalEvent::Key : JournalEvent::KeyUp;
      if (args.size() != 1) return fail(verb + " needs a key name");
      e.vk = JournalKeyCode(args[0]);
      if (e.vk < 0) return fail("unknown key '" + args[0] + "'");
      out.push_back(e);
    } else if (verb == "drop") {
      e.kind = JournalEvent::Drop;
      // The path is the rest of the line, so it may hold spaces.
      auto pos = line.find("drop");
      // The first "drop" in the line is the verb, because the word before it has already parsed as
      // a number. Taking the text from the line rather than from args keeps runs of spaces inside
      // the path.
      std::string rest = line.substr(pos + 4);
      while (!rest.empty() && std::isspace(static_cast<unsigned char>(rest.front()))) rest.erase(rest.begin());
      while (!rest.empty() && std::isspace(static_cast<unsigned char>(rest.back()))) rest.pop_back();
      if (rest.empty()) return fail("drop needs a path");
      e.path = rest;
      out.push_back(e);
    } else {
      return fail("unknown event '" + verb + "'");
    }
  }
  // Needed even for a journal written in frame order: the release of a click at frame 10 is stored
  // with frame 11, ahead of a later line for frame 10. A sort that wasn't stable could put a press
  // before its move.
  std::stable_sort(out.begin(), out.end(), [](const JournalEvent& a, const JournalEvent& b) { return a.frame < b.frame; });
  return true;
}
