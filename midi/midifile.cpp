/*
 * Reads, edits and writes standard MIDI files through a control with a cursor, and moves events
 * between files, the output and songs. Reading sets a track and an event, after which the getters
 * show that event; writing fills the pending fields and AddEvent appends them to the last track.
 * ReadMidiFile turns a file into events with absolute ticks in song units, PairNoteOffs gives the
 * notes their durations, and PlayMidiFileEvents hands the events to an output. WriteSongMidiFile
 * goes the other way, from a song's play records to a saved file.
 */
#include "midi/midifile.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <map>
#include <tuple>

#include "midi/midi_collection.h"
#include "midi/midi_event.h"
#include "midi/midi_output.h"
#include "model/document.h"
#include "model/track_base.h"

namespace {
constexpr BYTE kNoteOff = 0x80, kNoteOn = 0x90;
constexpr DWORD kMaxDelta = 0x0FFFFFFF;  // the largest variable-length quantity
// The largest tempo that fits the three bytes of a tempo meta event, in microseconds per quarter
// note.
constexpr std::int32_t kMaxTempo = 0xFFFFFF;
}  // namespace

void CMidifile::SetAction(short action) {
  if (action == kOpen) {
    SmfFile file;
    m_error = ReadSmfFile(m_fileName, file);
    // A failed read leaves an empty file behind, so the getters never walk half-read tracks.
    m_file = m_error == SmfError::None ? std::move(file) : SmfFile{0, kSongDivision, {}};
  } else if (action == kClose) {
    // m_error stays as it was, so the reason for a failed open outlives the close.
    m_file = SmfFile{0, kSongDivision, {}};
  } else {
    return;
  }
  m_track = 0;
  m_event = 0;
  m_trackStarted = false;
  m_carriedDelta = 0;
}

void CMidifile::SetDivision(short division) {
  if (division > 0) m_file.division = static_cast<WORD>(division);
}

short CMidifile::GetTrackCount() const {
  // Capped so that the count stays positive in a short.
  return static_cast<short>(std::min<std::size_t>(m_file.tracks.size(), 0x7FFF));
}

void CMidifile::SetTrack(short track) {
  // Tracks count from 1; 0 means none is selected, and an index out of range selects none. The
  // event is dropped too, as its index was checked against the former track.
  m_track = track >= 1 && track <= GetTrackCount() ? track : 0;
  m_event = 0;
}

std::int32_t CMidifile::GetEventCount() const {
  if (m_track == 0) return 0;
  return static_cast<std::int32_t>(m_file.tracks[m_track - 1].events.size());
}

void CMidifile::SetEventIndex(std::int32_t index) {
  m_event = index >= 1 && index <= GetEventCount() ? index : 0;
}

const SmfEvent* CMidifile::Current() const {
  // Both indices were checked when they were set and count from 1, hence the subtraction below.
  if (m_track == 0 || m_event == 0) return nullptr;
  return &m_file.tracks[m_track - 1].events[m_event - 1];
}

// This getter and the four below show the selected event, or the pending field when none is
// selected. AddEvent reads the pending fields directly, whatever is selected.
short CMidifile::GetStatus() const { return Current() ? Current()->status : m_status; }
short CMidifile::GetData1() const { return Current() ? Current()->data1 : m_data1; }
short CMidifile::GetData2() const { return Current() ? Current()->data2 : m_data2; }
std::int32_t CMidifile::GetDeltaTime() const {
  return Current() ? static_cast<std::int32_t>(Current()->delta) : m_delta;
}
std::int32_t CMidifile::GetTempo() const {
  return Current() ? static_cast<std::int32_t>(Current()->Tempo()) : m_tempo;
}

void CMidifile::StartTrack() {
  // The first call keeps a track that AddEvent made by itself, so events added before it, such as
  // the song's tempo, share the first track with what follows. Later calls append a new track.
  if (m_file.tracks.empty() || m_trackStarted) {
    m_file.tracks.emplace_back();
    // Time carried from silent records belongs to the former track and must not delay the new one.
    m_carriedDelta = 0;
  }
  m_trackStarted = true;
}

