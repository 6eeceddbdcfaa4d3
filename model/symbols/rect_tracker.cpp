/*
 * Computes, draws and hit-tests a selection frame with up to eight handles around m_rect, and
 * hands modal dragging to an installed loop. Drawing and hit testing take the handles from the
 * same GetHandleMask and GetHandleRect, so a handle that is shown is also the one that is hit.
 * m_rect may be stored inverted; code that needs ordered edges normalises a copy and leaves the
 * stored corners alone.
 */
#include "model/symbols/rect_tracker.h"

#include <cstdlib>

#include "platform/gdi/dc.h"
#include "platform/gdi/gdi_objects.h"

namespace {
IRectTrackLoop* g_trackLoop = nullptr;

// Start of a handle square along one axis: centred on a middle handle, otherwise inside
// or outside the edge it sits on.
int HandleStart(int pos, int low, int high, bool middle, bool outside, int size) {
  if (middle) return pos - size / 2;
  // With edges 10 and 50 and size 4, outside handles start at 6 and 50, inside ones at 10 and 46.
  // When both edges coincide, the handle counts as being on the low one.
  bool atHigh = pos == high && high != low;
  if (outside) return atHigh ? pos : pos - size;
  return atHigh ? pos - size : pos;
}
}  // namespace

IRectTrackLoop* CRectTracker::SetTrackLoop(IRectTrackLoop* loop) {
  IRectTrackLoop* old = g_trackLoop;
  g_trackLoop = loop;
  return old;
}

IRectTrackLoop* CRectTracker::GetTrackLoop() { return g_trackLoop; }

UINT CRectTracker::GetHandleMask() const {
  UINT mask = 0x0F;  // the corners
  const int size = GetHandleSize();
  // Middle handles appear only where three handles fit along the side, 12 pixels at the default
  // size. The absolute value is needed because an inverted rectangle has a negative width or
  // height.
  if (std::abs(m_rect.Width()) >= 3 * size) mask |= (1u << hitTop) | (1u << hitBottom);
  if (std::abs(m_rect.Height()) >= 3 * size) mask |= (1u << hitRight) | (1u << hitLeft);
  return mask;
}

CRect CRectTracker::GetHandleRect(int handle) const {
  const CRect& r = m_rect;
  const int midX = (r.left + r.right) / 2, midY = (r.top + r.bottom) / 2;
  // Indexed by hit code: the corners clockwise from the top left, then the middles of top, right,
  // bottom and left.
  const int xs[kHandleCount] = {r.left, r.right, r.right, r.left, midX, r.right, midX, r.left};
  const int ys[kHandleCount] = {r.top, r.top, r.bottom, r.bottom, r.top, midY, r.bottom, midY};
  const bool middleX[kHandleCount] = {false, false, false, false, true, false, true, false};
  const bool middleY[kHandleCount] = {false, false, false, false, false, true, false, true};
  if (handle < 0 || handle >= kHandleCount) return {};
  const int size = GetHandleSize();
  const bool outside = (m_nStyle & resizeOutside) != 0;
  // The position comes from the stored corners, the low and high edges from the normalised copy.
  // If left is 50 and right is 10, handle 0 sits at x = 50 and is placed as on a high edge.
  CRect n = r;
  n.NormalizeRect();
  int x = HandleStart(xs[handle], n.left, n.right, middleX[handle], outside, size);
  int y = HandleStart(ys[handle], n.top, n.bottom, middleY[handle], outside, size);
  return {x, y, x + size, y + size};
}

CRect CRectTracker::GetTrueRect() const {
  CRect r = m_rect;
  // PtInRect finds no point in an inverted rectangle, so the edges are ordered first.
  r.NormalizeRect();
  if (m_nStyle & resizeOutside) r.InflateRect(GetHandleSize(), GetHandleSize());
  return r;
}

