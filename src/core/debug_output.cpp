/*
 * Formats a printf-style message in a stack buffer and passes it to sys::WriteDebug.
 */
#include "core/debug_output.h"

#include <cstdarg>
#include <cstdio>

#include "platform/debug_out.h"

void DebugPrintf(const char* format, ...) {
  char buf[2560];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buf, sizeof buf, format, args);
  va_end(args);
  sys::WriteDebug(buf);
}
