/*
 * Draws, edits and stores a small fret number beside a note, with an optional stem glyph. The
 * number is kept as an offset from the owner note's fret, so it follows when that fret changes,
 * and nothing is drawn unless the owner is a note. Editing is handed to one hook shared by all
 * grace notes; with no hook set, placing or editing one changes nothing.
 */
#include "model/grace.h"

#include "model/note.h"
#include "platform/core/archive.h"
#include "platform/core/bytestring.h"
#include "platform/gdi/dc.h"

namespace {
constexpr BYTE kOutStringPrecis = 1;
constexpr BYTE kClipCharacterPrecis = 1;
constexpr int kTextFontScale = 11;   // font heights are multiples of the vertical scale
constexpr int kStemFontScale = 30;
constexpr int kStemShift = 30;       // twips, not scaled
constexpr int kStemDownDrop = 60;    // twips, not scaled
constexpr int kSelectionBox = 120;
constexpr int kSelectionMargin = 4;  // device pixels

CQVXGrace::EditHook gEditHook = nullptr;

void CreateGraceFont(CFont& font, int height, const char* face) {
  font.CreateFont(height, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, kOutStringPrecis,
                  kClipCharacterPrecis, DEFAULT_QUALITY, DEFAULT_PITCH, face);
}
}  // namespace

CQVXGrace::CQVXGrace() : CQVXSymbol(static_cast<std::uint8_t>(SymbolType::Grace)) {
  m_x = -25;
  m_y = 2;
  m_width = 15;
  m_height = 15;
}

CQVXGrace::EditHook CQVXGrace::SetEditHook(EditHook hook) {
  EditHook old = gEditHook;
  gEditHook = hook;
  return old;
}

// A note on fret 5 with offset -2 shows 3; without a note as owner the result is the bare offset.
int CQVXGrace::GetFret() const {
  const auto* note = dynamic_cast<const CNote2*>(m_pOwner);
  return (note ? note->GetFret() : 0) + m_fretOffset;
}

void CQVXGrace::OnPlaced() { EditProperties(0, 0, nullptr); }

int CQVXGrace::EditProperties(int, int, CWnd* parent) {
  if (!gEditHook) return 0;
  // The hook works on a copy, so a zero result leaves this object untouched. On success just the
  // fret offset and stem come back; a position changed in the copy is dropped.
  CQVXGrace copy;
  copy.CopyFrom(*this);
  if (gEditHook(copy, parent) != 0) {
    m_fretOffset = copy.m_fretOffset;
    m_stem = copy.m_stem;
  }
  return 0;
}

CRect CQVXGrace::GetRect(BOOL withAnchor) const {
  if (m_placementMode == 1) return GetSizeRect(withAnchor);
  // Integer halving makes the default width of 15 reach 7 to each side: x from -32 to -18.
  CRect r(m_x - m_width / 2, m_y, m_x + m_width / 2, m_y + m_height);
  if (withAnchor) r.OffsetRect(GetOwnerAnchor());
  return r;
}

void CQVXGrace::CopyFrom(const CQVXSymbol& other) {
  CQVXSymbol::CopyFrom(other);
  if (const auto* g = dynamic_cast<const CQVXGrace*>(&other)) {
    m_fretOffset = g->m_fretOffset;
    m_stem = g->m_stem;
  }
}

void CQVXGrace::Draw(CDC* dc, int ox, int oy, float sx, float sy) {
  // The number needs the note's fret; a grace note read into another owner stays unseen.
  if (!dc || !dynamic_cast<const CNote2*>(m_pOwner)) return;
  // The matching RestoreDC undoes the red text, the alignment and both font selections while the
  // local fonts still exist, so neither is destroyed while selected.
  const int saved = dc->SaveDC();
  CFont textFont;
  CreateGraceFont(textFont, TruncToInt(static_cast<double>(kTextFontScale) * sy), "Times New Roman");
  const CPoint at(ox + TruncToInt(static_cast<double>(m_x) * sx), oy + TruncToInt(static_cast<double>(m_y) * sy));
  m_ptLastDrawn = at;
  if (m_nSelectState != 0) {
    dc->SetTextColor(RGB(255, 0, 0));
    m_nStyle = 0;
    CRect box(at.x, at.y, at.x + kSelectionBox, at.y - kSelectionBox);
    dc->LPtoDP(&box);
    box.InflateRect(kSelectionMargin, kSelectionMargin);
    m_rect = box;
    CRectTracker::Draw(dc);
  }
  dc->SelectObject(&textFont);
  dc->TextOut(at.x, at.y, CString::Formatted("%d", GetFret()));

  CFont stemFont;
  if (m_stem != kNoStem) {
    CreateGraceFont(stemFont, TruncToInt(static_cast<double>(kStemFontScale) * sy), kMusicFontFace);
    dc->SelectObject(&stemFont);
    char glyph;
    CPoint p;
    // Any stem value other than kNoStem and kStemUp is drawn as a down stem.
    if (m_stem == kStemUp) {
      dc->SetTextAlign(TA_BASELINE);
      glyph = static_cast<char>(kStemUpGlyph);
      p = CPoint(at.x - kStemShift, at.y - kStemShift);
    } else {
      dc->SetTextAlign(TA_LEFT | TA_TOP);
      glyph = static_cast<char>(kStemDownGlyph);
      // With m_y 2 and sy -15 this is oy - 210 + 60 = oy - 150.
      p = CPoint(at.x - kStemShift, oy + TruncToInt(static_cast<double>(m_y + 12) * sy) + kStemDownDrop);
    }
    dc->TextOut(p.x, p.y, std::string_view(&glyph, 1));
  }
  dc->RestoreDC(saved);
}

// Save writes the type byte first but Load starts at x, so the caller must already have read the
// type. Members are set after the last read, so a read that throws leaves them unchanged.
BOOL CQVXGrace::Load(CArchive& ar) {
  const std::int16_t x = ar.ReadI16();
  const std::int16_t y = ar.ReadI16();
  const std::int8_t offset = ar.ReadI8();
  const std::uint8_t stem = ar.ReadU8();
  ar.ReadU8();  // reserved
  m_x = x;
  m_y = y;
  m_fretOffset = offset;
  m_stem = stem;
  return TRUE;
}

BOOL CQVXGrace::Save(CArchive& ar) const {
  ar.WriteU8(m_type);
  ar.WriteI16(m_x);
  ar.WriteI16(m_y);
  ar.WriteI8(m_fretOffset);
  ar.WriteU8(m_stem);
  ar.WriteU8(0);
  return TRUE;
}
