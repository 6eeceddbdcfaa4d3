// The page view: its mapping, zoom and scrolling, paging, selecting and framing, the symbol
// commands, placing the tools' symbols, drops, and the page window's status bar.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiSubWindow>
#include <QFileInfo>
#include <QPrinter>
#include <QTemporaryDir>
#include <optional>

#include "model/chord.h"
#include "model/clip_buffer.h"
#include "model/document.h"
#include "model/event.h"
#include "model/note.h"
#include "model/pages/page.h"
#include "model/symbols/fbd_symbol.h"
#include "model/symbols/music_symbol.h"
#include "model/symbols/rectangle_symbol.h"
#include "model/symbols/text_symbol.h"
#include "platform/core/archive.h"
#include "platform/core/msgbox.h"
#include "platform/core/profile.h"
#include "platform/gdi/dc.h"
#include "platform/ui/mouse_loop.h"
#include "views/page_frame.h"
#include "views/page_view.h"
#include "views/page_view_support.h"

namespace {
constexpr int kVkLeft = 0x25, kVkUp = 0x26, kVkRight = 0x27, kVkDown = 0x28;

// Gives these tests a suite name of their own; the setup is the fixture's.
class PageViewTest : public PageViewFixture {};

// Sends the commands one after another, each starting from the zoom the last one left, and records
// the zoom after each.
std::vector<float> Zooms(CQVX20PageView& v, std::initializer_list<UINT> ids) {
  std::vector<float> out;
  for (UINT id : ids) {
    v.OnZoom(id);
    out.push_back(v.GetZoom());
  }
  return out;
}
}  // namespace

TEST_F(PageViewTest, ZoomStepsByAThirdWithinItsBoundsAndAnInchIs75PixelsAtFullSize) {
  using V = CQVX20PageView;
  std::vector<float> z = Zooms(*view, {cmd::ZoomIn, cmd::ZoomIn});
  // Two steps of 4/3 from full size give 16/9.
  EXPECT_NEAR(z[1], 16.0f / 9.0f, 1e-5);
  EXPECT_EQ(Zooms(*view, {cmd::ActualSize})[0], 1.0f);
  // More steps than the range holds, so the zoom must stop exactly on its bound and not near it.
  for (int i = 0; i < 30; ++i) view->OnZoom(cmd::ZoomIn);
  EXPECT_EQ(view->GetZoom(), V::kMaxZoom);
  // Twice as many, since this run starts from the largest zoom.
  for (int i = 0; i < 60; ++i) view->OnZoom(cmd::ZoomOut);
  EXPECT_EQ(view->GetZoom(), V::kMinZoom);
  // The mapping figures below hold at full size only.
  view->OnZoom(cmd::ActualSize);

  // Twips per 75 pixels, by print scale; a scale of 0 draws at full size.
  const struct {
    std::uint16_t scale;
    // At 100 percent 75 pixels span an inch, 1440 twips. Half the scale fits twice as much into
    // the same pixels, 2880, and double the scale half as much, 720.
    int twips;
  } cases[] = {{100, 1440}, {50, 2880}, {200, 720}, {0, 1440}};
  for (const auto& c : cases) {
    doc.SetPrintScale(c.scale);
    // The difference between two points cancels the scroll offset, which leaves only the scale.
    EXPECT_EQ(view->DeviceToLogical(CPoint(75, 0)).x - view->DeviceToLogical(CPoint(0, 0)).x, c.twips) << c.scale;
    // Negative, because page y grows upwards while pixels count downwards.
    EXPECT_EQ(view->DeviceToLogical(CPoint(0, 75)).y - view->DeviceToLogical(CPoint(0, 0)).y, -c.twips) << c.scale;
  }
}

TEST_F(PageViewTest, ScrollRangesReachHalfAClientBeyondEachEdge) {
  const struct {
    // A client of 600 gives a margin of 300, so the range runs from -300 to 918 - 300 = 618. An
    // odd 601 halves to 300 as well, and a negative total counts by its size.
    int client, total, lo, hi;
  } cases[] = {{600, 918, -300, 618}, {601, 918, -300, 618}, {0, 918, 0, 918}, {600, -918, -300, 618}};
  for (const auto& c : cases) {
    auto [lo, hi] = CQVX20PageView::ScrollRange(c.client, c.total);
    EXPECT_EQ(lo, c.lo) << c.client << " " << c.total;
    EXPECT_EQ(hi, c.hi) << c.client << " " << c.total;
  }
}