void CMidifile::AddEvent() {
  if (m_file.tracks.empty()) m_file.tracks.emplace_back();
  // The delta counts from the last event kept, so time of skipped records is added: a silent
  // record with delta 30 and then a note with delta 10 store the note with 40. Both parts are at
  // most kMaxDelta, so the sum cannot overflow a DWORD.
  const DWORD delta = std::min<DWORD>(
      kMaxDelta, m_carriedDelta + static_cast<DWORD>(std::clamp<std::int32_t>(m_delta, 0, kMaxDelta)));
  const BYTE status = static_cast<BYTE>(m_status);
  const BYTE data1 = static_cast<BYTE>(m_data1 & 0x7F), data2 = static_cast<BYTE>(m_data2 & 0x7F);
  SmfEvent e;
  if (m_status == SmfEvent::kMeta && m_data1 == SmfEvent::kTempoType && m_tempo > 0) {
    e = SmfEvent::MakeTempo(delta, static_cast<DWORD>(std::min(m_tempo, kMaxTempo)));
  } else if (m_status >= 0x80 && m_status < 0xF0) {
    e = SmfEvent::Channel(delta, status, data1, data2);
  } else {
    // A silent marker, a meta event without its bytes or a system message: only its time stays.
    m_carriedDelta = delta;
    return;
  }
  m_carriedDelta = 0;
  m_file.tracks.back().events.push_back(std::move(e));
}

bool CMidifile::SaveFile() {
  // Even an empty file is written with one track.
  if (m_file.tracks.empty()) m_file.tracks.emplace_back();
  m_file.format = m_file.tracks.size() > 1 ? 1 : 0;
  return WriteSmfFile(m_fileName, m_file);
}

void CMidifile::CloseFile() {
  m_file = SmfFile{0, kSongDivision, {}};
  m_track = 0;
  m_event = 0;
  m_trackStarted = false;
  m_carriedDelta = 0;
}

bool ReadMidiFile(const std::string& path, CMidifile& control, std::vector<CMidiFileEvent>& events) {
  control.SetFileName(path);
  control.SetAction(CMidifile::kOpen);
  // A division of zero or less gives no ticks per quarter note to rescale by, and zero would fail
  // in the division below.
  if (control.GetLastError() != SmfError::None || control.GetDivision() <= 0) {
    control.SetAction(CMidifile::kClose);
    return false;
  }
  // Collected apart, so that the caller's events stay untouched when the read fails.
  std::vector<CMidiFileEvent> read;
  read.reserve(1000);
  const std::int64_t division = control.GetDivision();
  // Zero until a tempo event is read, then kept from one track to the next.
  std::int32_t tempo = 0;
  const int tracks = std::min<int>(control.GetTrackCount(), kMaxMidiFileTracks);
  for (int t = 1; t <= tracks; ++t) {
    control.SetTrack(static_cast<short>(t));
    // The running tick stays in the file's own units and each event's tick is rescaled
    // once, so rounding never adds up along a track and tracks stay aligned.
    std::int64_t fileTick = 0;
    const std::int32_t count = control.GetEventCount();
    for (std::int32_t i = 1; i <= count; ++i) {
      control.SetEventIndex(i);
      fileTick += std::max<std::int32_t>(control.GetDeltaTime(), 0);
      // With a file division twice the song's, file ticks 3 and 6 become 1 and 3; rescaling the
      // two deltas of 3 singly would give 1 and 2. The product is formed in 64 bits and the result
      // capped to fit m_tick.
      const std::int64_t tick = std::min<std::int64_t>(fileTick * CMidifile::kSongDivision / division,
                                                       std::numeric_limits<std::int32_t>::max());
      CMidiFileEvent e;
      e.m_status = control.GetStatus();
      e.m_data1 = static_cast<std::uint8_t>(control.GetData1());
      if (e.m_status == CMidiFileEvent::kMetaStatus && e.m_data1 == CMidiFileEvent::kMetaTempo)
        tempo = control.GetTempo();
      e.m_data2 = static_cast<std::uint8_t>(control.GetData2());
      e.m_tempo = tempo;
      e.m_track = static_cast<std::uint8_t>(t);
      e.m_tick = static_cast<std::int32_t>(tick);
      read.push_back(e);
    }
  }
  control.SetAction(CMidifile::kClose);
  events = std::move(read);
  return true;
}

