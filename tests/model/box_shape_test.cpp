/*
 * Checks the rectangle and the ellipse through their common base CBoxShape: record layout, limits
 * on stored pen widths, copying, and drawing. Many cases run once for type 12 and once for type
 * 13, because the two share one record layout and differ in the type byte and the drawing call.
 * Line symbols take part where the pen width limit is concerned. Drawings go to a CRecordingDC,
 * whose calls keep the pen and brush in force, so a test can see both what was drawn and whether
 * the caller's objects were selected again.
 */
#include "model/symbols/box_shape.h"

#include <gtest/gtest.h>

#include <climits>

#include "model/symbols/ellipse_symbol.h"
#include "model/symbols/line_symbol.h"
#include "model/symbols/rectangle_symbol.h"
#include "platform/core/archive.h"
#include "platform/gdi/recording_dc.h"

namespace {

std::vector<std::uint8_t> Bytes(std::initializer_list<int> v) {
  std::vector<std::uint8_t> out;
  for (int b : v) out.push_back(static_cast<std::uint8_t>(b));
  return out;
}

// Fills the caller's archive, so that the caller can check afterwards that the record was used up.
// The result of CreateSymbolByType is used at once, so the bytes must begin with a type it knows.
std::unique_ptr<CQVXSymbol> Read(const std::vector<std::uint8_t>& bytes, CArchive* in) {
  *in = CArchive(bytes);
  auto s = CreateSymbolByType(in->ReadU8());
  s->Load(*in);
  return s;
}

// Device = (x, -y): twips with y up, one twip a pixel.
void SetPageMapping(CDC& dc) {
  // The mode comes first because GDI takes window and viewport extents into account in the
  // scalable modes only. The extent of -1 turns y over.
  dc.SetMapMode(MM_ANISOTROPIC);
  dc.SetWindowExt(1, -1);
  dc.SetViewportExt(1, 1);
}

}  // namespace

TEST(BoxShape, RecordCarriesOnlyThePresentColours) {
  // x 100, y -200, width 720, height -720, then pen style, pen width, fill kind, the
  // colours that are present, and a reserved byte that is read and written as 0.
  const struct {
    const char* what;
    std::vector<std::uint8_t> bytes;
    std::int32_t penStyle, penWidth, fillKind;
    COLORREF penColor, fillColor;
  } cases[] = {
      {"neither", Bytes({12, 100, 0, 0x38, 0xFF, 0xD0, 2, 0x30, 0xFD, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 7}),
       0, 2, 0, 0, 0},
      {"pen", Bytes({12, 100, 0, 0x38, 0xFF, 0xD0, 2, 0x30, 0xFD, 1, 0, 0, 0, 40, 0, 0, 0, 0, 0, 0, 0,
                     0x33, 0x22, 0x11, 0, 0}),
       1, 40, 0, 0x112233, 0},
      {"fill", Bytes({12, 100, 0, 0x38, 0xFF, 0xD0, 2, 0x30, 0xFD, 0, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0,
                      0xCC, 0xBB, 0xAA, 0, 0}),
       0, 2, 1, 0, 0xAABBCC},
      {"both", Bytes({12, 100, 0, 0x38, 0xFF, 0xD0, 2, 0x30, 0xFD, 3, 0, 0, 0, 15, 0, 0, 0, 2, 0, 0, 0,
                      0x33, 0x22, 0x11, 0, 0xCC, 0xBB, 0xAA, 0, 0}),
       3, 15, 2, 0x112233, 0xAABBCC},
  };
  for (const auto& c : cases) {
    for (std::uint8_t type : {12, 13}) {
      auto bytes = c.bytes;
      // Changing the type byte alone must be enough to get the other class from the same record.
      bytes[0] = type;
      CArchive in;
      auto s = Read(bytes, &in);
      EXPECT_TRUE(in.AtEnd()) << c.what;
      auto* shape = dynamic_cast<CBoxShape*>(s.get());
      ASSERT_NE(shape, nullptr) << c.what;
      // Right is 100 + 720 = 820 and bottom -200 - 720 = -920; the box keeps its negative height.
      EXPECT_EQ(shape->GetRect(FALSE), CRect(100, -200, 820, -920)) << c.what;
      EXPECT_EQ(shape->GetPenStyle(), c.penStyle) << c.what;
      EXPECT_EQ(shape->GetPenWidth(), c.penWidth) << c.what;
      EXPECT_EQ(shape->GetFillKind(), c.fillKind) << c.what;
      EXPECT_EQ(shape->GetPenColor(), c.penColor) << c.what;
      EXPECT_EQ(shape->GetFillColor(), c.fillColor) << c.what;
      // The record has no field for track or char code, so both keep fixed values.
      EXPECT_EQ(shape->GetTrack(), -1);
      EXPECT_EQ(shape->GetCharCode(), 0);

      CArchive out;
      EXPECT_TRUE(shape->Save(out));
      // The reserved byte is 7 in the input and is not kept.
      bytes.back() = 0;
      EXPECT_EQ(out.GetBuffer(), bytes) << c.what;
    }
  }
}

