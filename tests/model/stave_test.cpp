#include "model/stave.h"

#include <gtest/gtest.h>

#include "model/page.h"
#include "page_layout_support.h"
#include "platform/core/archive.h"
#include "symbol_recorder.h"

TEST(Stave, RecordLeavesTheUnstoredFieldsAlone) {
  // x 120, width 9000, height -2304, 4 bars, flags 0x5A, three reserved bytes.
  const auto bytes = ByteList({0x78, 0, 0x28, 0x23, 0x00, 0xF7, 4, 0x5A, 1, 2, 3});
  FakeLayoutHost host;
  CQVXPage page;
  CQVXStave s;
  s.SetLayoutHost(&host);
  s.SetPosition(0, -1500, FALSE);
  s.SetFirstBar(17);
  s.SetTrackOffsets({-700});
  s.SetOwner(&page);
  CArchive in(bytes);
  s.Load(in);
  EXPECT_TRUE(in.AtEnd());
  EXPECT_EQ(s.GetBoundsRect(FALSE), CRect(120, -1500, 9120, -3804));
  EXPECT_EQ(s.GetBarCount(), 4);
  EXPECT_EQ(s.GetFlags(), 0x5A);
  EXPECT_EQ(s.GetFirstBar(), 17);
  EXPECT_EQ(s.GetTrackOffsets(), std::vector<std::int16_t>{-700});
  EXPECT_EQ(s.GetPage(), &page);
  EXPECT_EQ(s.GetLayoutHost(), &host);
  CArchive out;
  s.Save(out);
  EXPECT_EQ(out.GetBuffer(), ByteList({0x78, 0, 0x28, 0x23, 0x00, 0xF7, 4, 0x5A, 0, 0, 0}));
}

TEST(Stave, BadRecordsAreArchiveErrorsAndChangeNothing) {
  const std::vector<std::vector<std::uint8_t>> bad = {
      ByteList({0x78, 0, 0x28, 0x23, 0x00, 0xF7, 0, 0, 0, 0, 0}),  // no bars
      ByteList({0x78, 0, 0x28, 0x23, 0x00, 0xF7, 4, 0, 0, 0}),     // cut short
  };
  for (const auto& bytes : bad) {
    CQVXStave s;
    CArchive in(bytes);
    EXPECT_THROW(s.Load(in), CArchiveException);
    EXPECT_EQ(s.GetBoundsRect(FALSE), CRect(0, 0, 10080, -2304));
    EXPECT_EQ(s.GetBarCount(), 3);
  }

  // The list: an i32 count bounded by the data.
  std::vector<std::uint8_t> two = ByteList({2, 0, 0, 0});
  for (int i = 0; i < 2; ++i)
    for (int b : {0, 0, 0xC0, 0x27, 0x00, 0xF7, 3, 0, 0, 0, 0}) two.push_back(static_cast<std::uint8_t>(b));
  CArchive in(two);
  auto staves = CQVXStave::ReadList(in);
  EXPECT_TRUE(in.AtEnd());
  ASSERT_EQ(staves.size(), 2u);
  CArchive out;
  CQVXStave::WriteList(out, staves);
  EXPECT_EQ(out.GetBuffer(), two);
  for (auto count : {ByteList({0xFF, 0xFF, 0xFF, 0xFF}), ByteList({3, 0, 0, 0}), ByteList({0, 0, 0, 0x40})}) {
    auto bytes = count;
    bytes.insert(bytes.end(), two.begin() + 4, two.end());
    CArchive bad(bytes);
    EXPECT_THROW(CQVXStave::ReadList(bad), CArchiveException);
  }
}

TEST(Stave, SizesChangeOnlyBeyondTenTwips) {
  struct Case {
    CSize in;
    CSize out;
  } cases[] = {
      {{0, 500}, {10080, -500}},
      {{8, -8}, {10080, -2304}},
      {{10, 10}, {10080, -2304}},
      {{11, -11}, {11, -11}},
      {{9000, -3000}, {9000, -3000}},
  };
  for (const Case& c : cases) {
    CQVXStave s;
    s.SetSizeIfLarger(c.in.cx, c.in.cy);
    EXPECT_EQ(s.GetSize(), c.out) << c.in.cx << "," << c.in.cy;
  }
  CQVXStave s;
  s.SetFromRect(CRect(200, -1080, 9200, -3000));
  EXPECT_EQ(s.GetBoundsRect(FALSE), CRect(200, 0, 9200, -1920));

  FakeLayoutHost host;
  s.SetLayoutHost(&host);
  EXPECT_EQ(s.GetBoundsRect(TRUE), CRect(1280, 0, 10280, -1920));
  s.SetBarCount(5);
  EXPECT_EQ(host.modified, 1);
  s.SetBarCount(300);  // never wraps to a system of no bars
  EXPECT_EQ(s.GetBarCount(), 255);
}

