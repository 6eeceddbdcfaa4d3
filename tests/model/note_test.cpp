/*
 * Exercises CNote2, one tablature note, through its public calls and checks getters, written
 * bytes, preview events and recorded text. The record tests push byte vectors through CArchive,
 * then compare the note and, for the current format, the bytes it writes back. Some tests attach a
 * CEvent2 from the stack, which supplies the tuning, key, duration or rest state that the note
 * does not hold itself. The preview tests swap the shared output for a fake and put the old one
 * back before the fake leaves scope.
 */
#include "model/note.h"

#include <gtest/gtest.h>

#include <functional>

#include "model/bar_info.h"
#include "model/document.h"
#include "model/grace.h"
#include "model/symbols/slur_symbol.h"
#include "model/theory/key_signature.h"
#include "model/theory/tuning.h"
#include "platform/core/archive.h"
#include "platform/gdi/dc.h"
#include "recorded_texts.h"

namespace {

// Takes ints so that tables can hold values such as 0xFB without casts. Only the low eight bits of
// each value survive.
std::vector<std::uint8_t> Bytes(std::initializer_list<int> v) {
  std::vector<std::uint8_t> out;
  for (int b : v) out.push_back(static_cast<std::uint8_t>(b));
  return out;
}

// Multi-byte values are little-endian. The first word is 0x2535: its low four bits give string 5,
// the next three give kind 3, and the rest give 74. The colour word 0x021F holds five bits a
// channel, red lowest: 31 * 8 = 248 and 16 * 8 = 128. The record is 54 bytes long, which the cut
// positions in the damage test depend on.
const std::vector<std::uint8_t> kNoteRecord = Bytes({
    0x35, 0x25,              // string 5, spelling kind 3, staff step 74
    64, 0, 100, 0xFB,        // MIDI, alternate, velocity, offset -5
    0xF0, 0x00,              // duration 240
    0, 28, 0x5A, 4,          // dead mark, instrument, kept byte, link kind
    0x1F, 0x02,              // colour (248, 128, 0)
    0x69, 0x66, 0x80, 0xF8, 0x00,  // left mark 'i', shown 2, at (25, -60)
    0x00, 0x3C, 0x00, 0x01, 0x00,  // right mark at its default place
    1, 0, 0, 80, 10, 0,            // slide: (0, 80) at tick 10
    2, 0, 0, 64, 0, 0, 0, 96, 30, 0,  // bend: (0, 64) at 0, (0, 96) at 30
    1,                             // one symbol of an id with no class of its own
    9, 10, 0, 0xEC, 0xFF, 15, 0, 15, 0, 0x41, 0xFF, 0,
    0,                             // reserved
});

// Stands in for the real output: it stores what a note sends and counts the requests to play.
// Events pile up over several Play calls until a test clears them.
class FakePreviewOutput : public INotePreviewOutput {
public:
  void AddEvent(const NotePreviewEvent& e) override { events.push_back(e); }
  void PlayList() override { ++plays; }
  std::vector<NotePreviewEvent> events;
  int plays = 0;
};

TEST(Note, RecordRoundTrip) {
  CNote2 note;
  CArchive in(kNoteRecord);
  EXPECT_EQ(note.Read(in), 1);
  // The reader must also consume the reserved last byte, or whatever follows a note in a larger
  // archive would be read out of step.
  EXPECT_TRUE(in.AtEnd());
  EXPECT_EQ(note.GetString(), 5);
  EXPECT_EQ(note.GetSpellingKind(), 3);
  EXPECT_EQ(note.GetStaffStep(), 74);
  EXPECT_EQ(note.GetMidiNote(), 64);
  EXPECT_EQ(note.GetTimeOffset(), -5);
  EXPECT_EQ(note.GetDuration(), 240);
  EXPECT_EQ(note.GetInstrument(), 28);
  EXPECT_EQ(note.GetKeptByte(), 0x5A);
  EXPECT_EQ(note.GetKind(), static_cast<int>(LinkKind::HammerOnUp));
  EXPECT_EQ(note.GetColor(), RGB(248, 128, 0));
  EXPECT_EQ(note.GetMark(CNote2::kLeftMark).GetY(), -60);
  EXPECT_EQ(note.GetMark(CNote2::kLeftMark).GetShowState(), 2);
  EXPECT_TRUE(note.HasSlide());
  ASSERT_EQ(note.GetBendCurve().GetCount(), 2);
  EXPECT_EQ(note.GetBendCurve().GetPoint(1), BendPoint(0, 96, 30));
  ASSERT_EQ(note.GetSymbols().GetCount(), 1);
  // A symbol read from the archive must belong to the note that read it.
  EXPECT_EQ(note.GetSymbols().GetAt(0)->GetOwner(), &note);
  CArchive out;
  EXPECT_EQ(note.Write(out), 1);
  // Equality byte for byte also covers the parts without a getter check above, such as the right
  // mark and the body of the symbol with the unknown id.
  EXPECT_EQ(out.GetBuffer(), kNoteRecord);
  EXPECT_STREQ(note.GetRuntimeClassName(), "CNote2");
  EXPECT_NE(qvx::CreateObjectByName("CNote2"), nullptr);
}

TEST(Note, NewNoteAndColourPacking) {
  CNote2 note;
  // None of these channels is a multiple of 8, so packing has to drop low bits: 255 becomes 31,
  // 130 becomes 16 and 7 becomes 0, which gives 31 + 16 * 32 = 0x021F.
  note.SetColor(RGB(255, 130, 7));
  CArchive out;
  note.Write(out);
  const auto& b = out.GetBuffer();
  // A new note has no slide, bend or symbols, so its record has the minimum size.
  ASSERT_EQ(b.size(), static_cast<std::size_t>(CNote2::kMinRecordSize));
  EXPECT_EQ(b[4], 100);  // velocity
  EXPECT_EQ(b[6] | (b[7] << 8), 120);
  EXPECT_EQ(b[12] | (b[13] << 8), 0x021F);
  CNote2 back;
  CArchive in(b);
  back.Read(in);
  EXPECT_EQ(back.GetColor(), RGB(248, 128, 0));
  CArchive again;
  back.Write(again);
  // Colour precision is lost on the first write only; a second trip through the archive changes
  // nothing.
  EXPECT_EQ(again.GetBuffer(), b);
}

TEST(Note, DamagedRecordThrowsAndKeepsTheNote) {
  // The cuts fall at different stages: nothing at all, half of the first word, half of the colour
  // (13), inside the right mark (20), before the bend count (30), before the symbol count (40),
  // inside the symbol (50), and just short of the reserved byte (53).
  for (std::size_t cut : {0u, 1u, 13u, 20u, 30u, 40u, 50u, 53u}) {
    ASSERT_LT(cut, kNoteRecord.size());
    CNote2 note(3);
    // String 3 and pitch 55 differ from the record's 5 and 64, so a partly applied read would
    // show.
    note.SetMidiNoteRaw(55);
    CArchive in(std::vector<std::uint8_t>(kNoteRecord.begin(), kNoteRecord.begin() + cut));
    EXPECT_THROW(note.Read(in), CArchiveException) << cut;
    EXPECT_EQ(note.GetString(), 3);
    EXPECT_EQ(note.GetMidiNote(), 55);
    EXPECT_FALSE(note.HasBend());
    EXPECT_EQ(note.GetSymbols().GetCount(), 0);
  }
}

// Version-1 record: MIDI 60, offset word 0xFF05, velocity 90, duration 240, link kind,
// 2 ignored, instrument 3, alternate 0, 1 ignored, left mark, 2 ignored, dead mark, right
// mark, kept byte.
std::vector<std::uint8_t> OldRecord(int kind, char left, char right, int duration = 240) {
  // The ignored bytes hold 0xEE rather than zero, so a reader that picks up a wrong position gets
  // a visible value. The default duration 240 is split into 0xF0 and 0x00.
  return Bytes({60, 0x05, 0xFF, 90, duration & 0xFF, duration >> 8, kind, 0xEE, 0xEE, 3, 0, 0xEE,
                left, 0xEE, 0xEE, 0, right, 7});
}

TEST(Note, VersionOneRecord) {
  CNote2 note;
  CArchive in(OldRecord(6, '2', 'd'));
  EXPECT_EQ(note.ReadOld(in), 1);
  EXPECT_TRUE(in.AtEnd());
  EXPECT_EQ(note.GetMidiNote(), 60);
  // Only the low byte of the offset word counts. Read as a signed word, 0xFF05 would give -251
  // instead of 5.
  EXPECT_EQ(note.GetTimeOffset(), 5);
  EXPECT_EQ(note.GetVelocity(), 90);
  EXPECT_EQ(note.GetInstrument(), 3);
  EXPECT_EQ(note.GetKeptByte(), 7);
  ASSERT_EQ(note.GetSymbols().GetCount(), 1);
  // The old format has no symbol list; the slur is created from the link kind byte, here 6.
  const auto* slur = dynamic_cast<const CQVXSlur*>(note.GetSymbols().GetAt(0));
  ASSERT_TRUE(slur);
  // A slur keeps its size in its points: the span and the bow height.
  EXPECT_EQ(slur->GetPoint(3).x, 120);
  EXPECT_EQ(slur->GetPoint(1).y, 6);
  EXPECT_EQ(slur->GetOwner(), &note);
  const CQVXFinger& left = note.GetMark(CNote2::kLeftMark);
  EXPECT_EQ(left.GetShowState(), 1);
  EXPECT_EQ(left.GetPosition(FALSE), CPoint(0, 90));
  const CQVXFinger& right = note.GetMark(CNote2::kRightMark);
  EXPECT_EQ(right.GetMark(), 'd');
  // The right mark's letter is kept although the mark is hidden, unlike the left mark '2', which
  // comes out shown.
  EXPECT_EQ(right.GetShowState(), 0);
  EXPECT_EQ(right.GetPosition(FALSE), CPoint(0, -20));

  const struct {
    int kind;
    char left;
    int symbols, leftState;
  } cases[] = {{1, ' ', 1, 0}, {0, 0, 0, 0}, {2, '1', 0, 1}, {100, ' ', 0, 0}};
  // Kind 1 also yields a symbol, while 0, 2 and the out-of-range 100 yield none. A blank and a
  // zero left mark both stay hidden.
  for (const auto& c : cases) {
    CNote2 n;
    CArchive r(OldRecord(c.kind, c.left, 0));
    n.ReadOld(r);
    EXPECT_EQ(n.GetSymbols().GetCount(), c.symbols) << c.kind;
    EXPECT_EQ(n.GetMark(CNote2::kLeftMark).GetShowState(), c.leftState) << c.kind;
  }
  CNote2 n;
  auto cut = OldRecord(0, 0, 0);
  // Dropping the last byte removes the kept byte, so even a record short by one must throw.
  cut.pop_back();
  CArchive r(cut);
  EXPECT_THROW(n.ReadOld(r), CArchiveException);
}

TEST(Note, ClampsAndDeadNotes) {
  CNote2 note;
  const struct {
    int set, duration;
  } durations[] = {{0, 1}, {-7, 1}, {40000, 32000}, {480, 480}};
  // Durations are held to 1 to 32000, so a set note never has zero length.
  for (const auto& d : durations) {
    note.SetDuration(d.set);
    EXPECT_EQ(note.GetDuration(), d.duration) << d.set;
  }
  const struct {
    int set, velocity;
  } velocities[] = {{-5, 0}, {300, 127}, {64, 64}};
  // Velocity is held to 0 to 127, the range of a MIDI data byte.
  for (const auto& v : velocities) {
    note.SetVelocity(v.set);
    EXPECT_EQ(note.GetVelocity(), v.velocity) << v.set;
  }
  CEvent2 event;
  event.SetDuration(240);
  note.SetEvent(&event);
  note.SetDeadMark('x');
  // A dead note is cut to one tick, whatever duration was set before.
  EXPECT_EQ(note.GetDuration(), 1);
  EXPECT_EQ(note.FormatFret(40), "x");
  note.SetDeadMark(0);
  // Clearing the mark takes the length from the event again, 240 less 2, and not the 480 set
  // earlier.
  EXPECT_EQ(note.GetDuration(), 238);
}

TEST(Note, CopyKeepsEverythingAndGivesItTheCopy) {
  CEvent2 event;
  CNote2 note(2);
  note.SetEvent(&event);
  note.SetMidiNoteRaw(57);
  note.SetColor(RGB(255, 0, 0));
  note.SetKeptByte(9);
  note.ApplyMarkCommand(kMarkPickIndex, 1);
  note.GenerateBendCurve(0, 63, 64);
  // The note takes ownership of the symbol through the unique_ptr.
  note.AddSymbol(std::make_unique<CQVXGrace>());
  CNote2 copy(note);
  EXPECT_EQ(copy.GetColor(), RGB(255, 0, 0));  // the user's colour is not lost
  // The event is shared by pointer: copy and source refer to the same one.
  EXPECT_EQ(copy.GetEvent(), &event);
  EXPECT_EQ(copy.GetKeptByte(), 9);
  EXPECT_EQ(copy.GetMark(CNote2::kRightMark).GetMark(), 'i');
  // Marks hold a pointer to their owner, so a plain member copy would leave the copy's marks
  // pointing at the source note.
  EXPECT_EQ(copy.GetMark(CNote2::kRightMark).GetOwner(), &copy);
  EXPECT_EQ(copy.GetBendCurve(), note.GetBendCurve());
  ASSERT_EQ(copy.GetSymbols().GetCount(), 1);
  // Symbols are cloned, not shared. Both notes own their lists, and the clone keeps its concrete
  // class.
  EXPECT_NE(copy.GetSymbols().GetAt(0), note.GetSymbols().GetAt(0));
  EXPECT_EQ(copy.GetSymbols().GetAt(0)->GetOwner(), &copy);
  EXPECT_STREQ(copy.GetSymbols().GetAt(0)->GetRuntimeClassName(), "CQVXGrace");

  CNote2 other;
  other = note;
  // Self-assignment must not empty the symbol list before copying from it.
  other = other;
  EXPECT_EQ(other.GetSymbols().GetCount(), 1);
  EXPECT_EQ(other.GetMidiNote(), 57);
}

TEST(Note, MarkCommands) {
  const struct {
    int command, fret;
    CNote2::Side side;
    unsigned char mark;
    CPoint at;
  } cases[] = {
      {kMarkDownStroke, 5, CNote2::kRightMark, 207, {0, -50}},
      {kMarkUpStroke, 5, CNote2::kRightMark, 208, {0, -50}},
      {kMarkPickThumb, 5, CNote2::kRightMark, 'p', {25, 5}},
      {kMarkPickIndex, 12, CNote2::kRightMark, 'i', {20, 5}},
      {kMarkPickPinky, 9, CNote2::kRightMark, 'z', {25, 5}},
      {kMarkRasguedo, 5, CNote2::kRightMark, 209, {25, -30}},
      {kMarkFretIndex + 1, 5, CNote2::kLeftMark, '2', {0, 60}},
      {kMarkFretThumb, 5, CNote2::kLeftMark, '5', {0, 60}},
      {kMarkTapIndex, 5, CNote2::kRightMark, 131, {0, -50}},
      {kMarkTapIndex + 3, 5, CNote2::kRightMark, 134, {0, -50}},
      {kMarkTapThumb, 5, CNote2::kRightMark, 137, {0, -50}},
  };
  // String 3 is open at 50, so 50 + fret gives the wanted fret. The text is updated before the
  // command because the pick marks depend on its width: x is 25 beside a one-digit fret and 20
  // beside "12".
  for (const auto& c : cases) {
    CNote2 note(3);
    note.SetMidiNoteRaw(50 + c.fret);
    note.UpdateFretText(CQVXTuning());
    note.ApplyMarkCommand(c.command, 2);
    const CQVXFinger& m = note.GetMark(c.side);
    // Marks above 127 would compare as negative where char is signed, hence the cast.
    EXPECT_EQ(static_cast<unsigned char>(m.GetMark()), c.mark) << c.command;
    EXPECT_EQ(m.GetShowState(), 2) << c.command;
    EXPECT_EQ(m.GetPosition(FALSE), c.at) << c.command;
  }
  CNote2 note(3);
  // An unknown command is ignored and leaves the mark hidden.
  note.ApplyMarkCommand(40000, 1);
  EXPECT_EQ(note.GetMark(CNote2::kRightMark).GetShowState(), 0);
  note.SetMarkState(3, CNote2::kRightMark);
  EXPECT_EQ(note.GetMark(CNote2::kRightMark).GetShowState(), 3);
  note.SetFingering('m', 1, "Right");
  EXPECT_EQ(note.GetMark(CNote2::kRightMark).GetMark(), 'm');
}

TEST(Note, MoveToString) {
  CQVXTuning standard;
  const struct {
    int string, midi, direction, moved, to;
  } cases[] = {
      {2, 57, 1, 1, 3},
      {2, 38, 1, 0, 2},  // strings 3-5 are all too high
      {2, 57, -1, 0, 2},
      {4, 64, -1, 1, 3},
      {2, 57, 0, 0, 2},
      {5, 40, 1, 0, 5},
  };
  // String 0 is the highest, so direction 1 goes to lower-pitched strings and -1 to higher ones. A
  // string qualifies only if its open note is not above the pitch: 57 fits string 3 (open 50), but
  // going up it meets 59 and 64 and stays. Direction 0 and running off the last string also leave
  // the note in place.
  for (const auto& c : cases) {
    CNote2 note(c.string);
    note.SetMidiNoteRaw(c.midi);
    EXPECT_EQ(note.MoveToString(standard, c.direction), c.moved) << c.string << " " << c.midi;
    EXPECT_EQ(note.GetString(), c.to);
  }
  // A seventh string is tried when the tuning has one.
  CQVXTuning seven;
  CArchive in(Bytes({0, 7, 64, 59, 55, 50, 45, 40, 35, 0, 0, 0, 0}));
  seven.Read(in);
  CNote2 low(5);
  // The new string is open at 35, so 36 is playable there at fret 1.
  low.SetMidiNoteRaw(36);
  EXPECT_EQ(low.MoveToString(seven, 1), 1);
  EXPECT_EQ(low.GetString(), 6);
  // A string outside the tuning gives no open note to subtract from.
  CNote2 stray(9);
  stray.SetMidiNoteRaw(50);
  stray.UpdateFretText(standard);
  // The text falls back to the MIDI number itself.
  EXPECT_EQ(stray.GetFretText(), "50");
  EXPECT_EQ(stray.MoveToString(standard, 1), 0);
}

TEST(Note, SpellingAndEnharmonics) {
  CKeySignature d;
  d.SetKey(2, 0);
  CNote2 note;
  note.SetMidiNote(63, d);
  // Steps count letter names, with 60 at step 35. In this key 63 becomes E flat, step 37 and kind
  // 3; respelling turns it into D sharp, step 36 and kind 2, and a second call returns to the
  // start.
  EXPECT_EQ(note.GetStaffStep(), 37);
  EXPECT_EQ(note.GetSpellingKind(), 3);
  note.RespellEnharmonic();
  EXPECT_EQ(note.GetStaffStep(), 36);
  EXPECT_EQ(note.GetSpellingKind(), 2);
  note.RespellEnharmonic();
  EXPECT_EQ(note.GetStaffStep(), 37);
  EXPECT_EQ(note.GetSpellingKind(), 3);
  note.SetMidiNote(60, d);
  EXPECT_EQ(note.GetSpellingKind(), 1);
  // A natural has no other spelling here, so the call changes nothing.
  note.RespellEnharmonic();
  EXPECT_EQ(note.GetStaffStep(), 35);
  EXPECT_EQ(note.GetSpellingKind(), 1);
}

TEST(Note, TheEventGivesTuningKeyAndSelection) {
  CQVXTuning tuning;
  tuning.SetStringNote(5, 38);
  tuning.SetTranspose(-3);
  CEvent2 event;
  event.SetTuning(&tuning);
  CNote2 note(5);
  note.SetEvent(&event);
  note.SetMidiNoteRaw(45);
  // The event's tuning sets string 5 to 38, so the fret is 45 - 38 = 7.
  EXPECT_EQ(note.GetFret(), 7);
  EXPECT_EQ(note.GetFretByte(), 7);
  EXPECT_EQ(note.MoveToString(0, -1), 1);  // string 4 (A 45) is free
  EXPECT_EQ(note.GetString(), 4);
  EXPECT_EQ(note.GetFret(), 0);

  FakePreviewOutput out;
  // The previous output is kept because the fake lives on the stack; leaving it installed would
  // give later tests a dangling pointer.
  INotePreviewOutput* old = SetNotePreviewOutput(&out);
  note.Play(TRUE);
  ASSERT_EQ(out.events.size(), 2u);
  // Bits 8 to 14 hold the pitch: 45 with the tuning's transpose of -3 sounds as 42.
  EXPECT_EQ((out.events[0].message >> 8) & 0x7F, 42u);
  SetNotePreviewOutput(old);

  CBarInfo2 bar;
  bar.SetTimeSignature(4, 4);
  bar.SetStartTick(480);
  event.SetStartTick(660);
  note.SetTimeOffset(-3);
  // The event starts 660 - 480 = 180 ticks into the bar. At 120 ticks a beat that is beat 2 plus
  // 60. The offset is listed separately and not added to the start.
  EXPECT_EQ(note.FormatPosition(bar), "Start: 1:2:060  Offset: -3  Length: 120");

  // Spelled in the key signature in force at the event's bar.
  CQVX20Doc doc;
  doc.GetKeySignatures()[0]->SetKey(2, 0);
  event.SetDocument(&doc);
  event.SetBarIndex(0);
  note.SetMidiNote(63);
  EXPECT_EQ(note.GetStaffStep(), 37);
  EXPECT_EQ(note.GetSpellingKind(), 3);
  event.SetBarIndex(-1);
  note.SetMidiNote(61);
  EXPECT_EQ(note.GetMidiNote(), 61);
  EXPECT_EQ(note.GetStaffStep(), 37);  // outside a bar the spelling stays
}

TEST(Note, BendShapesRetuneLowStarts) {
  const struct {
    int shape, base, alternate;
    bool points;
  } cases[] = {
      {0, 0, 63, true}, {0, 16, 62, true}, {0, 32, 62, true}, {0, 64, 0, true}, {7, 0, 63, false},
  };
  for (const auto& c : cases) {
    CNote2 note;
    note.SetMidiNoteRaw(60);
    note.SetDuration(118);
    note.GenerateBendCurve(c.shape, 63, c.base);
    // The starting value decides the alternate pitch: 0 gives 63, 16 and 32 give 62, and the
    // centre value 64 gives none. Shape 7 produces no points, yet the alternate pitch is still
    // set.
    EXPECT_EQ(note.GetAlternateMidiNote(), c.alternate) << c.shape << " " << c.base;
    EXPECT_EQ(note.HasBend() != 0, c.points);
  }
  // A note without length keeps its curve and alternate pitch.
  CNote2 note;
  // SetDuration cannot produce a zero length, so the note gets it from an old record.
  CArchive in(OldRecord(0, 0, 0, 0));
  note.ReadOld(in);
  note.SetBendPoints(1, std::vector<BendPoint>{{0, 70, 0}}.data());
  note.GenerateBendCurve(0, 63, 0);
  EXPECT_EQ(note.GetBendCurve().GetCount(), 1);
  EXPECT_EQ(note.GetAlternateMidiNote(), 0);
}

TEST(Note, HitTestMarksAndSymbols) {
  CNote2 note(2);
  note.GetMark(CNote2::kLeftMark).SetPosition(20, 5);
  note.AddSymbol(std::make_unique<CQVXGrace>());  // box (-32, 2) to (-18, 17)
  EXPECT_EQ(note.HitTestMarks(15, 30), nullptr);  // the mark is hidden
  note.SetMarkState(1, CNote2::kLeftMark);
  // The same point missed while the mark was hidden, so visibility alone decides here.
  EXPECT_EQ(note.HitTestMarks(15, 30), &note.GetMark(CNote2::kLeftMark));
  EXPECT_EQ(note.HitTestMarks(-20, 25), note.GetSymbols().GetAt(0));
  EXPECT_EQ(note.HitTestMarks(100, 100), nullptr);
}

TEST(Note, Preview) {
  using E = NotePreviewEvent;
  using List = std::vector<E>;
  constexpr WORD on = 0x81, off = 0x01;
  // Packs a MIDI short message with the status in the low byte, then pitch, then velocity.
  // Velocity 0 makes it a note-off.
  auto noteOn = [](int p, int v) { return static_cast<DWORD>(0x90 | (p << 8) | (v << 16)); };
  // The bend value is two seven-bit halves, low half first, so (0, 64) is the centre.
  auto bend = [](int lsb, int msb) { return static_cast<DWORD>(0xE0 | (lsb << 8) | (msb << 16)); };

  CNote2 n;
  // Assignment leaves a note's own serial alone, so this value stays valid in the table although
  // setup assigns a fresh note each time.
  const std::uint64_t s = n.GetSerial();
  auto setup = [&](auto change) {
    n = CNote2();
    n.SetMidiNoteRaw(60);
    n.SetDuration(120);
    n.SetVelocity(90);
    change(n);
  };
  // Transpose applies to the note's own pitch (60 - 2 = 58) but not to an alternate pitch or a
  // dead note, which plays 28 for one tick. Kinds 2, 3 and 8 give empty events with serial 0,
  // while a silent note keeps its serial and length.
  const struct {
    const char* what;
    std::function<void(CNote2&)> change;
    int transpose;
    // Bends end with a return to centre one tick after the later of note end and last point: 201
    // after a point at 200, 121 after one at 50. Slide points are sent one tick late, 10 at 11,
    // and centred at 119, before the note ends.
    List expected;
  } cases[] = {
      {"plain", [](CNote2&) {}, 0, List{{noteOn(60, 90), 0, on, s}, {noteOn(60, 0), 120, off, s}}},
      {"transposed", [](CNote2&) {}, -2, List{{noteOn(58, 90), 0, on, s}, {noteOn(58, 0), 120, off, s}}},
      {"alternate", [](CNote2& x) { x.SetAlternateMidiNote(67); }, 1,
       List{{noteOn(67, 90), 0, on, s}, {noteOn(67, 0), 120, off, s}}},
      {"pitch kept a data byte", [](CNote2& x) { x.SetAlternateMidiNote(200); }, 0,
       List{{noteOn(127, 90), 0, on, s}, {noteOn(127, 0), 120, off, s}}},
      {"tie end", [](CNote2& x) { x.SetKind(2); }, 0, List{{0, 0, on, 0}, {0, 0, off, 0}}},
      {"tie middle", [](CNote2& x) { x.SetKind(3); }, 0, List{{0, 0, on, 0}, {0, 0, off, 0}}},
      {"link end", [](CNote2& x) { x.SetKind(8); }, 0, List{{0, 0, on, 0}, {0, 0, off, 0}}},
      {"silent", [](CNote2& x) { x.SetVelocity(0); }, 0, List{{0, 0, on, s}, {0, 120, off, s}}},
      {"dead", [](CNote2& x) { x.SetDeadMark('x'); }, 5, List{{noteOn(28, 90), 0, on, s}, {noteOn(28, 0), 1, off, s}}},
      {"bend", [](CNote2& x) { x.SetBendPoints(2, std::vector<BendPoint>{{0, 96, -4}, {1, 100, 200}}.data()); }, 0,
       List{{noteOn(60, 90), 0, on, s}, {noteOn(60, 0), 120, off, s}, {bend(0, 96), -4, 0, 0},
            {bend(1, 100), 200, 0, 0}, {bend(0, 64), 201, 0, 0}}},
      {"short bend", [](CNote2& x) { x.SetBendPoints(1, std::vector<BendPoint>{{0, 96, 50}}.data()); }, 0,
       List{{noteOn(60, 90), 0, on, s}, {noteOn(60, 0), 120, off, s}, {bend(0, 96), 50, 0, 0},
            {bend(0, 64), 121, 0, 0}}},
      {"slide", [](CNote2& x) { x.SetSlidePoints(2, std::vector<BendPoint>{{0, 70, 10}, {0, 80, 20}}.data()); }, 0,
       List{{noteOn(60, 90), 0, on, s}, {noteOn(60, 0), 120, off, s}, {bend(0, 70), 11, 0, 0},
            {bend(0, 80), 21, 0, 0}, {bend(0, 64), 119, 0, 0}}},
  };
  for (const auto& c : cases) {
    setup(c.change);
    EXPECT_EQ(n.GetPreviewEvents(c.transpose), c.expected) << c.what;
  }

  FakePreviewOutput out;
  INotePreviewOutput* old = SetNotePreviewOutput(&out);
  setup([](CNote2&) {});
  n.Play(FALSE);
  EXPECT_EQ(out.events.size(), 2u);
  EXPECT_EQ(out.plays, 0);  // a chord's earlier notes wait for its last
  n.Play(TRUE);
  EXPECT_EQ(out.plays, 1);
  // A note of kind 8 starts playback even when it is not flagged as the last.
  n.SetKind(8);
  n.Play(FALSE);
  EXPECT_EQ(out.plays, 2);

  CEvent2 rest;
  rest.SetRest(TRUE);
  n.SetEvent(&rest);
  out.events.clear();
  // A rest sends nothing and does not start the list, even for the last note.
  n.Play(TRUE);
  EXPECT_TRUE(out.events.empty());
  EXPECT_EQ(out.plays, 2);
  SetNotePreviewOutput(old);
}

TEST(Note, SerialNamesOnlyALiveNote) {
  std::uint64_t serial;
  {
    CNote2 note;
    serial = note.GetSerial();
    EXPECT_EQ(CNote2::FromSerial(serial), &note);
    CNote2 copy(note);
    EXPECT_NE(copy.GetSerial(), serial);
    // Assignment copies the content but not the identity, so the lookup still finds the target.
    copy = note;
    EXPECT_EQ(CNote2::FromSerial(copy.GetSerial()), &copy);
  }
  // A destroyed note leaves the registry, so a late lookup gets null and not a dangling pointer.
  EXPECT_EQ(CNote2::FromSerial(serial), nullptr);
  EXPECT_EQ(CNote2::FromSerial(0), nullptr);
}

TEST(Note, DrawsOnTheTablature) {
  CRecordingDC dc;
  RecordedTexts texts(dc);
  // An unusual colour makes it visible whether drawing restores the caller's setting.
  dc.SetTextColor(RGB(9, 9, 9));
  CFont* font = dc.GetCurrentFont();
  const float scale = 2.0f;

  CNote2 note(2);
  note.SetMidiNoteRaw(62);
  note.SetColor(RGB(0, 128, 0));
  note.SetFingering('3', 1, "Left");
  note.ApplyMarkCommand(kMarkUpStroke, 1);
  // The open note 55 is passed in, and drawing also stores the result: 62 - 55 = 7.
  note.DrawTab(1000, 500, &scale, &dc, 55, 0);
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0].text, "7");
  EXPECT_EQ(texts[0].at, CPoint(1000, 500));
  EXPECT_EQ(texts[0].color, RGB(0, 128, 0));
  EXPECT_EQ(note.GetFret(), 7);
  EXPECT_EQ(note.GetFretText(), "7");
  EXPECT_EQ(texts[1].text, "3");
  EXPECT_EQ(texts[1].font.FaceName(), "Times New Roman");
  EXPECT_EQ(texts[1].font.lfItalic, 1);
  EXPECT_EQ(texts[1].font.lfHeight, -180);
  EXPECT_EQ(static_cast<unsigned char>(texts[2].text[0]), 208);
  EXPECT_EQ(texts[2].font.FaceName(), "Veskar Special");
  EXPECT_EQ(texts[2].font.lfHeight, -240);
  EXPECT_EQ(texts[2].at, CPoint(1000, 500 + 40 * 15));  // (0, -40) tenths, 15 twips each
  EXPECT_EQ(dc.GetTextColor(), RGB(9, 9, 9));
  EXPECT_EQ(dc.GetCurrentFont(), font);

  // Selected: the number in red, the marks after it in blue; a dead note's x sits higher.
  texts.clear();
  note.SetSelected(1);
  note.SetDeadMark('x');
  note.DrawTab(0, 0, &scale, &dc, 55, 0);
  EXPECT_EQ(texts[0].text, "x");
  EXPECT_EQ(texts[0].at, CPoint(0, 15));
  EXPECT_EQ(texts[0].color, RGB(255, 0, 0));
  // COLORREF keeps blue in its high byte, so 0xFF0000 is blue.
  EXPECT_EQ(texts[1].color, 0xFF0000u);
  EXPECT_EQ(dc.GetTextColor(), RGB(9, 9, 9));
  texts.clear();
  // Without a position of its own, this call reuses the place from the last DrawTab.
  note.DrawFretText(&dc);
  EXPECT_EQ(texts[0].at, CPoint(0, 15));

  // Another voice keeps the caller's grey.
  texts.clear();
  CNote2 other(0);
  other.SetMidiNoteRaw(64);
  other.SetColor(RGB(0, 0, 255));
  dc.SetTextColor(RGB(128, 128, 128));
  // The last argument 1 marks another voice, so the note's own blue is ignored.
  other.DrawTab(0, 0, &scale, &dc, 64, 1);
  EXPECT_EQ(texts[0].text, "0");
  EXPECT_EQ(texts[0].color, RGB(128, 128, 128));
}

TEST(Note, NotationHeadAndAccidental) {
  CRecordingDC dc;
  RecordedTexts texts(dc);
  CKeySignature c;
  CNote2 note;
  note.SetMidiNote(61, c);  // D flat: step 36
  const CPoint pos(2000, 1000);
  const CString head = "\xCF";
  note.DrawNotationHead(&pos, nullptr, &dc, &head, 0);
  ASSERT_EQ(texts.size(), 2u);
  // The head sits two steps of 60 below the given position; the accidental shares its height, 150
  // further left.
  EXPECT_EQ(texts[0].at, CPoint(2000, 1000 - 2 * 60));
  EXPECT_EQ(texts[0].text, head);
  EXPECT_EQ(texts[1].at, CPoint(1850, 1000 - 2 * 60));
  EXPECT_EQ(static_cast<unsigned char>(texts[1].text[0]), 252);
  EXPECT_EQ(dc.GetTextAlign(), TA_BASELINE | TA_CENTER);
  texts.clear();
  note.SetMidiNote(60, c);
  note.DrawNotationHead(&pos, nullptr, &dc, &head, 0);
  // 60 is natural in this key, so only the head is drawn.
  EXPECT_EQ(texts.size(), 1u);
}

}  // namespace
