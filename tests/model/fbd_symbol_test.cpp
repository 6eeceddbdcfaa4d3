/*
 * Exercises a neck diagram that is also a page symbol: loading and saving its record, refusing
 * damaged ones, drawing, hit testing, and the dots and child symbols it holds. kRecord is the
 * shared input for the record, copy and page tests. Drawing tests run Draw on a CRecordingDC
 * prepared by PageMapping and look up the recorded calls by name, so they fix geometry and call
 * order alike. The expected coordinates start from a default diagram of 2880 by -1080 at (0, -10),
 * drawn from (1000, -1000), which puts its corner at (1000, -1010). Load begins after the type
 * byte, so a caller must take that byte first.
 */
#include "model/symbols/fbd_symbol.h"

#include <gtest/gtest.h>

#include "model/chord.h"
#include "model/document.h"
#include "model/pages/page.h"
#include "model/symbols/layer_symbols.h"
#include "platform/core/archive.h"
#include "platform/gdi/recording_dc.h"
#include "symbol_recorder.h"

namespace {
// The header of a new diagram: type 10 at (0, -10), 2880 by -1080, char 0, every track.
const std::vector<std::uint8_t> kNewHeader = ByteList({10, 0, 0, 0xF6, 0xFF, 0x40, 0x0B, 0xC8, 0xFB, 0, 0xFF, 0});

// Joins record pieces in the order given, which lets a test swap one part, such as the font face
// or a page's symbols, without retyping the rest.
std::vector<std::uint8_t> Cat(std::initializer_list<std::vector<std::uint8_t>> parts) {
  std::vector<std::uint8_t> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// A string is stored as one length byte followed by its characters, without a terminator: 14 here.
const std::vector<std::uint8_t> kFace = ByteList(
    {14, 'V', 'e', 's', 'k', 'a', 'r', ' ', 'S', 'p', 'e', 'c', 'i', 'a', 'l'});

// Two dots ("Am" on string 2 at note 60, red, label blue; an unlabelled one on string 5),
// a plain child of type 9 at (100, 200) with char 'x', then the layer child at (0, 0);
// 12 frets from fret 3, string byte 6, labels only, dot size 70, face "Arial", size 40,
// bold, not italic.
const std::vector<std::uint8_t> kRecord = Cat({
    kNewHeader,
    ByteList({2, 0, 2, 'A', 'm', 2, 60, 0xFF, 0, 0, 0, 0, 0, 0xFF, 0,  // dot 1
              0, 5, 45, 0, 0, 0, 0, 0, 0, 0, 0,                       // dot 2
              2, 0,                                                     // children
              9, 100, 0, 200, 0, 15, 0, 15, 0, 'x', 0xFF, 0,            // plain symbol
              16, 0, 0, 0, 0,                                           // layer child
              12, 3, 6, 1, 70, 5, 'A', 'r', 'i', 'a', 'l', 40, 0, 1, 0}),
    std::vector<std::uint8_t>(16, 0),
});

// Makes y grow upwards, so logical y -1010 lands on device y 1010. The mode has to be set first,
// because the extents can be changed only in the isotropic and anisotropic modes.
void PageMapping(CDC& dc) {
  dc.SetMapMode(MM_ANISOTROPIC);
  dc.SetWindowExt(1, -1);
  dc.SetViewportExt(1, 1);
}

// Goes through the factory as a page would: the type byte chooses the class, and Load continues
// right behind it. The runtime class check backs the static_cast, and release hands the object
// over to the returned pointer.
std::unique_ptr<CQVXFbdSymbol> Read(const std::vector<std::uint8_t>& bytes) {
  CArchive in(bytes);
  auto s = CreateSymbolByType(in.ReadU8());
  EXPECT_STREQ(s->GetRuntimeClassName(), "CQVXFbdSymbol");
  s->Load(in);
  EXPECT_TRUE(in.AtEnd());
  return std::unique_ptr<CQVXFbdSymbol>(static_cast<CQVXFbdSymbol*>(s.release()));
}

// Keeps just the rectangles, so that a whole set of shapes can be compared in drawing order.
std::vector<CRect> Rects(const std::vector<CRecordedCall>& calls) {
  std::vector<CRect> out;
  for (const auto& c : calls) out.push_back(c.rect);
  return out;
}
}  // namespace

TEST(FbdSymbol, NewDiagramWritesItsDefaults) {
  CQVXFbdSymbol d;
  // A new diagram is not empty: it already holds a layer child of type 16, which is why child
  // counts in these tests start at one.
  ASSERT_EQ(d.GetChildCount(), 1);
  EXPECT_EQ(d.GetChild(0)->GetType(), 16);
  EXPECT_EQ(d.GetChild(0)->GetOwner(), &d);
  CArchive out;
  d.Save(out);
  // After the header come no dots, one child, the layer child at (0, 0), 8 frets from fret 0,
  // string byte 6, labels only off and dot size 50. Behind the face follow font size 50 in two
  // bytes, bold and italic off, and sixteen zero bytes.
  const auto expected = Cat({kNewHeader, ByteList({0, 0, 1, 0, 16, 0, 0, 0, 0, 8, 0, 6, 0, 50}), kFace,
                             ByteList({50, 0, 0, 0}), std::vector<std::uint8_t>(16, 0)});
  EXPECT_EQ(out.GetBuffer(), expected);
}

TEST(FbdSymbol, RecordReadsAndWritesEveryByte) {
  auto d = Read(kRecord);
  ASSERT_EQ(d->GetDotCount(), 2);
  const FbdDot& am = d->GetDot(0);
  EXPECT_EQ(am.GetLabel(), "Am");
  EXPECT_EQ(am.GetString(), 2);
  EXPECT_EQ(am.GetNote(), 60);
  // Colours are four bytes with red first, so FF 00 00 00 is red and 00 00 FF 00 is blue.
  EXPECT_EQ(am.GetFillColor(), RGB(255, 0, 0));
  EXPECT_EQ(am.GetLabelColor(), RGB(0, 0, 255));
  EXPECT_EQ(d->GetDot(1).GetLabel(), "");
  ASSERT_EQ(d->GetChildCount(), 2);
  EXPECT_EQ(d->GetChild(0)->GetType(), 9);
  EXPECT_EQ(d->GetChild(1)->GetType(), 16);
  for (int i = 0; i < 2; ++i) EXPECT_EQ(d->GetChild(i)->GetOwner(), d.get());
  EXPECT_EQ(d->GetFretCount(), 12);
  EXPECT_EQ(d->GetStartFret(), 3);
  EXPECT_EQ(d->m_labelsOnly, 1);
  EXPECT_EQ(d->m_dotSize, 70);
  EXPECT_EQ(d->m_fontFace, "Arial");
  EXPECT_EQ(d->m_fontSize, 40);
  EXPECT_EQ(d->m_bold, 1);
  EXPECT_EQ(d->m_italic, 0);
  CArchive out;
  d->Save(out);
  EXPECT_EQ(out.GetBuffer(), kRecord);
}

TEST(FbdSymbol, DamagedRecordsEndWithTheArchiveErrorAndLeaveTheDiagram) {
  // Offsets into kRecord. The dots start behind the 12 header bytes; the child count follows the
  // two-byte dot count, a first dot of 13 bytes with its two-letter label, and a second of 11
  // without one: 12 + 2 + 13 + 11 = 38. A change to kRecord's dots has to be carried over here.
  const std::size_t dots = kNewHeader.size(), children = dots + 2 + 13 + 11;
  // Overwrites in place, so the length stays the same and only the meaning of the bytes changes.
  auto with = [](std::vector<std::uint8_t> b, std::size_t at, std::initializer_list<int> v) {
    std::size_t i = at;
    for (int x : v) b[i++] = static_cast<std::uint8_t>(x);
    return b;
  };
  const std::vector<std::vector<std::uint8_t>> damaged = {
      with(kRecord, dots, {0xFF, 0x7F}),      // 32767 dots
      with(kRecord, dots, {0xFE, 0xFF}),      // a negative dot count
      with(kRecord, dots + 2, {200}),         // a label longer than what remains
      with(kRecord, children, {0xFF, 0x7F}),  // 32767 children
      with(kRecord, children, {0xFF, 0xFF}),  // a negative child count
      with(kRecord, children + 2, {15}),      // a page's staves layer as a child
      std::vector<std::uint8_t>(kRecord.begin(), kRecord.end() - 1),
  };
  for (const auto& bytes : damaged) {
    CQVXFbdSymbol d;
    d.SetPosition(7, 8, FALSE);
    // The position and the dot differ from both the defaults and kRecord, so a load that fails
    // halfway and has already stored something shows up below.
    d.AddDot(FbdDot(70, 1));
    CArchive in(bytes);
    in.ReadU8();
    EXPECT_THROW(d.Load(in), CArchiveException);
    EXPECT_EQ(d.GetPosition(FALSE), CPoint(7, 8));
    EXPECT_EQ(d.GetSize(), CSize(2880, -1080));
    ASSERT_EQ(d.GetDotCount(), 1);
    EXPECT_EQ(d.GetDot(0).GetNote(), 70);
    ASSERT_EQ(d.GetChildCount(), 1);
    EXPECT_EQ(d.GetFretCount(), 8);
  }
}

TEST(FbdSymbol, DiagramsNestedTooDeeplyAreRefused) {
  // Wraps one diagram in another until the given number of levels is reached, the innermost
  // counting as the first. The result still begins with its type byte.
  auto build = [](int levels) {
    auto outer = std::make_unique<CQVXFbdSymbol>();
    for (int i = 1; i < levels; ++i) {
      auto next = std::make_unique<CQVXFbdSymbol>();
      next->AddChild(std::move(outer));
      outer = std::move(next);
    }
    CArchive out;
    outer->Save(out);
    return out.TakeBuffer();
  };
  for (int levels : {CQVXFbdSymbol::kMaxNesting, CQVXFbdSymbol::kMaxNesting + 1}) {
    CArchive in(build(levels));
    in.ReadU8();
    CQVXFbdSymbol d;
    if (levels <= CQVXFbdSymbol::kMaxNesting) {
      EXPECT_NO_THROW(d.Load(in));
      // The outermost diagram's own layer child plus the nested diagram.
      EXPECT_EQ(d.GetChildCount(), 2);
    } else {
      EXPECT_THROW(d.Load(in), CArchiveException);
    }
  }
}

TEST(FbdSymbol, NewDiagramDrawsNutHeadstockFretsAndInlays) {
  CRecordingDC dc;
  PageMapping(dc);
  // An unusual pen and text colour make it visible at the end whether Draw put the caller's
  // settings back.
  CPen callers(PS_SOLID, 9, RGB(1, 2, 3));
  dc.SelectObject(&callers);
  dc.SetTextColor(RGB(4, 5, 6));
  CQVXFbdSymbol d;  // at (0, -10): origin (1000, -1010)
  d.Draw(&dc, 1000, -1000, 1.0f, 1.0f);
  // Rows of -180; columns of 338 after a pad of 169: the grid is (1169, -1100)..(3880, -2000).
  EXPECT_EQ(d.GetGridRect(), CRect(169, -90, 2880, -990));
  // Child units are hundredths of a cell: 338 / 100 across and -180 / 100 down.
  EXPECT_FLOAT_EQ(d.GetChildScaleX(), 3.38f);
  EXPECT_FLOAT_EQ(d.GetChildScaleY(), -1.8f);

  const auto lines = dc.Find("Polyline");
  // Six strings, the end of the headstock, then nine lines for eight frets.
  ASSERT_EQ(lines.size(), 6u + 1u + 9u);
  EXPECT_EQ(lines[0].points, (std::vector<CPoint>{{1169, -1100}, {3880, -1100}}));
  EXPECT_EQ(lines[5].points, (std::vector<CPoint>{{1169, -2000}, {3880, -2000}}));
  EXPECT_EQ(lines[6].points, (std::vector<CPoint>{{1000, -1010}, {1000, -2090}}));
  EXPECT_EQ(lines[7].points, (std::vector<CPoint>{{1169, -1100}, {1169, -2000}}));
  // The last fret line is at 1169 + 8 * 338 = 3873, while the strings run on to 3880; the gap is
  // what truncating the column width left over.
  EXPECT_EQ(lines[15].points, (std::vector<CPoint>{{3873, -1100}, {3873, -2000}}));
  EXPECT_EQ(lines[0].state.pen.lopnWidth.x, 1);

  const auto nut = dc.Find("FillRect");
  ASSERT_EQ(nut.size(), 1u);
  // The nut straddles the first fret line, 28 to either side of 1169.
  EXPECT_EQ(nut[0].rect, CRect(1141, -1100, 1197, -1999));
  const auto curves = dc.Find("PolyBezier");
  ASSERT_EQ(curves.size(), 2u);
  EXPECT_EQ(curves[0].points, (std::vector<CPoint>{{1000, -1010}, {1067, -1100}, {1067, -1100}, {1169, -1100}}));
  EXPECT_EQ(curves[1].points, (std::vector<CPoint>{{1000, -2090}, {1067, -2000}, {1067, -2000}, {1169, -2000}}));

  // One inlay in the spaces of frets 3, 5 and 7, centred half a column left of the line.
  const auto inlays = dc.Find("Ellipse");
  // Fret 3 has its line at 1169 + 3 * 338 = 2183, and half a column back gives the centre 2014.
  // The rectangles run from right to left, so left is larger than right.
  EXPECT_EQ(Rects(inlays), (std::vector<CRect>{{2074, -1523, 1954, -1583}, {2750, -1523, 2630, -1583},
                                                {3426, -1523, 3306, -1583}}));
  EXPECT_EQ(inlays[0].state.brush.lbColor, RGB(192, 192, 192));
  EXPECT_TRUE(dc.Find("TextOut").empty());
  EXPECT_EQ(dc.GetCurrentPen(), &callers);
  EXPECT_EQ(dc.GetTextColor(), RGB(4, 5, 6));
}

TEST(FbdSymbol, FromFretFiveThereIsNoNutAndTheTwelfthHasTwoInlays) {
  CRecordingDC dc;
  PageMapping(dc);
  CQVXFbdSymbol d;
  d.SetStartFret(5);
  d.Draw(&dc, 1000, -1000, 1.0f, 1.0f);
  // Without the pad the columns widen to 2880 / 8 = 360, and the grid starts at the diagram's left
  // edge.
  EXPECT_EQ(d.GetGridRect(), CRect(0, -90, 2880, -990));
  EXPECT_FLOAT_EQ(d.GetChildScaleX(), 3.6f);
  EXPECT_TRUE(dc.Find("FillRect").empty());
  EXPECT_TRUE(dc.Find("PolyBezier").empty());
  // No headstock line this time, so 15 lines instead of 16.
  EXPECT_EQ(dc.Find("Polyline").size(), 6u + 9u);
  // Frets 7 and 9 (lines 2 and 4), the pair at fret 12 (line 7); fret 5 lies left of the grid.
  EXPECT_EQ(Rects(dc.Find("Ellipse")), (std::vector<CRect>{{1600, -1523, 1480, -1583}, {2320, -1523, 2200, -1583},
                                                           {3400, -1343, 3280, -1403}, {3400, -1703, 3280, -1763}}));
}

TEST(FbdSymbol, DotsSitLeftOfTheirFretLine) {
  struct Case {
    std::uint8_t note, string;
    bool labelsOnly, selected;
    CPoint centre;
  };
  // With the top string tuned to 64, note 67 is fret 3: 1169 + 3 * 338 - 169 = 2014. An open
  // string falls half a column left of the first line, at 1000.
  const Case cases[] = {
      {67, 0, false, false, {2014, -1100}},  // fret 3 on the top string
      {64, 0, false, false, {1000, -1100}},  // the open string, left of the first line
      {40, 5, false, true, {1000, -2000}},  // the open low string, selected
      {67, 0, true, false, {2014, -1100}},
  };
  for (const Case& k : cases) {
    CRecordingDC dc;
    PageMapping(dc);
    // An alignment Draw would not pick by itself tells apart the label that sets its own alignment
    // from the one that uses the caller's.
    dc.SetTextAlign(TA_RIGHT | TA_TOP);
    CQVXFbdSymbol d;
    d.m_labelsOnly = k.labelsOnly;
    d.m_textColor = RGB(0, 128, 0);
    FbdDot dot(k.note, k.string);
    dot.SetLabel("C");
    dot.SetFillColor(RGB(255, 0, 0));
    dot.SetLabelColor(RGB(0, 0, 255));
    dot.SetSelected(k.selected);
    d.AddDot(dot);
    d.Draw(&dc, 1000, -1000, 1.0f, 1.0f);
    const auto ellipses = dc.Find("Ellipse");  // three inlays first
    const auto texts = dc.Find("TextOut");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, "C");
    EXPECT_EQ(texts[0].state.font.FaceName(), "Veskar Special");
    // Font size 50 gives half of a 180 row. The negative height asks for the character height
    // rather than the cell height.
    EXPECT_EQ(texts[0].state.font.lfHeight, -90);
    if (k.labelsOnly) {
      // Labels only suppresses the dot's circle; the three inlays remain.
      EXPECT_EQ(ellipses.size(), 3u);
      // Centred over the column, its bottom on the top of the circle (diameter 90).
      EXPECT_EQ(texts[0].points[0], CPoint(k.centre.x, k.centre.y + 45));
      EXPECT_EQ(texts[0].state.textAlign, TA_CENTER | TA_BOTTOM);
      EXPECT_EQ(texts[0].state.textColor, RGB(0, 128, 0));
      continue;
    }
    ASSERT_EQ(ellipses.size(), 4u);
    // The default dot size of 50 likewise gives a diameter of 90, so the circle reaches 45 from
    // its centre.
    const CRect circle(k.centre.x - 45, k.centre.y - 45, k.centre.x + 45, k.centre.y + 45);
    EXPECT_EQ(ellipses[3].rect, circle);
    EXPECT_EQ(ellipses[3].state.brush.lbColor, RGB(255, 0, 0));
    EXPECT_EQ(ellipses[3].state.pen.lopnStyle, static_cast<UINT>(k.selected ? PS_DOT : PS_SOLID));
    // Here the label hangs from a point 112 right of the circle's left side at the height of its
    // centre, and the caller's right and top alignment still applies.
    EXPECT_EQ(texts[0].points[0], CPoint(circle.left + 112, circle.top + 45));
    EXPECT_EQ(texts[0].state.textColor, RGB(0, 0, 255));
    EXPECT_EQ(texts[0].state.textAlign, TA_RIGHT | TA_TOP);
    const auto frames = dc.Find("Rectangle");
    if (k.selected) {
      ASSERT_EQ(frames.size(), 1u);
      // The selection frame stands 30 outside the circle on all four sides and has no fill, so the
      // dot remains visible.
      EXPECT_EQ(frames[0].rect, CRect(circle.left - 30, circle.top - 30, circle.right + 30, circle.bottom + 30));
      EXPECT_EQ(frames[0].state.brush.lbStyle, BS_NULL);
      EXPECT_EQ(frames[0].state.pen.lopnStyle, static_cast<UINT>(PS_DOT));
    } else {
      EXPECT_TRUE(frames.empty());
    }
    EXPECT_EQ(dc.GetTextAlign(), TA_RIGHT | TA_TOP);
  }
}

