/*
 * Tests the line symbol from its record to the screen and the mouse. A line is a start point and a
 * signed size, and its tracker rectangle is left unnormalised: top-left means the start and
 * bottom-right the end, whichever way the line runs. Drags go through a stub loop that jumps
 * straight to the release point, which InstallLoop puts in place for one test.
 */
#include "model/symbols/line_symbol.h"

#include <gtest/gtest.h>

#include <optional>

#include "model/symbols/line_end_tracker.h"
#include "platform/core/archive.h"
#include "platform/gdi/recording_dc.h"

namespace {

std::vector<std::uint8_t> Bytes(std::initializer_list<int> v) {
  std::vector<std::uint8_t> out;
  for (int b : v) out.push_back(static_cast<std::uint8_t>(b));
  return out;
}

// The last two arguments are a signed size, not a second corner: (0, 0, 100, -100) runs from (0,
// 0) to (100, -100).
std::unique_ptr<CQVXLine> MakeLine(int x, int y, int w, int h) {
  auto line = std::make_unique<CQVXLine>();
  line->SetPosition(x, y, FALSE);
  line->SetSize({w, h});
  return line;
}

// A window layer whose drag takes the moving end to a release point.
class ReleaseAt : public ILineEndTrackLoop {
public:
  CPoint release;
  // Stays -2 when Track is not entered, which is how a test sees that no drag began.
  int hit = -2;
  CPoint cursorPos;
  std::optional<Cursor> cursor;
  bool Track(CLineEndTracker& t, int h, CWnd*) override {
    hit = h;
    bool moved = t.OnPointer(h, release, nullptr);
    return moved;
  }
  bool GetCursorPos(CWnd*, CPoint* p) override {
    *p = cursorPos;
    return true;
  }
  void SetCursor(Cursor c) override { cursor = c; }
};

// Swaps the loop in for one scope, even if an ASSERT leaves the test early. Declare it after the
// loop it installs: locals are destroyed in reverse, so the old loop is back before the new one is
// gone.
class InstallLoop {
public:
  explicit InstallLoop(ILineEndTrackLoop* loop) : m_old(CLineEndTracker::SetTrackLoop(loop)) {}
  ~InstallLoop() { CLineEndTracker::SetTrackLoop(m_old); }

private:
  ILineEndTrackLoop* m_old;
};

}  // namespace

TEST(Line, RecordRoundTrip) {
  // x 10, y -20, width 300, height -40, pen width 25, pen colour red, pen style 2, spare
  // 0x5A, reserved 9 (written back as 0).
  const auto bytes = Bytes({11, 10, 0, 0xEC, 0xFF, 0x2C, 1, 0xD8, 0xFF, 25, 0, 0, 0, 0xFF, 0, 0, 0, 2, 0, 0, 0, 0x5A, 9});
  // One type byte, four 16-bit values, three 32-bit values and two single bytes: 1 + 8 + 12 + 2 =
  // 23.
  ASSERT_EQ(bytes.size(), CQVXLine::kRecordSize);
  CArchive in(bytes);
  auto s = CreateSymbolByType(in.ReadU8());
  ASSERT_STREQ(s->GetRuntimeClassName(), "CQVXLine");
  EXPECT_TRUE(s->Load(in));
  EXPECT_TRUE(in.AtEnd());
  auto* line = static_cast<CQVXLine*>(s.get());
  // Values are little-endian and the size is signed: 0xD8 0xFF is -40, so the bottom is -20 - 40 =
  // -60.
  EXPECT_EQ(line->GetRect(FALSE), CRect(10, -20, 310, -60));
  EXPECT_EQ(line->GetPenWidth(), 25);
  EXPECT_EQ(line->GetPenColor(), RGB(255, 0, 0));
  EXPECT_EQ(line->GetPenStyle(), 2);
  EXPECT_EQ(line->GetSpareByte(), 0x5A);
  EXPECT_EQ(line->GetTrack(), -1);

  CArchive out;
  EXPECT_TRUE(line->Save(out));
  auto expected = bytes;
  expected.back() = 0;
  EXPECT_EQ(out.GetBuffer(), expected);

  CQVXLine copy;
  copy.CopyFrom(*line);
  CArchive again;
  copy.Save(again);
  EXPECT_EQ(again.GetBuffer(), expected);

  // Starts at 1 because the type byte is read outside EXPECT_THROW; with no bytes at all, that
  // read would throw first.
  for (std::size_t n = 1; n < bytes.size(); ++n) {
    CArchive cut(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(n)));
    auto c = CreateSymbolByType(cut.ReadU8());
    EXPECT_THROW(c->Load(cut), CArchiveException) << n;
  }
}

