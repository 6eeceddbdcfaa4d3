/*
 * Draws, hit-tests, drags and stores a straight line. Draw leaves the two ends in m_rect in device
 * pixels when the line is selected, and Track and SetCursor work from that rectangle, so they
 * depend on an earlier selected Draw. Dragging changes only m_rect; the line's own position and
 * size stay as they were.
 */
#include "model/symbols/line_symbol.h"

#include <cstdlib>

#include "model/symbols/line_end_tracker.h"
#include "model/symbols/shape_pen.h"
#include "platform/core/archive.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/gdi_objects.h"

QVX_IMPLEMENT_DYNCREATE(CQVXLine)

namespace {
constexpr double kSlack = 0.1;  // of the line's length, along it and across it
constexpr int kNearUnits = 2;   // across a horizontal or vertical line
}  // namespace

CQVXLine::CQVXLine() : CQVXGraphic(static_cast<std::uint8_t>(SymbolType::Line)) {
  m_x = 0;
  m_y = 0;
  m_width = kDefaultWidth;
  m_height = kDefaultHeight;
}

void CQVXLine::Draw(CDC* dc, int ox, int oy, float sx, float sy) {
  CPen pen;
  CGdiObject* oldPen = shape_pen::SelectPen(dc, pen, m_penStyle, m_penWidth, m_penColor);
  const CPoint start(ox + TruncToInt(static_cast<float>(m_x) * sx), oy + TruncToInt(static_cast<float>(m_y) * sy));
  // The end is offset from the already truncated start, so the drawn extent does not change by a
  // pixel as the line moves.
  const CPoint end(start.x + TruncToInt(static_cast<float>(m_width) * sx),
                   start.y + TruncToInt(static_cast<float>(m_height) * sy));
  m_ptLastDrawn = start;
  dc->MoveTo(start);
  dc->LineTo(end);
  // The old pen goes back before the local pen is destroyed, as a GDI object must not be deleted
  // while selected.
  dc->SelectObject(oldPen);
  if (m_nSelectState != 0) {
    m_nStyle = CRectTracker::resizeOutside;
    // Not normalised: the top-left corner is the start, the bottom-right the end.
    m_rect = CRect(start, end);
    // The ends were computed in logical units, but the tracker works in device pixels.
    dc->LPtoDP(&m_rect);
    CRectTracker::Draw(dc);
  }
}

// Horizontal and vertical lines are hit within a few units across them; any other line
// where the point's fractions along the two axes nearly agree.
BOOL CQVXLine::HitTest(CPoint p, BOOL) const {
  const int dx = p.x - m_x, dy = p.y - m_y;
  // Fractions of the way along each axis, 0 at the start and 1 at the end; dividing by a signed
  // extent makes this hold for lines running left or up too. A zero extent gives 0, so a vertical
  // line passes the range test on t below.
  const double t = m_width != 0 ? static_cast<double>(dx) / m_width : 0.0;
  const double u = m_height != 0 ? static_cast<double>(dy) / m_height : 0.0;
  if (t < 0 || t > 1) return FALSE;
  bool on;
  if (m_width == 0 && m_height == 0) {
    on = std::abs(dx) < kNearUnits && std::abs(dy) < kNearUnits;
  } else if (m_height == 0) {
    on = -kSlack < t && t < 1 + kSlack && std::abs(dy) < kNearUnits;
  } else if (m_width == 0) {
    on = -kSlack < u && u < 1 + kSlack && std::abs(dx) < kNearUnits;
  } else {
    // For a line from (0, 0) sized 720 by -720, the point (360, -300) gives t = 0.5 and u = 0.417,
    // a difference of 0.083, and hits; (360, -280) gives u = 0.389 and misses.
    on = -kSlack < t - u && t - u < kSlack;
  }
  return on ? TRUE : FALSE;
}

BOOL CQVXLine::Track(CWnd* wnd, CPoint point, BOOL, CWnd*) {
  CLineEndTracker tracker;
  tracker.m_ptStart = m_rect.TopLeft();
  tracker.m_ptEnd = m_rect.BottomRight();
  // A miss gives kHitNothing, for which Track returns at once and m_rect is written back
  // unchanged.
  const int hit = tracker.HitTest(point.x, point.y);
  tracker.Track(hit, wnd, point.x, point.y);
  m_rect = CRect(tracker.m_ptStart, tracker.m_ptEnd);
  return TRUE;
}

BOOL CQVXLine::TrackRubberBand(CWnd* wnd, CPoint point, BOOL) {
  CLineEndTracker tracker;
  // Both ends start at the press point, and the fixed choice of kHitEnd keeps the start there
  // while the other end follows the pointer.
  tracker.m_ptStart = point;
  tracker.m_ptEnd = point;
  tracker.Track(CLineEndTracker::kHitEnd, wnd, point.x, point.y);
  m_rect = CRect(tracker.m_ptStart, tracker.m_ptEnd);
  return TRUE;
}

BOOL CQVXLine::SetCursor(CWnd* wnd, UINT nHitTest) const {
  ILineEndTrackLoop* loop = CLineEndTracker::GetTrackLoop();
  if (nHitTest != kHtClient || !loop) return FALSE;
  CPoint p;
  if (!loop->GetCursorPos(wnd, &p)) return FALSE;
  // The base hit test looks only at the handles in GetHandleMask, here the two line ends; the
  // inside of the rectangle gives hitMiddle and is refused below.
  const int hit = CRectTracker::HitTest(p);
  if (hit != hitTopLeft && hit != hitBottomRight) return FALSE;
  loop->SetCursor(ILineEndTrackLoop::Cursor::Cross);
  return TRUE;
}

void CQVXLine::CopyFrom(const CQVXSymbol& other) {
  CQVXGraphic::CopyFrom(other);
  // Another kind of symbol passes on only what the base copies, and this line keeps its pen.
  if (const auto* line = dynamic_cast<const CQVXLine*>(&other)) {
    m_penColor = line->m_penColor;
    m_penStyle = line->m_penStyle;
    m_penWidth = line->m_penWidth;
    m_spare = line->m_spare;
  }
}

BOOL CQVXLine::Load(CArchive& ar) {
  m_x = ar.ReadI16();
  m_y = ar.ReadI16();
  m_width = ar.ReadI16();
  m_height = ar.ReadI16();
  m_penWidth = shape_pen::BoundPenWidth(ar.ReadI32());
  m_penColor = ar.ReadU32();
  m_penStyle = ar.ReadI32();
  m_spare = ar.ReadU8();
  // Read although unused, so that the archive stands at the next record.
  ar.ReadU8();  // reserved
  return TRUE;
}

// 1 type byte, four 2-byte values, three 4-byte values and 2 single bytes make the 23 of
// kRecordSize.
BOOL CQVXLine::Save(CArchive& ar) const {
  ar.WriteU8(m_type);
  ar.WriteI16(m_x);
  ar.WriteI16(m_y);
  ar.WriteI16(m_width);
  ar.WriteI16(m_height);
  ar.WriteI32(m_penWidth);
  ar.WriteU32(m_penColor);
  ar.WriteI32(m_penStyle);
  ar.WriteU8(m_spare);
  ar.WriteU8(0);  // reserved
  return TRUE;
}