TEST(FbdSymbol, ChildrenDrawInListOrderInChildUnits) {
  CRecordingDC dc;
  PageMapping(dc);
  CQVXFbdSymbol d;
  auto child = CreateSymbolByType(9);
  child->SetPosition(100, 200, FALSE);
  child->SetCharCode('x');
  CQVXSymbol* under = d.AddChild(std::move(child));
  // Moving the child in front of the layer in the list draws it first, so the neck covers it.
  ASSERT_EQ(d.ReorderChild(under, FALSE), 0);  // behind the neck
  d.Draw(&dc, 1000, -1000, 1.0f, 1.0f);
  ASSERT_FALSE(dc.Calls().empty());
  EXPECT_EQ(dc.Calls()[0].op, "TextOut");
  EXPECT_EQ(dc.Calls()[0].text, "x");
  // Child position (100, 200) becomes 1000 + 100 * 3.38 = 1338 and -1010 - 200 * 1.8 = -1370.
  EXPECT_EQ(dc.Calls()[0].points[0], CPoint(1338, -1370));

  // The point is measured from the diagram's corner, so the diagram's own -10 plays no part. 340 /
  // 3.38 is 100.6 and -361 / -1.8 is 200.6; both are cut, not rounded.
  CPoint p(340, -361);
  d.PointToChildUnits(&p);
  EXPECT_EQ(p, CPoint(100, 200));
  CSize s(680, 181);
  d.SizeToChildUnits(&s);
  // The vertical scale is negative, so a positive height of 181 comes out as -100.
  EXPECT_EQ(s, CSize(201, -100));
}

