#include "midi/qvx_midi.h"

#include <algorithm>

#include "midi/play_order.h"
#include "model/bar_info.h"
#include "model/document.h"
#include "model/event.h"
#include "model/midi_file_event.h"
#include "model/note.h"
#include "model/tab_track.h"
#include "model/tempo_change.h"
#include "model/theory/bend_curve.h"
#include "model/theory/tuning.h"

namespace {
constexpr int kChannelCount = 16;

bool IsDataByte(int v) { return v >= 0 && v <= 127; }

BYTE DataByte(int v) { return static_cast<BYTE>(std::clamp(v, 0, 127)); }

// Ticks per click of a bar; a damaged bar without a denominator counts in quarters.
int ClickSpacing(int denominator) { return CQVXMidi::kTicksPerWhole / (denominator > 0 ? denominator : 4); }

const CQVXTuning* TuningOf(const CEvent2& event) {
  if (event.GetTuning()) return event.GetTuning();
  if (event.GetTrack()) return event.GetTrack()->GetTuning();
  return nullptr;
}
// Events and notes live apart on the heap; the compile fetches them ahead of use.
template <class T>
void PrefetchObject(const T* object) {
  const char* p = reinterpret_cast<const char*>(object);
  for (std::size_t line = 0; line < sizeof(T); line += 64) __builtin_prefetch(p + line);
}
// What CompileNote reads of a note sits in its first 96 bytes.
void PrefetchNotes(const CEvent2& e) {
  const CNotePtr* notes = e.GetNoteList();
  for (int n = 0; n < e.GetNoteCount(); ++n) {
    const char* p = reinterpret_cast<const char*>(notes[n].get());
    __builtin_prefetch(p);
    __builtin_prefetch(p + 64);
    __builtin_prefetch(p + 95);
  }
}
}  // namespace

CQVXMidi::CQVXMidi() = default;

void CQVXMidi::SetCountIn(int beats, int ticksPerClick) {
  m_collection.m_countIn = beats;
  m_collection.m_ticksPerClick = ticksPerClick;
}

void CQVXMidi::CompileAttachedMidi(const std::vector<CMidiFileEvent>& events) {
  for (const CMidiFileEvent& e : events) {
    // Channel messages only: a status needs its top bit, and a system status (meta, system
    // exclusive, system reset) is no short message for the device.
    if (e.m_status < 0x80 || e.m_status >= 0xF0) continue;
    const BYTE status = static_cast<BYTE>(e.m_status);
    const BYTE d1 = static_cast<BYTE>(e.m_data1 & 0x7F), d2 = static_cast<BYTE>(e.m_data2 & 0x7F);
    Add(MidiEvent::Make(status, d1, d2, e.m_tick), false);
    if (e.m_duration != 0) Add(MidiEvent::Make(status, d1, 0, e.m_tick + e.m_duration), false);
  }
}

void CQVXMidi::AddTempoChange(const CTempoChange& change) {
  AddTempoEvent(change.GetMicrosecondsPerQuarter(), static_cast<int>(change.GetTick()));
}

void CQVXMidi::AddTempoEvent(int microsecondsPerQuarter, int tick) {
  m_collection.GetMainList().push_back(MidiEvent::Tempo(microsecondsPerQuarter, tick));
}

void CQVXMidi::LoadChannels(const CTrackBase& track) { track.GetStringChannels(m_channels); }

