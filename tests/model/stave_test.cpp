#include "model/pages/stave.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "layout_song_support.h"
#include "model/pages/page.h"
#include "page_layout_support.h"
#include "platform/core/archive.h"
#include "platform/gdi/recording_dc.h"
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

namespace {
// Staff words: notation and tablature laid out (or not) at the given offsets.
void ShowStaves(CTabTrack& t, bool notation, int notationOffset, bool tab, int tabOffset) {
  CStaffWord n = t.GetNotationStaff();
  n.Set(CStaffWord::kShownBit | CStaffWord::kLaidOutBit, notation);
  n.SetOffset(notationOffset);
  t.SetNotationStaff(n);
  CStaffWord w = t.GetTabStaff();
  w.Set(CStaffWord::kShownBit | CStaffWord::kLaidOutBit, tab);
  w.SetOffset(tabOffset);
  t.SetTabStaff(w);
}

// x of the vertical lines that run from top down to bottom.
std::vector<int> VerticalLinesBetween(const SymbolRecord& log, int top, int bottom) {
  std::vector<int> xs;
  for (const auto& l : log.lines)
    if (l.size() == 2 && l[0].x == l[1].x && l[0].y == top && l[1].y == bottom) xs.push_back(l[0].x);
  return xs;
}

bool HasLine(const SymbolRecord& log, CPoint a, CPoint b) {
  for (const auto& l : log.lines)
    if (l.size() == 2 && l[0] == a && l[1] == b) return true;
  return false;
}

const SymbolRecord::Text* FindText(const SymbolRecord& log, const std::string& text) {
  for (const auto& t : log.texts)
    if (t.text == text) return &t;
  return nullptr;
}
}  // namespace

TEST(StaveDrawing, HeadersOfEachTrackThenItsBars) {
  LayoutSong song(5, 1);
  song.SetKey(0, 3);
  ShowStaves(*song.tracks[0], true, -300, true, -1200);
  song.Layout().EnsureLayout();
  CQVXStave& s = song.staves[0];
  RecordingDC r;
  r.SetPageMapping();
  EXPECT_EQ(s.DrawSystem(r.dc.get(), 1080, -1080, 0), 3);

  // Notation: the key at +300, five lines over the header, the clef at the left.
  const int yN = -1380, keyEnd = 1080 + 300 + 360;
  for (int k = 0; k < 5; ++k) EXPECT_TRUE(HasLine(r.log, {1080, yN - 120 * k}, {keyEnd, yN - 120 * k})) << k;
  const auto* clef = FindText(r.log, "\xB2");
  ASSERT_NE(clef, nullptr);
  EXPECT_EQ(clef->at, CPoint(1090, yN - 480));
  EXPECT_EQ(clef->align, static_cast<UINT>(TA_LEFT | TA_BASELINE));
  EXPECT_EQ(clef->font.lfHeight, -980);
  // Tablature: six lines, the left edge, and T A B centred on the header.
  const int yT = -2280;
  for (int k = 0; k < 6; ++k) EXPECT_TRUE(HasLine(r.log, {1080, yT - 150 * k}, {keyEnd, yT - 150 * k})) << k;
  EXPECT_TRUE(HasLine(r.log, {1080, yT}, {1080, yT - 750}));
  const CPoint letters[] = {{1230, yT - 225}, {1230, yT - 475}, {1230, yT - 725}};
  const char* names[] = {"T", "A", "B"};
  for (int i = 0; i < 3; ++i) {
    const auto* t = FindText(r.log, names[i]);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->at, letters[i]);
    EXPECT_EQ(t->font.lfHeight, -275);
    EXPECT_EQ(std::string(t->font.lfFaceName), "Times New Roman");
  }
  // The number of the system's first bar below the tablature header.
  const auto* number = FindText(r.log, "1");
  ASSERT_NE(number, nullptr);
  EXPECT_EQ(number->at, CPoint(1230, yT - 1080));
  EXPECT_EQ(number->font.lfHeight, 200);
  // The bars follow the header: three bars' closing lines on each staff.
  EXPECT_EQ(VerticalLinesBetween(r.log, yN, yN - 480).size(), 3u);
  EXPECT_EQ(VerticalLinesBetween(r.log, yT, yT - 750).size(), 3u + 1u);  // and the header's edge

  // The next system starts at bar 3 and shows its number.
  RecordingDC r2;
  EXPECT_EQ(song.staves[1].DrawSystem(r2.dc.get(), 1080, -3384, 3), 5);
  EXPECT_NE(FindText(r2.log, "4"), nullptr);
}

TEST(StaveDrawing, BarLinesAlignAcrossTracksAndEndAtTheStaveEdge) {
  // Track 0 shows its notation staff with a key of two sharps, track 1 tablature only.
  LayoutSong song(3, 2);
  song.SetKey(0, 2);
  ShowStaves(*song.tracks[0], true, -300, true, -1200);
  ShowStaves(*song.tracks[1], false, -300, true, -900);
  song.bars[1]->SetBarlines(static_cast<std::uint32_t>(BarlineKind::Double));
  song.Layout().EnsureLayout();
  CQVXStave& s = song.staves[0];
  RecordingDC r;
  r.SetPageMapping();
  EXPECT_EQ(s.DrawSystem(r.dc.get(), 1080, -1080, 0), 3);

  const int top0 = -1080 - 1200, top1 = -1080 - 1800 - 900;
  std::vector<int> lines0 = VerticalLinesBetween(r.log, top0, top0 - 750);
  std::vector<int> lines1 = VerticalLinesBetween(r.log, top1, top1 - 750);
  EXPECT_EQ(lines0, lines1);
  ASSERT_FALSE(lines1.empty());
  EXPECT_NEAR(lines1.back(), 1080 + s.GetWidth(), 3);
  // Both tracks' headers span the key, so their bars start together.
  EXPECT_TRUE(HasLine(r.log, {1080, top1}, {1080 + 240 + 300, top1}));
  EXPECT_GT(s.GetBarScale(), 0.9f);
  EXPECT_LT(s.GetBarScale(), 1.0f);
}