TEST_F(PageViewTest, PagingStaysWithinTheSongsPages) {
  // With a single page, Next would be disabled from the start.
  ASSERT_GE(doc.GetPageCount(), 2);
  const int last = doc.GetPageCount() - 1;
  view->StepPage(-1);
  EXPECT_EQ(view->GetCurrentPage(), 0);
  EXPECT_FALSE(Enabled(cmd::PreviousPage));
  EXPECT_TRUE(Enabled(cmd::NextPage));
  // More steps than there are pages, to run into the end.
  for (int i = 0; i < last + 3; ++i) view->StepPage(1);
  EXPECT_EQ(view->GetCurrentPage(), last);
  EXPECT_FALSE(Enabled(cmd::NextPage));
  // Next and Previous clear the selection as they go.
  CQVXSymbol* box = AddBox(0, -100, 500, -500);
  // AddBox puts the box on the current page, so the selection belongs to the page being left.
  doc.SelectSymbol(box, 1);
  view->OnPageCommand(cmd::PreviousPage);
  EXPECT_EQ(view->GetCurrentPage(), last - 1);
  EXPECT_TRUE(doc.GetSelectedSymbols().empty());
}

TEST_F(PageViewTest, ShiftClicksAddAndRemoveAndTwoSelectedAreFramedHatched) {
  CQVXSymbol* a = AddBox(500, -500, 1000, -800);
  CQVXSymbol* b = AddBox(3000, -500, 1000, -800);
  Click(At(a), 0);
  EXPECT_EQ(doc.GetSelectedSymbols(), std::vector<CQVXSymbol*>{a});
  // State 1 marks a symbol selected alone, with a tracker of its own; state 3 marks a member of a
  // group, framed by the view's tracker.
  EXPECT_EQ(a->GetSelectState(), 1);
  EXPECT_EQ(view->GetTracker().m_nStyle, 0u);
  Click(At(b), MK_SHIFT);
  EXPECT_EQ(doc.GetSelectedSymbols(), (std::vector<CQVXSymbol*>{a, b}));
  EXPECT_EQ(a->GetSelectState(), 3);
  EXPECT_EQ(b->GetSelectState(), 3);
  EXPECT_EQ(view->GetTracker().m_nStyle, static_cast<UINT>(CRectTracker::hatchedBorder));
  // The frame is the union of both, grown by 2 pixels.
  CRect both = view->PageToDevice(CRect(500, -500, 4000, -1300));
  // The boxes reach from x 500 to 3000 + 1000 = 4000, and from y -500 down to -1300.
  both.InflateRect(2, 2);
  EXPECT_EQ(view->GetTracker().m_rect, both);
  Click(At(a), MK_SHIFT);
  EXPECT_EQ(doc.GetSelectedSymbols(), std::vector<CQVXSymbol*>{b});
  EXPECT_EQ(a->GetSelectState(), 0);
  // With only one symbol left, it goes back from the group state to the single one.
  EXPECT_EQ(b->GetSelectState(), 1);
}

TEST_F(PageViewTest, ARubberBandSelectsOnlySymbolsWhollyInsideAndLeavesTheToolAlone) {
  // Spans 500 to 1500 by -500 to -1300, inside the band's 400 to 2000 by -400 to -1400. The second
  // box ends at x 4200.
  CQVXSymbol* inside = AddBox(500, -500, 1000, -800);
  AddBox(1200, -500, 3000, -800);  // reaches out of the band
  tools.kind = ToolKind::Select;
  loop.result = view->PageToDevice(CRect(400, -400, 2000, -1400));
  // The click must land on an empty part of the page, or it would select a symbol instead of
  // starting a band. The zero-sized rectangle serves only to convert a point.
  Click(view->PageToDevice(CRect(8000, -13000, 8000, -13000)).TopLeft(), 0);
  EXPECT_EQ(doc.GetSelectedSymbols(), std::vector<CQVXSymbol*>{inside});
  // A band selects in the group state even when it catches a single symbol.
  EXPECT_EQ(inside->GetSelectState(), 3);
  EXPECT_EQ(view->GetTracker().m_nStyle, static_cast<UINT>(CRectTracker::hatchedBorder));
  EXPECT_EQ(tools.clones, 0);  // the prototype is not copied for a selection
}

