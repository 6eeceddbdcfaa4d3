#include "model/pages/page_layout.h"

#include <gtest/gtest.h>

#include "layout_song_support.h"
#include "symbol_recorder.h"

namespace {
// Bars of the given widths, one track.
LayoutSong SongOfWidths(const std::vector<int>& widths) {
  LayoutSong song(0, 1);
  for (int w : widths) song.AddBar(w);
  return song;
}

std::vector<int> StaveBarCounts(const LayoutSong& song, int used) {
  std::vector<int> counts;
  for (int i = 0; i < used; ++i) counts.push_back(song.staves[static_cast<std::size_t>(i)].GetBarCount());
  return counts;
}

// Draws every page and checks that the staves the pages draw show each bar of the song
// exactly once, in order, and that every stave the layout used is on exactly one page.
void ExpectEveryBarOnOnePage(LayoutSong& song) {
  std::vector<int> seen(static_cast<std::size_t>(song.GetBarCount()), 0);
  std::map<const CQVXStave*, int> onPages;
  int expectedFirst = 0;
  for (CQVXPage& page : song.pages) {
    RecordingDC r;
    r.SetPageMapping();
    page.DrawStaves(r.dc.get());
    for (const CQVXStave* s : page.GetStaves()) {
      ++onPages[s];
      if (s->GetFirstBar() >= song.GetBarCount()) continue;
      EXPECT_EQ(s->GetFirstBar(), expectedFirst);
      const int end = std::min(s->GetFirstBar() + s->GetBarCount(), song.GetBarCount());
      for (int b = s->GetFirstBar(); b < end; ++b) ++seen[static_cast<std::size_t>(b)];
      expectedFirst = end;
    }
  }
  for (std::size_t b = 0; b < seen.size(); ++b) EXPECT_EQ(seen[b], 1) << "bar " << b;
  for (const CQVXStave& s : song.staves)
    if (onPages.count(&s)) EXPECT_EQ(onPages[&s], 1);
}
}  // namespace

TEST(PageLayout, BarsPackToTheNearerBoundary) {
  struct Case {
    std::vector<int> widths;
    std::vector<int> counts;
    int lastWidth;
  } cases[] = {
      {std::vector<int>(10, 3200), {3, 3, 3, 1}, 3200},  // a fourth bar overshoots 2720, short 480
      {{4000, 3000, 4000}, {3}, 10080},                  // overshoot 920 against 3080
      {{4000, 3000, 6200}, {2, 1}, 6200},                // overshoot 3120 against 3080
      {{4000, 3000, 6160}, {3}, 10080},                  // 3080 either way: the longer line
      {{4000, 3000, 5080}, {3}, 10080},                  // overshoot 2000, short 3080
      {{5040, 5040, 100}, {2, 1}, 100},                  // exactly full
      {{12000, 3200}, {1, 1}, 3200},                     // too wide: alone on its stave
      {{3200}, {1}, 3200},
  };
  for (const Case& c : cases) {
    LayoutSong song = SongOfWidths(c.widths);
    song.Layout().LayoutStavesAndPages(false, true);
    const int used = static_cast<int>(c.counts.size());
    EXPECT_EQ(StaveBarCounts(song, used), c.counts) << c.widths.size() << " bars from " << c.widths[0];
    EXPECT_EQ(song.staves[static_cast<std::size_t>(used - 1)].GetWidth(), c.lastWidth);
    ExpectEveryBarOnOnePage(song);
  }
}

TEST(PageLayout, StavesNoWiderThanNothingStillTakeABar) {
  LayoutSong song(4, 1);
  EXPECT_EQ(PackBars(song, 0, 0).barCount, 1);
  EXPECT_EQ(PackBars(song, 0, -500).barCount, 1);
  EXPECT_EQ(PackBars(song, 3, 10080).barCount, 1);
  EXPECT_TRUE(PackBars(song, 3, 10080).ranOut);
  // A stave placed beyond the printable width keeps its width and still moves on.
  song.staves.emplace_back();
  song.staves[0].SetPosition(12000, 0, FALSE);
  song.Layout().LayoutStavesAndPages(true, true);
  ExpectEveryBarOnOnePage(song);
}

TEST(PageLayout, PagesTakeTheStavesThatFit) {
  struct Case {
    int topOffset;
    int height;
    int perPage;
  } cases[] = {
      {-1080, -2304, 5},   // -12600 fits, a sixth reaches -14904
      {0, -2304, 5},       // -11520 fits, -13824 does not
      {0, -2280, 5},       // a sixth ends on the printable bottom itself: outside
      {0, -2279, 6},
      {0, -14000, 1},      // taller than the page: one each
      {0, -5400, 2},
      {0, 0, 255},         // no height: as many as a page holds
  };
  for (const Case& c : cases) {
    std::deque<CQVXStave> staves(300);
    for (CQVXStave& s : staves) s.SetFromRect(CRect(0, 0, 10080, c.height));
    EXPECT_EQ(CountPageStaves(staves, 0, c.topOffset, -13680), c.perPage) << c.topOffset << " " << c.height;
  }
}

