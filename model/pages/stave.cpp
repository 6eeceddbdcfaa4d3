/*
 * Draws one system, a run of bars repeated for the song's tracks one below the other, and handles
 * its frame, hit testing, resizing and record. DrawSystem takes the first bar from the page and
 * returns the bar where the next system starts. On the way it stores the first bar, the vertical
 * position and the bar scale; GetBoundsRect and HitTestArea then use that position, so they
 * describe the last drawing. Heights are negative because y grows upwards.
 */
#include "model/pages/stave.h"

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <string>

#include "model/bar_info.h"
#include "model/pages/page.h"
#include "model/pages/page_layout_host.h"
#include "model/tab_track.h"
#include "model/theory/key_signature.h"
#include "model/track_base.h"
#include "platform/core/archive.h"
#include "platform/gdi/dc.h"

QVX_IMPLEMENT_DYNCREATE(CQVXStave)

CQVXStave::CQVXStave() {
  m_x = 0;
  m_y = 0;
  m_width = kDefaultWidth;
  m_height = kDefaultHeight;
}

namespace {
constexpr int kMusicHeight = 980;
constexpr int kTabLetterHeight = 275;
constexpr int kBarNumberHeight = 200;  // a cell height
constexpr unsigned char kClefGlyph = 178;
constexpr int kNotationSpace = 120;
constexpr int kStringSpace = 150;
constexpr int kClefIndent = 10;
constexpr int kBarNumberDrop = 1080;
constexpr const char* kTextFace = "Times New Roman";

void Line(CDC* dc, int x1, int y1, int x2, int y2) {
  dc->MoveTo(x1, y1);
  dc->LineTo(x2, y2);
}

// GDI takes a negative height as character height and a positive one as cell height; the tab
// letters use the first, the bar number the second.
void MakeTextFont(CFont& font, LONG height) {
  LOGFONT lf;
  lf.SetFaceName(kTextFace);
  lf.lfHeight = height;
  lf.lfWeight = FW_NORMAL;
  font.CreateFontIndirect(&lf);
}

// A track that is not a CTabTrack gives 0, so its string lines start right at the tab offset.
int FretTextHalfHeight(const CTrackBase& track) {
  const auto* tab = dynamic_cast<const CTabTrack*>(&track);
  return tab ? tab->GetFretTextHalfHeight() : 0;
}
}  // namespace

// Finds the factor that makes the stretchable part of the bars fill the stave. With a width of
// 10000, bars adding up to 4800 of which 400 is time signatures, and 800 for header and key, it is
// (10000 - 400 - 800) / 4400 = 2.
float CQVXStave::ComputeBarScale(int first, int keyWidth) const {
  long long widths = 0, fixed = 0;
  const int last = std::min<long long>(static_cast<long long>(first) + m_barCount, BarCount());
  for (int i = first; i < last; ++i) {
    const CBarInfo2* b = m_pHost->GetSongBarAt(i);
    if (!b) continue;
    widths += b->GetWidth();
    // The part of a bar that keeps its width when the bar is stretched.
    fixed += b->GetTimeSignatureWidth();
  }
  const long long stretchable = widths - fixed;
  // Keeps the division below from a zero or negative divisor, as when there are no bars to
  // measure.
  if (stretchable <= 0) return 1.0f;
  return static_cast<float>(static_cast<double>(m_width - fixed - keyWidth - kHeaderWidth) /
                            static_cast<double>(stretchable));
}

int CQVXStave::BarCount() const { return m_pHost ? m_pHost->GetSongBarCount() : 0; }

