/*
 * Answers time queries from an installed function when there is one, otherwise from the steady
 * clock cut to 32 bits.
 */
#include "platform/clock.h"

#include <chrono>

namespace sys {
namespace {
std::function<uint32_t()> g_clock;
}

uint32_t NowMs() {
  if (g_clock) return g_clock();
  using namespace std::chrono;
  return static_cast<uint32_t>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void SetClock(std::function<uint32_t()> clock) { g_clock = std::move(clock); }

}  // namespace sys