// Gives each sounding note-on the first unused note-off of its track, channel and note that stands
// after it, and removes that note-off. Within a track the events must be in time order, or a
// duration could be negative. A note-on without a partner keeps its duration, and a note-off
// without one stays in the list.
void PairNoteOffs(std::vector<CMidiFileEvent>& events) {
  auto isOn = [](const CMidiFileEvent& e) { return (e.m_status & 0xF0) == kNoteOn && e.m_status <= 0xFF; };
  // A note-on with velocity 0 counts as a note-off, as MIDI defines it.
  auto isOff = [&](const CMidiFileEvent& e) {
    return ((e.m_status & 0xF0) == kNoteOff && e.m_status <= 0xFF) || (isOn(e) && e.m_data2 == 0);
  };
  using Key = std::tuple<int, int, int>;  // track, channel, note
  auto keyOf = [](const CMidiFileEvent& e) { return Key{e.m_track, e.m_status & 0x0F, e.m_data1}; };
  // The note-offs of each key in array order; those before a note-on can never end it.
  std::map<Key, std::deque<std::size_t>> offs;
  for (std::size_t i = 0; i < events.size(); ++i)
    if (isOff(events[i])) offs[keyOf(events[i])].push_back(i);
  std::vector<bool> removed(events.size(), false);
  for (std::size_t i = 0; i < events.size(); ++i) {
    CMidiFileEvent& on = events[i];
    if (removed[i] || !isOn(on) || on.m_data2 == 0) continue;
    auto found = offs.find(keyOf(on));
    if (found == offs.end()) continue;
    auto& queue = found->second;
    while (!queue.empty() && queue.front() < i) queue.pop_front();
    if (queue.empty()) continue;
    // Overlapping equal notes end in the order they began: note-ons at ticks 0 and 10 with
    // note-offs at 20 and 30 both last 20.
    const std::size_t j = queue.front();
    queue.pop_front();
    on.m_duration = events[j].m_tick - on.m_tick;
    removed[j] = true;
  }
  // Closes the gaps in place; out never passes i, so no event is overwritten before it is copied.
  // Ticks are absolute and need no repair.
  std::size_t out = 0;
  for (std::size_t i = 0; i < events.size(); ++i)
    if (!removed[i]) events[out++] = events[i];
  events.resize(out);
}

MidiEvent ToPlayRecord(const CMidiFileEvent& event) {
  const DWORD tempo = static_cast<DWORD>(event.m_tempo);
  if (event.m_status == CMidiFileEvent::kMetaStatus && event.m_data1 == CMidiFileEvent::kMetaTempo)
    return MidiEvent::Tempo(event.m_tempo, event.m_tick);
  // Only channel messages go out: a meta event sent as a short message would be a system
  // reset, a system-exclusive record a stray byte. The rest keep their time, silent.
  if (event.m_status < 0x80 || event.m_status >= 0xF0) return MidiEvent::Make(0, 0, 0, event.m_tick, tempo);
  return MidiEvent::Make(static_cast<BYTE>(event.m_status), event.m_data1 & 0x7F, event.m_data2 & 0x7F,
                         event.m_tick, tempo);
}

void PlayMidiFileEvents(const std::vector<CMidiFileEvent>& events, CMidiOutput& output) {
  // Events may come track after track, since PlayList puts the records in order and works out
  // their deltas from the ticks.
  for (const CMidiFileEvent& e : events) output.AddEvent(ToPlayRecord(e));
  output.PlayList();
}

namespace {
// The tracks' channel set-up, written at the start before any note so that the first
// notes sound with their track's program.
class SetupRecords : public IShortMessageOut {
public:
  explicit SetupRecords(CMidifile& control) : m_control(control) {}
  void SendShortMessage(BYTE status, BYTE data1, BYTE data2) override {
    m_control.SetStatus(status);
    m_control.SetData1(data1);
    m_control.SetData2(data2);
    // Set each time, because the control still holds the delta of the last record added.
    m_control.SetDeltaTime(0);
    m_control.AddEvent();
  }

private:
  CMidifile& m_control;
};

// Adds the records in order, each with its delta from the previous one of the same file
// track (from tick 0); the caller has started the track.
void AddRecords(CMidifile& control, const std::vector<const MidiEvent*>& records) {
  std::int64_t last = 0;
  for (const MidiEvent* r : records) {
    // A tick before the previous one is moved up to it, so a delta is never negative.
    const std::int64_t tick = std::max<std::int64_t>(r->tick, last);
    control.SetStatus(r->Status());
    control.SetData1(r->Data1());
    control.SetData2(r->Data2());
    control.SetDeltaTime(static_cast<std::int32_t>(std::min<std::int64_t>(tick - last, kMaxDelta)));
    // AddEvent takes the tempo from this field, not from the data bytes.
    if (r->IsTempo()) control.SetTempo(static_cast<std::int32_t>(r->position));
    control.AddEvent();
    last = tick;
  }
}
}  // namespace

