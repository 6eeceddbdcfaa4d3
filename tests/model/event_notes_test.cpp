// Events with notes: order by string, strums, selection, moves, copies and the record.
#include <gtest/gtest.h>

#include "model/bar_info.h"
#include "model/event.h"
#include "model/note.h"
#include "model/symbols/chord_text.h"
#include "model/theory/tuning.h"
#include "platform/core/archive.h"

namespace {
std::vector<std::uint8_t> Bytes(std::initializer_list<int> v) {
  std::vector<std::uint8_t> out;
  for (int b : v) out.push_back(static_cast<std::uint8_t>(b));
  return out;
}

// A quarter at tick 480 with tablature stem (10, 40) and two notes: string 1, B (59),
// spelling kind 1, staff step 35, velocity 100, 118 ticks; string 4, D (50), staff step
// 30, velocity 80, time offset -2, 118 ticks, a bend curve of one point (LSB 0, MSB 64,
// tick 10). No symbols.
const std::vector<std::uint8_t> kTwoNotes = Bytes({
    0x00, 0x00, 0x78, 0xC4, 0x01, 0xE0, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x0A, 0xA0, 0x00, 0x00, 0x00, 0x00, 0x02,
    // note on string 1
    0x91, 0x11, 0x3B, 0x00, 0x64, 0x00, 0x76, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    // note on string 4
    0x04, 0x0F, 0x32, 0x00, 0x50, 0xFE, 0x76, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x01, 0x00, 0x00, 0x40, 0x0A, 0x00, 0x00, 0x00,
    0x00});

CNote2 NoteOn(int string, int midi = 60, int offset = 0) {
  CNote2 n(string);
  n.SetMidiNoteRaw(midi);
  n.SetTimeOffset(offset);
  return n;
}

std::vector<int> Strings(const CEvent2& e) {
  std::vector<int> out;
  for (int i = 0; i < e.GetNoteCount(); ++i) out.push_back(e.GetNoteAt(i)->GetString());
  return out;
}

std::vector<int> Offsets(const CEvent2& e) {
  std::vector<int> out;
  for (int i = 0; i < e.GetNoteCount(); ++i) out.push_back(e.GetNoteAt(i)->GetTimeOffset());
  return out;
}
}  // namespace

TEST(EventNotes, RecordWithTwoNotesRoundTrips) {
  CEvent2 e;
  CArchive in(kTwoNotes);
  ASSERT_EQ(e.Read(in), 1);
  EXPECT_TRUE(in.AtEnd());
  EXPECT_EQ(Strings(e), (std::vector<int>{1, 4}));
  EXPECT_EQ(e.GetNoteAt(1)->GetTimeOffset(), -2);
  EXPECT_EQ(e.GetNoteAt(0)->GetEvent(), &e);
  EXPECT_EQ(e.GetNoteAt(0)->GetAbsoluteStart(), 480);
  CArchive out;
  EXPECT_EQ(e.Write(out), 1);
  EXPECT_EQ(out.GetBuffer(), kTwoNotes);

  auto many = kTwoNotes;
  many[18] = 9;  // nine notes announced, two present
  CEvent2 bad;
  CArchive in2(many);
  EXPECT_THROW(bad.Read(in2), CArchiveException);
}

TEST(EventNotes, AddNoteKeepsStringOrderAndReplacesTheSameString) {
  CEvent2 e;
  e.AddNote(NoteOn(1));
  e.AddNote(NoteOn(4));
  CNote2* three = e.AddNote(NoteOn(3, 55));
  EXPECT_EQ(Strings(e), (std::vector<int>{1, 3, 4}));
  EXPECT_EQ(three->GetEvent(), &e);
  CNote2* again = e.AddNote(NoteOn(3, 57));
  EXPECT_EQ(again, three) << "the note keeps its place";
  EXPECT_EQ(three->GetMidiNote(), 57);
  EXPECT_EQ(e.GetNoteCount(), 3);
  EXPECT_TRUE(e.HasNoteOnString(4));
  e.DeleteNoteOnString(4);
  EXPECT_FALSE(e.HasNoteOnString(4));
  EXPECT_EQ(e.GetTopString(), 1);
  EXPECT_EQ(e.GetBottomString(), 3);
}

