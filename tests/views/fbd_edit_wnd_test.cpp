// The fretboard-diagram editor laid over the page view, and the modal tracking loops.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include "model/pages/page.h"
#include "model/symbols/fbd_symbol.h"
#include "model/symbols/line_symbol.h"
#include "platform/gdi/dc.h"
#include "platform/ui/mouse_loop.h"
#include "widgets/fbd_edit_wnd.h"
#include "views/page_view_support.h"
#include "views/track_loops.h"

namespace {
// Puts one diagram on the page and opens its editor by the same call that editing a symbol's
// properties makes, so the installed hook is tested along the way.
class FbdEditTest : public PageViewFixture {
protected:
  void SetUp() override {
    PageViewFixture::SetUp();
    auto d = std::make_unique<CQVXFbdSymbol>();
    d->SetPosition(1000, -2000, FALSE);
    d->SetDocument(&doc);
    diagram = static_cast<CQVXFbdSymbol*>(Page().AddSymbol(std::move(d)));
    // Setting a hook returns the one before it. It is kept for TearDown, because
    // InstallPageViewHooks puts in its own.
    old = CQVXFbdSymbol::SetEditHook(nullptr);
    InstallPageViewHooks();
    CRectTracker::SetTrackLoop(&loop);  // the hooks put the real loops in place
    CLineEndTracker::SetTrackLoop(&loop);
    // Must follow the hooks, since the installed edit hook is what opens the editor in the view.
    diagram->EditProperties(0, 0, ToCWnd(view.get()));
    editor = view->GetFbdEditor();
  }
  void TearDown() override {
    CQVXFbdSymbol::SetEditHook(old);
    // The runner set by a test captures that test's local variables by reference, so it must not
    // outlive the test.
    CFbdEditWnd::SetDotLabelRunner(nullptr);
    PageViewFixture::TearDown();
  }
  // The middle of the cell of a string and fret, in the editor's pixels.
  CPoint Cell(int string, int fret) {
    DrawOnce(editor);
    const FbdGeometry g = diagram->GetGeometry();
    const CPoint at = diagram->GetPosition(FALSE);
    // Strings lie on the grid's lines and frets fill the spaces between columns, so only x moves
    // back by half a cell. With start fret 0, fret 3 lies 2.5 columns right of the grid's left
    // edge.
    CPoint p(at.x + g.grid.left + (fret - diagram->GetStartFret()) * g.columnWidth - g.columnWidth / 2,
             at.y + g.grid.top + string * g.rowHeight);
    CDC dc;
    // Sets up the editor's own mapping, without which LPtoDP would not give the pixels the mouse
    // handlers expect.
    editor->OnPrepareDC(&dc, nullptr);
    dc.LPtoDP(&p);
    return p;
  }
  CQVXFbdSymbol* diagram = nullptr;
  CFbdEditWnd* editor = nullptr;
  CQVXFbdSymbol::EditHook old = nullptr;
};
}  // namespace

TEST_F(FbdEditTest, OpensOverItsDiagramAndTheScrollBarsStepWithinTheirRanges) {
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->GetDiagram(), diagram);
  CRect r = view->PageToDevice(diagram->GetNormalizedRect());
  // The editor reaches 30 pixels past the diagram on the left, top and right, and 50 below: 80
  // extra in height less the 30 on top.
  EXPECT_EQ(editor->geometry(), QRect(r.left - 30, r.top - 30, r.Width() + 60, r.Height() + 80));

  using E = CFbdEditWnd;
  // The start fret stays within 0 to 24 and pages by 3, so 5 goes to 8 but 23 stops at 24. The
  // fret count does not go below 1.
  const struct {
    UINT bar;
    int from, code, to;
  } cases[] = {
      {E::kStartFretBar, 0, E::SB_LINELEFT, 0},   {E::kStartFretBar, 24, E::SB_LINERIGHT, 24},
      {E::kStartFretBar, 5, E::SB_PAGERIGHT, 8},  {E::kStartFretBar, 23, E::SB_PAGERIGHT, 24},
      {E::kFretCountBar, 2, E::SB_PAGELEFT, 1},   {E::kFretCountBar, 1, E::SB_LINELEFT, 1},
      {E::kFretCountBar, 8, E::SB_LINERIGHT, 9},  {E::kFretCountBar, 8, E::SB_THUMBTRACK, 8},
  };
  for (const auto& c : cases) {
    if (c.bar == E::kStartFretBar) diagram->SetStartFret(c.from);
    else diagram->SetFretCount(c.from);
    // The case before may have left the flag set.
    doc.SetModifiedFlag(false);
    editor->OnHScroll(c.bar, c.code);
    const int now = c.bar == E::kStartFretBar ? diagram->GetStartFret() : diagram->GetFretCount();
    EXPECT_EQ(now, c.to) << c.bar << " " << c.from << " " << c.code;
    // A step held back by a bound still marks the song, as from 0 to the left; only the
    // thumb-track code leaves it unmarked.
    EXPECT_EQ(doc.IsModified(), c.code != E::SB_THUMBTRACK) << c.bar << " " << c.code;
  }
}

