// Collects the engine's debug output for the life of the object, as one text or as the
// list of pieces written, whichever the test reads; the output goes back to its default
// place afterwards.
#pragma once
#include <string>
#include <vector>

#include "platform/debug_out.h"

namespace testsupport {

class DebugCapture {
 public:
  explicit DebugCapture(std::string& text) {
    sys::SetDebugSink([&text](const std::string& t) { text += t; });
  }
  explicit DebugCapture(std::vector<std::string>& pieces) {
    sys::SetDebugSink([&pieces](const std::string& t) { pieces.push_back(t); });
  }
  ~DebugCapture() { sys::SetDebugSink(nullptr); }
  DebugCapture(const DebugCapture&) = delete;
  DebugCapture& operator=(const DebugCapture&) = delete;
};

}  // namespace testsupport
