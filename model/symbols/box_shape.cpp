/*
 * Turns a stored position, size, pen and fill into a drawing in a scaled box, and into a record
 * and back. Draw selects pen and brush, asks GetDrawBox for the box and leaves the outline itself
 * to the subclass's DrawPrimitive. When the shape is selected, the same box becomes the tracker
 * frame. Load and Save must keep the same field order and the same conditions for the two colours.
 */
#include "model/symbols/box_shape.h"

#include "model/symbols/shape_pen.h"
#include "platform/core/archive.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/gdi_objects.h"

CBoxShape::CBoxShape(std::uint8_t type) : CQVXGraphic(type) {
  m_width = kDefaultWidth;
  m_height = kDefaultHeight;
}

// Position and size are truncated separately, so the drawn size does not change as the shape
// moves. With x 5, width 5 and scale 0.5 the left edge is 2 and the right edge 2 + 2 = 4, not 5.
CRect CBoxShape::GetDrawBox(int ox, int oy, float sx, float sy) const {
  const int left = ox + TruncToInt(static_cast<float>(m_x) * sx);
  const int top = oy + TruncToInt(static_cast<float>(m_y) * sy);
  return {left, top, left + TruncToInt(static_cast<float>(m_width) * sx),
          top + TruncToInt(static_cast<float>(m_height) * sy)};
}

void CBoxShape::Draw(CDC* dc, int ox, int oy, float sx, float sy) {
  CPen pen;
  CBrush brush;
  CGdiObject* oldPen = shape_pen::SelectPen(dc, pen, m_penStyle, m_penWidth, m_penColor);
  CGdiObject* oldBrush = shape_pen::SelectBrush(dc, brush, m_fillKind, m_fillColor);
  const CRect box = GetDrawBox(ox, oy, sx, sy);
  DrawPrimitive(dc, box);
  // The old objects go back before pen and brush are destroyed at the end of the method, since GDI
  // objects must not be deleted while selected.
  dc->SelectObject(oldPen);
  dc->SelectObject(oldBrush);
  if (m_nSelectState != 0) {
    m_nStyle = CRectTracker::resizeOutside;
    m_rect = box;
    dc->LPtoDP(&m_rect);
    CRectTracker::Draw(dc);
  }
}

void CBoxShape::CopyFrom(const CQVXSymbol& other) {
  CQVXGraphic::CopyFrom(other);
  if (const auto* shape = dynamic_cast<const CBoxShape*>(&other)) {
    m_penWidth = shape->m_penWidth;
    m_penColor = shape->m_penColor;
    m_fillColor = shape->m_fillColor;
    m_penStyle = shape->m_penStyle;
    m_fillKind = shape->m_fillKind;
  }
}

// Reading starts at x although Save writes the type byte first: the caller has already consumed
// that byte to choose the class.
BOOL CBoxShape::Load(CArchive& ar) {
  m_x = ar.ReadI16();
  m_y = ar.ReadI16();
  m_width = ar.ReadI16();
  m_height = ar.ReadI16();
  m_penStyle = ar.ReadI32();
  m_penWidth = shape_pen::BoundPenWidth(ar.ReadI32());
  m_fillKind = ar.ReadI32();
  // An absent colour leaves the member as it was. The style and kind must be read before these
  // tests, which decide how many bytes follow.
  if (m_penStyle != shape_pen::kNoPen) m_penColor = ar.ReadU32();
  if (m_fillKind != shape_pen::kNoFill) m_fillColor = ar.ReadU32();
  ar.ReadU8();  // reserved
  return TRUE;
}

BOOL CBoxShape::Save(CArchive& ar) const {
  ar.WriteU8(m_type);
  ar.WriteI16(m_x);
  ar.WriteI16(m_y);
  ar.WriteI16(m_width);
  ar.WriteI16(m_height);
  ar.WriteI32(m_penStyle);
  ar.WriteI32(m_penWidth);
  ar.WriteI32(m_fillKind);
  if (m_penStyle != shape_pen::kNoPen) ar.WriteU32(m_penColor);
  if (m_fillKind != shape_pen::kNoFill) ar.WriteU32(m_fillColor);
  ar.WriteU8(0);  // reserved
  return TRUE;
}
