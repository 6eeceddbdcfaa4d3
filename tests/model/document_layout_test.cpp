#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "model/document.h"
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
