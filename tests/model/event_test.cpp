/*
 * Checks the event that sits at a tick of a voice: its byte record, rests, time arithmetic,
 * attached symbols and beam lookup, with events that hold notes left aside. The two byte tables
 * are the shared input: a test loads one through CArchive, in places after overwriting bytes at
 * fixed indexes, then inspects the event or writes it back and compares buffers. Those indexes (0
 * and 1 for the rest bytes, 5 to 8 for the start tick, 19 for the symbol count) follow from the
 * record's layout and must move with it. Tests on moves, overlap and symbols build their events by
 * calls instead.
 */
#include "model/event.h"

#include <gtest/gtest.h>

#include "platform/core/archive.h"

namespace {
std::vector<std::uint8_t> Bytes(std::initializer_list<int> v) {
  std::vector<std::uint8_t> out;
  for (int b : v) out.push_back(static_cast<std::uint8_t>(b));
  return out;
}

// A half rest at tick 1920: 240 ticks 'h', beam 3, display offset 80, tablature stem
// (20, 90), notation stem (-40, -100), rest position 30, no symbols.
const std::vector<std::uint8_t> kHalfRest = Bytes({
    0x01, 0x00, 0xF0, 0xA0, 0x01, 0x80, 0x07, 0x00, 0x00, 0x03, 0x50, 0x00,
    0x14, 0x68, 0x01, 0xD8, 0x73, 0xFE, 0x1E, 0x00});

// An event without notes whose duration word holds 60 ticks, 'T', dotted and 0x2A in the
// unassigned bits; rest stem 1; one plain symbol of type 20.
const std::vector<std::uint8_t> kOddLetterEvent = Bytes({
    0x00, 0x01, 0x3C, 0x50, 0xAB, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01,
    20, 0x05, 0x00, 0xF6, 0xFF, 0x0F, 0x00, 0x0F, 0x00, 0x61, 0x02, 0x00});

// Returns what e writes after loading the given bytes, so the caller can compare buffers. The
// AtEnd check catches a reader that stops early, and e keeps the loaded state for the caller's
// further checks.
std::vector<std::uint8_t> RoundTrip(CEvent2& e, const std::vector<std::uint8_t>& bytes) {
  CArchive in(bytes);
  EXPECT_EQ(e.Read(in), 1);
  EXPECT_TRUE(in.AtEnd());
  CArchive out;
  EXPECT_EQ(e.Write(out), 1);
  return out.GetBuffer();
}
}  // namespace

TEST(Event, NewEventDefaults) {
  CEvent2 e;
  EXPECT_STREQ(e.GetRuntimeClassName(), "CEvent2");
  EXPECT_TRUE(e.IsKindOf("CEvent"));
  EXPECT_EQ(e.GetDuration(), 120);
  EXPECT_EQ(e.GetGlyphLetter(), 'q');
  EXPECT_FALSE(e.IsRest());
  EXPECT_EQ(e.GetRestPosition(), 20);
  EXPECT_EQ(e.GetBarIndex(), -1);
  EXPECT_EQ(e.GetTopString(), -1);
}

TEST(Event, RestRecordIsTwentyBytesAndRoundTrips) {
  CEvent2 e;
  EXPECT_EQ(RoundTrip(e, kHalfRest), kHalfRest);
  EXPECT_TRUE(e.IsRest());
  EXPECT_EQ(e.GetStartTick(), 1920u);
  EXPECT_EQ(e.GetDuration(), 240);
  EXPECT_EQ(e.GetGlyphLetter(), 'h');
  EXPECT_EQ(e.GetDisplayOffset(), 80);
  EXPECT_EQ(e.GetBeamNumber(), 3);
  // A stem is three little-endian bytes with the anchor in the low ten bits and the length above
  // them, both signed: 0x016814 gives 20 and 90, 0xFE73D8 gives -40 and -100.
  EXPECT_EQ(e.GetTabStem().GetAnchor(), 20);
  EXPECT_EQ(e.GetTabStem().GetLength(), 90);
  EXPECT_EQ(e.GetNotationStem().GetAnchor(), -40);
  EXPECT_EQ(e.GetNotationStem().GetLength(), -100);
  EXPECT_EQ(e.GetRestPosition(), 30);

  CEvent2 made;
  made.MakeRest(1920, 240);
  CArchive out;
  made.Write(out);
  EXPECT_EQ(out.GetBuffer().size(), 20u);
}

TEST(Event, RestByteAndRestStemAreMaskedOnRead) {
  struct Case { int stored, rest, restStem; };
  // The stored byte is masked with 0x11, so 0xFF reads as 0x11 while 0x10 stays 0x10 and still
  // counts as a rest.
  for (const Case& c : {Case{0x10, 0x10, 0}, Case{0xFF, 0x11, 1}, Case{0x01, 0x01, 1}}) {
    auto bytes = kHalfRest;
    bytes[0] = static_cast<std::uint8_t>(c.stored);
    // The rest stem keeps one bit: 0xFF must come back as 1.
    bytes[1] = static_cast<std::uint8_t>(c.restStem ? 0xFF : 0x00);
    CEvent2 e;
    CArchive in(bytes);
    e.Read(in);
    EXPECT_EQ(e.IsRest(), c.rest) << c.stored;
    EXPECT_EQ(e.GetRestStem(), c.restStem) << c.stored;
    // In a rest, byte 18 is the rest position; in other events it is the note count. Taking 0x10
    // for a non-rest would turn the position 30 into 30 notes and run off the end.
    EXPECT_TRUE(in.AtEnd()) << "a rest of any rest byte reads its rest position";
  }
}

