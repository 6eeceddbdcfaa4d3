/*
 * Checks how a bar is stored, timed, laid out and hit, and how it reaches the events it covers.
 * The stored form is compared with whole byte records that are read in and written back. The
 * events stay in the voice lists of a context, which a small in-memory song plays here, and a bar
 * finds its first event there through a key index. Tests that use events therefore add them in
 * tick order, build the index and only then call the bar, because the index holds list positions
 * that go stale when a list changes.
 */
#include "model/bar_info.h"

#include <gtest/gtest.h>

#include <map>

#include "model/note.h"
#include "platform/core/archive.h"

namespace {
// Takes ints so that hex numbers and characters can be mixed in one list; each is cut to its low
// byte.
std::vector<std::uint8_t> Bytes(std::initializer_list<int> v) {
  std::vector<std::uint8_t> out;
  for (int b : v) out.push_back(static_cast<std::uint8_t>(b));
  return out;
}
// Works on its own copy of v, so the caller's bytes stay as they were. Both newer records end in
// 16 such zeros.
std::vector<std::uint8_t> WithZeros(std::vector<std::uint8_t> v, int n) {
  v.insert(v.end(), static_cast<std::size_t>(n), 0);
  return v;
}

// Words are stored low byte first: 0xE0, 0x01 is the length 480, 0x80, 0x0C the width 3200 and
// 0x90, 0x01 the time signature width 400. Byte 8 holds the flags, byte 9 the barlines, byte 19
// the text length, byte 20 the endings and byte 21 the symbol count. Text and symbols add bytes of
// their own, so these last offsets hold only for a bar without text.
const std::vector<std::uint8_t> kNewBar = WithZeros(
    Bytes({0, 0, 0, 0, 0xE0, 0x01, 4, 4, 0xE0, 0x00, 0x80, 0x0C, 0x90, 0x01, 0, 0, 0, 0, 0, 0, 0, 0}), 16);

// Tick 1920, 360 long, 3/4 shown, flags 0xE1, a double left and a repeat right barline,
// width 2400, time signature 400, repeat twice to bar 3, text "Coda", endings 1 and 3,
// one plain symbol of type 20.
const std::vector<std::uint8_t> kFullBar = WithZeros(
    Bytes({0x80, 0x07, 0, 0, 0x68, 0x01, 3, 4, 0xE1, 0x21, 0x60, 0x09, 0x90, 0x01, 2, 3, 0, 0, 0,
           4, 'C', 'o', 'd', 'a', 0x05, 1,
           20, 0x0A, 0x00, 0xEC, 0xFF, 0x0F, 0x00, 0x0F, 0x00, 0x80, 0xFF, 0x00}),
    16);

// The older 44-byte record: tick 960, 480 long, 6/8 in words with high bytes, left kind
// 0x12 (2 kept), right 0x31 (1 kept), width 0, time signature 400; the ignored fields
// hold junk.
const std::vector<std::uint8_t> kOldBar = Bytes({
    0xC0, 0x03, 0x00, 0x00, 0xE0, 0x01, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA,
    0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0x06, 0x03, 0x08, 0x00, 0x12, 0x00,
    0x31, 0x00, 0x00, 0x00, 0x90, 0x01, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA,
    0xAA, 0xAA});

// A song of bars and one track's voice lists with the bar/event index.
class FakeSong : public CBarContext {
public:
  // Bars lie 480 ticks apart, so bar i covers ticks 480 * i up to 480 * i + 479. Each bar is
  // handed this song's address, so the song must stay where it was built while its bars are in
  // use.
  explicit FakeSong(int barCount) {
    for (int i = 0; i < barCount; ++i) {
      bars.push_back(std::make_unique<CBarInfo2>());
      bars.back()->SetIndex(i);
      bars.back()->SetStartTick(static_cast<std::uint32_t>(480 * i));
      bars.back()->SetContext(this);
    }
  }
  int GetBarCount() const override { return static_cast<int>(bars.size()); }
  // An index outside the song gives null rather than an access past the vector.
  CBarInfo2* GetBarAt(int i) const override {
    return i >= 0 && i < GetBarCount() ? bars[static_cast<std::size_t>(i)].get() : nullptr;
  }
  int GetTrackCount() const override { return 1; }
  // A missing key leaves *value untouched, so callers must go by the result.
  bool LookupBarEvent(std::uint32_t key, std::uint32_t* value) const override {
    auto it = index.find(key);
    if (it == index.end()) return false;
    *value = it->second;
    return true;
  }
  // Lists exist only for track 0 and voices 0 to 3; other numbers give null.
  CEventList* GetVoiceEvents(int track, int voice) const override {
    return track == 0 && voice >= 0 && voice < 4 ? &voices[voice] : nullptr;
  }
  bool IsTablatureTrack(int track) const override { return track == 0 && tablature; }
  void SelectEvent(CEvent2* e) override { selected.push_back(e); }
  // Keeps just the start tick, so the record stays readable after the event itself is deleted.
  void AddEventToCopyBuffer(const CEvent2& e) override { copied.push_back(e.GetStartTick()); }
  bool tablature = true;
  std::vector<CEvent2*> selected;
  std::vector<std::uint32_t> copied;
  // Appends without sorting, so callers add each voice's events in tick order. The returned
  // pointer survives later calls, since the list moves only its unique_ptrs when it grows, but it
  // dies with the event.
  CEvent2* Add(int voice, std::uint32_t start, int ticks, int beam) {
    auto e = std::make_unique<CEvent2>();
    e->SetStartTick(start);
    e->SetDuration(ticks);
    e->SetBeamNumber(static_cast<std::uint8_t>(beam));
    e->SetIndex(static_cast<int>(voices[voice].size()));
    voices[voice].push_back(std::move(e));
    return voices[voice].back().get();
  }
  // Fills the index as the document does: the first event at or after each bar's start.
  void BuildIndex() {
    // Drops keys set by hand or left from an earlier build.
    index.clear();
    for (const auto& bar : bars)
      for (int v = 0; v < 2; ++v) {
        const auto& list = voices[v];
        std::size_t i = 0;
        while (i < list.size() && list[i]->GetStartTick() < bar->GetStartTick()) ++i;
        // The low part is the list position and kBarEventExists tells whether an event is there.
        // With events at 0, 60, 120, 240 and 480, bar 1 gets 4 with the flag; if none starts at or
        // after the bar, the entry is the list's size without the flag. An event of a later bar
        // also counts here, so the bar itself has to check where the event starts.
        index[BarEventKey(bar->GetIndex(), 0, v)] =
            static_cast<std::uint32_t>(i) | (i < list.size() ? kBarEventExists : 0);
      }
  }
  std::vector<std::unique_ptr<CBarInfo2>> bars;
  std::map<std::uint32_t, std::uint32_t> index;
  // Mutable because GetVoiceEvents is const yet hands out a list that may be changed.
  mutable CEventList voices[4];
};

// EXPECT is used because GoogleTest's ASSERT macros work only in functions that return void.
std::vector<std::uint8_t> Write(const CBarInfo2& bar) {
  CArchive out;
  EXPECT_EQ(bar.Write(out), 1);
  return out.GetBuffer();
}
}  // namespace

