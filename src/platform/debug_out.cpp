#include "platform/debug_out.h"

#include <cstdio>
#include <mutex>

#include "platform/text.h"

namespace sys {
namespace {
std::mutex g_sinkLock;  // diagnostics may come from the music and loading threads
DebugSink g_sink;
}  // namespace

void SetDebugSink(DebugSink sink) {
  std::lock_guard<std::mutex> lock(g_sinkLock);
  g_sink = std::move(sink);
}

void WriteDebug(const std::string& text) {
  std::lock_guard<std::mutex> lock(g_sinkLock);
  if (g_sink) {
    g_sink(text);
    return;
  }
  // A terminal reads UTF-8, and each diagnostic gets a line of its own.
  std::string line = Cp932ToUtf8Lossy(text);
  if (line.empty() || line.back() != '\n') line += '\n';
  std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace sys
