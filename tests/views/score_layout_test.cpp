// The score view's geometry without a window: the mapping, bars and ticks under points,
// tracks, strings and tablature positions, snapping, the caret and the visible-bar table.
#include <gtest/gtest.h>

#include "model/layout_song_support.h"
#include "platform/gdi/dc.h"
#include "views/score_layout.h"

namespace {
constexpr int kTrackHeight = -2000;

// Bars of 4/4 (the first shows its time signature) on tracks of the given tablature offsets.
struct Song {
  explicit Song(int bars, std::vector<int> tabOffsets = {-1050}, bool notation = false)
      : song(bars, static_cast<int>(tabOffsets.size())) {
    for (std::size_t t = 0; t < tabOffsets.size(); ++t) {
      CTabTrack& track = *song.tracks[t];
      CStaffWord tab = track.GetTabStaff();
      tab.Set(CStaffWord::kShownBit | CStaffWord::kLaidOutBit, true);
      tab.SetOffset(tabOffsets[t]);
      track.SetTabStaff(tab);
      CStaffWord n = track.GetNotationStaff();
      n.Set(CStaffWord::kShownBit | CStaffWord::kLaidOutBit, notation);
      n.SetOffset(-350);
      track.SetNotationStaff(n);
      track.SetHeight(kTrackHeight);
    }
  }
  CScoreLayout Layout(int first = 0, int zoom = 100, int vscroll = 0, CSize client = CSize(1200, 600)) {
    CScoreLayout l;
    l.Compute(song, first, client, CScoreMapping{zoom, vscroll}, 120);
    return l;
  }
  LayoutSong song;
};
}  // namespace

TEST(ScoreMapping, TwipsWithYUpFromTheClientTopAtTwoZoomsAndScrolls) {
  struct Case {
    int zoom, vscroll;
    CPoint device, logical;
  } cases[] = {
      {100, 0, {0, 0}, {0, 210}},       {100, 0, {100, 100}, {1440, -1230}}, {100, 0, {1, 1}, {14, 196}},
      {133, 0, {133, 133}, {1440, -1230}}, {133, 0, {1, 1}, {11, 199}},     {100, 10, {0, 0}, {0, -222}},
      {133, 10, {0, -30}, {0, 210}},    {133, 10, {7, 5}, {76, -169}},
  };
  for (const Case& c : cases) {
    const CScoreMapping m{c.zoom, c.vscroll};
    EXPECT_EQ(m.ToLogical(c.device), c.logical) << c.zoom << " " << c.vscroll << " " << c.device.x;
    // The same as a DC with the mapping rounds.
    CDC dc;
    m.Prepare(&dc);
    CPoint p = c.device;
    dc.DPtoLP(&p);
    EXPECT_EQ(p, c.logical);
  }
  EXPECT_EQ(CScoreMapping({100, 0}).ToDevice({1440, 210}), CPoint(100, 0));
  EXPECT_EQ(CScoreMapping({133, 10}).ToDevice({1440, 210 - 1440}), CPoint(133, 103));
}

TEST(ScoreLayout, BarAndTickAtPointFromTheFirstVisibleBar) {
  Song s(4);
  // Bar 0 shows its time signature: its first tick at 600 and 2600/480 twips a tick; the
  // others at 200 and 6.25.
  struct Case {
    int first;
    int x;
    int bar, preceding, tick;
  } cases[] = {
      {0, 100, 0, 0, -10},                    // left of the bars: the first visible bar
      {0, 560, 0, 0, -10},                    // before the first tick: at most 10 ticks early
      {0, 560 + 3200 + 200 + 625, 1, 3200, 580},
      {0, 560 + 3200 + 150, 1, 3200, 472},    // 8 ticks before the bar
      {0, 560 + 3200 + 100, 1, 3200, 470},    // 16 before: 10
      {0, 560 + 4 * 3200 + 900, 3, 9600, 1440 + 624},  // right of the last bar: the last bar
      {1, 100, 1, 0, 470},
      {1, 560 + 200 + 625, 1, 0, 580},
      {2, 560 + 3200 + 200, 3, 3200, 1440},
  };
  for (const Case& c : cases) {
    const CScoreLayout l = s.Layout(c.first);
    int preceding = -1;
    EXPECT_EQ(l.BarAtPoint({c.x, -1500}, &preceding), c.bar) << c.first << " " << c.x;
    EXPECT_EQ(preceding, c.preceding) << c.first << " " << c.x;
    EXPECT_EQ(l.TickAtPoint({c.x, -1500}), c.tick) << c.first << " " << c.x;
  }
  // A first bar past the end is limited to the last bar.
  EXPECT_EQ(s.Layout(9).GetFirstVisibleBar(), 3);
}

