// The millisecond clock. Tests and the harness replace it so that frame times are fixed.
#pragma once
#include <cstdint>
#include <functional>

namespace sys {

// Milliseconds from an arbitrary start, wrapping at 2^32 like the system timer it replaces.
uint32_t NowMs();

// Replaces the clock; an empty function restores the steady system clock.
void SetClock(std::function<uint32_t()> clock);

}  // namespace sys
