/*
 * Drives the tracker that drags one end of a line, and checks hit testing, axis locks and the
 * rubber line. Pointer moves go straight into OnPointer or come from a scripted loop installed
 * with SetTrackLoop. A recording DC keeps the strokes, which are counted per segment to show that
 * none stays on screen.
 */
#include "model/symbols/line_end_tracker.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <utility>

#include "platform/gdi/recording_dc.h"

namespace {

// How often each segment was drawn; an even count means it is gone from the screen.
std::map<std::pair<std::pair<int, int>, std::pair<int, int>>, int> RubberLines(const CRecordingDC& dc) {
  std::map<std::pair<std::pair<int, int>, std::pair<int, int>>, int> count;
  for (const CRecordedCall& c : dc.Find("Polyline")) {
    // R2_NOT inverts what lies under the line, so a second stroke over the same segment restores
    // it. The even counts rest on this.
    EXPECT_EQ(c.state.rop2, R2_NOT);
    // The key has a direction: an erasing stroke drawn from the other end would be counted apart.
    ++count[{{c.points[0].x, c.points[0].y}, {c.points[1].x, c.points[1].y}}];
  }
  return count;
}

// A window layer that replays pointer positions and then ends as Esc would.
class ScriptedLoop : public ILineEndTrackLoop {
public:
  std::vector<CPoint> moves;
  CRecordingDC dc;
  int calls = 0;
  std::optional<Cursor> cursor;
  bool Track(CLineEndTracker& t, int hit, CWnd*) override {
    ++calls;
    cursor = t.GetCursor();
    t.DrawRubberLine(&dc);
    bool moved = false;
    // With |= each move is passed on even after one has returned true; || would skip the rest.
    for (CPoint p : moves) moved |= t.OnPointer(hit, p, &dc);
    t.EndRubberLine(&dc);
    return moved;
  }
  bool GetCursorPos(CWnd*, CPoint*) override { return false; }
  void SetCursor(Cursor c) override { cursor = c; }
};

}  // namespace

// The reach is uneven. With the point at (100, 100), an end at 103 hits and one at 104 misses, yet
// one at 96 still hits. If both ends are in reach, the start wins.
TEST(LineEndTracker, HitTestPrefersTheStartWithinHalfAHandle) {
  const struct {
    CPoint start, end;
    int hit;
  } cases[] = {
      {{100, 100}, {101, 99}, CLineEndTracker::kHitStart},  // both within reach
      {{104, 100}, {96, 100}, CLineEndTracker::kHitEnd},    // 4 right is out, 4 left is in
      {{100, 104}, {100, 96}, CLineEndTracker::kHitEnd},
      {{104, 104}, {200, 200}, CLineEndTracker::kHitNothing},
      {{103, 103}, {200, 200}, CLineEndTracker::kHitStart},
  };
  for (const auto& c : cases) {
    CLineEndTracker t;
    t.m_ptStart = c.start;
    t.m_ptEnd = c.end;
    EXPECT_EQ(t.HitTest(100, 100), c.hit) << c.start.x << "," << c.start.y;
  }
}

// The pointer goes to (40, 0), then (70, -20). Under kKeepX the end (50, 50) keeps x and finishes
// at (50, -20); under kKeepY it keeps y and finishes at (70, 50). With both flags nothing moves,
// and the cursor is the one for kKeepX.
TEST(LineEndTracker, LockFlagsKeepAnAxisOfTheMovingEnd) {
  const struct {
    int locks, hit;
    CPoint start, end;
    bool moved;
    ILineEndTrackLoop::Cursor cursor;
  } cases[] = {
      {0, 1, {10, 10}, {70, -20}, true, ILineEndTrackLoop::Cursor::Cross},
      {CLineEndTracker::kKeepX, 1, {10, 10}, {50, -20}, true, ILineEndTrackLoop::Cursor::SizeNS},
      {CLineEndTracker::kKeepY, 1, {10, 10}, {70, 50}, true, ILineEndTrackLoop::Cursor::SizeWE},
      {CLineEndTracker::kKeepX | CLineEndTracker::kKeepY, 1, {10, 10}, {50, 50}, false,
       ILineEndTrackLoop::Cursor::SizeNS},
      {CLineEndTracker::kKeepX, 0, {10, -20}, {50, 50}, true, ILineEndTrackLoop::Cursor::SizeNS},
  };
  for (const auto& c : cases) {
    CLineEndTracker t;
    t.m_ptStart = {10, 10};
    t.m_ptEnd = {50, 50};
    t.m_nLockFlags = c.locks;
    EXPECT_EQ(t.GetCursor(), c.cursor);
    CRecordingDC dc;
    t.DrawRubberLine(&dc);
    bool moved = t.OnPointer(c.hit, {40, 0}, &dc);
    moved |= t.OnPointer(c.hit, {70, -20}, &dc);
    t.EndRubberLine(&dc);
    EXPECT_EQ(moved, c.moved) << c.locks;
    EXPECT_EQ(t.m_ptStart, c.start) << c.locks;
    EXPECT_EQ(t.m_ptEnd, c.end) << c.locks;
    for (const auto& [segment, n] : RubberLines(dc)) EXPECT_EQ(n % 2, 0) << c.locks;
    EXPECT_EQ(dc.GetROP2(), R2_COPYPEN);
  }
}

TEST(LineEndTracker, PointerAtTheSamePlaceDrawsNothing) {
  CLineEndTracker t;
  t.m_ptEnd = {5, 5};
  CRecordingDC dc;
  EXPECT_FALSE(t.OnPointer(CLineEndTracker::kHitEnd, {5, 5}, &dc));
  EXPECT_TRUE(dc.Calls().empty());
}

TEST(LineEndTracker, TrackRefusesWithoutAnEndOrALoop) {
  CLineEndTracker t;
  // No loop is installed at this point, so even a valid end is refused.
  EXPECT_FALSE(t.Track(CLineEndTracker::kHitEnd, nullptr, 0, 0));
  ScriptedLoop loop;
  loop.moves = {{30, 40}};
  ILineEndTrackLoop* old = CLineEndTracker::SetTrackLoop(&loop);
  EXPECT_FALSE(t.Track(CLineEndTracker::kHitNothing, nullptr, 0, 0));
  EXPECT_EQ(loop.calls, 0);
  EXPECT_TRUE(loop.dc.Calls().empty());
  EXPECT_TRUE(t.Track(CLineEndTracker::kHitEnd, nullptr, 0, 0));
  EXPECT_EQ(t.m_ptEnd, CPoint(30, 40));
  EXPECT_EQ(t.m_ptStart, CPoint(0, 0));
  // Ended without a move: FALSE, and the end stays.
  loop.moves = {{30, 40}};
  EXPECT_FALSE(t.Track(CLineEndTracker::kHitEnd, nullptr, 0, 0));
  for (const auto& [segment, n] : RubberLines(loop.dc)) EXPECT_EQ(n % 2, 0);
  // The installed loop is a local, so the old pointer must be back before it goes out of scope.
  CLineEndTracker::SetTrackLoop(old);
}
