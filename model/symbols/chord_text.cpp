/*
 * Places a line of text by a scaled offset from its origin, and lets the user edit it through a
 * callback installed from outside. Draw writes the text and, when the symbol is selected, writes
 * it in red and measures it to get the tracker frame. That frame therefore follows the text and
 * font, not the stored width and height. Load and Save handle the header, the text and one
 * reserved byte in the same order.
 */
#include "model/symbols/chord_text.h"

#include <algorithm>

#include "model/symbols/symbol_fonts.h"
#include "platform/core/archive.h"
#include "platform/gdi/dc.h"

QVX_IMPLEMENT_DYNCREATE(CQVXChordText)

namespace {
// A local static is built on first use, so SetEditor also works when called while other statics
// are still being initialised.
CQVXChordText::Editor& TheEditor() {
  static CQVXChordText::Editor editor;
  return editor;
}
}  // namespace

void CQVXChordText::SetEditor(Editor editor) { TheEditor() = std::move(editor); }

CQVXChordText::CQVXChordText() : CQVXSymbol(static_cast<std::uint8_t>(SymbolType::ChordText)) {
  m_x = -15;
  m_y = -45;
  m_width = 60;
  m_height = 20;
  m_placementMode = 1;
}

CQVXChordText::CQVXChordText(std::string_view name) : CQVXChordText() {
  m_text = CString(name);
  // Caps the counted characters so that the width fits 16 bits: 32767 / 30 is 1092, which gives at
  // most 32760. A name of 4 characters gives 120. The text itself is not shortened.
  const std::size_t most = 32767 / kCharWidth;
  m_width = static_cast<std::int16_t>(static_cast<int>(std::min(name.size(), most)) * kCharWidth);
}

int CQVXChordText::EditProperties(int, int, CWnd* parent) {
  if (const Editor& editor = TheEditor()) {
    // The editor works on a copy, so a cancelled dialog leaves the text untouched. Without an
    // installed editor nothing happens.
    CString name = m_text;
    if (editor(name, parent)) m_text = name;
  }
  return 0;
}

void CQVXChordText::CopyFrom(const CQVXSymbol& other) {
  CQVXSymbol::CopyFrom(other);
  if (const auto* chord = dynamic_cast<const CQVXChordText*>(&other)) m_text = chord->m_text;
}

void CQVXChordText::Offset(int dx, int) { m_x = static_cast<std::int16_t>(m_x + dx); }

void CQVXChordText::OnChangedRect(const CRect& oldRect) {
  m_rect.top = oldRect.top;
  m_rect.bottom = oldRect.bottom;
}

void CQVXChordText::Draw(CDC* dc, int ox, int oy, float sx, float sy) {
  CFont font;
  font.CreateFont(TruncToInt(static_cast<float>(kFontHeight) * sy), 0, 0, kFontOrientation, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET,
                  OUT_STRING_PRECIS, CLIP_CHARACTER_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, kMusicFontFace);
  CFont* oldFont = dc->SelectObject(&font);
  const UINT oldAlign = dc->SetTextAlign(TA_LEFT | TA_TOP);

  const CPoint at(ox + TruncToInt(static_cast<float>(m_x) * sx), oy + TruncToInt(static_cast<float>(m_y) * sy));
  m_ptLastDrawn = at;
  if (m_nSelectState == 0) {
    dc->TextOut(at.x, at.y, m_text);
  } else {
    const COLORREF oldColor = dc->SetTextColor(RGB(255, 0, 0));
    dc->TextOut(at.x, at.y, m_text);
    dc->SetTextColor(oldColor);
    // Measured as TextOut draws it: the bytes themselves, on one line.
    CRect box(at.x, at.y, at.x, at.y);
    // DT_CALCRECT only sizes the box and draws nothing. DT_NOPREFIX keeps an ampersand as a
    // character, which would otherwise be dropped from the measured width.
    dc->DrawText(m_text, &box, DT_CALCRECT | DT_NOPREFIX | DT_SINGLELINE);
    m_nStyle = 0;
    // The tracker works in device pixels, while the text was measured in logical units.
    dc->LPtoDP(&box);
    m_rect = box;
    CRectTracker::Draw(dc);
  }

  dc->SetTextAlign(oldAlign);
  dc->SelectObject(oldFont);
}

BOOL CQVXChordText::Load(CArchive& ar) {
  LoadHeader(ar);
  m_text = ar.ReadString();
  ar.ReadU8();  // reserved
  return TRUE;
}

BOOL CQVXChordText::Save(CArchive& ar) const {
  SaveHeader(ar);
  ar.WriteString(m_text);
  ar.WriteU8(0);  // reserved
  return TRUE;
}
