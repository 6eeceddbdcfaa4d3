/*
 * Tests the way of MIDI data from file to song and back: reading into flat events, pairing
 * note-offs, import into a document, compiling to a play list and export. Inputs are byte arrays,
 * generated SMF files or fixture files. Expected ticks are in song units of 120 to the quarter,
 * whatever the file's division. Imports from files call PairNoteOffs first, since the import takes
 * note lengths from the events. The round trips compile and sort the collection, then compare its
 * sounding notes with those read from the file, so differences in event order or in the form of
 * the note-offs do not matter.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <tuple>
#include <unistd.h>

#include "midi/midi_collection.h"
#include "midi/midifile.h"
#include "midi/qvx_midi.h"
#include "model/document.h"
#include "model/note.h"
#include "model/song_file.h"
#include "model/tab_track.h"
#include "platform/core/archive.h"
#include "platform/core/profile.h"
#include "tests/support/song_round_trip.h"

namespace {
namespace fs = std::filesystem;

class MidiFileTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The process id separates test programs running at the same time. Tests within one process
    // reuse the path, which TearDown empties by deleting it.
    dir = fs::temp_directory_path() / ("qvx-midifile-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    SetProfilePath((dir / "qvx.ini").string());
  }
  void TearDown() override {
    SetProfilePath("");
    fs::remove_all(dir);
  }
  // Returns the full path for the reader. The stream is a temporary and closes before the return,
  // so the file is complete by then; a second call with the same name replaces the content.
  std::string Write(const std::string& name, const std::vector<BYTE>& bytes) {
    const fs::path p = dir / name;
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                             static_cast<std::streamsize>(bytes.size()));
    return p.string();
  }
  fs::path dir;
};

// Builds an event in the order status, data, tempo, track, tick, duration. The status field is 16
// bits wide and signed, so 255 stays positive. Tracks count from 1, and a duration of 0 stands for
// a note not yet paired.
CMidiFileEvent Ev(int status, int d1, int d2, int tempo, int track, int tick, int duration = 0) {
  CMidiFileEvent e;
  e.m_status = static_cast<std::int16_t>(status);
  e.m_data1 = static_cast<std::uint8_t>(d1);
  e.m_data2 = static_cast<std::uint8_t>(d2);
  e.m_tempo = tempo;
  e.m_track = static_cast<std::uint8_t>(track);
  e.m_tick = tick;
  e.m_duration = duration;
  return e;
}

// Division 480, two tracks: a text event, a tempo of 600,000, then deltas of 480 and five of 5
// (with running status); the second track on channel 2 with a delta of 96.
const std::vector<BYTE> kTwoTracks480 = {
    'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 2, 0x01, 0xE0,
    'M', 'T', 'r', 'k', 0, 0, 0, 0x26,
    0x00, 0xFF, 0x01, 0x00,
    0x00, 0xFF, 0x51, 0x03, 0x09, 0x27, 0xC0,
    0x83, 0x60, 0x90, 0x3C, 0x64,
    0x05, 0x80, 0x3C, 0x40,
    0x05, 0x90, 0x3E, 0x50,
    0x05, 0x3E, 0x00,
    0x05, 0xC0, 0x05,
    0x05, 0xB0, 0x07, 0x64,
    0x05, 0xFF, 0x2F, 0x00,
    'M', 'T', 'r', 'k', 0, 0, 0, 0x0C,
    0x00, 0x91, 0x3C, 0x64,
    0x60, 0x81, 0x3C, 0x00,
    0x00, 0xFF, 0x2F, 0x00};

// Division 96, one note-on after a delta of 96.
const std::vector<BYTE> kOneTrack96 = {
    'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x00, 0x60,
    'M', 'T', 'r', 'k', 0, 0, 0, 0x08,
    0x60, 0x90, 0x3C, 0x64,
    0x00, 0xFF, 0x2F, 0x00};
}  // namespace

TEST_F(MidiFileTest, ReadingRescalesTicksCarriesTempoAcrossTracksAndKeepsMetaEvents) {
  CMidifile control;
  std::vector<CMidiFileEvent> events;
  ASSERT_TRUE(ReadMidiFile(Write("a.mid", kTwoTracks480), control, events));
  // The first delta, 0x83 0x60, is 3 * 128 + 96 = 480 file ticks, or 120 song ticks. The running
  // file tick then goes to 485, 490, 495, 500 and 505, which divided by 4 with the fraction
  // dropped gives 121, 122, 123, 125 and 126. The text event comes before the tempo and so carries
  // 0. End-of-track events are not listed.
  const std::vector<CMidiFileEvent> expected = {
      Ev(255, 0x01, 0, 0, 1, 0),           Ev(255, 0x51, 0, 600000, 1, 0),
      Ev(0x90, 60, 100, 600000, 1, 120),   Ev(0x80, 60, 64, 600000, 1, 121),
      Ev(0x90, 62, 80, 600000, 1, 122),    Ev(0x90, 62, 0, 600000, 1, 123),
      Ev(0xC0, 5, 0, 600000, 1, 125),      Ev(0xB0, 7, 100, 600000, 1, 126),
      Ev(0x91, 60, 100, 600000, 2, 0),     Ev(0x81, 60, 0, 600000, 2, 24)};
  EXPECT_EQ(events, expected);
  EXPECT_EQ(control.GetTrackCount(), 0);  // closed after reading

  ASSERT_TRUE(ReadMidiFile(Write("b.mid", kOneTrack96), control, events));
  // The vector still held the ten events of the first file, so a size of 1 shows that reading
  // replaces its content.
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].m_tick, 120);

  std::vector<CMidiFileEvent> paired = expected;
  PairNoteOffs(paired);
  // The matched note-offs are gone and their distance has become the duration: 121 - 120, 123 -
  // 122 for the note-on of velocity 0, and 24 - 0 on the second track.
  const std::vector<CMidiFileEvent> afterPairing = {
      expected[0], expected[1], Ev(0x90, 60, 100, 600000, 1, 120, 1), Ev(0x90, 62, 80, 600000, 1, 122, 1),
      expected[6], expected[7], Ev(0x91, 60, 100, 600000, 2, 0, 24)};
  EXPECT_EQ(paired, afterPairing);
}

TEST_F(MidiFileTest, DamagedOrMissingFileGivesAnErrorAndLeavesTheEvents) {
  std::vector<BYTE> truncated = kOneTrack96;
  // The header takes 14 bytes and the track's tag 4, so byte 21 is the low byte of the track
  // length. It goes from 8 to 64.
  truncated[21] = 0x40;  // the track claims more bytes than the file has
  std::vector<BYTE> zeroDivision = kOneTrack96;
  zeroDivision[13] = 0;
  // An event put in beforehand shows whether a failed read touches the caller's list.
  const std::vector<CMidiFileEvent> before = {Ev(0x90, 60, 100, 0, 1, 0)};
  const std::vector<std::string> paths = {Write("t.mid", truncated), Write("z.mid", zeroDivision),
                                          Write("n.mid", {'R', 'I', 'F', 'F'}), (dir / "none.mid").string()};
  for (const std::string& path : paths) {
    CMidifile control;
    std::vector<CMidiFileEvent> events = before;
    EXPECT_FALSE(ReadMidiFile(path, control, events)) << path;
    EXPECT_EQ(events, before) << path;
    EXPECT_EQ(control.GetTrackCount(), 0);
  }
}

TEST(PairNoteOffsTest, NoteOnsTakeTheFirstLaterNoteOffOfTheirTrackChannelAndNote) {
  // In the second case the note-off at 50 belongs to track 2, so the note from 0 lasts until 100
  // and the one from 10 lasts 40. In the last case each note-off is used once, in order: 20 - 5 =
  // 15 for the first note-on, 30 - 10 = 20 for the second. Events without a partner stay in the
  // list, and an unmatched note-on keeps duration 0.
  struct Case {
    const char* name;
    std::vector<CMidiFileEvent> in, out;
  } cases[] = {
      {"velocity-0 note-on ends it",
       {Ev(0x90, 60, 100, 0, 1, 0), Ev(0x90, 60, 0, 0, 1, 120)},
       {Ev(0x90, 60, 100, 0, 1, 0, 120)}},
      {"each track its own note-off",
       {Ev(0x90, 60, 100, 0, 1, 0), Ev(0x90, 60, 100, 0, 2, 10), Ev(0x80, 60, 0, 0, 2, 50),
        Ev(0x80, 60, 0, 0, 1, 100)},
       {Ev(0x90, 60, 100, 0, 1, 0, 100), Ev(0x90, 60, 100, 0, 2, 10, 40)}},
      {"missing note-off, other channel and other note do not end it",
       {Ev(0x90, 60, 100, 0, 1, 0), Ev(0x81, 60, 0, 0, 1, 50), Ev(0x91, 60, 0, 0, 1, 60),
        Ev(0x80, 61, 0, 0, 1, 70)},
       {Ev(0x90, 60, 100, 0, 1, 0), Ev(0x81, 60, 0, 0, 1, 50), Ev(0x91, 60, 0, 0, 1, 60),
        Ev(0x80, 61, 0, 0, 1, 70)}},
      {"repeated note-ons and a note-off before them",
       {Ev(0x80, 60, 0, 0, 1, 0), Ev(0x90, 60, 100, 0, 1, 5), Ev(0x90, 60, 90, 0, 1, 10),
        Ev(0x80, 60, 0, 0, 1, 20), Ev(0x80, 60, 0, 0, 1, 30), Ev(0xFF, 0x51, 0, 0, 1, 30)},
       {Ev(0x80, 60, 0, 0, 1, 0), Ev(0x90, 60, 100, 0, 1, 5, 15), Ev(0x90, 60, 90, 0, 1, 10, 20),
        Ev(0xFF, 0x51, 0, 0, 1, 30)}},
  };
  for (Case& c : cases) {
    // Pairing works in place, which is why the loop takes the cases by non-const reference.
    PairNoteOffs(c.in);
    EXPECT_EQ(c.in, c.out) << c.name;
  }
}

TEST_F(MidiFileTest, WrittenEventsReadBackAsOneTrackWithTheTempoFirst) {
  CMidifile control;
  control.SetTempo(500000);
  // Status 255 with data 81 (0x51) is the tempo event; its value comes from SetTempo, not from the
  // data bytes.
  control.SetStatus(255);
  control.SetData1(81);
  control.AddEvent();  // before the track is started: it belongs to it
  control.SetDivision(120);
  control.StartTrack();
  // The second and third entries are not written, but their deltas of 30 and 5 are added to the 10
  // of the note-off, which makes 45.
  const struct { short status, d1, d2; std::int32_t delta; } adds[] = {
      {0x90, 60, 100, 0}, {0, 0, 0, 30}, {0xFF, 0x2F, 0, 5}, {0x80, 60, 0, 10}};
  for (const auto& a : adds) {
    control.SetStatus(a.status);
    control.SetData1(a.d1);
    control.SetData2(a.d2);
    control.SetDeltaTime(a.delta);
    control.AddEvent();
  }
  const std::string path = (dir / "out.mid").string();
  control.SetFileName(path);
  ASSERT_TRUE(control.SaveFile());
  control.CloseFile();

  SmfFile file;
  // Read with the lower-level reader, which keeps the file's own deltas and division, where
  // ReadMidiFile would return rescaled absolute ticks.
  ASSERT_EQ(ReadSmfFile(path, file), SmfError::None);
  EXPECT_EQ(file.format, 0);
  EXPECT_EQ(file.division, 120);
  ASSERT_EQ(file.tracks.size(), 1u);
  const auto& ev = file.tracks[0].events;
  ASSERT_EQ(ev.size(), 3u);
  EXPECT_EQ(ev[0].Tempo(), 500000u);
  EXPECT_EQ(ev[1].status, 0x90);
  EXPECT_EQ(ev[2].status, 0x80);
  EXPECT_EQ(ev[2].delta, 45u);  // the left-out events keep their time

  // The parent directory does not exist, so the file cannot be created and SaveFile must report
  // it.
  control.SetFileName((dir / "no-such-dir" / "x.mid").string());
  EXPECT_FALSE(control.SaveFile());
}

TEST_F(MidiFileTest, SongExportWritesTempoSetupAndMainList) {
  CQVX20Doc doc;
  ASSERT_TRUE(doc.OnNewDocument());
  CQVXMidiCollection context;
  // The events go in out of time order, the note-off at 120 first, so the export has to put them
  // in order itself.
  context.AddEvent(MidiEvent::Make(0x80, 64, 0, 120), false);
  context.AddEvent(MidiEvent::Make(0x90, 64, 100, 0), false);
  context.AddEvent(MidiEvent::Tempo(400000, 60), false);
  // Microseconds per quarter from beats per minute, with the fraction dropped: 120 beats would
  // give 500,000.
  const std::int32_t songTempo = static_cast<std::int32_t>(60000000.0 / doc.GetTempo());

  CMidifile control;
  const std::string type0 = (dir / "song0.mid").string();
  ASSERT_TRUE(WriteSongMidiFile(control, type0, doc, context, MidiFileType::Type0));
  std::vector<CMidiFileEvent> events;
  ASSERT_TRUE(ReadMidiFile(type0, control, events));
  // The checks below index from both ends, and with fewer than four events n - 2 could run into
  // the start or wrap around.
  ASSERT_GE(events.size(), 4u);
  EXPECT_EQ(events.front(), Ev(255, 0x51, 0, songTempo, 1, 0));
  const std::size_t n = events.size();
  EXPECT_EQ(events[n - 2], Ev(255, 0x51, 0, 400000, 1, 60));
  EXPECT_EQ(events[n - 1], Ev(0x80, 64, 0, 400000, 1, 120));
  // The tracks' channel set-up, then the note-on, all at the start: the first note
  // sounds with its track's program.
  int noteOns = 0;
  bool programSeen = false;
  // Leaves out the opening tempo at index 0 and the last two events, checked above. What lies
  // between must be at tick 0.
  for (std::size_t i = 1; i + 2 < n; ++i) {
    EXPECT_EQ(events[i].m_tick, 0);
    if ((events[i].m_status & 0xF0) == 0xC0) programSeen = true;
    if (events[i] == Ev(0x90, 64, 100, songTempo, 1, 0)) {
      ++noteOns;
      EXPECT_TRUE(programSeen) << "the note comes before its program change";
    }
  }
  EXPECT_EQ(noteOns, 1);

}

TEST_F(MidiFileTest, TicksAreRescaledFromTheFilesRunningTickSoTracksNeverDrift) {
  // Song ticks are the summed file ticks * 120 / division with the fraction dropped: 1000 ticks at
  // 384 give 312.5 and so 312, and 2 ticks at division 1 give 240.
  struct Case {
    WORD division;
    DWORD delta;
    int count;
    std::int32_t lastTick;
  } cases[] = {
      {480, 5, 5, 6},        // 25 file ticks are 6.25 song ticks
      {480, 5, 1000, 1250},  // per-event rounding would end 250 ticks early
      {96, 96, 3, 360},
      {384, 1, 1000, 312},
      {1, 1, 2, 240},
  };
  for (const Case& c : cases) {
    SmfFile file{1, c.division, {}};
    for (int t = 0; t < 2; ++t) {
      SmfTrack& track = file.tracks.emplace_back();
      // The second track reaches the same time in one step: both must end on one tick.
      if (t == 0)
        for (int i = 0; i < c.count; ++i) track.events.push_back(SmfEvent::Channel(c.delta, 0x90, 60, 1));
      else
        track.events.push_back(SmfEvent::Channel(c.delta * static_cast<DWORD>(c.count), 0x91, 60, 1));
    }
    CMidifile control;
    std::vector<CMidiFileEvent> events;
    ASSERT_TRUE(ReadMidiFile(Write("d.mid", WriteSmf(file)), control, events)) << c.division;
    // The first track has count events and the second has one.
    ASSERT_EQ(events.size(), static_cast<std::size_t>(c.count) + 1);
    // Events come track by track, not merged by time, so index count - 1 is the last event of the
    // first track and the back is the second track's single event.
    EXPECT_EQ(events[static_cast<std::size_t>(c.count) - 1].m_tick, c.lastTick) << c.division << "/" << c.count;
    EXPECT_EQ(events.back().m_tick, c.lastTick) << c.division << "/" << c.count;
  }
}

TEST(MidiFilePlayTest, ReadEventsBecomeListRecordsWithTheirTempoAsPositionWord) {
  // Track and duration have no place in the play record; the tempo in force takes the position
  // word.
  EXPECT_EQ(ToPlayRecord(Ev(0x93, 64, 90, 500000, 2, 960, 120)), MidiEvent::Make(0x93, 64, 90, 960, 500000));
  const MidiEvent tempo = ToPlayRecord(Ev(255, 0x51, 0, 600000, 1, 0));
  EXPECT_TRUE(tempo.IsTempo());
  EXPECT_EQ(tempo.position, 600000u);
  // Meta events other than the tempo, system-exclusive and system records keep their time
  // but send nothing: 0xFF on the wire would reset the device.
  for (int status : {0xFF, 0xF0, 0xF7, 0xFE, 0x40})
    EXPECT_TRUE(ToPlayRecord(Ev(status, 0x2F, 0, 500000, 1, 480)).IsSilent()) << status;
  EXPECT_EQ(ToPlayRecord(Ev(0xFF, 0x2F, 0, 500000, 1, 480)).tick, 480);
}

namespace {
// A note as it sounds: start, channel, key, velocity, length.
using Sounding = std::tuple<std::int32_t, int, int, int, std::int32_t>;

// Takes a copy because pairing removes events and sets durations. The sort goes by start, then
// channel, key, velocity and length, so two lists compare equal whatever order their simultaneous
// notes came in.
std::vector<Sounding> SoundingNotes(std::vector<CMidiFileEvent> events) {
  PairNoteOffs(events);
  std::vector<Sounding> out;
  for (const CMidiFileEvent& e : events)
    if ((e.m_status & 0xF0) == 0x90 && e.m_data2 > 0)
      out.emplace_back(e.m_tick, e.m_status & 0x0F, e.m_data1, e.m_data2, e.m_duration);
  std::sort(out.begin(), out.end());
  return out;
}

std::vector<CMidiFileEvent> ListAsFileEvents(const MidiEventList& list) {
  std::vector<CMidiFileEvent> out;
  // Everything gets track 1, so the pairing that follows tells notes apart by channel and key
  // alone.
  for (const MidiEvent& r : list)
    if (!r.IsSilent() && !r.IsTempo()) out.push_back(Ev(r.Status(), r.Data1(), r.Data2(), 0, 1, r.tick));
  return out;
}
}  // namespace

TEST_F(MidiFileTest, ThreeTrackSongExportReadsBackWithItsNotesChannelsProgramsAndTempo) {
  CQVX20Doc doc;
  ASSERT_TRUE(doc.OnNewDocument());
  while (doc.GetBarCount() < 2) doc.AppendMeasure(-1);
  while (doc.GetTrackCount() < 3) doc.OnTrackAdd();
  doc.SetTempo(90.0f);
  auto* third = dynamic_cast<CTabTrack*>(doc.GetTrack(2));
  third->SetFirstChannel(6);
  third->SetSingleChannel(1);
  const int programs[3] = {27, 40, 73};
  for (int t = 0; t < 3; ++t) {
    auto* track = dynamic_cast<CTabTrack*>(doc.GetTrack(t));
    track->SetProgram(static_cast<std::uint8_t>(programs[t]));
    // Four events 240 ticks apart fill 960 ticks. Notes last 200, 210 or 220 ticks depending on
    // the track, so they end before the next event, and a note that landed on the wrong track
    // would show by its length.
    for (int i = 0; i < 4; ++i) {
      auto e = std::make_unique<CEvent2>();
      e->SetStartTick(static_cast<std::uint32_t>(i * 240));
      e->SetDuration(240);
      // Two strings per event: 0 and 2 on the first track, 1 and 3 on the second, 2 and 4 on the
      // third.
      for (int string : {t, t + 2}) {
        CNote2 n(string);
        n.SetMidiNoteRaw(track->GetTrackTuning().GetStringNote(string) + i + t);
        n.SetDuration(200 + 10 * t);
        n.SetVelocity(60 + 10 * i);
        e->AddNote(n);
      }
      track->InsertEvent(0, std::move(e));
    }
  }
  // The events went straight into the tracks, so the bars' index of events is rebuilt before the
  // song is compiled.
  doc.RebuildBarEventIndex(-1);
  CQVXMidi midi;
  midi.SetDocument(&doc);
  midi.CompileSong(0, static_cast<int>(CompileMode::NotesOnly), false, nullptr);
  // Pairing looks for a later note-off, so the list must be in time order before it is turned into
  // notes.
  midi.GetCollection().Sort(false);
  const std::vector<Sounding> expected = SoundingNotes(ListAsFileEvents(midi.GetCollection().GetMainList()));
  // Three tracks of four events with two notes each. The fixed count also keeps two empty lists
  // from passing as equal.
  ASSERT_EQ(expected.size(), 24u);

  for (MidiFileType type : {MidiFileType::Type0, MidiFileType::Type1}) {
    const std::string path = (dir / "three.mid").string();
    CMidifile control;
    ASSERT_TRUE(WriteSongMidiFile(control, path, doc, midi.GetCollection(), type));
    SmfFile file;
    ASSERT_EQ(ReadSmfFile(path, file), SmfError::None);
    // Type 1: the tempo map, then one track per song track.
    EXPECT_EQ(file.tracks.size(), type == MidiFileType::Type0 ? 1u : 4u);
    std::vector<CMidiFileEvent> events;
    ASSERT_TRUE(ReadMidiFile(path, control, events));
    EXPECT_EQ(SoundingNotes(events), expected) << static_cast<int>(type);
    // 60,000,000 / 90 is 666,666.67, with the fraction dropped.
    EXPECT_EQ(events.front().m_tempo, 666666);
    // Every channel a note sounds on got its track's program before its first note.
    for (const Sounding& n : expected) {
      const int channel = std::get<1>(n);
      // The third track was set to the single channel 6. Lower channels belong to the first track
      // and higher ones to the second.
      const int track = channel < 6 ? 0 : channel == 6 ? 2 : 1;
      const auto program = std::find_if(events.begin(), events.end(), [&](const CMidiFileEvent& e) {
        return e.m_status == 0xC0 + channel;
      });
      ASSERT_NE(program, events.end()) << channel;
      EXPECT_EQ(program->m_data1, programs[track]) << channel;
      EXPECT_EQ(program->m_tick, 0);
      // File tracks count from 1 and the first is the tempo map, so song track 0 is file track 2
      // and song track 2 is file track 4.
      if (type == MidiFileType::Type1) EXPECT_EQ(program->m_track, track + 2);
    }
  }
}

namespace {
std::string Fixture(const char* name) { return (fs::path(QVX_TEST_DATA_DIR) / "data" / name).string(); }

// Tempo records of a list and tempo events of a file: tick and microseconds per quarter.
std::vector<std::pair<std::int32_t, std::int32_t>> Tempos(const std::vector<CMidiFileEvent>& events) {
  std::vector<std::pair<std::int32_t, std::int32_t>> out;
  // The tempo at tick 0 is left out because the song holds it as its own tempo, which the import
  // test compares separately.
  for (const CMidiFileEvent& e : events)
    if (e.m_status == 255 && e.m_data1 == 0x51 && e.m_tick > 0) out.emplace_back(e.m_tick, e.m_tempo);
  return out;
}

void ExpectNear(const std::vector<std::pair<std::int32_t, std::int32_t>>& a,
                const std::vector<std::pair<std::int32_t, std::int32_t>>& b, const char* what) {
  // A fatal check needs a function returning void and leaves this helper alone, not the test. It
  // must come first, since the loop indexes b by the size of a.
  ASSERT_EQ(a.size(), b.size()) << what;
  for (std::size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].first, b[i].first) << what;
    EXPECT_NEAR(a[i].second, b[i].second, 1) << what;  // the song keeps tempos as factors
  }
}
}  // namespace

TEST_F(MidiFileTest, ImportedSongsPlayTheFilesNotesAndExportThemAgain) {
  const struct {
    const char* file;
    int tracks;
    std::int32_t songTempo;
    std::size_t notes;
  } cases[] = {{"format0_running_status.mid", 1, 600000, 7}, {"format1_tempo_map.mid", 2, 500000, 33}};
  for (const auto& c : cases) {
    CMidifile control;
    std::vector<CMidiFileEvent> events;
    ASSERT_TRUE(ReadMidiFile(Fixture(c.file), control, events)) << c.file;
    PairNoteOffs(events);
    const std::vector<Sounding> expected = SoundingNotes(events);
    ASSERT_EQ(expected.size(), c.notes) << c.file;

    CQVX20Doc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    // The import gets the paired events, whose durations were filled in above.
    doc.ImportMidiEvents(events);
    EXPECT_EQ(doc.GetTrackCount(), c.tracks) << c.file;
    CQVXMidi midi;
    midi.SetDocument(&doc);
    midi.CompileSong(0, static_cast<int>(CompileMode::NotesOnly), false, nullptr);
    midi.GetCollection().Sort(false);
    EXPECT_EQ(SoundingNotes(ListAsFileEvents(midi.GetCollection().GetMainList())), expected) << c.file;
    EXPECT_NEAR(midi.GetCollection().m_tempo, c.songTempo, 1) << c.file;
    std::vector<std::pair<std::int32_t, std::int32_t>> compiled;
    // Tempo records are taken here without a filter on the tick, so a compiled record at tick 0
    // would make the sizes differ.
    for (const MidiEvent& r : midi.GetCollection().GetMainList())
      if (r.IsTempo()) compiled.emplace_back(r.tick, static_cast<std::int32_t>(r.position));
    ExpectNear(compiled, Tempos(events), c.file);

    // Exported again, the file reads back with the same notes and tempos.
    const std::string out = (dir / "again.mid").string();
    ASSERT_TRUE(WriteSongMidiFile(control, out, doc, midi.GetCollection(), MidiFileType::Type1));
    std::vector<CMidiFileEvent> again;
    ASSERT_TRUE(ReadMidiFile(out, control, again));
    EXPECT_EQ(SoundingNotes(again), expected) << c.file;
    ExpectNear(Tempos(again), Tempos(events), c.file);
  }
}

namespace {
// One track of a two-track piano file: a program change when program >= 0, then two
// quarter notes on channel.
SmfTrack PianoTrack(int channel, int program, BYTE note) {
  SmfTrack t;
  // The channel goes into the low four bits of the status: channel 2 gives 0x92 for notes and 0xC2
  // for the program.
  const BYTE on = static_cast<BYTE>(0x90 | channel);
  if (program >= 0) t.events.push_back(SmfEvent::Channel(0, static_cast<BYTE>(0xC0 | channel), static_cast<BYTE>(program)));
  for (int i = 0; i < 2; ++i) {
    t.events.push_back(SmfEvent::Channel(0, on, static_cast<BYTE>(note + i), 80));
    // A note-on of velocity 0 ends the note 120 ticks later. The next note follows with delta 0,
    // one key higher.
    t.events.push_back(SmfEvent::Channel(120, on, static_cast<BYTE>(note + i), 0));
  }
  return t;
}
}  // namespace

// Each imported track plays on its own channel with its own program: the one its file track
// names, else the one its channel is given elsewhere in the file, else program 0; and so it
// is exported again.
TEST_F(MidiFileTest, ImportedTracksKeepTheirChannelsAndProgramsThroughExport) {
  // In the shared case both tracks use channel 0 and the first sets program 40, so the second gets
  // 40 too. With no program change on its channel a track gets 0.
  const struct {
    const char* name;
    int channel[2];
    int program[2];      // in the file; -1 none
    int expected[2];     // of the imported tracks
  } cases[] = {
      {"second names none", {0, 1}, {0, -1}, {0, 0}},
      {"neither names one", {0, 1}, {-1, -1}, {0, 0}},
      {"shared channel", {0, 0}, {40, -1}, {40, 40}},
      {"both named", {2, 5}, {0, 33}, {0, 33}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SmfFile file;
    file.format = 1;
    // Keys 72 and 73 against 48 and 49: even on a shared channel, the note-offs of one track
    // cannot end notes of the other.
    file.tracks = {PianoTrack(c.channel[0], c.program[0], 72), PianoTrack(c.channel[1], c.program[1], 48)};
    const std::string path = (dir / "piano.mid").string();
    ASSERT_TRUE(WriteSmfFile(path, file));
    CMidifile control;
    std::vector<CMidiFileEvent> events;
    ASSERT_TRUE(ReadMidiFile(path, control, events));
    PairNoteOffs(events);

    CQVX20Doc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    doc.ImportMidiEvents(events);
    ASSERT_EQ(doc.GetTrackCount(), 2);
    for (int t = 0; t < 2; ++t) {
      auto* track = dynamic_cast<CTabTrack*>(doc.GetTrack(t));
      EXPECT_EQ(track->GetFirstChannel(), c.channel[t]) << t;
      EXPECT_EQ(track->GetSingleChannel(), 1) << t;
      EXPECT_EQ(track->GetProgram(), c.expected[t]) << t;
    }

    CQVXMidi midi;
    midi.SetDocument(&doc);
    midi.CompileSong(0, static_cast<int>(CompileMode::NotesOnly), false, nullptr);
    midi.GetCollection().Sort(false);
    for (MidiFileType type : {MidiFileType::Type0, MidiFileType::Type1}) {
      const std::string out = (dir / "again.mid").string();
      ASSERT_TRUE(WriteSongMidiFile(control, out, doc, midi.GetCollection(), type));
      std::vector<CMidiFileEvent> again;
      ASSERT_TRUE(ReadMidiFile(out, control, again));
      // Every program change on a track's channel gives it the track's program.
      for (int t = 0; t < 2; ++t) {
        // Without the count, a file with no program change on this channel would pass unnoticed.
        // Events are picked by channel because a type 0 file has one track for the whole song.
        int changes = 0;
        for (const CMidiFileEvent& e : again)
          if (e.m_status == 0xC0 + c.channel[t]) {
            ++changes;
            EXPECT_EQ(e.m_data1, c.expected[t]) << "track " << t << " type " << static_cast<int>(type);
          }
        EXPECT_GT(changes, 0) << t;
      }
    }
  }
}

TEST_F(MidiFileTest, ImportOfNotesFarApartFillsEveryBarBetween) {
  // Six tracks, each a note at the start and one near the last bar the import makes.
  std::vector<CMidiFileEvent> events;
  for (int t = 0; t < 6; ++t)
    for (std::int32_t tick : {0, 1919000}) {
      CMidiFileEvent e;
      e.m_status = static_cast<std::int16_t>(0x90 + t);
      e.m_data1 = static_cast<std::uint8_t>(52 + t);
      e.m_data2 = 100;
      // Each note pair has its own track and channel, with tracks counted from 1 as the reader
      // does.
      e.m_track = static_cast<std::uint8_t>(t + 1);
      e.m_tick = tick;
      e.m_duration = 120;
      events.push_back(e);
    }
  CQVX20Doc doc;
  ASSERT_TRUE(doc.OnNewDocument());
  doc.ImportMidiEvents(events);
  ASSERT_EQ(doc.GetTrackCount(), 6);
  // In bars of 480 ticks, 1,919,000 / 480 is 3997.9, so the late note starts in the 3998th bar.
  EXPECT_EQ(doc.GetBarCount(), 3998);
  for (int t = 0; t < 6; ++t) {
    const CEventList& voice = *dynamic_cast<CTabTrack*>(doc.GetTrack(t))->GetVoice(0);
    std::vector<std::uint32_t> notes;
    for (const auto& e : voice)
      if (!e->IsRest()) notes.push_back(e->GetStartTick());
    EXPECT_EQ(notes, (std::vector<std::uint32_t>{0, 1919000})) << t;
    // Every bar has its events, and the index finds each bar's first.
    for (int b = 0; b < doc.GetBarCount(); b += 997) {
      const CBarInfo2& bar = *doc.GetBars()[static_cast<std::size_t>(b)];
      const int first = bar.FindFirstEvent(t, 0);
      // A negative index means that nothing was found; it must stop here, because the cast below
      // would turn it into a huge subscript.
      ASSERT_GE(first, 0) << b;
      EXPECT_EQ(voice[static_cast<std::size_t>(first)]->GetStartTick(), bar.GetStartTick()) << b;
      EXPECT_GT(bar.CountEvents(t, 0), 0) << b;
    }
  }
}

TEST_F(MidiFileTest, AnImportedSongSavedAndReadAgainSavesTheSameBytes) {
  // A file whose tempo (10176 microseconds a quarter) is far above what a song keeps.
  CMidifile control;
  std::vector<CMidiFileEvent> events;
  ASSERT_TRUE(ReadMidiFile(Fixture("import_round_trip.mid"), control, events));
  PairNoteOffs(events);
  CQVX20Doc doc;
  ASSERT_TRUE(doc.OnNewDocument());
  doc.ImportMidiEvents(events);
  // Laid out, as its song window does.
  doc.EnsureLayout();
  doc.LayoutStavesAndPages(1, 1);
  ExpectSavedSongReadsBackAsSaved(doc);
  // 60,000,000 / 10,176 is about 5,896 beats a minute, which the import cuts to the song's upper
  // limit.
  EXPECT_FLOAT_EQ(doc.GetTempo(), kMaxTempo);
}