TEST_F(FbdEditTest, DoubleClicksAddAndRemoveDotsAndClicksSelectThem) {
  // A dot stores a sounding note, not a fret: the open string's note plus 3 is fret 3.
  const int note = diagram->GetTuning().GetStringNote(2) + 3;
  doc.SetModifiedFlag(false);
  editor->OnLButtonDblClk(0, Cell(2, 3));
  ASSERT_EQ(diagram->GetDotCount(), 1);
  EXPECT_TRUE(diagram->GetDot(0).Matches(note, 2));
  EXPECT_EQ(diagram->GetDot(0).GetFillColor(), RGB(0, 0, 0));
  EXPECT_TRUE(doc.IsModified());
  editor->OnLButtonDblClk(0, Cell(4, 1));
  ASSERT_EQ(diagram->GetDotCount(), 2);

  tools.kind = ToolKind::None;  // no graphic tool: clicks select dots
  tools.make = [] { return std::make_unique<CQVXLine>(); };
  editor->OnLButtonDown(0, Cell(2, 3));
  EXPECT_TRUE(diagram->GetDot(0).IsSelected());
  EXPECT_EQ(tools.clones, 0);
  editor->OnLButtonDown(MK_SHIFT, Cell(4, 1));
  EXPECT_TRUE(diagram->GetDot(0).IsSelected());  // Shift keeps the others
  EXPECT_TRUE(diagram->GetDot(1).IsSelected());
  editor->OnLButtonDown(0, Cell(4, 1));
  // A plain click drops the rest of the selection, unlike the Shift click before it.
  EXPECT_FALSE(diagram->GetDot(0).IsSelected());

  // A double click on a cell that already has a dot removes it, and the dot on string 4 moves up
  // to index 0.
  editor->OnLButtonDblClk(0, Cell(2, 3));
  ASSERT_EQ(diagram->GetDotCount(), 1);
  EXPECT_EQ(diagram->GetDot(0).GetString(), 4);
}

TEST_F(FbdEditTest, ARightClickLabelsTheDotAndSharesOnlyWhatChanged) {
  // Already selected and labelled before the click, so it shows which properties spread to the
  // rest of the selection.
  FbdDot other(static_cast<std::uint8_t>(diagram->GetTuning().GetStringNote(0) + 5), 0);
  other.SetSelected(1);
  other.SetLabel("x");
  diagram->AddDot(other);
  bool confirm = false;
  // Stands in for the label dialog: returning false cancels, and the two flags say whether the
  // colour or the label is to be shared.
  CFbdEditWnd::SetDotLabelRunner([&](FbdDot& d, QWidget*, QPoint, bool* color, bool* text) {
    if (!confirm) return false;
    d.SetFillColor(RGB(255, 0, 0));
    d.SetLabel("R");
    *color = true;
    *text = false;
    return true;
  });
  // Cancelled on an empty cell: a new selected dot stays, nothing else changes.
  doc.SetModifiedFlag(false);
  editor->OnRButtonDown(0, Cell(3, 2));
  ASSERT_EQ(diagram->GetDotCount(), 2);
  EXPECT_TRUE(diagram->GetDot(1).IsSelected());
  EXPECT_EQ(diagram->GetDot(0).GetLabel(), "x");
  EXPECT_TRUE(doc.IsModified());
  // Confirmed with a new colour: the other selected dot takes the colour, not the label.
  confirm = true;
  // The cell now holds the dot from the cancelled click, so this edits dot 1 and adds none.
  editor->OnRButtonDown(0, Cell(3, 2));
  EXPECT_EQ(diagram->GetDot(1).GetFillColor(), RGB(255, 0, 0));
  EXPECT_EQ(diagram->GetDot(0).GetFillColor(), RGB(255, 0, 0));
  EXPECT_EQ(diagram->GetDot(0).GetLabel(), "x");
}

