/*
 * Keeps a note's small mark as a character, a show state and a position relative to its owner, and
 * draws, moves and stores it. Character and state share one word, while x and y are separate
 * members; GetPackedWord joins them for Save, and Load splits them again. Strokes, Offset and
 * absolute placement all pass through the clamping SetPosition. A stroke finds its string through
 * the owner, so the owner must be set before SetMark.
 */
#include "model/finger.h"

#include <algorithm>

#include "model/note.h"
#include "platform/core/archive.h"
#include "platform/gdi/dc.h"

namespace {
constexpr int kStrokeRaise = 20;      // above the top string, in tenths of a spacing
constexpr int kTrackerWiden = 8;      // device pixels to each side
constexpr int kTrackerLengthen = 15;  // device pixels downwards

// Bit 0x400 is the sign: 1998 has it set and becomes 1998 - 2048 = -50, while 15 stays 15.
int SignExtend11(std::uint32_t v) {
  v &= 0x7FF;
  return (v & 0x400) ? static_cast<int>(v) - 0x800 : static_cast<int>(v);
}
}  // namespace

CQVXFinger::CQVXFinger() {
  m_x = kDefaultX;
  m_y = kDefaultY;
  m_width = 15;
  m_height = 15;
}

void CQVXFinger::SetMark(char mark) {
  // The cast to an unsigned byte keeps the sign of a negative char from spilling into the show
  // state bits.
  m_word = (m_word & ~0xFFu) | static_cast<std::uint8_t>(mark);
  const bool stroke = mark == '+' || mark == '-' || mark == 'd' || mark == 'u';
  const auto* note = dynamic_cast<const CNote2*>(m_pOwner);
  // A mark moved earlier keeps its place, as does one whose owner is not a note. On string 3 the
  // stroke gets y = -30 - 20 = -50.
  if (stroke && note && m_x == kDefaultX && m_y == kDefaultY)
    SetPosition(0, -10 * note->GetString() - kStrokeRaise);
}

unsigned char CQVXFinger::GetGlyph() const {
  const char c = GetMark();
  if (c == 'u' || c == '+') return kUpStrokeGlyph;
  if (c == 'd' || c == '-') return kDownStrokeGlyph;
  return static_cast<unsigned char>(c);
}

void CQVXFinger::SetState(int state) {
  m_word = (m_word & ~0x300u) | (static_cast<std::uint32_t>(state & 3) << 8);
}

void CQVXFinger::ClampPosition() {
  m_x = static_cast<std::int16_t>(std::clamp<int>(m_x, kMinPosition, kMaxPosition));
  m_y = static_cast<std::int16_t>(std::clamp<int>(m_y, kMinPosition, kMaxPosition));
}

void CQVXFinger::SetPosition(int x, int y) {
  // Without the clamp a position could change on saving: 1100 would read back as -948.
  m_x = static_cast<std::int16_t>(std::clamp(x, kMinPosition, kMaxPosition));
  m_y = static_cast<std::int16_t>(std::clamp(y, kMinPosition, kMaxPosition));
}

void CQVXFinger::SetPosition(int x, int y, BOOL absolute) {
  if (absolute) {
    const CPoint a = GetOwnerAnchor();
    x -= a.x;
    y -= a.y;
  }
  SetPosition(x, y);
}

void CQVXFinger::Offset(int dx, int dy) { SetPosition(m_x + dx, m_y + dy); }

void CQVXFinger::CopyFrom(const CQVXSymbol& other) {
  if (const auto* f = dynamic_cast<const CQVXFinger*>(&other)) {
    m_word = f->m_word;
    m_x = f->m_x;
    m_y = f->m_y;
  }
}

bool CQVXFinger::DeleteFromOwner() {
  SetState(0);
  return true;
}

CRect CQVXFinger::GetRect(BOOL withAnchor) const {
  CRect r(m_x - 9, m_y, m_x + 9, m_y + m_height);
  if (withAnchor) r.OffsetRect(GetOwnerAnchor());
  return r;
}

void CQVXFinger::Draw(CDC* dc, int ox, int oy, float sx, float) {
  if (!dc) return;
  const CPoint offset(TruncToInt(static_cast<double>(m_x) * sx), m_y * kTwipsPerUnitY);
  m_ptLastDrawn = offset;
  const CPoint at(ox + offset.x, oy + offset.y);
  const char glyph = static_cast<char>(GetGlyph());
  if (m_nSelectState != 0) {
    const COLORREF old = dc->SetTextColor(RGB(255, 0, 0));
    dc->TextOut(at.x, at.y, std::string_view(&glyph, 1));
    dc->SetTextColor(old);
    // The single point is converted to device pixels before the box grows, so the box keeps its
    // pixel size at every zoom.
    CRect box(at, at);
    dc->LPtoDP(&box);
    box.InflateRect(kTrackerWiden, 0);
    box.bottom += kTrackerLengthen;
    m_rect = box;
  } else {
    dc->TextOut(at.x, at.y, std::string_view(&glyph, 1));
  }
}

std::uint32_t CQVXFinger::GetPackedWord() const {
  return (m_word & 0x3FFu) | ((static_cast<std::uint32_t>(m_x) & 0x7FF) << 10) |
         ((static_cast<std::uint32_t>(m_y) & 0x7FF) << 21);
}

BOOL CQVXFinger::Load(CArchive& ar) {
  const std::uint32_t word = ar.ReadU32();
  // This byte must be consumed, or whatever follows would be read one byte early.
  ar.ReadU8();  // reserved
  m_word = word & 0x3FF;
  m_x = static_cast<std::int16_t>(SignExtend11(word >> 10));
  m_y = static_cast<std::int16_t>(SignExtend11(word >> 21));
  return TRUE;
}

BOOL CQVXFinger::Save(CArchive& ar) const {
  ar.WriteU32(GetPackedWord());
  ar.WriteU8(0);
  return TRUE;
}