TEST(BoxShape, StoredPenWidthsAreBoundedToAnInchForLinesAndBoxes) {
  // A line record holds its pen width at byte 9, a box record at byte 13.
  const auto line = Bytes({11, 10, 0, 0xEC, 0xFF, 0x2C, 1, 0xD8, 0xFF, 0, 0, 0, 0, 0xFF, 0, 0, 0, 1, 0, 0, 0, 0, 0});
  const auto box = Bytes({12, 100, 0, 0x38, 0xFF, 0xD0, 2, 0x30, 0xFD, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0,
                          0x33, 0x22, 0x11, 0, 0xCC, 0xBB, 0xAA, 0, 0});
  // Negative widths become 0 and widths above 1440 become 1440. A twip is 1/1440 inch, so 1440 is
  // the inch of the test's name. The rows 1440 and 1441 hold the upper edge.
  const struct {
    std::int32_t stored, read;
  } cases[] = {{0, 0},      {1, 1},          {144, 144},     {1440, 1440}, {1441, 1440},
               {1 << 30, 1440}, {INT_MAX, 1440}, {-1, 0}, {INT_MIN, 0}};
  for (const auto& c : cases) {
    for (std::uint8_t type : {11, 12, 13}) {
      auto bytes = type == 11 ? line : box;
      bytes[0] = type;
      const std::size_t at = type == 11 ? 9 : 13;
      // Stores the width low byte first: 1441 is 0x5A1 and becomes A1 05 00 00. The cast to
      // unsigned keeps the shift well defined for negative widths.
      for (int i = 0; i < 4; ++i)
        bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(c.stored) >> (8 * i));
      CArchive in;
      auto s = Read(bytes, &in);
      EXPECT_TRUE(in.AtEnd());
      // A cast to a reference throws when the class is wrong, so a record read as another type
      // can't go unnoticed.
      const std::int32_t width = type == 11 ? dynamic_cast<CQVXLine&>(*s).GetPenWidth()
                                            : dynamic_cast<CBoxShape&>(*s).GetPenWidth();
      EXPECT_EQ(width, c.read) << int{type} << " " << c.stored;
      CArchive out;
      EXPECT_TRUE(s->Save(out));
      // Every width the program writes comes back byte for byte.
      if (c.stored == c.read) EXPECT_EQ(out.GetBuffer(), bytes) << int{type} << " " << c.stored;
    }
  }
}

TEST(BoxShape, ColoursAreWrittenPenFirstForBothClasses) {
  CQVXRectangle r;
  CQVXEllipse e;
  // The casts give both pointers one type, which the braced list needs.
  for (CBoxShape* s : {static_cast<CBoxShape*>(&r), static_cast<CBoxShape*>(&e)}) {
    s->SetPenColor(RGB(1, 2, 3));
    s->SetFillColor(RGB(4, 5, 6));
    // A new shape has a pen but no fill, so the fill kind must be set for the fill colour to reach
    // the record and make up the 30 bytes.
    s->SetFillKind(1);
  }
  CArchive a, b;
  r.Save(a);
  e.Save(b);
  ASSERT_EQ(a.GetBuffer().size(), 30u);
  EXPECT_EQ(a.GetBuffer()[0], 12);
  EXPECT_EQ(b.GetBuffer()[0], 13);
  // Starts at byte 1 because the type bytes, 12 and 13, are the one difference allowed.
  EXPECT_EQ(std::vector<std::uint8_t>(a.GetBuffer().begin() + 1, a.GetBuffer().end()),
            std::vector<std::uint8_t>(b.GetBuffer().begin() + 1, b.GetBuffer().end()));
  // The colours follow 9 bytes of type and box and 12 bytes of pen and fill settings, so they
  // begin at 21 and 25. RGB keeps red in the lowest byte, which is written first.
  EXPECT_EQ(a.GetBuffer()[21], 1);  // pen colour's red byte
  EXPECT_EQ(a.GetBuffer()[25], 4);  // then the fill colour
}