TEST(Bar, BarsAndSymbolsAreMadeByClassName) {
  auto bar = qvx::CreateObjectByName("CBarInfo2");
  ASSERT_TRUE(bar);
  EXPECT_STREQ(bar->GetRuntimeClassName(), "CBarInfo2");
  auto symbol = qvx::CreateObjectByName("CQVXSymbol");
  ASSERT_TRUE(symbol);
  EXPECT_TRUE(symbol->IsKindOf("CQVXSymbol"));
}

// The AtEnd check shows that reading uses up all 38 bytes, the closing zeros included; a reader
// that stopped short would leave the next record misaligned.
TEST(Bar, NewBarRecordIs38Bytes) {
  CBarInfo2 bar;
  EXPECT_EQ(Write(bar), kNewBar);
  CBarInfo2 read;
  CArchive in(kNewBar);
  EXPECT_EQ(read.Read(in), 1);
  EXPECT_TRUE(in.AtEnd());
  EXPECT_EQ(Write(read), kNewBar);
  // A stored width of 400 doesn't by itself mean that the time signature is shown: bit 0 of the
  // flag byte is clear in 0xE0 here and set in the 0xE1 of the full record.
  EXPECT_FALSE(read.IsTimeSignatureShown());
  EXPECT_EQ(read.GetTimeSignatureWidth(), 400);
}

