#include "core/random_source.h"

namespace {
uint32_t g_randState = 1;  // the run time's generator starts as if seeded with 1
std::function<int()> g_randSource;
}  // namespace

int NextRandom() {
  if (g_randSource) return g_randSource() & 0x7FFF;
  g_randState = g_randState * 214013u + 2531011u;
  return static_cast<int>((g_randState >> 16) & 0x7FFF);
}

void SeedRandom(uint32_t seed) { g_randState = seed; }

void SetRandomSource(std::function<int()> source) { g_randSource = std::move(source); }

int RandInt(int n) {
  // r / 32768 is exact in double, so this equals (r * n) div 32768 for every int n.
  return static_cast<int>(NextRandom() / 32768.0 * n);
}

int RandRangeInt(int a, int b) {
  if (b >= a) return b;
  return b + static_cast<int>(NextRandom() / 32768.0 * (static_cast<double>(a) - b + 1.0));
}

float RandRangeF(float a, float b) {
  if (!(a < b)) return a;
  return static_cast<float>(a + NextRandom() / 32768.0 * (static_cast<double>(b) - a + 1.0));
}