TEST_F(PageViewTest, AlignAndSameSizeFollowTheLastSelected) {
  using V = CQVX20PageView;
  const struct {
    UINT id;
    // The third box is selected last and stays put in every case. To align right, the first box,
    // 500 wide, moves its right edge to 3000 and so starts at 2500. The size commands keep each
    // top left corner and change only the extent.
    std::vector<CRect> expected;  // the boxes afterwards
  } cases[] = {
      {cmd::AlignLeft, {{2000, -100, 2500, -400}, {2000, -1000, 2300, -1200}, {2000, -2000, 3000, -2600}}},
      {cmd::AlignRight, {{2500, -100, 3000, -400}, {2700, -1000, 3000, -1200}, {2000, -2000, 3000, -2600}}},
      {cmd::AlignTop, {{100, -2000, 600, -2300}, {900, -2000, 1200, -2200}, {2000, -2000, 3000, -2600}}},
      {cmd::AlignBottom, {{100, -2300, 600, -2600}, {900, -2400, 1200, -2600}, {2000, -2000, 3000, -2600}}},
      {cmd::SameHeight, {{100, -100, 600, -700}, {900, -1000, 1200, -1600}, {2000, -2000, 3000, -2600}}},
      {cmd::SameWidth, {{100, -100, 1100, -400}, {900, -1000, 1900, -1200}, {2000, -2000, 3000, -2600}}},
      {cmd::SameSize, {{100, -100, 1100, -700}, {900, -1000, 1900, -1600}, {2000, -2000, 3000, -2600}}},
  };
  for (const auto& c : cases) {
    // The commands move and resize the boxes, so every case starts from new ones.
    ClearPage();
    std::vector<CQVXSymbol*> s = {AddBox(100, -100, 500, -300), AddBox(900, -1000, 300, -200),
                                  AddBox(2000, -2000, 1000, -600)};
    // Passing 0 keeps the earlier boxes selected, and the order of the calls makes the third box
    // the last.
    for (CQVXSymbol* x : s) doc.SelectSymbol(x, 0);
    doc.SetModifiedFlag(false);
    EXPECT_TRUE(Enabled(c.id));
    // With no command UI the view carries the command out; Enabled passes one and only asks for
    // its state.
    view->OnCmdMsg(c.id, nullptr);
    for (std::size_t i = 0; i < s.size(); ++i) EXPECT_EQ(s[i]->GetRect(FALSE), c.expected[i]) << c.id << " " << i;
    EXPECT_TRUE(doc.IsModified()) << c.id;
  }
  doc.ClearSymbolSelection();
  doc.SelectSymbol(AddBox(0, 0, 10, -10), 0);
  EXPECT_FALSE(Enabled(cmd::AlignLeft));  // one symbol: nothing to align with
}

TEST_F(PageViewTest, ArrowKeysMoveTheSelectionAndMarkTheSong) {
  CQVXSymbol* a = AddBox(500, -500, 1000, -800);
  doc.SelectSymbol(a, 1);
  doc.SetModifiedFlag(false);
  view->OnKeyDown(kVkLeft);
  // One key press moves the symbol by 35 units: 500 - 35 = 465.
  EXPECT_EQ(a->GetPosition(FALSE), CPoint(465, -500));
  view->OnKeyDown(kVkUp);
  EXPECT_EQ(a->GetPosition(FALSE), CPoint(465, -465));  // y grows upwards
  EXPECT_TRUE(doc.IsModified());
}

TEST_F(PageViewTest, OutsideEditingArrowKeysLeaveTheSelectionWhereItIs) {
  CQVXSymbol* a = AddBox(500, -500, 1000, -800);
  doc.SelectSymbol(a, 1);
  doc.SetModifiedFlag(false);
  // Switched off after selecting, so the keys have a selection they could move.
  doc.ToggleEditing();
  ASSERT_FALSE(doc.IsEditing());
  // Left and right, like up and down, would cancel out in the position, so the modified flag is
  // what shows that no move took place.
  for (int key : {kVkLeft, kVkRight, kVkUp, kVkDown}) view->OnKeyDown(key);
  EXPECT_EQ(a->GetPosition(FALSE), CPoint(500, -500));
  EXPECT_FALSE(doc.IsModified());
}