// A first bar outside the song draws nothing and comes back unchanged, so the staves after it draw
// nothing either.
int CQVXStave::DrawSystem(CDC* dc, int x0, int y, int f) {
  m_firstBar = f;
  const int barCount = BarCount();
  if (f < 0 || f >= barCount) return f;
  m_y = static_cast<std::int16_t>(y);
  dc->SetTextAlign(TA_CENTER | TA_TOP);
  dc->SetBkMode(TRANSPARENT);

  const int end = static_cast<int>(std::min<long long>(static_cast<long long>(f) + m_barCount, barCount));
  // Changes only when a track's bars are done, so after an exception the caller gets the bar
  // reached by the last finished track, or f if there was none.
  int reached = f;
  try {
    const int trackCount = m_pHost->GetSongTrackCount();
    const CKeySignature* key = nullptr;
    if (const CBarInfo2* first = m_pHost->GetSongBarAt(f)) key = first->GetKeySignature();
    // One header width and one stretch for the whole system, so bar lines align across
    // tracks whichever staves each shows.
    int keyW = 0;
    for (int t = 0; t < trackCount; ++t) {
      const CTrackBase* track = m_pHost->GetSongTrackAt(t);
      if (track && track->GetNotationStaff().IsLaidOut() && key) keyW = std::max(keyW, key->GetWidth());
    }
    m_barScale = ComputeBarScale(f, keyW);
    const int xs = x0 + m_x;
    const int xHead = xs + keyW + kHeaderWidth;

    int h = 0;
    for (int t = 0; t < trackCount; ++t) {
      CTrackBase* track = m_pHost->GetSongTrackAt(t);
      if (!track) continue;
      // Both staves start from the track's top, and each then moves by its own offset.
      int yN = y + h, yT = y + h;
      const CStaffWord notation = track->GetNotationStaff();
      const CStaffWord tab = track->GetTabStaff();
      const bool showNotation = notation.IsLaidOut();
      const bool showTab = tab.IsLaidOut();

      if (showNotation) {
        LOGFONT lf = GetMusicLogFont();
        lf.lfHeight = -kMusicHeight;
        lf.lfWeight = FW_NORMAL;
        CFont music;
        music.CreateFontIndirect(&lf);
        CFont* old = dc->SelectObject(&music);
        yN += notation.GetOffset();
        if (key) key->Draw(dc, xs + kHeaderWidth, yN);
        for (int k = 0; k < 5; ++k) Line(dc, xs, yN - kNotationSpace * k, xHead, yN - kNotationSpace * k);
        dc->SetTextAlign(TA_LEFT | TA_BASELINE);
        dc->TextOut(xs + kClefIndent, yN - 4 * kNotationSpace, std::string(1, static_cast<char>(kClefGlyph)));
        if (old) dc->SelectObject(old);
      }
      if (showTab) {
        CFont letters;
        MakeTextFont(letters, -kTabLetterHeight);
        CFont* old = dc->SelectObject(&letters);
        yT += tab.GetOffset();
        // Moves the strings by half the height of the fret text. The six lines then run from top
        // down to top - 750.
        const int top = yT - FretTextHalfHeight(*track);
        for (int k = 0; k < 6; ++k) Line(dc, xs, top - kStringSpace * k, xHead, top - kStringSpace * k);
        Line(dc, xs, top, xs, top - 5 * kStringSpace);
        dc->SetTextAlign(TA_CENTER | TA_BASELINE);
        dc->TextOut(xs + kHeaderWidth / 2, top - 225, "T");
        dc->TextOut(xs + kHeaderWidth / 2, top - 475, "A");
        dc->TextOut(xs + kHeaderWidth / 2, top - 725, "B");
        if (old) dc->SelectObject(old);
      }

      CFont numberFont;
      MakeTextFont(numberFont, kBarNumberHeight);
      CFont* old = dc->SelectObject(&numberFont);
      // Bars count from 0 in the code but from 1 on paper, so f = 0 prints 1.
      dc->TextOut(xs + kHeaderWidth / 2, yT - kBarNumberDrop, std::to_string(f + 1));

      int xb = xHead;
      int i = f;
      for (; i < end; ++i) {
        const CBarInfo2* b = m_pHost->GetSongBarAt(i);
        if (!b) break;
        // Off for the system's first bar, since the header has already drawn its key.
        const BOOL keyChange = i != f ? TRUE : FALSE;
        if (showNotation) track->DrawNotationBar(i, dc, xb, yN, 0, m_barScale, keyChange);
        if (showTab) track->DrawTabBar(i, dc, xb, yT, FALSE, m_barScale, keyChange && showNotation ? TRUE : FALSE);
        // Advances by the bar's width at the shared scale whichever staves are shown, which keeps
        // the bar lines of all tracks in one column.
        xb += b->GetScaledWidth(m_barScale);
      }
      reached = i;
      if (old) dc->SelectObject(old);
      h += track->GetHeight();
    }
    // Without tracks the system still covers its bars, so the next one follows on.
    if (trackCount == 0) reached = end;
  } catch (const std::exception&) {
    return reached;
  }

  if (m_nSelectState != 0) {
    const int left = x0 + m_x;
    CRect box(left, y, left + m_width, y + m_height);
    // CRectTracker works in device units, so the frame is converted from page units before it goes
    // into m_rect.
    dc->LPtoDP(&box);
    m_rect = box;
    m_nStyle = CRectTracker::resizeOutside | CRectTracker::dottedLine;
    CRectTracker::Draw(dc);
  }
  return reached;
}

