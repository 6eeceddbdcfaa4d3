#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "model/document.h"
#include "model/page_drawing.h"
#include "model/tab_track.h"
#include "platform/core/profile.h"
#include "symbol_recorder.h"

namespace {
class DocumentLayoutTest : public ::testing::Test {
protected:
  void SetUp() override {
    profile = std::filesystem::temp_directory_path() / ("qvx-layout-" + std::to_string(::getpid()) + ".ini");
    SetProfilePath(profile.string());
    ASSERT_TRUE(doc.OnNewDocument());
  }
  void TearDown() override {
    SetProfilePath("");
    std::filesystem::remove(profile);
  }
  void MakeSong(int bars, int tracks) {
    while (doc.GetBarCount() < bars) doc.AppendMeasure(-1);
    while (doc.GetTrackCount() < tracks) doc.OnTrackAdd();
  }
  // The first bar of every system the pages draw, in page order.
  std::vector<int> DrawnSystems() {
    std::vector<int> firsts;
    for (int i = 0; i < doc.GetPageCount(); ++i) {
      RecordingDC r;
      r.SetPageMapping();
      CQVXPage* page = doc.GetPage(i);
      page->DrawStaves(r.dc.get());
      for (const CQVXStave* s : page->GetStaves())
        if (s->GetFirstBar() < doc.GetBarCount()) firsts.push_back(s->GetFirstBar());
    }
    return firsts;
  }
  std::filesystem::path profile;
  CQVX20Doc doc;
};

// Every call that printing a song's pages makes, page by page.
std::string PrintedPages(CQVX20Doc& song) {
  std::string out;
  const PageRenderSource source = SourceOf(song);
  for (int i = 0; i < song.GetPageCount(); ++i) {
    RecordingDC r;
    r.SetPageMapping();
    DrawLayoutPage(r.dc.get(), source, i);
    out += "page " + std::to_string(i) + " " + r.log.order + "\n";
    for (const auto& t : r.log.texts) out += t.text + "@" + std::to_string(t.at.x) + "," + std::to_string(t.at.y) + " ";
    for (const auto& l : r.log.lines)
      for (const CPoint& p : l) out += std::to_string(p.x) + "," + std::to_string(p.y) + " ";
    out += "\n";
  }
  return out;
}

std::vector<int> Steps(int from, int to, int step) {
  std::vector<int> v;
  for (int i = from; i < to; i += step) v.push_back(i);
  return v;
}
}  // namespace

TEST_F(DocumentLayoutTest, NewSongGetsOneSystemOnOnePage) {
  EXPECT_EQ(doc.GetPage(0), nullptr);
  doc.EnsureLayout();
  ASSERT_EQ(doc.GetPageCount(), 1);
  ASSERT_EQ(doc.GetStaveListSize(), 1);
  EXPECT_EQ(doc.GetPage(-1), doc.GetPage(7));
  EXPECT_EQ(doc.GetStaveAt(0)->GetLayoutHost(), &doc);
  EXPECT_EQ(doc.GetStaveAt(1), nullptr);
  EXPECT_EQ(doc.GetStaveAt(0)->GetWidth(), 3200);  // the one bar, not stretched

  // The page draws the track: its tablature header and the bar number.
  RecordingDC r;
  r.SetPageMapping();
  doc.GetPage(0)->DrawSymbols(r.dc.get());
  std::vector<std::string> texts;
  for (const auto& t : r.log.texts) texts.push_back(t.text);
  for (const char* t : {"T", "A", "B", "1"}) EXPECT_NE(std::find(texts.begin(), texts.end(), t), texts.end()) << t;
}

