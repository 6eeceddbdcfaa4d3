#pragma once
// Renders the pages of a laid-out song to PNG images and to a PDF file, as a printed page
// shows them: the heading texts on the first page, then each page's symbols with its staves.
#include <string>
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

// The song's pages with its heading texts, page size and margins.
PageRenderSource SourceOf(CQVX20Doc& doc);

// Draws page i on a DC whose logical units are page twips, y up, from the paper's top-left.
void DrawLayoutPage(CDC* dc, const PageRenderSource& source, int page);
// Writes stem-1.png, stem-2.png, ... at dpi; returns the paths written (empty on failure).
std::vector<std::string> RenderPagesToPng(const PageRenderSource& source, const std::string& stem, int dpi);
// One PDF page per song page; false when the file could not be written.
bool RenderPagesToPdf(const PageRenderSource& source, const std::string& path, int dpi = 600);