TEST(ScoreLayout, ASongWithoutBarsHasLastIndexZeroAndNothingToShow) {
  Song s(0);
  const CScoreLayout l = s.Layout();
  EXPECT_EQ(l.GetLastBar(), 0);
  EXPECT_TRUE(l.GetBars().empty());
  EXPECT_EQ(l.GetVisibleBarCount(), 0);
  EXPECT_EQ(l.BarAtPoint({3000, 0}), 0);
  EXPECT_EQ(l.TickAtPoint({3000, 0}), 0);
  EXPECT_EQ(l.PointFromTick(100, 10, true, 0), CPoint(0, 0));
}

TEST(ScoreLayout, TheKeyIsMeasuredBeforeAnyTrackSoEveryTrackStartsItsBarsThere) {
  Song plain(2, {-1050, -1050});
  EXPECT_EQ(plain.Layout().GetBarsLeft(), 560);
  // Track 0 shows only tablature, track 1 its notation too; A major has three sharps.
  Song keyed(2, {-1050, -1050});
  keyed.song.SetKey(0, 3);
  CStaffWord n = keyed.song.tracks[1]->GetNotationStaff();
  n.Set(CStaffWord::kShownBit | CStaffWord::kLaidOutBit, true);
  keyed.song.tracks[1]->SetNotationStaff(n);
  const CScoreLayout l = keyed.Layout();
  const int k = keyed.song.keys.front()->GetWidth();
  ASSERT_GT(k, 0);
  EXPECT_EQ(l.GetBarsLeft(), 560 + k);
  // The same tick lies at the same x on both tracks.
  const CPoint onTab = l.PointFromTick(600, 0, true, 0);
  const CPoint onNotation = l.PointFromTick(600, 0, true, 1);
  EXPECT_EQ(onTab.x, onNotation.x);
  EXPECT_EQ(l.TickAtPoint({onTab.x, -1500}), 600);
  EXPECT_EQ(l.TickAtPoint({onTab.x, -3500}), 600);
}

TEST(ScoreLayout, TracksStringsAndTablaturePositionsUseEachTracksOwnStaff) {
  // Two tracks whose tablature staves lie at different offsets.
  Song s(2, {-1050, -1350});
  const CScoreLayout l = s.Layout();
  struct Case {
    int y;
    int track, string, position;
  } cases[] = {
      {-10, 0, 0, -69},      {-1050, 0, 0, 0},       {-1050 - 150, 0, 1, 10}, {-1050 - 164, 0, 1, 10},
      {-2050, 1, 0, -86},  // just into track 1: above its staff
      {-2000 - 1350 - 450, 1, 3, 30}, {-2000 - 1350 - 1200, 1, 5, 80}, {-9000, 1, 5, 376},  // below all: the last
      {500, 1, 0, 0},        // above the tracks: the last track, clamped to string 0
  };
  for (const Case& c : cases) {
    EXPECT_EQ(l.TrackAtPoint({1000, c.y}), c.track) << c.y;
    EXPECT_EQ(l.StringAtPoint({1000, c.y}), c.string) << c.y;
    if (c.y != 500) EXPECT_EQ(l.TabPositionAtPoint({1000, c.y}), c.position) << c.y;
  }
  // A position asked for another track than the one under the point.
  EXPECT_EQ(l.TabPositionAtPoint({1000, -1050 - 300}, 1), (-1050 - 300 + 2000 + 1350) / -15);
  // Points of ticks: y on the track's own staff, relative to its origin.
  EXPECT_EQ(l.PointFromTick(0, 20, true, 0).y, -1050 - 300);
  EXPECT_EQ(l.PointFromTick(0, 20, true, 1).y, -1350 - 300);
}

