/*
 * Keeps a slide mark as a box plus a direction and draws it as one diagonal of that box. Load
 * expects the type byte to have been consumed already, while Save writes that byte itself. For a
 * selected mark, Draw also refreshes the tracker's rectangle and style, so handle hits refer to
 * the last drawing.
 */
#include "model/symbols/slide_symbol.h"

#include "platform/core/archive.h"
#include "platform/gdi/dc.h"

QVX_IMPLEMENT_DYNCREATE(CQVXSlideSymbol)

CQVXSlideSymbol::CQVXSlideSymbol() : CQVXSymbol(static_cast<std::uint8_t>(SymbolType::Slide)) {
  m_x = -30;
  m_y = 8;
  m_width = 22;
  m_height = 5;
}

void CQVXSlideSymbol::SetDirection(std::string_view direction) {
  m_direction = direction == "down" ? kDown : kUp;
}

int CQVXSlideSymbol::EditProperties(int, int, CWnd*) {
  m_direction = static_cast<std::int8_t>(-m_direction);
  return 0;
}

BOOL CQVXSlideSymbol::Track(CWnd* wnd, CPoint point, BOOL, CWnd* clipWnd) {
  // An inverted box would turn the line's slope round while m_direction stayed the same, so the
  // caller's flag is not passed on.
  return CQVXSymbol::Track(wnd, point, FALSE, clipWnd);
}

CRect CQVXSlideSymbol::GetRect(BOOL withAnchor) const {
  CRect r(m_x, m_y, m_x + m_width, m_y + m_height);
  // HitTest relies on this: PtInRect finds no point between swapped edges, which a negative size
  // would give.
  r.NormalizeRect();
  if (withAnchor) r.OffsetRect(GetOwnerAnchor());
  return r;
}

void CQVXSlideSymbol::CopyGeometry(const CQVXSymbol& other) {
  m_x = static_cast<std::int16_t>(other.GetX());
  m_y = static_cast<std::int16_t>(other.GetY());
  m_width = static_cast<std::int16_t>(other.GetWidth());
  m_height = static_cast<std::int16_t>(other.GetHeight());
  if (const auto* slide = dynamic_cast<const CQVXSlideSymbol*>(&other)) m_direction = slide->m_direction;
}

// Unlike the base class, this leaves the type and owner alone.
void CQVXSlideSymbol::CopyFrom(const CQVXSymbol& other) { CopyGeometry(other); }

void CQVXSlideSymbol::Draw(CDC* dc, int ox, int oy, float sx, float sy) {
  const int x1 = ox + TruncToInt(static_cast<float>(m_x) * sx);
  const int x2 = ox + TruncToInt(static_cast<float>(m_x + m_width) * sx);
  const int top = oy + TruncToInt(static_cast<float>(m_y) * sy);
  const int bottom = oy + TruncToInt(static_cast<float>(m_y + m_height) * sy);
  // Downwards the line falls from the box's first corner; upwards it rises from the last.
  const int y1 = m_direction == kDown ? top : bottom;
  const int y2 = m_direction == kDown ? bottom : top;
  // With the default box, origin 0 and scale 1, kUp draws from (-30, 13) to (-8, 8).
  dc->MoveTo(x1, y1);
  dc->LineTo(x2, y2);
  if (m_nSelectState != 0) {
    m_nStyle = CRectTracker::resizeOutside;
    CRect box(x1, y1, x2, y2);
    dc->LPtoDP(&box);
    box.NormalizeRect();
    m_rect = box;
    CRectTracker::Draw(dc);
  }
}

BOOL CQVXSlideSymbol::Load(CArchive& ar) {
  const std::int16_t x = ar.ReadI16();
  const std::int16_t y = ar.ReadI16();
  const std::int16_t width = ar.ReadI16();
  const std::int16_t height = ar.ReadI16();
  const std::int8_t direction = ar.ReadI8();
  ar.ReadU8();  // reserved
  m_x = x;
  m_y = y;
  m_width = width;
  m_height = height;
  // Kept as read; Draw takes any value but kDown as rising.
  m_direction = direction;
  return TRUE;
}

BOOL CQVXSlideSymbol::Save(CArchive& ar) const {
  ar.WriteU8(m_type);
  ar.WriteI16(m_x);
  ar.WriteI16(m_y);
  ar.WriteI16(m_width);
  ar.WriteI16(m_height);
  ar.WriteI8(m_direction);
  ar.WriteU8(0);  // reserved
  return TRUE;
}
