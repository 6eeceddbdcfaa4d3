/*
 * Checks how two packed words limit, classify and store their values: a stem's anchor and length
 * with the directions derived from them, and the note length that a tick count snaps to.
 */
#include <gtest/gtest.h>

#include "model/theory/duration_word.h"
#include "model/theory/tab_stem.h"
#include "platform/core/archive.h"

TEST(TabStem, AnchorAndLengthAreLimitedToTheirFields) {
  struct Case { int set, anchor, length; };
  for (const Case& c : {Case{300, 255, 8191}, Case{-300, -256, -8192}, Case{-5, -5, -1}}) {
    CTabStem s;
    s.SetAnchor(c.set);
    // The length follows the sign of the case: 300 tries 9000, -300 tries -9000, and -5 goes with
    // -1, which must pass through unchanged.
    s.SetLength(c.set == -5 ? -1 : (c.set > 0 ? 9000 : -9000));
    EXPECT_EQ(s.GetAnchor(), c.anchor) << c.set;
    EXPECT_EQ(s.GetLength(), c.length) << c.set;
  }
}

TEST(TabStem, DirectionsOfBothStaves) {
  struct Case { int anchor, length, tab, notation; };
  // Both comparisons are strict: length 100 equals 5 x 20 and so gives -1, as does 0 against 0.
  const Case cases[] = {
      {0, 0, -1, -1},        // a new stem
      {20, 90, 1, -1},       // 90 < 5 x 20: up
      {20, 100, -1, -1},
      {-40, -100, -1, 1},    // -100 < 2 x -40: notation stem down
  };
  for (const Case& c : cases) {
    CTabStem s;
    s.SetAnchor(c.anchor);
    s.SetLength(c.length);
    EXPECT_EQ(s.GetDirection(), c.tab) << c.anchor << "," << c.length;
    EXPECT_EQ(s.GetNotationDirection(), c.notation) << c.anchor << "," << c.length;
  }
}

TEST(TabStem, RecordIsTheLow24BitsAndReadingKeepsTheRest) {
  CTabStem s;
  s.SetAnchor(-256);
  s.SetLength(-8192);
  CArchive out;
  s.Write(out);
  // Low byte first this is 0x800300: -256 sets bits 8 and 9, and -8192 sets only bit 23.
  EXPECT_EQ(out.GetBuffer(), (std::vector<std::uint8_t>{0x00, 0x03, 0x80}));

  CArchive in(std::vector<std::uint8_t>{0x00, 0x03, 0x80});
  CTabStem r;
  r.Read(in);
  EXPECT_EQ(r.GetAnchor(), -256);
  EXPECT_EQ(r.GetLength(), -8192);

  CArchive truncated(std::vector<std::uint8_t>{0x01, 0x02});
  EXPECT_THROW(r.Read(truncated), CArchiveException);
}

TEST(DurationWord, LengthsSnapToNoteValues) {
  struct Case { int ticks, stored; char letter; bool dotted; };
  // A count drops to the nearest value at or below it, so 59 gives 45; but 0 is raised to 15, and
  // 800 and 960 fall back to 480.
  const Case cases[] = {
      {0, 15, 'z', false},    {19, 15, 'z', false},   {20, 20, 's', false},  {29, 20, 's', false},
      {30, 30, 's', false},   {40, 40, 'e', false},   {44, 40, 'e', false},  {45, 45, 's', true},
      {59, 45, 's', true},    {60, 60, 'e', false},   {100, 90, 'e', true},  {120, 120, 'q', false},
      {180, 180, 'q', true},  {240, 240, 'h', false}, {360, 360, 'h', true}, {480, 480, 'w', false},
      {720, 720, 'w', true},  {799, 720, 'w', true},  {800, 480, 'w', false}, {960, 480, 'w', false},
  };
  for (const Case& c : cases) {
    // Starting with the dot set shows that Classify clears it for undotted lengths.
    CDurationWord w(CDurationWord::kDottedBit | (0x3Fu << 18));
    w.Classify(c.ticks);
    EXPECT_EQ(w.GetTicks(), c.stored) << c.ticks;
    EXPECT_EQ(w.GetLetter(), c.letter) << c.ticks;
    EXPECT_EQ(w.IsDotted(), c.dotted) << c.ticks;
    EXPECT_EQ(w.GetWord() >> 18, 0x3Fu) << "unassigned bits are kept";
  }
}
