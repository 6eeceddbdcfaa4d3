#pragma once
// The score view's selection rectangle: a rectangle tracker that scrolls the view by a bar
// when the pointer moves within 5 pixels of its left or right edge, at most one bar per
// 100 milliseconds, and only while the pointer moves.
#include <cstdint>
#include <functional>

#include "model/symbols/rect_tracker.h"

class CRubberBandTracker : public CRectTracker {
public:
  static constexpr int kEdge = 5;
  static constexpr std::int64_t kPauseMs = 100;

  // The pointer moved to client point p at time nowMs; scrollBy(+1 or -1) scrolls the view
  // by a bar and returns whether it moved. The direction scrolled, or 0.
  int OnPointerMoved(CPoint p, const CRect& client, std::int64_t nowMs, const std::function<bool(int)>& scrollBy);

private:
  std::int64_t m_lastScroll = -kPauseMs;
};
