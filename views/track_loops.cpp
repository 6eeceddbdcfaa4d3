/*
 * Runs the mouse drags of rectangle and line-end trackers on Qt widgets and picks the cursor for
 * their handles. InstallTrackLoops registers one shared object with both tracker classes. A drag
 * shows its progress by inverted drawing, so each frame drawn has to be drawn once more at the
 * same place before the rectangle changes. The outcome is left in the tracker itself, and the
 * return value tells whether it moved.
 */
#include "views/track_loops.h"

#include <QApplication>
#include <QCursor>
#include <memory>
#include <QWidget>
#include <cstdlib>

#include "platform/gdi/client_dc.h"
#include "platform/gdi/dc.h"
#include "platform/ui/mouse_loop.h"

namespace {
// The tracker's frame, inverted: drawing it twice leaves the window as it was.
void DrawInvertedFrame(CDrawTarget* target, const CRect& r) {
  // A widget that is no draw target can still be dragged on, just without a visible frame.
  if (!target) return;
  CClientDC dc(target);
  // A drag may pull an edge past its opposite, so a normalized copy is drawn and the caller's
  // rectangle stays as it is.
  CRect n = r;
  n.NormalizeRect();
  const int oldRop = dc.SetROP2(R2_NOT);
  CGdiObject* oldBrush = dc.SelectStockObject(NULL_BRUSH);
  dc.Rectangle(n);
  dc.SelectObject(oldBrush);
  dc.SetROP2(oldRop);
}

// Opposite corners share a diagonal. The middle, and whatever else is not listed, gets the
// four-way arrow.
Qt::CursorShape HandleCursor(int hit) {
  switch (hit) {
    case CRectTracker::hitTopLeft:
    case CRectTracker::hitBottomRight: return Qt::SizeFDiagCursor;
    case CRectTracker::hitTopRight:
    case CRectTracker::hitBottomLeft: return Qt::SizeBDiagCursor;
    case CRectTracker::hitTop:
    case CRectTracker::hitBottom: return Qt::SizeVerCursor;
    case CRectTracker::hitLeft:
    case CRectTracker::hitRight: return Qt::SizeHorCursor;
    default: return Qt::SizeAllCursor;
  }
}
}  // namespace

// Moves only the edges the handle owns: for hitRight, a drag from (50, 20) to (65, 90) adds 15 to
// the right edge and ignores the 70 down. The result may be inverted.
CRect CWindowTrackLoops::DraggedRect(const CRect& start, int hit, CPoint from, CPoint to) {
  CRect r = start;
  const int dx = to.x - from.x, dy = to.y - from.y;
  switch (hit) {
    case CRectTracker::hitMiddle: r.OffsetRect(dx, dy); break;
    case CRectTracker::hitTopLeft: r.left += dx; r.top += dy; break;
    case CRectTracker::hitTopRight: r.right += dx; r.top += dy; break;
    case CRectTracker::hitBottomRight: r.right += dx; r.bottom += dy; break;
    case CRectTracker::hitBottomLeft: r.left += dx; r.bottom += dy; break;
    case CRectTracker::hitTop: r.top += dy; break;
    case CRectTracker::hitRight: r.right += dx; break;
    case CRectTracker::hitBottom: r.bottom += dy; break;
    case CRectTracker::hitLeft: r.left += dx; break;
    default: break;
  }
  return r;
}

// Returns true only when the drag was completed with a changed rectangle of sufficient size. A
// drag that was broken off or ended too small puts the starting rectangle back.
bool CWindowTrackLoops::TrackHandle(CRectTracker& tracker, CWnd* wnd, int hit, CPoint point, bool allowInvert) {
  QWidget* w = ToWidget(wnd);
  if (!w) return false;
  auto* target = dynamic_cast<CDrawTarget*>(w);
  const CRect start = tracker.m_rect;
  DrawInvertedFrame(target, tracker.m_rect);
  auto follow = [&](CPoint p) {
    // Always measured from the starting rectangle, so the corrections made by AdjustRect do not
    // add up from one move to the next.
    CRect r = DraggedRect(start, hit, point, p);
    tracker.AdjustRect(hit, &r);
    // An unchanged rectangle needs no redraw and no OnChangedRect call.
    if (r == tracker.m_rect) return;
    // Erase, change, notify, draw: the old frame can only be removed while m_rect still holds it,
    // and OnChangedRect finds the new rectangle in the tracker and the old one in its argument.
    DrawInvertedFrame(target, tracker.m_rect);
    const CRect old = tracker.m_rect;
    tracker.m_rect = r;
    tracker.OnChangedRect(old);
    DrawInvertedFrame(target, tracker.m_rect);
  };
  const bool completed = RunMouseLoop(w, [&](const MouseLoopEvent& e) { follow(e.point); });
  // Removes the last frame however the loop ended, before m_rect is reset or normalized.
  DrawInvertedFrame(target, tracker.m_rect);
  if (!completed) {
    tracker.m_rect = start;
    return false;
  }
  if (!allowInvert) tracker.m_rect.NormalizeRect();
  // A rectangle below the tracker's least size is not taken.
  if (std::abs(tracker.m_rect.Width()) < tracker.m_sizeMin.cx || std::abs(tracker.m_rect.Height()) < tracker.m_sizeMin.cy) {
    tracker.m_rect = start;
    return false;
  }
  return tracker.m_rect != start;
}

