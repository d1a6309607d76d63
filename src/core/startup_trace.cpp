#include "core/startup_trace.h"

#include <chrono>
#include <cstdio>

#include "platform/process.h"

namespace {

bool g_traceOn = false;
// Taken while the program's statics are made, before main: close enough to the exec for
// steps measured in milliseconds.
const auto g_processStart = std::chrono::steady_clock::now();

}  // namespace

void EnableStartupTrace(bool on) { g_traceOn = on; }

void StartupStep(const char* name) {
  if (!g_traceOn || !name) return;
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - g_processStart).count();
  const sys::ResidentMemory m = sys::ReadResidentMemory();
  std::fprintf(stderr, "start-up step %s %.1f ms, VmRSS %llu KiB, VmHWM %llu KiB\n", name, ms,
               static_cast<unsigned long long>(m.nowKiB), static_cast<unsigned long long>(m.peakKiB));
  std::fflush(stderr);
}
