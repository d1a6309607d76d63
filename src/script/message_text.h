// What happens to a text on its way to a window, apart from the window itself: variable
// references are replaced by their values, a voice tag is cut out of message text, and
// message text is recorded in the history (backlog).
#pragma once
#include <deque>
#include <functional>
#include <string>

class ScriptFlags;

// Converts a value to full-width characters (the platform's mapping, supplied by the
// caller so that this stays free of the text services).
using FullWidthFn = std::function<std::string(const std::string&)>;

// Replaces each "<%" letter name ">" by the value of the flag `name` as text, in full-width
// characters; with the letter "d" the value is cut before its first ".". A "<%" with no
// ">" after it ends the replacing: it and everything after it stay as written.
std::string EmbedVariables(const std::string& text, const ScriptFlags& flags, const FullWidthFn& toFullWidth);

// A voice tag: <voice buf='3' file='name.ogg'>.
struct VoiceTag {
  int slot = -1;     // -1 when the tag names no usable slot
  std::string file;  // empty when the tag names no usable file

  // Reads the text between the first two apostrophes after "buf" (a decimal slot of at
  // most 5 characters) and after "file" (at most 63 characters). Values beyond those
  // sizes are refused rather than cut, so a wrong slot or file never plays.
  static VoiceTag Parse(const std::string& tag);
};

// Cuts the first "<voice ...>" tag out of a message text and gives it; the "<n>" that ends
// the tag's own line goes with it. A "<voice" with no ">" is left in the text and gives
// no tag.
std::string CutVoiceTag(std::string& text);

// The backlog: at most 100 entries, each everything written to message windows since the
// previous entry, ending with a text of page 0, with that text's voice tag beside it.
struct MessageHistory {
  static constexpr size_t kMaxEntries = 100;
  bool add = false;  // texts are recorded only while this is set
  std::string pending;
  std::deque<std::string> texts;
  std::deque<std::string> voices;  // parallel to texts; empty when the page had no voice

  void AddHistory(const std::string& text, const std::string& voiceTag, bool endOfPage);
};

// The text-side steps of writing a text into a window of the given type (the caller has
// found the window already): variables embedded; for "MES" windows the voice tag cut out
// and handed to `playVoice`, and the text recorded in the history. Gives the text that
// goes to the window.
std::string PrepareWindowText(const std::string& type, int page, const std::string& text, const ScriptFlags& flags,
                              const FullWidthFn& toFullWidth, MessageHistory& history,
                              const std::function<void(const std::string& tag)>& playVoice);
