// The song's page layout: its staves and pages over its bars and tracks.
#include <cstddef>

#include "model/document.h"
#include "model/page_drawing.h"
#include "model/pages/page_layout.h"

namespace {
// A layout object is made for each call and works on the document's own staves and pages, so
// results last in the document and nothing is kept between calls.
CPageLayout LayoutOf(CQVX20Doc& doc) { return CPageLayout(doc.GetStaves(), doc.GetPages(), &doc, &doc); }
}  // namespace

void CQVX20Doc::LayoutStavesAndPages(int repaginate, int rebreak) {
  LayoutOf(*this).LayoutStavesAndPages(repaginate != 0, rebreak != 0);
}

void CQVX20Doc::EnsureLayout() { LayoutOf(*this).EnsureLayout(); }

int CQVX20Doc::SetStaveHeights(int height) { return LayoutOf(*this).SetStaveHeights(height); }

int CQVX20Doc::GetTotalTrackHeight() const {
  int total = 0;
  for (const auto& t : m_tracks) total += t->GetHeight();
  return total;
}

CQVXPage* CQVX20Doc::GetPage(int index) { return LayoutOf(*this).GetPage(index); }

// An index out of range gives null. The pointer leads into m_staves itself, so it must not be kept
// while that list is rebuilt.
CQVXStave* CQVX20Doc::GetStaveAt(int i) const {
  if (i < 0 || i >= GetStaveListSize()) return nullptr;
  // The document owns its staves; pages and views change them through this.
  return const_cast<CQVXStave*>(&m_staves[static_cast<std::size_t>(i)]);
}

void CQVX20Doc::OnPageStaveCountChanged() {
  // The layout is renewed before the views redraw, or they would draw the old pages.
  LayoutStavesAndPages(0, 0);
  UpdateAllViews(nullptr, UpdateHint::RedrawAll);
}

// The result holds bare pointers to pages and headings, so use it while the document lives and
// before its pages are rebuilt. Headings the song lacks are left out.
PageRenderSource SourceOf(CQVX20Doc& doc) {
  PageRenderSource source;
  for (int i = 0; i < doc.GetPageCount(); ++i) source.pages.push_back(doc.GetPage(i));
  for (CQVXSymbol* h : {static_cast<CQVXSymbol*>(doc.GetTitleText()), static_cast<CQVXSymbol*>(doc.GetAuthorText()),
                        static_cast<CQVXSymbol*>(doc.GetPerformanceNotesText())})
    if (h) source.headings.push_back(h);
  source.pageSize = doc.GetPageSize();
  source.margins = doc.GetPrintMargins();
  return source;
}