TEST(ScoreLayout, PointFromTickWalksTheVisibleBars) {
  Song s(4);
  struct Case {
    int first, tick, x;
  } cases[] = {
      {0, 0, 560 + 600},  {0, 480, 560 + 3200 + 200}, {0, 580, 560 + 3200 + 200 + 625},
      {1, 0, 560},        // before the first visible bar: the bars' left x
      {1, 960, 560 + 3200 + 200},
      {0, 5000, 560 + 3 * 3200 + 200 + 3560 * 25 / 4},  // past the end: in the last bar
  };
  for (const Case& c : cases) EXPECT_EQ(s.Layout(c.first).PointFromTick(c.tick, 0, true, 0).x, c.x) << c.tick;
}

TEST(ScoreLayout, SnapTickToGrid) {
  struct Case {
    int offset, duration, barLength, snapped;
  } cases[] = {
      {300, 480, 480, 0},   {400, 240, 480, 240}, {100, 240, 480, 0},   {60, 120, 480, 60},
      {180, 120, 480, 120}, {420, 120, 480, 360}, {250, 120, 480, 240}, {95, 90, 480, 90},
      {470, 90, 480, 390},  {50, 45, 480, 45},    {470, 45, 480, 435},  {29, 15, 480, 15},
      {130, 80, 480, 80},   {100, 180, 480, 90},  {300, 180, 480, 180}, {100, 60, 480, 60},
      // A bar shorter than the note: never before the bar's start.
      {60, 240, 120, 0},    {10, 90, 60, 0},      {10, 45, 30, 0},      {-10, 120, 480, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CScoreLayout::SnapOffset(c.offset, c.duration, c.barLength), c.snapped)
        << c.offset << " " << c.duration << " " << c.barLength;
  Song s(3);
  EXPECT_EQ(s.Layout().SnapTickToGrid(480 + 420, 120, 1), 480 + 360);
  EXPECT_EQ(s.Layout().SnapTickToGrid(777, 120, 9), 777) << "no such bar";
}

TEST(ScoreLayout, CaretSitsOnItsStringAtBothZoomsAndScrolls) {
  Song s(4);
  struct Case {
    int zoom, vscroll;
    CSize size;
    CPoint offset;
  } cases[] = {{100, 0, {10, 12}, {-5, 2}}, {133, 0, {13, 15}, {-6, 2}}, {150, 10, {15, 18}, {-7, 3}}};
  for (const Case& c : cases) {
    const CScoreLayout l = s.Layout(1, c.zoom, c.vscroll);
    EXPECT_EQ(l.CaretSize(), c.size) << c.zoom;
    // String 2 at tick 580 of bar 1, the first visible one.
    const CPoint logical(560 + 200 + 625, -1050 - 300);
    const CPoint expected = CScoreMapping{c.zoom, c.vscroll}.ToDevice(logical);
    EXPECT_EQ(l.CaretPosition(2, 580, 0), CPoint(expected.x + c.offset.x, expected.y + c.offset.y)) << c.zoom;
  }
}

TEST(ScoreLayout, VisibleBarsStopAtTheRightEdgeAndTheTableKeepsEighteen) {
  Song s(6);
  // 1200 pixels at zoom 100 are 17280 twips: bars at 560, 3760, ... 16560 (the sixth, cut).
  CScoreLayout l = s.Layout(0, 100, 0, CSize(1200, 600));
  EXPECT_EQ(l.GetBars().size(), 6u);
  EXPECT_EQ(l.GetVisibleBarCount(), 6) << "the cut bar is the song's last";
  l = s.Layout(0, 100, 0, CSize(800, 600));  // 11520 twips: bars 0-3, the fourth cut
  EXPECT_EQ(l.GetBars().size(), 4u);
  EXPECT_EQ(l.GetVisibleBarCount(), 3);
  ASSERT_EQ(l.GetVisibleTable().size(), 4u);
  EXPECT_EQ(l.GetVisibleTable()[0].x, 560 + 100) << "a bar with a time signature has a lead-in";
  EXPECT_EQ(l.GetVisibleTable()[1].x, 560 + 3200);
  EXPECT_FLOAT_EQ(l.GetVisibleTable()[1].twipsPerTick, 6.25f);

  // Many narrow bars at a small zoom: at most 18 entries.
  Song narrow(60);
  for (auto& b : narrow.song.bars) b->SetWidth(700);
  l = narrow.Layout(0, 42, 0, CSize(1900, 600));
  EXPECT_GT(l.GetBars().size(), 18u);
  EXPECT_EQ(l.GetVisibleTable().size(), 18u);
  EXPECT_EQ(l.GetVisibleBarCount(), 18);
}
