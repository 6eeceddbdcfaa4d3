/*
 * Implements the text box symbol: its font and colour defaults, its drawing and its record in the
 * document file. A new text takes only face and size from the profile; LoadFontDefaults fetches
 * the full set that StoreFontDefaults saves. Editing goes through one editor function shared by
 * all texts, which has to be installed with SetEditor before EditProperties has an effect.
 * SetColor and LoadFontDefaults set the kColorChosen flag, and Save and Load handle a colour only
 * when it is set. Both must keep the same field order.
 */
#include "model/symbols/text_symbol.h"

#include <algorithm>
#include <limits>

#include "model/symbols/symbol_fonts.h"
#include "platform/core/archive.h"
#include "platform/core/profile.h"
#include "platform/gdi/dc.h"

QVX_IMPLEMENT_DYNCREATE(CQVXText)

namespace {
CQVXText::Editor& TheEditor() {
  static CQVXText::Editor editor;
  return editor;
}

// Limits v to the 16-bit range before narrowing, because a plain cast would wrap: 40000 becomes
// 32767 here and not -25536.
std::int16_t ClampToI16(int v) {
  return static_cast<std::int16_t>(std::clamp<int>(v, std::numeric_limits<std::int16_t>::min(),
                                                   std::numeric_limits<std::int16_t>::max()));
}
}  // namespace

void CQVXText::SetEditor(Editor editor) { TheEditor() = std::move(editor); }

CQVXText::CQVXText() : CQVXSymbol(static_cast<std::uint8_t>(SymbolType::Text)) {
  m_x = 0;
  m_y = 0;
  m_width = kDefaultWidth;
  m_height = kDefaultHeight;
  m_placementMode = 1;
  m_face = GetProfileString(kSection, "Font", kDefaultFace);
  m_size = ClampToI16(GetProfileInt(kSection, "FontSize", kDefaultSize));
}

void CQVXText::SetFont(std::string_view face, float size, BOOL bold, BOOL italic, std::uint8_t alignment) {
  m_face = CString(face);
  m_size = ClampToI16(TruncToInt(size));
  m_bold = bold ? 1 : 0;
  m_italic = italic ? 1 : 0;
  m_align = alignment;
}

void CQVXText::SetColor(COLORREF color) {
  m_color = color;
  m_flags |= kColorChosen;
}

void CQVXText::SetBoxSize(int width, int height) {
  m_width = static_cast<std::int16_t>(width);
  m_height = static_cast<std::int16_t>(height);
}

// Reader and writer of the profile defaults, side by side.
void CQVXText::LoadFontDefaults() {
  m_face = GetProfileString(kSection, "Font", kDefaultFace);
  m_size = ClampToI16(GetProfileInt(kSection, "FontSize", kDefaultSize));
  m_bold = static_cast<std::uint8_t>(GetProfileInt(kSection, "FontBold", 0));
  m_italic = static_cast<std::uint8_t>(GetProfileInt(kSection, "FontItalic", 0));
  m_align = static_cast<std::uint8_t>(GetProfileInt(kSection, "FontAlign", 0));
  m_underline = static_cast<std::uint8_t>(GetProfileInt(kSection, "FontUnd", 0));
  m_color = static_cast<COLORREF>(GetProfileInt(kSection, "FontColor", 0));
  // Without the flag a placed text would show this colour and reload black.
  if (m_color != 0) m_flags |= kColorChosen;
}

// The chosen flag is not stored; LoadFontDefaults derives it from a colour other than 0. The cast
// to int is undone by the cast there, so the colour's bits survive the round trip.
void CQVXText::StoreFontDefaults() const {
  WriteProfileString(kSection, "Font", m_face);
  WriteProfileInt(kSection, "FontSize", m_size);
  WriteProfileInt(kSection, "FontBold", m_bold);
  WriteProfileInt(kSection, "FontItalic", m_italic);
  WriteProfileInt(kSection, "FontAlign", m_align);
  WriteProfileInt(kSection, "FontUnd", m_underline);
  WriteProfileInt(kSection, "FontColor", static_cast<int>(m_color));
}

int CQVXText::EditProperties(int, int, CWnd* parent) {
  if (const Editor& editor = TheEditor()) editor(*this, parent);
  return 0;
}

BOOL CQVXText::Track(CWnd* wnd, CPoint point, BOOL, CWnd* clipWnd) {
  return CQVXSymbol::Track(wnd, point, FALSE, clipWnd);
}

void CQVXText::CopyAttributes(const CQVXText& other) {
  m_text = other.m_text;
  m_face = other.m_face;
  m_size = other.m_size;
  m_bold = other.m_bold;
  m_italic = other.m_italic;
  m_underline = other.m_underline;
  m_align = other.m_align;
  m_flags = other.m_flags;
  m_color = other.m_color;
}

