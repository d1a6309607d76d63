// The engine's one random source.
#pragma once
#include <cstdint>
#include <functional>

// The engine's one random source: integers 0..32767. Dungeon floors and AI choices
// depend on its exact sequence: a 32-bit linear congruential generator
// x = x * 214013 + 2531011, giving (x >> 16) & 0x7FFF.
int NextRandom();
// Sets the generator state (start-up seeds it from the clock; tests and the harness
// seed it with fixed values).
void SeedRandom(uint32_t seed);
// Replaces the source for tests (each call returns one draw 0..32767); an empty
// function restores the generator.
void SetRandomSource(std::function<int()> source);

// trunc(r / 32768 * n): 0..n-1.
int RandInt(int n);
// b + trunc(r / 32768 * (a - b + 1)) when b < a, else b: an integer from b to a.
int RandRangeInt(int a, int b);
// a + r / 32768 * (b - a + 1) when a < b, else a. The span is one wider than b - a, so the
// result can exceed b by up to 1; the battle's float gains and effect angles are tuned
// with that span.
float RandRangeF(float a, float b);