TEST(FbdSymbol, SelectedDiagramDrawsItsTracker) {
  CRecordingDC dc(CSize(4000, 4000));
  PageMapping(dc);
  CQVXFbdSymbol d;
  d.Select(1);
  d.Draw(&dc, 1000, -1000, 1.0f, 1.0f);
  EXPECT_EQ(d.m_nStyle, static_cast<UINT>(CRectTracker::resizeOutside));
  // The tracker works in device units: logical y -1010 and -2090 appear as 1010 and 2090.
  EXPECT_EQ(d.m_rect, CRect(1000, 1010, 3880, 2090));
}

TEST(FbdSymbol, HitTestGrid) {
  struct Case {
    int startFret;
    CPoint p;
    BOOL hit;
    int string, fret;
  };
  // Rows are counted from the diagram's top at -10: y -400 is 390 down, and 390 / 180 gives string
  // 2. Columns begin after the pad: (200 - 169) / 338 is 0, which is one fret above the start.
  // Left of the grid means the start fret itself.
  const Case cases[] = {
      {0, {100, -100}, TRUE, 0, 0},      // left of the grid
      {0, {200, -400}, TRUE, 2, 1},      // the first column
      {0, {2870, -1000}, TRUE, 5, 8},    // the last column
      {5, {10, -100}, TRUE, 0, 6},       // no pad: the first column is fret 6
      {0, {3000, -100}, FALSE, -1, -1},  // right of the diagram
      {0, {100, -5}, FALSE, -1, -1},     // above it
  };
  for (const Case& k : cases) {
    CQVXFbdSymbol d;
    d.SetStartFret(k.startFret);
    int string = -1, fret = -1;
    EXPECT_EQ(d.HitTestGrid(k.p, &string, &fret), k.hit) << k.p.x << "," << k.p.y;
    EXPECT_EQ(string, k.string);
    EXPECT_EQ(fret, k.fret) << k.p.x << "," << k.p.y;
  }
  // Zero frets from a damaged record and a flat diagram neither divide by zero.
  CQVXFbdSymbol zero;
  zero.SetFretCount(0);
  int string = 0, fret = 0;
  EXPECT_TRUE(zero.HitTestGrid({2000, -100}, &string, &fret));
  CRecordingDC dc;
  zero.Draw(&dc, 0, 0, 1, 1);
  CQVXFbdSymbol flat;
  // A height of 5 spread over six rows truncates to a row height of 0, so even a point inside the
  // diagram has to miss.
  flat.SetSize(CSize(2880, -5));
  EXPECT_FALSE(flat.HitTestGrid({100, -12}, &string, &fret));
}

