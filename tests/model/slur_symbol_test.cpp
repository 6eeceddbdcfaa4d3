/*
 * Tests a slur's four points, its direction and the filled crescent drawn from them. The first
 * point is the start, and the x and y of the other three are offsets from it, the y offsets being
 * applied upward or downward by direction. Here 1 means down and -1 up, the reverse of the slide
 * symbol. Position and rectangle are worked out from the points, so flipping, moving and resizing
 * all have to rewrite them. Records keep x in 16 bits and y in 8, which limits what can be saved.
 */
#include "model/symbols/slur_symbol.h"

#include <gtest/gtest.h>

#include "platform/core/archive.h"
#include "platform/gdi/recording_dc.h"

namespace {
std::vector<std::uint8_t> Bytes(std::initializer_list<int> v) {
  std::vector<std::uint8_t> out;
  for (int b : v) out.push_back(static_cast<std::uint8_t>(b));
  return out;
}

// Type 4; points (5, 13), (25, 5), (-40, 5), (300, -2); direction flag 1 (down).
const std::vector<std::uint8_t> kDownSlur =
    Bytes({4, 5, 0, 13, 25, 0, 5, 0xD8, 0xFF, 5, 0x2C, 0x01, 0xFE, 1});

class AnchorOwner : public CObject, public CSymbolOwner {
public:
  std::unique_ptr<CQVXSymbol> RemoveSymbol(CQVXSymbol*) override { return nullptr; }
  CPoint GetSymbolAnchor() const override { return {480, 30}; }
};

std::vector<CPoint> PointsOf(const CQVXSlur& s) {
  return {s.GetPoint(0), s.GetPoint(1), s.GetPoint(2), s.GetPoint(3)};
}

// Reads the type byte to create the symbol, lets Load take the rest, and checks that no byte is
// left over.
std::unique_ptr<CQVXSymbol> ReadOne(const std::vector<std::uint8_t>& bytes) {
  CArchive in(bytes);
  auto s = CreateSymbolByType(in.ReadU8());
  s->Load(in);
  EXPECT_TRUE(in.AtEnd());
  return s;
}
}  // namespace

TEST(Slur, RecordHoldsThePointsAndTheDirection) {
  auto s = ReadOne(kDownSlur);
  ASSERT_STREQ(s->GetRuntimeClassName(), "CQVXSlur");
  const auto* slur = static_cast<CQVXSlur*>(s.get());
  EXPECT_EQ(slur->GetDirection(), 1);
  EXPECT_EQ(PointsOf(*slur), (std::vector<CPoint>{{5, 13}, {25, 5}, {-40, 5}, {300, -2}}));
  CArchive out;
  s->Save(out);
  EXPECT_EQ(out.GetBuffer(), kDownSlur);

  // Any nonzero flag reads as down and is written back as 1; 0 is up.
  for (auto [flag, direction] : {std::pair{7, 1}, {0xFF, 1}, {0, -1}}) {
    auto bytes = kDownSlur;
    bytes[13] = static_cast<std::uint8_t>(flag);
    auto f = ReadOne(bytes);
    EXPECT_EQ(static_cast<CQVXSlur*>(f.get())->GetDirection(), direction) << flag;
    CArchive again;
    f->Save(again);
    EXPECT_EQ(again.GetBuffer()[13], direction > 0 ? 1 : 0) << flag;
  }

  for (std::size_t n = 1; n < kDownSlur.size(); ++n) {
    CArchive cut(std::vector<std::uint8_t>(kDownSlur.begin(), kDownSlur.begin() + static_cast<std::ptrdiff_t>(n)));
    auto c = CreateSymbolByType(cut.ReadU8());
    EXPECT_THROW(c->Load(cut), CArchiveException) << n;
  }
}

