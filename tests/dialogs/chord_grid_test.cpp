/*
 * Checks the grid that shows a chord library: the arithmetic from pixels to cells, the filter and
 * sort order that decide which chord sits in which cell, and the delete, drag, draw and scroll
 * actions built on them. Chords enter through the grid's library, and ApplyFilter then builds the
 * shown list that click positions refer to. A test therefore calls ApplyFilter after adding chords
 * or changing the filter, and sizes the grid before it clicks at a pixel.
 */
#include <gtest/gtest.h>

#include <QMimeData>
#include <QScrollBar>
#include <random>

#include "dialogs/chord_library_wnd.h"
#include "platform/core/msgbox.h"
#include "platform/ui/drag_data.h"

namespace {
// The entry on string 0 gives the drag test string data that was set explicitly, so its GetStrings
// comparison covers more than a default chord.
std::unique_ptr<CQVXChord> Chord(const char* name, int family = 0) {
  auto c = std::make_unique<CQVXChord>();
  c->SetName(name);
  c->SetFamily(static_cast<std::uint8_t>(family));
  c->SetString(0, {64, '1', 0, 0});
  return c;
}

// Names come back in the grid's own order, so the result reflects both the filter and the sort.
std::vector<std::string> ShownNames(const CChordLibraryWnd& grid) {
  std::vector<std::string> names;
  for (const CQVXChord* c : grid.GetShown()) names.push_back(c->GetName());
  return names;
}

// A grid of the given size holding the named chords, unfiltered.
void Fill(CChordLibraryWnd& grid, std::initializer_list<std::pair<const char*, int>> chords) {
  // The library takes ownership of the chord. Filtering waits until the last one is in, so the
  // shown list covers them all.
  for (auto [name, family] : chords) grid.Library().AddChord(Chord(name, family));
  grid.ApplyFilter();
}
}  // namespace

TEST(ChordGridLayout, ColumnsRowsAndTheNarrowWindow) {
  // 75 pixels are an inch of 1440 units.
  const ChordGridLayout narrow = ChordGridLayout::FromClient(CSize(100, 400));
  // 100 pixels are 1920 units, too narrow to draw, and a hit test then gives -1 even though five
  // chords are on offer.
  EXPECT_FALSE(narrow.Draws());
  EXPECT_EQ(narrow.HitIndex(CPoint(10, 10), 0, 5), -1);
  const ChordGridLayout l = ChordGridLayout::FromClient(CSize(300, 400));
  EXPECT_EQ(l.columns, 5);           // 5760 units
  EXPECT_EQ(l.cellWidth, 1152);
  // 7680 / 1332 gives 5 whole rows, and the added one makes 6.
  EXPECT_EQ(l.rows, 7680 / (1152 + 180) + 1);
  EXPECT_EQ(l.rowPitch, 1382);
  // With five columns, index 7 is column 2 of row 1. Rows further down have a more negative y.
  EXPECT_EQ(l.CellOrigin(7), CPoint(2 * 1152, -1382));
}

// For (70, 90), 70 pixels are 1344 units, column 1, and 90 pixels are 1728 units, row 1, so the
// index is 5 + 1 = 6; a top row of 1 adds another 5. For (200, 300) the cell is column 3 of row 4,
// index 23, which clamps to 11, the last of 12 chords.
TEST(ChordGridLayout, ClicksMapToCellsAndClampToTheLastChord) {
  const ChordGridLayout l = ChordGridLayout::FromClient(CSize(300, 400));
  const struct {
    CPoint device;
    int top, count, index;
  } cases[] = {
      {{5, 5}, 0, 12, 0},      // first cell, left margin
      {{70, 5}, 0, 12, 1},     // second column
      {{295, 5}, 0, 12, 4},    // last column, right edge
      {{70, 90}, 0, 12, 6},    // second row
      {{70, 90}, 1, 12, 11},   // scrolled one row: 11
      {{200, 300}, 0, 12, 11},  // below the partly filled last row
      {{5, 5}, 0, 0, -1},      // nothing shown
  };
  for (const auto& c : cases) EXPECT_EQ(l.HitIndex(c.device, c.top, c.count), c.index) << c.device.x << "," << c.device.y;
}