TEST(FbdSymbol, FindAndSelectDots) {
  CQVXFbdSymbol d;
  d.AddDot(FbdDot(67, 0));
  // The fourth string is tuned to 50, so 62 is fret 12.
  d.AddDot(FbdDot(62, 3));  // D string fret 12
  d.AddDot(FbdDot(67, 0));
  // FindDot takes the fret before the string. Dots 0 and 2 share this place, and the first in the
  // list is returned.
  EXPECT_EQ(d.FindDot(3, 0), &d.GetDot(0));
  EXPECT_EQ(d.FindDot(12, 3), &d.GetDot(1));
  EXPECT_EQ(d.FindDot(3, 1), nullptr);
  // The result is the number of dots selected afterwards, hence 0 when clearing.
  EXPECT_EQ(d.SelectAllDots(TRUE), 3);
  EXPECT_TRUE(d.GetDot(2).IsSelected());
  EXPECT_EQ(d.SelectAllDots(FALSE), 0);
  EXPECT_FALSE(d.GetDot(1).IsSelected());
  EXPECT_TRUE(d.GetDot(1).Matches(62, 3));
  EXPECT_FALSE(d.GetDot(1).Matches(62, 2));

  FbdDot longLabel;
  // The record keeps a label's length in one byte, so 300 characters have to be cut.
  longLabel.SetLabel(std::string(300, 'a'));
  EXPECT_EQ(longLabel.GetLabel().size(), FbdDot::kMaxLabel);
}