TEST(Event, UnusualLettersAndUnassignedBitsSurviveARewrite) {
  CEvent2 e;
  EXPECT_EQ(RoundTrip(e, kOddLetterEvent), kOddLetterEvent);
  EXPECT_EQ(e.GetGlyphLetter(), 'T');
  EXPECT_TRUE(e.IsDotted());
  EXPECT_EQ(e.GetDuration(), 60);
  // The word 0xAB503C splits into 60 in the low ten bits, 'T' in the next seven, the dot at bit 17
  // and 0x2A from bit 18 up.
  EXPECT_EQ(e.GetDurationWord().GetWord() >> 18, 0x2Au);
  ASSERT_EQ(e.GetSymbols().GetCount(), 1);
  EXPECT_EQ(e.GetSymbols().GetAt(0)->GetOwner(), &e);
  EXPECT_EQ(e.GetSymbols().GetAt(0)->GetTrack(), 2);
}

TEST(Event, AStartBeyondWhatASongHoldsIsBroughtBackWhenRead) {
  struct Case { std::uint32_t stored, read; };
  for (const Case& c : {Case{0x80000000u, CEvent2::kMaxReadStartTick}, Case{0xFFFFFFFFu, CEvent2::kMaxReadStartTick},
                        Case{CEvent2::kMaxReadStartTick + 1, CEvent2::kMaxReadStartTick},
                        Case{CEvent2::kMaxReadStartTick, CEvent2::kMaxReadStartTick}, Case{1920, 1920}}) {
    auto bytes = kHalfRest;
    // The start tick lies in bytes 5 to 8, low byte first.
    for (int i = 0; i < 4; ++i) bytes[static_cast<std::size_t>(5 + i)] = static_cast<std::uint8_t>(c.stored >> (8 * i));
    CEvent2 e;
    CArchive in(bytes);
    e.Read(in);
    EXPECT_EQ(e.GetStartTick(), c.read) << c.stored;
    // A symbol on it anchors at its display tick, which stays in the int range.
    EXPECT_EQ(e.GetSymbolAnchor().x, static_cast<int>(c.read) + 80) << c.stored;
  }
}

TEST(Event, DamagedRecordsEndWithTheArchivesError) {
  // n stops one short of the full size, so each proper prefix of the record must throw, the empty
  // one included.
  for (std::size_t n = 0; n < kOddLetterEvent.size(); ++n) {
    CEvent2 e;
    CArchive in(std::vector<std::uint8_t>(kOddLetterEvent.begin(), kOddLetterEvent.begin() + static_cast<std::ptrdiff_t>(n)));
    EXPECT_THROW(e.Read(in), CArchiveException) << n;
  }
  // 200 symbols announced, one present.
  auto bytes = kOddLetterEvent;
  // Byte 19 is the symbol count, directly after a note count of zero.
  bytes[19] = 200;
  CEvent2 e;
  CArchive in(bytes);
  EXPECT_THROW(e.Read(in), CArchiveException);
}

TEST(Event, MakeRestTable) {
  struct Case { int ticks, offset, position; char letter; };
  // A rest longer than a quarter is shifted by a third of its length, 240 ticks by 80 and 360 by
  // 120, while the quarter stays at 0. Those with the letter 'h' sit at position 30 instead of 20.
  for (const Case& c : {Case{240, 80, 30, 'h'}, Case{480, 160, 20, 'w'}, Case{120, 0, 20, 'q'},
                        Case{360, 120, 30, 'h'}}) {
    CEvent2 e;
    // A leftover offset of 7 shows that MakeRest replaces the offset instead of adding to it.
    e.SetDisplayOffset(7);
    e.MakeRest(960, static_cast<std::int16_t>(c.ticks));
    EXPECT_TRUE(e.IsRest());
    EXPECT_EQ(e.GetDisplayOffset(), c.offset) << c.ticks;
    EXPECT_EQ(e.GetRestPosition(), c.position) << c.ticks;
    EXPECT_EQ(e.GetGlyphLetter(), c.letter) << c.ticks;
    EXPECT_EQ(e.GetStartTick(), 960u);
  }
  CEvent2 e;
  e.MakeRest(0, 240);
  // Turning the rest back into an ordinary event drops the shift of 80 that MakeRest gave it.
  e.SetRest(FALSE);
  EXPECT_EQ(e.GetDisplayOffset(), 0);
}

