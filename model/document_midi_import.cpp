// A MIDI file's events become the notes of a new song.
#include <algorithm>
#include <map>

#include "model/document.h"
#include "model/note.h"
#include "model/song_file.h"
#include "model/song_services.h"
#include "model/tab_track.h"

namespace {
constexpr int kNoteOn = 0x90, kProgram = 0xC0;
constexpr int kMaxFret = 24;
constexpr int kVoicesUsed = 2;  // chords of more than six notes go on in voice 2
constexpr std::int64_t kMicrosecondsPerMinute = 60000000;
// Notes from this tick on are left out: a damaged or hostile file with huge times must
// not make millions of bars. 4000 bars of 4/4 play more than two hours at 120.
constexpr std::int64_t kLastImportTick = 4000 * 480;

bool IsSounding(const CMidiFileEvent& e) {
  return e.m_status >= 0 && e.m_status <= 0xFF && (e.m_status & 0xF0) == kNoteOn && e.m_data2 > 0;
}

// The notes one MIDI track gives one tablature track.
struct ImportedTrack {
  std::vector<const CMidiFileEvent*> notes;
  int program = -1;
};

// The bar that holds tick, found by halving: the song's bars follow each other here.
int BarAtTick(const std::vector<std::unique_ptr<CBarInfo2>>& bars, std::int64_t tick) {
  const auto after = std::partition_point(bars.begin(), bars.end(), [&](const std::unique_ptr<CBarInfo2>& b) {
    return static_cast<std::int64_t>(b->GetEndTick()) <= tick;
  });
  if (after == bars.end() || static_cast<std::int64_t>((*after)->GetStartTick()) > tick) return -1;
  return static_cast<int>(after - bars.begin());
}

float BpmOf(std::int32_t microsecondsPerQuarter) {
  return static_cast<float>(static_cast<double>(kMicrosecondsPerMinute) / microsecondsPerQuarter);
}

// Strings for the notes of one chord, highest note first on the highest free string that
// plays it within the frets; a note no free string plays sounds from a free string at its
// own pitch. -1 when all strings are taken.
std::vector<int> ChooseStrings(const std::vector<const CMidiFileEvent*>& chord, const CQVXTuning& tuning) {
  std::vector<int> strings(chord.size(), -1);
  std::vector<bool> used(static_cast<std::size_t>(tuning.GetStringCount()), false);
  for (std::size_t i = 0; i < chord.size(); ++i) {
    for (int s = 0; s < tuning.GetStringCount(); ++s) {
      const int fret = chord[i]->m_data1 - tuning.GetStringNote(s);
      if (!used[static_cast<std::size_t>(s)] && fret >= 0 && fret <= kMaxFret) {
        strings[i] = s;
        used[static_cast<std::size_t>(s)] = true;
        break;
      }
    }
  }
  for (std::size_t i = 0; i < chord.size(); ++i) {
    if (strings[i] >= 0) continue;
    for (int s = tuning.GetStringCount() - 1; s >= 0; --s)
      if (!used[static_cast<std::size_t>(s)]) {
        strings[i] = s;
        used[static_cast<std::size_t>(s)] = true;
        break;
      }
  }
  return strings;
}
}  // namespace

