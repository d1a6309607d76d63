#include "platform/debug_out.h"

#include <cstdio>
#include <mutex>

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
  std::fwrite(text.data(), 1, text.size(), stderr);
}

}  // namespace sys