TEST(PageLayout, RepaginationEndsWithStavesTallerThanThePage) {
  LayoutSong song(12, 6);
  song.Layout().EnsureLayout();
  song.Layout().SetStaveHeights(-20000);
  song.Layout().LayoutStavesAndPages(true, false);
  ASSERT_EQ(song.pages.size(), song.staves.size());
  for (const CQVXPage& p : song.pages) EXPECT_EQ(p.GetStaveCount(), 1);
  ExpectEveryBarOnOnePage(song);
}

TEST(PageLayout, GetPageIsLimitedToTheList) {
  LayoutSong song(40, 1);
  EXPECT_EQ(song.Layout().GetPage(0), nullptr);  // no pages yet
  song.Layout().EnsureLayout();
  ASSERT_GT(song.pages.size(), 1u);
  EXPECT_EQ(song.Layout().GetPage(-1), &song.pages.front());
  EXPECT_EQ(song.Layout().GetPage(1), &song.pages[1]);
  EXPECT_EQ(song.Layout().GetPage(1000), &song.pages.back());
}

TEST(PageLayout, EnsureLayoutPutsEveryBarOnAPage) {
  struct Case {
    int bars;
    int tracks;
    int width;
    std::vector<int> pageStaves;
  } cases[] = {
      {1, 1, 3200, {1}},
      {20, 1, 3200, {5, 2}},           // 7 staves: the first page keeps its fifth
      {40, 1, 3200, {5, 6, 3}},        // 14 staves
      {40, 3, 3200, {2, 2, 2, 2, 2, 2, 2}},  // staves as tall as the tracks, two to a page
      {6, 1, 12000, {5, 1}},           // each bar alone on its stave
  };
  for (const Case& c : cases) {
    LayoutSong song(c.bars, c.tracks, c.width);
    song.Layout().EnsureLayout();
    std::vector<int> perPage;
    for (const CQVXPage& p : song.pages) perPage.push_back(static_cast<int>(p.GetStaves().size()));
    EXPECT_EQ(perPage, c.pageStaves) << c.bars << " bars, " << c.tracks << " tracks";
    EXPECT_EQ(song.pages.front().GetTopOffset(), CPageLayout::kFirstPageTopOffset);
    ExpectEveryBarOnOnePage(song);
    // Laying out again changes nothing.
    song.Layout().EnsureLayout();
    std::vector<int> again;
    for (const CQVXPage& p : song.pages) again.push_back(static_cast<int>(p.GetStaves().size()));
    EXPECT_EQ(again, perPage);
  }
}

TEST(PageLayout, RepaginatingAfterTracksAreAdded) {
  // Three tracks of the default height: the staves grow to the tracks and two fit a page.
  LayoutSong song(40, 3);
  song.Layout().EnsureLayout();
  int total = 0;
  for (const auto& t : song.tracks) total += t->GetHeight();
  EXPECT_EQ(song.Layout().SetStaveHeights(total), 14);
  song.Layout().LayoutStavesAndPages(true, false);
  std::vector<int> perPage;
  for (const CQVXPage& p : song.pages) perPage.push_back(p.GetStaveCount());
  EXPECT_EQ(perPage, (std::vector<int>{2, 2, 2, 2, 2, 2, 2}));
  ExpectEveryBarOnOnePage(song);

  // Fewer bars: the staves and pages left over stay, and draw nothing.
  song.bars.resize(4);
  song.Layout().LayoutStavesAndPages(true, true);
  EXPECT_EQ(song.staves.size(), 14u);
  EXPECT_EQ(song.pages.size(), 7u);
  ExpectEveryBarOnOnePage(song);
}

TEST(PageLayout, NewStavesCopyTheLastOne) {
  LayoutSong song(3, 1);
  song.staves.emplace_back();
  song.staves[0].SetFromRect(CRect(200, 0, 5200, -3000));
  song.staves[0].SetBarCount(1);
  song.Layout().LayoutStavesAndPages(false, false);
  ASSERT_EQ(song.staves.size(), 2u);
  EXPECT_EQ(song.staves[1].GetBoundsRect(FALSE).left, 200);
  EXPECT_EQ(song.staves[1].GetHeight(), -3000);
  EXPECT_EQ(song.staves[1].GetBarCount(), 3);
  EXPECT_EQ(song.staves[1].GetFirstBar(), 1);
  EXPECT_EQ(song.staves[1].GetLayoutHost(), &song);
  EXPECT_EQ(song.staves[0].GetLayoutHost(), &song);  // as after reading a song
  // Rebreaking fits the width to the printable area from the stave's x.
  song.Layout().LayoutStavesAndPages(false, true);
  EXPECT_EQ(song.staves[0].GetWidth(), 9600);
  EXPECT_EQ(song.staves[0].GetBarCount(), 3);
}