int CRectTracker::HitTest(CPoint point) const {
  if (!GetTrueRect().PtInRect(point)) return hitNothing;
  if (HasHandles()) {
    const UINT mask = GetHandleMask();
    // Where handles overlap on a small rectangle the lowest code wins, so corners come before
    // middles.
    for (int i = 0; i < kHandleCount; ++i)
      if ((mask & (1u << i)) && GetHandleRect(i).PtInRect(point)) return i;
  }
  CRect inside = m_rect;
  inside.NormalizeRect();
  // With outside handles, a point in the margin between two handles passed the first test but is
  // not in the rectangle itself, and gives hitNothing.
  return inside.PtInRect(point) ? hitMiddle : hitNothing;
}

bool CRectTracker::Track(CWnd* wnd, CPoint point, bool allowInvert, CWnd* clipWnd) {
  return g_trackLoop && g_trackLoop->Track(*this, wnd, point, allowInvert, clipWnd);
}

bool CRectTracker::TrackRubberBand(CWnd* wnd, CPoint point, bool allowInvert) {
  return g_trackLoop && g_trackLoop->TrackRubberBand(*this, wnd, point, allowInvert);
}

bool CRectTracker::SetCursor(CWnd* wnd, UINT nHitTest) const {
  if (nHitTest != kHtClient || !g_trackLoop) return false;
  return g_trackLoop->SetCursor(*this, wnd, nHitTest);
}

void CRectTracker::DrawTrackerRect(const CRect*, CWnd*, CDC*, CWnd*) {}
void CRectTracker::AdjustRect(int, CRect*) {}
void CRectTracker::OnChangedRect(const CRect&) {}

void CRectTracker::Draw(CDC* dc) const {
  if (m_nStyle == 0 || !dc) return;
  // The rectangle is in device pixels whatever mapping the caller has set.
  const int saved = dc->SaveDC();
  // MM_TEXT with both origins at 0 makes one logical unit one device pixel; RestoreDC at the end
  // brings the caller's mapping back.
  dc->SetMapMode(MM_TEXT);
  dc->SetWindowOrg(0, 0);
  dc->SetViewportOrg(0, 0);
  CRect frame = m_rect;
  frame.NormalizeRect();
  if (m_nStyle & hatchedBorder) {
    // A hatched band a handle wide just outside the frame.
    CBrush hatch;
    hatch.CreateHatchBrush(HS_BDIAGONAL, RGB(0, 0, 0));
    const int b = GetHandleSize();
    const CRect& f = frame;
    // The top and bottom bands take in the corners and the side bands run only between them, so no
    // part is filled twice. For a frame from 10 to 50 on both axes and size 4, the top band is (6,
    // 6, 54, 10).
    const CRect bands[4] = {{f.left - b, f.top - b, f.right + b, f.top},
                            {f.left - b, f.bottom, f.right + b, f.bottom + b},
                            {f.left - b, f.top, f.left, f.bottom},
                            {f.right, f.top, f.right + b, f.bottom}};
    for (const CRect& band : bands) dc->FillRect(band, &hatch);
  }
  if (m_nStyle & (solidLine | dottedLine)) {
    // Dotted wins when both line flags are set.
    CPen pen((m_nStyle & dottedLine) ? PS_DOT : PS_SOLID, 1, RGB(0, 0, 0));
    CPen* oldPen = dc->SelectObject(&pen);
    // Rectangle also fills with the current brush; the null brush keeps what lies inside the frame
    // visible.
    CGdiObject* oldBrush = dc->SelectStockObject(NULL_BRUSH);
    dc->Rectangle(frame);
    dc->SelectObject(oldBrush);
    dc->SelectObject(oldPen);
  }
  if (HasHandles()) {
    // A virtual call, so a derived class such as the line can show fewer handles.
    const UINT mask = GetHandleMask();
    for (int i = 0; i < kHandleCount; ++i)
      if (mask & (1u << i)) dc->FillSolidRect(GetHandleRect(i), RGB(0, 0, 0));
  }
  dc->RestoreDC(saved);
}