TEST_F(FbdEditTest, TheLineToolAddsAChildInHundredthsOfACellAtEveryZoom) {
  tools.kind = ToolKind::Graphic;
  tools.make = [] { return std::make_unique<CQVXLine>(); };
  for (float zoom : {1.0f, 2.0f}) {
    view->SetZoom(zoom);
    view->EditFbdSymbol(diagram);  // the editor takes the view's zoom when it opens
    // Fetched again, because opening the editor anew may replace the window the old pointer named.
    editor = view->GetFbdEditor();
    const int children = diagram->GetChildCount();
    const CPoint from = Cell(0, 1), to = Cell(5, 3);
    // The scripted loop moves the dragged end of the line straight to this point, in the editor's
    // pixels.
    loop.lineEnd = to;
    editor->OnLButtonDown(0, from);
    ASSERT_EQ(diagram->GetChildCount(), children + 1) << zoom;
    CQVXSymbol* line = diagram->GetChild(children);
    const FbdGeometry g = diagram->GetGeometry();
    // The start sits half a column right of the grid's left edge, half a row down.
    const CPoint p = line->GetPosition(FALSE);
    // A child's position counts hundredths of a cell, so 50 is half a column. The tolerance of 40
    // takes up the rounding to whole pixels.
    EXPECT_NEAR(p.x * g.columnWidth0 / 100.0, g.grid.left + g.columnWidth / 2.0, 40) << zoom;
    EXPECT_NEAR(p.y * g.rowHeight / 100.0, g.grid.top, 40) << zoom;
    // From string 0 to string 5 is five rows, a height of about 500 hundredths.
    EXPECT_NEAR(line->GetSize().cy * g.rowHeight / 100.0, 5 * g.rowHeight, 40) << zoom;
  }
}

TEST_F(FbdEditTest, DeletingTheDiagramClosesItsEditorFirst) {
  ASSERT_NE(editor, nullptr);
  doc.SelectSymbol(diagram, 1);
  view->OnDeleteSymbols();
  // Lets events posted by the deletion run before the editor is looked for.
  QApplication::processEvents();
  EXPECT_EQ(view->GetFbdEditor(), nullptr);
  // Compares addresses only; the deleted diagram must not be dereferenced here.
  for (int i = 0; i < Page().GetSymbolCount(); ++i) EXPECT_NE(Page().GetSymbol(i), diagram);
}

// The mouse moves by (5, -3). Each handle shifts only its own sides: the top left one takes 10, 20
// to 15, 17 and leaves 110, 220 alone.
TEST(TrackLoops, DraggedRectMovesTheHandlesSides) {
  const CRect r(10, 20, 110, 220);
  const struct {
    int hit;
    CRect expected;
  } cases[] = {
      {CRectTracker::hitMiddle, {15, 17, 115, 217}},   {CRectTracker::hitTopLeft, {15, 17, 110, 220}},
      {CRectTracker::hitBottomRight, {10, 20, 115, 217}}, {CRectTracker::hitTop, {10, 17, 110, 220}},
      {CRectTracker::hitLeft, {15, 20, 110, 220}},     {CRectTracker::hitNothing, r},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CWindowTrackLoops::DraggedRect(r, c.hit, CPoint(50, 50), CPoint(55, 47)), c.expected) << c.hit;
}

TEST(TrackLoops, ADragFollowsTheMouseUntilTheButtonGoesUpAndEscCancels) {
  CView w;
  w.resize(300, 300);
  w.show();
  CWindowTrackLoops loops;
  // Tracking runs an event loop of its own and does not return until the drag ends, so the mouse
  // events are queued beforehand. Qt takes ownership of a posted event.
  auto post = [&w](QEvent::Type type, QPoint p, Qt::MouseButton b) {
    QCoreApplication::postEvent(&w, new QMouseEvent(type, QPointF(p), QPointF(w.mapToGlobal(p)), b,
                                                    type == QEvent::MouseButtonRelease ? Qt::NoButton : b,
                                                    Qt::NoModifier));
  };
  CRectTracker t(CRect(10, 10, 60, 60), CRectTracker::resizeOutside);
  post(QEvent::MouseMove, QPoint(40, 40), Qt::LeftButton);
  post(QEvent::MouseButtonRelease, QPoint(50, 45), Qt::LeftButton);
  // Released at (50, 45) after starting at (30, 30), the drag moves the rectangle by (20, 15) from
  // its original place; the stop at (40, 40) leaves no trace.
  EXPECT_TRUE(loops.Track(t, ToCWnd(&w), CPoint(30, 30), false, nullptr));
  EXPECT_EQ(t.m_rect, CRect(30, 25, 80, 75));

  CRectTracker band;
  post(QEvent::MouseMove, QPoint(80, 90), Qt::LeftButton);
  // No button release is queued here, so Esc alone has to end the loop.
  QCoreApplication::postEvent(&w, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
  EXPECT_FALSE(loops.TrackRubberBand(band, ToCWnd(&w), CPoint(20, 20), true));
  // A cancelled drag must also clear the running state.
  EXPECT_FALSE(IsMouseLoopRunning());
}