TEST(StaveDrawing, HiddenStavesAndDegenerateBars) {
  struct Case {
    const char* name;
    bool notation, tab;
    int barWidth;            // of every bar
    bool allSignatures;      // every bar shows its time signature, not only the first
    int firstBarLineX;       // x where the first bar's string lines start; 0: none drawn
    std::size_t textCount;   // texts drawn
    float scale;
  } cases[] = {
      // No key, no notation: the bars start right after the 300 of the header.
      {"tab only", false, true, 3200, false, 1080 + 300, 6, (10080.0f - 400 - 300) / (9600 - 400)},
      // Nothing shown: only the bar number, but the stretch is computed all the same.
      {"hidden", false, false, 3200, false, 0, 1, (10080.0f - 400 - 300) / (9600 - 400)},
      // Bars no wider than their time signature have nothing to stretch.
      {"no room", false, true, 400, true, 1080 + 300, 10, 1.0f},
  };
  for (const Case& c : cases) {
    LayoutSong song(3, 1, c.barWidth);
    if (c.allSignatures)
      for (auto& b : song.bars) b->ShowTimeSignature(TRUE);
    ShowStaves(*song.tracks[0], c.notation, -300, c.tab, -900);
    song.staves.emplace_back();
    song.staves[0].SetLayoutHost(&song);
    RecordingDC r;
    r.SetPageMapping();
    EXPECT_EQ(song.staves[0].DrawSystem(r.dc.get(), 1080, -1080, 0), 3) << c.name;
    EXPECT_EQ(r.log.texts.size(), c.textCount) << c.name;
    EXPECT_NE(FindText(r.log, "1"), nullptr) << c.name;
    EXPECT_FLOAT_EQ(song.staves[0].GetBarScale(), c.scale) << c.name;
    const bool barDrawn = HasLine(r.log, {c.firstBarLineX, -1980}, {c.firstBarLineX + 10, -1980}) ||
                          std::any_of(r.log.lines.begin(), r.log.lines.end(), [&](const auto& l) {
                            return l.size() == 2 && l[0].x == c.firstBarLineX && l[0].y == -1980 && l[1].x > l[0].x;
                          });
    EXPECT_EQ(barDrawn, c.firstBarLineX != 0) << c.name;
    if (!c.tab) EXPECT_TRUE(r.log.lines.empty()) << c.name;
  }
}

TEST(StaveDrawing, FirstTrackOffset) {
  struct Case {
    bool notation, tab;
    int offset;
  } cases[] = {{true, true, -300}, {false, true, -1200}, {false, false, -1200}, {true, false, -300}};
  for (const Case& c : cases) {
    LayoutSong song(1, 2);
    ShowStaves(*song.tracks[0], c.notation, -300, c.tab, -1200);
    ShowStaves(*song.tracks[1], true, -600, true, -700);
    CQVXStave s;
    s.SetLayoutHost(&song);
    EXPECT_EQ(s.GetFirstTrackOffset(), c.offset);
  }
  CQVXStave loose;
  EXPECT_EQ(loose.GetFirstTrackOffset(), 0);
  LayoutSong empty(1, 0);
  loose.SetLayoutHost(&empty);
  EXPECT_EQ(loose.GetFirstTrackOffset(), 0);
}

TEST(StaveDrawing, BeamedNotesStandOnStemsOnTheNotationStaff) {
  // A bar of eighths, beamed in pairs, stems up and down, with both staves shown.
  LayoutSong song(3, 1);
  ShowStaves(*song.tracks[0], true, -350, true, -1050);
  const int pitches[8] = {67, 71, 62, 69, 76, 79, 62, 59};
  for (int i = 0; i < 8; ++i) song.AddNotes(0, 0, 60u * i, 60, {{i % 2, pitches[i]}});
  song.tracks[0]->AutoBeam(0, 0);
  song.Layout().EnsureLayout();
  CRecordingDC dc;
  ASSERT_EQ(song.staves[0].DrawSystem(&dc, 1080, -1080, 0), 3);

  const int tabTop = -1080 - 1050;
  const std::string head(1, static_cast<char>(0xAF));
  std::vector<CPoint> heads, beamEnds;
  for (const CRecordedCall& c : dc.Find("TextOut"))
    if (c.text == head) heads.push_back(c.points[0]);
  for (const CRecordedCall& c : dc.Find("Polygon"))
    if (c.points[0].y > tabTop) beamEnds.insert(beamEnds.end(), {c.points[0], c.points[1]});
  ASSERT_EQ(heads.size(), 8u);
  ASSERT_EQ(beamEnds.size(), 8u);  // four beams, one from each pair's first stem to its second

  // Each head has a stem beside it that runs from the head to an end of its beam.
  for (CPoint h : heads) {
    bool found = false;
    for (const CRecordedCall& c : dc.Find("Polyline")) {
      if (c.points.size() != 2 || c.points[0].x != c.points[1].x || c.points[0].y != h.y) continue;
      if (std::abs(c.points[0].x - h.x) != 63 || c.points[1].y == h.y) continue;
      found = found || std::count(beamEnds.begin(), beamEnds.end(), c.points[1]) == 1;
    }
    EXPECT_TRUE(found) << "no stem under the head at " << h.x << "," << h.y << "\n" << dc.Dump();
  }
}
