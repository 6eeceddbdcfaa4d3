/*
 * Checks the bend symbol as a record, as a drawing and as an edited object. Records are loaded
 * from bytes and saved again; drawings go to a CRecordingDC, whose recorded calls are compared
 * with coordinates worked out by hand from origin and scale. The amount set through SetCharCode
 * matters throughout: it chooses the stored code and text, the font height, and whether a selected
 * bend gets its frame. The edit hook is shared by all bends, so the code that sets it also puts
 * the old one back.
 */
#include "model/symbols/bend_symbol.h"

#include <gtest/gtest.h>

#include "model/note.h"
#include "platform/core/archive.h"
#include "platform/gdi/recording_dc.h"

namespace {
std::vector<std::uint8_t> Bytes(std::initializer_list<int> v) {
  std::vector<std::uint8_t> out;
  for (int b : v) out.push_back(static_cast<std::uint8_t>(b));
  return out;
}

// Type 3, x 10, y -15, width 20, height 20, char 1, track 2, reserved 9; kind 1, release
// point 60, text "FULL", reserved 5.
const std::vector<std::uint8_t> kFullBend =
    Bytes({3, 10, 0, 0xF1, 0xFF, 20, 0, 20, 0, 1, 2, 9, 1, 60, 4, 'F', 'U', 'L', 'L', 5});

// Gives one point list for each recorded call of the kind op, so that a whole drawing can be
// compared in one expectation.
std::vector<std::vector<CPoint>> Points(const CRecordingDC& dc, const char* op) {
  std::vector<std::vector<CPoint>> out;
  for (const auto& c : dc.Find(op)) out.push_back(c.points);
  return out;
}

// RecordEdit leaves its findings in these globals for the test to read; gEdits is set to 0 before
// use because it keeps its value between tests.
CNote2* gEditedNote = nullptr;
int gEdits = 0;
void RecordEdit(CNote2& note) {
  gEditedNote = &note;
  ++gEdits;
}
}  // namespace

TEST(BendSymbol, RecordIsTheHeaderKindReleaseAndText) {
  CArchive in(kFullBend);
  // The type byte is taken here to choose the class, so Load starts at x. Save writes the type
  // byte again.
  auto s = CreateSymbolByType(in.ReadU8());
  ASSERT_STREQ(s->GetRuntimeClassName(), "CQVXBendSymbol");
  s->Load(in);
  EXPECT_TRUE(in.AtEnd());
  const auto* bend = static_cast<CQVXBendSymbol*>(s.get());
  EXPECT_EQ(bend->GetBendKind(), 1);
  EXPECT_EQ(bend->GetReleasePoint(), 60);
  EXPECT_EQ(bend->GetText(), "FULL");
  EXPECT_EQ(bend->GetCharCode(), 1) << "read as stored, not as an amount";
  EXPECT_EQ(bend->GetTrack(), 2);
  EXPECT_EQ(s->GetRect(FALSE), CRect(10, -15, 30, 5));
  CArchive out;
  s->Save(out);
  auto expected = kFullBend;
  // Bytes 11 and 19 hold 9 and 5 in the record. They are read past but not kept, and 0 is written
  // in their place.
  expected[11] = 0;  // reserved bytes
  expected[19] = 0;
  EXPECT_EQ(out.GetBuffer(), expected);

  // Starts at 1 because the type byte is needed to create the symbol. Even a record that lacks
  // just its last reserved byte must throw.
  for (std::size_t n = 1; n < kFullBend.size(); ++n) {
    CArchive cut(std::vector<std::uint8_t>(kFullBend.begin(), kFullBend.begin() + static_cast<std::ptrdiff_t>(n)));
    auto c = CreateSymbolByType(cut.ReadU8());
    EXPECT_THROW(c->Load(cut), CArchiveException) << n;
  }
  auto longer = kFullBend;
  // Byte 14 is the length of the text; 200 goes far beyond the 5 bytes that follow it.
  longer[14] = 200;  // a text longer than the record
  CArchive damaged(longer);
  auto d = CreateSymbolByType(damaged.ReadU8());
  EXPECT_THROW(d->Load(damaged), CArchiveException);
}

TEST(BendSymbol, AmountsGiveCharCodeAndText) {
  const std::string fullAndHalf{'1', static_cast<char>(189)};
  // Amounts 1 to 6 are translated and other values are kept as they are. Amounts 4 and 5 share the
  // code 1 and differ in their text alone, so the code can't be turned back into an amount without
  // the text.
  struct Case {
    int amount;
    int code;
    std::string text;
  } cases[] = {{1, 188, ""}, {2, 189, ""}, {3, 'W', ""}, {4, 1, "FULL"}, {5, 1, fullAndHalf},
               {6, '2', ""}, {0, 0, ""},   {7, 7, ""},   {40, 40, ""},   {255, 255, ""}};
  for (const Case& c : cases) {
    CQVXBendSymbol b;
    b.SetCharCode(5);  // a text first, so every amount is seen to clear it
    b.SetCharCode(static_cast<std::uint8_t>(c.amount));
    EXPECT_EQ(b.GetCharCode(), c.code) << c.amount;
    EXPECT_EQ(b.GetText(), c.text) << c.amount;
  }
}