TEST(FbdSymbol, ChildrenLeaveAndReorderThroughTheOwner) {
  CQVXFbdSymbol d;
  CQVXSymbol* a = d.AddChild(CreateSymbolByType(9));
  CQVXSymbol* b = d.AddChild(CreateSymbolByType(14));
  CQVXSymbol* layer = d.GetChild(0);
  // The list goes from layer, a, b to a, b, layer; the result is the child's new index. Reordering
  // keeps the objects, so the pointers stay usable.
  EXPECT_EQ(d.ReorderChild(layer, TRUE), 2);
  EXPECT_EQ(d.GetChild(2), layer);
  // The child asks its owner to move it to the front: b, a, layer.
  b->ReorderInOwner(FALSE);
  EXPECT_EQ(d.GetChild(0), b);
  CQVXSymbol stranger;
  // A symbol that is not in the list is refused with -1 or null, and the list is left as it was.
  EXPECT_EQ(d.ReorderChild(&stranger, TRUE), -1);
  EXPECT_EQ(d.RemoveChild(&stranger), nullptr);
  EXPECT_TRUE(a->DeleteFromOwner());
  ASSERT_EQ(d.GetChildCount(), 2);
  EXPECT_EQ(d.GetChild(0), b);
  EXPECT_EQ(d.GetChild(1), layer);
}

