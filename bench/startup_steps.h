// The start-up trace's lines (core/startup_trace.h) as the start-up benchmarks read them:
// one traced run of the engine and one of the bare program, compared step by step, for
// the reason of a missed start-up goal.
#pragma once
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace steps {

// The start-up trace's lines of one run: each step's name, its end in ms and the peak
// resident memory then.
struct Step {
  std::string name;
  double ms = 0, peakMiB = 0;
};
inline std::vector<Step> Read(const std::string& file) {
  std::vector<Step> steps;
  std::ifstream in(file);
  const std::string prefix = "start-up step ";
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(prefix, 0) != 0) continue;
    const size_t msAt = line.find(" ms, VmRSS ");
    const size_t hwmAt = line.find("VmHWM ");
    if (msAt == std::string::npos || hwmAt == std::string::npos) continue;
    const size_t numberAt = line.rfind(' ', msAt - 1);
    if (numberAt == std::string::npos || numberAt < prefix.size()) continue;
    Step st;
    st.name = line.substr(prefix.size(), numberAt - prefix.size());
    st.ms = std::atof(line.c_str() + numberAt + 1);
    st.peakMiB = std::atof(line.c_str() + hwmAt + 6) / 1024;
    steps.push_back(st);
  }
  return steps;
}

inline const Step* Find(const std::vector<Step>& steps, const std::string& name) {
  for (const Step& st : steps)
    if (st.name == name) return &st;
  return nullptr;
}

// What each step of the engine's start-up does that the bare program does not.
inline const char* Work(const std::string& name) {
  if (name == "video and window") return "SDL's video, the window and the GL driver loaded";
  if (name == "GL device") return "the device's context on a hidden work window, the window tested as its back buffer, states, debug font";
  if (name == "effect files") return "the three effect files checked (programs not linked before are linked now), so that a broken one stops the start-up";
  if (name == "sound device") return "the sound player; OpenAL Soft's context and mixer wait for the first sound";
  if (name == "shared pictures") return "the pictures every scene shares";
  if (name == "title scene") return "the title's scripts, pictures, font and text";
  if (name == "first frame") return "the title's first frame drawn and presented: the first draws with each fixed-function program, the window's glyph texture";
  if (name == "shut down") return "everything released";
  return "";
}

// The steps of one traced run of each program, each with what it added (time, or peak
// memory) over the step before; the bare program's steps first.
inline std::string Text(const std::vector<Step>& engine, const std::vector<Step>& bare, bool memory) {
  auto list = [memory](const std::vector<Step>& steps, bool explain) {
    std::string out;
    double ms = 0, mib = 0;
    for (const Step& st : steps) {
      char buf[256];
      if (memory)
        std::snprintf(buf, sizeof buf, "%s%s +%.1f MiB", out.empty() ? "" : ", ", st.name.c_str(), st.peakMiB - mib);
      else
        std::snprintf(buf, sizeof buf, "%s%s +%.1f ms", out.empty() ? "" : ", ", st.name.c_str(), st.ms - ms);
      out += buf;
      if (explain && *Work(st.name)) out += std::string(" (") + Work(st.name) + ")";
      ms = st.ms;
      mib = st.peakMiB;
    }
    return out;
  };
  return "bare: " + list(bare, false) + "; engine: " + list(engine, true);
}

}  // namespace steps
