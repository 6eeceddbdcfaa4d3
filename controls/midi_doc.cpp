/*
 * Turns a parsed MIDI file into tracks of notes and tempo events on a 120-tick grid, lays bars of
 * 480 ticks over them, and queues or draws the result. Loading clears the document, rescales the
 * times, pairs note starts with their ends and builds the bars last, because their number depends
 * on the notes. For playback the tracks, bars and count-in append records to a CMidiOutput in
 * whatever order they are called, so the output has to sort them by tick before playing.
 * CompareTaps stands apart and works on recorded clock times alone.
 */
#include "controls/midi_doc.h"

#include <algorithm>
#include <array>
#include <limits>

#include "controls/midi_output.h"
#include "platform/core/msgbox.h"
#include "platform/gdi/dc.h"

namespace qvxtools {

namespace {
constexpr BYTE kNoteOff = 0x80;
constexpr BYTE kNoteOn = 0x90;
constexpr int kStaffSpacing = 150;
constexpr char kNoteHead[] = "\xAF";
// The music font centres its note heads on the baseline; the positions put the baseline
// this far below the head's centre.
constexpr int kNoteHeadRise = 140;
// Diatonic step of each pitch class; a sharp shares its natural's place.
constexpr std::array<int, 12> kDiatonicStep = {0, 0, 1, 1, 2, 3, 3, 4, 4, 5, 5, 6};

// A note-on with velocity 0 counts as a note-off, the usual MIDI shorthand.
bool IsNoteEnd(const SmfEvent& e) {
  return (e.status & 0xF0) == kNoteOff || ((e.status & 0xF0) == kNoteOn && e.data2 == 0);
}

void Add(CMidiOutput& out, BYTE status, BYTE data1, BYTE data2, std::int32_t tick, DWORD info) {
  out.AddEvent(MidiEvent::Make(status, data1, data2, tick, info));
}
}  // namespace

// The info word 0 keeps clicks from being reported to the owner as positions. A bar starting at
// 480 with offset 480 clicks at 960, 1080, 1200 and 1320.
void CMidiBar::QueueClicks(CMidiOutput& output, std::int32_t offset) const {
  for (int i = 0; i < 4; ++i) {
    const std::int32_t tick = offset + m_start + CMidiDoc::kTicksPerQuarter * i;
    Add(output, kClickStatus, kClickNote, i == 0 ? 127 : 100, tick, 0);
    Add(output, kClickStatus, kClickNote, 0, tick + kClickLength, 0);
  }
}

std::int32_t CMidiTrack::GetEndTick() const {
  return m_notes.empty() ? 0 : m_notes.back().m_tick + m_notes.back().m_duration;
}

// Muting sets the velocity to 0 but keeps the records and their info words, so the owner still
// gets the position messages of a silent track.
void CMidiTrack::QueueTo(CMidiOutput& output, std::int32_t offset, bool mute) const {
  for (const CMidiFileEvent& n : m_notes) {
    const BYTE status = static_cast<BYTE>(n.m_status);
    Add(output, status, n.m_data1, mute ? 0 : n.m_data2, n.m_tick + offset, kNoteStartInfo);
    Add(output, status, n.m_data1, 0, n.m_tick + offset + n.m_duration, kNoteEndInfo);
  }
  // Tempo changes come one bar later with the notes; the file's first tempo also sets
  // the count-in's.
  for (const CMidiFileEvent& e : m_others) {
    if (e.m_tick == 0) output.AddEvent(MidiEvent::Tempo(e.m_tempo, 0));
    output.AddEvent(MidiEvent::Tempo(e.m_tempo, e.m_tick + offset));
  }
}

// A twentieth of the width is margin and nine tenths are spread over the ticks. In a bar 3200 wide
// and 480 long that is 160 plus 6 units per tick, so a note 120 ticks in lands at barX + 880.
int NoteHeadX(int barX, const CMidiBar& bar, std::int32_t tick) {
  return barX + bar.m_width / 20 +
         static_cast<int>((tick - bar.GetStart()) * (bar.m_width * 0.9 / bar.m_length));
}

// One diatonic step is 75 units, half the staff spacing, and larger y is higher. Note 64 gives
// step 2 + 7 * 5 = 37, so 2775 - 3515 = rowY - 740; with kNoteHeadRise added it sits at -600, the
// bottom line.
int NoteHeadY(int note, int rowY) {
  return (kDiatonicStep[static_cast<std::size_t>(note % 12)] + 7 * (note / 12)) * 75 + rowY - 3515;
}

void CMidiTrack::DrawBar(CDC& dc, const CMidiBar& bar, CPoint origin) const {
  const int x = origin.x, y = origin.y;
  dc.SetTextAlign(TA_LEFT | TA_BASELINE);
  for (int line = 0; line < 5; ++line) {
    dc.MoveTo(x, y - kStaffSpacing * line);
    dc.LineTo(x + bar.m_width, y - kStaffSpacing * line);
  }
  dc.MoveTo(x + bar.m_width, y - 4 * kStaffSpacing);
  dc.LineTo(x + bar.m_width, y);
  // The binary search needs the notes in tick order, which loading provides by adding them as the
  // track runs. The range is half open, so a note at tick 480 belongs to the second bar only.
  auto note = std::lower_bound(m_notes.begin(), m_notes.end(), bar.GetStart(),
                               [](const CMidiFileEvent& n, std::int32_t t) { return n.m_tick < t; });
  for (; note != m_notes.end() && note->m_tick < bar.GetEnd(); ++note)
    dc.TextOut(NoteHeadX(x, bar, note->m_tick), NoteHeadY(note->m_data1, y) + kNoteHeadRise, kNoteHead);
}

// Each tap is matched on its own, so several taps may share a note. The comparison is strict, so a
// tie keeps the earlier index: with notes at 1000 and 1500, a tap at 1250 gives note 0 and +250.
std::vector<TapTiming> CompareTaps(const std::vector<DWORD>& noteTimes, const std::vector<DWORD>& tapTimes) {
  std::vector<TapTiming> result;
  for (DWORD tap : tapTimes) {
    TapTiming t;
    for (std::size_t i = 0; i < noteTimes.size(); ++i) {
      const long offset = static_cast<long>(tap) - static_cast<long>(noteTimes[i]);
      if (t.note < 0 || std::labs(offset) < std::labs(t.offsetMs)) {
        t.note = static_cast<int>(i);
        t.offsetMs = offset;
      }
    }
    result.push_back(t);
  }
  return result;
}

CMidiDoc::~CMidiDoc() = default;

// Leaves no bars at all; both ways of loading follow it with BuildBars, which restores the minimum
// of one.
void CMidiDoc::DeleteContents() {
  m_tracks.clear();
  m_bars.clear();
}

bool CMidiDoc::LoadMidiFile(const std::string& path) {
  SmfFile file;
  if (ReadSmfFile(path, file) != SmfError::None) {
    // The empty document is complete before the message box opens.
    DeleteContents();
    BuildBars();
    AfxMessageBox(CString::Formatted("The file %s could not be read as a MIDI file.", path.c_str()),
                  MB_ICONEXCLAMATION);
    return false;
  }
  LoadMidiFile(file);
  return true;
}

void CMidiDoc::LoadMidiFile(const SmfFile& file) {
  DeleteContents();
  // The reader refuses a division of 0 and one in SMPTE frames.
  const std::int64_t division = file.division > 0 && file.division < 0x8000 ? file.division : kTicksPerQuarter;
  for (std::size_t t = 0; t < file.tracks.size(); ++t) {
    const std::vector<SmfEvent>& events = file.tracks[t].events;
    // Absolute ticks, each rescaled once from the file's own units so that rounding does not
    // add up along the track.
    std::vector<std::int32_t> ticks(events.size());
    // Rounding the running total matters: at division 96 four deltas of 1 give 4 * 120 / 96 = 5,
    // while rounding each delta first would give 4. The sum is 64 bits wide because the product
    // can exceed 32.
    std::int64_t fileTick = 0;
    for (std::size_t i = 0; i < events.size(); ++i) {
      fileTick += events[i].delta;
      ticks[i] = static_cast<std::int32_t>(
          std::min<std::int64_t>(fileTick * kTicksPerQuarter / division, std::numeric_limits<std::int32_t>::max()));
    }
    // The ends of each channel and note, in order; a note ends at the first one after it.
    std::vector<std::vector<std::size_t>> ends(16 * 128);
    for (std::size_t i = 0; i < events.size(); ++i)
      if (IsNoteEnd(events[i])) ends[(events[i].status & 0x0F) * 128 + events[i].data1].push_back(i);
    // One cursor per channel and note into its list of ends. Events are visited in order, so
    // cursors only move forward and no end is searched twice.
    std::vector<std::size_t> nextEnd(ends.size(), 0);

    auto track = std::make_unique<CMidiTrack>();
    for (std::size_t i = 0; i < events.size(); ++i) {
      const SmfEvent& e = events[i];
      // Ticks never decrease along a track, so everything after this event is out of range too.
      if (ticks[i] >= kMaxTick) break;
      if (e.IsMeta(SmfEvent::kTempoType)) {
        CMidiFileEvent tempo;
        tempo.m_status = CMidiFileEvent::kMetaStatus;
        tempo.m_data1 = CMidiFileEvent::kMetaTempo;
        tempo.m_tempo = static_cast<std::int32_t>(e.Tempo());
        tempo.m_tick = ticks[i];
        tempo.m_track = static_cast<std::uint8_t>(std::min<std::size_t>(t + 1, 255));
        track->AddOtherEvent(tempo);
      } else if ((e.status & 0xF0) == kNoteOn && e.data2 != 0) {
        CMidiFileEvent note;
        note.m_status = e.status;
        note.m_data1 = e.data1;
        note.m_data2 = e.data2;
        note.m_tick = ticks[i];
        note.m_track = static_cast<std::uint8_t>(std::min<std::size_t>(t + 1, 255));
        const std::size_t key = (e.status & 0x0F) * 128 + e.data1;
        // The cursor stays on the end it finds, so overlapping starts of one note share it: starts
        // at 0 and 60 with an end at 120 last 120 and 60 ticks.
        std::size_t& k = nextEnd[key];
        while (k < ends[key].size() && ends[key][k] < i) ++k;
        // Without an end the note has no length; a note never runs past the last bar.
        if (k < ends[key].size()) note.m_duration = std::min(ticks[ends[key][k]], kMaxTick) - ticks[i];
        track->AddNote(note);
      }
    }
    track->SetDocument(this);
    m_tracks.push_back(std::move(track));
  }
  BuildBars();
}

// Appends to the grid already there, and the loop body runs at least once, so calling it again
// adds a bar even when none is needed. From an empty grid, an end at 960 gives two bars and 961
// gives three.
void CMidiDoc::BuildBars() {
  std::int32_t end = 0;
  for (const auto& t : m_tracks) end = std::max(end, t->GetEndTick());
  std::int32_t next = m_bars.empty() ? 0 : m_bars.back()->GetEnd();
  do {
    auto bar = std::make_unique<CMidiBar>();
    bar->SetStart(next);
    m_bars.push_back(std::move(bar));
    next += CMidiBar::kLength;
  } while (m_bars.back()->GetEnd() < end);
}

// Each bar of count-in takes 480 ticks from tick 0, the same as a CMidiBar.
void CMidiDoc::QueueCountIn(CMidiOutput& output, int bars) const {
  for (int k = 0; k < 4 * bars; ++k) {
    const std::int32_t tick = kTicksPerQuarter * k;
    Add(output, kCountInStatus, kClickNote, k % 4 == 0 ? 127 : 100, tick, 0);
    Add(output, kCountInStatus, kClickNote, 0, tick + kClickLength, 0);
  }
}

}  // namespace qvxtools
