// A note drawn on the piano-roll lane: its cell when the lane is laid out, its bar when the
// lane is drawn again.
#include "model/note.h"
#include "platform/gdi/dc.h"

// Lays the cell out and draws it. The box, scale and fret text stored here are what
// DrawPianoRollBar draws from later, so a note needs this call first.
void CNote2::DrawPianoRollCell(int x, int y, const float* tickScale, CDC* dc, std::uint8_t openNote) {
  if (!dc || !tickScale) return;
  const float k = *tickScale;
  const int o = TruncToInt(static_cast<double>(m_timeOffset) * k);
  // Offset and width are truncated separately: offset 3 and duration 3 at scale 0.5 end at 1 + 1 =
  // 2, not 3.
  m_rollBox = CRect(x + o, y - 20, x + o + TruncToInt(static_cast<double>(m_duration) * k), y - 190);
  m_rollScale = k;
  if (m_selected) {
    CBrush blue;
    blue.CreateSolidBrush(0xFF0000);
    CBrush* old = dc->SelectObject(&blue);
    dc->Rectangle(m_rollBox);
    // The old brush returns before blue is destroyed at the end of the block.
    dc->SelectObject(old);
  } else {
    dc->Rectangle(m_rollBox);
  }
  m_fretText = FormatFret(openNote);
  dc->TextOut(m_rollBox.left + 30, y + 10, m_fretText);
}

void CNote2::DrawPianoRollBar(CDC* dc, COLORREF fill, BOOL recomputeWidth) {
  if (!dc) return;
  // Moves only the right edge, using the scale of the last cell layout.
  if (recomputeWidth) m_rollBox.right = m_rollBox.left + TruncToInt(static_cast<double>(m_duration) * m_rollScale);
  CBrush brush;
  brush.CreateSolidBrush(fill);
  CGdiObject* oldPen = dc->SelectStockObject(BLACK_PEN);
  CBrush* oldBrush = dc->SelectObject(&brush);
  dc->Rectangle(m_rollBox);
  dc->SelectObject(oldBrush);
  if (oldPen) dc->SelectObject(oldPen);
  dc->TextOut(m_rollBox.left + 30, m_rollBox.top + 30, m_fretText);
}
