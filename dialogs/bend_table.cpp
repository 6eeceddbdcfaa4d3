/*
 * Keeps a bend as one value per tick. Load spreads curve points over the ticks, the drag methods
 * overwrite them, and ToPoints reduces them to points again. BeginDrag must precede DragTo, which
 * interpolates from the last point it remembers.
 */
#include "dialogs/bend_table.h"

#include <algorithm>
#include <cstdlib>

void CBendTable::Load(const std::vector<BendPoint>& points, int count) {
  m_values.assign(static_cast<std::size_t>(std::max(count, 0)), kCentre);
  int previous = kCentre;
  int cursor = 0;
  for (const BendPoint& p : points) {
    if (p.GetTick() >= GetCount()) break;
    for (int t = cursor; t < p.GetTick(); ++t) m_values[static_cast<std::size_t>(t)] = previous;
    // The cursor never moves back, so a point with an earlier tick rewrites nothing already
    // filled.
    cursor = std::max(cursor, static_cast<int>(p.GetTick()));
    previous = p.GetMsb();
  }
  for (int t = cursor; t < GetCount(); ++t) m_values[static_cast<std::size_t>(t)] = previous;
}

void CBendTable::Clear() { std::fill(m_values.begin(), m_values.end(), kCentre); }

void CBendTable::RaiseToCentre() {
  for (int& v : m_values) v = std::max(v, static_cast<int>(kCentre));
}

int CBendTable::LimitValue(int value, bool upOnly) {
  if (upOnly && value < kCentre) value = kCentre - 1;
  return std::clamp(value, 0, static_cast<int>(kMaxValue));
}

void CBendTable::BeginDrag(int tick, int value) {
  m_lastTick = tick;
  m_lastValue = value;
}

void CBendTable::DragTo(int tick, int value) {
  int distance = std::abs(tick - m_lastTick);
  if (distance > 1) {
    // From tick 10 at 60 to tick 14 at 70 the step is 2.5, and ticks 11 to 13 get 62, 65 and 67.
    float step = static_cast<float>(value - m_lastValue) / static_cast<float>(distance);
    int direction = tick > m_lastTick ? 1 : -1;
    for (int k = 1; k < distance; ++k) {
      int t = m_lastTick + k * direction;
      if (!InTable(t)) continue;
      m_values[static_cast<std::size_t>(t)] =
          std::clamp(m_lastValue + static_cast<int>(static_cast<float>(k) * step), 0, static_cast<int>(kMaxValue));
    }
  }
  // A tick outside the table leaves the remembered point unchanged.
  if (InTable(tick)) {
    m_values[static_cast<std::size_t>(tick)] = value;
    m_lastTick = tick;
    m_lastValue = value;
  }
}

std::vector<BendPoint> CBendTable::ToPoints() const {
  std::vector<BendPoint> points;
  for (int i = 0; i < GetCount(); ++i) {
    int v = m_values[static_cast<std::size_t>(i)];
    // Values 64, 64, 70 give points at ticks 0 and 2.
    if (i == 0 || v != m_values[static_cast<std::size_t>(i - 1)]) points.emplace_back(v == 0 ? 1 : 0, v, i);
  }
  return points;
}

int CBendTable::GetScrollMax(int visibleTicks) const { return std::max(GetCount() - visibleTicks, 0); }
