// The smooth path a layer page follows: a natural cubic spline through its control
// points, parameterised by chord length so that the page moves at an even pace along
// unevenly spaced points. Built once when the path starts; evaluated every frame.
#pragma once
#include <cstdint>
#include <vector>

struct SplinePoint {
  float x = 0.0f, y = 0.0f;
};

struct SplinePath {
  std::vector<SplinePoint> points;     // copy of the control points
  int32_t count = 0;                   // number of points
  int32_t samplesPerSegment = 0;       // kept for callers; no sample table is built
  std::vector<float> segmentLengths;   // count - 1 straight distances between neighbours
  std::vector<float> cumulative;       // running sum of the lengths / total; the last is 1.0
  float totalLength = 0.0f;
  std::vector<SplinePoint> tangents;   // one per point (d point / d arc length)

  // Builds the path through count points. Neighbouring points that coincide share one
  // knot (a zero-length chord would divide by zero); when every point coincides the path
  // stands still and its segments split the time evenly.
  void Build(int32_t count, const SplinePoint* points, int32_t samplesPerSegment);

  // The point at t (0 = first point, 1 = last). segment and fraction (either may be null)
  // receive the segment the point lies in and how far along it, so that values kept per
  // point (the page's scales) can follow the same segments: t <= 0 gives segment 0 at
  // fraction 0, t >= 1 the last segment at fraction 1. A path of fewer than two points
  // gives its only point (or 0, 0) in segment 0.
  SplinePoint Evaluate(float t, int32_t* segment, float* fraction) const;
};