bool CWindowTrackLoops::Track(CRectTracker& tracker, CWnd* wnd, CPoint point, bool allowInvert, CWnd*) {
  const int hit = tracker.HitTest(point);
  if (hit < 0) return false;
  return TrackHandle(tracker, wnd, hit, point, allowInvert);
}

// Starts from an empty rectangle at the point and drags its bottom right corner. From (30, 40) to
// (10, 70) the left edge is 30 and the right 10, swapped afterwards unless allowInvert is set.
bool CWindowTrackLoops::TrackRubberBand(CRectTracker& tracker, CWnd* wnd, CPoint point, bool allowInvert) {
  tracker.m_rect = CRect(point, point);
  return TrackHandle(tracker, wnd, CRectTracker::hitBottomRight, point, allowInvert);
}

// False means the pointer is on no part of the tracker and the cursor was not touched.
bool CWindowTrackLoops::SetCursor(const CRectTracker& tracker, CWnd* wnd, int) {
  CPoint p;
  if (!GetCursorPos(wnd, &p)) return false;
  const int hit = tracker.HitTest(p);
  if (hit < 0) return false;
  ToWidget(wnd)->setCursor(HandleCursor(hit));
  return true;
}

bool CWindowTrackLoops::Track(CLineEndTracker& tracker, int hit, CWnd* wnd) {
  QWidget* w = ToWidget(wnd);
  // Only one mouse loop may run at a time, so a second drag is refused.
  if (!w || IsMouseLoopRunning()) return false;
  auto* target = dynamic_cast<CDrawTarget*>(w);
  SetCursor(tracker.GetCursor());
  std::unique_ptr<CClientDC> dc;
  if (target) dc = std::make_unique<CClientDC>(target);
  // Taken before the loop because the tracker moves its end in place. The result rests on
  // comparing positions, not on how the loop ended.
  const CPoint before = tracker.MovingEnd(hit);
  if (dc) tracker.DrawRubberLine(dc.get());
  RunMouseLoop(w, [&](const MouseLoopEvent& e) { tracker.OnPointer(hit, e.point, dc.get()); });
  if (dc) tracker.EndRubberLine(dc.get());
  return tracker.MovingEnd(hit) != before;
}

bool CWindowTrackLoops::GetCursorPos(CWnd* wnd, CPoint* point) {
  QWidget* w = ToWidget(wnd);
  if (!w) return false;
  const QPoint p = w->mapFromGlobal(QCursor::pos());
  *point = CPoint(p.x(), p.y());
  return true;
}

void CWindowTrackLoops::SetCursor(Cursor cursor) {
  const Qt::CursorShape shape =
      cursor == Cursor::SizeNS ? Qt::SizeVerCursor : cursor == Cursor::SizeWE ? Qt::SizeHorCursor : Qt::CrossCursor;
  // During a drag the pointer may be outside the window, so the widget holding the mouse comes
  // before the one under the pointer.
  if (QWidget* w = QWidget::mouseGrabber()) w->setCursor(shape);
  else if (QWidget* under = QApplication::widgetAt(QCursor::pos())) under->setCursor(shape);
}

void InstallTrackLoops() {
  // Static, because the tracker classes are given its address and it has to outlive this call.
  static CWindowTrackLoops loops;
  CRectTracker::SetTrackLoop(&loops);
  CLineEndTracker::SetTrackLoop(&loops);
}
