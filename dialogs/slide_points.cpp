/*
 * Keeps a row of slide points ordered by tick while it is loaded, edited and turned back into bend
 * points. Load sorts the points and closes the row with the end point; Insert and DragTo rely on
 * that order to find and clamp positions, and ToBendPoints drops the end point again.
 */
#include "dialogs/slide_points.h"

#include <algorithm>

// The limits lie midway between steps, counting the top as 12800: 4799 gives 3200, 4800 gives
// 6400.
int CSlidePoints::Snap(int level) {
  if (level < 1600) return 0;
  if (level < 4800) return 3200;
  if (level < 8000) return 6400;
  if (level < 11200) return 9600;
  return kTopLevel;
}

BendPoint CSlidePoints::ToBendPoint(int tick, int level) {
  if (level >= kTopLevel) return BendPoint(127, 127, tick);
  if (level <= 0) return BendPoint(1, 0, tick);
  return BendPoint(0, level / 100, tick);
}

void CSlidePoints::Load(const std::vector<BendPoint>& points, int duration, int offset) {
  m_duration = duration;
  m_offset = offset;
  m_points.clear();
  const int end = duration + offset;
  // Points from files may come unordered or past the note's end: order them and keep them
  // left of the end point, so that dragging keeps its neighbours.
  for (const BendPoint& p : points) m_points.emplace_back(std::min<int>(p.GetTick(), end), p.GetMsb() * 100);
  // Stable, so points on the same tick keep the order they came in.
  std::stable_sort(m_points.begin(), m_points.end(), [](const CPoint& a, const CPoint& b) { return a.x < b.x; });
  // Guarantees a start point, so the row has two points even for an empty curve.
  if (m_points.empty()) m_points.emplace_back(offset, kCentreLevel);
  m_points.emplace_back(end, kCentreLevel);
}

void CSlidePoints::Clear() { Load({}, m_duration, m_offset); }

std::vector<BendPoint> CSlidePoints::ToBendPoints() const {
  std::vector<BendPoint> out;
  for (int i = 0; i + 1 < GetCount(); ++i) out.push_back(ToBendPoint(m_points[i].x, m_points[i].y));
  return out;
}

CRect CSlidePoints::HandleRect(CPoint p) {
  return CRect(p.x - kHandleHalfWidth, p.y - kHandleHalfHeight, p.x + kHandleHalfWidth, p.y + kHandleHalfHeight);
}

int CSlidePoints::HitTest(CPoint p) const {
  for (int i = 0; i < GetCount(); ++i) {
    CRect r = HandleRect(m_points[i]);
    if (p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom) return i;
  }
  return -1;
}

int CSlidePoints::Insert(CPoint p) {
  if (p.x < 0) return -1;
  // Starting at the second point keeps the first one first: with that at tick 30, a click at tick
  // 10 goes in at index 1 and DragTo clamps it to 30.
  for (int i = 1; i < GetCount(); ++i) {
    if (p.x < m_points[i].x) {
      m_points.insert(m_points.begin() + i, p);
      DragTo(i, p);
      return i;
    }
  }
  return -1;
}

void CSlidePoints::DragTo(int i, CPoint p) {
  if (i < 0 || IsEndPoint(i)) return;
  CPoint& point = m_points[static_cast<std::size_t>(i)];
  point.y = Snap(p.y);
  if (i > 0) point.x = std::clamp(p.x, static_cast<int>(m_points[i - 1].x), static_cast<int>(m_points[i + 1].x));
}