// A family of -1 and the word "All" each leave their criterion open. Root "C" must not take in
// "C+7" or "C-": the accidental belongs to the root, not to the extension.
TEST(ChordGridFilter, RootFamilyAndExtension) {
  CChordLibraryWnd grid;
  Fill(grid, {{"C7", 2}, {"Cm", 1}, {"C+7", 2}, {"C-", 0}, {"Cm7", 1}, {"Am7", 1}, {"D-9", 2}});
  const struct {
    const char* root;
    int family;
    const char* ext;
    std::vector<std::string> shown;
  } cases[] = {
      {"C", -1, "All", {"C7", "Cm", "Cm7"}},
      {"C+", -1, "All", {"C+7"}},
      {"All", 1, "7", {"Cm7", "Am7"}},
      {"D-", -1, "9", {"D-9"}},
      {"B", -1, "All", {}},
  };
  for (const auto& c : cases) {
    grid.Filter() = {c.root, c.family, c.ext};
    grid.ApplyFilter();
    std::vector<std::string> shown = ShownNames(grid);
    std::vector<std::string> expected = c.shown;
    // Both sides are sorted because this test is about which chords pass, not their order.
    std::sort(shown.begin(), shown.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(shown, expected) << c.root << " " << c.family << " " << c.ext;
  }
}

// std::sort needs a strict weak ordering, and a comparison that breaks it is undefined behaviour
// there. The loops try each triple of names, odd ones such as blank, empty and lower case
// included, for irreflexivity, asymmetry and transitivity.
TEST(ChordGridSort, TotalOrderInRootListOrder) {
  const std::vector<CString> names = {"C",  "C7", "C+", "C+7", "C-", "D-", "D",  "Dm", "B",   "B-7",
                                      " ", "",   "X",  "Cm",  "A+", "A-", "G+", "g",  "C+m", "E-"};
  for (const auto& a : names) {
    EXPECT_FALSE(ChordNameLess(a, a)) << a;
    for (const auto& b : names) {
      if (ChordNameLess(a, b)) EXPECT_FALSE(ChordNameLess(b, a)) << a << " " << b;
      for (const auto& c : names) {
        if (ChordNameLess(a, b) && ChordNameLess(b, c)) EXPECT_TRUE(ChordNameLess(a, c)) << a << b << c;
        // Two names are equivalent when neither is less. That relation has to be transitive too,
        // or equal names could not be grouped consistently.
        const bool ab = !ChordNameLess(a, b) && !ChordNameLess(b, a);
        const bool bc = !ChordNameLess(b, c) && !ChordNameLess(c, b);
        const bool ac = !ChordNameLess(a, c) && !ChordNameLess(c, a);
        if (ab && bc) EXPECT_TRUE(ac) << a << "|" << b << "|" << c;
      }
    }
  }
  CChordLibraryWnd grid;
  Fill(grid, {{"B", 0}, {"Cm", 1}, {"C+", 0}, {"C", 0}, {"D-", 0}, {"C7", 2}, {"A", 0}});
  // Roots follow the root list, not the alphabet, so A and B come after D-. Within one root the
  // plain chord comes first.
  EXPECT_EQ(ShownNames(grid), (std::vector<std::string>{"C", "C7", "Cm", "C+", "D-", "A", "B"}));
}

TEST(ChordGridCommands, DeleteUnderAFilterRemovesTheClickedChord) {
  CChordLibraryWnd grid;
  grid.resize(320, 400);
  Fill(grid, {{"A", 0}, {"C7", 2}, {"Cm", 1}, {"D", 0}});
  grid.Filter().root = "C";
  grid.ApplyFilter();
  // The second shown chord: Cm.
  ASSERT_EQ(grid.ClickAt(QPoint(70, 5)), 1);
  // Cm is index 1 in the shown list but index 2 in the library, so deleting by the shown index
  // would take C7 instead. The remaining order A, C7, D also shows that sorting the view leaves
  // the library's order alone.
  grid.OnDeleteChord();
  EXPECT_TRUE(grid.IsModified());
  std::vector<std::string> left;
  for (int i = 0; i < grid.Library().GetChordCount(); ++i) left.push_back(grid.Library().GetChord(i)->GetName());
  EXPECT_EQ(left, (std::vector<std::string>{"A", "C7", "D"}));
  EXPECT_EQ(ShownNames(grid), (std::vector<std::string>{"C7"}));

  CCapturingMessageBox boxes;
  grid.Filter().root = "B";
  grid.ApplyFilter();
  // Root B matches nothing here, so there is no chord to delete and the command answers with a
  // message.
  grid.OnDeleteChord();
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text, "You must select a chord to be deleted first.");
}

TEST(ChordGridCommands, HiddenChordsLoseTheirSelection) {
  CChordLibraryWnd grid;
  grid.resize(320, 400);
  Fill(grid, {{"A", 0}, {"C", 0}});
  ASSERT_EQ(grid.ClickAt(QPoint(5, 5)), 0);  // A
  grid.Filter().root = "C";
  grid.ApplyFilter();
  grid.ClickAt(QPoint(5, 5));  // C
  grid.Filter().root = "All";
  grid.ApplyFilter();
  int selected = 0;
  // Counting the marked chords over the unfiltered list would expose a second one that
  // GetSelectedChord alone would not reveal.
  for (const CQVXChord* c : grid.GetShown()) selected += c->GetSelectState() == 2;
  EXPECT_EQ(selected, 1);
  EXPECT_EQ(grid.GetSelectedChord()->GetName(), "C");
}

