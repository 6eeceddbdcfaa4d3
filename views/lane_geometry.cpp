/*
 * Maps client pixels to lane units and back, and turns lane positions into ticks, strings and
 * velocities. Prepare sets up the mapping; ToLogical and ToDevice apply it to a scratch DC, so
 * they agree with a DC prepared for painting.
 */
#include "views/lane_geometry.h"

#include <algorithm>
#include <cmath>

#include "model/bar_info.h"
#include "platform/gdi/dc.h"

void CLaneGeometry::Prepare(CDC* dc) const {
  dc->SetMapMode(MM_ANISOTROPIC);
  dc->SetWindowExt(kUnitsPerInch, -kUnitsPerInch);
  dc->SetViewportExt(zoom, kTwipsPerInchPixels);
}

CPoint CLaneGeometry::ToLogical(CPoint device) const {
  CDC dc;
  Prepare(&dc);
  return dc.ToLogical(device);
}

CPoint CLaneGeometry::ToDevice(CPoint logical) const {
  CDC dc;
  Prepare(&dc);
  return dc.ToDevice(logical);
}

int CLaneGeometry::TickAtX(const CBarContext& song, int x) const {
  const int count = song.GetBarCount();
  if (count <= 0) return 0;
  int offset = 0;
  int bar = std::clamp(firstBar, 0, count - 1);
  for (; bar < count - 1; ++bar) {
    const CBarInfo2* b = song.GetBarAt(bar);
    if (!b || x - xOrigin < offset + b->GetWidth()) break;
    offset += b->GetWidth();
  }
  const CBarInfo2* b = song.GetBarAt(bar);
  if (!b) return 0;
  const double perTick = b->GetLength() > 0 ? static_cast<double>(b->GetWidth()) / b->GetLength() : 0.0;
  // In a bar 1920 units wide and 480 ticks long a tick takes 4 units, so x 400 units into it is
  // tick 100.
  double into = perTick > 0 ? (x - xOrigin - offset) / perTick : 0.0;
  into = std::max(into, static_cast<double>(kMinTickIntoBar));
  return static_cast<int>(b->GetStartTick() + into);
}

// Bands of 190 units: y from -380 to -569 gives string 2, whose line lies at -480.
int CLaneGeometry::StringAtY(int y) { return std::clamp(y / -kLaneHeight, 0, 5); }

int VelocityAtY(int y, int logicalHeight) {
  if (logicalHeight <= 0) return 0;
  const float scale = static_cast<float>(logicalHeight) / 128.0f;
  // y is negative downwards: at height 1280 the scale is 10, so y = -640 gives -64 + 127 = 63.
  const int v = static_cast<int>(static_cast<float>(y) / scale + 127.0f);
  return std::clamp(v, 0, 127);
}

std::optional<int> CurveVelocityAt(const std::vector<VelocitySample>& s, int tick) {
  if (s.empty() || tick < s.front().first || tick > s.back().first) return std::nullopt;
  if (s.size() == 1) return s.front().second;
  auto after = std::upper_bound(s.begin(), s.end(), tick, [](int t, const VelocitySample& p) { return t < p.first; });
  // At the last sample's tick the search runs off the end, so the final pair is used and yields
  // the last velocity.
  if (after == s.end()) after = s.end() - 1;
  if (after == s.begin()) after = s.begin() + 1;
  const VelocitySample& b = *after;
  const VelocitySample& a = *(after - 1);
  // Samples at one tick: the later one holds.
  if (b.first == a.first) return b.second;
  const double v = static_cast<double>(tick - a.first) / (b.first - a.first) * (b.second - a.second) + a.second;
  const int r = static_cast<int>(v);
  if (r < 0) return std::nullopt;
  return r;
}
