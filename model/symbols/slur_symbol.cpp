/*
 * Describes a slur by four points and a bow direction, and fills the crescent between two Bezier
 * curves built from them. P0 is where the curve starts, but GetPosition, SetPosition and GetRect
 * work with the upper edge of the box, which Top derives from P0, P1 and the direction. Changing
 * the direction alone would therefore shift the box.
 */
#include "model/symbols/slur_symbol.h"

#include <algorithm>
#include <limits>

#include "platform/core/archive.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/gdi_objects.h"

QVX_IMPLEMENT_DYNCREATE(CQVXSlur)

namespace {
template <typename T>
T ClampTo(int v) {
  return static_cast<T>(std::clamp<int>(v, std::numeric_limits<T>::min(), std::numeric_limits<T>::max()));
}
}  // namespace

CQVXSlur::CQVXSlur() : CQVXSymbol(static_cast<std::uint8_t>(SymbolType::Slur)) {}

CQVXSlur::CQVXSlur(OldNoteShape) : CQVXSlur() {
  m_points = {CPoint(5, 0), CPoint(10, 5), CPoint(25, 5), CPoint(30, 0)};
}

void CQVXSlur::SetDirection(std::string_view direction) {
  if (direction == "up") {
    m_direction = kBowUp;
    m_points[0].y = 0;
  } else if (direction == "down") {
    m_direction = kBowDown;
    m_points[0].y = kDownStartY;
  }
}

void CQVXSlur::SetSize(CSize size) {
  m_points[3].x = size.cx;
  // A width of 60 puts the inner control points at x 17 and 48. P3.y is left as it was.
  m_points[1].x = size.cx / 5 + 5;
  m_points[2].x = size.cx - size.cx / 5;
  m_points[1].y = size.cy;
  m_points[2].y = size.cy;
}

int CQVXSlur::EditProperties(int, int, CWnd*) {
  m_direction = static_cast<std::int8_t>(-m_direction);
  // Uses the direction already reversed. An upward bow with P0.y 0 and P1.y 5 has its top at -5;
  // flipped, it starts at P0.y -5, which is the top of a downward bow.
  m_points[0].y -= m_direction * m_points[1].y;
  return 0;
}

// An upward bow rises above its start; a downward one hangs from it.
int CQVXSlur::Top() const { return m_direction == kBowUp ? m_points[0].y - m_points[1].y : m_points[0].y; }

CPoint CQVXSlur::GetPosition(BOOL withAnchor) const {
  CPoint p(m_points[0].x, Top());
  if (withAnchor) {
    const CPoint a = GetOwnerAnchor();
    p.Offset(a.x, a.y);
  }
  return p;
}

void CQVXSlur::SetPosition(int x, int y, BOOL absolute) {
  if (absolute) {
    const CPoint a = GetOwnerAnchor();
    x -= a.x;
    y -= a.y;
  }
  m_points[0].x = x;
  // The inverse of Top: an upward bow starts its own height below the requested upper edge.
  m_points[0].y = m_direction <= 0 ? y + m_points[1].y : y;
}

void CQVXSlur::Offset(int dx, int dy) { m_points[0].Offset(dx, dy); }

CRect CQVXSlur::GetRect(BOOL withAnchor) const {
  const int top = Top();
  CRect r(m_points[0].x, top, m_points[0].x + m_points[3].x, top + m_points[2].y);
  r.NormalizeRect();
  if (withAnchor) r.OffsetRect(GetOwnerAnchor());
  return r;
}

BOOL CQVXSlur::Track(CWnd* wnd, CPoint point, BOOL, CWnd* clipWnd) {
  return CQVXSymbol::Track(wnd, point, FALSE, clipWnd);
}

void CQVXSlur::CopyGeometry(const CQVXSymbol& other) {
  m_charCode = other.GetCharCode();
  m_x = static_cast<std::int16_t>(other.GetX());
  m_y = static_cast<std::int16_t>(other.GetY());
  m_pOwner = other.GetOwner();
  if (const auto* slur = dynamic_cast<const CQVXSlur*>(&other)) {
    m_direction = slur->m_direction;
    m_points = slur->m_points;
  }
}

void CQVXSlur::CopyFrom(const CQVXSymbol& other) {
  // Only the geometry comes from the other symbol; the type stays that of a slur so that Save
  // writes a record this class can read.
  m_type = static_cast<std::uint8_t>(SymbolType::Slur);
  CopyGeometry(other);
}

void CQVXSlur::Draw(CDC* dc, int ox, int oy, float sx, float sy) {
  dc->SelectStockObject(BLACK_BRUSH);
  dc->SetPolyFillMode(ALTERNATE);
  dc->BeginPath();
  CPoint p[4];
  p[0] = CPoint(ox + TruncToInt(static_cast<float>(m_points[0].x) * sx),
                oy + TruncToInt(static_cast<float>(m_points[0].y) * sy));
  for (int k = 1; k < 4; ++k) {
    // P1 to P3 are added to the scaled start, not to the origin, so moving P0 moves the whole
    // curve.
    p[k] = CPoint(p[0].x + TruncToInt(static_cast<float>(m_points[k].x) * sx),
                  p[0].y + m_direction * TruncToInt(static_cast<float>(m_points[k].y) * sy));
  }
  dc->PolyBezier(p, 4);
  // The inner curve, thinner at the ends: the region between the two is filled.
  const int thickness = m_direction * TruncToInt(static_cast<float>(kThickness) * sy);
  p[1].y += thickness;
  p[2].y += thickness;
  // Both curves share their end points and each is closed by FillPath. The area inside both counts
  // as even under ALTERNATE and stays empty, which leaves just the crescent.
  dc->PolyBezier(p, 4);
  dc->EndPath();
  dc->FillPath();
  if (m_nSelectState != 0) {
    m_nStyle = CRectTracker::resizeOutside;
    CRect box(p[0].x, p[1].y, p[3].x, p[3].y);
    dc->LPtoDP(&box);
    box.NormalizeRect();
    m_rect = box;
    CRectTracker::Draw(dc);
  }
}

BOOL CQVXSlur::Load(CArchive& ar) {
  // Read into a local array first, so a read that throws leaves the present points whole.
  std::array<CPoint, 4> points;
  for (CPoint& p : points) {
    p.x = ar.ReadI16();
    p.y = ar.ReadI8();
  }
  const std::uint8_t down = ar.ReadU8();
  m_points = points;
  m_direction = down != 0 ? kBowDown : kBowUp;
  return TRUE;
}

BOOL CQVXSlur::Save(CArchive& ar) const {
  ar.WriteU8(m_type);
  for (const CPoint& p : m_points) {
    ar.WriteI16(ClampTo<std::int16_t>(p.x));
    // A bow of 200 is written as 127; a bare cast would wrap it to -56.
    ar.WriteI8(ClampTo<std::int8_t>(p.y));
  }
  ar.WriteU8(m_direction > 0 ? 1 : 0);
  return TRUE;
}
