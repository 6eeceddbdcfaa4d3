/*
 * Exercises the hairpin symbol through four paths: reading and writing its saved record, drawing
 * it, working out its selection box, and setting or copying its direction and size. Drawing goes
 * into a RecordingDC, which keeps the lines and frames so that they can be compared as points. The
 * tests share no state, as each builds its own hairpins.
 */
#include "model/symbols/crescendo.h"

#include <gtest/gtest.h>

#include "platform/core/archive.h"
#include "symbol_recorder.h"

TEST(Crescendo, RecordIsTheHeaderSideAndAReservedByte) {
  // Type 6, x 12, y -10, width 180, height 10, char 0, track 1, side 2, reserved 5.
  const auto bytes = ByteList({6, 12, 0, 0xF6, 0xFF, 0xB4, 0, 10, 0, 0, 1, 0, 2, 5});
  CArchive in(bytes);
  // The type byte picks the class and must be read first, because Load starts at the x field.
  auto s = CreateSymbolByType(in.ReadU8());
  ASSERT_STREQ(s->GetRuntimeClassName(), "CQVXCrescendo");
  s->Load(in);
  EXPECT_TRUE(in.AtEnd());
  EXPECT_EQ(static_cast<CQVXCrescendo*>(s.get())->GetSide(), 2);
  EXPECT_EQ(s->GetRect(FALSE), CRect(12, -10, 192, 0));
  CArchive out;
  s->Save(out);
  auto expected = bytes;
  // The reserved byte is read but not kept: 5 comes in, 0 goes out.
  expected[13] = 0;
  EXPECT_EQ(out.GetBuffer(), expected);

  // Thirteen of the fourteen bytes: lacking just the reserved byte is enough to make Load throw.
  CArchive cut(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 13));
  auto c = CreateSymbolByType(cut.ReadU8());
  EXPECT_THROW(c->Load(cut), CArchiveException);
}

TEST(Crescendo, DrawsTwoLinesFromThePoint) {
  // A new hairpin at origin (1000, 2000), scales (8, -15).
  struct Case {
    std::uint8_t side;
    std::vector<CPoint> pts;
  } cases[] = {
      {0, {{2440, 2150}, {1000, 2075}, {2440, 2000}}},
      {1, {{1000, 2150}, {2440, 2075}, {1000, 2000}}},
      {2, {{1000, 2150}, {2440, 2075}, {1000, 2000}}},  // any side but 0 points right
  };
  for (const Case& c : cases) {
    RecordingDC r;
    CQVXCrescendo h;
    h.SetSide(c.side);
    // The width of 1440 is 180 times 8 and the height of 150 is 10 times 15; the tip lies halfway
    // up, at 2075.
    h.Draw(r.dc.get(), 1000, 2000, 8, -15);
    ASSERT_EQ(r.log.lines.size(), 2u);
    EXPECT_EQ(r.log.lines[0], (std::vector<CPoint>{c.pts[0], c.pts[1]})) << int(c.side);
    EXPECT_EQ(r.log.lines[1], (std::vector<CPoint>{c.pts[1], c.pts[2]})) << int(c.side);
    EXPECT_TRUE(r.log.frames.empty());
  }
}

TEST(Crescendo, SelectedTrackerIsTheNormalisedDeviceBox) {
  RecordingDC r;
  r.SetScoreMapping();
  CQVXCrescendo h;
  h.Select(1);
  h.Draw(r.dc.get(), 1440, 0, 8, -15);  // logical (1440, 150) to (2880, 0)
  EXPECT_EQ(h.m_nStyle, 17u);
  EXPECT_EQ(h.m_rect, CRect(100, -10, 200, 0));
  ASSERT_EQ(r.log.frames.size(), 1u);
  EXPECT_EQ(r.log.frames[0], CRect(100, -10, 200, 0));
}

TEST(Crescendo, DirectionSizeAndCopies) {
  CQVXCrescendo h;
  for (auto [text, side] : {std::pair{"left", 0}, {"right", 1}, {"Left", 1}, {"", 1}}) {
    h.SetDirection(text);
    EXPECT_EQ(h.GetSide(), side) << text;
  }
  // Both sides are clamped to the signed 16-bit range.
  h.SetSize({40000, -40000});
  EXPECT_EQ(h.GetSize(), CSize(32767, -32768));

  CQVXCrescendo source;
  source.SetSide(1);
  source.SetPosition(30, -20, FALSE);
  source.SetSize({240, 12});
  source.SetCharCode(9);
  CQVXCrescendo clone;
  clone.CopyGeometry(source);
  CQVXCrescendo copy;
  copy.CopyFrom(source);
  for (const CQVXCrescendo* c : {&clone, &copy}) {
    EXPECT_EQ(c->GetSide(), 1);
    EXPECT_EQ(c->GetRect(FALSE), CRect(30, -20, 270, -8));
  }
  // CopyGeometry leaves the char code alone, while CopyFrom takes it along.
  EXPECT_EQ(clone.GetCharCode(), 0);
  EXPECT_EQ(copy.GetCharCode(), 9);
  EXPECT_EQ(copy.EditProperties(0, 0, nullptr), 0);
}
