/*
 * Keeps a page's own symbols and a list of pointers to the song's staves, which are reached
 * through the layout host. DrawSymbols walks the symbols in list order, while DrawStaves stacks
 * the staves downward and passes the next bar number from one to the other. RefillStaves has to
 * run after the first stave or the stave count changes, since drawing, height sharing and
 * IsFirstStave read the list it builds. Load and Save handle the page record, and both list
 * functions repeat it behind a count.
 */
#include "model/pages/page.h"

#include <algorithm>
#include <exception>

#include "model/pages/page_layout_host.h"
#include "model/pages/stave.h"
#include "platform/core/archive.h"

QVX_IMPLEMENT_DYNCREATE(CQVXPage)

CQVXPage::CQVXPage() { AddSymbol(std::make_unique<CStavesLayerSymbol>()); }

CQVXPage::~CQVXPage() = default;

CQVXSymbol* CQVXPage::AddSymbol(std::unique_ptr<CQVXSymbol> s) {
  if (!s || GetSymbolCount() >= kMaxSymbols) return nullptr;
  s->SetOwner(this);
  m_symbols.push_back(std::move(s));
  // The pointer names the symbol itself, not its slot, so it stays good when the vector grows or
  // is reordered.
  return m_symbols.back().get();
}

// Finds the symbol by address and hands its ownership to the caller; null when it is not on this
// page.
std::unique_ptr<CQVXSymbol> CQVXPage::RemoveSymbol(CQVXSymbol* s) {
  auto it = std::find_if(m_symbols.begin(), m_symbols.end(), [s](const auto& p) { return p.get() == s; });
  if (it == m_symbols.end()) return nullptr;
  std::unique_ptr<CQVXSymbol> out = std::move(*it);
  m_symbols.erase(it);
  return out;
}

// Later symbols are drawn over earlier ones, so the front is the end of the list: bringing A
// forward in A, B, C gives B, C, A.
bool CQVXPage::ReorderSymbol(CQVXSymbol* s, bool toFront) {
  std::unique_ptr<CQVXSymbol> p = RemoveSymbol(s);
  if (!p) return false;
  if (toFront)
    m_symbols.push_back(std::move(p));
  else
    m_symbols.insert(m_symbols.begin(), std::move(p));
  return true;
}

CRect CQVXPage::Margins() const { return m_pHost ? m_pHost->GetPrintMargins() : CRect(); }

int CQVXPage::SongStaveCount() const { return m_pHost ? m_pHost->GetStaveListSize() : 0; }

void CQVXPage::DrawSymbols(CDC* dc) {
  const CRect m = Margins();
  try {
    // Indexed: a symbol's drawing never changes the list, but it must not be able to
    // invalidate an iterator either.
    for (std::size_t i = 0; i < m_symbols.size(); ++i) {
      CQVXSymbol* s = m_symbols[i].get();
      s->SetOwner(this);
      s->Draw(dc, m.left, m.top, 1.0f, 1.0f);
    }
  } catch (const std::exception&) {
    // The rest of the page is skipped; the view goes on.
  }
}

// Needs the list from RefillStaves, whose first entry supplies the starting bar. Each stave
// returns the bar after its last one: a stave of 4 bars starting at bar 8 returns 12, and the next
// starts there.
void CQVXPage::DrawStaves(CDC* dc) {
  if (m_staves.empty() || (m_flags & kNoStaves)) return;
  const CRect m = Margins();
  int seed = m_staves.front()->GetFirstBar();
  int y = m.top + m_topOffset;
  try {
    for (int i = 0; i < m_staveCount; ++i) {
      CQVXStave* stave = GetStave(m_firstStave + i);
      if (!stave) break;
      seed = stave->DrawSystem(dc, m.left, y, seed);
      // Heights are negative, so adding one moves down the page: from -1440, a height of -2000
      // leads to -3440.
      y += stave->GetHeight();
    }
  } catch (const std::exception&) {
    // The remaining staves are not drawn.
  }
}

// A stave's vertical position is the one its last DrawSystem stored, so the answer matches what
// was last drawn.
int CQVXPage::StaveIndexAtPoint(int x, int y) const {
  const int left = Margins().left;
  for (int i = 0; i < m_staveCount; ++i) {
    const int k = m_firstStave + i;
    const CQVXStave* stave = GetStave(k);
    // Below a short page's last stave that stave answers; a page whose first stave is
    // missing has none to offer, never another page's.
    if (!stave) return i > 0 ? k - 1 : -1;
    CRect r = stave->GetBoundsRect(FALSE);
    r.OffsetRect(left, 0);
    // With y upwards the bottom is numerically below the top, and PtInRect needs them in ascending
    // order.
    r.NormalizeRect();
    if (r.PtInRect({x, y})) return k;
  }
  return -1;
}

CQVXStave* CQVXPage::GetStave(int i) const {
  if (!m_pHost || i < 0 || i >= m_pHost->GetStaveListSize()) return nullptr;
  return m_pHost->GetStaveAt(i);
}

// Stops at the song's end: first stave 10 and count 5 in a song of 12 staves give staves 10 and
// 11.
void CQVXPage::RefillStaves() {
  m_staves.clear();
  for (int i = m_firstStave; i < m_firstStave + m_staveCount; ++i) {
    CQVXStave* stave = GetStave(i);
    if (!stave) break;
    stave->SetOwner(this);
    m_staves.push_back(stave);
  }
}