// Expects a control without tracks: the tempo event is added before StartTrack and must open the
// first track. The control is closed again at the end, whether or not the file was saved.
bool WriteSongMidiFile(CMidifile& control, const std::string& path, const CQVX20Doc& doc,
                       CQVXMidiCollection& context, MidiFileType type) {
  const double bpm = doc.GetTempo();
  // Microseconds per quarter note: 120 beats a minute give 60000000 / 120 = 500000, which also
  // stands in for a tempo that is not positive.
  const double tempo = bpm > 0 ? 60000000.0 / bpm : 500000.0;
  control.SetTempo(static_cast<std::int32_t>(std::min<double>(tempo, kMaxTempo)));
  control.SetStatus(SmfEvent::kMeta);
  control.SetData1(SmfEvent::kTempoType);
  control.SetDeltaTime(0);
  control.AddEvent();
  control.SetDivision(CMidifile::kSongDivision);
  // AddRecords needs the records in tick order. From here on the list must not change, as the
  // vectors below point into it.
  context.Sort(false);
  const MidiEventList& list = context.GetMainList();
  SetupRecords setup(control);
  if (type == MidiFileType::Type0) {
    control.StartTrack();
    for (const auto& track : doc.GetTracks()) track->SendChannelSetup(&setup);
    std::vector<const MidiEvent*> all;
    for (const MidiEvent& r : list) all.push_back(&r);
    AddRecords(control, all);
  } else {
    // Type 1: the first track holds the tempo map; then each song track gets the records
    // of the channels its strings play on; records of any other channel (attached MIDI)
    // follow in one more track.
    const auto& tracks = doc.GetTracks();
    // The song track that owns each of the 16 channels, or -1. The first track to use a channel
    // keeps it: if tracks 0 and 1 both play on channel 2, its records all go to track 0.
    int owner[16];
    std::fill(std::begin(owner), std::end(owner), -1);
    for (std::size_t t = 0; t < tracks.size(); ++t) {
      std::uint8_t channels[CTrackBase::kChannelStrings] = {};
      tracks[t]->GetStringChannels(channels);
      for (std::uint8_t c : channels)
        if (owner[c & 0x0F] < 0) owner[c & 0x0F] = static_cast<int>(t);
    }
    // With three song tracks there are five parts: 0 for tempo, 1 to 3 for the tracks and 4 for
    // channels without an owner.
    std::vector<std::vector<const MidiEvent*>> parts(tracks.size() + 2);
    // Records that are neither tempo nor channel messages are left out. No time is lost, since
    // AddRecords works out deltas from absolute ticks within each part.
    for (const MidiEvent& r : list) {
      if (r.IsTempo()) parts[0].push_back(&r);
      else if (r.Status() >= 0x80 && r.Status() < 0xF0) {
        const int o = owner[r.Status() & 0x0F];
        parts[o < 0 ? tracks.size() + 1 : static_cast<std::size_t>(o) + 1].push_back(&r);
      }
    }
    control.StartTrack();
    AddRecords(control, parts[0]);
    for (std::size_t t = 0; t < tracks.size(); ++t) {
      // Started even for a part without records, so a song track keeps its place in the file.
      control.StartTrack();
      // Goes before the records, at delta 0, so the program is set when the first note sounds.
      tracks[t]->SendChannelSetup(&setup);
      AddRecords(control, parts[t + 1]);
    }
    if (!parts.back().empty()) {
      control.StartTrack();
      AddRecords(control, parts.back());
    }
  }
  control.SetFileName(path);
  const bool saved = control.SaveFile();
  control.CloseFile();
  return saved;
}
