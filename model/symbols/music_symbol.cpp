/*
 * Draws a single glyph at its scaled position and, when selected, turns it red and frames it with
 * a rectangle measured from the glyph itself.
 */
#include "model/symbols/music_symbol.h"

#include "platform/gdi/dc.h"

QVX_IMPLEMENT_DYNCREATE(CQVXMusicSymbol)

void CQVXMusicSymbol::Select(int state) {
  m_nSelectState = state;
  if (state == 0) m_rect.SetRectEmpty();
}

void CQVXMusicSymbol::Draw(CDC* dc, int ox, int oy, float sx, float sy) {
  const UINT oldAlign = dc->SetTextAlign(TA_LEFT | TA_TOP);
  const CPoint at(ox + TruncToInt(static_cast<float>(m_x) * sx), oy + TruncToInt(static_cast<float>(m_y) * sy));
  m_ptLastDrawn = at;
  const char glyph = static_cast<char>(m_charCode);
  const std::string_view text(&glyph, 1);
  if (m_nSelectState != 0) {
    dc->SetTextColor(RGB(255, 0, 0));
    m_nStyle = 0;
    // Measured as TextOut draws it: the byte itself, never a prefix or a line break.
    CRect box(at.x, at.y, at.x, at.y);
    // DT_CALCRECT only sizes the box and draws nothing; the box is still in logical units until
    // LPtoDP.
    dc->DrawText(text, &box, DT_CALCRECT | DT_NOPREFIX | DT_SINGLELINE);
    dc->LPtoDP(&box);
    box.InflateRect(kTrackerMargin, kTrackerMargin);
    m_rect = box;
    CRectTracker::Draw(dc);
  }
  dc->TextOut(at.x, at.y, text);
  dc->SetTextAlign(oldAlign);
  // The alignment is restored, but the text colour is left black whatever it was before.
  dc->SetTextColor(RGB(0, 0, 0));
}