TEST(BendSymbol, DrawsTheCurveAndArrowOfEachKind) {
  // A new bend at origin (1000, 2000), scales (8, -15): L 1080, T 2225, R 1240, B 1925.
  const std::vector<std::vector<CPoint>> downArrow = {{{1240, 1925}, {1200, 1985}}, {{1240, 1925}, {1280, 1985}}};
  // A PolyBezier of four points is one cubic curve: start, two control points, end. Kinds 2 and 3
  // share this one.
  const std::vector<CPoint> returnCurve = {{1080, 2225}, {1200, 2225}, {1240, 2150}, {1240, 1925}};
  // The L, T, R, B values come from a box at x 10, y -15, 20 by 20: L = 1000 + 10 x 8, T = 2000 +
  // 15 x 15, R = L + 20 x 8, B = T - 20 x 15. Kind 0 runs from B to T and its arrow points the
  // other way from the rest. Kind 7 draws no curve or arrow, but its amount still appears.
  struct Case {
    int kind;
    std::vector<std::vector<CPoint>> curves;
    std::vector<std::vector<CPoint>> lines;
    CPoint amountAt;
  } cases[] = {
      {0,
       {{{1080, 1925}, {1224, 1925}, {1240, 2000}, {1240, 2225}}},
       {{{1240, 2225}, {1200, 2165}}, {{1240, 2225}, {1280, 2165}}},
       {1240, 2225}},
      // Release point 50 of 160 units: the top lies 80 right of the left edge.
      {1,
       {{{1080, 1925}, {1152, 1925}, {1160, 2000}, {1160, 2225}},
        {{1160, 2225}, {1240, 2225}, {1240, 2150}, {1240, 1925}}},
       downArrow,
       {1160, 2225}},
      {2, {returnCurve}, downArrow, {1080, 2225}},
      // The stroke's foot lies a quarter of the unscaled height (5) above B.
      {3, {returnCurve}, {{{1080, 1920}, {1080, 2225}}, downArrow[0], downArrow[1]}, {1080, 2225}},
      {7, {}, {}, {1080, 2225}},
  };
  for (const Case& c : cases) {
    CQVXBendSymbol b;
    b.SetBendKind(static_cast<std::uint8_t>(c.kind));
    // Without an amount no text would be drawn. This one has no text of its own, so its code is
    // drawn as a single character.
    b.SetCharCode(CQVXBendSymbol::kHalf);
    CRecordingDC dc;
    b.Draw(&dc, 1000, 2000, 8, -15);
    EXPECT_EQ(Points(dc, "PolyBezier"), c.curves) << c.kind;
    EXPECT_EQ(Points(dc, "Polyline"), c.lines) << c.kind;
    const auto texts = dc.Find("TextOut");
    ASSERT_EQ(texts.size(), 1u) << c.kind;
    EXPECT_EQ(texts[0].points[0], c.amountAt) << c.kind;
    EXPECT_EQ(texts[0].text, std::string(1, static_cast<char>(189)));
  }
}

TEST(BendSymbol, AmountFontAndAlignment) {
  const std::string fullAndHalf{'1', static_cast<char>(189)};
  // With the vertical scale of -15, -195 is 13 units and -150 is 10 units. The smaller height goes
  // with the amounts that have a text of their own.
  struct Case {
    int amount;
    std::string text;
    int height;
  } cases[] = {{CQVXBendSymbol::kQuarter, std::string(1, static_cast<char>(188)), -195},
               {CQVXBendSymbol::kTwo, "2", -195},
               {CQVXBendSymbol::kFull, "FULL", -150},
               {CQVXBendSymbol::kFullAndHalf, fullAndHalf, -150}};
  for (const Case& c : cases) {
    CRecordingDC dc;
    CFont callerFont;
    callerFont.CreatePointFont(100, "Arial");
    // A font other than the default shows whether Draw selects the caller's font again. The text
    // alignment is not put back to what it was.
    dc.SelectObject(&callerFont);
    CQVXBendSymbol b;
    b.SetCharCode(static_cast<std::uint8_t>(c.amount));
    b.Draw(&dc, 1000, 2000, 8, -15);
    const auto texts = dc.Find("TextOut");
    ASSERT_EQ(texts.size(), 1u) << c.amount;
    EXPECT_EQ(texts[0].text, c.text);
    const LOGFONT& f = texts[0].state.font;
    EXPECT_EQ(f.lfHeight, c.height) << c.amount;
    EXPECT_EQ(f.lfWidth, 0);
    EXPECT_EQ(f.lfEscapement, 0);
    EXPECT_EQ(f.lfOrientation, 20);
    EXPECT_EQ(f.lfWeight, 400);
    EXPECT_EQ(f.lfOutPrecision, 1);
    EXPECT_EQ(f.lfClipPrecision, 1);
    EXPECT_STREQ(f.lfFaceName, "Veskar Special");
    EXPECT_EQ(texts[0].state.textAlign, TA_CENTER | TA_BOTTOM);
    EXPECT_EQ(dc.GetTextAlign(), TA_CENTER | TA_TOP) << "left centred and top";
    EXPECT_EQ(dc.GetCurrentFont(), &callerFont);
  }
}

