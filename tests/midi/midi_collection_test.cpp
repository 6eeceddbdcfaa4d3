/*
 * Checks how MIDI records are packed, collected, sorted and searched. Records are added to a main
 * or a second list in compile order; sorting then puts them in tick order and fills the deltas
 * with the distance from the record before, and FindStartIndex looks up a tick in the sorted list.
 * Long lists are compared with std::stable_sort, with the position field holding the order of
 * adding so that swapped equals show.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <unistd.h>

#include "midi/midi_collection.h"
#include "midi/midi_event.h"
#include "platform/core/profile.h"

namespace {
MidiEvent At(std::int32_t tick) { return MidiEvent::Make(0x90, 60, 100, tick); }

std::vector<std::int32_t> Ticks(const MidiEventList& list) {
  std::vector<std::int32_t> out;
  for (const MidiEvent& e : list) out.push_back(e.tick);
  return out;
}
std::vector<DWORD> Deltas(const MidiEventList& list) {
  std::vector<DWORD> out;
  for (const MidiEvent& e : list) out.push_back(e.delta);
  return out;
}
}  // namespace

TEST(MidiEventTest, MessageAndPositionWordsPackAndUnpack) {
  const MidiEvent e = MidiEvent::Make(0x93, 64, 100, 480);
  // 0x93 is the low byte, 64 (0x40) the next and 100 (0x64) the third.
  EXPECT_EQ(e.message, 0x00644093u);
  EXPECT_EQ(e.Status(), 0x93);
  EXPECT_EQ(e.Data1(), 64);
  EXPECT_EQ(e.Data2(), 100);
  EXPECT_FALSE(e.IsSilent());
  EXPECT_FALSE(e.IsTempo());
  const MidiEvent tempo = MidiEvent::Tempo(500000, 960);
  EXPECT_TRUE(tempo.IsTempo());
  EXPECT_EQ(tempo.position, 500000u);
  EXPECT_EQ(tempo.tick, 960);
  EXPECT_TRUE(MidiEvent().IsSilent());

  // A note word has its kind in bits 0 and 1, then 3 bits of index, 2 of voice, the start flag and
  // 8 of track. In the third case index 9 keeps 1 and voice 7 keeps 3. A beat word has 8 bits of
  // tenths and 22 of bar after the kind.
  const struct {
    DWORD word, expected;
  } cases[] = {
      {PositionWord::Note(0, 0, 0, false), 0x1},
      {PositionWord::Note(2, 1, 3, true), 0x1 | (3 << 2) | (1 << 5) | 0x80 | (2 << 8)},
      {PositionWord::Note(0x1FF, 7, 9, false), 0x1 | (1 << 2) | (3 << 5) | (0xFF << 8)},  // low bits only
      {PositionWord::Beat(0, 0), 0x2},
      {PositionWord::Beat(360, 5), 0x2 | (36 << 2) | (5 << 10)},
      {PositionWord::Beat(2560, 0x400001), 0x2 | (0 << 2) | (1 << 10)},  // 256 wraps; 22 bar bits
  };
  for (const auto& c : cases) EXPECT_EQ(c.word, c.expected) << std::hex << c.expected;

  const DWORD w = PositionWord::Note(4, 2, 5, true);
  EXPECT_EQ(PositionWord::KindOf(w), PositionWord::Kind::Note);
  EXPECT_EQ(PositionWord::NoteTrack(w), 4);
  EXPECT_EQ(PositionWord::NoteVoice(w), 2);
  EXPECT_EQ(PositionWord::NoteIndex(w), 5);
  EXPECT_TRUE(PositionWord::IsNoteStart(w));
  // 360 ticks into the bar are stored as 36, in steps of 10.
  const DWORD b = PositionWord::Beat(1320 - 960, 7);
  EXPECT_EQ(PositionWord::KindOf(b), PositionWord::Kind::Beat);
  EXPECT_EQ(PositionWord::BeatTenths(b), 36);
  EXPECT_EQ(PositionWord::BeatBar(b), 7);
}

TEST(MidiCollectionTest, EveryAddedRecordIsKeptInTheChosenList) {
  CQVXMidiCollection c;
  c.AddEvent(At(240), false);
  c.AddEvent(At(0), false);    // earlier than every record of the main list
  c.AddEvent(At(480), false);
  c.AddEvent(At(-1), false);
  c.AddEvent(At(0), true);
  c.AddEvent(At(120), true);
  // Adding does not sort: the ticks stay as added, here with -1 last.
  EXPECT_EQ(Ticks(c.GetMainList()), (std::vector<std::int32_t>{240, 0, 480, -1}));
  EXPECT_EQ(Ticks(c.GetSecondList()), (std::vector<std::int32_t>{0, 120}));
  c.ClearMain();
  EXPECT_TRUE(c.GetMainList().empty());
  EXPECT_EQ(c.GetSecondList().size(), 2u);
}

TEST(MidiCollectionTest, SortOrdersByTickAndFillsDeltas) {
  // The result is the last tick, or 0 for an empty list. The first delta is 0 whatever its tick,
  // as {5} shows.
  const struct {
    std::vector<std::int32_t> in, ticks;
    std::vector<DWORD> deltas;
    std::int32_t result;
  } cases[] = {
      {{}, {}, {}, 0},
      {{960, 0, 480}, {0, 480, 960}, {0, 480, 480}, 960},
      {{5}, {5}, {0}, 5},
      {{0, -1, 240}, {-1, 0, 240}, {0, 1, 240}, 240},  // -1 sorts before 0
      {{480, 480, 0}, {0, 480, 480}, {0, 480, 0}, 480},
  };
  for (const auto& c : cases) {
    MidiEventList list;
    for (std::int32_t t : c.in) list.push_back(At(t));
    EXPECT_EQ(CQVXMidiCollection::SortAndComputeDeltas(list), c.result);
    EXPECT_EQ(Ticks(list), c.ticks);
    EXPECT_EQ(Deltas(list), c.deltas);
  }
}

// Long lists take another sort: it must order exactly as a stable sort by signed tick,
// over song ticks, negative ticks, the extremes and runs of equal ticks.
TEST(MidiCollectionTest, LongListsSortAsAStableSortDoes) {
  std::uint32_t seed = 12345;
  auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
  // A spread of 1 gives 5000 equal ticks, which tests the order of equals alone.
  for (const int spread : {1, 7, 480 * 40, 480 * 4000, 1 << 30})
  for (const bool extremes : {false, true}) {
    MidiEventList list;
    for (std::uint32_t i = 0; i < 5000; ++i) {
      // Moving the range down by a third of the spread brings in negative ticks: 7 gives -2 to 4.
      MidiEvent e = At(static_cast<std::int32_t>(next() % static_cast<std::uint32_t>(spread)) - spread / 3);
      e.position = i;  // the order of adding
      list.push_back(e);
    }
    if (extremes) {
      // With both extremes the ticks span the full signed range, so a sort that compared them by
      // subtracting, or as unsigned numbers, would go wrong here.
      list[10].tick = INT32_MIN;
      list[20].tick = INT32_MAX;
      list[30].tick = -1;
    }
    MidiEventList expected = list;
    std::stable_sort(expected.begin(), expected.end(), [](const MidiEvent& a, const MidiEvent& b) { return a.tick < b.tick; });
    CQVXMidiCollection::SortAndComputeDeltas(list);
    ASSERT_EQ(list.size(), expected.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
      ASSERT_EQ(list[i].tick, expected[i].tick) << spread << (extremes ? " with extremes" : "") << " at " << i;
      // Positions of equal ticks must still rise; matching ticks alone would not show a swap.
      ASSERT_EQ(list[i].position, expected[i].position) << spread << (extremes ? " with extremes" : "") << " at " << i;
      ASSERT_EQ(list[i].delta, i == 0 ? 0u : static_cast<DWORD>(list[i].tick) - static_cast<DWORD>(list[i - 1].tick));
    }
  }
}

// Lists of a compiled song's length, added bar by bar: most records fall in their bar, some
// end in later bars or start a little before theirs, a few lie anywhere; each must sort
// exactly as a stable sort by tick does, with its deltas.
TEST(MidiCollectionTest, SongLengthListsAddedBarByBarSortAsAStableSortDoes) {
  std::uint32_t seed = 777;
  auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
  const struct {
    // Read as slices of a roll of 0 to 999: {30, 5, 1} sends roll 0 anywhere, 1 to 30 later and 31
    // to 35 earlier; the rest stay in their bar.
    std::uint32_t later, earlier, anywhere;  // in 1000 records
    std::size_t count;
  } cases[] = {
      {0, 0, 0, 40000},     {30, 0, 0, 40000},   {200, 20, 0, 50000},
      {30, 5, 1, 70001},    {0, 0, 900, 40000},  {100, 50, 30, 16384},
      // Long enough for its blocks to be sorted on several threads.
      {30, 5, 0, 300001},   {0, 0, 900, 150000},
  };
  for (const auto& c : cases) {
    MidiEventList list;
    for (std::uint32_t i = 0; list.size() < c.count; ++i) {
      // 300 records to a 480-tick bar: record 650 falls in bar 2, which starts at 960.
      const std::int32_t bar = static_cast<std::int32_t>(i / 300) * 480;
      std::int32_t tick = bar + static_cast<std::int32_t>(next() % 480);
      const std::uint32_t roll = next() % 1000;
      if (roll < c.anywhere) tick = static_cast<std::int32_t>(next() % 100000u) - 50;
      else if (roll < c.anywhere + c.later) tick += static_cast<std::int32_t>(next() % 3000);
      else if (roll < c.anywhere + c.later + c.earlier) tick -= static_cast<std::int32_t>(1 + next() % 8);
      MidiEvent e = At(tick);
      e.position = i;
      // A value left over from before must be overwritten, the first record's included, which has
      // to become 0.
      e.delta = 12345;  // stale
      list.push_back(e);
    }
    MidiEventList expected = list;
    std::stable_sort(expected.begin(), expected.end(), [](const MidiEvent& a, const MidiEvent& b) { return a.tick < b.tick; });
    EXPECT_EQ(CQVXMidiCollection::SortAndComputeDeltas(list), expected.back().tick);
    ASSERT_EQ(list.size(), expected.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
      ASSERT_EQ(list[i].position, expected[i].position) << c.later << "/" << c.earlier << "/" << c.anywhere << " at " << i;
      ASSERT_EQ(list[i].delta, i == 0 ? 0u : static_cast<DWORD>(list[i].tick) - static_cast<DWORD>(list[i - 1].tick))
          << c.later << "/" << c.earlier << "/" << c.anywhere << " at " << i;
    }
    // Sorted again, it stays as it is.
    const MidiEventList once = list;
    CQVXMidiCollection::SortAndComputeDeltas(list);
    EXPECT_EQ(list, once);
  }
}

TEST(MidiCollectionTest, RecordsOfOneTickKeepTheirCompiledOrder) {
  CQVXMidiCollection c;
  // This off must stay ahead of the on for the same key and tick; behind it, it would cut the new
  // note short.
  MidiEvent off = MidiEvent::Make(0x80, 60, 0, 120);
  MidiEvent on = MidiEvent::Make(0x90, 60, 100, 120);
  c.AddEvent(MidiEvent::Make(0x90, 60, 100, 0), false);
  c.AddEvent(off, false);
  c.AddEvent(on, false);
  c.AddEvent(MidiEvent::Make(0x80, 60, 0, 240), false);
  c.Sort(false);
  EXPECT_EQ(c.GetMainList()[1].Status(), 0x80);
  EXPECT_EQ(c.GetMainList()[2].Status(), 0x90);
}

TEST(MidiCollectionTest, StartIndexIsTheFirstRecordAtOrAfterTheTick) {
  CQVXMidiCollection c;
  c.FindStartIndex(100);
  EXPECT_EQ(c.m_startIndex, 0);
  for (std::int32_t t : {0, 480, 480, 960}) c.AddEvent(At(t), false);
  c.Sort(false);
  // Of the two records at 480 the first is found, and 481 skips both to index 3. A tick past the
  // end gives the last record, 3, not the list's size.
  const struct {
    std::int32_t tick;
    int index;
  } cases[] = {{0, 0}, {1, 1}, {480, 1}, {481, 3}, {960, 3}, {5000, 3}};
  for (const auto& k : cases) {
    c.FindStartIndex(k.tick);
    EXPECT_EQ(c.m_startIndex, k.index) << k.tick;
  }
}

TEST(MidiCollectionTest, ClickNoteComesFromTheSettings) {
  const auto profile = std::filesystem::temp_directory_path() / ("qvx-click-" + std::to_string(::getpid()) + ".ini");
  SetProfilePath(profile.string());
  const struct {
    int stored;  // -2: nothing stored
    int note;
  } cases[] = {{-2, 37}, {42, 42}, {200, 37}, {-5, 37}};
  // The setting is read as a collection is made, so it has to be written first. Values outside
  // MIDI's 0 to 127, here 200 and -5, fall back to 37.
  for (const auto& c : cases) {
    if (c.stored == -2)
      DeleteProfileKey("Settings", "Metronome");
    else
      WriteProfileInt("Settings", "Metronome", c.stored);
    CQVXMidiCollection collection;
    EXPECT_EQ(collection.m_clickNote, c.note) << c.stored;
    EXPECT_EQ(collection.GetMode(), 0);
    EXPECT_EQ(collection.m_ticksPerClick, 120);
    EXPECT_EQ(collection.m_countIn, 0);
  }
  SetProfilePath("");
  std::filesystem::remove(profile);
}

TEST(MidiCollectionTest, IsCreatedByItsClassName) {
  // The name alone is given, so this fails if the class cannot be found by it; the null check
  // stops the test before the pointer is used.
  auto object = qvx::CreateObjectByName("CQVXMidiCollection");
  ASSERT_NE(object, nullptr);
  EXPECT_TRUE(object->IsKindOf("CObject"));
  EXPECT_STREQ(object->GetRuntimeClassName(), "CQVXMidiCollection");
}
