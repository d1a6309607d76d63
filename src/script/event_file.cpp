#include "script/event_file.h"

#include "core/package_index.h"

namespace {

constexpr std::string_view kBreak = "<n>";

// Hands out the file's lines: a line ends at a line feed, and a carriage return right
// before it is not part of the line. A last piece with no line feed is not a line.
struct LineReader {
  std::string_view text;
  size_t pos = 0;

  bool Peek(std::string_view& line, size_t& next) const {
    size_t lf = text.find('\n', pos);
    if (lf == std::string_view::npos) return false;
    line = text.substr(pos, lf - pos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    next = lf + 1;
    return true;
  }
  bool Next(std::string_view& line) {
    size_t next;
    if (!Peek(line, next)) return false;
    pos = next;
    return true;
  }
};

// Everything from the first "--", and then from the first ";", is a remark.
void CutComments(std::string& s) {
  size_t p = s.find("--");
  if (p != std::string::npos) s.resize(p);
  p = s.find(';');
  if (p != std::string::npos) s.resize(p);
}

// A line on its own: tabs count as spaces and the indentation goes.
std::string PrepareLine(std::string_view line) {
  size_t i = 0;
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  std::string s(line.substr(i));
  for (char& c : s)
    if (c == '\t') c = ' ';
  CutComments(s);
  return s;
}

// A line joined to a long string or a paragraph: tabs are deleted, leading spaces stay.
std::string PrepareJoinedLine(std::string_view line) {
  std::string s;
  s.reserve(line.size());
  for (char c : line)
    if (c != '\t') s += c;
  CutComments(s);
  return s;
}

// A line that holds "function" becomes the label named by what follows the word and its
// space, up to the first "(": a Lua function header "function lbl_start()" is the label
// line "*lbl_start", which is how scripts written as Lua functions get their entry points.
void MakeFunctionLabel(std::string& s) {
  size_t f = s.find("function");
  if (f == std::string::npos) return;
  size_t start = f + 9;
  if (start > s.size()) start = s.size();  // the word ends the line: an empty label
  size_t paren = s.find('(');
  size_t end = (paren == std::string::npos || paren < start) ? s.size() : paren;
  s = "*" + s.substr(start, end - start);
}

}  // namespace

void AppendLuaStringBody(std::string& out, std::string_view text) {
  for (char c : text) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '"': out += "\\\""; break;
      case '\r': out += "\\r"; break;
      case '\n': out += "\\n"; break;
      default: out += c; break;
    }
  }
}

void TranslateEventScript(std::string_view text, std::vector<std::string>& lines) {
  lines.clear();
  lines.reserve(1000);
  size_t nul = text.find('\0');
  if (nul != std::string_view::npos) text = text.substr(0, nul);
  LineReader reader{text};

  std::string_view raw;
  while (reader.Next(raw)) {
    if (!raw.empty() && raw[0] == '/') continue;  // a dropped line takes no index
    std::string s = PrepareLine(raw);
    MakeFunctionLabel(s);
    size_t joined = 0;

    if (s.find("[[") != std::string::npos) {
      // Long strings become ordinary double-quoted strings. Their contents are escaped,
      // which keeps the raw meaning "[[...]]" has in Lua (no escape sequences) and lets
      // text with "\" trail bytes or quotes through unchanged.
      std::string out;
      out.reserve(s.size() + 16);
      size_t from = 0;
      bool open = false;
      for (;;) {
        size_t q = s.find("[[", from);
        if (q == std::string::npos) {
          out.append(s, from, std::string::npos);
          break;
        }
        out.append(s, from, q - from);
        out += '"';
        size_t r = s.find("]]", q + 2);
        if (r == std::string::npos) {
          AppendLuaStringBody(out, std::string_view(s).substr(q + 2));
          open = true;
          break;
        }
        // Closed on its own line.
        AppendLuaStringBody(out, std::string_view(s).substr(q + 2, r - q - 2));
        out += '"';
        from = r + 2;
      }
      // Open: following lines join, each ending in a line break, until the one with "]]".
      std::string_view more;
      while (open && reader.Next(more)) {
        ++joined;
        std::string t = PrepareJoinedLine(more);
        size_t r = t.find("]]");
        if (r != std::string::npos) {
          AppendLuaStringBody(out, std::string_view(t).substr(0, r));
          out += '"';
          out.append(t, r + 2, std::string::npos);
          open = false;
        } else {
          AppendLuaStringBody(out, t);
          out += kBreak;
        }
      }
      s = std::move(out);
    } else if (!s.empty() && (sys::IsLeadByte(static_cast<unsigned char>(s[0])) || s[0] == '<')) {
      // A paragraph of message text: this line and the following lines that begin with
      // a double-byte character, each followed by a line break, as one string argument.
      std::string out;
      out.reserve(s.size() * 2 + 32);
      out += kTextMarker;
      AppendLuaStringBody(out, s);
      out += kBreak;
      std::string_view more;
      size_t next;
      while (reader.Peek(more, next)) {
        std::string t = PrepareJoinedLine(more);
        if (t.empty() || !sys::IsLeadByte(static_cast<unsigned char>(t[0]))) break;  // not consumed
        reader.pos = next;
        ++joined;
        AppendLuaStringBody(out, t);
        out += kBreak;
      }
      // Also closed when the file ends inside the paragraph, so its last text still shows.
      out += "\")";
      s = std::move(out);
    }

    lines.push_back(std::move(s));
    lines.resize(lines.size() + joined);
  }
}

bool IsGameFolderName(std::string_view name) {
  if (name.empty() || name[0] == '/' || name[0] == '\\') return false;
  if (name.size() >= 2 && name[1] == ':') return false;
  if (name.find('\0') != std::string_view::npos) return false;
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = name.size();
    if (name.substr(start, end - start) == "..") return false;
    start = end + 1;
  }
  return true;
}

bool ReadEventFile(const std::string& name, std::vector<unsigned char>& data) {
  data.clear();
  if (!IsGameFolderName(name)) return false;
  if (!ReadGameFile(name.c_str(), data)) {
    data.clear();
    return false;
  }
  return true;
}

bool LoadEventScript(const std::string& name, std::vector<std::string>& lines) {
  std::vector<unsigned char> data;
  bool found = ReadEventFile(name, data);
  TranslateEventScript(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()), lines);
  return found;
}
