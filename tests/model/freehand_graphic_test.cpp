/*
 * Exercises the freehand symbol's record, from a byte list through the type factory and Load, then
 * back through Save. A valid record must survive that trip byte for byte, a count of zero or less
 * must give an empty stroke, and a count the remaining bytes cannot satisfy must throw. Drawing is
 * checked separately, since the points take no part in it.
 */
#include "model/symbols/freehand_graphic.h"

#include <gtest/gtest.h>

#include "platform/core/archive.h"
#include "platform/gdi/recording_dc.h"

namespace {

std::vector<std::uint8_t> Bytes(std::initializer_list<int> v) {
  std::vector<std::uint8_t> out;
  for (int b : v) out.push_back(static_cast<std::uint8_t>(b));
  return out;
}

// Header (type 17, x 5, y 6, width 15, height 15, char 'A', track 255, reserved), kept
// values 1, -2 and 300, then the count and the points.
std::vector<std::uint8_t> Stroke(std::initializer_list<int> countAndPoints) {
  // The 12 header bytes and three 32-bit values fill 24 bytes, so the count sits at offset 24 and
  // the first point at 28.
  auto bytes = Bytes({17, 5, 0, 6, 0, 15, 0, 15, 0, 'A', 0xFF, 0, 1, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF, 0x2C, 1, 0, 0});
  for (int b : countAndPoints) bytes.push_back(static_cast<std::uint8_t>(b));
  return bytes;
}

std::unique_ptr<CQVXSymbol> Read(CArchive& in) {
  // The type byte selects the class and has to be consumed here, because Load starts at the byte
  // after it.
  auto s = CreateSymbolByType(in.ReadU8());
  s->Load(in);
  return s;
}

}  // namespace

TEST(Freehand, RecordHoldsTheKeptValuesAndThePoints) {
  // Two points: (1, -1) and (70000, 2).
  const auto bytes = Stroke({2, 0, 0, 0, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0x70, 0x11, 1, 0, 2, 0, 0, 0});
  // Each point is two signed 32-bit values, low byte first: 0x70, 0x11, 1, 0 is 0x11170 = 70000,
  // which would not fit in 16 bits.
  ASSERT_EQ(bytes.size(), 28u + 8u * 2u);
  CArchive in(bytes);
  auto s = Read(in);
  EXPECT_TRUE(in.AtEnd());
  EXPECT_STREQ(s->GetRuntimeClassName(), "CQVXGraphic");
  // The runtime name is that of the base class, so only the cast tells a freehand symbol apart.
  auto* f = dynamic_cast<CFreehandGraphic*>(s.get());
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->GetPoints(), (std::vector<CPoint>{{1, -1}, {70000, 2}}));
  EXPECT_EQ(f->GetKeptValues(), (std::array<std::int32_t, 3>{1, -2, 300}));
  EXPECT_EQ(f->GetPosition(FALSE), CPoint(5, 6));
  CArchive out;
  EXPECT_TRUE(f->Save(out));
  EXPECT_EQ(out.GetBuffer(), bytes);

  // A copy carries everything, so it writes the same record.
  CFreehandGraphic copy;
  copy.CopyFrom(*f);
  CArchive again;
  copy.Save(again);
  EXPECT_EQ(again.GetBuffer(), bytes);
}

TEST(Freehand, CountsOfZeroOrLessGiveNoPoints) {
  // The smallest int is written as a subtraction because 2147483648 on its own does not fit in an
  // int.
  for (int count : {0, -1, -2147483647 - 1}) {
    auto bytes = Stroke({});
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(static_cast<unsigned>(count) >> (8 * i)));
    CArchive in(bytes);
    auto s = Read(in);
    EXPECT_TRUE(in.AtEnd()) << count;
    EXPECT_TRUE(static_cast<CFreehandGraphic*>(s.get())->GetPoints().empty());
    CArchive out;
    s->Save(out);
    // The 24 fixed bytes plus a 4-byte count: nothing follows an empty stroke.
    EXPECT_EQ(out.GetBuffer().size(), 28u);
  }
}

TEST(Freehand, DamagedRecordsEndWithTheArchivesError) {
  // Counts are checked against the bytes left before the points are allocated.
  const struct {
    std::vector<std::uint8_t> bytes;
    CArchiveException::Cause cause;
  } cases[] = {
      {Stroke({0xFF, 0xFF, 0xFF, 0x7F}), CArchiveException::badData},              // far more points than bytes
      {Stroke({2, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0}), CArchiveException::badData},  // the second point is missing
      {Stroke({1, 0, 0, 0, 1, 0, 0}), CArchiveException::badData},                 // half a point
      {Stroke({1, 0}), CArchiveException::endOfFile},                              // a cut count
  };
  for (const auto& c : cases) {
    CArchive in(c.bytes);
    auto s = CreateSymbolByType(in.ReadU8());
    // The exception is caught by hand because its cause matters: a complete count that asks for
    // too much is badData, while a count cut after 2 of its 4 bytes is endOfFile.
    try {
      s->Load(in);
      ADD_FAILURE() << c.bytes.size();
    } catch (const CArchiveException& e) {
      EXPECT_EQ(e.m_cause, c.cause) << c.bytes.size();
    }
  }
}

TEST(Freehand, DrawsItsCharCodeAsThePlainSymbolDoes) {
  CFreehandGraphic f;
  f.SetCharCode('A');
  f.SetPoints({{0, 0}, {100, 100}});
  CRecordingDC dc;
  // Two points are set, yet the output is only the character, with no Polyline call.
  f.Draw(&dc, 0, 0, 1, 1);
  EXPECT_EQ(dc.Texts(), (std::vector<std::string>{"A"}));
  EXPECT_TRUE(dc.Find("Polyline").empty());
}