bool CQVXMidi::CompileSong(int firstBar, int barMode, bool attachedMidi, IShortMessageOut* setup) {
  ClearEvents();
  m_cutShort = false;
  if (!m_pDoc) return true;
  if (attachedMidi) CompileAttachedMidi(m_pDoc->GetAttachedMidiEvents());
  if (m_pDoc->GetTempo() > 0) SetTempo(static_cast<int>(60000000.0 / m_pDoc->GetTempo()));
  for (const auto& track : m_pDoc->GetTracks()) track->SendChannelSetup(setup);
  PlanTracks();
  std::vector<const CBarInfo2*> bars;
  for (const auto& b : m_pDoc->GetBars()) bars.push_back(b.get());
  // Tempo changes go with the bars they fall in, wherever those play (a later first bar,
  // a repeated section); the change in force where playing starts opens the list.
  const std::vector<CTempoChange>& changes = m_pDoc->GetTempoChanges();
  if (firstBar > 0 && firstBar < static_cast<int>(bars.size())) {
    const std::uint32_t start = bars[static_cast<std::size_t>(firstBar)]->GetStartTick();
    const CTempoChange* inForce = nullptr;
    for (const CTempoChange& c : changes)
      if (c.GetTick() < start && (!inForce || c.GetTick() >= inForce->GetTick())) inForce = &c;
    if (inForce) AddTempoEvent(inForce->GetMicrosecondsPerQuarter(), 0);
  }
  // The changes of each bar, found once: a bar may play many times.
  std::vector<std::vector<const CTempoChange*>> changesOfBar(bars.size());
  for (std::size_t i = 0; i < bars.size(); ++i)
    for (const CTempoChange& c : changes)
      if (c.GetTick() >= bars[i]->GetStartTick() && c.GetTick() < bars[i]->GetEndTick()) changesOfBar[i].push_back(&c);
  // Repeats may unroll far beyond what a song needs: the compile stops where its records or
  // its bar visits run out, or where the timeline would leave the tick range.
  const std::size_t visitsPerBar = 1 + static_cast<std::size_t>(std::max(m_pDoc->GetTrackCount(), 0));
  std::size_t visits = 0;
  std::int64_t running = 0;
  m_cutShort = false;
  const std::vector<int> order = UnrollPlayOrder(bars, firstBar, kMaxBarVisits / visitsPerBar + 1);
  for (std::size_t k = 0; k < order.size(); ++k) {
    const int index = order[k];
    const CBarInfo2& bar = *bars[static_cast<std::size_t>(index)];
    visits += visitsPerBar;
    if (m_collection.GetMainList().size() >= kMaxCompiledRecords || visits > kMaxBarVisits ||
        running + bar.GetLength() > kMaxRunningTick) {
      m_cutShort = true;
      break;
    }
    const int at = static_cast<int>(running);
    CompileBarOfPlan(bar, at, barMode, k + 1 < order.size() ? bars[static_cast<std::size_t>(order[k + 1])] : nullptr);
    for (const CTempoChange* c : changesOfBar[static_cast<std::size_t>(index)])
      AddTempoEvent(c->GetMicrosecondsPerQuarter(), at + static_cast<int>(c->GetTick() - bar.GetStartTick()));
    running += bar.GetLength();
  }
  SetNeedsCompile(0);
  return !m_cutShort;
}

void CQVXMidi::PlanTracks() {
  m_plan.clear();
  if (!m_pDoc) return;
  m_plan.resize(static_cast<std::size_t>(std::max(m_pDoc->GetTrackCount(), 0)));
  for (int t = 0; t < m_pDoc->GetTrackCount(); ++t) {
    TrackPlan& p = m_plan[static_cast<std::size_t>(t)];
    const CTrackBase* track = m_pDoc->GetTrack(t);
    if (!track || track->GetKind() != CTrackBase::Kind::Tablature) continue;
    p.tablature = true;
    // A track may leave some strings' channels as the track before it set them.
    std::fill(std::begin(p.channels), std::end(p.channels), kKeepChannel);
    track->GetStringChannels(p.channels);
    p.played = !track->IsMuted();
    for (int v = 0; v < CBarInfo2::kEditedVoices; ++v) p.voices[v] = m_pDoc->GetVoiceEvents(t, v);
  }
}

void CQVXMidi::CompileBar(const CBarInfo2& bar, int runningTick, int mode) {
  PlanTracks();
  CompileBarOfPlan(bar, runningTick, mode, nullptr);
}

void CQVXMidi::PrefetchBarEvents(const CBarInfo2& bar) const {
  // Up to the event that shows where the bar ends (where the index puts the following
  // bar's first event), at most 32.
  constexpr std::size_t kMostEvents = 32;
  const CBarInfo2* after = m_pDoc->GetBarAt(bar.GetIndex() + 1);
  for (std::size_t t = 0; t < m_plan.size(); ++t) {
    if (!m_plan[t].played) continue;
    for (int v = 0; v < CBarInfo2::kEditedVoices; ++v) {
      const CEventList* list = m_plan[t].voices[v];
      const int first = bar.FindFirstEvent(static_cast<int>(t), v);
      if (!list || first < 0) continue;
      const int bound = after ? after->FindFirstEvent(static_cast<int>(t), v) : -1;
      std::size_t last = std::min(list->size(), static_cast<std::size_t>(first) + kMostEvents);
      if (bound >= first) last = std::min(last, static_cast<std::size_t>(bound) + 1);
      for (std::size_t i = static_cast<std::size_t>(first); i < last; ++i) PrefetchObject((*list)[i].get());
    }
  }
}