TEST(Bar, AStartBeyondWhatASongHoldsIsBroughtBackWhenRead) {
  for (std::uint32_t start : {0x80000000u, 0xFFFFFFFFu, 0x40000001u}) {
    std::vector<std::uint8_t> bytes = kNewBar;
    // Puts the start in low byte first: 0x40000001 becomes 01 00 00 40.
    for (int i = 0; i < 4; ++i) bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(start >> (8 * i));
    CBarInfo2 bar;
    CArchive in(bytes);
    bar.Read(in);
    EXPECT_EQ(bar.GetStartTick(), CBarInfo2::kMaxReadStartTick) << start;
  }
}

TEST(Bar, FullRecordRoundTripsAndKeepsTheUpperBitsOfItsWords) {
  CBarInfo2 bar;
  // The record holds one byte of barlines, 0x21, so the upper half set here must survive the read
  // and give 0xABCD0021.
  bar.SetBarlines(0xABCD0000);
  CArchive in(kFullBar);
  bar.Read(in);
  EXPECT_TRUE(in.AtEnd());
  EXPECT_EQ(Write(bar), kFullBar);
  EXPECT_EQ(bar.GetBarlines(), 0xABCD0021u);
  EXPECT_EQ(bar.GetStartTick(), 1920u);
  EXPECT_EQ(bar.GetLength(), 360);
  // The low four bits of 0x21 are the left barline, 1, and the next four the right one, 2.
  EXPECT_EQ(bar.GetLeftBarline(), 1);
  EXPECT_EQ(bar.GetRightBarline(), 2);
  EXPECT_EQ(bar.GetRepeatCount(), 2);
  EXPECT_EQ(bar.GetReturnToBar(), 3);
  EXPECT_EQ(bar.GetText(), "Coda");
  EXPECT_EQ(bar.GetEndings(), 5);
  EXPECT_TRUE(bar.IsTimeSignatureShown());
  ASSERT_EQ(bar.GetSymbols().GetCount(), 1);
  CQVXSymbol* s = bar.GetSymbols().GetAt(0);
  EXPECT_EQ(s->GetOwner(), &bar);
  // The symbol is stored relative to its bar, at 10 and -20 (0xFFEC as a signed word). Asked for
  // with TRUE, its x includes the bar's start: 1920 + 10 = 1930.
  EXPECT_EQ(s->GetPosition(TRUE), CPoint(1930, -20));
  EXPECT_EQ(bar.FindSymbol(20), s);
  EXPECT_EQ(bar.FindSymbol(19), nullptr);

  // The copy keeps timing and layout, not the text, repeat data, endings or symbols.
  CBarInfo2 copy(bar);
  EXPECT_EQ(copy.GetLength(), 360);
  EXPECT_EQ(copy.GetBarlines(), 0xABCD0021u);
  EXPECT_EQ(copy.GetText(), "");
  EXPECT_EQ(copy.GetRepeatCount(), 0);
  EXPECT_EQ(copy.GetEndings(), 0);
  EXPECT_EQ(copy.GetSymbols().GetCount(), 0);
}

