#include "gfx2d/spline_path.h"

#include <cmath>

namespace {

// Tangents at the knots of a natural cubic spline in arc length (one coordinate at a
// time): the end rows make the second derivative vanish at both ends, the inner rows
// make it continuous. The matrix is strictly diagonally dominant for positive lengths,
// so elimination without pivoting is stable.
void SolveTangents(const std::vector<double>& p, const std::vector<double>& len, std::vector<double>& m) {
  const size_t k = p.size();
  std::vector<double> a(k, 0.0), b(k, 0.0), c(k, 0.0), d(k, 0.0);
  b[0] = 1.0;
  c[0] = 0.5;
  d[0] = 3.0 * (p[1] - p[0]) / (2.0 * len[0]);
  for (size_t i = 1; i + 1 < k; ++i) {
    const double l0 = len[i - 1], l1 = len[i];
    a[i] = l1;
    b[i] = 2.0 * (l0 + l1);
    c[i] = l0;
    d[i] = 3.0 * (l1 * l1 * (p[i] - p[i - 1]) + l0 * l0 * (p[i + 1] - p[i])) / (l0 * l1);
  }
  a[k - 1] = 1.0;
  b[k - 1] = 2.0;
  d[k - 1] = 3.0 * (p[k - 1] - p[k - 2]) / len[k - 2];
  // Forward elimination, then back substitution.
  for (size_t i = 1; i < k; ++i) {
    const double w = a[i] / b[i - 1];
    b[i] -= w * c[i - 1];
    d[i] -= w * d[i - 1];
  }
  m.assign(k, 0.0);
  m[k - 1] = d[k - 1] / b[k - 1];
  for (size_t i = k - 1; i-- > 0;) m[i] = (d[i] - c[i] * m[i + 1]) / b[i];
}

// One coordinate of the cubic Hermite segment from p0 to p1 of length len, at arc
// length s from p0.
double Hermite(double p0, double p1, double m0, double m1, double len, double s) {
  const double dp = p1 - p0;
  return p0 + s * (m0 + s * ((3.0 * dp / (len * len) - (2.0 * m0 + m1) / len) +
                             s * ((m0 + m1) / (len * len) - 2.0 * dp / (len * len * len))));
}

}  // namespace

void SplinePath::Build(int32_t n, const SplinePoint* src, int32_t samples) {
  if (n < 0 || !src) n = 0;
  points.assign(src, src + n);
  count = n;
  samplesPerSegment = samples;
  const int32_t segs = n > 1 ? n - 1 : 0;
  segmentLengths.assign(segs, 0.0f);
  cumulative.assign(segs, 0.0f);
  tangents.assign(n, SplinePoint{});
  totalLength = 0.0f;
  if (segs == 0) return;

  std::vector<double> lengths(segs);
  double total = 0.0;
  for (int32_t i = 0; i < segs; ++i) {
    lengths[i] = std::hypot(double(points[i + 1].x) - points[i].x, double(points[i + 1].y) - points[i].y);
    segmentLengths[i] = float(lengths[i]);
    total += lengths[i];
  }
  totalLength = float(total);
  if (total <= 0.0) {
    // Every point coincides: the position stands still, and the segments share the
    // time evenly so that per-point values (scales) still change along the way.
    for (int32_t i = 0; i < segs; ++i) cumulative[i] = float(double(i + 1) / segs);
    return;
  }
  double run = 0.0;
  for (int32_t i = 0; i < segs; ++i) {
    run += lengths[i];
    cumulative[i] = float(run / total);
  }
  cumulative[segs - 1] = 1.0f;  // exact, so that every t below 1 finds its segment

  // Knots: a point that coincides with its predecessor joins the predecessor's knot.
  std::vector<int32_t> knotOf(n, 0);
  std::vector<double> kx{points[0].x}, ky{points[0].y}, kl;
  for (int32_t i = 0; i < segs; ++i) {
    if (lengths[i] > 0.0) {
      kx.push_back(points[i + 1].x);
      ky.push_back(points[i + 1].y);
      kl.push_back(lengths[i]);
    }
    knotOf[i + 1] = int32_t(kx.size()) - 1;
  }
  std::vector<double> mx, my;
  SolveTangents(kx, kl, mx);
  SolveTangents(ky, kl, my);
  for (int32_t i = 0; i < n; ++i) tangents[i] = SplinePoint{float(mx[knotOf[i]]), float(my[knotOf[i]])};
}

SplinePoint SplinePath::Evaluate(float t, int32_t* segment, float* fraction) const {
  int32_t seg = 0;
  float f = 0.0f;
  SplinePoint out{};
  if (count < 2) {
    if (count == 1) out = points[0];
  } else if (!(t > 0.0f)) {  // also catches a NaN t
    out = points[0];
  } else if (t >= 1.0f) {
    seg = count - 2;
    f = 1.0f;
    out = points[count - 1];
  } else {
    seg = count - 2;
    for (int32_t i = 0; i < count - 1; ++i) {
      if (t <= cumulative[i]) {
        seg = i;
        break;
      }
    }
    const float c0 = seg > 0 ? cumulative[seg - 1] : 0.0f;
    const float span = cumulative[seg] - c0;
    f = span > 0.0f ? (t - c0) / span : 0.0f;
    if (f > 1.0f) f = 1.0f;
    const double len = segmentLengths[seg];
    const SplinePoint& p0 = points[seg];
    const SplinePoint& p1 = points[seg + 1];
    if (len <= 0.0) {
      out = p0;  // a segment of coincident points (only when the whole path stands still)
    } else {
      const double s = f * len;
      const SplinePoint& m0 = tangents[seg];
      const SplinePoint& m1 = tangents[seg + 1];
      out.x = float(Hermite(p0.x, p1.x, m0.x, m1.x, len, s));
      out.y = float(Hermite(p0.y, p1.y, m0.y, m1.y, len, s));
    }
  }
  if (segment) *segment = seg;
  if (fraction) *fraction = f;
  return out;
}
