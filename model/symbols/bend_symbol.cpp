/*
 * Draws and stores a bend mark: Bezier curves with arrowheads in a scaled box, plus the bend
 * amount. SetCharCode turns an amount into a char code and sometimes a text, and Draw decides from
 * that code which of the two to show. Editing goes through one hook shared by all bend symbols.
 */
#include "model/symbols/bend_symbol.h"

#include <cstdint>

#include "model/note.h"
#include "model/symbols/symbol_fonts.h"
#include "platform/core/archive.h"
#include "platform/gdi/dc.h"

QVX_IMPLEMENT_DYNCREATE(CQVXBendSymbol)

namespace {
constexpr int kArrowHalfWidth = 5;  // in symbol units, scaled
constexpr int kArrowLength = 4;
constexpr LONG kAmountOrientation = 20;

CQVXBendSymbol::EditHook gEditHook = nullptr;

int Part(double share, int length) { return TruncToInt(share * length); }
}  // namespace

CQVXBendSymbol::CQVXBendSymbol() : CQVXSymbol(static_cast<std::uint8_t>(SymbolType::Bend)) {
  m_x = 10;
  m_y = -15;
  m_width = 20;
  m_height = 20;
}

// Returns the previous hook so that a caller can put it back; with null installed, EditProperties
// does nothing.
CQVXBendSymbol::EditHook CQVXBendSymbol::SetEditHook(EditHook hook) {
  EditHook old = gEditHook;
  gEditHook = hook;
  return old;
}

// Not a plain setter: feeding a stored code back can change it. Amount 4 stores code 1 with the
// text FULL, but passing 1 gives glyph 188 and clears the text. Zero takes the default case and
// stores 0, for which Draw shows no amount.
void CQVXBendSymbol::SetCharCode(std::uint8_t amount) {
  m_text.Empty();
  switch (amount) {
    case kQuarter: m_charCode = kQuarterGlyph; break;
    case kHalf: m_charCode = kHalfGlyph; break;
    case kThreeQuarter: m_charCode = kThreeQuarterGlyph; break;
    case kFull:
      m_charCode = kTextCode;
      m_text = CString("FULL");
      break;
    case kFullAndHalf: {
      m_charCode = kTextCode;
      // The array has no terminating zero, so its length is passed with it.
      const char text[] = {'1', static_cast<char>(kHalfGlyph)};
      m_text = CString(std::string_view(text, sizeof text));
      break;
    }
    case kTwo: m_charCode = kTwoGlyph; break;
    default: m_charCode = amount; break;
  }
}

void CQVXBendSymbol::SetSize(CSize size) {
  if (size.cx != 0) m_width = static_cast<std::int16_t>(size.cx);
  if (size.cy != 0) m_height = static_cast<std::int16_t>(size.cy);
}

CRect CQVXBendSymbol::GetRect(BOOL withAnchor) const {
  CRect r(m_x, m_y, m_x + m_width, m_y + m_height);
  if (withAnchor) r.OffsetRect(GetOwnerAnchor());
  return r;
}

int CQVXBendSymbol::EditProperties(int, int, CWnd*) {
  if (auto* note = dynamic_cast<CNote2*>(m_pOwner); note && gEditHook) gEditHook(*note);
  return 0;
}

// Serves both copy methods; a source that is not a bend leaves these fields as they are.
void CQVXBendSymbol::CopyOwnFields(const CQVXSymbol& other) {
  if (const auto* bend = dynamic_cast<const CQVXBendSymbol*>(&other)) {
    m_releasePoint = bend->m_releasePoint;
    m_kind = bend->m_kind;
    m_text = bend->m_text;
  }
}

void CQVXBendSymbol::CopyFrom(const CQVXSymbol& other) {
  CQVXSymbol::CopyFrom(other);
  CopyOwnFields(other);
}

void CQVXBendSymbol::CopyGeometry(const CQVXSymbol& other) {
  CQVXSymbol::CopyGeometry(other);
  CopyOwnFields(other);
}