TEST(BendSymbol, SelectionFrameNeedsAnAmount) {
  CQVXBendSymbol none;
  none.Select(1);
  CRecordingDC dc;
  none.Draw(&dc, 1000, 2000, 8, -15);
  EXPECT_EQ(dc.Find("PolyBezier").size(), 1u);
  // One PolyBezier and two Polyline calls, so neither an amount nor handles were drawn.
  EXPECT_EQ(dc.Calls().size(), 3u) << "the curve and the arrowhead only\n" << dc.Dump();
  EXPECT_EQ(none.m_nStyle, 0u);

  CQVXBendSymbol half;
  half.SetCharCode(CQVXBendSymbol::kHalf);
  half.Select(1);
  // Drops the calls of the first bend, so that FillRect below can come from this one alone.
  dc.Clear();
  half.Draw(&dc, 1000, 2000, 8, -15);
  EXPECT_EQ(half.m_nStyle, 16u);
  EXPECT_EQ(half.m_rect, CRect(1080, 2225, 1240, 1925)) << "the device box as drawn, not normalised";
  EXPECT_FALSE(dc.Find("FillRect").empty()) << "handles drawn";
}

TEST(BendSymbol, SizeBoxEditingAndCopies) {
  CQVXBendSymbol b;
  // A size of 0 leaves that side as it was, while a negative one is stored: 20 stays the height
  // here, and -8 replaces it in the next call.
  b.SetSize({100, 0});
  EXPECT_EQ(b.GetSize(), CSize(100, 20));
  b.SetSize({0, -8});
  EXPECT_EQ(b.GetSize(), CSize(100, -8));
  b.SetPlacementMode(1);
  EXPECT_EQ(b.GetRect(FALSE), CRect(10, -15, 110, -23)) << "placement mode not consulted";

  CNotePtr note = CNote2::Make(3);
  // The hook is static and would outlast this test, so the old one is kept and set again below.
  const auto old = CQVXBendSymbol::SetEditHook(RecordEdit);
  gEdits = 0;
  EXPECT_EQ(b.EditProperties(0, 0, nullptr), 0);
  EXPECT_EQ(gEdits, 0) << "no note, no sheet";
  b.SetOwner(note.get());
  // The note's anchor moves the box by 30: -15 becomes 15, and the bottom is 15 - 8 = 7.
  EXPECT_EQ(b.GetRect(TRUE), CRect(10, 15, 110, 7)) << "the note's anchor: string 3";
  EXPECT_EQ(b.EditProperties(0, 0, nullptr), 0);
  EXPECT_EQ(gEdits, 1);
  EXPECT_EQ(gEditedNote, note.get());
  CQVXBendSymbol::SetEditHook(old);

  b.SetBendKind(2);
  b.SetReleasePoint(70);
  b.SetCharCode(CQVXBendSymbol::kFull);
  // Both ways of copying carry kind, release point, amount and size. They differ in the owner,
  // which CopyFrom takes over and CopyGeometry leaves null.
  CQVXBendSymbol clone, copy;
  clone.CopyGeometry(b);
  copy.CopyFrom(b);
  for (const CQVXBendSymbol* c : {&clone, &copy}) {
    EXPECT_EQ(c->GetBendKind(), 2);
    EXPECT_EQ(c->GetReleasePoint(), 70);
    EXPECT_EQ(c->GetCharCode(), 1);
    EXPECT_EQ(c->GetText(), "FULL");
    EXPECT_EQ(c->GetSize(), CSize(100, -8));
  }
  EXPECT_EQ(copy.GetOwner(), note.get());
  EXPECT_EQ(clone.GetOwner(), nullptr);
}