void CQVXMidi::CompileBarOfPlan(const CBarInfo2& bar, int runningTick, int mode, const CBarInfo2* next) {
  const int offset = runningTick - static_cast<int>(bar.GetStartTick());
  const CompileMode m = static_cast<CompileMode>(mode);
  if (m != CompileMode::NotesOnly) {
    int numerator = 0, denominator = 0;
    bar.GetTimeSignature(&numerator, &denominator);
    const int c = ClickSpacing(denominator);
    for (int i = 0; i < numerator; ++i) {
      const int tick = runningTick + i * c;
      const BYTE velocity = m == CompileMode::SilentClicks ? 0 : (i == 0 ? kFirstBeatVelocity : kBeatVelocity);
      const DWORD beat = m == CompileMode::ClicksOnly ? 0 : PositionWord::Beat(i * c, bar.GetIndex());
      Add(MidiEvent::Make(kClickStatus, kClickNote, velocity, tick, beat), false);
      Add(MidiEvent::Make(kClickStatus, kClickNote, 0, tick + kClickLength), false);
    }
  }
  if (m == CompileMode::ClicksOnly || !m_pDoc) return;

  if (next) PrefetchBarEvents(*next);
  const std::uint32_t end = bar.GetEndTick();
  for (std::size_t t = 0; t < m_plan.size(); ++t) {
    const TrackPlan& p = m_plan[t];
    if (!p.tablature) continue;
    // Each tablature track loads its channels, muted or not.
    for (int s = 0; s < CTrackBase::kChannelStrings; ++s)
      if (p.channels[s] != kKeepChannel) m_channels[s] = p.channels[s];
    if (!p.played) continue;
    for (int v = 0; v < CBarInfo2::kEditedVoices; ++v) {
      const CEventList* list = p.voices[v];
      const int first = bar.FindFirstEvent(static_cast<int>(t), v);
      if (!list || first < 0) continue;
      for (std::size_t i = static_cast<std::size_t>(first); i < list->size(); ++i) {
        const CEvent2& e = *(*list)[i];
        if (e.GetStartTick() >= end) break;
        // Fetched ahead: the notes' pointers of the event after next, the notes of the next.
        if (i + 4 < list->size()) __builtin_prefetch((*list)[i + 4]->GetNoteList());
        if (i + 2 < list->size()) PrefetchNotes(*(*list)[i + 2]);
        CompileNote(e, static_cast<int>(t), offset, false, mode);
      }
    }
  }
}

void CQVXMidi::CompileNote(const CEvent2& event, int trackIndex, int tickOffset, bool toSecondList, int mode) {
  const bool notesOnly = static_cast<CompileMode>(mode) == CompileMode::NotesOnly;
  const int start = static_cast<int>(event.GetStartTick()) + tickOffset;
  const BYTE track = static_cast<BYTE>(trackIndex);
  if (event.IsRest()) {
    if (!notesOnly) Add(MidiEvent::Make(kNoteOn, 0, 0, start, 0, 0, track), toSecondList);
    return;
  }
  const CQVXTuning* tuning = TuningOf(event);
  const int transpose = tuning ? tuning->GetTranspose() : 0;

  const int voice = event.GetVoice();
  const CNotePtr* notes = event.GetNoteList();
  for (int n = 0; n < event.GetNoteCount(); ++n) {
    const CNote2& note = *notes[n];
    const std::uint64_t serial = note.GetSerial();
    const DWORD on = PositionWord::Note(trackIndex, voice, n, true);
    const DWORD off = PositionWord::Note(trackIndex, voice, n, false);
    const int t = static_cast<int>(event.GetStartTick()) + note.GetTimeOffset() + tickOffset;
    const BYTE ch = ChannelOfString(note.GetString());
    int pitch = note.GetAlternateMidiNote() != 0 ? note.GetAlternateMidiNote() - 1 + transpose
                                                 : note.GetMidiNote() + transpose;
    int length = note.GetDuration();
    if (note.IsDead()) {
      pitch = (tuning ? tuning->GetStringNote(note.GetString()) : 0) - kDeadNoteOctaveDown;
      length = kDeadNoteLength;
      Add(MidiEvent::Make(kProgramChange + ch, kDeadNoteProgram, 0, t == 0 ? 0 : t - 1, 0, serial, track),
          toSecondList);
    }
    const int kind = note.GetKind();
    const bool tied = kind == static_cast<int>(LinkKind::TieEnd) || kind == static_cast<int>(LinkKind::TieMiddle) ||
                      kind == static_cast<int>(LinkKind::LinkEnd);
    // A pitch outside the MIDI range cannot be sent; it keeps its positions like a silent note.
    const bool silent = tied || note.GetVelocity() == 0 || !IsDataByte(pitch);
    if (silent) {
      if (notesOnly) continue;
      const int end = tied ? t + event.GetDuration() - kTiedEndShortening : t + length;
      Add(MidiEvent::Make(0, 0, 0, t, on, serial, track), toSecondList);
      Add(MidiEvent::Make(0, 0, 0, end, off, serial, track), toSecondList);
      continue;
    }
    const BYTE p = static_cast<BYTE>(pitch);
    Add(MidiEvent::Make(kNoteOn + ch, p, DataByte(note.GetVelocity()), t, on, serial, track), toSecondList);
    Add(MidiEvent::Make(kNoteOff + ch, p, 0, t + length, off, serial, track), toSecondList);
    // The bend re-centres one tick after the note, the slide as it ends.
    if (note.HasBend()) AddCurve(note.GetBendCurve(), ch, t, t + length + 1, toSecondList);
    if (note.HasSlide()) AddCurve(note.GetSlideCurve(), ch, t, t + length, toSecondList);
  }
}