TEST(EventNotes, SortMovesNoNote) {
  CEvent2 e;
  for (int s : {5, 0, 3}) e.AddNote(NoteOn(s));
  CNote2* onFive = e.FindNoteOnString(5);
  onFive->SetString(1);
  e.FindNoteOnString(0)->SetString(4);
  e.SortNotes();
  EXPECT_EQ(Strings(e), (std::vector<int>{1, 3, 4}));
  EXPECT_EQ(e.GetNoteAt(0), onFive);
}

TEST(EventNotes, StrumTable) {
  struct Case { std::vector<int> before; int step; std::vector<int> after; };
  const Case cases[] = {
      {{0, 5, 0}, 2, {5, 3, 1}},
      {{0, 0, 0, 0, 0, 0}, 2, {0, -2, -4, -6, -8, -10}},
      {{0, 0, 0, 0, 0, 0}, -2, {-10, -8, -6, -4, -2, 0}},
      {{-3, -5}, 0, {-3, -3}},
  };
  for (const Case& c : cases) {
    CEvent2 e;
    for (std::size_t i = 0; i < c.before.size(); ++i) e.AddNote(NoteOn(static_cast<int>(i), 60, c.before[i]));
    e.SetStrum(c.step);
    EXPECT_EQ(Offsets(e), c.after) << c.step;
  }
}

TEST(EventNotes, SelectionInRectDeletionAndBoundingBox) {
  CEvent2 e;
  e.SetStartTick(100);
  e.SetDisplayOffset(5);
  for (int s : {0, 2, 4}) e.AddNote(NoteOn(s));
  CRect band(0, 15, 0, 45);  // strings 2 and 4 lie strictly inside
  EXPECT_EQ(e.SelectNotesInRect(1, &band), 1);
  EXPECT_EQ(e.GetNoteAt(0)->GetSelected(), 0);
  EXPECT_EQ(e.GetNoteAt(1)->GetSelected(), 1);
  EXPECT_EQ(e.GetNoteAt(2)->GetSelected(), 1);
  CRect edge(0, 20, 0, 40);  // on the lines: no note
  EXPECT_EQ(e.SelectNotesInRect(3, &edge), 0);
  EXPECT_EQ(e.GetSelected(), 0);
  EXPECT_EQ(e.SelectNoteOnString(1, 0), 1);
  EXPECT_EQ(e.SelectNotesInRect(2, nullptr), 2);
  EXPECT_EQ(e.GetNoteAt(0)->GetSelected(), 2) << "no rectangle: every note";
  EXPECT_EQ(e.SelectNotesInRect(1, nullptr), 1);

  CRect box;
  e.GetBoundingRect(&box);
  EXPECT_EQ(box, CRect(105, 0, 107, 40));

  e.SelectNoteOnString(0, 0);
  EXPECT_FALSE(e.DeleteSelectedNotes(FALSE));
  EXPECT_EQ(Strings(e), (std::vector<int>{0}));
  EXPECT_TRUE(e.DeleteSelectedNotes(TRUE));
  EXPECT_EQ(e.GetNoteCount(), 0);
}

TEST(EventNotes, MovingSelectedNotesToOtherStrings) {
  CQVXTuning tuning;  // E B G D A E
  CEvent2 e;
  e.SetTuning(&tuning);
  e.AddNote(NoteOn(1, 64));  // E on the B string
  e.AddNote(NoteOn(3, 52));
  e.GetNoteAt(0)->SetSelected(1);
  e.GetTabStem().SetLength(100);
  e.MoveSelection(0, -1);
  EXPECT_EQ(Strings(e), (std::vector<int>{0, 3}));
  EXPECT_EQ(e.GetTabStem().GetLength(), 80);
  // Stem direction: 80 < 5 x anchor(0) is false, so the anchor goes below the bottom note.
  EXPECT_EQ(e.GetTabStem().GetAnchor(), 3 * 10 + 14);

  e.MoveSelection(0, 1);  // moves back down to the B string
  EXPECT_EQ(Strings(e), (std::vector<int>{1, 3}));
  EXPECT_EQ(e.GetTabStem().GetLength(), 100);
}