TEST(Bar, OlderRecord) {
  CBarInfo2 bar;
  CArchive in(kOldBar);
  EXPECT_EQ(bar.ReadOld(in), 1);
  EXPECT_TRUE(in.AtEnd());
  int n = 0, d = 0;
  EXPECT_TRUE(bar.GetTimeSignature(&n, &d));
  // Only the low byte of each word counts: 0x0306 gives 6.
  EXPECT_EQ(n, 6);
  EXPECT_EQ(d, 8);
  EXPECT_EQ(bar.GetWidth(), 3840);  // width 0 becomes length x 8
  EXPECT_EQ(bar.GetLeftBarline(), 2);
  EXPECT_EQ(bar.GetRightBarline(), 1);
  EXPECT_EQ(bar.GetStartTick(), 960u);

  auto hidden = kOldBar;
  // Bytes 30 and 31 are the width, and 32 and 33 the time signature width. A nonzero width is kept
  // as it stands, and a time signature width of 0 means not shown.
  hidden[30] = 0x10;  // width 16
  hidden[32] = hidden[33] = 0;
  CBarInfo2 b2;
  CArchive in2(hidden);
  b2.ReadOld(in2);
  EXPECT_FALSE(b2.IsTimeSignatureShown());
  EXPECT_EQ(b2.GetWidth(), 16);
}

TEST(Bar, TimingThatWouldDivideByZeroIsRepairedOnRead) {
  auto bytes = kNewBar;
  bytes[4] = bytes[5] = 0;  // length 0
  bytes[7] = 0;             // denominator 0
  CBarInfo2 bar;
  CArchive in(bytes);
  bar.Read(in);
  int n = 0, d = 0;
  bar.GetTimeSignature(&n, &d);
  EXPECT_EQ(d, 4);
  EXPECT_EQ(bar.GetLength(), 480);
  // With the denominator repaired to 4 a beat is 120 ticks, so tick 130 is bar 1, beat 2, 10 ticks
  // in. A length or denominator left at 0 would be divided by here.
  EXPECT_EQ(bar.FormatPosition(130), "1:2:010");

  auto old = kOldBar;
  old[4] = old[5] = 0;
  old[24] = 0;
  CBarInfo2 b2;
  CArchive in2(old);
  b2.ReadOld(in2);
  // The length becomes 480 although the numerator is still 6, so it is a fixed fallback and not
  // worked out from the signature.
  EXPECT_EQ(b2.GetLength(), 480);
  EXPECT_GT(b2.GetTickScale(), 0.0f);
}