TEST(Event, RestSelectionAndMoves) {
  CEvent2 rest;
  rest.MakeRest(0, 120);
  // Both rectangles have no width, so the vertical span alone decides. The rest stands at position
  // 20: 20 to 36 takes it in, 30 to 40 does not.
  CRect spans(0, 20, 0, 36), misses(0, 30, 0, 40);
  EXPECT_EQ(rest.SelectNotesInRect(1, &spans), 1);
  EXPECT_EQ(rest.GetSelected(), 1);
  EXPECT_EQ(rest.SelectNotesInRect(1, &misses), 0);
  EXPECT_EQ(rest.GetSelected(), 0);
  EXPECT_EQ(rest.SelectNotesInRect(3, nullptr), 3);

  rest.MoveSelection(5, 1);
  EXPECT_EQ(rest.GetRestPosition(), 21);
  EXPECT_EQ(rest.GetDisplayOffset(), 5);
  CEvent2 half;
  half.MakeRest(0, 240);
  // This rest was never selected and moves all the same. A half rest goes 10 per step, from 30 to
  // 40, where the quarter above went 1.
  half.MoveSelection(0, 1);
  EXPECT_EQ(half.GetRestPosition(), 40);
  half.MoveSelection(0, -2);
  EXPECT_EQ(half.GetRestPosition(), 20);
}

TEST(Event, TimeTests) {
  CEvent2 e;  // 120 ticks
  e.SetStartTick(480);
  struct Case { std::uint32_t tick; int length; BOOL overlaps; };
  // The event covers 480 up to but not including 600. A span of 81 ticks from 400 still includes
  // tick 480; one of 80 ends just before it.
  const Case cases[] = {{480, 1, TRUE}, {500, 1, TRUE}, {600, 10, FALSE}, {400, 81, TRUE},
                        {400, 80, FALSE}, {300, 10, FALSE}};
  for (const Case& c : cases) EXPECT_EQ(e.Overlaps(c.tick, c.length), c.overlaps) << c.tick << "+" << c.length;
  e.MakeRest(480, 120);
  EXPECT_FALSE(e.Overlaps(480, 10)) << "rests overlap nothing";
  // The start is unsigned, so 480 - 1000 has to stop at 0 instead of wrapping to a huge tick.
  e.ShiftStart(-1000);
  EXPECT_EQ(e.GetStartTick(), 0u);
}

TEST(Event, SymbolsAnchorAtTheDisplayTickAndAreHitThere) {
  CEvent2 e;
  e.SetStartTick(960);
  e.SetDisplayOffset(20);
  CQVXSymbol* s = e.AddSymbol(CreateSymbolByType(20));
  s->SetPosition(0, 0, FALSE);
  EXPECT_EQ(s->GetPosition(TRUE), CPoint(980, 0));
  EXPECT_EQ(e.HitTest(985, 5), s);
  EXPECT_EQ(e.HitTest(975, 5), nullptr);

  // Counting starts at 1 because s already fills one place.
  for (int i = 1; i < CEvent2::kMaxSymbols; ++i) ASSERT_TRUE(e.AddSymbol(CreateSymbolByType(20)));
  auto extra = CreateSymbolByType(20);
  // std::move alone transfers nothing; AddSymbol has to leave the pointer untouched when the list
  // is full.
  EXPECT_EQ(e.AddSymbol(std::move(extra)), nullptr);
  EXPECT_TRUE(extra) << "a refused symbol stays with the caller";

  CEvent2 copy;
  copy = e;
  EXPECT_EQ(copy.GetSymbols().GetCount(), CEvent2::kMaxSymbols);
  EXPECT_EQ(copy.GetSymbols().GetAt(0)->GetOwner(), &copy);
  EXPECT_EQ(copy.GetDisplayTick(), 980);
  EXPECT_TRUE(s->DeleteFromOwner());
  EXPECT_EQ(e.GetSymbols().GetCount(), CEvent2::kMaxSymbols - 1);
}

TEST(Event, BeamGroupLookup) {
  CEventList voice;
  for (int i = 0; i < 3; ++i) {
    voice.push_back(std::make_unique<CEvent2>());
    voice.back()->SetIndex(i);
    voice.back()->SetDuration(60);
  }
  CBeamGroup* g = voice[0]->GetBeamGroup();
  g->AddMember(voice[0].get());
  g->AddMember(voice[1].get());
  EXPECT_EQ(voice[0]->FindBeamGroup(voice), g);
  // The third event is not a member, yet its lookup through the voice reaches the group held by
  // the first.
  EXPECT_EQ(voice[2]->FindBeamGroup(voice), g);
  voice[2]->UpdateBeamGroup(2, voice);
  EXPECT_EQ(g->GetSegments(), (std::vector<CBeamSegment>{CBeamSegment::Beam(0, 1, 0)}));
  auto rest = kHalfRest;
  rest[0] = 0x10;  // a rest byte other than 1 is a rest all the same
  CArchive in(rest);
  // The event at index 1 becomes a rest while still listed as a member, and its own lookup must
  // then give null.
  voice[1]->Read(in);
  EXPECT_EQ(voice[1]->FindBeamGroup(voice), nullptr);
  CEventList none;
  EXPECT_EQ(voice[2]->FindBeamGroup(none), nullptr) << "an index past the list finds nothing";
}
