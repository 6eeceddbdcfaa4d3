// Older event records bring their bends and slides as marks on the notes.
#include <gtest/gtest.h>

#include "model/event.h"
#include "model/note.h"
#include "model/symbols/bend_symbol.h"
#include "model/symbols/slide_symbol.h"
#include "platform/core/archive.h"

namespace {
std::vector<std::uint8_t> Bytes(std::initializer_list<int> v) {
  std::vector<std::uint8_t> out;
  for (int b : v) out.push_back(static_cast<std::uint8_t>(b));
  return out;
}

// A version-1 quarter of 120 ticks with one note on string 2. Bend entries: on string 2
// with amount character '-' (a = 13) and no points; on string 5, which has no note; on
// string 2 with '"' (a = 2) and one point. Slide entries on string 2: one without points,
// one with two.
const std::vector<std::uint8_t> kOldEventWithMarks = Bytes({
    0x01, 0x00,
    '2', 0x3B, 0x00, 0x00, 0x64, 0x76, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00,
    0x00, 'q', 0x78, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x03, 0x00,
    '2', 0x03, 0x00, 0x00, 0x00, '-',
    '5', 0x03, 0x00, 0x00, 0x00, '4',
    '2', 0x07, 0x00, 0x00, 0x00, '"', 0x50, 0x00, 0x00, 0x05,
    0x02, 0x00,
    '2', 0x01, 0x00, 0x00,
    '2', 0x07, 0x00, 0x00, 0x82, 0x01, 0x00, 0x7E, 0x01, 0x3C,
    0x00, 0x00, 0x00, 0x00});
}  // namespace

TEST(EventOldMarks, BendAndSlideEntriesBecomeMarksOnTheirNote) {
  CEvent2 e;
  CArchive in(kOldEventWithMarks);
  ASSERT_EQ(e.ImportOld(in), 1);
  EXPECT_TRUE(in.AtEnd());
  ASSERT_EQ(e.GetNoteCount(), 1);
  CNote2* note = e.GetNoteAt(0);
  const CSymbolList& marks = note->GetSymbols();
  ASSERT_EQ(marks.GetCount(), 3) << "the mark without a note and the slide without points are dropped";

  struct Bend {
    int code;
    const char* text;
    int kind;
  } bends[] = {{1, "FULL", 1}, {189, "", 0}};
  for (int i = 0; i < 2; ++i) {
    const auto* bend = dynamic_cast<const CQVXBendSymbol*>(marks.GetAt(i));
    ASSERT_TRUE(bend) << i;
    EXPECT_EQ(bend->GetCharCode(), bends[i].code) << i;
    EXPECT_EQ(bend->GetText(), bends[i].text) << i;
    EXPECT_EQ(bend->GetBendKind(), bends[i].kind) << i;
    EXPECT_EQ(bend->GetSize(), CSize(100, 20)) << "the event's length less 20, the height kept";
    EXPECT_EQ(bend->GetOwner(), note);
  }
  const auto* slide = dynamic_cast<const CQVXSlideSymbol*>(marks.GetAt(2));
  ASSERT_TRUE(slide);
  EXPECT_EQ(slide->GetOwner(), note);
  EXPECT_EQ(slide->GetRect(FALSE), CQVXSlideSymbol().GetRect(FALSE));
  EXPECT_EQ(note->GetSlideCurve().GetCount(), 1);
  EXPECT_EQ(note->GetBendCurve().GetCount(), 1);
}