TEST(Line, NewLine) {
  CQVXLine line;
  EXPECT_EQ(line.GetRect(FALSE), CRect(0, 0, 720, -720));
  EXPECT_EQ(line.GetPenWidth(), 2);
  EXPECT_EQ(line.GetPenStyle(), 1);
  EXPECT_EQ(line.GetPenColor(), 0u);
  EXPECT_EQ(line.GetSpareByte(), 0);
  // Bits 0 and 2 stand for the tracker's top-left and bottom-right handles, the two ends of the
  // line.
  EXPECT_EQ(line.GetHandleMask(), 5u);
}

// A level or upright line is hit 1 unit to the side but not 2, and not past its ends. On the
// diagonal, (50, -45) is about 3.5 units off and counts, while (50, -30) is about 14 off and does
// not. A line of no size acts as a point.
TEST(Line, HitTest) {
  const struct {
    CRect line;  // x, y, width, height
    CPoint p;
    BOOL on;
  } cases[] = {
      {{0, 0, 100, 0}, {50, 1}, TRUE},
      {{0, 0, 100, 0}, {50, -1}, TRUE},
      {{0, 0, 100, 0}, {50, 2}, FALSE},
      {{0, 0, 100, 0}, {101, 0}, FALSE},
      {{0, 0, 100, 0}, {0, 500}, FALSE},
      {{0, 0, 100, -100}, {50, -45}, TRUE},
      {{0, 0, 100, -100}, {50, -30}, FALSE},
      {{0, 0, 100, -100}, {-1, 0}, FALSE},
      {{0, 0, 100, -100}, {0, -100}, FALSE},  // the corner off the line
      {{0, 0, 100, -100}, {100, 0}, FALSE},
      {{0, 0, 0, 100}, {1, 50}, TRUE},
      {{0, 0, 0, 100}, {2, 50}, FALSE},
      {{0, 0, 0, 100}, {0, 115}, FALSE},
      {{0, 0, 0, 100}, {500, 0}, FALSE},
      {{10, 10, 0, 0}, {11, 9}, TRUE},
      {{10, 10, 0, 0}, {10, 300}, FALSE},
  };
  for (const auto& c : cases) {
    auto line = MakeLine(c.line.left, c.line.top, c.line.right, c.line.bottom);
    EXPECT_EQ(line->HitTest(c.p, TRUE), c.on) << c.p.x << "," << c.p.y << " on " << c.line.right << "x" << c.line.bottom;
  }
}

TEST(Line, DrawsFromStartToEndAndFramesTheEnds) {
  CRecordingDC dc;
  dc.SetMapMode(MM_ANISOTROPIC);  // device = (x, -y)
  dc.SetWindowExt(1, -1);
  dc.SetViewportExt(1, 1);
  auto made = MakeLine(100, 200, 300, 400);
  CQVXLine& line = *made;
  line.SetPenColor(RGB(0, 0, 255));
  line.SetPenWidth(12);
  line.SetPenStyle(3);
  line.Select(1);
  // The start (100, 200) plus the origin (10, 20) is (110, 220); adding the size (300, 400) gives
  // (410, 620).
  line.Draw(&dc, 10, 20, 1, 1);
  const auto lines = dc.Find("Polyline");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].points, (std::vector<CPoint>{{110, 220}, {410, 620}}));
  // Stored styles are not the GDI numbers: 3 comes out as PS_DOT and, further down, 0 as PS_NULL.
  EXPECT_EQ(lines[0].state.pen.lopnStyle, static_cast<UINT>(PS_DOT));
  EXPECT_EQ(lines[0].state.pen.lopnWidth.x, 12);
  EXPECT_EQ(lines[0].state.pen.lopnColor, RGB(0, 0, 255));
  EXPECT_EQ(line.GetLastDrawnPoint(), CPoint(110, 220));
  // Not normalised: the start is the top-left corner, the end the bottom-right one.
  EXPECT_EQ(line.m_nStyle, static_cast<UINT>(CRectTracker::resizeOutside));
  EXPECT_EQ(line.m_rect, CRect(110, -220, 410, -620));
  EXPECT_EQ(dc.Find("FillRect").size(), 2u);
  EXPECT_EQ(line.HitTestHandles(CPoint(108, -218)), CRectTracker::hitTopLeft);
  EXPECT_EQ(line.HitTestHandles(CPoint(411, -622)), CRectTracker::hitBottomRight);
  // The line's own pen is out of the DC again, as GDI requires before a pen can be deleted.
  EXPECT_EQ(dc.GetCurrentPen(), CGdiObject::GetStockObject(BLACK_PEN));

  CRecordingDC invisible;
  line.SetPenStyle(0);
  line.Select(0);
  line.Draw(&invisible, 0, 0, 1, 1);
  ASSERT_EQ(invisible.Find("Polyline").size(), 1u);
  // The call is still made for an invisible line, but a null pen leaves no mark.
  EXPECT_EQ(invisible.Find("Polyline")[0].state.pen.lopnStyle, static_cast<UINT>(PS_NULL));
  EXPECT_TRUE(invisible.Find("FillRect").empty());
}

