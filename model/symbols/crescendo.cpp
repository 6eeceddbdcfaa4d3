/*
 * Draws a wedge of two lines in a scaled box, with m_side choosing the edge where they meet. Draw
 * works out the corner, width, half height and height, draws both lines as one path and sets the
 * tracker frame when selected. The two copy methods take the box or the symbol's data from any
 * symbol, but the side just from another hairpin. The side byte follows the header in the record.
 */
#include "model/symbols/crescendo.h"

#include <algorithm>
#include <limits>

#include "platform/core/archive.h"
#include "platform/gdi/dc.h"

QVX_IMPLEMENT_DYNCREATE(CQVXCrescendo)

namespace {
// Limits the value before narrowing, so that 40000 becomes 32767 instead of wrapping to a negative
// size.
std::int16_t ClampToI16(int v) {
  return static_cast<std::int16_t>(std::clamp<int>(v, std::numeric_limits<std::int16_t>::min(),
                                                   std::numeric_limits<std::int16_t>::max()));
}
}  // namespace

CQVXCrescendo::CQVXCrescendo() : CQVXSymbol(static_cast<std::uint8_t>(SymbolType::Crescendo)) {
  m_x = 0;
  m_y = -10;
  m_width = 180;
  m_height = 10;
}

void CQVXCrescendo::SetDirection(std::string_view direction) {
  m_side = direction == "left" ? kPointLeft : kPointRight;
}

void CQVXCrescendo::SetSize(CSize size) {
  m_width = ClampToI16(size.cx);
  m_height = ClampToI16(size.cy);
}

// Copies the box field by field from whatever symbol is given; a source that is no hairpin leaves
// the side unchanged.
void CQVXCrescendo::CopyGeometry(const CQVXSymbol& other) {
  m_width = static_cast<std::int16_t>(other.GetWidth());
  m_height = static_cast<std::int16_t>(other.GetHeight());
  m_x = static_cast<std::int16_t>(other.GetX());
  m_y = static_cast<std::int16_t>(other.GetY());
  if (const auto* hairpin = dynamic_cast<const CQVXCrescendo*>(&other)) m_side = hairpin->m_side;
}

// A copy keeps its side, so a copied decrescendo stays one.
void CQVXCrescendo::CopyFrom(const CQVXSymbol& other) {
  CQVXSymbol::CopyFrom(other);
  m_charCode = other.GetCharCode();
  if (const auto* hairpin = dynamic_cast<const CQVXCrescendo*>(&other)) m_side = hairpin->m_side;
}

void CQVXCrescendo::Draw(CDC* dc, int ox, int oy, float sx, float sy) {
  const int X = ox + TruncToInt(static_cast<float>(m_x) * sx);
  const int Y = oy + TruncToInt(static_cast<float>(m_y) * sy);
  const int W = TruncToInt(static_cast<float>(m_width) * sx);
  // Halves the scaled height before truncation. A height of 10 at scale 0.5 gives 2 for the point
  // and 5 for the far line end.
  const int M = TruncToInt(static_cast<float>(m_height) * sy / 2.0f);
  const int H = TruncToInt(static_cast<float>(m_height) * sy);
  if (m_side == kPointLeft) {
    // The path runs from one open end to the point and on to the other open end; each LineTo
    // starts where the last one stopped.
    dc->MoveTo(X + W, Y);
    dc->LineTo(X, Y + M);
    dc->LineTo(X + W, Y + H);
  } else {
    dc->MoveTo(X, Y);
    dc->LineTo(X + W, Y + M);
    dc->LineTo(X, Y + H);
  }
  if (m_nSelectState != 0) {
    m_nStyle = CRectTracker::solidLine | CRectTracker::resizeOutside;
    CRect box(X, Y, X + W, Y + H);
    dc->LPtoDP(&box);
    // A negative scale, size or axis direction can swap the edges; the frame needs left below
    // right and top below bottom.
    box.NormalizeRect();
    m_rect = box;
    CRectTracker::Draw(dc);
  }
}

BOOL CQVXCrescendo::Load(CArchive& ar) {
  LoadHeader(ar);
  // The byte is kept as read, so a value above 1 draws with the point on the right and is saved
  // unchanged.
  m_side = ar.ReadU8();
  ar.ReadU8();  // reserved
  return TRUE;
}

BOOL CQVXCrescendo::Save(CArchive& ar) const {
  SaveHeader(ar);
  ar.WriteU8(m_side);
  ar.WriteU8(0);  // reserved
  return TRUE;
}
