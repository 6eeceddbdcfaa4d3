/*
 * Holds one system of the score: its box, its bar count and its flags, with selection handles from
 * CRectTracker. Layout runs through DrawSystem, which takes the system's first bar and returns the
 * bar after its run. That call also sets m_y, which is not saved, so a loaded stave has its bounds
 * and hit tests in place only after a draw.
 */
#include "model/stave.h"

#include <algorithm>
#include <cstdlib>

#include "model/page.h"
#include "model/page_layout_host.h"
#include "platform/core/archive.h"
#include "platform/gdi/dc.h"

QVX_IMPLEMENT_DYNCREATE(CQVXStave)

CQVXStave::CQVXStave() {
  m_x = 0;
  m_y = 0;
  m_width = kDefaultWidth;
  m_height = kDefaultHeight;
}

// The result is capped at the song's end: from bar 8, with 4 bars to a system and 10 in the song,
// it returns 10. With no host, or with f at or past the end, it returns f and draws nothing,
// though m_firstBar has already been set.
int CQVXStave::DrawSystem(CDC* dc, int x0, int y, int f) {
  m_firstBar = f;
  const int barCount = m_pHost ? m_pHost->GetSongBarCount() : 0;
  if (f >= barCount) return f;
  m_y = static_cast<std::int16_t>(y);
  dc->SetTextAlign(TA_CENTER | TA_TOP);
  dc->SetBkMode(TRANSPARENT);

  // The tracks' headers and bars are drawn here once the tracks can draw themselves; the
  // run of bars the system covers does not depend on them.
  const int reached = static_cast<int>(std::min<long long>(static_cast<long long>(f) + m_barCount, barCount));

  if (m_nSelectState != 0) {
    const int left = x0 + m_x;
    CRect box(left, y, left + m_width, y + m_height);
    dc->LPtoDP(&box);
    m_rect = box;
    m_nStyle = CRectTracker::resizeOutside | CRectTracker::dottedLine;
    CRectTracker::Draw(dc);
  }
  return reached;
}

// The threshold is a constant, not the present size, and a part at or below it is ignored. The
// height is stored negative whichever sign comes in.
void CQVXStave::SetSizeIfLarger(int cx, int cy) {
  if (cx > kMinSizeChange) m_width = static_cast<std::int16_t>(cx);
  if (std::abs(cy) > kMinSizeChange) m_height = static_cast<std::int16_t>(-std::abs(cy));
}

void CQVXStave::SetFromRect(const CRect& r) {
  m_x = static_cast<std::int16_t>(r.left);
  m_width = static_cast<std::int16_t>(r.Width());
  m_height = static_cast<std::int16_t>(r.Height());
}

void CQVXStave::SetBarCount(int n) {
  if (m_pHost) m_pHost->SetModifiedFlag();
  // Clamped before the cast because the count is one byte: 300 becomes 255, where a bare cast
  // would give 44.
  m_barCount = static_cast<std::uint8_t>(std::clamp(n, 0, 255));
}

void CQVXStave::SetOwner(CObject* owner) { m_pPage = dynamic_cast<CQVXPage*>(owner); }

void CQVXStave::CopyFrom(const CQVXStave& s) {
  m_barCount = s.m_barCount;
  m_firstBar = s.m_firstBar;
  m_pDocument = s.m_pDocument;
  m_pHost = s.m_pHost;
  m_pPage = s.m_pPage;
  m_flags = s.m_flags;
  m_height = s.m_height;
  m_x = s.m_x;
  m_trackOffsets = s.m_trackOffsets;
  m_y = s.m_y;
  m_width = s.m_width;
}

CRect CQVXStave::GetBoundsRect(BOOL offsetToPage) const {
  CRect r(m_x, m_y, m_x + m_width, m_y + m_height);
  if (offsetToPage && m_pHost) r.OffsetRect(m_pHost->GetPrintMargins().left, 0);
  return r;
}

int CQVXStave::HitTestArea(CPoint p) const {
  const int t = m_y + (m_trackOffsets.empty() ? 0 : m_trackOffsets[0]);
  if (m_x < p.x && p.x < m_x + kHeaderWidth && t < p.y && p.y < t + kHeaderHeight) return 1;
  CRect r = GetBoundsRect(FALSE);
  // Stored heights can be negative, and PtInRect finds no point in such a rectangle.
  r.NormalizeRect();
  return r.PtInRect(p) ? 2 : 0;
}

bool CQVXStave::IsFirstOnPage() const { return m_pPage && m_pPage->IsFirstStave(this); }

UINT CQVXStave::GetHandleMask() const { return IsFirstOnPage() ? kAllHandles : kLowerHandles; }

// On a stave that is not first on its page, a moved top puts both vertical edges back; dragging
// the bottom edge alone still resizes it.
void CQVXStave::OnChangedRect(const CRect& oldRect) {
  if (m_rect.top != oldRect.top && !IsFirstOnPage()) {
    m_rect.top = oldRect.top;
    m_rect.bottom = oldRect.bottom;
  }
}

// Reads the whole 11-byte record into locals first, so a rejected one leaves the stave as it was.
BOOL CQVXStave::Load(CArchive& ar) {
  const std::int16_t x = ar.ReadI16();
  const std::int16_t width = ar.ReadI16();
  const std::int16_t height = ar.ReadI16();
  const std::uint8_t barCount = ar.ReadU8();
  const std::uint8_t flags = ar.ReadU8();
  ar.ReadU8();  // reserved
  ar.ReadU16();
  // A system of no bars never moves the layout on to the next bar.
  if (barCount == 0) ar.ThrowBadData("stave without bars");
  m_x = x;
  m_width = width;
  m_height = height;
  m_barCount = barCount;
  m_flags = flags;
  return TRUE;
}

BOOL CQVXStave::Save(CArchive& ar) const {
  ar.WriteI16(m_x);
  ar.WriteI16(m_width);
  ar.WriteI16(m_height);
  ar.WriteU8(m_barCount);
  ar.WriteU8(m_flags);
  ar.WriteU8(0);  // reserved
  ar.WriteU16(0);
  return TRUE;
}

std::vector<std::unique_ptr<CQVXStave>> CQVXStave::ReadList(CArchive& ar) {
  const std::int32_t n = ar.ReadI32();
  // Must come before the cast to unsigned, which would turn -1 into a huge count.
  if (n < 0) ar.ThrowBadData("negative stave count");
  ar.CheckCount(static_cast<std::uint64_t>(n), kRecordSize);
  std::vector<std::unique_ptr<CQVXStave>> staves;
  staves.reserve(static_cast<std::size_t>(n));
  for (std::int32_t i = 0; i < n; ++i) {
    auto s = std::make_unique<CQVXStave>();
    s->Load(ar);
    staves.push_back(std::move(s));
  }
  return staves;
}

void CQVXStave::WriteList(CArchive& ar, const std::vector<std::unique_ptr<CQVXStave>>& staves) {
  ar.WriteI32(static_cast<std::int32_t>(staves.size()));
  for (const auto& s : staves) s->Save(ar);
}
