#pragma once
// Draws one printed page of the song: the page view and printing both draw through it,
// so the screen shows what the printer prints.
#include <vector>

#include "platform/core/geometry.h"

class CDC;
class CQVX20Doc;
class CQVXPage;
class CQVXSymbol;

struct PageRenderSource {
  std::vector<CQVXPage*> pages;
  std::vector<CQVXSymbol*> headings;  // drawn on the first page
  CSize pageSize;                     // twips, y up
  CRect margins;                      // the printable area in page twips
};

// The song's pages with its heading texts, page size and margins (defined with the
// document's layout).
PageRenderSource SourceOf(CQVX20Doc& doc);

// The height of the page-number font, in twips (12 points).
constexpr int kPageNumberFontHeight = -240;

// Draws page i on a DC whose logical units are page twips, y up, from the paper's top-left:
// on the first page the headings at the margins' top-left corner, on any other page
// "Page %d" (i + 1) right-aligned at the margins' top-right corner; then the page's
// symbols, staves among them.
void DrawLayoutPage(CDC* dc, const PageRenderSource& source, int page);
