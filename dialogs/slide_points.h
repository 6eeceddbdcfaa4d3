#pragma once
// The slide editor's model: a row of points (tick from the event's start, level = pitch-bend
// high byte x 100) ending in a fixed end point at the note's end. Dragged and inserted
// levels snap to five steps.
#include <vector>

#include "model/theory/bend_curve.h"
#include "platform/core/geometry.h"

class CSlidePoints {
public:
  static constexpr int kCentreLevel = 6400;
  static constexpr int kTopLevel = 12700;
  static constexpr int kHandleHalfWidth = 5;     // ticks
  static constexpr int kHandleHalfHeight = 400;  // levels

  // One of 0, 3200, 6400, 9600 or 12700.
  static int Snap(int level);
  // The bend point a level is written as: the top writes 127/127, 0 writes 0/1.
  static BendPoint ToBendPoint(int tick, int level);

  // The curve's points (sorted by tick and kept left of the end), then the end point at
  // duration + offset; without points the row is (offset, centre), (end, centre).
  void Load(const std::vector<BendPoint>& points, int duration, int offset);
  void Clear();
  // Every point but the end point.
  std::vector<BendPoint> ToBendPoints() const;

  int GetCount() const { return static_cast<int>(m_points.size()); }
  const CPoint& GetPoint(int i) const { return m_points.at(static_cast<std::size_t>(i)); }
  const std::vector<CPoint>& GetPoints() const { return m_points; }
  bool IsEndPoint(int i) const { return i == GetCount() - 1; }
  // The first point whose handle holds p, or -1.
  int HitTest(CPoint p) const;
  static CRect HandleRect(CPoint p);
  // Inserts p before the first later point (from the second on); -1 when p lies at or
  // right of the end point or left of tick 0.
  int Insert(CPoint p);
  // A drag step of point i (never the end point): the level snaps, and only a point with a
  // neighbour on each side moves across, kept between them.
  void DragTo(int i, CPoint p);

private:
  std::vector<CPoint> m_points;
  int m_duration = 0;
  int m_offset = 0;
};