TEST_F(PageViewTest, DeleteKeepsTheHeadingsAndPasteLandsAQuarterInchRightAndDown) {
  CQVXSymbol* a = AddBox(500, -500, 1000, -800);
  const int before = Page().GetSymbolCount();
  // The title is selected along with the box, but only the box may go, so the count falls by one.
  doc.SelectSymbol(doc.GetTitleText(), 1);
  doc.SelectSymbol(a, 0);
  view->OnCmdMsg(cmd::EditDelete, nullptr);
  EXPECT_EQ(Page().GetSymbolCount(), before - 1);
  ASSERT_NE(doc.GetTitleText(), nullptr);
  EXPECT_TRUE(doc.GetSelectedSymbols().empty());

  auto copy = std::make_unique<CQVXRectangle>();
  copy->SetPosition(100, -100, FALSE);
  copy->SetSize(CSize(300, -300));
  tools.clip.AddSymbol(copy.get());
  doc.SetModifiedFlag(false);
  view->OnCmdMsg(cmd::EditPaste, nullptr);
  // One symbol was deleted and one pasted, which brings the count back to its first value.
  ASSERT_EQ(Page().GetSymbolCount(), before);
  // A new symbol goes to the end of the page's list, so it has the last index.
  CQVXSymbol* pasted = Page().GetSymbol(before - 1);
  // A quarter inch is 1440 / 4 = 360 twips: 100 becomes 460 and -100 becomes -460, with the size
  // unchanged.
  EXPECT_EQ(pasted->GetRect(FALSE), CRect(460, -460, 760, -760));
  EXPECT_EQ(pasted->GetOwner(), &Page());
  EXPECT_EQ(doc.GetSelectedSymbols(), std::vector<CQVXSymbol*>{pasted});
  EXPECT_TRUE(doc.IsModified());
}

TEST_F(PageViewTest, ToolsPlaceTheirSymbolsFromABand) {
  CQVXText::SetEditor([](CQVXText&, CWnd*) {});  // the text box dialog, cancelled
  // Catches the messages shown during the cases, so that they can be counted at the end.
  CCapturingMessageBox boxes;
  const struct {
    const char* name;
    std::function<std::unique_ptr<CQVXSymbol>()> make;
    CRect band;  // page coordinates
    // The small band is 50 twips wide, under 3 pixels, and is turned down. A text box is kept even
    // when its dialog is cancelled.
    bool placed;
  } cases[] = {
      {"rectangle", [] { return std::make_unique<CQVXRectangle>(); }, {1000, -1000, 3000, -2000}, true},
      {"a band under 10 by 10 pixels", [] { return std::make_unique<CQVXRectangle>(); }, {1000, -1000, 1050, -1050}, false},
      {"text, dialog cancelled", [] { return std::make_unique<CQVXText>(); }, {1000, -1000, 3000, -2000}, true},
      {"a music glyph", [] { return std::make_unique<CQVXMusicSymbol>(); }, {1000, -1000, 3000, -2000}, false},
  };
  tools.kind = ToolKind::Graphic;
  for (const auto& c : cases) {
    ClearPage();
    tools.make = c.make;
    loop.result = view->PageToDevice(c.band);
    const int before = Page().GetSymbolCount();
    doc.SetModifiedFlag(false);
    // Only starts the drag: the scripted loop replaces its rectangle with the band, so the symbol
    // lands there and not at the click.
    Click(view->PageToDevice(CRect(5000, -5000, 5000, -5000)).TopLeft(), 0);
    ASSERT_EQ(Page().GetSymbolCount(), before + (c.placed ? 1 : 0)) << c.name;
    EXPECT_EQ(doc.IsModified(), c.placed) << c.name;
    if (!c.placed) continue;
    CQVXSymbol* s = Page().GetSymbol(before);
    const CPoint p = s->GetPosition(FALSE);
    // A pixel is 1440 / 75 = 19.2 twips, so 20 allows for the band's trip through whole pixels.
    EXPECT_NEAR(p.x, c.band.left, 20) << c.name;
    EXPECT_NEAR(p.y, c.band.top, 20) << c.name;
    EXPECT_EQ(doc.GetSelectedSymbols(), std::vector<CQVXSymbol*>{s}) << c.name;
  }
  // Only the music glyph brings up a message; the band that is too small is ignored without one.
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text, "This symbol isn't supported in the page view at this time.");
  // The editor is shared by all text symbols, so it must not stay set for later tests.
  CQVXText::SetEditor(nullptr);
}