// Accepts a symbol of another class too: the common fields come through its getters, and the text
// and font stay as they are unless other is a CQVXText. The owner pointer is copied as well, so a
// copy meant for another owner needs its owner set afterwards.
void CQVXText::CopyFrom(const CQVXSymbol& other) {
  m_type = other.GetType();
  m_charCode = other.GetCharCode();
  m_x = static_cast<std::int16_t>(other.GetX());
  m_y = static_cast<std::int16_t>(other.GetY());
  m_width = static_cast<std::int16_t>(other.GetWidth());
  m_height = static_cast<std::int16_t>(other.GetHeight());
  m_pOwner = other.GetOwner();
  if (const auto* text = dynamic_cast<const CQVXText*>(&other)) {
    CopyAttributes(*text);
    m_nSelectState = text->GetSelectState();
  }
}

// Unlike CopyFrom, leaves type, owner and selection state alone.
void CQVXText::CopyGeometry(const CQVXSymbol& other) {
  m_x = static_cast<std::int16_t>(other.GetX());
  m_y = static_cast<std::int16_t>(other.GetY());
  m_width = static_cast<std::int16_t>(other.GetWidth());
  m_height = static_cast<std::int16_t>(other.GetHeight());
  if (const auto* text = dynamic_cast<const CQVXText*>(&other)) CopyAttributes(*text);
}

CRect CQVXText::GetRect(BOOL withAnchor) const { return GetSizeRect(withAnchor); }

void CQVXText::Draw(CDC* dc, int ox, int oy, float sx, float sy) {
  // A positive height asks for the cell height, as the text box dialog's sizes mean.
  CFont font;
  font.CreateFont(m_size, 0, 0, 0, m_bold ? FW_BOLD : FW_NORMAL, m_italic, m_underline, 0, DEFAULT_CHARSET,
                  OUT_STRING_PRECIS, CLIP_CHARACTER_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, m_face.c_str());
  // The old font goes back before the function ends, because font is a local object and must not
  // be destroyed while selected.
  CFont* oldFont = dc->SelectObject(&font);
  const COLORREF oldColor = dc->SetTextColor(m_color);

  // The position is scaled, the box size is not.
  const int left = ox + TruncToInt(static_cast<float>(m_x) * sx);
  // With oy 0, m_y 10 and sy -15 top is -150; the default height of -720 then puts the bottom at
  // -870.
  const int top = oy + TruncToInt(static_cast<float>(m_y) * sy);
  CRect box(left, top, left + m_width, top + m_height);

  dc->SetTextAlign(TA_LEFT | TA_TOP);
  UINT format = DT_WORDBREAK;
  bool known = true;
  switch (static_cast<TextAlign>(m_align)) {
    case TextAlign::Left: format |= DT_LEFT; break;
    case TextAlign::Right: format |= DT_RIGHT; break;
    case TextAlign::Centre: format |= DT_CENTER; break;
    default: known = false; break;  // only a damaged record has another value
  }
  if (known) {
    // DrawText gets a copy of the rectangle, so box is still the full text box when the tracker
    // below uses it.
    CRect r = box;
    dc->DrawText(m_text, &r, format);
  }

  dc->SelectObject(oldFont);
  dc->SetTextColor(oldColor);

  if (m_nSelectState == static_cast<int>(SelectState::Alone)) {
    m_nStyle = CRectTracker::solidLine | CRectTracker::resizeOutside;
    // The tracker works in device coordinates, so box is converted before it becomes m_rect; after
    // this line it no longer holds logical units.
    dc->LPtoDP(&box);
    m_rect = box;
    CRectTracker::Draw(dc);
  }
}

BOOL CQVXText::Load(CArchive& ar) {
  LoadHeader(ar);
  m_bold = ar.ReadU8();
  m_italic = ar.ReadU8();
  m_align = ar.ReadU8();
  m_underline = ar.ReadU8();
  m_face = ar.ReadString();
  m_size = ar.ReadI16();
  m_text = ar.ReadString();
  ar.ReadU16();  // reserved
  m_flags = ar.ReadU8();
  ar.ReadU8();  // reserved
  // The colour follows only when the flag is set. Reading it regardless would take four bytes of
  // whatever comes next; without it m_color keeps its earlier value, 0 in a new text.
  if (m_flags & kColorChosen) m_color = ar.ReadU32();
  return TRUE;
}

BOOL CQVXText::Save(CArchive& ar) const {
  SaveHeader(ar);
  ar.WriteU8(m_bold);
  ar.WriteU8(m_italic);
  ar.WriteU8(m_align);
  ar.WriteU8(m_underline);
  ar.WriteString(m_face);
  ar.WriteI16(m_size);
  ar.WriteString(m_text);
  ar.WriteU16(0);  // reserved
  ar.WriteU8(m_flags);
  ar.WriteU8(0);  // reserved
  if (m_flags & kColorChosen) ar.WriteU32(m_color);
  return TRUE;
}