TEST(Slur, PointsBeyondTheRecordsRangesAreWrittenAtTheBound) {
  CQVXSlur s;
  // Values are held at the limit rather than cut to their low bits: 300 becomes 127, where a plain
  // cast to 8 bits would give 44.
  s.SetPoint(0, {5, 300});
  s.SetPoint(1, {-40000, -200});
  s.SetPoint(2, {40000, 127});
  s.SetPoint(3, {32767, -128});
  CArchive out;
  s.Save(out);
  EXPECT_EQ(out.GetBuffer().size(), CQVXSlur::kRecordSize);
  auto back = ReadOne(out.GetBuffer());
  EXPECT_EQ(PointsOf(*static_cast<CQVXSlur*>(back.get())),
            (std::vector<CPoint>{{5, 127}, {-32768, -128}, {32767, 127}, {32767, -128}}));
}

TEST(Slur, DefaultsDirectionAndSize) {
  CQVXSlur s;
  EXPECT_EQ(s.GetType(), 4);
  EXPECT_EQ(s.GetDirection(), -1);
  EXPECT_EQ(PointsOf(s), (std::vector<CPoint>{{5, 0}, {25, 5}, {40, 5}, {60, 0}}));
  EXPECT_EQ(PointsOf(CQVXSlur(CQVXSlur::OldNoteShape{})),
            (std::vector<CPoint>{{5, 0}, {10, 5}, {25, 5}, {30, 0}}));

  struct Case {
    const char* text;
    int direction;
    // A recognised text also resets the start's y, to 13 for down and 0 for up.
    int startY;
  } cases[] = {{"down", 1, 13}, {"sideways", 1, 13}, {"Up", 1, 13}, {"up", -1, 0}, {"", -1, 0}};
  for (const Case& c : cases) {  // in order: unknown texts keep what the last one set
    s.SetDirection(c.text);
    EXPECT_EQ(s.GetDirection(), c.direction) << c.text;
    EXPECT_EQ(s.GetPoint(0).y, c.startY) << c.text;
  }

  s.SetSize({103, 10});
  // The width goes to the last point's x and the height to both middle points' y; the third point
  // stays 20 short of the end, 103 - 20 = 83.
  EXPECT_EQ(PointsOf(s), (std::vector<CPoint>{{5, 0}, {25, 10}, {83, 10}, {103, 0}}));
  s.SetCharCode(65);
  EXPECT_EQ(s.GetCharCode(), 0);
}

TEST(Slur, FlippingKeepsTheTopAndPositionFollowsIt) {
  CQVXSlur s;
  s.SetDirection("down");  // P0 (5, 13), P1.y 5
  // The width is the last point's offset, so the right edge is 5 + 60 = 65. A downward bow starts
  // at its top, 13, and reaches 13 + 5 = 18.
  EXPECT_EQ(s.GetRect(FALSE), CRect(5, 13, 65, 18));
  EXPECT_EQ(s.EditProperties(0, 0, nullptr), 0);
  EXPECT_EQ(s.GetDirection(), -1);
  // Unlike SetDirection, flipping keeps the box: the start moves from its top to its bottom, 13 +
  // 5 = 18, and the next flip takes it back.
  EXPECT_EQ(s.GetPoint(0).y, 18);
  EXPECT_EQ(s.GetRect(FALSE), CRect(5, 13, 65, 18));
  s.EditProperties(0, 0, nullptr);
  EXPECT_EQ(s.GetDirection(), 1);
  EXPECT_EQ(s.GetPoint(0).y, 13);

  AnchorOwner owner;
  s.SetOwner(&owner);
  for (int direction : {1, -1}) {
    // Flips only when needed, so the same moves are checked for both directions; the position has
    // to mean the box's top-left corner in either case.
    if (s.GetDirection() != direction) s.EditProperties(0, 0, nullptr);
    s.SetPosition(500, 40, TRUE);  // (20, 10) from the anchor
    EXPECT_EQ(s.GetPosition(FALSE), CPoint(20, 10)) << direction;
    EXPECT_EQ(s.GetPosition(TRUE), CPoint(500, 40)) << direction;
    EXPECT_EQ(s.GetRect(TRUE), CRect(500, 40, 560, 45)) << direction;
    s.Offset(-30, 2);
    EXPECT_EQ(s.GetPosition(FALSE), CPoint(-10, 12)) << direction;
  }
  // The top is 12 after the move and the height 5, so the start's y is 17.
  EXPECT_EQ(s.GetPoint(0), CPoint(-10, 17)) << "an upward bow starts below its top";

  s.SetSize({-60, 5});
  EXPECT_EQ(s.GetRect(FALSE), CRect(-70, 12, -10, 17)) << "normalised";
}