void CQVX20Doc::ImportMidiEvents(const std::vector<CMidiFileEvent>& events) {
  // The tempo at tick 0 is the song's (the file's default without one); later ones are
  // tempo changes.
  std::int32_t songTempo = 500000;
  std::vector<std::pair<std::int32_t, std::int32_t>> tempos;  // tick, microseconds
  std::map<int, ImportedTrack> byTrack;
  // The first program each channel is given, by whichever track: a track that names none
  // plays with its channel's.
  std::map<int, std::pair<std::int32_t, int>> channelPrograms;  // channel: tick, program
  std::int64_t end = 0;
  for (const CMidiFileEvent& e : events) {
    if (e.m_tick < 0 || e.m_tick >= kLastImportTick) continue;
    if (e.m_status == CMidiFileEvent::kMetaStatus && e.m_data1 == CMidiFileEvent::kMetaTempo && e.m_tempo > 0) {
      if (e.m_tick == 0) songTempo = e.m_tempo;
      else tempos.emplace_back(e.m_tick, e.m_tempo);
    } else if ((e.m_status & 0xF0) == kProgram && e.m_status <= 0xFF) {
      int& program = byTrack[e.m_track].program;
      if (program < 0) program = e.m_data1 & 0x7F;
      const auto [at, added] = channelPrograms.try_emplace(e.m_status & 0x0F, e.m_tick, e.m_data1 & 0x7F);
      if (!added && e.m_tick < at->second.first) at->second = {e.m_tick, e.m_data1 & 0x7F};
    } else if (IsSounding(e)) {
      byTrack[e.m_track].notes.push_back(&e);
      end = std::max<std::int64_t>(end, static_cast<std::int64_t>(e.m_tick) + 1);
    }
  }
  std::vector<ImportedTrack> tracks;
  for (auto& [number, t] : byTrack) {
    if (t.notes.empty()) continue;
    if (static_cast<int>(tracks.size()) < kMaxTracks) tracks.push_back(std::move(t));
    else tracks.back().notes.insert(tracks.back().notes.end(), t.notes.begin(), t.notes.end());
  }

  // The song's tempo within the range a song file keeps, so the song saves as it plays.
  SetTempo(std::clamp(BpmOf(songTempo), kMinTempo, kMaxTempo));
  m_tempoChanges.clear();
  std::stable_sort(tempos.begin(), tempos.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& [tick, us] : tempos) {
    CTempoChange change;
    change.SetDocument(this);
    change.SetTick(static_cast<std::uint32_t>(tick));
    change.SetTempo(BpmOf(us));
    m_tempoChanges.push_back(change);
  }
  while (GetTrackCount() < static_cast<int>(tracks.size())) OnTrackAdd();
  const std::int64_t barLength = m_bars.back()->GetLength() > 0 ? m_bars.back()->GetLength() : 480;
  AppendMeasuresThrough(end);

  for (std::size_t t = 0; t < tracks.size(); ++t) {
    auto* tab = dynamic_cast<CTabTrack*>(GetTrack(static_cast<int>(t)));
    if (!tab) continue;
    ImportedTrack& in = tracks[t];
    // The notes sound on their file's channel (the first note's), with the track's program,
    // else the channel's, else the first of General MIDI.
    const int channel = in.notes.front()->m_status & 0x0F;
    tab->SetFirstChannel(static_cast<std::uint8_t>(channel));
    tab->SetSingleChannel(1);
    int program = in.program;
    if (program < 0) {
      const auto named = channelPrograms.find(channel);
      program = named != channelPrograms.end() ? named->second.second : 0;
    }
    tab->SetProgram(static_cast<std::uint8_t>(program));
    std::stable_sort(in.notes.begin(), in.notes.end(), [](const CMidiFileEvent* a, const CMidiFileEvent* b) {
      return a->m_tick != b->m_tick ? a->m_tick < b->m_tick : a->m_data1 > b->m_data1;
    });
    const CQVXTuning& tuning = tab->GetTrackTuning();
    const std::size_t perEvent = static_cast<std::size_t>(std::max(tuning.GetStringCount(), 1));
    // The chords: notes that start together, six to an event.
    struct Chord {
      std::int32_t tick;
      int voice;
      std::vector<const CMidiFileEvent*> notes;
    };
    std::vector<Chord> chords;
    for (std::size_t i = 0; i < in.notes.size();) {
      std::size_t j = i;
      while (j < in.notes.size() && in.notes[j]->m_tick == in.notes[i]->m_tick) ++j;
      for (int v = 0; v < kVoicesUsed && i + static_cast<std::size_t>(v) * perEvent < j; ++v) {
        const std::size_t from = i + static_cast<std::size_t>(v) * perEvent;
        chords.push_back({in.notes[i]->m_tick, v, {in.notes.begin() + static_cast<std::ptrdiff_t>(from),
                                                   in.notes.begin() + static_cast<std::ptrdiff_t>(std::min(j, from + perEvent))}});
      }
      i = j;
    }
    std::int64_t nextStart[kVoicesUsed];
    std::fill(std::begin(nextStart), std::end(nextStart), -1);
    std::vector<std::unique_ptr<CEvent2>> made[kVoicesUsed];
    for (auto c = chords.rbegin(); c != chords.rend(); ++c) {
      // An event lasts to the next one of its voice, its longest note or the bar's end.
      const int bar = BarAtTick(m_bars, c->tick);
      const std::int64_t barEnd = bar >= 0 ? m_bars[static_cast<std::size_t>(bar)]->GetEndTick() : c->tick + barLength;
      std::int64_t longest = 1;
      for (const CMidiFileEvent* n : c->notes) longest = std::max<std::int64_t>(longest, n->m_duration);
      std::int64_t stop = std::min<std::int64_t>(c->tick + longest, barEnd);
      if (nextStart[c->voice] >= 0) stop = std::min(stop, nextStart[c->voice]);
      nextStart[c->voice] = c->tick;
      const int length = static_cast<int>(std::max<std::int64_t>(stop - c->tick, 1));

      auto e = std::make_unique<CEvent2>(tab, this);
      e->SetStartTick(static_cast<std::uint32_t>(c->tick));
      e->SetDuration(length);
      const std::vector<int> strings = ChooseStrings(c->notes, tuning);
      for (std::size_t k = 0; k < c->notes.size(); ++k) {
        const CMidiFileEvent& n = *c->notes[k];
        CNote2 note(strings[k]);
        const int open = tuning.GetStringNote(strings[k]);
        const int fret = n.m_data1 - open;
        if (fret >= 0 && fret <= kMaxFret) {
          note.SetMidiNoteRaw(n.m_data1);
        } else {
          note.SetMidiNoteRaw(open);
          note.SetAlternateMidiNote(n.m_data1 + 1);
        }
        note.SetDuration(n.m_duration > 0 ? n.m_duration : length);
        note.SetVelocity(n.m_data2);
        e->AddNote(note);
      }
      made[c->voice].push_back(std::move(e));
    }
    for (int v = 0; v < kVoicesUsed; ++v) tab->InsertEvents(v, std::move(made[v]));
  }
  RebuildBarEventIndex(-1);
  FillRestsAndBeam(-1, -1, 1);
  // The song window's tempo box shows the file's tempo.
  GetSongServices().ShowTempo(*this, CString::Formatted("%.1f", m_tempo), m_speedPreset[0], m_speedPreset[1]);
  SetNeedsCompile(1);
  SetModifiedFlag();
  UpdateAllViews(nullptr, UpdateHint::RedrawAll);
}
