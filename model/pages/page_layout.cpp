#include "model/pages/page_layout.h"

#include <algorithm>
#include <cstdlib>

#include "model/bar_info.h"
#include "model/pages/page.h"
#include "model/pages/page_layout_host.h"
#include "model/pages/stave.h"
#include "model/track_base.h"

CStavePacking PackBars(const CPageLayoutHost& host, int firstBar, int width) {
  const int bars = host.GetSongBarCount();
  long long sum = 0;
  int count = 0;
  for (int a = firstBar; sum < width; ++a) {
    if (a >= bars) return {count, true, sum};
    const CBarInfo2* bar = host.GetSongBarAt(a);
    const long long w = bar ? bar->GetWidth() : 0;
    ++count;
    if (sum + w <= width) {
      sum += w;
      continue;
    }
    const long long overshoot = std::llabs(sum + w - width);
    const long long shortfall = std::llabs(width - sum);
    if (overshoot <= shortfall || count == 1) return {count, false, 0};
    return {count - 1, false, 0};
  }
  // A stave no wider than nothing still takes a bar, so the layout moves on.
  return {std::max(count, 1), false, 0};
}

int CountPageStaves(const std::deque<CQVXStave>& staves, int first, int topOffset, int printableHeight) {
  long long total = topOffset;
  int count = 0;
  for (std::size_t k = static_cast<std::size_t>(first); k < staves.size() && count < CQVXPage::kMaxStaveCount; ++k) {
    total += staves[k].GetHeight();
    if (total <= printableHeight) break;
    ++count;
  }
  return std::max(count, 1);
}

CPageLayout::CPageLayout(std::deque<CQVXStave>& staves, std::deque<CQVXPage>& pages, CPageLayoutHost* host,
                         CQVX20Doc* doc)
    : m_staves(staves), m_pages(pages), m_pHost(host), m_pDoc(doc) {}

void CPageLayout::Attach(CQVXStave& s) const {
  s.SetDocument(m_pDoc);
  s.SetLayoutHost(m_pHost);
}

void CPageLayout::Attach(CQVXPage& p) const {
  p.SetDocument(m_pDoc);
  p.SetLayoutHost(m_pHost);
}

CQVXStave& CPageLayout::AppendStave() {
  // A deque keeps the other staves where they are, so pages' pointers stay valid.
  const bool hasLast = !m_staves.empty();
  m_staves.emplace_back();
  CQVXStave& s = m_staves.back();
  if (hasLast) s.CopyFrom(m_staves[m_staves.size() - 2]);
  Attach(s);
  s.SetBarCount(CQVXStave::kDefaultBarCount);
  return s;
}

CQVXPage& CPageLayout::AppendPage() {
  m_pages.emplace_back();
  Attach(m_pages.back());
  return m_pages.back();
}

void CPageLayout::LayoutStavesAndPages(bool repaginate, bool rebreak) {
  if (!m_pHost) return;
  // Staves and pages read from a file, and those left over, know their song too.
  for (CQVXStave& s : m_staves) Attach(s);
  for (CQVXPage& p : m_pages) Attach(p);
  const CRect margins = m_pHost->GetPrintMargins();
  const int bars = m_pHost->GetSongBarCount();
  std::size_t k = 0;
  for (int bar = 0; bar < bars; ++k) {
    CQVXStave& s = k < m_staves.size() ? m_staves[k] : AppendStave();
    s.SetFirstBar(bar);
    Attach(s);
    if (rebreak) {
      s.SetSizeIfLarger(margins.Width() - s.GetX(), 0);
      const CStavePacking p = PackBars(*m_pHost, bar, s.GetWidth());
      s.SetBarCount(p.barCount);
      if (p.ranOut && p.width > CQVXStave::kMinSizeChange) s.SetSizeIfLarger(static_cast<int>(std::min<long long>(p.width, 32767)), 0);
    }
    // The count as stored, so a run longer than a stave can hold goes on the next one.
    bar += s.GetBarCount();
  }

  const int printableHeight = margins.bottom - margins.top;
  const int staves = static_cast<int>(m_staves.size());
  std::size_t p = 0;
  for (int stave = 0; stave < staves; ++p) {
    CQVXPage& page = p < m_pages.size() ? m_pages[p] : AppendPage();
    page.SetFirstStave(stave);
    Attach(page);
    if (repaginate) page.SetStaveCount(CountPageStaves(m_staves, stave, page.GetTopOffset(), printableHeight));
    stave += page.GetStaveCount();
    page.RefillStaves();
  }
  // Pages left over keep their symbols but show no staves, as they do once read back.
  for (; p < m_pages.size(); ++p) {
    m_pages[p].SetFirstStave(staves);
    m_pages[p].RefillStaves();
  }
}

void CPageLayout::EnsureLayout() {
  if (!m_pHost) return;
  const bool madeStaves = m_staves.empty(), madePages = m_pages.empty();
  if (madeStaves) {
    const int bars = m_pHost->GetSongBarCount();
    for (int bar = 0; bar < bars;) {
      m_staves.emplace_back();
      CQVXStave& s = m_staves.back();
      Attach(s);
      s.SetFirstBar(bar);
      const CStavePacking p = PackBars(*m_pHost, bar, s.GetWidth());
      s.SetBarCount(p.barCount);
      if (p.ranOut && p.width > CQVXStave::kMinSizeChange) s.SetSizeIfLarger(static_cast<int>(std::min<long long>(p.width, 32767)), 0);
      bar += s.GetBarCount();
    }
  }
  // Staves made here are as tall as the song's tracks when those are taller, as adding a
  // track makes them; the pages made for them are then filled by height.
  long long tracks = 0;
  for (int t = 0; t < m_pHost->GetSongTrackCount(); ++t)
    if (const CTrackBase* track = m_pHost->GetSongTrackAt(t)) tracks += track->GetHeight();
  const bool tall = madeStaves && tracks < CQVXStave::kDefaultHeight;
  if (tall)
    for (CQVXStave& s : m_staves) s.SetSizeIfLarger(0, static_cast<int>(std::max<long long>(tracks, -32768)));
  if (m_pages.empty() && !m_staves.empty()) {
    CQVXPage& first = AppendPage();
    first.SetTopOffset(kFirstPageTopOffset);
    first.SetStaveCount(kFirstPageStaveCount);
  }
  // Chaining after the first page's count is set keeps every stave on a page.
  LayoutStavesAndPages(tall && madePages, false);
}

int CPageLayout::SetStaveHeights(int height) {
  for (CQVXStave& s : m_staves) s.SetSizeIfLarger(0, height);
  return static_cast<int>(m_staves.size());
}

CQVXPage* CPageLayout::GetPage(int index) const {
  if (m_pages.empty()) return nullptr;
  return &m_pages[static_cast<std::size_t>(std::clamp(index, 0, static_cast<int>(m_pages.size()) - 1))];
}
