/*
 * Compiles small songs into MIDI records and compares their ticks, messages, channels and position
 * words with values worked out by hand. The fixture binds a compiler to a new document; a test
 * grows the song, adds events, compiles a note, a bar or the whole song, and reads the records
 * back from the collection. Compiling a note or a bar appends, so tests clear the collection
 * between cases, while CompileSong drops the old records itself. Playback goes to a fake output
 * that logs calls, and once to the real output with a logging device. The last tests compare
 * compiles on several threads with one on a single thread.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <tuple>
#include <unistd.h>

#include "midi/midi_output_player.h"
#include "midi/qvx_midi.h"
#include "model/document.h"
#include "model/midi_file_event.h"
#include "model/note.h"
#include "model/tab_track.h"
#include "model/tempo_change.h"
#include "platform/core/profile.h"

namespace {
// Logs the calls made on it, so a test can play without a device or a playback thread. The mode is
// copied during the call, and starts at 99 so that a 0 or -1 must have come from PlayCollection.
// The collection is not owned.
struct FakeOutput : IMidiPlayOutput {
  void SendShortMessage(BYTE status, BYTE data1, BYTE data2) override {
    sent.push_back(MidiEvent::Pack(status, data1, data2));
  }
  void PlayCollection(CQVXMidiCollection& c) override {
    ++plays;
    played = &c;
    mode = c.GetMode();
  }
  void Stop() override { ++stops; }
  void Reset() override { ++resets; }
  std::vector<DWORD> sent;
  int plays = 0, stops = 0, resets = 0, mode = 99;
  CQVXMidiCollection* played = nullptr;
};

class QVXMidiTest : public ::testing::Test {
protected:
  void SetUp() override {
    profile = std::filesystem::temp_directory_path() / ("qvx-compiler-" + std::to_string(::getpid()) + ".ini");
    SetProfilePath(profile.string());
    ASSERT_TRUE(doc.OnNewDocument());
    midi.SetDocument(&doc);
  }
  void TearDown() override {
    SetProfilePath("");
    std::filesystem::remove(profile);
  }
  void MakeSong(int bars, int tracks = 1) {
    while (doc.GetBarCount() < bars) doc.AppendMeasure(-1);
    while (doc.GetTrackCount() < tracks) doc.OnTrackAdd();
  }
  CTabTrack& Track(int t) { return *dynamic_cast<CTabTrack*>(doc.GetTrack(t)); }
  // An empty note list makes a rest. The track takes over the event; the returned pointer serves
  // to compile it and to remove it again. The bar index is rebuilt on each insert so that a bar
  // can be compiled straight away.
  CEvent2* AddEvent(std::uint32_t start, int duration, std::vector<CNote2> notes, int track = 0, int voice = 0) {
    auto e = std::make_unique<CEvent2>();
    e->SetStartTick(start);
    e->SetDuration(duration);
    if (notes.empty()) e->MakeRest(start, static_cast<std::int16_t>(duration));
    for (const CNote2& n : notes) e->AddNote(n);
    CEvent2* raw = Track(track).InsertEvent(voice, std::move(e));
    doc.RebuildBarEventIndex(-1);
    return raw;
  }
  static CNote2 Note(int string, int pitch, int duration = 120, int velocity = 100) {
    CNote2 n(string);
    n.SetMidiNoteRaw(pitch);
    n.SetDuration(duration);
    n.SetVelocity(velocity);
    return n;
  }
  // The main list, sorted.
  const MidiEventList& Sorted() {
    // The result refers to the collection's own list, so a later compile or ClearEvents changes
    // what it shows.
    midi.GetCollection().Sort(false);
    return midi.GetCollection().GetMainList();
  }
  // Compares the whole status byte, channel included: 0x90 finds note-ons of channel 0, but not
  // the clicks at 0x99. The copies keep the list's order.
  std::vector<MidiEvent> WithStatus(BYTE status, const MidiEventList& list) {
    std::vector<MidiEvent> out;
    for (const MidiEvent& e : list)
      if (e.Status() == status) out.push_back(e);
    return out;
  }
  std::filesystem::path profile;
  CQVX20Doc doc;
  CQVXMidi midi;
};
}  // namespace

// Modes 0 and 1 give clicks with beat positions, mode 2 clicks alone, and mode 3 notes without
// clicks or rests. Mode 0 writes its clicks at velocity 0, so they mark beats without sounding.
// Clicks lie 120 ticks apart in bar 0 and 60 apart in the 6/8 bar, the first at 127 and the others
// at 100.
TEST_F(QVXMidiTest, ClicksOfABarByMode) {
  MakeSong(2);
  doc.GetBars()[1]->SetTimeSignature(6, 8);
  AddEvent(960 - 480, 120, {Note(0, 64)});  // bar 1
  AddEvent(0, 120, {});                     // a rest in bar 0
  const struct {
    int bar, mode, running;
    std::vector<std::int32_t> ticks;
    std::vector<int> velocities;
    bool beats;
    bool notes, rests;
  } cases[] = {
      {0, 1, 960, {960, 1080, 1200, 1320}, {127, 100, 100, 100}, true, false, true},
      {1, 1, 0, {0, 60, 120, 180, 240, 300}, {127, 100, 100, 100, 100, 100}, true, true, false},
      {0, 0, 960, {960, 1080, 1200, 1320}, {0, 0, 0, 0}, true, false, true},
      {0, 2, 0, {0, 120, 240, 360}, {127, 100, 100, 100}, false, false, false},
      {1, 2, 0, {0, 60, 120, 180, 240, 300}, {127, 100, 100, 100, 100, 100}, false, false, false},
      {0, 3, 0, {}, {}, false, false, false},
      {1, 3, 0, {}, {}, false, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "bar " << c.bar << " mode " << c.mode);
    midi.ClearEvents();
    // The running tick is where the bar starts in the output, whatever its place in the song: bar
    // 0 at 960 has its second click at 1080.
    midi.CompileBar(*doc.GetBars()[static_cast<std::size_t>(c.bar)], c.running, c.mode);
    const MidiEventList& list = Sorted();
    // Clicks are at least 60 ticks apart, so each start is followed by its end.
    const auto clicks = WithStatus(0x99, list);
    ASSERT_EQ(clicks.size(), 2 * c.ticks.size());
    std::vector<std::int32_t> ticks;
    std::vector<int> velocities;
    for (std::size_t i = 0; i + 1 < clicks.size(); i += 2) {
      const MidiEvent& on = clicks[i];
      const MidiEvent& end = clicks[i + 1];
      EXPECT_EQ(on.Data1(), 37);
      // A click ends with a note-on of velocity 0, which MIDI treats as a note-off.
      EXPECT_EQ(end.message, MidiEvent::Pack(0x99, 37, 0));
      EXPECT_EQ(end.tick, on.tick + 15);
      EXPECT_EQ(end.position, 0u);
      ticks.push_back(on.tick);
      velocities.push_back(on.Data2());
      if (c.beats) {
        EXPECT_EQ(PositionWord::KindOf(on.position), PositionWord::Kind::Beat);
        // The word holds the click's offset in its bar divided by 10: tick 1080 in a bar started
        // at 960 gives 12.
        EXPECT_EQ(PositionWord::BeatTenths(on.position), (on.tick - c.running) / 10);
        EXPECT_EQ(PositionWord::BeatBar(on.position), c.bar);
      } else {
        EXPECT_EQ(on.position, 0u);
      }
    }
    EXPECT_EQ(ticks, c.ticks);
    EXPECT_EQ(velocities, c.velocities);
    EXPECT_EQ(!WithStatus(0x90, list).empty() && WithStatus(0x90, list)[0].Data1() == 64, c.notes);
    const auto rests = WithStatus(0x90, list);
    EXPECT_EQ(!rests.empty() && rests[0].Data1() == 0, c.rests);
  }
}

// A note takes the track's transposition and the channel of its string: string 0 at 64 goes out as
// 62 on channel 3. A dead note ignores the transposition and its own length: open 40 less 12 is
// 28, on channel 3 + 5 = 8, for 3 ticks instead of 120.
TEST_F(QVXMidiTest, SoundingPitchChannelAndLength) {
  MakeSong(1);
  CQVXTuning tuning = Track(0).GetTrackTuning();
  tuning.SetTranspose(-2);
  Track(0).SetTuning(tuning);
  Track(0).SetFirstChannel(3);
  CNote2 alternate = Note(1, 70);
  alternate.SetAlternateMidiNote(65);
  CNote2 dead = Note(5, 50);
  dead.SetDeadMark(CNote2::kDeadMark);
  const struct {
    CNote2 note;
    std::uint32_t start;
    int pitch, channel, length;
  } cases[] = {
      {alternate, 0, 62, 4, 120},
      {Note(0, 64, 240, 90), 0, 62, 3, 240},
      {dead, 480, 28, 8, 3},  // open 40, an octave down; not transposed
  };
  for (const auto& c : cases) {
    midi.ClearEvents();
    CEvent2* e = AddEvent(c.start, 240, {c.note});
    // CompileNote takes its channels from the map filled here, so the track's first channel counts
    // only after this call.
    midi.LoadChannels(Track(0));
    midi.CompileNote(*e, 0, 0, false, 1);
    const MidiEventList& list = Sorted();
    const auto on = WithStatus(static_cast<BYTE>(0x90 + c.channel), list);
    const auto off = WithStatus(static_cast<BYTE>(0x80 + c.channel), list);
    ASSERT_EQ(on.size(), 1u);
    ASSERT_EQ(off.size(), 1u);
    EXPECT_EQ(on[0].Data1(), c.pitch);
    EXPECT_EQ(on[0].Data2(), c.note.GetVelocity());
    EXPECT_EQ(on[0].tick, static_cast<std::int32_t>(c.start));
    EXPECT_EQ(off[0].Data1(), c.pitch);
    EXPECT_EQ(off[0].tick - on[0].tick, c.length);
    Track(0).RemoveEvent(e);
  }
}

// The program change comes one tick ahead of the note, so that it is in force when the note
// starts: 479 for a note at 480. Nothing comes before tick 0, so there the change stays at 0.
TEST_F(QVXMidiTest, DeadNoteChangesItsChannelsProgramJustBefore) {
  MakeSong(2);
  for (std::uint32_t start : {0u, 480u}) {
    midi.ClearEvents();
    CNote2 dead = Note(5, 45);
    dead.SetDeadMark(CNote2::kDeadMark);
    CEvent2* e = AddEvent(start, 120, {dead});
    midi.LoadChannels(Track(0));
    midi.CompileNote(*e, 0, 0, false, 3);
    const auto pc = WithStatus(0xC5, Sorted());
    ASSERT_EQ(pc.size(), 1u);
    EXPECT_EQ(pc[0].Data1(), 27);
    EXPECT_EQ(pc[0].tick, start == 0 ? 0 : static_cast<std::int32_t>(start) - 1);
    EXPECT_EQ(pc[0].position, 0u);
    EXPECT_EQ(pc[0].sourceNote, e->GetNoteAt(0)->GetSerial());
    Track(0).RemoveEvent(e);
  }
}

// Notes of velocity 0 and those that carry on or end a tie or link do not sound, but in mode 0
// they leave two silent records that mark their start and end. The first kind ends with the note,
// 480 + 120 = 600; the others end 5 ticks before the event does, 480 + 240 - 5 = 715. Mode 3
// writes nothing for them.
TEST_F(QVXMidiTest, SilentNotesGiveMarkersExceptForExport) {
  MakeSong(2);
  const struct {
    int kind, velocity;
    std::int32_t end;
  } cases[] = {
      {0, 0, 600},  // velocity 0: the note's own length
      {static_cast<int>(LinkKind::TieEnd), 100, 715},  // ties: the event's duration - 5
      {static_cast<int>(LinkKind::TieMiddle), 100, 715},
      {static_cast<int>(LinkKind::LinkEnd), 100, 715},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    CNote2 n = Note(2, 60, 120, c.velocity);
    n.SetKind(c.kind);
    CEvent2* e = AddEvent(480, 240, {n});
    e->SetVoice(1);
    for (int mode : {0, 3}) {
      midi.ClearEvents();
      midi.CompileNote(*e, 1, 0, false, mode);
      const MidiEventList& list = Sorted();
      if (mode == 3) {
        EXPECT_TRUE(list.empty());
        continue;
      }
      ASSERT_EQ(list.size(), 2u);
      EXPECT_TRUE(list[0].IsSilent());
      EXPECT_TRUE(list[1].IsSilent());
      EXPECT_EQ(list[0].tick, 480);
      EXPECT_EQ(list[1].tick, c.end);
      EXPECT_EQ(list[0].position, PositionWord::Note(1, 1, 0, true));
      EXPECT_EQ(list[1].position, PositionWord::Note(1, 1, 0, false));
      EXPECT_EQ(list[0].sourceNote, e->GetNoteAt(0)->GetSerial());
    }
    Track(0).RemoveEvent(e);
  }
}

// Each curve is followed by a centring bend, so that later notes on the channel are not left bent;
// two points thus give three records. It comes one tick after the last point or at the note's end,
// whichever is later, and a bend curve counts the end as one tick more. For a 120-tick note, a
// last point at 30 gives 121 for a bend and 120 for a slide; one at 200 gives 201 for both.
TEST_F(QVXMidiTest, BendAndSlideSeriesAndTheirRecentring) {
  MakeSong(1);
  const BendPoint inside[] = {{0, 64, 0}, {0, 80, 30}};
  const BendPoint beyond[] = {{0, 64, 0}, {0, 70, 200}};
  const struct {
    const BendPoint* points;
    bool slide;
    std::int32_t recentre;
  } cases[] = {
      {inside, false, 121},
      {inside, true, 120},
      {beyond, false, 201},
      {beyond, true, 201},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.recentre);
    CNote2 n = Note(0, 64);
    if (c.slide)
      n.SetSlidePoints(2, c.points);
    else
      n.SetBendPoints(2, c.points);
    CEvent2* e = AddEvent(0, 120, {n});
    midi.ClearEvents();
    midi.LoadChannels(Track(0));
    midi.CompileNote(*e, 0, 0, false, 3);
    const auto bends = WithStatus(0xE0, Sorted());
    ASSERT_EQ(bends.size(), 3u);
    EXPECT_EQ(bends[0].tick, 0);
    EXPECT_EQ(bends[1].tick, c.points[1].GetTick());
    EXPECT_EQ(bends[1].Data2(), c.points[1].GetMsb());
    EXPECT_EQ(bends[2].tick, c.recentre);
    EXPECT_EQ(bends[2].message, MidiEvent::Pack(0xE0, 0, 64));
    EXPECT_EQ(bends[2].position, 0u);
    Track(0).RemoveEvent(e);
  }
  // With both curves the bend series comes first.
  CNote2 both = Note(0, 64);
  both.SetBendPoints(2, inside);
  both.SetSlidePoints(2, inside);
  CEvent2* e = AddEvent(0, 120, {both});
  midi.ClearEvents();
  midi.CompileNote(*e, 0, 0, false, 3);
  // Read unsorted, in the order of writing: sorting would put the slide's centring at 120 ahead of
  // the bend's at 121.
  const auto bends = WithStatus(0xE0, midi.GetCollection().GetMainList());
  ASSERT_EQ(bends.size(), 6u);
  EXPECT_EQ(bends[2].tick, 121);
  EXPECT_EQ(bends[5].tick, 120);
}

// A string's channel is the track's first channel plus the string number, wrapped to 0 to 15,
// unless the track is set to a single channel. Every track has three notes in bar 1 that must
// play, and two events that must not: one in a third voice and one in bar 0.
TEST_F(QVXMidiTest, TracksChannelsVoicesAndMutes) {
  MakeSong(2, 3);
  Track(0).SetFirstChannel(2);
  Track(1).SetFirstChannel(14);  // wraps round past 15
  Track(2).SetFirstChannel(7);
  Track(2).SetSingleChannel(1);
  for (int t = 0; t < 3; ++t) {
    AddEvent(480, 120, {Note(0, 64), Note(3, 50)}, t, 0);
    AddEvent(600, 120, {Note(4, 45)}, t, 1);
    AddEvent(480, 120, {Note(1, 59)}, t, 2);  // voice 3 is not played
    AddEvent(0, 120, {Note(1, 59)}, t, 0);    // bar 0
  }
  midi.ClearEvents();
  // Bar 1 starts at song tick 480 and is compiled to 1920, so the event at 600 plays at 2040. Mode
  // 3 adds no clicks.
  midi.CompileBar(*doc.GetBars()[1], 1920, 3);
  std::vector<std::pair<int, std::int32_t>> ons;  // (status, tick)
  for (const MidiEvent& e : Sorted())
    if ((e.Status() & 0xF0) == 0x90) ons.push_back({e.Status(), e.tick});
  std::sort(ons.begin(), ons.end());
  std::vector<std::pair<int, std::int32_t>> want = {
      {0x92, 1920}, {0x95, 1920}, {0x96, 2040},                 // track 0: 2 + string
      {0x9E, 1920}, {0x91, 1920}, {0x92, 2040},                 // track 1: 14, 17 -> 1, 18 -> 2
      {0x97, 1920}, {0x97, 1920}, {0x97, 2040}};                // track 2: all on 7
  std::sort(want.begin(), want.end());
  EXPECT_EQ(ons, want);

  Track(1).SetMute(1);
  midi.ClearEvents();
  midi.CompileBar(*doc.GetBars()[1], 0, 3);
  for (const MidiEvent& e : Sorted()) EXPECT_NE(e.track, 1);
  EXPECT_EQ(Sorted().size(), 12u);  // tracks 0 and 2: three notes each, on and off
  // The position words name each note by track, voice and index.
  std::vector<DWORD> words;
  for (const MidiEvent& e : Sorted())
    if (e.Status() == 0x95) words.push_back(e.position);
  EXPECT_EQ(words, (std::vector<DWORD>{PositionWord::Note(0, 0, 1, true)}));
}

// Compiling a bar again appends a second copy at the new start: the note 120 ticks into the bar
// plays at 480 + 120 = 600 and 1440 + 120 = 1560. Both copies carry the same serial, so either
// pass leads back to the one note.
TEST_F(QVXMidiTest, RestsAndNotesOfARepeatedBarMoveWithTheRunningTick) {
  MakeSong(2);
  AddEvent(480, 120, {});
  CEvent2* e = AddEvent(600, 120, {Note(0, 64)});
  midi.ClearEvents();
  midi.CompileBar(*doc.GetBars()[1], 480, 0);
  midi.CompileBar(*doc.GetBars()[1], 1440, 0);  // the second pass of a repeat
  std::vector<std::int32_t> rests, notes;
  for (const MidiEvent& r : Sorted()) {
    if (r.message == MidiEvent::Pack(0x90, 0, 0)) {
      rests.push_back(r.tick);
      EXPECT_EQ(r.position, 0u);
    }
    if (r.Status() == 0x90 && r.Data1() == 64) {
      notes.push_back(r.tick);
      EXPECT_EQ(r.sourceNote, e->GetNoteAt(0)->GetSerial());
    }
  }
  EXPECT_EQ(rests, (std::vector<std::int32_t>{480, 1440}));
  EXPECT_EQ(notes, (std::vector<std::int32_t>{600, 1560}));
}

// Attached events and tempo records are given in song ticks and stay there when a bar is compiled
// to start at 480. A note-on with a duration gets a second record of velocity 0 at its end, 960 +
// 240 = 1200; statuses 0xF0, 0xFE and 0xFF are left out. A factor of 2 halves 600000 microseconds
// a beat to 300000.
TEST_F(QVXMidiTest, AttachedEventsAndTempoRecordsKeepTheirSongTicks) {
  auto ev = [](int status, int d1, int d2, int tick, int duration) {
    CMidiFileEvent e;
    e.m_status = static_cast<std::int16_t>(status);
    e.m_data1 = static_cast<std::uint8_t>(d1);
    e.m_data2 = static_cast<std::uint8_t>(d2);
    e.m_tick = tick;
    e.m_duration = duration;
    return e;
  };
  midi.CompileAttachedMidi({});
  EXPECT_TRUE(midi.GetCollection().GetMainList().empty());
  midi.CompileAttachedMidi({ev(0x91, 60, 90, 960, 240), ev(0xFF, 0x51, 0, 0, 0), ev(0x90, 62, 0, 30, 0),
                            ev(0xC2, 5, 0, 10, 0), ev(0xF0, 0, 0, 20, 0), ev(0xFE, 0, 0, 25, 0)});
  CTempoChange change;
  change.SetDocument(&doc);
  change.SetTick(1920);
  change.SetFactor(2.0f);  // 200 bpm at a song tempo of 100
  midi.AddTempoChange(change);
  midi.AddTempoEvent(600000, 0);
  MakeSong(1);
  midi.CompileBar(*doc.GetBars()[0], 480, 3);  // a compile that starts later moves none of them

  const std::vector<MidiEvent> expected = {
      MidiEvent::Tempo(600000, 0),       MidiEvent::Make(0xC2, 5, 0, 10), MidiEvent::Make(0x90, 62, 0, 30),
      MidiEvent::Make(0x91, 60, 90, 960), MidiEvent::Make(0x91, 60, 0, 1200), MidiEvent::Tempo(300000, 1920)};
  MidiEventList list = Sorted();
  // Sorting fills in delta, the distance from the record before, which the expected records do not
  // have.
  for (MidiEvent& e : list) e.delta = 0;
  EXPECT_EQ(list, expected);
}

// Sorted, the records lie at 0, 480 and 960, so a start at 400 begins with record 1, the first not
// before that tick. The stop flag and the loop mode are set beforehand to show that Play sets both
// anew.
TEST_F(QVXMidiTest, PlaySortsAndStartsTheMainList) {
  FakeOutput out;
  for (std::int32_t t : {960, 0, 480}) midi.GetCollection().AddEvent(MidiEvent::Make(0x90, 60, 1, t), false);
  midi.GetCollection().m_stop = 1;
  midi.GetCollection().SetMode(-1);
  midi.SetTempo(500000);
  midi.SetCountIn(6, 60);
  midi.Play(out, 400);
  ASSERT_EQ(out.plays, 1);
  EXPECT_EQ(out.played, &midi.GetCollection());
  EXPECT_EQ(out.mode, 0);
  const CQVXMidiCollection& c = midi.GetCollection();
  EXPECT_EQ(c.m_startIndex, 1);
  EXPECT_EQ(c.m_stop.load(), 0);
  EXPECT_EQ(c.m_tempo, 500000);
  EXPECT_EQ(c.m_countIn, 6);
  EXPECT_EQ(c.m_ticksPerClick, 60);
  EXPECT_EQ(c.GetMainList()[2].delta, 480u);
}

// The chosen events go into the second list and leave the compiled song in the main list alone.
// They may come from several tracks and in any order; the list must still be in tick order, and
// keeps song ticks instead of counting from 0. An empty choice plays nothing.
TEST_F(QVXMidiTest, PlaySelectionCompilesTheLoopIntoTheSecondList) {
  FakeOutput out;
  midi.PlaySelection(out, {}, -1, 1);
  EXPECT_EQ(out.plays, 0);

  MakeSong(3, 2);
  doc.GetBars()[1]->SetTimeSignature(3, 8);
  doc.RecomputeBarStarts();
  Track(1).SetFirstChannel(10);
  CEvent2* a = AddEvent(480 + 60, 60, {Note(0, 64)}, 1, 0);
  CEvent2* b = AddEvent(480, 60, {Note(2, 55)}, 0, 0);
  CEvent2* r = AddEvent(480 + 120, 120, {}, 1, 1);
  midi.GetCollection().AddEvent(MidiEvent::Make(0x90, 1, 1, 5000), false);  // the last compiled song
  midi.PlaySelection(out, {a, b, r}, -1, 1);
  ASSERT_EQ(out.plays, 1);
  EXPECT_EQ(out.mode, -1);
  const CQVXMidiCollection& c = midi.GetCollection();
  // The count-in follows the 3/8 bar in which the loop begins: three clicks, 60 ticks apart.
  EXPECT_EQ(c.m_countIn, 3);
  EXPECT_EQ(c.m_ticksPerClick, 60);
  EXPECT_EQ(c.m_clickDuringPlay, 1);
  EXPECT_EQ(c.GetMainList().size(), 1u);
  std::vector<std::pair<DWORD, std::int32_t>> got;
  for (const MidiEvent& e : c.GetSecondList()) got.push_back({e.message, e.tick});
  // A note lasts its own 120 ticks, not its event's 60: 540 + 120 = 660. Here a rest has a record
  // at its end too, 600 + 120 = 720, so the list reaches the end of the last event.
  const std::vector<std::pair<DWORD, std::int32_t>> want = {
      {MidiEvent::Pack(0x92, 55, 100), 480}, {MidiEvent::Pack(0x82, 55, 0), 600},
      {MidiEvent::Pack(0x9A, 64, 100), 540}, {MidiEvent::Pack(0x8A, 64, 0), 660},
      {MidiEvent::Pack(0x90, 0, 0), 600},    {MidiEvent::Pack(0x90, 0, 0), 720}};
  auto byTick = [](auto v) {
    std::sort(v.begin(), v.end(), [](auto& x, auto& y) { return std::tie(x.second, x.first) < std::tie(y.second, y.first); });
    return v;
  };
  EXPECT_EQ(byTick(got), byTick(want));
  for (std::size_t i = 1; i < c.GetSecondList().size(); ++i)
    EXPECT_LE(c.GetSecondList()[i - 1].tick, c.GetSecondList()[i].tick);
  EXPECT_EQ(c.GetSecondList().back().track, 1);

  midi.ReplayLoop(out);
  EXPECT_EQ(out.stops, 1);
  EXPECT_EQ(out.plays, 2);
  EXPECT_EQ(out.mode, -1);
}

// Pitch bend is a setting of the channel, so the centring message goes out once for each of the
// 16.
TEST_F(QVXMidiTest, ResetOutputCentresPitchBendOnEveryChannel) {
  FakeOutput out;
  midi.ResetOutput(out);
  EXPECT_EQ(out.resets, 1);
  ASSERT_EQ(out.sent.size(), 16u);
  for (int ch = 0; ch < 16; ++ch) EXPECT_EQ(out.sent[ch], MidiEvent::Pack(static_cast<BYTE>(0xE0 + ch), 0, 64));
}

// Transposing by 6 takes 125 to 131, more than the 127 a data byte can hold, and 121 to 127, which
// still fits. The first note becomes two silent records that keep its position; the second gives a
// normal start and end.
TEST_F(QVXMidiTest, PitchesOutsideTheMidiRangeKeepTheirPositionsButSendNothing) {
  MakeSong(1);
  CQVXTuning tuning = Track(0).GetTrackTuning();
  tuning.SetTranspose(6);
  Track(0).SetTuning(tuning);
  CEvent2* e = AddEvent(0, 120, {Note(0, 125), Note(1, 121)});  // 131 and 127
  midi.ClearEvents();
  midi.CompileNote(*e, 0, 0, false, 1);
  int silent = 0, sounding = 0;
  for (const MidiEvent& r : Sorted()) {
    EXPECT_LE(r.Data1(), 127);
    EXPECT_LE(r.Data2(), 127);
    if (r.IsSilent()) {
      ++silent;
      EXPECT_EQ(PositionWord::NoteIndex(r.position), 0);
    } else {
      ++sounding;
      EXPECT_EQ(r.Data1(), 127);
    }
  }
  EXPECT_EQ(silent, 2);
  EXPECT_EQ(sounding, 2);
}

// Bar 1 returns once to bar 0, so the bars play 0 1 0 1 2 and start at 0, 480, 960, 1440 and 1920.
// The note at song tick 960 is in bar 2 and so plays at 1920, or at 0 when the compile starts from
// bar 2. A first bar of 3 is past the end and gives no records.
TEST_F(QVXMidiTest, CompileSongUnrollsRepeatsFromTheFirstBar) {
  MakeSong(3);
  doc.GetBars()[1]->SetRepeatCount(1);
  doc.GetBars()[1]->SetReturnToBar(0);
  doc.GetBars()[2]->SetTimeSignature(3, 4);
  doc.GetBars()[2]->SetLength(360);
  doc.RecomputeBarStarts();
  AddEvent(0, 120, {Note(0, 64)});
  AddEvent(960, 120, {Note(0, 67)});
  FakeOutput setup;
  midi.SetNeedsCompile(1);
  midi.GetCollection().AddEvent(MidiEvent::Make(0x90, 1, 1, 7), false);  // an earlier compile

  const struct {
    int first, mode;
    std::vector<std::int32_t> e4, g4;
    std::size_t clicks;
  } cases[] = {
      {0, 3, {0, 960}, {1920}, 0},
      {0, 1, {0, 960}, {1920}, 2 * (4 + 4 + 4 + 4 + 3)},
      {2, 1, {}, {0}, 2 * 3},
      {3, 1, {}, {}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    setup.sent.clear();
    midi.CompileSong(c.first, c.mode, true, &setup);
    std::vector<std::int32_t> e4, g4;
    std::size_t clicks = 0;
    for (const MidiEvent& e : Sorted()) {
      if (e.Status() == 0x90 && e.Data1() == 64) e4.push_back(e.tick);
      if (e.Status() == 0x90 && e.Data1() == 67) g4.push_back(e.tick);
      if (e.Status() == 0x99) ++clicks;
      EXPECT_NE(e.tick, 7);
    }
    EXPECT_EQ(e4, c.e4);
    EXPECT_EQ(g4, c.g4);
    EXPECT_EQ(clicks, c.clicks);
    EXPECT_EQ(midi.GetNeedsCompile(), 0);
    EXPECT_EQ(midi.GetCollection().m_tempo, 600000);  // 100 beats per minute
    // The channel setup goes straight to the given output, not into the list, even when there is
    // no bar to compile.
    std::vector<ChannelMessage> expected;
    Track(0).AddChannelSetupEvents(&expected);
    std::vector<DWORD> packed;
    for (const ChannelMessage& m : expected) packed.push_back(m.Pack());
    EXPECT_EQ(setup.sent, packed);
  }
}

// Runs the compiler through the real output down to a device that logs its messages. The log is
// shared because the output owns the device, while the test reads the log.
TEST(MidiOutputPlayerTest, TheCompilerPlaysAndResetsThroughTheProgramsOutput) {
  struct Log {
    std::vector<DWORD> sent;
    int resets = 0;
  };
  auto log = std::make_shared<Log>();
  struct Recorder : CNullMidiOutDevice {
    explicit Recorder(std::shared_ptr<Log> l) : log(std::move(l)) {}
    void SendShort(DWORD m) override { log->sent.push_back(m); }
    void Reset() override { ++log->resets; }
    std::shared_ptr<Log> log;
  };
  CMidiOutput::SetDeviceFactory([log](int) { return std::make_unique<Recorder>(log); });
  {
    CMidiOutput out;
    CMidiOutputPlayer player(out);
    CQVXMidi midi;
    ASSERT_TRUE(out.Open());
    midi.ResetOutput(player);
    EXPECT_EQ(log->resets, 1);
    ASSERT_EQ(log->sent.size(), 16u);
    EXPECT_EQ(log->sent[15], MidiEvent::Pack(0xEF, 0, 64));
    midi.SetTempo(500000);
    midi.Play(player, 0);  // nothing compiled: the song thread ends at once
    EXPECT_EQ(out.GetCurrentContext(), &midi.GetCollection());
    player.Stop();
    EXPECT_FALSE(out.IsOpen());
    // Being declared later, midi is destroyed before out, so out must drop its pointer to midi's
    // collection first.
    out.ForgetContext(&midi.GetCollection());
  }
  CMidiOutput::SetDeviceFactory(nullptr);
}

// A tempo change plays where its bar plays: after an earlier first bar it is in force from
// the start, and in a repeated section each pass has it.
TEST_F(QVXMidiTest, TempoChangesGoWithTheirBars) {
  MakeSong(4);
  doc.GetBars()[2]->SetRepeatCount(1);
  doc.GetBars()[2]->SetReturnToBar(1);
  doc.RecomputeBarStarts();
  CTempoChange change;
  change.SetDocument(&doc);
  change.SetTick(480 + 120);
  change.SetFactor(2.0f);  // 200 bpm at a song tempo of 100
  doc.SetTempoChanges({change});
  const struct {
    int first;
    // From bar 0, bar 1 starts at 480 and again at 1440, so a change 120 ticks into it comes at
    // 600 and 1560. From bar 2 it is the second bar played, which again gives 600.
    std::vector<std::pair<std::int32_t, std::int32_t>> tempi;  // (tick, microseconds)
  } cases[] = {
      // Bars play 0 1 2 1 2 3: the change at bar 1 + 120 comes on both passes.
      {0, {{600, 300000}, {1560, 300000}}},
      // From bar 2 the change of bar 1 is in force at once; bars play 2 1 2 3.
      {2, {{0, 300000}, {600, 300000}}},
      // From bar 3 too.
      {3, {{0, 300000}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    midi.CompileSong(c.first, 3, false, nullptr);
    std::vector<std::pair<std::int32_t, std::int32_t>> tempi;
    for (const MidiEvent& e : Sorted())
      if (e.IsTempo()) tempi.push_back({e.tick, static_cast<std::int32_t>(e.position)});
    EXPECT_EQ(tempi, c.tempi);
  }
}

TEST_F(QVXMidiTest, RepeatsThatUnrollBeyondTheBudgetAreCutShort) {
  // 180 bars, each returning 255 times to bar 0: millions of bars in play order.
  MakeSong(180);
  for (const auto& b : doc.GetBars()) {
    b->SetRepeatCount(255);
    b->SetReturnToBar(0);
  }
  AddEvent(0, 120, {Note(0, 64)});
  EXPECT_FALSE(midi.CompileSong(0, 1, false, nullptr));
  EXPECT_TRUE(midi.WasCutShort());
  const auto& list = midi.GetCollection().GetMainList();
  EXPECT_GT(list.size(), 1000u);
  // Capacity, not size, is the memory the list really holds.
  EXPECT_LE(list.capacity() * sizeof(MidiEvent), std::size_t{64} << 20);

  // Ordinary repeats compile whole, as before.
  for (const auto& b : doc.GetBars()) b->SetRepeatCount(0);
  // The return to bar 0 is still set, so bars 0 to 3 play three times, which makes 180 + 2 * 4 =
  // 188 bars. Each has four clicks of two records, and the note's three passes add two each: 188 *
  // 8 + 6 = 1510.
  doc.GetBars()[3]->SetRepeatCount(2);
  EXPECT_TRUE(midi.CompileSong(0, 1, false, nullptr));
  EXPECT_FALSE(midi.WasCutShort());
  EXPECT_EQ(midi.GetCollection().GetMainList().size(), std::size_t{2 * 4 * (180 + 2 * 4) + 3 * 2});
}

// A long song compiles in pieces on several threads: the records, the channels left behind
// and the cut-short flag are those of a compile on one thread.
class LongSongCompileTest : public QVXMidiTest {
protected:
  // bars bars of three tracks, events eighths of 1 to 3 notes; the first track keeps the
  // channels the track before it left, the second sets them, the third is muted.
  void MakeLongSong(int bars) {
    // Eight events of 60 ticks fill a 480-tick bar, alternating between voices 0 and 1. Rests,
    // pitches and chord sizes shift from bar to bar, so that a piece put in the wrong place shows
    // up.
    MakeSong(bars, 3);
    Track(0).SetSingleChannel(2);
    Track(1).SetFirstChannel(4);
    Track(2).SetFirstChannel(9);
    Track(2).SetSingleChannel(1);
    for (int t = 0; t < 3; ++t)
      for (int b = 0; b < bars; ++b)
        for (int i = 0; i < 8; ++i) {
          // Events are inserted without AddEvent, which would rebuild the bar index after each of
          // thousands of inserts; here it is rebuilt once at the end.
          auto e = std::make_unique<CEvent2>();
          e->SetStartTick(static_cast<std::uint32_t>(b * 480 + i * 60));
          e->SetDuration(60);
          if ((b + i + t) % 7 == 0) e->MakeRest(e->GetStartTick(), 60);
          else
            for (int s = 0; s <= (b + i) % 3; ++s) e->AddNote(Note(s + t, 40 + (b * 3 + i + s) % 30, 55));
          Track(t).InsertEvent(i % 2, std::move(e));
        }
    doc.RebuildBarEventIndex(-1);
  }
  struct Result {
    MidiEventList records;
    std::vector<std::uint8_t> channels;
    bool whole = false, cutShort = false;
  };
  // The compile on threads threads, from channels that a track of first channel 12 left.
  Result Compile(int threads, int firstBar, int mode) {
    // Track 0 plays on whatever channels were left before it, so each run must start from the same
    // map and not from what the last run left. Track 1 gets its own first channel back before the
    // song is compiled.
    Track(1).SetFirstChannel(12);
    midi.LoadChannels(Track(1));
    Track(1).SetFirstChannel(4);
    midi.SetMostCompileThreads(threads);
    Result r;
    r.whole = midi.CompileSong(firstBar, mode, true, nullptr);
    r.cutShort = midi.WasCutShort();
    // Taken as compiled, without sorting, so the order of the records is compared as well.
    r.records = midi.GetCollection().GetMainList();
    r.channels.assign(midi.GetChannelMap(), midi.GetChannelMap() + CTrackBase::kChannelStrings);
    return r;
  }
  // The compile on one thread is the reference. The lists are compared with == inside EXPECT_TRUE,
  // so that a failure prints the number of threads and not the records.
  void ExpectSameOnThreads(int firstBar, int mode) {
    SCOPED_TRACE(testing::Message() << "first bar " << firstBar << ", mode " << mode);
    const Result one = Compile(1, firstBar, mode);
    for (int threads : {3, 8}) {
      const Result many = Compile(threads, firstBar, mode);
      EXPECT_EQ(many.whole, one.whole);
      EXPECT_EQ(many.cutShort, one.cutShort);
      EXPECT_EQ(many.channels, one.channels);
      ASSERT_EQ(many.records.size(), one.records.size()) << threads;
      EXPECT_TRUE(many.records == one.records) << threads;
    }
  }
};

TEST_F(LongSongCompileTest, PiecesOnThreadsGiveTheRecordsOfOneThread) {
  MakeLongSong(700);
  // Repeats, one with endings, and tempo changes inside repeated bars and elsewhere.
  doc.GetBars()[120]->SetRepeatCount(2);
  doc.GetBars()[120]->SetReturnToBar(100);
  // Bar 400 is the first ending: after it the song returns to bar 300, and on the second pass bar
  // 401 plays in its place.
  doc.GetBars()[400]->SetEndings(1);
  doc.GetBars()[400]->SetRepeatCount(1);
  doc.GetBars()[400]->SetReturnToBar(300);
  doc.GetBars()[401]->SetEndings(2);
  doc.GetBars()[650]->SetTimeSignature(3, 4);
  doc.GetBars()[650]->SetLength(360);
  doc.RecomputeBarStarts();
  std::vector<CTempoChange> changes;
  // Bar 110 plays three times, bar 350 twice and bar 600 once. The shorter bar 650 comes after
  // them, so 480 ticks a bar still holds here.
  for (std::uint32_t tick : {480u * 110 + 60, 480u * 350, 480u * 600 + 240}) {
    CTempoChange change;
    change.SetDocument(&doc);
    change.SetTick(tick);
    change.SetFactor(1.5f);
    changes.push_back(change);
  }
  doc.SetTempoChanges(changes);
  std::vector<CMidiFileEvent> attached(2);
  attached[0].m_status = 0x90;
  attached[0].m_data1 = 60;
  attached[0].m_data2 = 100;
  attached[0].m_tick = 480;
  attached[0].m_duration = 240;
  attached[1].m_status = 0xB0;
  attached[1].m_data1 = 7;
  attached[1].m_tick = 960;
  doc.AttachMidiEvents(attached);
  for (int mode = 0; mode <= 3; ++mode) ExpectSameOnThreads(0, mode);
  // Bar 333 lies inside the section from 300 to 400, so the repeat goes back to a bar before the
  // one the song started from.
  ExpectSameOnThreads(333, 1);
}

TEST_F(LongSongCompileTest, ACompileCutShortOnThreadsEndsWhereOneThreadEnds) {
  MakeLongSong(200);
  // Played 65 times: about 1.2 million records, past the limit in a late piece.
  doc.GetBars()[199]->SetRepeatCount(64);
  doc.GetBars()[199]->SetReturnToBar(0);
  ExpectSameOnThreads(0, 1);
  EXPECT_TRUE(midi.WasCutShort());
  EXPECT_GE(midi.GetCollection().GetMainList().size(), CQVXMidi::kMaxCompiledRecords);
  // Far more: the limit falls in the first piece.
  doc.GetBars()[199]->SetRepeatCount(255);
  ExpectSameOnThreads(0, 1);
  // Bar visits run out first.
  for (const auto& b : doc.GetBars()) {
    b->SetRepeatCount(255);
    b->SetReturnToBar(0);
  }
  // Mode 2 writes clicks but no notes, so the list grows slowly enough for the limit on bars to be
  // reached before the one on records.
  ExpectSameOnThreads(0, 2);
  EXPECT_TRUE(midi.WasCutShort());
}