TEST(Bar, GeometryTable) {
  struct Sig { int n, d, length, width; };
  // Width is 3200 * n / d, cut to a whole number, and length 480 * n / d. The exception is 5/3,
  // which gets 480 ticks rather than 800, while its width still follows the ratio.
  for (const Sig& c : {Sig{3, 4, 360, 2400}, Sig{7, 8, 420, 2800}, Sig{5, 3, 480, 5333}, Sig{6, 8, 360, 2400},
                       Sig{2, 2, 480, 3200}, Sig{3, 16, 90, 600}, Sig{7, 32, 105, 700}}) {
    CBarInfo2 bar;
    bar.SetTimeSignature(c.n, c.d);
    EXPECT_EQ(bar.GetLength(), c.length) << c.n << "/" << c.d;
    EXPECT_EQ(bar.GetWidth(), c.width) << c.n << "/" << c.d;
    EXPECT_TRUE(bar.IsTimeSignatureShown());
  }
  CBarInfo2 bar;
  // The ticks share what is left after the first tick's x: (3200 - 600) / 480. Tick 240 then lies
  // at 600 + 1300 = 1900.
  EXPECT_FLOAT_EQ(bar.GetTickScale(), 2600.0f / 480);
  EXPECT_EQ(bar.GetFirstTickX(), 600);
  EXPECT_EQ(bar.GetLeadInWidth(), 100);
  EXPECT_EQ(bar.TickToX(240, FALSE), 1900);
  bar.SetStartTick(960);
  EXPECT_EQ(bar.TickToX(1200, TRUE), 1900);
  // Only the part beside the time signature stretches: 400 stays and 2800 is halved.
  EXPECT_EQ(bar.GetScaledWidth(0.5f), 400 + 1400);

  bar.SetTimeSignature(12, 8);
  bar.ShowTimeSignature(TRUE);
  // Two digits in the numerator need 600 rather than 400.
  EXPECT_EQ(bar.GetTimeSignatureWidth(), 600);
  bar.SetTimeSignature(4, 4);
  bar.ShowTimeSignature(TRUE);
  EXPECT_EQ(bar.GetTimeSignatureWidth(), 400);
  bar.ShowTimeSignature(FALSE);
  EXPECT_EQ(bar.GetTimeSignatureWidth(), 0);
  EXPECT_FALSE(bar.IsTimeSignatureShown());
  EXPECT_EQ(bar.GetLeadInWidth(), 0);

  CBarInfo2 left;
  left.SetBarlines(0x02);
  // A left repeat moves the first tick 100 to the right. The right barline set below takes its 100
  // from the other end, so there the first tick stays at 600 and only the scale shrinks.
  EXPECT_EQ(left.GetFirstTickX(), 700);
  EXPECT_FLOAT_EQ(left.GetTickScale(), 2500.0f / 480);
  CBarInfo2 right;
  right.SetBarlines(0x30);
  EXPECT_EQ(right.GetFirstTickX(), 600);
  EXPECT_FLOAT_EQ(right.GetTickScale(), 2500.0f / 480);

  EXPECT_TRUE(left.IsInTimeSignature(0));
  EXPECT_TRUE(left.IsInTimeSignature(399));
  // Both ranges are half open: x 400 and tick 480 already lie outside.
  EXPECT_FALSE(left.IsInTimeSignature(400));
  EXPECT_FALSE(left.IsInTimeSignature(-1));
  EXPECT_TRUE(left.ContainsTick(479));
  EXPECT_FALSE(left.ContainsTick(480));
}

TEST(Bar, PositionTextAndNumberGlyphs) {
  CBarInfo2 bar;
  bar.SetTimeSignature(6, 8);
  bar.SetIndex(2);
  bar.SetStartTick(4000);
  // In 6/8 a beat is 60 ticks: 130 ticks into the bar is two whole beats and 10 more, hence beat
  // 3. The bar number is the index plus one.
  EXPECT_EQ(bar.FormatPosition(4130), "3:3:010");
  // Each digit d is the character 0xF0 + d, so 12 gives 0xF1 0xF2.
  EXPECT_EQ(bar.GetNumeratorGlyphs(), "\xF6");
  bar.SetTimeSignature(12, 16);
  EXPECT_EQ(bar.GetNumeratorGlyphs(), "\xF1\xF2");
  EXPECT_EQ(bar.GetDenominatorGlyphs(), "\xF1\xF6");
}

TEST(Bar, EndingsAndRepeatStart) {
  CBarInfo2 bar;
  for (int pass = 0; pass < 4; ++pass) EXPECT_EQ(bar.TestEnding(pass), 0);
  bar.SetEndings(1);
  // Pass n is looked up in bit n - 1, and pass 0 matches no ending. The result is 1 for a listed
  // pass, -1 when endings are set but not this one, and 0 when none are set. Pass 40 lies beyond
  // the bits and must still give -1.
  EXPECT_EQ(bar.TestEnding(0), 0);
  EXPECT_EQ(bar.TestEnding(1), 1);
  EXPECT_EQ(bar.TestEnding(2), -1);
  EXPECT_EQ(bar.TestEnding(40), -1);

  FakeSong song(5);
  // The search runs back from the bar itself and falls back to the song's first bar. The marks
  // below pile up, each nearer than the last, so the nearest one has to win: a closing repeat in
  // bar 1 makes bar 2 the start.
  EXPECT_EQ(song.bars[4]->FindRepeatStart(), song.bars[0].get());
  song.bars[1]->SetBarlines(0x20);  // a closing repeat
  EXPECT_EQ(song.bars[4]->FindRepeatStart(), song.bars[2].get());
  song.bars[3]->SetBarlines(0x02);  // an opening repeat
  EXPECT_EQ(song.bars[4]->FindRepeatStart(), song.bars[3].get());
  song.bars[4]->SetBarlines(0x02);
  EXPECT_EQ(song.bars[4]->FindRepeatStart(), song.bars[4].get());
}