TEST(FbdSymbol, CopyIsTheWholeDiagram) {
  auto src = Read(kRecord);
  // Tuning and text colour are changed first and compared directly below, in addition to the saved
  // bytes.
  src->GetTuning().SetStringNote(5, 38);
  src->m_textColor = RGB(1, 2, 3);
  CQVXFbdSymbol copy;
  copy.CopyFrom(*src);
  CArchive a, b;
  src->Save(a);
  copy.Save(b);
  EXPECT_EQ(a.GetBuffer(), b.GetBuffer());
  EXPECT_EQ(copy.GetTuning().GetStringNote(5), 38);
  EXPECT_EQ(copy.m_textColor, RGB(1, 2, 3));
  ASSERT_EQ(copy.GetChildCount(), 2);
  // Children are cloned and take the copy as their owner; a shared child would belong to two
  // diagrams.
  EXPECT_NE(copy.GetChild(0), src->GetChild(0));
  EXPECT_EQ(copy.GetChild(1)->GetOwner(), &copy);
}

TEST(FbdSymbol, EditPropertiesAsksTheEditor) {
  // Static, because the lambda captures nothing and could not reach a local variable.
  static CQVXFbdSymbol* edited = nullptr;
  auto old = CQVXFbdSymbol::SetEditHook([](CQVXFbdSymbol& d, CWnd*) { edited = &d; });
  CQVXFbdSymbol d;
  EXPECT_EQ(d.EditProperties(0, 0, nullptr), 0);
  // The hook is shared by the whole class, so the previous one goes back before the test ends.
  CQVXFbdSymbol::SetEditHook(old);
  EXPECT_EQ(edited, &d);
}

