/*
 * Checks pitch curves as stored records and as generated shapes. A record goes through CArchive
 * into a curve by Read and back out by Write, and the bytes are compared, so both directions must
 * agree on the layout. Damaged records must throw before the curve changes. GenerateShape is
 * checked by its first and last points, its direction and a table of very short durations.
 */
#include "model/theory/bend_curve.h"

#include <gtest/gtest.h>

#include "platform/core/archive.h"

namespace {

std::vector<std::uint8_t> Bytes(std::initializer_list<int> v) {
  std::vector<std::uint8_t> out;
  for (int b : v) out.push_back(static_cast<std::uint8_t>(b));
  return out;
}

// EXPECT_EQ rather than ASSERT_EQ: the latter returns without a value and doesn't compile in a
// function that returns one.
std::vector<std::uint8_t> Written(const CPitchCurve& c) {
  CArchive out;
  EXPECT_EQ(c.Write(out), 1);
  return out.GetBuffer();
}

TEST(BendCurve, EmptyCurveRecord) {
  CBendCurve c;
  EXPECT_FALSE(c.HasPoints());
  EXPECT_EQ(Written(c), Bytes({0, 0}));
  // The point is there to be lost: Read must replace what the curve holds, even with nothing.
  c.AddPoint({0, 80, 3});
  CArchive in(Bytes({0, 0}));
  c.Read(in);
  EXPECT_TRUE(in.AtEnd());
  EXPECT_FALSE(c.HasPoints());
  // A negative count is an empty curve too, and only the count is read.
  CArchive neg(Bytes({0xFF, 0xFF, 1, 2, 3, 4}));
  CSlideCurve s;
  // FF FF is -1 as a signed 16-bit count.
  s.Read(neg);
  EXPECT_EQ(s.GetCount(), 0);
  EXPECT_EQ(neg.GetPosition(), 2u);
}

TEST(BendCurve, RecordRoundTrip) {
  // A 16-bit count, low byte first, then four bytes a point: LSB, MSB and a signed 16-bit tick.
  // The last tick, F6 FF, is 0xFFF6 or -10.
  const auto record = Bytes({3, 0,  0, 64, 0, 0,  1, 127, 59, 0,  0, 32, 0xF6, 0xFF});
  CSlideCurve s;
  CArchive in(record);
  EXPECT_EQ(s.Read(in), 1);
  EXPECT_TRUE(in.AtEnd());
  ASSERT_EQ(s.GetCount(), 3);
  EXPECT_EQ(s.GetPoint(1), BendPoint(1, 127, 59));
  EXPECT_EQ(s.GetPoint(2).GetTick(), -10);
  EXPECT_EQ(Written(s), record);

  CBendCurve b;
  b.SetPoints(s.GetCount(), s.GetPoints().data());
  EXPECT_EQ(Written(b), record);
  CBendCurve copy;
  copy.CopyFrom(b);
  EXPECT_EQ(copy, b);
  EXPECT_STREQ(b.GetRuntimeClassName(), "CBendCurve");
  EXPECT_STREQ(s.GetRuntimeClassName(), "CSlideCurve");
}

TEST(BendCurve, DamagedRecordThrowsAndKeepsTheCurve) {
  const std::vector<std::uint8_t> bad[] = {
      Bytes({2, 0, 0, 64, 0, 0}),  // two points announced, one there
      Bytes({0xFF, 0x7F}),          // 32767 points announced
      Bytes({1}),
  };
  for (const auto& bytes : bad) {
    CBendCurve c;
    c.AddPoint({0, 90, 5});
    CArchive in(bytes);
    // The record must be read in full before the old points are given up, or a short one would
    // leave the curve half replaced.
    EXPECT_THROW(c.Read(in), CArchiveException);
    ASSERT_EQ(c.GetCount(), 1);
    EXPECT_EQ(c.GetPoint(0).GetMsb(), 90);
  }
}

TEST(BendCurve, DataBytesStayBelow128) {
  CBendCurve c;
  // Values above 127 are limited, not masked: masking 0x80 to seven bits would give 0.
  CArchive in(Bytes({1, 0, 0x80, 0xFF, 0, 0}));
  c.Read(in);
  EXPECT_EQ(c.GetPoint(0).GetLsb(), 127);
  EXPECT_EQ(c.GetPoint(0).GetMsb(), 127);
  BendPoint p;
  p.SetMsb(300);
  p.SetLsb(-4);
  EXPECT_EQ(p.GetMsb(), 127);
  EXPECT_EQ(p.GetLsb(), 0);
  EXPECT_EQ(Sign(-3), -1);
  EXPECT_EQ(Sign(0), 1);
}

// Both comparisons are strict, so neighbouring points may share neither tick nor MSB. A list of
// fewer than two points passes unchecked, hence the size check in the caller.
void ExpectMonotonic(const std::vector<BendPoint>& pts, bool rising) {
  for (std::size_t i = 1; i < pts.size(); ++i) {
    EXPECT_LT(pts[i - 1].GetTick(), pts[i].GetTick());
    if (rising) EXPECT_LT(pts[i - 1].GetMsb(), pts[i].GetMsb());
    else EXPECT_GT(pts[i - 1].GetMsb(), pts[i].GetMsb());
  }
}

TEST(BendCurve, BendUpAndRelease) {
  // Up: from 64 to 127, reached at the middle; nothing after.
  auto up = CBendCurve::GenerateShape(0, 63, 64, 118);
  ASSERT_GT(up.size(), 2u);
  EXPECT_EQ(up.front(), BendPoint(0, 64, 0));
  EXPECT_EQ(up.back(), BendPoint(0, 127, 59));
  ExpectMonotonic(up, true);

  // Release: from 96 down to 64, reached at the middle.
  auto release = CBendCurve::GenerateShape(2, 32, 64, 120);
  EXPECT_EQ(release.front(), BendPoint(0, 96, 0));
  EXPECT_EQ(release.back(), BendPoint(0, 64, 60));
  ExpectMonotonic(release, false);
  EXPECT_EQ(CBendCurve::GenerateShape(3, 32, 64, 120), release);

  // Up and release: the top before the middle, back at the start a quarter later.
  auto both = CBendCurve::GenerateShape(1, 63, 64, 120);
  EXPECT_EQ(both.front(), BendPoint(0, 64, 0));
  EXPECT_EQ(both.back(), BendPoint(0, 64, 90));
  // Keeps the first tick at 127, since later points may stay at the top.
  int top = 0;
  for (const auto& p : both) {
    if (p.GetMsb() == 127 && top == 0) top = p.GetTick();
  }
  EXPECT_EQ(top, 58);

  // A start at 0 marks the lowest value with LSB 1.
  auto low = CBendCurve::GenerateShape(0, 127, 0, 10);
  EXPECT_EQ(low.front(), BendPoint(1, 0, 0));
  EXPECT_EQ(low.back().GetLsb(), 0);
}

TEST(BendCurve, ShortNotesAndUnknownShapes) {
  using P = std::vector<BendPoint>;
  // One tick leaves room for the start point alone, and a release then starts at the base, not at
  // base + range. Durations 4 and 5 give the same points because the halves and quarters are whole
  // ticks.
  const struct {
    int shape, range, base, duration;
    P points;
  } cases[] = {
      {0, 63, 64, 1, P{{0, 64, 0}}},
      {1, 63, 64, 1, P{{0, 64, 0}}},
      {2, 63, 64, 1, P{{0, 64, 0}}},
      {0, 0, 64, 1, P{{0, 64, 0}}},  // 0 x a zero divisor is no NaN
      {1, 63, 64, 3, P{{0, 64, 0}, {0, 127, 1}, {0, 64, 2}}},
      {1, 63, 64, 4, P{{0, 64, 0}, {0, 127, 2}, {0, 64, 3}}},
      {1, 63, 64, 5, P{{0, 64, 0}, {0, 127, 2}, {0, 64, 3}}},
      {1, 0, 64, 4, P{{0, 64, 0}}},
      {2, 32, 64, 2, P{{0, 96, 0}, {0, 64, 1}}},
      {7, 63, 64, 100, P{}},
      {-1, 63, 64, 100, P{}},
      {0, 63, 64, 0, P{}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CBendCurve::GenerateShape(c.shape, c.range, c.base, c.duration), c.points)
        << c.shape << " " << c.range << " " << c.duration;
}

}  // namespace