TEST(Bar, EventsOfTheBarRegroupAndMove) {
  FakeSong song(2);
  CEvent2* e0 = song.Add(0, 0, 60, 1);
  CEvent2* e1 = song.Add(0, 60, 60, 1);
  CEvent2* e2 = song.Add(0, 120, 60, 1);
  CEvent2* e3 = song.Add(0, 240, 240, 2);
  CEvent2* next = song.Add(0, 480, 60, 2);
  song.BuildIndex();
  CBarInfo2& bar = *song.bars[0];
  EXPECT_EQ(bar.FindFirstEvent(0, 0), 0);
  EXPECT_EQ(song.bars[1]->FindFirstEvent(0, 0), 4);
  // BuildIndex fills in voices 0 and 1 only, so voice 2 has no key.
  EXPECT_EQ(bar.FindFirstEvent(0, 2), -1);
  EXPECT_EQ(bar.CountEvents(0, 0), 4);
  EXPECT_EQ(bar.CountEvents(0, 1), 0);
  EXPECT_FALSE(bar.HasEventsInBothVoices(0));

  e1->GetBeamGroup()->AddMember(e0);  // left over from an earlier grouping
  bar.RegroupBeams(0);
  // The group of the first beamed event holds all the members and those of the others stay empty.
  // The stale member of e1 must go too, or e0 would be beamed twice.
  EXPECT_EQ(e0->GetBeamGroup()->GetMemberCount(), 3);
  EXPECT_EQ(e0->GetBeamGroup()->GetSegments(), (std::vector<CBeamSegment>{CBeamSegment::Beam(0, 2, 0)}));
  EXPECT_EQ(e1->GetBeamGroup()->GetMemberCount(), 0);
  EXPECT_EQ(e3->GetBeamGroup()->GetMemberCount(), 0) << "a quarter or longer is never beamed";
  EXPECT_EQ(next->GetBeamGroup()->GetMemberCount(), 0);

  EXPECT_EQ(bar.MoveBy(120, -1), 120u);
  EXPECT_EQ(e0->GetStartTick(), 120u);
  EXPECT_EQ(e3->GetStartTick(), 360u);
  // The event at 480 belongs to bar 1 and must not move along.
  EXPECT_EQ(next->GetStartTick(), 480u);

  song.Add(1, 200, 120, 0);
  song.BuildIndex();
  EXPECT_TRUE(song.bars[0]->HasEventsInBothVoices(0));

  // An index that points past the list counts nothing.
  song.index[BarEventKey(1, 0, 0)] = 99 | kBarEventExists;
  EXPECT_EQ(song.bars[1]->CountEvents(0, 0), 0);
}