TEST(FbdSymbol, APageHoldsBothDiagrams) {
  // Top offset 0, 6 staves, three symbols: the staves layer, a chord, the diagram; flags 0.
  const auto chord = ByteList({7, 0, 0, 0, 0, 0x84, 0x03, 0x7C, 0xFC, 0, 0xFF, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0,
                               1, 'E', 0, 0, 0, 0, 0, 0, 1, 64, 0, 0, 0, 0});
  // The staves layer is its type byte alone, and the next symbol starts right behind it. A symbol
  // that read one byte too many or too few would shift the rest of the page.
  const auto page = Cat({ByteList({0, 0, 6, 3, 0, 15}), chord, kRecord, ByteList({0, 0, 0, 0})});
  CQVX20Doc doc('s');
  CQVXPage p;
  // The document is set before loading, and the symbols read from the page must report the same
  // one.
  p.SetDocument(&doc);
  CArchive in(page);
  p.Load(in);
  EXPECT_TRUE(in.AtEnd());
  ASSERT_EQ(p.GetSymbolCount(), 3);
  auto* c = dynamic_cast<CQVXChord*>(p.GetSymbol(1));
  ASSERT_TRUE(c);
  EXPECT_EQ(c->GetDocument(), &doc);
  EXPECT_EQ(c->GetOwner(), &p);
  // Note 64 on the top string is the open string.
  EXPECT_EQ(c->GetStringFret(0), 0);
  auto* d = dynamic_cast<CQVXFbdSymbol*>(p.GetSymbol(2));
  ASSERT_TRUE(d);
  EXPECT_EQ(d->GetDocument(), &doc);
  EXPECT_EQ(d->GetChild(0)->GetOwner(), d);
  CArchive out;
  p.Save(out);
  EXPECT_EQ(out.GetBuffer(), page);

  // Both draw on the page: the chord's open string, the diagram's frets.
  CRecordingDC dc;
  PageMapping(dc);
  p.DrawSymbols(&dc);
  EXPECT_FALSE(dc.Find("Ellipse").empty());
  EXPECT_FALSE(dc.Find("PolyBezier").empty() && dc.Find("Polyline").empty());
}