// Prefers the notation staff of the first track and falls back on its tab staff; 0 without a host
// or track.
int CQVXStave::GetFirstTrackOffset() const {
  const CTrackBase* track = m_pHost && m_pHost->GetSongTrackCount() > 0 ? m_pHost->GetSongTrackAt(0) : nullptr;
  if (!track) return 0;
  const CStaffWord notation = track->GetNotationStaff();
  return notation.IsLaidOut() ? notation.GetOffset() : track->GetTabStaff().GetOffset();
}

// Each size is compared with kMinSizeChange, not with the present size, so it can also shrink the
// stave. Passing 0 leaves that dimension alone, and heights of 2000 and -2000 both store -2000.
void CQVXStave::SetSizeIfLarger(int cx, int cy) {
  if (cx > kMinSizeChange) m_width = static_cast<std::int16_t>(cx);
  if (std::abs(cy) > kMinSizeChange) m_height = static_cast<std::int16_t>(-std::abs(cy));
}

// The top is not taken over, because DrawSystem sets the vertical position from the page.
void CQVXStave::SetFromRect(const CRect& r) {
  m_x = static_cast<std::int16_t>(r.left);
  m_width = static_cast<std::int16_t>(r.Width());
  m_height = static_cast<std::int16_t>(r.Height());
}

void CQVXStave::SetBarCount(int n) {
  if (m_pHost) m_pHost->MarkSongModified();
  // A count of 300 is stored as 255; the layout reads the stored value back and puts the other 45
  // bars on the following staves.
  m_barCount = static_cast<std::uint8_t>(std::clamp(n, 0, 255));
}

// An owner that is not a page leaves the pointer null, and the stave then does not count as first
// on a page.
void CQVXStave::SetOwner(CObject* owner) { m_pPage = dynamic_cast<CQVXPage*>(owner); }

// Selection and bar scale are not copied; DrawSystem works the scale out afresh.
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

// Without the offset, x is measured from the left margin. The bottom lies numerically below the
// top, so callers normalize the rectangle before testing points.
CRect CQVXStave::GetBoundsRect(BOOL offsetToPage) const {
  CRect r(m_x, m_y, m_x + m_width, m_y + m_height);
  if (offsetToPage && m_pHost) r.OffsetRect(m_pHost->GetPrintMargins().left, 0);
  return r;
}

// Returns 1 for the header area, 2 for the rest of the stave and 0 for a miss. The header is
// tested first because the stave's box would otherwise claim its points. The point's x is measured
// from the left margin.
int CQVXStave::HitTestArea(CPoint p) const {
  const int t = m_y + (m_trackOffsets.empty() ? 0 : m_trackOffsets[0]);
  if (m_x < p.x && p.x < m_x + kHeaderWidth && t < p.y && p.y < t + kHeaderHeight) return 1;
  CRect r = GetBoundsRect(FALSE);
  r.NormalizeRect();
  return r.PtInRect(p) ? 2 : 0;
}

bool CQVXStave::IsFirstOnPage() const { return m_pPage && m_pPage->IsFirstStave(this); }

UINT CQVXStave::GetHandleMask() const { return IsFirstOnPage() ? kAllHandles : kLowerHandles; }

// Only a page's first stave may move its top edge. For another stave, a changed top restores both
// top and bottom, while a drag of the bottom edge alone, or of the sides, is kept.
void CQVXStave::OnChangedRect(const CRect& oldRect) {
  if (m_rect.top != oldRect.top && !IsFirstOnPage()) {
    m_rect.top = oldRect.top;
    m_rect.bottom = oldRect.bottom;
  }
}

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
  // Members are set only after the whole record has been read and accepted, so a failed read
  // leaves the stave as it was.
  m_x = x;
  m_width = width;
  m_height = height;
  m_barCount = barCount;
  m_flags = flags;
  return TRUE;
}

// Must match Load field by field: 2 + 2 + 2 + 1 + 1 + 1 + 2 = 11 bytes. First bar and vertical
// position are left out, since layout and drawing set them again.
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

// The staves come back without host or document; the layout attaches those later.
std::vector<std::unique_ptr<CQVXStave>> CQVXStave::ReadList(CArchive& ar) {
  const std::int32_t n = ar.ReadI32();
  if (n < 0) ar.ThrowBadData("negative stave count");
  // Tests the count against the bytes left before memory is reserved for it.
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
