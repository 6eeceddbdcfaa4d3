/*
 * Tests the tracker's hit codes, its drawing and its hand-over of mouse tracking to an installed
 * loop. Rectangles are in device pixels and may be stored with swapped corners, which matters to
 * hit codes but not to the painted shape. Drawing is checked through a log of rectangles and
 * fills. The loop is shared by all trackers, so a test that installs one must put the old one
 * back.
 */
#include "model/symbols/rect_tracker.h"

#include <gtest/gtest.h>

#include "draw_log_support.h"

TEST(RectTracker, HitCodesFollowTheStoredCorners) {
  // Handles are four pixels wide and lie outside the box: the top-left one covers 96 to 100 both
  // ways, so (98, 98) hits it, while (120, 98) falls between two handles.
  CRectTracker t(CRect(100, 100, 200, 160), CRectTracker::resizeOutside);
  struct Case { CPoint p; int hit; };
  const Case cases[] = {
      {{98, 98}, CRectTracker::hitTopLeft},     {{201, 98}, CRectTracker::hitTopRight},
      {{201, 161}, CRectTracker::hitBottomRight}, {{98, 161}, CRectTracker::hitBottomLeft},
      {{149, 98}, CRectTracker::hitTop},        {{201, 129}, CRectTracker::hitRight},
      {{149, 161}, CRectTracker::hitBottom},    {{98, 129}, CRectTracker::hitLeft},
      {{150, 130}, CRectTracker::hitMiddle},    {{300, 300}, CRectTracker::hitNothing},
      {{120, 98}, CRectTracker::hitNothing},  // the margin between handles
  };
  for (const Case& c : cases) EXPECT_EQ(t.HitTest(c.p), c.hit) << c.p.x << "," << c.p.y;

  // A line from (200, 160) to (100, 100): handle 0 stays on the start.
  CRectTracker line(CRect(200, 160, 100, 100), CRectTracker::resizeOutside);
  EXPECT_EQ(line.HitTest({201, 161}), CRectTracker::hitTopLeft);
  EXPECT_EQ(line.HitTest({98, 98}), CRectTracker::hitBottomRight);

  // Without resize handles only the inside counts; small boxes lose their middle handles.
  CRectTracker frame(CRect(100, 100, 200, 160), CRectTracker::solidLine);
  // The left and top edges count as inside.
  EXPECT_EQ(frame.HitTest({100, 100}), CRectTracker::hitMiddle);
  CRectTracker small(CRect(0, 0, 8, 8), CRectTracker::resizeOutside);
  // The low four bits are the corner handles, which remain at any size; the 100 x 60 box has room
  // for all eight.
  EXPECT_EQ(small.GetHandleMask(), 0x0Fu);
  EXPECT_EQ(t.GetHandleMask(), 0xFFu);
}

TEST(RectTracker, DrawsInDevicePixelsAndStyleZeroDrawsNothing) {
  DrawLog log;
  auto dc = MakeLoggingDC(&log);
  // The mapping is in force so that the pixel coordinates expected below show that Draw does not
  // pass them through it; the map mode must be back afterwards.
  SetScoreMapping(*dc);
  CRectTracker t(CRect(10, 10, 30, 20), 0);
  t.Draw(dc.get());
  EXPECT_TRUE(log.rectangles.empty() && log.fills.empty());

  t.m_nStyle = CRectTracker::solidLine | CRectTracker::resizeOutside;
  t.Draw(dc.get());
  ASSERT_EQ(log.rectangles.size(), 1u);
  EXPECT_EQ(log.rectangles[0], CRect(10, 10, 30, 20));
  EXPECT_EQ(log.fills.size(), 6u);  // 20 x 10 pixels: no middle handles on the short sides
  EXPECT_EQ(log.fills[0], CRect(6, 6, 10, 10));
  EXPECT_EQ(dc->GetMapMode(), MM_ISOTROPIC);
}

TEST(RectTracker, AHatchedBorderIsABandAHandleWideOutsideTheFrame) {
  DrawLog log;
  auto dc = MakeLoggingDC(&log);
  SetScoreMapping(*dc);
  // The corners are stored swapped, yet the band surrounds the normalised box (10, 10, 30, 20).
  // The side strips run only from 10 to 20, so the corners are not painted twice.
  CRectTracker t(CRect(30, 20, 10, 10), CRectTracker::hatchedBorder);
  t.Draw(dc.get());
  EXPECT_TRUE(log.rectangles.empty());
  EXPECT_EQ(log.fills, (std::vector<CRect>{{6, 6, 34, 10}, {6, 20, 34, 24}, {6, 10, 10, 20}, {30, 10, 34, 20}}));
}

namespace {
// Stands in for a mouse drag: it moves the box 5 to the right and reports a change.
class ScriptedLoop : public IRectTrackLoop {
public:
  bool Track(CRectTracker& t, CWnd*, CPoint, bool, CWnd*) override {
    t.m_rect.OffsetRect(5, 0);
    return true;
  }
  bool TrackRubberBand(CRectTracker&, CWnd*, CPoint, bool) override { return false; }
  bool SetCursor(const CRectTracker&, CWnd*, int) override { return true; }
};
}  // namespace

TEST(RectTracker, TrackingNeedsTheWindowLayersLoop) {
  CRectTracker t(CRect(0, 0, 10, 10), CRectTracker::resizeOutside);
  // With no loop installed, Track reports no change instead of failing.
  EXPECT_FALSE(t.Track(nullptr, {1, 1}));
  ScriptedLoop loop;
  IRectTrackLoop* old = CRectTracker::SetTrackLoop(&loop);
  EXPECT_TRUE(t.Track(nullptr, {1, 1}));
  EXPECT_EQ(t.m_rect, CRect(5, 0, 15, 10));
  EXPECT_TRUE(t.SetCursor(nullptr, CRectTracker::kHtClient));
  // The loop would answer true, so the tracker itself must turn down a hit code other than the
  // client area.
  EXPECT_FALSE(t.SetCursor(nullptr, 2));
  // The local loop dies with this test, so the shared pointer must not keep its address.
  CRectTracker::SetTrackLoop(old);
}
