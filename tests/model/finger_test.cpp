/*
 * Covers a note's finger mark: its five-byte record, the range its position is held to, and how it
 * is placed, deleted and drawn. Records pass through CArchive in both directions, while drawing
 * goes into a CRecordingDC whose captured texts are compared with worked-out points. The cases on
 * deleting and drawing take the mark from a CNote2, which owns it; the record and range cases use
 * marks that belong to no note.
 */
#include "model/finger.h"

#include <gtest/gtest.h>

#include "model/note.h"
#include "platform/core/archive.h"
#include "platform/gdi/dc.h"
#include "recorded_texts.h"

namespace {

std::vector<std::uint8_t> Bytes(std::initializer_list<int> v) {
  std::vector<std::uint8_t> out;
  for (int b : v) out.push_back(static_cast<std::uint8_t>(b));
  return out;
}

TEST(Finger, RecordPacksCharacterStateAndPosition) {
  // 'i', shown (2), x 25, y -60; a reserved byte.
  const auto record = Bytes({0x69, 0x66, 0x80, 0xF8, 0x00});
  // Bytes 1 to 3 form the little-endian value 0xF88066. Its low 2 bits are the show state 2, the
  // next 11 bits are x = 25, and the top 11 bits are 1988, which read as signed is 1988 - 2048 =
  // -60.
  CQVXFinger f;
  CArchive in(record);
  f.Load(in);
  EXPECT_TRUE(in.AtEnd());
  EXPECT_EQ(f.GetMark(), 'i');
  EXPECT_EQ(f.GetShowState(), 2);
  EXPECT_EQ(f.GetX(), 25);
  EXPECT_EQ(f.GetY(), -60);
  CArchive out;
  f.Save(out);
  EXPECT_EQ(out.GetBuffer(), record);

  // x bits holding 1500 are the signed 11-bit value -548.
  CArchive wide(Bytes({0x33, 0x71, 0x17, 0x01, 0xAA}));
  f.Load(wide);
  EXPECT_EQ(f.GetX(), 1500 - 2048);
  EXPECT_EQ(f.GetY(), 8);
  EXPECT_EQ(f.GetMark(), '3');
  EXPECT_EQ(f.GetShowState(), 1);

  // Even the reserved byte must be present, so a record that is short by just that byte throws.
  CArchive cut(Bytes({0x69, 0x66, 0x80, 0xF8}));
  EXPECT_THROW(f.Load(cut), CArchiveException);
}

TEST(Finger, PositionsStayInTheStoredRange) {
  CQVXFinger f;
  // Eleven signed bits hold -1024 to 1023, so both axes are clamped when set; 1500 stored as it is
  // would read back as -548.
  f.SetPosition(1500, -60);
  EXPECT_EQ(f.GetX(), 1023);  // a dragged mark stops at the edge instead of wrapping
  f.SetPosition(-5000, 2000);
  EXPECT_EQ(f.GetX(), -1024);
  EXPECT_EQ(f.GetY(), 1023);
  f.SetPosition(1000, 0);
  f.Offset(100, -10);
  EXPECT_EQ(f.GetX(), 1023);
  EXPECT_EQ(f.GetY(), -10);
  CArchive out;
  f.Save(out);
  CQVXFinger back;
  CArchive in(out.GetBuffer());
  back.Load(in);
  EXPECT_EQ(back.GetX(), 1023);
  EXPECT_EQ(back.GetY(), -10);
}

TEST(Finger, StrokesMoveAboveTheStaffFromTheDefaultPlace) {
  CNote2 note(4);
  CQVXFinger& mark = note.GetMark(CNote2::kRightMark);
  EXPECT_EQ(mark.GetX(), 15);
  EXPECT_EQ(mark.GetY(), 8);
  // A stroke moves the mark only from the untouched default (15, 8). The left mark further down
  // was already put at (30, 5), so the same stroke leaves it there.
  mark.SetMark('u');
  EXPECT_EQ(mark.GetX(), 0);
  EXPECT_EQ(mark.GetY(), -60);
  EXPECT_EQ(mark.GetGlyph(), 208);

  CQVXFinger& left = note.GetMark(CNote2::kLeftMark);
  left.SetPosition(30, 5);
  left.SetMark('u');
  EXPECT_EQ(left.GetX(), 30);
  EXPECT_EQ(left.GetY(), 5);

  const struct {
    char mark;
    unsigned char glyph;
  } glyphs[] = {{'u', 208}, {'+', 208}, {'d', 207}, {'-', 207}, {'i', 'i'}, {'3', '3'}};
  for (const auto& g : glyphs) {
    left.SetMark(g.mark);
    EXPECT_EQ(left.GetGlyph(), g.glyph) << g.mark;
  }

  // Without a note to ask for the string the mark stays where it is.
  CQVXFinger loose;
  loose.SetMark('d');
  EXPECT_EQ(loose.GetX(), 15);
  EXPECT_EQ(loose.GetY(), 8);
}

TEST(Finger, DeletingHidesTheMarkInItsNote) {
  CNote2 note(1);
  note.SetFingering('2', 1, "Left");
  CQVXFinger& mark = note.GetFingering("Left");
  EXPECT_EQ(&mark, &note.GetMark(CNote2::kLeftMark));
  EXPECT_TRUE(mark.DeleteFromOwner());
  EXPECT_EQ(mark.GetShowState(), 0);
  EXPECT_EQ(mark.GetMark(), '2');
  CArchive out;
  note.Write(out);
  EXPECT_EQ(out.GetBuffer()[14], '2');  // the note still writes it
}

TEST(Finger, BoxAndDrawing) {
  CNote2 note(2);
  CQVXFinger& mark = note.GetMark(CNote2::kLeftMark);
  mark.SetPosition(20, 5);
  // The box reaches 9 to each side of x and 15 on from y. TRUE adds the note's own place, here 20
  // in y for string 2.
  EXPECT_EQ(mark.GetRect(FALSE), CRect(11, 5, 29, 20));
  EXPECT_EQ(mark.GetRect(TRUE), CRect(11, 25, 29, 40));

  CRecordingDC dc;
  RecordedTexts texts(dc);
  dc.SetTextColor(RGB(1, 2, 3));
  mark.SetMark('3');
  // x is 1000 + 20 x 2.5 = 1050 and y is 2000 - 5 x 15 = 1925, with a fixed 15 units per y step.
  // The last drawn point is relative to the origin passed in, hence (50, -75).
  mark.Draw(&dc, 1000, 2000, 2.5f, 99.0f);  // the vertical scale is not used
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].at, CPoint(1050, 2000 - 75));
  EXPECT_EQ(texts[0].text, "3");
  EXPECT_EQ(mark.GetLastDrawnPoint(), CPoint(50, -75));

  mark.Select(1);
  mark.Draw(&dc, 0, 0, 1.0f, 1.0f);
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[1].color, RGB(255, 0, 0));
  EXPECT_EQ(dc.GetTextColor(), RGB(1, 2, 3));
  EXPECT_EQ(mark.GetTrackerRect(), CRect(20 - 8, -75, 20 + 8, -75 + 15));
}

}  // namespace