void CQVXBendSymbol::Draw(CDC* dc, int ox, int oy, float sx, float sy) {
  const int W = TruncToInt(static_cast<float>(m_width) * sx);
  const int H = TruncToInt(static_cast<float>(m_height) * sy);
  const int L = ox + TruncToInt(static_cast<float>(m_x) * sx);
  const int T = oy + TruncToInt(static_cast<float>(m_y) * sy);
  const int R = L + W;
  const int B = T + H;
  const int arrowX = TruncToInt(static_cast<float>(kArrowHalfWidth) * sx);
  const int arrowY = TruncToInt(static_cast<float>(kArrowLength) * sy);

  // The arrowhead at the top of a bend points up, the one at its foot down.
  auto arrowUp = [&](CPoint tip) {
    dc->MoveTo(tip);
    dc->LineTo(tip.x - arrowX, tip.y + arrowY);
    dc->MoveTo(tip);
    dc->LineTo(tip.x + arrowX, tip.y + arrowY);
  };
  auto arrowDown = [&](CPoint tip) {
    dc->MoveTo(tip);
    dc->LineTo(tip.x - arrowX, tip.y - arrowY);
    dc->MoveTo(tip);
    dc->LineTo(tip.x + arrowX, tip.y - arrowY);
  };
  auto curve = [&](CPoint a, CPoint b, CPoint c, CPoint d) {
    const CPoint pts[4] = {a, b, c, d};
    dc->PolyBezier(pts, 4);
  };

  CPoint amountAt(L, T);  // a kind the program does not know shows its amount at the corner
  switch (static_cast<BendKind>(m_kind)) {
    case BendKind::Up:
      // With the default 20 by 20 box, scale 1 and origin 0, L is 10, T -15, R 30 and B 5, so the
      // curve runs from (10, 5) by way of (28, 5) and (30, 0) to (30, -15).
      curve({L, B}, {L + Part(0.9, W), B}, {R, T + Part(0.75, H)}, {R, T});
      arrowUp({R, T});
      amountAt = CPoint(R, T);
      break;
    case BendKind::UpDown: {
      // K is the distance from the left edge to the peak: release point 50 on a width of 40 gives
      // 20. The 64-bit product cannot overflow before the division.
      const int K = static_cast<int>(static_cast<std::int64_t>(m_releasePoint) * W / 100);
      curve({L, B}, {L + Part(0.9, K), B}, {L + K, T + Part(0.75, H)}, {L + K, T});
      curve({L + K, T}, {R, T}, {R, T + Part(0.25, H)}, {R, B});
      arrowDown({R, B});
      amountAt = CPoint(L + K, T);
      break;
    }
    // Return and Down both start at the top left, so amountAt keeps its corner value.
    case BendKind::Return:
      curve({L, T}, {L + Part(0.75, W), T}, {R, T + Part(0.25, H)}, {R, B});
      arrowDown({R, B});
      break;
    case BendKind::Down:
      curve({L, T}, {L + Part(0.75, W), T}, {R, T + Part(0.25, H)}, {R, B});
      // The stroke's foot is a quarter of the stored height, not of the drawn one.
      dc->MoveTo(L, B - Part(0.25, m_height));
      dc->LineTo(L, T);
      arrowDown({R, B});
      break;
  }
  if (m_charCode == 0) return;

  // The saved state brings the caller's font back even when it had none selected.
  const int saved = dc->SaveDC();
  dc->SetTextAlign(TA_CENTER | TA_BOTTOM);
  // Codes 1 to 32 draw m_text; a higher code is itself the character drawn.
  const bool glyph = m_charCode > kLastTextCode;
  CFont font;
  font.CreateFont(TruncToInt(static_cast<float>(glyph ? kGlyphFontScale : kTextFontScale) * sy), 0, 0,
                  kAmountOrientation, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, OUT_STRING_PRECIS,
                  CLIP_CHARACTER_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, kMusicFontFace);
  dc->SelectObject(&font);
  if (glyph) {
    const char c = static_cast<char>(m_charCode);
    dc->TextOut(amountAt.x, amountAt.y, std::string_view(&c, 1));
  } else {
    dc->TextOut(amountAt.x, amountAt.y, m_text);
  }
  // Must run while the local font still exists, so that the font is no longer selected when its
  // destructor runs.
  dc->RestoreDC(saved);
  dc->SetTextAlign(TA_CENTER | TA_TOP);

  if (m_nSelectState != 0) {
    m_nStyle = CRectTracker::resizeOutside;
    CRect box(L, T, R, B);
    // The tracker's rectangle is in device units, unlike the logical box drawn above.
    dc->LPtoDP(&box);
    m_rect = box;
    CRectTracker::Draw(dc);
  }
}

BOOL CQVXBendSymbol::Load(CArchive& ar) {
  LoadHeader(ar);
  m_kind = ar.ReadU8();
  m_releasePoint = ar.ReadU8();
  m_text = ar.ReadString();
  // The reserved byte has to be consumed, or whatever follows would be read one byte early.
  ar.ReadU8();  // reserved
  return TRUE;
}

BOOL CQVXBendSymbol::Save(CArchive& ar) const {
  SaveHeader(ar);
  ar.WriteU8(m_kind);
  ar.WriteU8(m_releasePoint);
  ar.WriteString(m_text);
  ar.WriteU8(0);  // reserved
  return TRUE;
}
