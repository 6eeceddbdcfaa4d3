/*
 * Draws a line with optional hooks and a label, and keeps a tracker frame that can be dragged
 * sideways. Draw derives the corner and size from the stored geometry and the scales, then draws
 * the lines, the label and, when selected, the frame. The frame is computed once and then left
 * alone, so m_rect carries a drag from one drawing to the next. OnChangedRect undoes the vertical
 * part of such a drag.
 */
#include "model/symbols/bracket_graphic.h"

#include "model/symbols/shape_pen.h"
#include "platform/core/archive.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/gdi_objects.h"

CBracketGraphic::CBracketGraphic() : CQVXGraphic(static_cast<std::uint8_t>(SymbolType::Bracket)) {
  m_charCode = kLeftHook | kRightHook;
}

void CBracketGraphic::Draw(CDC* dc, int ox, int oy, float sx, float sy) {
  CPen pen;
  CGdiObject* oldPen = shape_pen::SelectPen(dc, pen, m_penStyle, 1, RGB(0, 0, 0));
  const CPoint s(ox + TruncToInt(static_cast<float>(m_x) * sx), oy + TruncToInt(static_cast<float>(m_y) * sy));
  const int w = TruncToInt(static_cast<float>(m_width) * sx);
  const int h = TruncToInt(static_cast<float>(m_height) * sy);
  m_ptLastDrawn = s;
  if (m_charCode & kLeftHook) {
    dc->MoveTo(s);
    dc->LineTo(s.x, s.y + h);
  }
  // The left hook leaves the current position at its far end, so the line starts again from the
  // corner. The right hook then continues from the line's end without a move.
  dc->MoveTo(s);
  dc->LineTo(s.x + w, s.y);
  if (m_charCode & kRightHook) dc->LineTo(s.x + w, s.y + h);
  if (!m_label.IsEmpty()) {
    CFont font;
    // A negative height asks GDI for the character height rather than the cell height.
    font.CreateFont(-kLabelHeight, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                    CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, kLabelFace);
    CFont* oldFont = dc->SelectObject(&font);
    const UINT oldAlign = dc->SetTextAlign(TA_LEFT | TA_TOP);
    dc->TextOut(s.x + kLabelIndent, s.y, m_label);
    dc->SelectObject(oldFont);
    dc->SetTextAlign(oldAlign);
  }
  dc->SelectObject(oldPen);
  if (m_nSelectState != 0) {
    // The first drawing after selection sets the frame; later ones leave a drag's result.
    if (m_nStyle != CRectTracker::resizeOutside) {
      // The style doubles as the mark that the frame is set; as long as it holds this value,
      // m_rect is not recomputed.
      m_nStyle = CRectTracker::resizeOutside;
      m_rect = CRect(s.x, s.y, s.x + w, s.y + h);
      dc->LPtoDP(&m_rect);
      m_sizeMin = CSize(kMinTrackSize, kMinTrackSize);
    }
    CRectTracker::Draw(dc);
  }
}

void CBracketGraphic::CopyGeometry(const CQVXSymbol& other) {
  CQVXGraphic::CopyGeometry(other);
  // Another kind of symbol has no pen style or label to give, so these keep their values.
  if (const auto* bracket = dynamic_cast<const CBracketGraphic*>(&other)) {
    m_penStyle = bracket->m_penStyle;
    m_label = bracket->m_label;
  }
}

void CBracketGraphic::OnChangedRect(const CRect& oldRect) {
  // m_rect already holds the dragged frame; its left and right stay, while the old vertical edges
  // replace the new ones.
  m_rect.top = oldRect.top;
  m_rect.bottom = oldRect.bottom;
}

BOOL CBracketGraphic::Load(CArchive& ar) {
  LoadHeader(ar);
  m_penStyle = ar.ReadU8();
  m_label = ar.ReadString();
  return TRUE;
}

BOOL CBracketGraphic::Save(CArchive& ar) const {
  SaveHeader(ar);
  ar.WriteU8(m_penStyle);
  ar.WriteString(m_label);
  return TRUE;
}