void CQVXPage::DistributeStaveHeights() {
  if (m_staves.empty()) return;
  const CRect m = Margins();
  // Divides by the staves really held, not by the stored count. Margins from -1440 to -14400 with
  // no offset give five staves -12960 / 5 = -2592 each.
  const int h = (m.bottom - m.top - m_topOffset) / static_cast<int>(m_staves.size());
  for (CQVXStave* s : m_staves) s->SetSizeIfLarger(0, h);
}

void CQVXPage::AddOrRemoveStave(std::string_view how) {
  if (how == "add") {
    if (m_staveCount < kMaxStaveCount) ++m_staveCount;
  } else if (m_staveCount > 0) {
    --m_staveCount;
  }
  // Called after the change so that the host lays out with the new count.
  if (m_pHost) m_pHost->OnPageStaveCountChanged();
}

BOOL CQVXPage::IsFirstStave(const CQVXStave* s) const { return !m_staves.empty() && m_staves.front() == s; }

void CQVXPage::CopyFrom(const CQVXPage& p) {
  if (&p == this) return;
  m_pDocument = p.m_pDocument;
  m_pHost = p.m_pHost;
  m_staveCount = p.m_staveCount;
  m_flags = p.m_flags;
  m_firstStave = p.m_firstStave;
  m_topOffset = p.m_topOffset;
  if (!p.m_staves.empty()) {
    m_staves = p.m_staves;
    // Both pages point to the same stave objects, which from now on name this page as their owner.
    for (CQVXStave* s : m_staves) s->SetOwner(this);
  }
  // The copies are gathered aside, so the old symbols stay in place until each copy has been made.
  std::vector<std::unique_ptr<CQVXSymbol>> copies;
  copies.reserve(p.m_symbols.size());
  for (const auto& src : p.m_symbols) {
    std::unique_ptr<CQVXSymbol> s = CreateSymbolByType(src->GetType());
    s->CopyFrom(*src);
    s->SetOwner(this);
    s->SetDocument(m_pDocument);
    copies.push_back(std::move(s));
  }
  m_symbols = std::move(copies);
}

// The record does not hold the first stave; the layout works that out by chaining the pages.
BOOL CQVXPage::Load(CArchive& ar) {
  const std::int16_t topOffset = ar.ReadI16();
  const std::uint8_t staveCount = ar.ReadU8();
  const std::int16_t n = ar.ReadI16();
  if (n < 0) ar.ThrowBadData("negative page symbol count");
  // Checked before reserve, so a damaged count cannot ask for memory the remaining bytes do not
  // justify.
  ar.CheckCount(static_cast<std::uint64_t>(n), 1);  // the shortest record is its type byte
  std::vector<std::unique_ptr<CQVXSymbol>> symbols;
  symbols.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    const std::uint8_t type = ar.ReadU8();
    if (!LayerMarkerFitsOwner(type, this)) ar.ThrowBadData("layer marker on a page");
    std::unique_ptr<CQVXSymbol> s = CreateSymbolByType(type);
    s->Load(ar);
    symbols.push_back(std::move(s));
  }
  const std::uint16_t flags = ar.ReadU16();
  ar.ReadU16();  // reserved

  m_topOffset = topOffset;
  m_staveCount = staveCount;
  m_flags = flags;
  // This also replaces the staves layer the constructor added, so the record must bring its own.
  m_symbols = std::move(symbols);
  for (const auto& s : m_symbols) {
    s->SetOwner(this);
    s->SetDocument(m_pDocument);
  }
  return TRUE;
}

// The order and widths must match Load. Without symbols that is 2 + 1 + 2 + 2 + 2 = 9 bytes, the
// kMinRecordSize that ReadList checks against.
BOOL CQVXPage::Save(CArchive& ar) const {
  ar.WriteI16(m_topOffset);
  ar.WriteU8(m_staveCount);
  ar.WriteI16(static_cast<std::int16_t>(m_symbols.size()));
  for (const auto& s : m_symbols) s->Save(ar);
  ar.WriteU16(m_flags);
  ar.WriteU16(0);  // reserved
  return TRUE;
}

std::vector<std::unique_ptr<CQVXPage>> CQVXPage::ReadList(CArchive& ar, CQVX20Doc* doc, CPageLayoutHost* host) {
  const std::int32_t n = ar.ReadI32();
  if (n < 0) ar.ThrowBadData("negative page count");
  ar.CheckCount(static_cast<std::uint64_t>(n), kMinRecordSize);
  std::vector<std::unique_ptr<CQVXPage>> pages;
  pages.reserve(static_cast<std::size_t>(n));
  for (std::int32_t i = 0; i < n; ++i) {
    auto p = std::make_unique<CQVXPage>();
    // The document is set before Load because Load passes it on to the symbols.
    p->SetDocument(doc);
    p->SetLayoutHost(host);
    p->Load(ar);
    pages.push_back(std::move(p));
  }
  return pages;
}

void CQVXPage::WriteList(CArchive& ar, const std::vector<std::unique_ptr<CQVXPage>>& pages) {
  ar.WriteI32(static_cast<std::int32_t>(pages.size()));
  for (const auto& p : pages) p->Save(ar);
}
