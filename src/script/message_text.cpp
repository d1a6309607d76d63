#include "script/message_text.h"

#include "script/flag_store.h"

std::string EmbedVariables(const std::string& text, const ScriptFlags& flags, const FullWidthFn& toFullWidth) {
  std::string out = text;
  size_t from = 0;
  for (;;) {
    size_t start = out.find("<%", from);
    if (start == std::string::npos) break;
    size_t end = out.find('>', start + 2);
    if (end == std::string::npos) break;
    char letter = end > start + 2 ? out[start + 2] : '\0';
    std::string name = end > start + 3 ? out.substr(start + 3, end - start - 3) : std::string();
    std::string value = flags.GetFlagStr(name);
    if (letter == 'd') {
      size_t dot = value.find('.');
      if (dot != std::string::npos) value.resize(dot);
    }
    std::string shown = toFullWidth ? toFullWidth(value) : value;
    out.replace(start, end - start + 1, shown);
    // Go on after the value: whatever the value holds is never read as a reference.
    from = start + shown.size();
  }
  return out;
}

namespace {

// The text between the first two apostrophes after `key`; false when there are not two.
bool QuotedAfter(const std::string& tag, const char* key, std::string& value) {
  size_t k = tag.find(key);
  if (k == std::string::npos) return false;
  size_t a = tag.find('\'', k);
  if (a == std::string::npos) return false;
  size_t b = tag.find('\'', a + 1);
  if (b == std::string::npos) return false;
  value = tag.substr(a + 1, b - a - 1);
  return true;
}

}  // namespace

VoiceTag VoiceTag::Parse(const std::string& tag) {
  VoiceTag v;
  std::string text;
  if (QuotedAfter(tag, "buf", text) && text.size() <= 5) {
    // The leading decimal number, as atoi reads it; no digits read as slot 0.
    size_t i = 0;
    bool negative = false;
    while (i < text.size() && text[i] == ' ') ++i;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    int n = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) n = n * 10 + (text[i] - '0');
    v.slot = negative ? -n : n;
  }
  if (QuotedAfter(tag, "file", text) && text.size() <= 63) v.file = text;
  return v;
}

std::string CutVoiceTag(std::string& text) {
  size_t start = text.find("<voice");
  if (start == std::string::npos) return std::string();
  size_t end = text.find('>', start);
  if (end == std::string::npos) return std::string();
  std::string tag = text.substr(start, end - start + 1);
  size_t cut = end + 1 - start;
  // Only a line break is taken along: a tag followed by text on its own line keeps that
  // text whole (cutting three bytes there would split a double-byte character).
  if (text.compare(end + 1, 3, "<n>") == 0) cut += 3;
  text.erase(start, cut);
  return tag;
}

void MessageHistory::AddHistory(const std::string& text, const std::string& voiceTag, bool endOfPage) {
  if (!add) return;
  pending += text;
  pending += "<n>";
  if (!endOfPage) return;
  if (texts.size() >= kMaxEntries) {
    texts.pop_front();
    voices.pop_front();
  }
  texts.push_back(pending);
  voices.push_back(voiceTag);
  pending.clear();
}

std::string PrepareWindowText(const std::string& type, int page, const std::string& text, const ScriptFlags& flags,
                              const FullWidthFn& toFullWidth, MessageHistory& history,
                              const std::function<void(const std::string& tag)>& playVoice) {
  std::string out = EmbedVariables(text, flags, toFullWidth);
  if (type == "MES") {
    std::string tag = CutVoiceTag(out);
    if (!tag.empty() && playVoice) playVoice(tag);
    if (history.add && (!out.empty() || !tag.empty())) history.AddHistory(out, tag, page == 0);
  }
  return out;
}