TEST_F(PageViewTest, DroppedPageSymbolsLandWithTheirTopLeftOnTheDropPoint) {
  CQVXSymbol* a = AddBox(500, -500, 1000, -800);
  CQVXSymbol* b = AddBox(3000, -900, 1000, -800);
  doc.SelectSymbol(a, 1);
  doc.SelectSymbol(b, 0);
  // The written data is anchored at the tracker's corner, so the frame has to surround both boxes
  // before the selection is written.
  view->FrameSelection(CRectTracker::hatchedBorder);
  const std::vector<std::uint8_t> bytes = view->WriteSelectionData();
  const int before = Page().GetSymbolCount();
  const CPoint drop = view->PageToDevice(CRect(6000, -6000, 6000, -6000)).TopLeft();

  doc.ToggleEditing();  // outside editing nothing lands
  EXPECT_FALSE(view->DropPageData(bytes, drop));
  EXPECT_EQ(Page().GetSymbolCount(), before);
  doc.ToggleEditing();

  ASSERT_TRUE(view->DropPageData(bytes, drop));
  ASSERT_EQ(Page().GetSymbolCount(), before + 2);
  EXPECT_EQ(a->GetPosition(FALSE), CPoint(500, -500));  // the originals stay
  const CPoint at = view->DeviceToPage(drop);
  CRect group = Page().GetSymbol(before)->GetNormalizedRect();
  // The pair is measured as a whole, because the drop point applies to the group and not to each
  // symbol.
  group.UnionRect(group, Page().GetSymbol(before + 1)->GetNormalizedRect());
  // The anchor is the frame's corner, 2 pixels outside the symbols.
  const int twoPixels = 2 * 1440 / 75 + 1;
  EXPECT_NEAR(group.left, at.x + twoPixels, 20);
  // In a normalized rectangle, bottom is the larger y, which on a page with y growing upwards is
  // the upper edge.
  EXPECT_NEAR(group.bottom, at.y - twoPixels, 20);
  EXPECT_EQ(doc.GetSelectedSymbols().size(), 2u);
  EXPECT_EQ(view->GetTracker().m_nStyle, static_cast<UINT>(CRectTracker::hatchedBorder));

  EXPECT_FALSE(view->DropPageData({1, 2, 3}, drop));  // damaged: nothing
  EXPECT_EQ(Page().GetSymbolCount(), before + 2);
}

TEST_F(PageViewTest, ADroppedChordIsAnInchSquareAndNotSelected) {
  CQVXChord chord;
  CArchive ar;
  chord.Save(ar);
  // These are the bytes a dragged chord carries, made by saving a default chord.
  const std::vector<std::uint8_t> bytes = ar.TakeBuffer();
  const int before = Page().GetSymbolCount();
  const CPoint drop = view->PageToDevice(CRect(2000, -3000, 2000, -3000)).TopLeft();
  ASSERT_TRUE(view->DropChord(bytes, drop));
  ASSERT_EQ(Page().GetSymbolCount(), before + 1);
  CQVXSymbol* s = Page().GetSymbol(before);
  EXPECT_EQ(s->GetSize(), CSize(1080, -1080));
  // Unlike page symbols, a chord has no frame to allow for, so it lands exactly on the converted
  // point.
  EXPECT_EQ(s->GetPosition(FALSE), view->DeviceToPage(drop));
  EXPECT_EQ(s->GetSelectState(), 0);
  std::vector<std::uint8_t> wrongType = bytes;
  // Changing the first byte alone is enough to have the chord refused.
  wrongType[0] = 3;
  EXPECT_FALSE(view->DropChord(wrongType, drop));
  EXPECT_FALSE(view->DropChord({7}, drop));
  // Neither refused drop may leave a half-built symbol on the page.
  EXPECT_EQ(Page().GetSymbolCount(), before + 1);
}

