/*
 * Holds the two ends of a line being dragged and the steps a modal loop performs on them. Track
 * hands the tracker to the installed loop, which calls OnPointer for pointer positions and
 * EndRubberLine at the end. The rubber line must be on screen before the first OnPointer, since
 * each redraw starts by inverting the old line away.
 */
#include "model/symbols/line_end_tracker.h"

#include "platform/gdi/dc.h"

namespace {
ILineEndTrackLoop* g_lineEndLoop = nullptr;

// Half-open square: with h = 4 and x = 100, p.x may be 96 to 103.
bool Near(CPoint p, int x, int y, int h) { return x - h <= p.x && p.x < x + h && y - h <= p.y && p.y < y + h; }
}  // namespace

ILineEndTrackLoop* CLineEndTracker::SetTrackLoop(ILineEndTrackLoop* loop) {
  ILineEndTrackLoop* old = g_lineEndLoop;
  g_lineEndLoop = loop;
  return old;
}

ILineEndTrackLoop* CLineEndTracker::GetTrackLoop() { return g_lineEndLoop; }

int CLineEndTracker::HitTest(int x, int y) const {
  const int h = m_nHandleSize / 2;
  if (Near(m_ptStart, x, y, h)) return kHitStart;
  if (Near(m_ptEnd, x, y, h)) return kHitEnd;
  return kHitNothing;
}

BOOL CLineEndTracker::Track(int hit, CWnd* wnd, int, int) {
  if (hit == kHitNothing || !g_lineEndLoop) return FALSE;
  return g_lineEndLoop->Track(*this, hit, wnd) ? TRUE : FALSE;
}

ILineEndTrackLoop::Cursor CLineEndTracker::GetCursor() const {
  if (m_nLockFlags & kKeepX) return ILineEndTrackLoop::Cursor::SizeNS;
  if (m_nLockFlags & kKeepY) return ILineEndTrackLoop::Cursor::SizeWE;
  return ILineEndTrackLoop::Cursor::Cross;
}

bool CLineEndTracker::OnPointer(int hit, CPoint pointer, CDC* dc) {
  CPoint& end = MovingEnd(hit);
  CPoint next = end;
  if (!(m_nLockFlags & kKeepX)) next.x = pointer.x;
  if (!(m_nLockFlags & kKeepY)) next.y = pointer.y;
  if (next == end) return false;
  // Erased while the ends still hold the old position; moving first would leave the old line
  // behind.
  DrawRubberLine(dc);
  end = next;
  DrawRubberLine(dc);
  return true;
}

void CLineEndTracker::DrawRubberLine(CDC* dc) const {
  if (!dc) return;
  const int oldRop = dc->SetROP2(R2_NOT);
  dc->MoveTo(m_ptStart);
  dc->LineTo(m_ptEnd);
  dc->SetROP2(oldRop);
}
