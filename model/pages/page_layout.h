#pragma once
// The song's page layout: its bars broken into staves by the printable width and its
// staves into pages by the printable height. Pure arithmetic over the song's lists, in
// twips with y upwards (heights are negative).
#include <deque>

class CPageLayoutHost;
class CQVX20Doc;
class CQVXPage;
class CQVXStave;

// The bars from a first bar that go on one stave of width W: the line ends at the bar
// boundary nearer to W, ties go to the longer line, and a stave holds at least one bar.
struct CStavePacking {
  int barCount = 0;
  bool ranOut = false;  // the song ended on this stave
  long long width = 0;  // the summed widths of its bars when the song ended there
};
CStavePacking PackBars(const CPageLayoutHost& host, int firstBar, int width);

// How many staves from first fit a page: the staves whose bottom stays above the printable
// height after the top offset; at least one, at most a page's 255.
int CountPageStaves(const std::deque<CQVXStave>& staves, int first, int topOffset, int printableHeight);

class CPageLayout {
public:
  static constexpr int kFirstPageTopOffset = -1080;
  static constexpr int kFirstPageStaveCount = 5;

  // The song's lists; host and doc are handed to every stave and page.
  CPageLayout(std::deque<CQVXStave>& staves, std::deque<CQVXPage>& pages, CPageLayoutHost* host, CQVX20Doc* doc);

  // Chains the staves over the bars and the pages over the staves, making what is missing.
  // rebreak packs bars into staves anew; repaginate fills pages anew. Staves and pages
  // left over stay in the lists.
  void LayoutStavesAndPages(bool repaginate, bool rebreak);
  // Makes the staves and pages of a song that has none; otherwise chains them again.
  void EnsureLayout();
  // Every stave's height becomes -|height| when |height| > 10; returns the stave count.
  int SetStaveHeights(int height);
  // The page at the index limited to the list; null when there are no pages.
  CQVXPage* GetPage(int index) const;

private:
  CQVXStave& AppendStave();
  CQVXPage& AppendPage();
  void Attach(CQVXStave& s) const;
  void Attach(CQVXPage& p) const;

  std::deque<CQVXStave>& m_staves;
  std::deque<CQVXPage>& m_pages;
  CPageLayoutHost* m_pHost;
  CQVX20Doc* m_pDoc;
};