TEST(EventNotes, CopiesAndTheRestRule) {
  CEvent2 src;
  src.SetStartTick(960);
  for (int s : {0, 2, 5}) src.AddNote(NoteOn(s));
  src.GetNoteAt(1)->SetSelected(1);
  src.GetNoteAt(2)->SetSelected(3);
  src.SetBarIndex(4);

  CEvent2 copy;
  copy = src;
  EXPECT_EQ(Strings(copy), (std::vector<int>{0, 2, 5}));
  EXPECT_EQ(copy.GetNoteAt(0)->GetEvent(), &copy);
  EXPECT_NE(copy.GetNoteAt(0), src.GetNoteAt(0));
  EXPECT_EQ(copy.GetBarIndex(), 4);

  CEvent2 part;
  part.GetNotationStem().SetLength(33);
  part.CopySelectionFrom(src);
  EXPECT_EQ(Strings(part), (std::vector<int>{2})) << "only notes selected exactly 1";
  EXPECT_EQ(part.GetBarIndex(), -1);
  EXPECT_EQ(part.GetNotationStem().GetLength(), 33);

  // A rest copied over an event leaves no notes behind.
  CEvent2 rest;
  rest.MakeRest(0, 120);
  copy = rest;
  EXPECT_TRUE(copy.IsRest());
  EXPECT_EQ(copy.GetNoteCount(), 0);
}

TEST(EventNotes, StaffStepsAndNotationStem) {
  CEvent2 e;
  EXPECT_EQ(e.GetHighestStaffStep(), -1);
  CArchive in(kTwoNotes);
  e.Read(in);  // staff steps 35 and 30
  EXPECT_EQ(e.GetHighestStaffStep(), 35);
  EXPECT_EQ(e.GetLowestStaffStep(), 30);
  e.GetNotationStem().SetLength(0);
  e.GetNotationStem().SetAnchor(0);
  e.ResetNotationStem();  // 0 < 5 x 0 is false: from the lowest note
  EXPECT_EQ(e.GetNotationStem().GetAnchor(), (30 - 38) * 10);
  e.GetNotationStem().SetLength(-500);
  e.ResetNotationStem();  // -500 < 5 x -80: from the highest
  EXPECT_EQ(e.GetNotationStem().GetAnchor(), (35 - 38) * 10);
}

TEST(EventNotes, FingeringAtAFretOfTheTuning) {
  CQVXTuning tuning;
  CEvent2 e;
  e.AddNote(NoteOn(2, 57));  // fret 2 on the G string
  EXPECT_FALSE(e.SetFingeringAt(2, 2, '1', FALSE)) << "no tuning, no fret";
  e.SetTuning(&tuning);
  EXPECT_FALSE(e.SetFingeringAt(2, 3, '1', FALSE));
  EXPECT_TRUE(e.SetFingeringAt(2, 2, '1', FALSE));
  EXPECT_EQ(e.GetNoteAt(0)->GetMark(CNote2::kLeftMark).GetMark(), '1');
  EXPECT_TRUE(e.SetFingeringAt(2, 2, 'p', TRUE));
  EXPECT_EQ(e.GetNoteAt(0)->GetMark(CNote2::kRightMark).GetMark(), 'p');
}