TEST_F(PageViewTest, TheDragEffectFollowsTheKeysOnlyWhileEditing) {
  EXPECT_EQ(view->DragEffect(true, MK_LBUTTON), 2);
  // Control changes the answer from 2 to 1 and Shift to 0.
  EXPECT_EQ(view->DragEffect(true, MK_LBUTTON | MK_CONTROL), 1);
  EXPECT_EQ(view->DragEffect(true, MK_LBUTTON | MK_SHIFT), 0);
  // The first argument says whether the dragged data can be taken; if not, the keys do not matter.
  EXPECT_EQ(view->DragEffect(false, MK_LBUTTON), 0);
  doc.ToggleEditing();
  EXPECT_EQ(view->DragEffect(true, MK_LBUTTON), 0);
  doc.ToggleEditing();
}

TEST_F(PageViewTest, RightClicksChooseTheirPopup) {
  bool trimmed = false;
  // Over an empty part of the page the popup depends on editing: 5 while it is on, 6 while it is
  // off. Over the selection it is 7.
  EXPECT_EQ(view->ChoosePopup(CPoint(5, 5), &trimmed), 5);
  doc.ToggleEditing();
  EXPECT_EQ(view->ChoosePopup(CPoint(5, 5), &trimmed), 6);
  doc.ToggleEditing();
  CQVXSymbol* a = AddBox(500, -500, 1000, -800);
  CQVXSymbol* b = AddBox(3000, -500, 1000, -800);
  doc.SelectSymbol(a, 1);
  // The hit test goes by the symbol's tracker, which is only brought up to date by drawing.
  DrawView();
  EXPECT_EQ(view->ChoosePopup(At(a), &trimmed), 7);
  EXPECT_FALSE(trimmed);
  doc.SelectSymbol(b, 0);
  // Sets by hand the group state that a Shift click would leave.
  a->Select(3);
  b->Select(3);
  view->FrameSelection(CRectTracker::hatchedBorder);
  a->m_nStyle = b->m_nStyle = 0;  // as drawn in a group
  CRect frame = view->GetTracker().m_rect;
  // The frame stands 2 pixels outside the symbols, so a point 1 pixel in from its corner touches
  // the frame but neither box.
  EXPECT_EQ(view->ChoosePopup(CPoint(frame.left + 1, frame.top + 1), &trimmed), 7);
  EXPECT_TRUE(trimmed);
}

TEST_F(PageViewTest, ThePageWindowShowsThePageNumberAndItsArrowsStayOnThePages) {
  CMDIFrameWnd main;
  ASSERT_TRUE(main.LoadFrame(128));
  auto* frame = new CQVX20PageFrame;
  CCreateContext context;
  context.m_pCurrentDoc = &doc;
  context.m_newView = [] { return new CQVX20PageView; };
  ASSERT_TRUE(frame->LoadFrame(&main, 129, context));
  frame->InitialUpdateViews();
  CQVX20PageView* pv = frame->GetPageView();
  ASSERT_NE(pv, nullptr);
  EXPECT_EQ(frame->GetStatusBar().GetPaneText(1), "Page 1");
  const struct {
    // The code sent to the arrows and the page expected afterwards, counted from 0. Code 1 goes
    // forward and 0 back, code 5 changes nothing, and going back from the first page stays there.
    int code, page;
  } steps[] = {{0, 0}, {1, 1}, {5, 1}, {1, 2}, {0, 1}, {0, 0}, {0, 0}};
  // The steps go as far as index 2, which is the third page.
  ASSERT_GE(doc.GetPageCount(), 3);
  for (const auto& s : steps) {
    frame->GetStatusBar().OnHScroll(s.code);
    EXPECT_EQ(pv->GetCurrentPage(), s.page) << s.code;
    // The status bar counts pages from 1 and the view from 0.
    EXPECT_EQ(frame->GetStatusBar().GetPaneText(1), CString::Formatted("Page %d", s.page + 1));
  }
  frame->SetPageNumber(7);
  // The number is shown as given, already counted from 1.
  EXPECT_EQ(frame->GetStatusBar().GetPaneText(1), "Page 7");
  frame->DestroyFrame();
  // Lets the events left by the closed frame run while the main window still exists.
  QApplication::processEvents();
}

