#include "midi/qvx_midi.h"

#include <algorithm>
#include <atomic>
#include <memory>

#include "midi/parallel_tasks.h"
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

// Where the compile writes: the play context's lists, or a list of its own for one piece of
// a long song.
struct CollectionOut {
  CQVXMidiCollection& collection;
  void Add(const MidiEvent& e, bool toSecondList) { collection.AddEvent(e, toSecondList); }
};
struct ListOut {
  MidiEventList& list;
  void Add(const MidiEvent& e, bool) {
    if (list.size() == list.capacity()) list.reserve(std::max<std::size_t>(4096, 2 * list.capacity()));
    list.push_back(e);
  }
};

// A long song compiles in pieces of at least this many bars, one a thread.
constexpr std::size_t kLeastPieceBars = 64;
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
  // its bar visits run out, or where the timeline would leave the tick range. The visits and
  // ticks are known ahead: the bars up to where they run out, each with its first tick.
  const std::size_t visitsPerBar = 1 + static_cast<std::size_t>(std::max(m_pDoc->GetTrackCount(), 0));
  const std::vector<int> order = UnrollPlayOrder(bars, firstBar, kMaxBarVisits / visitsPerBar + 1);
  std::vector<int> barTick;
  barTick.reserve(order.size());
  {
    std::size_t visits = 0;
    std::int64_t running = 0;
    for (const int index : order) {
      const CBarInfo2& bar = *bars[static_cast<std::size_t>(index)];
      visits += visitsPerBar;
      if (visits > kMaxBarVisits || running + bar.GetLength() > kMaxRunningTick) break;
      barTick.push_back(static_cast<int>(running));
      running += bar.GetLength();
    }
  }
  const std::size_t planned = barTick.size();

  // A long song is compiled in pieces of consecutive bars at once, each into a list of its
  // own, then joined in order: the same records as bar after bar. Every bar loads each
  // track's channels before its notes, so after the first bar the channels are the same at
  // each bar's start; the first bar starts from the channels before the compile.
  struct alignas(64) Piece {
    std::size_t from = 0, to = 0;  // bars [from, to) of the order
    MidiEventList own;
    std::vector<std::size_t> barStart;  // where each compiled bar's records start in its list
    std::size_t compiled = 0;
    bool stopped = false;  // ended at a bar the record limit leaves out
    std::atomic<std::size_t> size{0};
    std::uint8_t channels[CTrackBase::kChannelStrings] = {};
  };
  const std::size_t pieceCount =
      std::max<std::size_t>(1, std::min(m_mostThreads > 0 ? static_cast<std::size_t>(m_mostThreads) : midi_tasks::MostTasks(),
                                     planned / kLeastPieceBars));
  std::unique_ptr<Piece[]> pieces(new Piece[pieceCount]);
  std::uint8_t afterOneBar[CTrackBase::kChannelStrings];
  std::copy(std::begin(m_channels), std::end(m_channels), afterOneBar);
  LoadPlanChannels(afterOneBar);
  if (m_pieceLists.size() < pieceCount) m_pieceLists.resize(pieceCount);
  for (std::size_t c = 0; c < pieceCount; ++c) {
    Piece& piece = pieces[c];
    piece.own.swap(m_pieceLists[c]);
    piece.own.clear();
    piece.from = planned * c / pieceCount;
    piece.to = planned * (c + 1) / pieceCount;
    piece.barStart.reserve(piece.to - piece.from);
    const std::uint8_t* from = c == 0 ? m_channels : afterOneBar;
    std::copy(from, from + CTrackBase::kChannelStrings, piece.channels);
  }
  // A piece stops where the records before its bar, at least those of the earlier pieces so
  // far and its own, reach the limit: the bar after the limit is never earlier.
  auto compilePiece = [&](auto& out, MidiEventList& list, std::size_t c) {
    Piece& piece = pieces[c];
    for (std::size_t k = piece.from; k < piece.to; ++k) {
      std::size_t before = list.size();
      for (std::size_t j = 0; j < c; ++j) before += pieces[j].size.load(std::memory_order_relaxed);
      if (before >= kMaxCompiledRecords) {
        piece.stopped = true;
        break;
      }
      piece.barStart.push_back(list.size());
      const int index = order[k];
      const CBarInfo2& bar = *bars[static_cast<std::size_t>(index)];
      const int at = barTick[k];
      CompileBarTo(out, piece.channels, bar, at, barMode,
                   k + 1 < order.size() ? bars[static_cast<std::size_t>(order[k + 1])] : nullptr);
      for (const CTempoChange* t : changesOfBar[static_cast<std::size_t>(index)])
        out.Add(MidiEvent::Tempo(t->GetMicrosecondsPerQuarter(), at + static_cast<int>(t->GetTick() - bar.GetStartTick())),
                false);
      ++piece.compiled;
      piece.size.store(list.size(), std::memory_order_relaxed);
    }
  };
  MidiEventList& main = m_collection.GetMainList();
  midi_tasks::RunTasks(pieceCount, [&](std::size_t c) {
    if (c == 0) {
      // The first piece goes straight into the main list, after the records already there.
      CollectionOut out{m_collection};
      compilePiece(out, main, 0);
    } else {
      ListOut out{pieces[c].own};
      compilePiece(out, pieces[c].own, c);
    }
  });

  // The pieces in order, up to the first bar whose records before it reach the limit.
  bool cut = planned < order.size();
  std::size_t total = 0, kept = pieceCount, keptOfLast = 0;
  for (std::size_t c = 0; c < pieceCount && kept == pieceCount; ++c) {
    const Piece& piece = pieces[c];
    const std::size_t size = c == 0 ? main.size() : piece.own.size();
    for (std::size_t i = 0; i < piece.compiled; ++i)
      if (total + piece.barStart[i] >= kMaxCompiledRecords) {
        kept = c;
        keptOfLast = piece.barStart[i];
        break;
      }
    if (kept == pieceCount && piece.stopped) {
      kept = c;
      keptOfLast = size;
    }
    total += kept == c ? keptOfLast : size;
  }
  if (kept < pieceCount) cut = true;
  if (kept == 0) main.resize(keptOfLast);
  main.reserve(total);
  for (std::size_t c = 1; c < pieceCount && c <= kept; ++c) {
    const MidiEventList& own = pieces[c].own;
    const std::size_t n = c == kept ? keptOfLast : own.size();
    main.insert(main.end(), own.begin(), own.begin() + static_cast<std::ptrdiff_t>(n));
  }
  // The pieces' lists are kept for the next compile, whose pages are then in place; not
  // after a compile cut short, whose pieces may hold far more than the list.
  if (cut)
    m_pieceLists.clear();
  else
    for (std::size_t c = 0; c < pieceCount; ++c) m_pieceLists[c].swap(pieces[c].own);
  if (pieces[0].compiled > 0) std::copy(std::begin(pieces[0].channels), std::end(pieces[0].channels), m_channels);
  m_cutShort = cut;
  SetNeedsCompile(0);
  return !m_cutShort;
}

