#pragma once
// The bend editor's model: one pitch-bend high byte per tick of a note (64 = no bend),
// filled from a bend curve, drawn with the mouse and turned back into points.
#include <vector>

#include "model/theory/bend_curve.h"

class CBendTable {
public:
  static constexpr int kCentre = BendPoint::kCentreMsb;
  static constexpr int kMaxValue = BendPoint::kMaxData;

  // count entries (a negative count gives none), filled from the points: each value holds
  // from its tick to the next point's; points at or past count end the walk.
  void Load(const std::vector<BendPoint>& points, int count);
  int GetCount() const { return static_cast<int>(m_values.size()); }
  int GetValue(int tick) const { return m_values.at(static_cast<std::size_t>(tick)); }
  const std::vector<int>& GetValues() const { return m_values; }

  void Clear();
  // Raises every value below the centre to it.
  void RaiseToCentre();
  // A pressed or dragged value: with up-only a value below the centre becomes one below
  // it, then 0..127.
  static int LimitValue(int value, bool upOnly);
  // Starts a drag at (tick, value); the value is stored when the tick lies in the table.
  void BeginDrag(int tick, int value);
  // The drag reaches (tick, value): the ticks between the last point and this one get
  // values interpolated from the last point; entries outside the table are skipped.
  void DragTo(int tick, int value);

  // The first point always, then one at every change; a value of 0 gets low byte 1.
  std::vector<BendPoint> ToPoints() const;

  // Scrolling the graph, in ticks: the largest position (0 when the graph holds the note).
  int GetScrollMax(int visibleTicks) const;

private:
  bool InTable(int tick) const { return tick >= 0 && tick < GetCount(); }
  std::vector<int> m_values;
  int m_lastTick = 0;
  int m_lastValue = kCentre;
};