TEST(Stave, HeaderBoxBeatsTheStaveAndItsBoundsAreStrict) {
  CQVXStave s;
  s.SetPosition(0, -1080, FALSE);  // header box: 0 < x < 300, -1980 < y < -1230
  struct Case {
    CPoint p;
    int area;
  } cases[] = {
      {{150, -1500}, 1}, {{1, -1979}, 1},   {{299, -1231}, 1},
      {{0, -1500}, 2},   {{300, -1500}, 2}, {{150, -1230}, 2}, {{150, -1980}, 2}, {{5000, -3000}, 2},
      {{5000, -1000}, 0}, {{10080, -2000}, 0}, {{-1, -2000}, 0}, {{5000, -1080}, 0}, {{5000, -3384}, 2},
  };
  for (const Case& c : cases) EXPECT_EQ(s.HitTestArea(c.p), c.area) << c.p.x << "," << c.p.y;
}

TEST(Stave, OnlyAPagesFirstStaveMovesAtItsTop) {
  FakeLayoutHost host;
  host.AddStaves(3);
  CQVXPage page;
  page.SetLayoutHost(&host);
  page.RefillStaves();
  CQVXStave& first = *host.staves[0];
  CQVXStave& second = *host.staves[1];
  EXPECT_EQ(first.GetHandleMask(), 255u);
  EXPECT_EQ(second.GetHandleMask(), 236u);
  CQVXStave loose;  // on no page
  EXPECT_EQ(loose.GetHandleMask(), 236u);

  const CRect start(10, 100, 700, 260);
  struct Case {
    CQVXStave* stave;
    CSize move;
    CRect after;
  } cases[] = {
      {&second, {0, 30}, start},                       // snaps back
      {&second, {25, 0}, CRect(35, 100, 725, 260)},    // sideways is fine
      {&loose, {5, 5}, CRect(15, 100, 705, 260)},
      {&first, {0, 30}, CRect(10, 130, 700, 290)},
  };
  for (const Case& c : cases) {
    c.stave->m_rect = start;
    c.stave->m_rect.OffsetRect(c.move);
    c.stave->OnChangedRect(start);
    EXPECT_EQ(c.stave->m_rect, c.after);
  }
}

TEST(Stave, DrawSystemStopsAtTheSongsEnd) {
  FakeLayoutHost host;
  host.barCount = 10;
  struct Case {
    int first;
    int next;
    bool drawn;
  } cases[] = {{0, 3, true}, {8, 10, true}, {9, 10, true}, {10, 10, false}, {12, 12, false}};
  for (const Case& c : cases) {
    RecordingDC r;
    CQVXStave s;
    s.SetLayoutHost(&host);
    s.SetPosition(0, 77, FALSE);
    s.Select(1);
    EXPECT_EQ(s.DrawSystem(r.dc.get(), 1080, -1080, c.first), c.next) << c.first;
    EXPECT_EQ(s.GetFirstBar(), c.first);
    EXPECT_EQ(s.GetY(), c.drawn ? -1080 : 77);
    EXPECT_EQ(r.log.frames.size(), c.drawn ? 1u : 0u);
    if (c.drawn) {
      EXPECT_EQ(s.m_nStyle, 18u);
      EXPECT_EQ(s.m_rect, CRect(1080, -1080, 11160, -3384));
      EXPECT_EQ(r.dc->GetBkMode(), TRANSPARENT);
    }
  }
}

TEST(Stave, CopyFromTakesEverythingButTheSelection) {
  FakeLayoutHost host;
  CQVXPage page;
  CQVXStave a;
  a.SetLayoutHost(&host);
  a.SetOwner(&page);
  a.SetFromRect(CRect(40, 0, 5040, -2000));
  a.SetPosition(40, -900, FALSE);
  a.SetBarCount(7);
  a.SetFirstBar(12);
  a.SetTrackOffsets({-100, -200, -300});
  CQVXStave b;
  b.CopyFrom(a);
  EXPECT_EQ(b.GetBoundsRect(FALSE), CRect(40, -900, 5040, -2900));
  EXPECT_EQ(b.GetBarCount(), 7);
  EXPECT_EQ(b.GetFirstBar(), 12);
  EXPECT_EQ(b.GetTrackOffsets(), a.GetTrackOffsets());
  EXPECT_EQ(b.GetPage(), &page);
  EXPECT_EQ(b.GetLayoutHost(), &host);
}