TEST(Bar, SelectCopyAndDeleteTheBarsEvents) {
  FakeSong song(2);
  CEvent2* a = song.Add(0, 0, 240, 0);
  CEvent2* b = song.Add(1, 240, 240, 0);
  song.Add(0, 480, 480, 0);
  song.BuildIndex();
  CBarInfo2& bar = *song.bars[0];
  // Add gives the events no notes, so an event that isn't a rest is enough here.
  EXPECT_TRUE(bar.HasNotes(0));
  a->MakeRest(0, 240);
  b->MakeRest(240, 240);
  EXPECT_FALSE(bar.HasNotes(0));
  a->SetRest(FALSE);
  song.tablature = false;
  // Event a is no longer a rest, so only the switch away from tablature can make this false.
  EXPECT_FALSE(bar.HasNotes(0));

  bar.SelectEvents(0);
  EXPECT_EQ(song.selected, (std::vector<CEvent2*>{a, b}));
  // The result is 1 although two events are copied, so it isn't a count; the same goes for
  // DeleteEvents below.
  EXPECT_EQ(bar.CopyEventsToClipboard(0), 1);
  EXPECT_EQ(song.copied, (std::vector<std::uint32_t>{0, 240}));
  std::vector<CNote2*> notes;
  bar.CollectNotes(&notes, 0, 0);
  EXPECT_TRUE(notes.empty());

  // Destroys a and b, so neither they nor the pointers in song.selected may be used from here on.
  EXPECT_EQ(bar.DeleteEvents(0), 1);
  ASSERT_EQ(song.voices[0].size(), 1u);
  EXPECT_EQ(song.voices[0][0]->GetStartTick(), 480u);
  EXPECT_TRUE(song.voices[1].empty());
}

TEST(Bar, HitTestPrefersTheTopmostBarSymbolThenEvents) {
  FakeSong song(1);
  CBarInfo2& bar = *song.bars[0];
  CEvent2* e = song.Add(0, 240, 120, 0);
  song.BuildIndex();
  CQVXSymbol* onEvent = e->AddSymbol(CreateSymbolByType(20));
  onEvent->SetPosition(0, 0, FALSE);
  CQVXSymbol* low = bar.AddSymbol(CreateSymbolByType(20));
  CQVXSymbol* high = bar.AddSymbol(CreateSymbolByType(21));
  low->SetPosition(0, 0, FALSE);
  high->SetPosition(0, 0, FALSE);
  EXPECT_EQ(bar.HitTest({5, 5}, 0), high);
  // Moves the symbol added last below the other, which then takes the hit at the same point.
  high->ReorderInOwner(FALSE);
  EXPECT_EQ(bar.HitTest({5, 5}, 0), low);
  // The event's symbol is placed relative to its event, so it lies at x 240.
  EXPECT_EQ(bar.HitTest({245, 5}, 0), onEvent);
  EXPECT_EQ(bar.HitTest({400, 5}, 0), nullptr);
}

TEST(Bar, SymbolCountStaysWithinItsByte) {
  CBarInfo2 bar;
  for (int i = 0; i < CBarInfo2::kMaxSymbols; ++i) ASSERT_TRUE(bar.AddSymbol(CreateSymbolByType(20)));
  auto extra = CreateSymbolByType(20);
  EXPECT_EQ(bar.AddSymbol(std::move(extra)), nullptr);
  // A refused symbol stays with the caller: the pointer is not emptied despite the std::move.
  EXPECT_TRUE(extra);
  auto bytes = Write(bar);
  EXPECT_EQ(bytes[21], 255);
  // Each plain symbol adds 12 bytes to the 38 of an empty bar.
  EXPECT_EQ(bytes.size(), 38u + 255 * 12);
}

namespace {
// Events of voice 0 at every step ticks over bar 0, each a chord on strings 0..notes-1.
void FillBar(FakeSong& song, int step, int ticks, int notes) {
  for (int t = 0; t < 480; t += step) {
    CEvent2* e = song.Add(0, static_cast<std::uint32_t>(t), ticks, 0);
    for (int s = 0; s < notes; ++s) {
      CNote2 n(s);
      // Notes stop 2 ticks before their event ends, so 60-tick events carry notes of 58.
      n.SetDuration(ticks - 2);
      e->AddNote(n);
    }
  }
  song.BuildIndex();
}

// Reads one getter from the first note of each event, so events without notes must not be passed.
std::vector<int> Column(const CEventList& list, int (CNote2::*get)() const) {
  std::vector<int> out;
  for (const auto& e : list) out.push_back((e->GetNoteAt(0)->*get)());
  return out;
}
}  // namespace

