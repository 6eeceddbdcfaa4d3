/*
 * Tests the saved record of CTabTrack, its MIDI channel setup, and its lookups, removal and
 * insertion checks. The helpers assemble records from named pieces: tuning, head, staff words,
 * four voices each led by a 32-bit count, and a 32-byte tail. The record tests read such bytes
 * through CArchive and inspect the track, and some write it out again to compare it with the same
 * bytes. Several patch a record at a computed offset, so changing the length of a piece also moves
 * the byte they hit.
 */
#include "model/tab_track.h"

#include <gtest/gtest.h>

#include <limits>

#include "model/note.h"
#include "platform/core/archive.h"
#include "track_support.h"

namespace {
std::vector<std::uint8_t> Bytes(std::initializer_list<int> v) {
  std::vector<std::uint8_t> out;
  for (int b : v) out.push_back(static_cast<std::uint8_t>(b));
  return out;
}
std::vector<std::uint8_t> Join(std::initializer_list<std::vector<std::uint8_t>> parts) {
  std::vector<std::uint8_t> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

const std::vector<std::uint8_t> kStandardTuning =
    Bytes({8, 'S', 't', 'a', 'n', 'd', 'a', 'r', 'd', 6, 0x40, 0x3B, 0x37, 0x32, 0x2D, 0x28, 0, 0, 0, 0});

// Everything after the tuning up to the version byte, for a new track.
std::vector<std::uint8_t> Head(std::initializer_list<int> hideRests, int version) {
  auto v = Bytes({6, 0x6A, 0xFF, 7, 'T', 'r', 'a', 'c', 'k', ' ', '1', 0,
                  0x30, 0xFD, 0xFF, 0xFF, 0xD4, 0xFE, 0xFF, 0xFF,  // kept point (-720, -300)
                  0, 0xC9, 0xFF, 0,                              // kept B, chord-name height -55, kept A
                  0xF8, 0xF8, 0xFF, 0xFF,                        // height -1800
                  0, 0});                                        // first channel, single-channel flag
  for (int h : hideRests) v.push_back(static_cast<std::uint8_t>(h));
  v.push_back(static_cast<std::uint8_t>(version));
  return v;
}
// These constants are initialised in the order they are defined. kNewTrack copies kStandardTuning
// and kTail, so both must stay above it.
const std::vector<std::uint8_t> kTail = Join({Bytes({0, 100, 27}), std::vector<std::uint8_t>(29, 0)});

// A new track: notation word offset -900 with stems, tablature word offset -900 shown with stems.
const std::vector<std::uint8_t> kNewTrack =
    Join({kStandardTuning, Head({0, 1, 1, 1}, 2), Bytes({0xF0, 0xF1, 0x08, 0x00, 0xF3, 0xF1, 0x08, 0x00}),
          Bytes({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}), kTail});

// Voice 1: a quarter at 0 with middle C on string 1. Voice 2: a half rest at 1920.
// Voice 3: an eighth rest at 480. Voice 4: an event without notes holding one symbol.
const std::vector<std::uint8_t> kQuarterC = Bytes({
    0, 0, 0x78, 0xC4, 0x01, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1,
    0x81, 0x11, 60, 0, 100, 0, 0x78, 0, 0, 0, 0, 0, 0, 0,
    0x00, 0x3C, 0x00, 0x01, 0x00, 0x00, 0x3C, 0x00, 0x01, 0x00, 0, 0, 0, 0, 0, 0,
    0});
const std::vector<std::uint8_t> kHalfRest = Bytes({
    0x01, 0x00, 0xF0, 0xA0, 0x01, 0x80, 0x07, 0x00, 0x00, 0x03, 0x50, 0x00,
    0x14, 0x68, 0x01, 0xD8, 0x73, 0xFE, 0x1E, 0x00});
const std::vector<std::uint8_t> kEighthRest = Bytes({
    0x01, 0x00, 0x3C, 0x94, 0x01, 0xE0, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00,
    0, 0, 0, 0, 0, 0, 0x14, 0x00});
const std::vector<std::uint8_t> kSymbolEvent = Bytes({
    0x00, 0x01, 0x3C, 0x50, 0xAB, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01,
    20, 0x05, 0x00, 0xF6, 0xFF, 0x0F, 0x00, 0x0F, 0x00, 0x61, 0x02, 0x00});

std::vector<std::uint8_t> FullTrack(int version) {
  return Join({kStandardTuning, Head({1, 0, 1, 0}, version),
               Bytes({0xF3, 0xF1, 0x08, 0x00, 0xF0, 0xF1, 0x00, 0x00}),  // notation shown, tab without stems
               Bytes({1, 0, 0, 0}), kQuarterC, Bytes({1, 0, 0, 0}), kHalfRest,
               Bytes({1, 0, 0, 0}), kEighthRest, Bytes({1, 0, 0, 0}), kSymbolEvent, kTail});
}

std::vector<std::uint8_t> Written(CTabTrack& t) {
  CArchive out;
  EXPECT_EQ(t.Write(out), 1);
  return out.GetBuffer();
}
}  // namespace

TEST(TabTrack, NewTrackDefaultsAndRecord) {
  CTabTrack t;
  EXPECT_EQ(t.GetKind(), CTrackBase::Kind::Tablature);
  EXPECT_EQ(t.GetName(), "Track 1");
  EXPECT_EQ(t.GetVolume(), 100);
  EXPECT_EQ(t.GetProgram(), 27);
  EXPECT_EQ(t.GetHeight(), -1800);
  EXPECT_EQ(t.GetStringCount(), 6);
  EXPECT_EQ(t.GetChordNameHeight(), -55);
  EXPECT_EQ(t.GetNotationStaff().GetOffset(), -900);
  EXPECT_FALSE(t.GetNotationStaff().IsShown());
  EXPECT_TRUE(t.GetTabStaff().IsShown() && t.GetTabStaff().IsLaidOut() && t.GetTabStaff().AreStemsShown());
  EXPECT_EQ(t.GetTuning()->GetName(), "Standard");
  const auto bytes = Written(t);
  // The sum is 20 bytes of tuning, 35 of head, 8 of staff words, 16 of voice counts and 32 of
  // tail.
  EXPECT_EQ(bytes.size(), 111u);
  EXPECT_EQ(bytes, kNewTrack);
}

TEST(TabTrack, RecordRoundTripKeepsAllFourVoices) {
  // A version byte other than 2 is read without complaint; the writer puts 2 back.
  for (int version : {2, 7}) {
    CTabTrack t;
    t.Init(nullptr);
    CArchive in(FullTrack(version));
    ASSERT_EQ(t.Read(in), 1);
    EXPECT_TRUE(in.AtEnd());
    for (int v = 0; v < 4; ++v) {
      ASSERT_EQ(t.GetVoice(v)->size(), 1u) << v;
      EXPECT_EQ(t.GetEvent(v, 0)->GetVoice(), v);
      EXPECT_EQ(t.GetEvent(v, 0)->GetTrack(), &t);
    }
    EXPECT_EQ(t.GetEvent(0, 0)->GetNoteAt(0)->GetMidiNote(), 60);
    EXPECT_EQ(t.GetHideRests(0), 1);
    EXPECT_EQ(t.GetHideRests(1), 0);
    EXPECT_TRUE(t.GetNotationStaff().IsShown());
    EXPECT_FALSE(t.GetTabStaff().AreStemsShown());
    const auto out = Written(t);
    // Whichever version went in, 2 comes out and every other byte is unchanged. The hide-rests
    // flags differ from a new track's, so they must really come from the record.
    EXPECT_EQ(out, FullTrack(2));
    EXPECT_EQ(std::vector<std::uint8_t>(out.end() - 29, out.end()), std::vector<std::uint8_t>(29, 0));
  }
}

TEST(TabTrack, ReadingReplacesTheEventsAndTheTuningCountWins) {
  CTabTrack t;
  TrackSong song;
  song.AddNotes(0, 0, 120, {{0, 64}});
  auto bytes = FullTrack(2);
  // This is the first byte after the tuning. The 4 is passed over: the tuning's 6 strings win, and
  // 6 is written back. The song already holds a note of pitch 64, so finding a single event of
  // pitch 60 shows that reading replaces the events instead of adding to them.
  bytes[kStandardTuning.size()] = 4;  // the track's own string count disagrees
  CArchive in(bytes);
  CTabTrack& s = song.track;
  ASSERT_EQ(s.Read(in), 1);
  EXPECT_EQ(s.GetVoice(0)->size(), 1u);
  EXPECT_EQ(s.GetEvent(0, 0)->GetNoteAt(0)->GetMidiNote(), 60);
  EXPECT_EQ(s.GetStringCount(), 6);
  EXPECT_EQ(Written(s)[kStandardTuning.size()], 6);
}

TEST(TabTrack, DamagedRecordsAreRefused) {
  // A voice count far beyond the data is refused before anything is allocated.
  auto huge = kNewTrack;
  // The four voice counts take the 16 bytes before the 32-byte tail, so the first one lies at 111
  // - 48 = 63. Stored low byte first, it becomes 0x7FFFFFFF.
  const std::size_t countAt = kNewTrack.size() - 32 - 16;
  huge[countAt] = 0xFF, huge[countAt + 1] = 0xFF, huge[countAt + 2] = 0xFF, huge[countAt + 3] = 0x7F;
  CTabTrack a;
  CArchive inHuge(huge);
  EXPECT_THROW(a.Read(inHuge), CArchiveException);
  // Every truncation of a full record throws and never crashes.
  const auto full = FullTrack(2);
  // The loop stops before the full size, because the uncut record is a valid one. Each cut gets a
  // new track, so a half-read one cannot affect the next.
  for (std::size_t cut = 0; cut < full.size(); ++cut) {
    CTabTrack t;
    CArchive in(std::vector<std::uint8_t>(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(cut)));
    EXPECT_THROW(t.Read(in), CArchiveException) << cut;
  }
}

TEST(TabTrack, ChannelMapAndSetUp) {
  struct Case {
    int single, first;
    std::vector<int> channels;
  };
  // Strings take consecutive channels from the first one on, wrapping from 15 to 0: first 11 gives
  // 11 to 15 and then 0. With the single flag at 1, all six share the first channel.
  const std::vector<Case> cases = {
      {0, 0, {0, 1, 2, 3, 4, 5}},
      {1, 9, {9, 9, 9, 9, 9, 9}},
      {0, 11, {11, 12, 13, 14, 15, 0}},  // never past 15
      {0, 15, {15, 0, 1, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    CTabTrack t;
    t.SetSingleChannel(static_cast<std::uint8_t>(c.single));
    t.SetFirstChannel(static_cast<std::uint8_t>(c.first));
    t.SetProgram(30);
    t.SetVolume(90);
    std::uint8_t ch[6] = {};
    t.GetStringChannels(ch);
    EXPECT_EQ(std::vector<int>(ch, ch + 6), c.channels) << c.first;
    std::vector<ChannelMessage> list;
    t.AddChannelSetupEvents(&list);
    // A shared channel is set up once, so the list has 3 messages, otherwise 6 * 3 = 18. Each
    // channel gets its pitch wheel centred (0 and 0x40 are the low and high parts of the middle
    // value), then its program, then its volume through controller 7.
    const std::size_t triples = c.single ? 1 : 6;
    ASSERT_EQ(list.size(), 3 * triples);
    for (std::size_t i = 0; i < triples; ++i) {
      const BYTE k = static_cast<BYTE>(c.channels[i]);
      EXPECT_EQ(list[3 * i], (ChannelMessage{static_cast<BYTE>(0xE0 + k), 0, 0x40}));
      EXPECT_EQ(list[3 * i + 1], (ChannelMessage{static_cast<BYTE>(0xC0 + k), 30, 0}));
      EXPECT_EQ(list[3 * i + 2], (ChannelMessage{static_cast<BYTE>(0xB0 + k), 7, 90}));
    }
    struct Out : IShortMessageOut {
      void SendShortMessage(BYTE s, BYTE d1, BYTE d2) override { sent.push_back({s, d1, d2}); }
      std::vector<ChannelMessage> sent;
    } out;
    t.SendChannelSetup(&out);
    EXPECT_EQ(out.sent, list);
  }
  // Another flag value leaves the map as it was.
  CTabTrack t;
  t.SetSingleChannel(2);
  std::uint8_t ch[6] = {7, 7, 7, 7, 7, 7};
  t.GetStringChannels(ch);
  EXPECT_EQ(ch[5], 7);
}

TEST(TabTrack, Lookups) {
  TrackSong song({{4, 4}, {4, 4}});
  CTabTrack& t = song.track;
  // Bars are half-open ranges: tick 480 already belongs to the second bar, and 960, the end of the
  // song, belongs to none.
  EXPECT_EQ(t.FindBarAtTick(0), 0);
  EXPECT_EQ(t.FindBarAtTick(480), 1);
  EXPECT_EQ(t.FindBarAtTick(960), -1);
  EXPECT_EQ(t.FindEventAtTick(0, 10), -1);  // empty voice
  song.AddNotes(0, 0, 120, {{0, 64}});
  song.AddNotes(0, 120, 120, {{0, 65}});
  song.AddNotes(0, 600, 120, {{0, 66}});
  EXPECT_EQ(t.FindFirstEventInBar(0, 1), 2);
  EXPECT_EQ(t.FindFirstEventInBar(1, 0), -1);
  EXPECT_EQ(t.FindEventAtTick(0, 130), 1);
  EXPECT_EQ(t.FindEventAtTick(0, 610), 2);
  // A tick in the gap after a bar's last event belongs to no event, not to a later bar's.
  EXPECT_EQ(t.FindEventAtTick(0, 300), -1);
  EXPECT_EQ(t.FindEventAtTick(0, 2000), -1);
  t.DeleteEventsInRange(120, 120, 0);
  EXPECT_EQ(t.GetVoice(0)->size(), 3u);
  // An event is deleted when its start lies in the range. Those at 120 and 600 go, while the
  // first, which sounds until 120, stays because it starts before 100. The range from 120 to 120
  // above is empty and deletes nothing.
  t.DeleteEventsInRange(100, 601, 0);
  ASSERT_EQ(t.GetVoice(0)->size(), 1u);
  EXPECT_EQ(t.GetEvent(0, 0)->GetStartTick(), 0u);
}

TEST(TabTrack, RemoveAndInsertChecks) {
  TrackSong song;
  CTabTrack& t = song.track;
  CEvent2* a = song.AddNotes(0, 0, 120, {{0, 64}});
  CEvent2* b = song.AddNotes(0, 240, 120, {{0, 64}});
  CEvent2* c = song.AddNotes(1, 0, 240, {{2, 55}});
  CEvent2 probe;
  probe.SetStartTick(120);
  probe.SetDuration(120);
  probe.SetVoice(0);
  // The second argument shifts the probe's 120 to 240: by 60 it covers 180 to 300 and meets the
  // event at 240, by 240 it covers 360 to 480. The event in voice 1 overlaps the unshifted probe
  // but does not count, since the probe is in voice 0.
  EXPECT_EQ(t.CanInsertEvent(&probe, 0), 1);    // fills the gap exactly
  EXPECT_EQ(t.CanInsertEvent(&probe, 60), 0);   // shifted into the second event
  EXPECT_EQ(t.CanInsertEvent(&probe, 240), 1);  // after both
  CEvent2 stranger;
  EXPECT_EQ(t.RemoveEvent(&stranger), -1);
  EXPECT_EQ(t.RemoveEvent(c), 0);
  EXPECT_EQ(t.RemoveEvent(a), 0);
  // Removing the first event moves the second one up, so its stored index must follow.
  EXPECT_EQ(b->GetIndex(), 0);
  EXPECT_EQ(t.GetVoice(1)->size(), 0u);
}

TEST(TabTrack, AHeightBeyondWhatAPageHoldsIsBroughtBackWhenRead) {
  // The height's four bytes follow the tuning and 24 bytes of the track's head.
  constexpr std::size_t kHeightAt = 20 + 24;
  struct Case { std::int32_t stored, read; };
  // Both limits are themselves allowed values. The smallest int has no positive counterpart, so it
  // cannot be limited by way of its absolute value.
  for (const Case& c : {Case{-1800, -1800}, Case{-kMaxReadCoordinate, -kMaxReadCoordinate},
                        Case{std::numeric_limits<std::int32_t>::min(), -kMaxReadCoordinate},
                        Case{std::numeric_limits<std::int32_t>::max(), kMaxReadCoordinate}, Case{-2000000000, -kMaxReadCoordinate}}) {
    auto bytes = kNewTrack;
    // The height is stored low byte first. Converting to unsigned before shifting keeps the bit
    // pattern of a negative value: -1800 is 0xFFFFF8F8 and is written as F8 F8 FF FF.
    for (int i = 0; i < 4; ++i)
      bytes[kHeightAt + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(c.stored) >> (8 * i));
    CTabTrack t;
    CArchive in(bytes);
    ASSERT_EQ(t.Read(in), 1);
    EXPECT_EQ(t.GetHeight(), c.read) << c.stored;
  }
}

TEST(TabTrack, AVoiceStoredOutOfOrderIsReadInStartOrder) {
  // Voice 1 holds the half rest at 1920 before the quarter at 0.
  const auto bytes = Join({kStandardTuning, Head({1, 0, 1, 0}, 2), Bytes({0xF3, 0xF1, 0x08, 0x00, 0xF0, 0xF1, 0x00, 0x00}),
                           Bytes({2, 0, 0, 0}), kHalfRest, kQuarterC, Bytes({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}), kTail});
  CTabTrack t;
  CArchive in(bytes);
  ASSERT_EQ(t.Read(in), 1);
  const CEventList& voice = *t.GetVoice(0);
  ASSERT_EQ(voice.size(), 2u);
  EXPECT_EQ(voice[0]->GetStartTick(), 0u);
  EXPECT_EQ(voice[1]->GetStartTick(), 1920u);
  // Putting the events in order must renumber them too: the rest was stored first but ends up with
  // index 1.
  EXPECT_EQ(voice[0]->GetIndex(), 0);
  EXPECT_EQ(voice[1]->GetIndex(), 1);
}
