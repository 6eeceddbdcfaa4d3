/*
 * Stores, loads and generates pitch-bend points. Write and Read share one record layout and must
 * change together. GenerateShape samples a cubic curve tick by tick and keeps only the points
 * where the value changes.
 */
#include "model/theory/bend_curve.h"

#include <cmath>

#include "platform/core/archive.h"

int CPitchCurve::SetPoints(int count, const BendPoint* points) {
  m_points.clear();
  if (count > 0 && points) m_points.assign(points, points + count);
  return count;
}

int CPitchCurve::Write(CArchive& ar) const {
  ar.WriteI16(static_cast<std::int16_t>(m_points.size()));
  for (const BendPoint& p : m_points) {
    ar.WriteU8(p.GetLsb());
    ar.WriteU8(p.GetMsb());
    ar.WriteI16(p.GetTick());
  }
  return 1;
}

int CPitchCurve::Read(CArchive& ar) {
  const int count = ar.ReadI16();
  std::vector<BendPoint> points;
  if (count > 0) {
    // 4 is the size of one point's record: two data bytes and a 16-bit tick.
    ar.CheckCount(static_cast<std::uint64_t>(count), 4);
    points.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
      const int lsb = ar.ReadU8();
      const int msb = ar.ReadU8();
      const int tick = ar.ReadI16();
      points.emplace_back(lsb, msb, tick);  // data bytes above 127 are clamped
    }
  }
  // Replaced only once all points are read, so a read that throws leaves the old curve intact.
  m_points = std::move(points);
  return 1;
}

std::vector<BendPoint> CBendCurve::GenerateShape(int shape, int range, int base, int duration) {
  std::vector<BendPoint> points;
  if (shape < 0 || shape > static_cast<int>(BendShape::Down) || duration <= 0) return points;
  constexpr int kMaxTick = 32767;
  // A point's tick is 16 bits wide, so longer notes are cut to what it can hold.
  const int D = duration > kMaxTick ? kMaxTick : duration;
  const int H = D / 2;
  const double B = base;
  const double R = range;
  const int releaseSpan = (D - H) / 2;

  // v(i) before clamping; a zero divisor gives the start value.
  auto raw = [&](int i) -> double {
    auto cube = [](double q) { return q * q * q; };
    switch (static_cast<BendShape>(shape)) {
      case BendShape::Up:
        return H == 0 ? B : B + R * cube(static_cast<double>(i) / H);
      case BendShape::UpAndRelease:
        if (i < H) return H - 2 == 0 ? B : B + R * cube(static_cast<double>(i) / (H - 2));
        // With D = 240 the release starts at 120 and is back at the base by 180, since releaseSpan
        // is 60.
        return releaseSpan == 0 ? B : B + R * (1.0 - cube(static_cast<double>(i - H) / releaseSpan));
      case BendShape::Release:
      case BendShape::Down:
        return H == 0 ? B : B + R * (1.0 - cube(static_cast<double>(i) / H));
    }
    return B;
  };

  int last = -1;
  for (int i = 0; i <= D; ++i) {
    double v = std::trunc(raw(i));
    // Past its end a release falls below the base; this holds it there.
    if (v < B) v = B;
    if (v > BendPoint::kMaxData) v = BendPoint::kMaxData;
    if (v < 0) v = 0;
    const int value = static_cast<int>(v);
    if (i == 0 || value != last) {
      points.emplace_back(value == 0 ? 1 : 0, value, i);
      last = value;
    }
  }
  return points;
}