TEST(BoxShape, ShortRecordsEndWithTheArchivesError) {
  const auto full = Bytes({13, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 9, 9, 9, 0, 8, 8, 8, 0, 0});
  // The record holds both colours, so the cuts fall within every possible field, down to a record
  // that lacks its reserved byte alone.
  for (std::size_t n = 1; n < full.size(); ++n) {
    CArchive in(std::vector<std::uint8_t>(full.begin(), full.begin() + static_cast<long>(n)));
    auto s = CreateSymbolByType(in.ReadU8());
    EXPECT_THROW(s->Load(in), CArchiveException) << n;
  }
}

TEST(BoxShape, NewShapesAndCopies) {
  CQVXRectangle r;
  // The default height is negative: -10 - 720 = -730.
  EXPECT_EQ(r.GetRect(FALSE), CRect(0, -10, 720, -730));
  EXPECT_EQ(r.GetPenWidth(), 2);
  EXPECT_EQ(r.GetPenStyle(), 1);
  EXPECT_EQ(r.GetFillKind(), 0);
  EXPECT_EQ(r.GetType(), 12);

  CQVXEllipse source;
  source.SetPosition(30, -40, FALSE);
  // The values set here differ from those of a new shape, so a setting that isn't copied shows up
  // as its default.
  source.SetCharCode(5);
  source.SetPenWidth(9);
  source.SetPenColor(RGB(10, 20, 30));
  source.SetFillColor(RGB(40, 50, 60));
  source.SetPenStyle(0);
  source.SetFillKind(2);
  CQVXEllipse copy;
  copy.CopyFrom(source);
  EXPECT_EQ(copy.GetRect(FALSE), source.GetRect(FALSE));
  EXPECT_EQ(copy.GetPenWidth(), 9);
  EXPECT_EQ(copy.GetPenColor(), RGB(10, 20, 30));
  EXPECT_EQ(copy.GetFillColor(), RGB(40, 50, 60));
  EXPECT_EQ(copy.GetPenStyle(), 0);
  EXPECT_EQ(copy.GetFillKind(), 2);

  // A tool's clone takes the geometry only and starts with the default pen and fill.
  CQVXEllipse clone;
  // The char code counts as geometry here and is copied along with the box.
  clone.CopyGeometry(source);
  EXPECT_EQ(clone.GetRect(FALSE), source.GetRect(FALSE));
  EXPECT_EQ(clone.GetCharCode(), 5);
  EXPECT_EQ(clone.GetPenWidth(), 2);
  EXPECT_EQ(clone.GetPenStyle(), 1);
  EXPECT_EQ(clone.GetFillKind(), 0);
}

