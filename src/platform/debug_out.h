// Debug output: where the engine's diagnostics go. On Windows this was the debugger
// channel; here it goes to standard error, and tests can install a sink to read it.
#pragma once
#include <functional>
#include <string>

namespace sys {

// Receives one formatted diagnostic (code-page-932 bytes, as the engine produced them).
using DebugSink = std::function<void(const std::string& text)>;

// Replaces the sink; an empty function restores the default (standard error, as UTF-8).
void SetDebugSink(DebugSink sink);

// Sends one text to the current sink.
void WriteDebug(const std::string& text);

}  // namespace sys