TEST_F(DocumentLayoutTest, FortyBarsWithOneAndThreeTracks) {
  MakeSong(40, 1);
  doc.LayoutStavesAndPages(1, 1);
  EXPECT_EQ(DrawnSystems(), Steps(0, 40, 3));
  EXPECT_EQ(doc.GetPageCount(), 3);  // 5, 5 and 4 systems

  MakeSong(40, 3);
  EXPECT_EQ(doc.GetTotalTrackHeight(), 3 * CTrackBase::kDefaultHeight);
  EXPECT_EQ(doc.SetStaveHeights(doc.GetTotalTrackHeight()), 14);
  doc.LayoutStavesAndPages(1, 0);
  EXPECT_EQ(DrawnSystems(), Steps(0, 40, 3));
  EXPECT_EQ(doc.GetPageCount(), 7);  // two systems of -5400 to a page
  EXPECT_EQ(doc.GetPage(0)->GetStaves().size(), 2u);
}

TEST_F(DocumentLayoutTest, ChangingAPagesStaveCountLaysOutAgain) {
  MakeSong(30, 1);
  doc.GetStaves().clear();
  doc.GetPages().clear();
  doc.EnsureLayout();  // 10 systems: 5 on the first page, 5 on the second
  ASSERT_EQ(doc.GetPageCount(), 2);
  doc.GetPage(0)->AddOrRemoveStave("remove");
  EXPECT_EQ(doc.GetPage(1)->GetFirstStave(), 4);
  EXPECT_EQ(DrawnSystems(), Steps(0, 30, 3));
}

// A song file that stores no layout (its writer laid nothing out) opens laid out as it would
// be shown: systems as tall as the three tracks, the first below the headings, every page's
// systems inside its printable height. Saved and opened again it prints the same, and so
// does a layout the user changed.
TEST_F(DocumentLayoutTest, ASongFileWithoutALayoutOpensLaidOutAndPrintsTheSameWhenSavedAgain) {
  constexpr int kTrackHeight = -2400;
  while (doc.GetTrackCount() < 3) doc.AppendTabTrack();
  for (int t = 0; t < 3; ++t) doc.GetTrack(t)->SetHeight(kTrackHeight);
  while (doc.GetBarCount() < 16) doc.AppendMeasure(-1);
  ASSERT_EQ(doc.GetStaveListSize(), 0);
  const std::string bare = (profile.parent_path() / ("qvx-bare-" + std::to_string(::getpid()) + ".gxw")).string();
  const std::string again = bare + ".again.gxw";
  ASSERT_TRUE(doc.OnSaveDocument(bare.c_str()));

  CQVX20Doc opened;
  ASSERT_TRUE(opened.OnOpenDocument(bare.c_str()));
  CRect m;
  opened.GetMargins(&m);
  const int printable = m.bottom - m.top;
  int bars = 0;
  for (int i = 0; i < opened.GetPageCount(); ++i) {
    const CQVXPage* page = opened.GetPage(i);
    long long bottom = page->GetTopOffset();
    for (const CQVXStave* s : page->GetStaves()) {
      EXPECT_LE(s->GetHeight(), 3 * kTrackHeight) << "page " << i;
      bottom += s->GetHeight();
      bars += s->GetBarCount();
    }
    EXPECT_GE(bottom, printable) << "page " << i;
  }
  EXPECT_GE(bars, opened.GetBarCount());
  // The headings end 1020 below the margin; the first system starts under them.
  EXPECT_LE(opened.GetPage(0)->GetTopOffset(), -1020);
  EXPECT_GT(opened.GetPageCount(), 1);
  // The new song as it would print before it was first saved.
  doc.EnsureLayout();
  EXPECT_TRUE(PrintedPages(opened) == PrintedPages(doc));  // the strings are long to show

  for (bool userChanged : {false, true}) {
    SCOPED_TRACE(userChanged ? "a page given one system more" : "as laid out");
    if (userChanged) opened.GetPage(0)->AddOrRemoveStave("add");
    const std::string printed = PrintedPages(opened);
    ASSERT_TRUE(opened.OnSaveDocument(again.c_str()));
    CQVX20Doc reopened;
    ASSERT_TRUE(reopened.OnOpenDocument(again.c_str()));
    EXPECT_TRUE(PrintedPages(reopened) == printed);
  }
  std::filesystem::remove(bare);
  std::filesystem::remove(again);
}
