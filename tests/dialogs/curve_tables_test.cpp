/*
 * Checks the tick-by-tick bend table and the slide point list without a window: points go in
 * through Load, are changed by drags, inserts and limits, and are read back as points or single
 * values. The expected numbers pin the conversion in both directions, so a change in rounding, in
 * limits or in the boundary between two levels shows up here.
 */
#include <gtest/gtest.h>

#include "dialogs/bend_table.h"
#include "dialogs/slide_points.h"

namespace {
// Copies up to but not including to, so Range(t, 11, 21) covers ticks 11 to 20; both ends must lie
// within the table.
std::vector<int> Range(const CBendTable& t, int from, int to) {
  return std::vector<int>(t.GetValues().begin() + from, t.GetValues().begin() + to);
}

TEST(BendTable, PointsToTableAndBack) {
  CBendTable t;
  t.Load({}, 120);
  EXPECT_EQ(t.ToPoints(), (std::vector<BendPoint>{{0, 64, 0}}));
  // Each value holds to the next point; points at or past the end are dropped.
  t.Load({{0, 64, 0}, {0, 80, 10}, {0, 0, 20}, {0, 100, 30}, {0, 127, 40}}, 35);
  EXPECT_EQ(t.GetValue(9), 64);
  EXPECT_EQ(t.GetValue(10), 80);
  EXPECT_EQ(t.GetValue(34), 100);
  // A value of 0 is written back with a first field of 1, though it was loaded with 0.
  EXPECT_EQ(t.ToPoints(), (std::vector<BendPoint>{{0, 64, 0}, {0, 80, 10}, {1, 0, 20}, {0, 100, 30}}));
}

TEST(BendTable, DragInterpolates) {
  CBendTable t;
  t.Load({}, 40);
  t.BeginDrag(10, 64);
  t.DragTo(10, 64);
  // From 64 at tick 10 to 84 at tick 20 is 20 over 10 ticks, so each tick adds 2.
  t.DragTo(20, 84);
  EXPECT_EQ(Range(t, 11, 21), (std::vector<int>{66, 68, 70, 72, 74, 76, 78, 80, 82, 84}));
  // Backwards, and off the left end: only ticks inside the table are written.
  t.DragTo(15, 74);
  EXPECT_EQ(Range(t, 15, 21), (std::vector<int>{74, 76, 78, 80, 82, 84}));
  t.BeginDrag(2, 64);
  // The line falls 64 over 8 ticks, so ticks 1 and 0 get 56 and 48 although the drag ends at -6.
  t.DragTo(-6, 0);
  EXPECT_EQ(Range(t, 0, 3), (std::vector<int>{48, 56, 64}));
  // A drag past the end leaves the last point where it was.
  t.BeginDrag(38, 64);
  // 63 over 7 ticks is 9 a tick, so tick 39 gets 64 + 9 = 73.
  t.DragTo(45, 127);
  EXPECT_EQ(t.GetValue(39), 73);
}

TEST(BendTable, UpOnlyAndScrolling) {
  EXPECT_EQ(CBendTable::LimitValue(40, true), 63);
  EXPECT_EQ(CBendTable::LimitValue(40, false), 40);
  EXPECT_EQ(CBendTable::LimitValue(200, true), 127);
  EXPECT_EQ(CBendTable::LimitValue(-3, false), 0);
  CBendTable t;
  t.Load({{0, 30, 0}, {0, 90, 5}}, 10);
  // RaiseToCentre lifts 30 to 64, whereas LimitValue with the up-only flag stops at 63.
  t.RaiseToCentre();
  EXPECT_EQ(t.ToPoints(), (std::vector<BendPoint>{{0, 64, 0}, {0, 90, 5}}));
  t.Load({}, 120);
  EXPECT_EQ(t.GetScrollMax(200), 0);
  t.Load({}, 300);
  EXPECT_EQ(t.GetScrollMax(200), 100);
}

TEST(SlidePoints, SnapAndWriteAtTheBoundaries) {
  struct Case {
    int level, snapped, msb, lsb;
  };
  // Levels snap to steps of 3200 and change over halfway: 1599 goes to 0, 1600 to 3200. The top
  // step is 12700, not 12800.
  for (const Case& c : {Case{0, 0, 0, 1}, Case{1599, 0, 0, 1}, Case{1600, 3200, 32, 0}, Case{4799, 3200, 32, 0},
                        Case{4800, 6400, 64, 0}, Case{7999, 6400, 64, 0}, Case{8000, 9600, 96, 0},
                        Case{11199, 9600, 96, 0}, Case{11200, 12700, 127, 127}, Case{20000, 12700, 127, 127}}) {
    const int snapped = CSlidePoints::Snap(c.level);
    EXPECT_EQ(snapped, c.snapped) << c.level;
    EXPECT_EQ(CSlidePoints::ToBendPoint(7, snapped), BendPoint(c.lsb, c.msb, 7)) << c.level;
  }
}

TEST(SlidePoints, LoadWriteAndTheEndPoint) {
  CSlidePoints s;
  s.Load({}, 120, 10);
  EXPECT_EQ(s.GetPoints(), (std::vector<CPoint>{{10, 6400}, {130, 6400}}));
  // The closing point at 10 + 120 = 130 marks the end and is not written.
  EXPECT_EQ(s.ToBendPoints(), (std::vector<BendPoint>{{0, 64, 10}}));
  // Points from a file are ordered and kept left of the end.
  s.Load({{0, 96, 60}, {0, 32, 0}, {0, 127, 500}}, 120, 0);
  EXPECT_EQ(s.GetPoints(), (std::vector<CPoint>{{0, 3200}, {60, 9600}, {120, 12700}, {120, 6400}}));
  s.Clear();
  EXPECT_EQ(s.GetCount(), 2);
}

TEST(SlidePoints, DraggingKeepsNeighboursAndTheEnds) {
  CSlidePoints s;
  s.Load({{0, 64, 0}, {0, 64, 50}}, 120, 0);
  s.DragTo(2, {60, 0});  // the end point stays
  EXPECT_EQ(s.GetPoint(2), CPoint(120, 6400));
  s.DragTo(0, {30, 13000});  // the first point only moves up and down
  EXPECT_EQ(s.GetPoint(0), CPoint(0, 12700));
  s.DragTo(1, {200, 100});  // never past a neighbour
  EXPECT_EQ(s.GetPoint(1), CPoint(120, 0));
  s.DragTo(1, {-5, 5000});
  EXPECT_EQ(s.GetPoint(1), CPoint(0, 6400));
  EXPECT_EQ(s.HitTest({4, 12400}), 0);
  EXPECT_EQ(s.HitTest({60, 12400}), -1);
}

TEST(SlidePoints, InsertionIsOrderedAndSnapped) {
  CSlidePoints s;
  s.Load({}, 120, 0);
  EXPECT_EQ(s.Insert({40, 9000}), 1);
  // The new point lands before the one at 40, so it takes index 1 and pushes that one to 2.
  EXPECT_EQ(s.Insert({20, 2000}), 1);
  EXPECT_EQ(s.GetPoints(), (std::vector<CPoint>{{0, 6400}, {20, 3200}, {40, 9600}, {120, 6400}}));
  EXPECT_EQ(s.Insert({120, 5000}), -1);
  EXPECT_EQ(s.Insert({300, 5000}), -1);
  EXPECT_EQ(s.Insert({-1, 5000}), -1);
  EXPECT_EQ(s.GetCount(), 4);
}
}  // namespace
