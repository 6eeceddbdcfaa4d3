/*
 * Tests a slide symbol's record, its line, its tracker box and its copies. The type byte is read
 * first to choose the class, and Load then takes the rest. Drawing maps position and size through
 * an origin and two scales, the y scale being negative, and the direction decides which diagonal
 * of the box becomes the line. A recording DC captures the polyline and the tracker's fills.
 */
#include "model/symbols/slide_symbol.h"

#include <gtest/gtest.h>

#include "platform/core/archive.h"
#include "platform/gdi/recording_dc.h"

namespace {
std::vector<std::uint8_t> Bytes(std::initializer_list<int> v) {
  std::vector<std::uint8_t> out;
  for (int b : v) out.push_back(static_cast<std::uint8_t>(b));
  return out;
}

// Type 2, x -30, y 8, width 22, height -5, direction 0xFF (down), reserved 7.
const std::vector<std::uint8_t> kDownSlide = Bytes({2, 0xE2, 0xFF, 8, 0, 22, 0, 0xFB, 0xFF, 0xFF, 7});

class AnchorOwner : public CObject, public CSymbolOwner {
public:
  std::unique_ptr<CQVXSymbol> RemoveSymbol(CQVXSymbol*) override { return nullptr; }
  CPoint GetSymbolAnchor() const override { return {480, 30}; }
};

// Gives an empty list when nothing was drawn, so a missing line shows up as a failed comparison
// rather than a bad access.
std::vector<CPoint> Line(const CRecordingDC& dc) {
  auto lines = dc.Find("Polyline");
  return lines.empty() ? std::vector<CPoint>{} : lines[0].points;
}
}  // namespace

TEST(SlideSymbol, RecordHasNoCharCodeOrTrack) {
  CArchive in(kDownSlide);
  auto s = CreateSymbolByType(in.ReadU8());
  ASSERT_STREQ(s->GetRuntimeClassName(), "CQVXSlideSymbol");
  s->Load(in);
  EXPECT_TRUE(in.AtEnd());
  auto* slide = static_cast<CQVXSlideSymbol*>(s.get());
  EXPECT_EQ(slide->GetDirection(), -1);
  // From y 8 with height -5 the box spans 3 to 8; x runs from -30 to -30 + 22 = -8.
  EXPECT_EQ(s->GetRect(FALSE), CRect(-30, 3, -8, 8)) << "normalised";
  CArchive out;
  s->Save(out);
  auto expected = kDownSlide;
  expected[10] = 0;  // reserved
  EXPECT_EQ(out.GetBuffer(), expected);
  EXPECT_EQ(out.GetBuffer().size(), CQVXSlideSymbol::kRecordSize);

  // Starts at 1 because the type byte has to be there to create the symbol; each shorter record
  // must then fail inside Load.
  for (std::size_t n = 1; n < kDownSlide.size(); ++n) {
    CArchive cut(std::vector<std::uint8_t>(kDownSlide.begin(), kDownSlide.begin() + static_cast<std::ptrdiff_t>(n)));
    auto c = CreateSymbolByType(cut.ReadU8());
    EXPECT_THROW(c->Load(cut), CArchiveException) << n;
  }
}

TEST(SlideSymbol, DrawsRisingOrFallingAndFlips) {
  // A new slide at origin (1000, 2000), scales (8, -15).
  CQVXSlideSymbol up;
  CRecordingDC dc;
  up.Draw(&dc, 1000, 2000, 8, -15);
  // x is 1000 - 30 * 8 = 760 and 1000 - 8 * 8 = 936; y is 2000 - 13 * 15 = 1805 and 2000 - 8 * 15
  // = 1880.
  EXPECT_EQ(Line(dc), (std::vector<CPoint>{{760, 1805}, {936, 1880}}));
  EXPECT_TRUE(dc.Find("FillRect").empty()) << "no tracker unless selected";

  CQVXSlideSymbol down;
  CArchive in(kDownSlide);
  in.ReadU8();
  down.Load(in);
  // Replaces the record's height of -5, so that the box equals a new slide's and only the
  // direction differs.
  down.SetSize({22, 5});
  dc.Clear();
  down.Draw(&dc, 1000, 2000, 8, -15);
  EXPECT_EQ(Line(dc), (std::vector<CPoint>{{760, 1880}, {936, 1805}})) << "falling";
  // Flips the direction without needing a window and returns 0.
  EXPECT_EQ(down.EditProperties(0, 0, nullptr), 0);
  EXPECT_EQ(down.GetDirection(), 1);
  dc.Clear();
  down.Draw(&dc, 1000, 2000, 8, -15);
  EXPECT_EQ(Line(dc), (std::vector<CPoint>{{760, 1805}, {936, 1880}})) << "rising after the flip";
}

TEST(SlideSymbol, SelectedTrackerIsTheNormalisedDeviceBox) {
  CRecordingDC dc;
  dc.SetMapMode(MM_ISOTROPIC);  // twips, y up, 1440 twips = 100 pixels
  dc.SetWindowExt(1440, -1440);
  dc.SetViewportExt(100, 100);
  CQVXSlideSymbol s;
  s.SetPosition(0, -10, FALSE);
  s.SetSize({180, 10});
  s.Select(1);
  s.Draw(&dc, 1440, 0, 8, -15);  // logical (1440, 0) to (2880, 150), rising
  EXPECT_EQ(s.m_nStyle, 16u);
  // 1440 and 2880 twips become 100 and 200 pixels; 150 twips up is 10.4 pixels, rounded to -10.
  // The top is the smaller value even though the logical y axis points up.
  EXPECT_EQ(s.m_rect, CRect(100, -10, 200, 0));
  EXPECT_FALSE(dc.Find("FillRect").empty()) << "handles drawn";
}

TEST(SlideSymbol, DirectionBoxAndCopies) {
  CQVXSlideSymbol s;
  // Only the exact lower-case "down" gives -1; the other texts end at 1.
  for (auto [text, dir] : {std::pair{"down", -1}, {"up", 1}, {"Down", 1}, {"", 1}}) {
    s.SetDirection(text);
    EXPECT_EQ(s.GetDirection(), dir) << text;
  }
  AnchorOwner owner;
  s.SetOwner(&owner);
  s.SetSize({-22, 5});
  // The negative width runs left from x -30 to -52. The rectangle below adds the owner's anchor
  // (480, 30).
  EXPECT_EQ(s.GetRect(FALSE), CRect(-52, 8, -30, 13));
  EXPECT_EQ(s.GetRect(TRUE), CRect(428, 38, 450, 43));

  CQVXSlideSymbol source;
  source.SetDirection("down");
  source.SetPosition(-40, 2, FALSE);
  source.SetSize({30, 6});
  CQVXSlideSymbol clone, copy;
  clone.CopyGeometry(source);
  copy.CopyFrom(source);
  for (const CQVXSlideSymbol* c : {&clone, &copy}) {
    EXPECT_EQ(c->GetDirection(), -1);
    EXPECT_EQ(c->GetRect(FALSE), CRect(-40, 2, -10, 8));
  }
}