namespace {
// A version-1 event: notes on strings 1 (B, left mark '2') and 4 (D, offset -2, left mark
// '3'); chord name "Am" shown; 'q' with 100 ticks at 480; voice '1'; one bend entry on
// string 4 (amount character ',') with points (MSB 80, LSB 0, tick 5) and (MSB 200, LSB 1,
// tick 32); one slide entry on string 1 with three points.
const std::vector<std::uint8_t> kOldEvent = Bytes({
    0x02, 0x00,
    '1', 0x3B, 0x00, 0x00, 0x64, 0x76, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, '2', 0x00, 0x00, 0x00, 0x00, 0x00,
    '4', 0x32, 0xFE, 0x00, 0x50, 0x76, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, '3', 0x00, 0x00, 0x00, 0x00, 0x00,
    0x02, 0x00, 'A', 'm',
    0x00, 'q', 0x64, 0x00, 0xE0, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, '1', 0x01,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x01, 0x00, '4', 0x0B, 0x00, 0x00, 0x00, ',', 0x50, 0x00, 0x00, 0x05, 0xC8, 0x01, 0x00, 0x20,
    0x01, 0x00, '1', 0x0A, 0x00, 0x00, 0x82, 0x01, 0x00, 0x7E, 0x01, 0x3C, 0x7C, 0x02, 0x00,
    0x00, 0x00, 0x00, 0x00});
}  // namespace

TEST(EventNotes, ImportOldConvertsTheVersionOneRecord) {
  CEvent2 e;
  CArchive in(kOldEvent);
  ASSERT_EQ(e.ImportOld(in), 1);
  EXPECT_TRUE(in.AtEnd());
  EXPECT_EQ(Strings(e), (std::vector<int>{1, 4}));
  EXPECT_EQ(e.GetNoteAt(1)->GetTimeOffset(), -2);
  EXPECT_EQ(e.GetNoteAt(0)->GetMark(CNote2::kLeftMark).GetMark(), '2');
  EXPECT_EQ(e.GetNoteAt(0)->GetMark(CNote2::kLeftMark).GetShowState(), 0) << "hidden in a chord";
  EXPECT_EQ(e.GetNoteAt(1)->GetMark(CNote2::kLeftMark).GetShowState(), 0);
  EXPECT_EQ(e.GetDuration(), 90);
  EXPECT_EQ(e.GetGlyphLetter(), 'e');
  EXPECT_TRUE(e.IsDotted());
  EXPECT_EQ(e.GetStartTick(), 480u);
  EXPECT_EQ(e.GetVoice(), 1);
  EXPECT_EQ(e.GetDisplayOffset(), 0);
  ASSERT_EQ(e.GetSymbols().GetCount(), 1);
  const auto* chord = dynamic_cast<const CQVXChordText*>(e.GetSymbols().GetAt(0));
  ASSERT_TRUE(chord);
  EXPECT_EQ(chord->GetText(), "Am");
  EXPECT_EQ(chord->GetOwner(), &e);

  const CBendCurve& bend = e.GetNoteAt(1)->GetBendCurve();
  ASSERT_EQ(bend.GetCount(), 2);
  EXPECT_EQ(bend.GetPoint(0), BendPoint(0, 80, 5));
  EXPECT_EQ(bend.GetPoint(1), BendPoint(1, 127, 32));
  const CSlideCurve& slide = e.GetNoteAt(0)->GetSlideCurve();
  ASSERT_EQ(slide.GetCount(), 2) << "the last slide point is not used";
  EXPECT_EQ(slide.GetPoint(0), BendPoint(1, 127, 0));
  EXPECT_EQ(slide.GetPoint(1), BendPoint(1, 0, 60));
  EXPECT_FALSE(e.GetNoteAt(1)->HasSlide());
}

TEST(EventNotes, ImportOldRefusesDamagedRecords) {
  struct Case { std::size_t at; int value; };
  // A voice beyond the four lists, a string that is no digit, a negative note count.
  for (const Case& c : {Case{56, '7'}, Case{2, 'x'}, Case{1, 0x80}}) {
    auto bytes = kOldEvent;
    bytes[c.at] = static_cast<std::uint8_t>(c.value);
    CEvent2 e;
    CArchive in(bytes);
    EXPECT_THROW(e.ImportOld(in), CArchiveException) << c.at;
  }
  for (std::size_t n = 0; n < kOldEvent.size(); ++n) {
    CEvent2 e;
    CArchive in(std::vector<std::uint8_t>(kOldEvent.begin(), kOldEvent.begin() + static_cast<std::ptrdiff_t>(n)));
    EXPECT_THROW(e.ImportOld(in), CArchiveException) << n;
  }
}
