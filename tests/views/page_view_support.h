#pragma once
// A page view on a laid-out song without the main frame: the editing tools and the
// tracking loops are scripted.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <optional>

#include "model/clip_buffer.h"
#include "model/document.h"
#include "model/symbols/line_end_tracker.h"
#include "model/symbols/rect_tracker.h"
#include "views/page_view.h"

class FakePageTools : public CPageViewTools {
public:
  ToolKind GetToolKind() override { return kind; }
  std::unique_ptr<CQVXSymbol> ClonePrototypeSymbol() override {
    ++clones;
    return make ? make() : nullptr;
  }
  CClipBuffer* GetClipBuffer() override { return &clip; }

  ToolKind kind = ToolKind::Select;
  std::function<std::unique_ptr<CQVXSymbol>()> make;
  int clones = 0;
  CClipBuffer clip;
};

// Every drag ends on `result` (none: the user let go where it began); a line drag moves
// the end to lineEnd.
class ScriptedTrackLoop : public IRectTrackLoop, public ILineEndTrackLoop {
public:
  bool Track(CRectTracker& t, CWnd*, CPoint, bool, CWnd*) override { return Apply(t); }
  bool TrackRubberBand(CRectTracker& t, CWnd*, CPoint p, bool) override {
    t.m_rect = CRect(p, p);
    return Apply(t);
  }
  bool SetCursor(const CRectTracker&, CWnd*, int) override { return false; }
  bool Track(CLineEndTracker& t, int hit, CWnd*) override {
    if (!lineEnd) return false;
    t.MovingEnd(hit) = *lineEnd;
    return true;
  }
  bool GetCursorPos(CWnd*, CPoint*) override { return false; }
  void SetCursor(Cursor) override {}

  std::optional<CRect> result;
  std::optional<CPoint> lineEnd;

private:
  bool Apply(CRectTracker& t) {
    if (!result) return false;
    t.m_rect = *result;
    return true;
  }
};

class PageViewFixture : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  CQVXPage& Page() { return *view->GetCurrentPageObject(); }
  // A rectangle on the current page (page coordinates).
  CQVXSymbol* AddBox(int x, int y, int w, int h);
  // Takes off every symbol but the staves layer.
  void ClearPage();
  // The middle of a symbol in client pixels.
  CPoint At(const CQVXSymbol* s) const;
  // Draws the view once, as a paint would, so the selected symbols know their trackers.
  void DrawView();
  void Click(CPoint p, UINT flags);
  bool Enabled(UINT id);

  QTemporaryDir dir;
  CQVX20Doc doc;
  FakePageTools tools;
  ScriptedTrackLoop loop;
  std::unique_ptr<CQVX20PageView> view;
  IRectTrackLoop* oldLoop = nullptr;
  ILineEndTrackLoop* oldLineLoop = nullptr;
};

// Draws a view once, as a paint would.
void DrawOnce(CView* v);

// Lays the song out and puts one of each page symbol on its first page, below the staves:
// a text box in a rectangle, an ellipse, a line, a chord diagram (G) and a fretboard
// diagram with a scale's dots. Returns the text box.
CQVXSymbol* AddPageSymbols(CQVX20Doc& doc);
