/*
 * Turns pointer moves near the side edges into one-bar scrolls with a pause between them.
 */
#include "views/rubber_band_tracker.h"

int CRubberBandTracker::OnPointerMoved(CPoint p, const CRect& client, std::int64_t nowMs,
                                       const std::function<bool(int)>& scrollBy) {
  int direction = 0;
  if (p.x > client.right - kEdge) direction = 1;
  else if (p.x < client.left + kEdge) direction = -1;
  if (direction == 0 || nowMs - m_lastScroll < kPauseMs) return 0;
  if (!scrollBy || !scrollBy(direction)) return 0;
  // Set only after a real scroll, so a refused one starts no pause.
  m_lastScroll = nowMs;
  return direction;
}