TEST(Bar, ShuffleTable) {
  struct Case { int percent; int onBeat, offBeatOffset, offBeatLength; };
  // The percentage splits each pair of 120 ticks, and notes end 2 ticks early. At 66 the first
  // part is 79 ticks, so the notes last 77 and 39 and the second starts 79 - 60 = 19 late. 157 and
  // -5 act as 100 and 0, and a note keeps at least 1 tick.
  for (const Case& c : {Case{66, 77, 19, 39}, Case{50, 58, 0, 58}, Case{157, 118, 60, 1}, Case{-5, 1, -60, 118}}) {
    FakeSong song(1);
    FillBar(song, 60, 60, 1);
    song.bars[0]->Shuffle(c.percent, 0, 0);
    for (std::size_t i = 0; i < song.voices[0].size(); ++i) {
      const CNote2* n = song.voices[0][i]->GetNoteAt(0);
      EXPECT_EQ(n->GetDuration(), i % 2 ? c.offBeatLength : c.onBeat) << c.percent << " event " << i;
      EXPECT_EQ(n->GetTimeOffset(), i % 2 ? c.offBeatOffset : 0) << c.percent << " event " << i;
    }
  }
  FakeSong quarters(1);
  FillBar(quarters, 120, 120, 1);
  quarters.bars[0]->Shuffle(66, 0, 0);
  // Quarters all fall on the beat, so each takes the on-beat length and none is shifted.
  EXPECT_EQ(Column(quarters.voices[0], &CNote2::GetDuration), (std::vector<int>{77, 77, 77, 77}));
}

TEST(Bar, AutoStrumAlternatesOnEighthsAndNotOnQuarters) {
  FakeSong eighths(1);
  FillBar(eighths, 60, 60, 3);
  eighths.bars[0]->AutoStrum(0, 2, 0);
  const auto& list = eighths.voices[0];
  for (std::size_t i = 0; i < list.size(); ++i) {
    const int first = list[i]->GetNoteAt(0)->GetTimeOffset(), last = list[i]->GetNoteAt(2)->GetTimeOffset();
    if (i % 2 == 0) {
      EXPECT_EQ(first, 0) << i;
      // Each string is 2 ticks from the next, so across three strings the far one is 4 early. Odd
      // events run the other way.
      EXPECT_EQ(last, -4) << i;
    } else {
      EXPECT_EQ(first, -4) << i;
      EXPECT_EQ(last, 0) << i;
    }
  }
  FakeSong quarters(1);
  FillBar(quarters, 120, 120, 3);
  quarters.bars[0]->AutoStrum(0, 2, 0);
  for (const auto& e : quarters.voices[0]) EXPECT_EQ(e->GetNoteAt(2)->GetTimeOffset(), -4);

  // Events of no length from a damaged file give no unit to divide by.
  FakeSong broken(1);
  FillBar(broken, 120, 120, 1);
  for (auto& e : broken.voices[0]) e->SetDurationWord(CDurationWord(0));
  EXPECT_EQ(broken.bars[0]->AutoStrum(0, 2, 0), 0);
}

TEST(Bar, AScaledWidthStaysWithinAPageWhateverTheStretch) {
  // A system of bars whose stored widths nearly cancel stretches them by millions; each
  // scaled width stays within what a page holds, so 255 of them add up in range.
  CBarInfo2 bar;
  struct Case { float f; int width; };
  for (const Case& c : {Case{1.0f, 3200}, Case{2.0f, 400 + 5600}, Case{1e7f, kMaxReadCoordinate},
                        Case{-1e7f, -kMaxReadCoordinate}, Case{1e30f, kMaxReadCoordinate}}) {
    // At 2.0 only the 2800 beside the time signature doubles. A stretch of 1e30 gives a float that
    // no int can hold, and converting that is undefined in C++, so the limit must be applied
    // before the conversion.
    EXPECT_EQ(bar.GetScaledWidth(c.f), c.width) << c.f;
  }
}