TEST(ChordGridDrag, TheSelectedChordTravelsAsItsSymbolRecord) {
  CChordLibraryWnd grid;
  grid.resize(320, 400);
  // Without a selection the payload is empty.
  EXPECT_TRUE(grid.SelectedDragPayload().empty());
  Fill(grid, {{"G7", 2}});
  grid.ClickAt(QPoint(5, 5));
  const std::vector<std::uint8_t> payload = grid.SelectedDragPayload();
  ASSERT_FALSE(payload.empty());
  EXPECT_EQ(payload.front(), 7);  // the chord's type byte
  std::unique_ptr<QMimeData> data(MakeDragData(CChordLibraryWnd::kDragFormat, payload));
  EXPECT_TRUE(data->hasFormat("application/x-qvx20-QVX_CHORD"));
  std::vector<std::uint8_t> carried;
  // The short format name is enough here; the MIME type checked above carries the same name behind
  // a prefix. Asking for another format must fail.
  ASSERT_TRUE(GetDragData(data.get(), "QVX_CHORD", carried));
  auto chord = CQVXChord::ReadDragPayload(carried);
  EXPECT_EQ(chord->GetName(), "G7");
  EXPECT_EQ(chord->GetStrings(), grid.GetSelectedChord()->GetStrings());
  EXPECT_FALSE(GetDragData(data.get(), "QVX_DATA", carried));
}

TEST(ChordGridDraw, ChordsAppearInTheirCells) {
  CChordLibraryWnd grid;
  grid.resize(320, 300);
  Fill(grid, {{"C", 0}, {"D", 0}, {"E", 0}});
  // A cell is 1152 units, 60 pixels, wide, and a row is about 72 pixels high. The sampled strips
  // stay 5 pixels inside the cell edges and above y = 70, so a neighbouring cell cannot add to the
  // count.
  const QImage image = grid.Render();
  // Dark pixels (grid lines) in the first three cells, none in the fourth.
  auto darkIn = [&](int x0, int x1) {
    int dark = 0;
    for (int y = 0; y < 70; ++y)
      for (int x = x0; x < x1; ++x) dark += qGray(image.pixel(x, y)) < 100;
    return dark;
  };
  EXPECT_GT(darkIn(5, 55), 20);
  EXPECT_GT(darkIn(65, 115), 20);
  EXPECT_GT(darkIn(125, 175), 20);
  EXPECT_EQ(darkIn(185, 235), 0);
  // Too narrow: the white background only.
  grid.resize(100, 300);
  const QImage narrow = grid.Render();
  EXPECT_EQ(qGray(narrow.pixel(50, 50)), 255);
}

TEST(ChordGridScroll, LinesAndPagesOfRows) {
  CChordLibraryWnd grid;
  grid.resize(300, 200);
  for (int i = 0; i < 26; ++i) grid.Library().AddChord(Chord("C"));
  grid.ApplyFilter();
  grid.Render();
  auto* bar = grid.findChild<QScrollBar*>();
  ASSERT_NE(bar, nullptr);
  ASSERT_EQ(grid.GetLayout().columns, 5);
  // The 26 chords take six rows, with the last chord alone in row 5.
  EXPECT_EQ(bar->maximum(), 4);  // 26 chords in rows of 5
  const struct {
    QAbstractSlider::SliderAction action;
    int top;
  } steps[] = {
      {QAbstractSlider::SliderSingleStepSub, 0},  // nothing above row 0
      {QAbstractSlider::SliderSingleStepAdd, 1},
      {QAbstractSlider::SliderPageStepAdd, 4},
      {QAbstractSlider::SliderSingleStepAdd, 4},  // at the last row
      {QAbstractSlider::SliderPageStepSub, 1},
      {QAbstractSlider::SliderPageStepSub, 0},    // not below row 0
      {QAbstractSlider::SliderSingleStepAdd, 1},
      {QAbstractSlider::SliderPageStepAdd, 4},
      {QAbstractSlider::SliderPageStepAdd, 4},    // nothing at the maximum
  };
  // The steps share one scroll bar, so each starts from the row the previous one left. A page is
  // three rows: from 1 it goes to 4, from 4 back to 1, and from 1 it stops at 0.
  for (const auto& s : steps) {
    bar->triggerAction(s.action);
    EXPECT_EQ(grid.GetTopRow(), s.top) << s.action;
  }
}