TEST_F(PageViewTest, TheStavesLayerIsNeitherSelectedNorDeleted) {
  tools.kind = ToolKind::Select;
  loop.result = view->PageToDevice(CRect(-1000, 1000, 11000, -14000));  // the whole page
  // Starts on an empty spot, so the click begins a band instead of picking a symbol.
  Click(view->PageToDevice(CRect(8000, -13000, 8000, -13000)).TopLeft(), 0);
  // The band may catch other symbols, such as the headings, so only the staves layer is ruled out.
  for (CQVXSymbol* s : doc.GetSelectedSymbols())
    EXPECT_NE(s->GetType(), static_cast<std::uint8_t>(SymbolType::StavesLayer));
  doc.SelectSymbol(AddBox(0, -10, 15, -15), 1);
  // The staves layer is the page's first symbol, as the last check confirms.
  doc.SelectSymbol(Page().GetSymbol(0), 0);  // as a stray selection might hold it
  const int before = Page().GetSymbolCount();
  view->OnDeleteSymbols();
  // Two symbols were selected, but only the box may go.
  EXPECT_EQ(Page().GetSymbolCount(), before - 1);
  EXPECT_EQ(Page().GetSymbol(0)->GetType(), static_cast<std::uint8_t>(SymbolType::StavesLayer));
}

TEST_F(PageViewTest, PrintingLeavesEachNotesSelectionAsItWas) {
  // Takes the first event with exactly one note, so that the note added below makes it two.
  CEvent2* e = nullptr;
  if (CEventList* list = doc.GetVoiceEvents(0, 0))
    for (auto& ev : *list)
      if (!e && ev->GetNoteCount() == 1) e = ev.get();
  ASSERT_NE(e, nullptr);
  CNote2 second(*e->GetNoteAt(0));
  // The copy must lie on a string other than the first note's: 4 if that one is on 5, otherwise 5.
  second.SetString(e->GetNoteAt(0)->GetString() == 5 ? 4 : 5);
  e->AddNote(second);
  ASSERT_EQ(e->GetNoteCount(), 2);
  // Set after the copy was made, so only the first note is changed. Restoring one state for the
  // whole event would then show up as a difference.
  e->GetNoteAt(0)->SetSelected(1);
  doc.GetSelectedEvents().push_back(e);
  // Taken just before printing; the notes are compared one by one with it afterwards.
  const std::vector<int> before = [&] {
    std::vector<int> v;
    for (int i = 0; i < e->GetNoteCount(); ++i) v.push_back(e->GetNoteAt(i)->GetSelected());
    return v;
  }();
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(dir.filePath("pages.pdf"));
  view->PrintPages(&printer, 0, 99);
  for (int i = 0; i < e->GetNoteCount(); ++i) EXPECT_EQ(e->GetNoteAt(i)->GetSelected(), before[i]) << i;
  // A file of some size shows that pages were really drawn, so the unchanged selection does not
  // come from a print that did nothing.
  EXPECT_GT(QFileInfo(dir.filePath("pages.pdf")).size(), 1000);
}

TEST_F(PageViewTest, ANewPageWindowTakesTheSizeOfTheLastOneClosed) {
  CMDIFrameWnd main;
  ASSERT_TRUE(main.LoadFrame(128));
  // Gives the child windows room, so that the size set below fits.
  main.resize(1200, 900);
  // Both windows are opened in the same way, so only the remembered size can make the second match
  // the first.
  auto open = [&] {
    auto* frame = new CQVX20PageFrame;
    CCreateContext context;
    context.m_pCurrentDoc = &doc;
    context.m_newView = [] { return new CQVX20PageView; };
    EXPECT_TRUE(frame->LoadFrame(&main, 129, context));
    return frame;
  };
  CQVX20PageFrame* first = open();
  // The size belongs to the sub window around the frame, so it is set and compared there.
  first->GetSubWindow()->resize(640, 480);
  first->OnClose();  // the fixture's view still shows the song: no question, the window goes
  // The first window must finish closing before the second one opens.
  QApplication::processEvents();
  CQVX20PageFrame* second = open();
  EXPECT_EQ(second->GetSubWindow()->size(), QSize(640, 480));
  second->DestroyFrame();
  QApplication::processEvents();
}