void CQVXMidi::LoadPlanChannels(std::uint8_t channels[CTrackBase::kChannelStrings]) const {
  for (const TrackPlan& p : m_plan)
    if (p.tablature)
      for (int s = 0; s < CTrackBase::kChannelStrings; ++s)
        if (p.channels[s] != kKeepChannel) channels[s] = p.channels[s];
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
  CollectionOut out{m_collection};
  CompileBarTo(out, m_channels, bar, runningTick, mode, nullptr);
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

template <class Out>
void CQVXMidi::CompileBarTo(Out& out, std::uint8_t channels[CTrackBase::kChannelStrings], const CBarInfo2& bar,
                            int runningTick, int mode, const CBarInfo2* next) const {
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
      out.Add(MidiEvent::Make(kClickStatus, kClickNote, velocity, tick, beat), false);
      out.Add(MidiEvent::Make(kClickStatus, kClickNote, 0, tick + kClickLength), false);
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
      if (p.channels[s] != kKeepChannel) channels[s] = p.channels[s];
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
        CompileNoteTo(out, channels, e, static_cast<int>(t), offset, false, mode);
      }
    }
  }
}

void CQVXMidi::CompileNote(const CEvent2& event, int trackIndex, int tickOffset, bool toSecondList, int mode) {
  CollectionOut out{m_collection};
  CompileNoteTo(out, m_channels, event, trackIndex, tickOffset, toSecondList, mode);
}

template <class Out>
void CQVXMidi::CompileNoteTo(Out& out, const std::uint8_t channels[CTrackBase::kChannelStrings], const CEvent2& event,
                             int trackIndex, int tickOffset, bool toSecondList, int mode) const {
  const bool notesOnly = static_cast<CompileMode>(mode) == CompileMode::NotesOnly;
  const int start = static_cast<int>(event.GetStartTick()) + tickOffset;
  const BYTE track = static_cast<BYTE>(trackIndex);
  if (event.IsRest()) {
    if (!notesOnly) out.Add(MidiEvent::Make(kNoteOn, 0, 0, start, 0, 0, track), toSecondList);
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
    const BYTE ch = ChannelOfString(channels, note.GetString());
    int pitch = note.GetAlternateMidiNote() != 0 ? note.GetAlternateMidiNote() - 1 + transpose
                                                 : note.GetMidiNote() + transpose;
    int length = note.GetDuration();
    if (note.IsDead()) {
      pitch = (tuning ? tuning->GetStringNote(note.GetString()) : 0) - kDeadNoteOctaveDown;
      length = kDeadNoteLength;
      out.Add(MidiEvent::Make(kProgramChange + ch, kDeadNoteProgram, 0, t == 0 ? 0 : t - 1, 0, serial, track),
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
      out.Add(MidiEvent::Make(0, 0, 0, t, on, serial, track), toSecondList);
      out.Add(MidiEvent::Make(0, 0, 0, end, off, serial, track), toSecondList);
      continue;
    }
    const BYTE p = static_cast<BYTE>(pitch);
    out.Add(MidiEvent::Make(kNoteOn + ch, p, DataByte(note.GetVelocity()), t, on, serial, track), toSecondList);
    out.Add(MidiEvent::Make(kNoteOff + ch, p, 0, t + length, off, serial, track), toSecondList);
    // The bend re-centres one tick after the note, the slide as it ends.
    if (note.HasBend()) AddCurve(out, note.GetBendCurve(), ch, t, t + length + 1, toSecondList);
    if (note.HasSlide()) AddCurve(out, note.GetSlideCurve(), ch, t, t + length, toSecondList);
  }
}

template <class Out>
void CQVXMidi::AddCurve(Out& out, const CPitchCurve& curve, BYTE channel, int noteTick, int recentreFloor,
                        bool toSecondList) {
  int last = noteTick;
  for (const BendPoint& p : curve.GetPoints()) {
    last = noteTick + p.GetTick();
    out.Add(MidiEvent::Make(kPitchBend + channel, DataByte(p.GetLsb()), DataByte(p.GetMsb()), last), toSecondList);
  }
  out.Add(MidiEvent::Make(kPitchBend + channel, 0, BendPoint::kCentreMsb, std::max(last + 1, recentreFloor)),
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