TEST(FbdSymbol, AnyDamagedByteReadsOrFailsCleanlyAndStillDraws) {
  // The bare header serves as a record cut off right after its common part.
  for (const auto* record : {&kRecord, &kNewHeader}) {
    // Starts at 1 to leave the type byte alone, since this test makes the diagram itself and just
    // skips that byte.
    for (std::size_t i = 1; i < record->size(); ++i) {
      // For a single byte these are zero, one, the largest and smallest signed values, and -1; in
      // the high byte of a count, 0x80 and 0xFF make it negative.
      for (int v : {0, 1, 0x7F, 0x80, 0xFF}) {
        auto bytes = *record;
        bytes[i] = static_cast<std::uint8_t>(v);
        CArchive in(bytes);
        CQVXFbdSymbol d;
        in.ReadU8();
        // CArchiveException is the one accepted failure; another exception type would fail the
        // test. Whether or not the load succeeded, the diagram must be fit to draw.
        try {
          d.Load(in);
        } catch (const CArchiveException&) {
        }
        CRecordingDC dc;
        // Selecting the diagram brings the tracker into the drawing as well.
        d.Select(1);
        d.Draw(&dc, 0, 0, 1, 1);
        int string = 0, fret = 0;
        // Probes at the corner the record gave, where damaged sizes or fret counts enter the
        // divisions.
        d.HitTestGrid({d.GetX() + 1, d.GetY()}, &string, &fret);
      }
    }
  }
}