void CQVXMidi::AddCurve(const CPitchCurve& curve, BYTE channel, int noteTick, int recentreFloor, bool toSecondList) {
  int last = noteTick;
  for (const BendPoint& p : curve.GetPoints()) {
    last = noteTick + p.GetTick();
    Add(MidiEvent::Make(kPitchBend + channel, DataByte(p.GetLsb()), DataByte(p.GetMsb()), last), toSecondList);
  }
  Add(MidiEvent::Make(kPitchBend + channel, 0, BendPoint::kCentreMsb, std::max(last + 1, recentreFloor)),
      toSecondList);
}

void CQVXMidi::Play(IMidiPlayOutput& output, int startTick) {
  m_collection.Sort(false);
  m_collection.FindStartIndex(startTick);
  m_collection.m_stop = 0;
  m_collection.SetMode(0);
  output.PlayCollection(m_collection);
}

void CQVXMidi::PlaySelection(IMidiPlayOutput& output, const std::vector<CEvent2*>& events, int mode, int click) {
  if (events.empty() || !events.front()) return;
  m_collection.ClearSecond(kSecondGrowth);
  m_collection.SetMode(mode);
  const CEvent2& firstEvent = *events.front();
  const CBarInfo2* bar = m_pDoc ? m_pDoc->GetBarAt(firstEvent.GetBarIndex()) : nullptr;
  int numerator = 4, denominator = 4;
  if (bar) bar->GetTimeSignature(&numerator, &denominator);
  SetCountIn(numerator, ClickSpacing(denominator));
  for (const CEvent2* e : events) {
    if (!e) continue;
    if (e->GetTrack()) LoadChannels(*e->GetTrack());
    CompileNote(*e, e->GetTrackIndex(), 0, true, 0);
  }
  const CEvent2* lastEvent = nullptr;
  for (const CEvent2* e : events) if (e) lastEvent = e;
  if (!lastEvent) return;
  const CEvent2& last = *lastEvent;
  Add(MidiEvent::Make(kNoteOn, 0, 0, static_cast<int>(last.GetEndTick()), 0, 0,
                      static_cast<BYTE>(last.GetTrackIndex())),
      true);
  m_collection.Sort(true);
  m_collection.m_clickDuringPlay = click;
  output.PlayCollection(m_collection);
}

void CQVXMidi::ReplayLoop(IMidiPlayOutput& output) {
  output.Stop();
  m_collection.SetMode(kEndlessLoop);
  output.PlayCollection(m_collection);
}

void CQVXMidi::ResetOutput(IMidiPlayOutput& output) {
  output.Reset();
  for (int ch = 0; ch < kChannelCount; ++ch)
    output.SendShortMessage(static_cast<BYTE>(kPitchBend + ch), 0, BendPoint::kCentreMsb);
}