TEST(Slur, DrawsAFilledCrescent) {
  // A new slur at origin (1000, 2000), scales (8, -15), bowing up.
  CRecordingDC dc;
  // A white brush and winding mode are set beforehand to show that Draw chooses its own black
  // brush and fill mode.
  CBrush white(RGB(255, 255, 255));
  dc.SelectObject(&white);
  dc.SetPolyFillMode(WINDING);
  CQVXSlur s;
  s.Select(1);
  s.Draw(&dc, 1000, 2000, 8, -15);
  const auto fills = dc.Find("FillPath");
  ASSERT_EQ(fills.size(), 1u) << dc.Dump();
  // Two curves with shared ends, the inner one first. The middle points are 5 * 15 = 75 from the
  // start, and the outer ones 45 further, at 2120. Alternate filling colours only the area between
  // them.
  EXPECT_EQ(fills[0].points, (std::vector<CPoint>{{1040, 2000}, {1240, 2075}, {1360, 2075}, {1520, 2000},
                                                  {1040, 2000}, {1240, 2120}, {1360, 2120}, {1520, 2000}}));
  EXPECT_EQ(fills[0].state.polyFillMode, ALTERNATE);
  EXPECT_EQ(fills[0].state.brush.lbStyle, BS_SOLID);
  EXPECT_EQ(fills[0].state.brush.lbColor, RGB(0, 0, 0));
  EXPECT_EQ(dc.GetState().brush.lbColor, RGB(0, 0, 0)) << "the black brush stays selected";
  EXPECT_EQ(s.m_nStyle, 16u);
  // The box takes in the outer curve, so its far edge is 2120, not 2075.
  EXPECT_EQ(s.m_rect, CRect(1040, 2000, 1520, 2120));

  // Bowing down the curves hang below the start.
  CQVXSlur down;
  down.SetDirection("down");
  dc.Clear();
  down.Draw(&dc, 1000, 2000, 8, -15);
  ASSERT_EQ(dc.Find("FillPath").size(), 1u);
  // The start's y is 13, giving 2000 - 13 * 15 = 1805; the offsets of 75 and 120 are now
  // subtracted.
  EXPECT_EQ(dc.Find("FillPath")[0].points,
            (std::vector<CPoint>{{1040, 1805}, {1240, 1730}, {1360, 1730}, {1520, 1805},
                                 {1040, 1805}, {1240, 1685}, {1360, 1685}, {1520, 1805}}));
  EXPECT_TRUE(dc.Find("FillRect").empty()) << "no tracker unless selected";
}

TEST(Slur, CopiesTakeThePointsDirectionAndOwner) {
  AnchorOwner owner;
  CQVXSlur source;
  source.SetDirection("down");
  source.SetSize({90, 8});
  source.SetOwner(&owner);
  CQVXSlur clone, copy;
  clone.CopyGeometry(source);
  copy.CopyFrom(source);
  for (const CQVXSlur* c : {&clone, &copy}) {
    EXPECT_EQ(c->GetDirection(), 1);
    EXPECT_EQ(PointsOf(*c), PointsOf(source));
    // Both ways of copying also take over the owner pointer, not just the shape.
    EXPECT_EQ(c->GetOwner(), &owner);
    EXPECT_EQ(c->GetType(), 4);
  }
}
