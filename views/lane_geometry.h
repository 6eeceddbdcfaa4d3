#pragma once
// The geometry of the lanes under the score (piano roll and velocity lane), free of
// windows: x in the score's layout units from the score's first visible bar and bar origin,
// y in twips downwards from the lane's top (negative), and the velocity curve's
// interpolation.
#include <optional>
#include <utility>
#include <vector>

#include "platform/core/geometry.h"

class CBarContext;
class CDC;

struct CLaneGeometry {
  static constexpr int kUnitsPerInch = 1440;
  static constexpr int kTwipsPerInchPixels = 75;  // 1440 twips are 75 pixels
  static constexpr int kFirstLaneY = -100, kLaneHeight = 190;
  static constexpr int kLaneLeft = 500, kLaneRight = 20000;
  static constexpr int kMinTickIntoBar = -3;

  int zoom = 100;
  int firstBar = 0;
  int xOrigin = 560;

  // The lanes' mapping on a DC: window extent (1440, -1440), viewport extent (zoom, 75).
  void Prepare(CDC* dc) const;
  // Client pixels to lane units and back.
  CPoint ToLogical(CPoint device) const;
  CPoint ToDevice(CPoint logical) const;
  // The tick under x: the bars from the first one shown each cover their width (the last bar
  // takes everything beyond); never more than 3 ticks before the start of its bar.
  int TickAtX(const CBarContext& song, int x) const;
  // The string (0-5) of a lane y.
  static int StringAtY(int y);
  // The line of string s.
  static int LaneY(int s) { return kFirstLaneY - kLaneHeight * s; }
};

// A drawn curve point: (tick, velocity).
using VelocitySample = std::pair<int, int>;
// The velocity a pointer height gives in a lane of that logical height: the top is 127,
// the bottom 0.
int VelocityAtY(int y, int logicalHeight);
// The curve's velocity at a tick (samples sorted by tick); none before the first sample,
// after the last, or where the curve gives a negative value. Equal ticks take the later
// sample's velocity.
std::optional<int> CurveVelocityAt(const std::vector<VelocitySample>& sorted, int tick);