TEST(Line, RubberBandRunsFromPressToRelease) {
  ReleaseAt loop;
  InstallLoop installed(&loop);
  for (CPoint release : {CPoint(300, 250), CPoint(20, 10), CPoint(20, 250), CPoint(100, 100)}) {
    CQVXLine line;
    loop.release = release;
    // TRUE even for the release at (100, 100), where the loop reports no move.
    EXPECT_TRUE(line.TrackRubberBand(nullptr, {100, 100}, TRUE));
    EXPECT_EQ(loop.hit, CLineEndTracker::kHitEnd);
    EXPECT_EQ(line.m_rect.TopLeft(), CPoint(100, 100));
    EXPECT_EQ(line.m_rect.BottomRight(), release);
  }
}

TEST(Line, TrackMovesTheEndUnderThePoint) {
  ReleaseAt loop;
  InstallLoop installed(&loop);
  const struct {
    CPoint press;
    int hit;
    CRect after;
  } cases[] = {
      {{12, 21}, CLineEndTracker::kHitStart, {5, 5, 200, 100}},
      {{199, 102}, CLineEndTracker::kHitEnd, {10, 20, 5, 5}},
      {{100, 60}, CLineEndTracker::kHitNothing, {10, 20, 200, 100}},  // nothing moves
  };
  for (const auto& c : cases) {
    CQVXLine line;
    line.m_rect = CRect(10, 20, 200, 100);
    loop.release = {5, 5};
    loop.hit = -2;
    // TRUE also for the press that hits neither end and never enters the loop, so the result does
    // not tell whether the line moved.
    EXPECT_TRUE(line.Track(nullptr, c.press, FALSE, nullptr));
    EXPECT_EQ(loop.hit, c.hit == CLineEndTracker::kHitNothing ? -2 : c.hit);
    EXPECT_EQ(line.m_rect, c.after);
  }
}

TEST(Line, CrossCursorOverEitherEnd) {
  ReleaseAt loop;
  InstallLoop installed(&loop);
  CQVXLine line;
  line.m_nStyle = CRectTracker::resizeOutside;
  // The bottom is smaller than the top: the line runs from (100, 100) to (300, 20), and only those
  // two corners can be grabbed.
  line.m_rect = CRect(100, 100, 300, 20);
  const struct {
    CPoint at;
    UINT hitCode;
    BOOL set;
  } cases[] = {
      {{98, 102}, CRectTracker::kHtClient, TRUE},
      {{301, 18}, CRectTracker::kHtClient, TRUE},
      {{301, 102}, CRectTracker::kHtClient, FALSE},  // the other corners have no handles
      {{98, 18}, CRectTracker::kHtClient, FALSE},
      {{200, 60}, CRectTracker::kHtClient, FALSE},
      {{98, 102}, 2, FALSE},
  };
  for (const auto& c : cases) {
    loop.cursor.reset();
    loop.cursorPos = c.at;
    // The hit code counts as well as the point: the last case lies on the start but has code 2 and
    // is refused.
    EXPECT_EQ(line.SetCursor(nullptr, c.hitCode), c.set) << c.at.x << "," << c.at.y;
    EXPECT_EQ(loop.cursor.has_value(), c.set != FALSE);
    if (loop.cursor) EXPECT_EQ(*loop.cursor, ILineEndTrackLoop::Cursor::Cross);
  }
}