TEST(BoxShape, PenAndBrushFollowTheStoredKinds) {
  // Apart from 0, which is no outline, a stored pen style is the platform style plus one: 5 gives
  // PS_DASHDOTDOT, which is 4. Fill kind 0 is no fill and 2 is hatched; the other kinds tried,
  // even -4, are solid.
  const struct {
    std::int32_t penStyle, fillKind;
    UINT pen;  // platform style
    UINT brush;
  } cases[] = {
      {1, 0, PS_SOLID, BS_NULL},  {0, 1, PS_NULL, BS_SOLID}, {2, 2, PS_DASH, BS_HATCHED},
      {5, 3, PS_DASHDOTDOT, BS_SOLID}, {1, -4, PS_SOLID, BS_SOLID},
  };
  for (const auto& c : cases) {
    for (bool ellipse : {false, true}) {
      std::unique_ptr<CBoxShape> s;
      if (ellipse) {
        s = std::make_unique<CQVXEllipse>();
      } else {
        s = std::make_unique<CQVXRectangle>();
      }
      s->SetPenStyle(c.penStyle);
      s->SetFillKind(c.fillKind);
      s->SetPenWidth(30);
      s->SetPenColor(RGB(200, 0, 0));
      s->SetFillColor(RGB(0, 0, 200));
      CRecordingDC dc;
      s->Draw(&dc, 0, 0, 1, 1);
      // Choosing pen and brush leaves no call of its own, so a shape that isn't selected is
      // exactly one call.
      ASSERT_EQ(dc.Calls().size(), 1u) << dc.Dump();
      const CRecordedCall& call = dc.Calls()[0];
      EXPECT_EQ(call.op, ellipse ? "Ellipse" : "Rectangle");
      EXPECT_EQ(call.state.pen.lopnStyle, c.pen) << c.penStyle;
      EXPECT_EQ(call.state.brush.lbStyle, c.brush) << c.fillKind;
      // Width and colour mean nothing for a null pen, so they are compared for visible pens alone.
      if (c.penStyle != 0) {
        EXPECT_EQ(call.state.pen.lopnWidth.x, 30);
        EXPECT_EQ(call.state.pen.lopnColor, RGB(200, 0, 0));
      }
      if (c.fillKind != 0) EXPECT_EQ(call.state.brush.lbColor, RGB(0, 0, 200));
      if (c.brush == BS_HATCHED) EXPECT_EQ(call.state.brush.lbHatch, HS_HORIZONTAL);
    }
  }
}

TEST(BoxShape, BoxIsTruncatedTowardsZeroAndTheCallersObjectsComeBack) {
  CRecordingDC dc;
  CPen callersPen(PS_DOT, 3, RGB(0, 128, 0));
  CBrush callersBrush(RGB(1, 1, 1));
  dc.SelectObject(&callersPen);
  dc.SelectObject(&callersBrush);
  CQVXRectangle r;
  r.SetPenStyle(0);  // no outline
  // -7 x 0.5 is -3.5, which tells truncation from rounding down: the left edge must be 997, not
  // 996.
  r.SetPosition(-7, -10, FALSE);
  r.Draw(&dc, 1000, 2000, 0.5f, -1.5f);
  // left 1000 + trunc(-3.5), top 2000 + 15, right left + 360, bottom top + 1080
  ASSERT_EQ(dc.Find("Rectangle").size(), 1u);
  EXPECT_EQ(dc.Find("Rectangle")[0].rect, CRect(997, 2015, 1357, 3095));
  EXPECT_EQ(dc.GetCurrentPen(), &callersPen);
  EXPECT_EQ(dc.GetCurrentBrush(), &callersBrush);
  // Draws with the device after the shape is done, to see that the caller's pen is in use and not
  // merely reported.
  dc.MoveTo(0, 0);
  dc.LineTo(10, 0);
  const auto lines = dc.Find("Polyline");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].state.pen.lopnStyle, static_cast<UINT>(PS_DOT));
  EXPECT_EQ(lines[0].state.pen.lopnWidth.x, 3);
}

TEST(BoxShape, SelectedShapeFramesItsDeviceBox) {
  CRecordingDC dc;
  // The tracker works in device units, so this mapping shows the conversion: y -200 must come out
  // as 200 in m_rect.
  SetPageMapping(dc);
  CQVXEllipse e;
  e.SetPosition(100, -200, FALSE);
  e.Draw(&dc, 0, 0, 1, 1);
  EXPECT_EQ(e.m_nStyle, 0u);
  EXPECT_TRUE(dc.Find("FillRect").empty());

  e.Select(1);
  // Removes the calls of the first drawing, so that the handles can be counted.
  dc.Clear();
  e.Draw(&dc, 0, 0, 1, 1);
  EXPECT_EQ(e.m_nStyle, static_cast<UINT>(CRectTracker::resizeOutside));
  EXPECT_EQ(e.m_rect, CRect(100, 200, 820, 920));
  // Four corners and four sides.
  EXPECT_EQ(dc.Find("FillRect").size(), 8u);  // the resize handles
  // With resizeOutside the handles lie outside the box, so a point two pixels beyond the corner at
  // (100, 200) hits one.
  EXPECT_EQ(e.HitTestHandles(CPoint(98, 198)), CRectTracker::hitTopLeft);
}
