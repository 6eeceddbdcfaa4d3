// The document's editing core: the selection, Copy, Cut, Paste and Delete through the
// program's copy buffer or a drop, and the small edit commands.
#include <algorithm>
#include <cstdlib>

#include "model/clip_buffer.h"
#include "model/document.h"
#include "model/note.h"
#include "model/qvx_data.h"
#include "model/song_services.h"
#include "model/tab_track.h"
#include "platform/core/msgbox.h"

namespace {
bool ByStart(const CEvent2* a, const CEvent2* b) { return a->GetStartTick() < b->GetStartTick(); }

// An event to paste and the track it goes to, relative to the current track.
struct PasteItem {
  const CEvent2* event;
  int relativeTrack;
};
}  // namespace

// Copy, Cut and Paste test IsEditing() themselves as well, so they do nothing outside editing even
// when they are called without the update step.
void CQVX20Doc::RegisterEditCommands() {
  auto whileEditing = [this](CCmdUI& ui) { ui.Enable(IsEditing() != 0); };
  // Both ends of a range are included, so a single command is written as a range with equal ends.
  for (const auto& range : kEditOnlyRanges)
    for (UINT id = range[0]; id <= range[1]; ++id) m_commandMap.OnUpdate(id, whileEditing);
  // The document keeps no undo state.
  m_commandMap.OnUpdate(cmd::EditUndo, [](CCmdUI& ui) { ui.Enable(false); });
  m_commandMap.OnUpdate(res::IndicatorEditing, whileEditing);

  m_commandMap.On(cmd::EditCopy, [this] { OnEditCopy(); });
  m_commandMap.On(cmd::EditCut, [this] { OnEditCut(); });
  m_commandMap.On(cmd::EditPaste, [this] { OnEditPaste(); });
  m_commandMap.On(cmd::EditDelete, [this] { OnEditDelete(); });
  m_commandMap.On(cmd::SelectAll, [this] { OnEditSelectAll(); });
  m_commandMap.OnRange(cmd::StrumUp, cmd::StrumDown, [this](UINT id) { OnSetStrum(id); });
  m_commandMap.On(cmd::NoteCheck, [this] { OnNoteCheck(); });
  m_commandMap.OnRange(cmd::BringToFront, cmd::SendToBack, [this](UINT id) { OnSymbolOrder(id); });
  m_commandMap.OnRange(cmd::Voice1, cmd::AllVoices, [this](UINT id) { OnSelectVoice(id); });
  // The offset from Voice1 is compared with m_currentVoice, the same number OnSelectVoice stores,
  // so one entry at a time carries the mark.
  m_commandMap.OnUpdateRange(cmd::Voice1, cmd::AllVoices, [this](CCmdUI& ui) {
    ui.Enable(true);
    ui.SetCheck(static_cast<int>(ui.m_nID - cmd::Voice1) == m_currentVoice ? 1 : 0);
  });
  m_commandMap.OnRange(cmd::ShowRestsVoice1, cmd::ShowRestsVoice2, [this](UINT id) { OnShowRests(id); });
  // The mark reads track 0 alone, the track OnShowRests toggles; the offset from ShowRestsVoice1
  // is the voice index.
  m_commandMap.OnUpdateRange(cmd::ShowRestsVoice1, cmd::ShowRestsVoice2, [this](CCmdUI& ui) {
    const CTrackBase* first = GetTrack(0);
    ui.Enable(true);
    ui.SetCheck(first && first->GetHideRests(static_cast<int>(ui.m_nID - cmd::ShowRestsVoice1)) ? 1 : 0);
  });
}

// ---- selection ----

int CQVX20Doc::SelectEvent(CEvent2* e, int clearFirst) {
  if (clearFirst) ClearEventSelection(1);
  if (e) {
    e->SelectNotesInRect(1, nullptr);
    // Taking e out before putting it in front keeps it in the list once and makes the latest
    // choice the first entry: with A, B listed, selecting B gives B, A.
    std::erase(m_selectedEvents, e);
    m_selectedEvents.insert(m_selectedEvents.begin(), e);
  }
  return static_cast<int>(m_selectedEvents.size());
}

// A null s with clearFirst set just clears the selection. A symbol already listed keeps its place,
// unlike an event in SelectEvent, which moves to the front.
void CQVX20Doc::SelectSymbol(CQVXSymbol* s, int clearFirst) {
  if (clearFirst) ClearSymbolSelection();
  if (!s) return;
  s->Select(1);
  if (std::find(m_selectedSymbols.begin(), m_selectedSymbols.end(), s) == m_selectedSymbols.end())
    m_selectedSymbols.push_back(s);
}

// The list holds bare pointers and each symbol is touched here, so this must run while the listed
// symbols still exist.
void CQVX20Doc::ClearSymbolSelection() {
  for (CQVXSymbol* s : m_selectedSymbols) s->Select(0);
  m_selectedSymbols.clear();
}

// With forget at 0 the notes lose their marks but the events stay listed, and their number is
// returned. The events must still exist.
int CQVX20Doc::ClearEventSelection(int forget) {
  for (CEvent2* e : m_selectedEvents) e->SelectNotesInRect(0, nullptr);
  if (forget) {
    m_selectedEvents.clear();
    return 0;
  }
  return static_cast<int>(m_selectedEvents.size());
}

// This only lists the event; unlike SelectEvent it doesn't mark its notes. Null and duplicates are
// ignored.
void CQVX20Doc::AddToEventSelection(CEvent2* e) {
  if (e && std::find(m_selectedEvents.begin(), m_selectedEvents.end(), e) == m_selectedEvents.end())
    m_selectedEvents.push_back(e);
}

// After this, front() is the earliest start and back() the latest, which Copy and Delete rely on.
// Events with equal starts keep their order in the list.
void CQVX20Doc::SortSelectedEvents() { std::stable_sort(m_selectedEvents.begin(), m_selectedEvents.end(), ByStart); }

// The tick is held between 0 and the end of the last bar, that end included. With bars up to 1920,
// 5000 becomes 1920 and -10 becomes 0; a song without bars gives 0.
void CQVX20Doc::SetInsertTick(int tick) {
  const std::int64_t end = m_bars.empty() ? 0 : m_bars.back()->GetEndTick();
  m_insertTick = static_cast<int>(std::clamp<std::int64_t>(tick, 0, end));
}

// ---- copy buffer ----

int CQVX20Doc::CopySelectionToClipBuffer() {
  // The buffer is emptied before the selection is looked at, so copying with nothing selected
  // leaves an empty buffer and returns 0.
  CClipBuffer* buffer = GetSongServices().GetCopyBuffer();
  if (buffer) buffer->Clear();
  if (m_selectedEvents.empty() && m_selectedSymbols.empty()) return 0;
  if (!buffer) return 1;
  // Sorting first puts the earliest event at the front of the buffer, where the shift below takes
  // its base tick from.
  SortSelectedEvents();
  for (const CEvent2* e : m_selectedEvents) {
    buffer->AddEvent(*e);
    // The copy outlives this song: it keeps no pointer into it.
    buffer->GetEvents().back()->SetDocument(nullptr);
    buffer->GetEvents().back()->SetTrack(nullptr);
    buffer->GetEvents().back()->SetTuning(nullptr);
  }
  for (const CQVXSymbol* s : m_selectedSymbols) buffer->AddSymbol(s);
  // PasteData adds a buffered event's track index to the current track, so the buffer has to hold
  // offsets and not this song's track numbers.
  buffer->NormalizeTracks();
  if (!buffer->GetEvents().empty()) {
    // Times become relative to the earliest event: starts of 960 and 1200 turn into 0 and 240.
    // PasteData adds the insert tick to them again.
    const int first = static_cast<int>(buffer->GetEvents().front()->GetStartTick());
    for (const auto& e : buffer->GetEvents()) e->ShiftStart(-first);
  }
  return 1;
}

std::vector<std::uint8_t> CQVX20Doc::WriteSelectionData(std::int32_t sourceId, std::int32_t baseTrack) {
  // This reorders the member list itself, so the selection stays sorted by start after the data is
  // written.
  SortSelectedEvents();
  return WriteQvxData(sourceId, baseTrack, m_selectedEvents, m_selectedSymbols);
}

void CQVX20Doc::OnEditCopy() {
  if (!IsEditing()) return;
  CopySelectionToClipBuffer();
}

void CQVX20Doc::OnEditCut() {
  if (!IsEditing()) return;
  // The copy must come first: OnEditDelete empties both selection lists and destroys events.
  CopySelectionToClipBuffer();
  OnEditDelete();
  ClearEventSelection(1);
  ClearSymbolSelection();
  SetModifiedFlag();
  UpdateAllViews(nullptr, UpdateHint::RedrawAll);
}

void CQVX20Doc::OnEditPaste() {
  if (!IsEditing()) return;
  PasteData(nullptr);
}

// ---- delete ----

void CQVX20Doc::OnEditDelete() {
  // Symbols first: a selected symbol may belong to a selected event or its notes, which
  // would take it with them. The heading texts are never deleted.
  for (CQVXSymbol* s : m_selectedSymbols) {
    // A heading is only unmarked here; it drops out of the selection when the list is cleared
    // after the loop.
    if (s == m_pTitle.get() || s == m_pAuthor.get() || s == m_pNotes.get()) {
      s->Select(0);
      continue;
    }
    // The symbol is touched again only when its owner didn't delete it, since after a successful
    // delete the pointer may be dead.
    if (!s->DeleteFromOwner()) s->Select(0);
  }
  m_selectedSymbols.clear();

  if (!m_selectedEvents.empty()) {
    SortSelectedEvents();
    // The bar range is read now because the events it comes from may be gone after the loop.
    const int firstBar = m_selectedEvents.front()->GetBarIndex();
    const int lastBar = m_selectedEvents.back()->GetBarIndex();
    std::vector<CEvent2*> events;
    // The swap empties m_selectedEvents before any event is destroyed, so the member list never
    // holds a pointer to a deleted one.
    events.swap(m_selectedEvents);
    for (auto it = events.rbegin(); it != events.rend(); ++it) {
      CEvent2* e = *it;
      // On 0 the event stays in its track and in the play list, though its bars are still refilled
      // below.
      if (!e->DeleteSelectedNotes(FALSE)) continue;
      auto* track = dynamic_cast<CTabTrack*>(e->GetTrack());
      if (!track) continue;
      // The play list holds bare pointers, so e has to leave it before RemoveEvent can destroy the
      // event.
      std::erase(m_playList, e);
      track->RemoveEvent(e);  // deletes e when it lies in an edited voice
    }
    // Removed events shift the positions the bars' index refers to, so the index is rebuilt before
    // rests are filled in.
    RebuildBarEventIndex(-1);
    // The range is cut to existing bars, so a first bar of -1 starts at bar 0.
    for (int b = std::max(0, firstBar); b <= std::min(lastBar, GetBarCount() - 1); ++b) FillRestsAndBeam(-1, b, 0);
  }
  UpdateAllViews(nullptr, UpdateHint::RedrawAll);
  SetModifiedFlag();
}

// ---- paste ----

int CQVX20Doc::PasteData(const CDropData* drop) {
  // Outside editing a drop is refused.
  if (!IsEditing()) return 0;
  // The old selection goes first because the placed events become the new one. It is gone even if
  // the drop then turns out unreadable.
  ClearEventSelection(1);

  // The items only point at events owned by payload or by the copy buffer. Payload is declared at
  // this level so that dropped events live until the last track is done.
  std::vector<PasteItem> items;
  QvxDataPayload payload;
  if (drop) {
    const std::vector<std::uint8_t>* bytes = drop->GetData(GetDataFormat());
    // A damaged payload pastes nothing.
    if (!bytes || !ReadQvxData(*bytes, GetCurrentTrack(), this, &payload)) return 0;
    for (QvxDataEntry& entry : payload.events) {
      // This brings dropped events to the form the copy buffer already has. With base tick 960 and
      // base track 1, an event at 1200 on track 3 becomes tick 240, offset 2.
      entry.event->ShiftStart(-payload.baseTick);
      items.push_back({entry.event.get(), entry.track - payload.baseTrack});
    }
  } else if (CClipBuffer* buffer = GetSongServices().GetCopyBuffer()) {
    for (const auto& e : buffer->GetEvents()) items.push_back({e.get(), e->GetTrackIndex()});
  }
  // Having nothing to paste counts as success. A result of 0 means the paste was refused,
  // unreadable or not placed in full.
  if (items.empty()) return 1;

  int highest = 0;
  for (const PasteItem& item : items) highest = std::max(highest, item.relativeTrack);
  // This is an index, not a count: with current track 2 and a highest offset of 3 it is 5, so six
  // tracks are needed.
  const int needed = m_currentTrack + highest;
  if (needed >= GetTrackCount()) {
    if (AfxMessageBox("Your drop location requires new tracks to be inserted. Do you want to do this?",
                      MB_YESNO | MB_ICONQUESTION) != IDYES)
      return 0;
    // Adding tracks may move the current track, and the offsets count from the one the user chose,
    // so it is put back afterwards.
    const int current = m_currentTrack;
    while (GetTrackCount() <= needed && GetTrackCount() < kMaxTracks) OnTrackAdd();
    if (GetTrackCount() <= needed) OnTrackAdd();  // tells the user of the limit, once
    m_currentTrack = current;
  }

  const std::uint32_t insert = static_cast<std::uint32_t>(std::max(0, m_insertTick));
  const int current = m_currentTrack;
  // Only events of the edited voices are pasted, so only they count as wanted. Tracks that are
  // missing, skipped or declined leave placedCount short and the result 0.
  std::size_t placedCount = 0, wanted = 0;
  for (const PasteItem& item : items)
    if (item.event->GetVoice() < CBarInfo2::kEditedVoices) ++wanted;
  // Each track is checked, cleared, filled and indexed in full before the next, so its question
  // about conflicts comes when earlier tracks are already changed.
  for (int k = current; k < GetTrackCount(); ++k) {
    auto* track = dynamic_cast<CTabTrack*>(GetTrack(k));
    if (!track) continue;
    std::vector<const CEvent2*> events;
    for (const PasteItem& item : items)
      if (item.relativeTrack == k - current && item.event->GetVoice() < CBarInfo2::kEditedVoices)
        events.push_back(item.event);
    if (events.empty()) continue;

    bool clash = false;
    for (const CEvent2* p : events)
      for (const auto& e : *track->GetVoice(p->GetVoice()))
        if (e->OverlapsEvent(*p, static_cast<int>(insert))) clash = true;
    // A No ends the whole paste, not just this track; what went into earlier tracks stays and is
    // still selected.
    if (clash && AfxMessageBox("There are conflicts with existing notes. Replace all notes?",
                               MB_YESNO | MB_ICONQUESTION) != IDYES)
      break;

    SetModifiedFlag();
    const std::uint32_t rangeStart = insert;
    std::uint32_t rangeEnd = insert;
    // The range runs from the insert tick to the latest end: pasting at 960 events that end at 240
    // and 480 gives 960 to 1440.
    for (const CEvent2* p : events) rangeEnd = std::max(rangeEnd, insert + p->GetEndTick());

    // Rests go where replaced events were too: one that ran into the range from an earlier
    // bar leaves a gap there.
    std::uint32_t fillStart = rangeStart;
    // The range is cleared in every edited voice of the track, including one that receives no
    // pasted event.
    for (int v = 0; v < CBarInfo2::kEditedVoices; ++v) {
      CEventList& list = *track->GetVoice(v);
      // Going backwards keeps the indexes still to be visited valid after an erase.
      for (std::size_t i = list.size(); i-- > 0;) {
        CEvent2* e = list[i].get();
        // Touching is not overlapping. In a range of 960 to 1440, an event from 720 to 960 stays,
        // while one from 840 to 1080 goes and moves fillStart back to 840.
        if (e->GetEndTick() > rangeStart && e->GetStartTick() < rangeEnd) {
          fillStart = std::min(fillStart, e->GetStartTick());
          std::erase(m_playList, e);
          list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
        }
      }
      track->RenumberEvents(v, 0);
      for (const CEvent2* p : events) {
        if (p->GetVoice() != v) continue;
        // Copied twice so that the new event's symbols take this song as theirs.
        CEvent2 local;
        local = *p;
        local.SetDocument(this);
        auto fresh = std::make_unique<CEvent2>(track, this);
        *fresh = local;
        // The start is set after the assignment, which would otherwise overwrite it with the
        // source's relative tick.
        fresh->SetStartTick(p->GetStartTick() + insert);
        // Ownership moves into the track here; from now on only the returned pointer may be used
        // for the event.
        CEvent2* placed = track->InsertEvent(v, std::move(fresh));
        placed->SelectNotesInRect(1, nullptr);
        m_selectedEvents.push_back(placed);
        ++placedCount;
      }
    }
    ClearSymbolSelection();

    // Bars must exist before the index is rebuilt, and the index before rests are filled, so these
    // three steps keep their order.
    if (!m_bars.empty()) AppendMeasuresThrough(rangeEnd);
    RebuildBarEventIndex(k);
    const int firstBar = std::max(0, FindBarAtTick(fillStart));
    // A negative result means no bar holds the tick, as when the range ends at the song's end; the
    // last bar is taken then.
    int lastBar = FindBarAtTick(rangeEnd);
    if (lastBar < 0) lastBar = GetBarCount() - 1;
    FillRestsAndBeamBars(k, firstBar, lastBar, 0);
    // This finds the last bar that starts before rangeEnd. With bars of 480 and a range of 480 to
    // 960 it stops at bar 1, because bar 2 starts exactly at 960. Only these bars get the second
    // pass with 1.
    int lastStarted = firstBar - 1;
    while (lastStarted + 1 < GetBarCount() && m_bars[static_cast<std::size_t>(lastStarted + 1)]->GetStartTick() < rangeEnd)
      ++lastStarted;
    FillRestsAndBeamBars(k, firstBar, lastStarted, 1);
  }

  if (!m_selectedEvents.empty()) {
    // The score view goes to where the notes went in, then the caret to their end.
    GetSongServices().SetScoreCaret(*this, -1, static_cast<int>(insert), m_currentTrack);
    // The caret moves to the end of the event placed last, so a further paste carries on from
    // there.
    SetInsertTick(static_cast<int>(m_selectedEvents.back()->GetEndTick()));
    GetSongServices().SetScoreCaret(*this, -1, m_insertTick, m_currentTrack);
  }
  UpdateAllViews(nullptr, UpdateHint::RedrawAll);
  return placedCount == wanted ? 1 : 0;
}

// ---- small edit commands ----

void CQVX20Doc::OnEditSelectAll() {
  // Events are appended below without a check for duplicates, so the list must start empty.
  ClearEventSelection(1);
  // With all voices shown both edited voices are selected.
  const int firstVoice = m_currentVoice < CBarInfo2::kEditedVoices ? m_currentVoice : 0;
  // Voice 0 gives the range 0 to 0 and voice 1 gives 1 to 1; the value for all voices, 2, gives 0
  // to 1.
  const int lastVoice = m_currentVoice < CBarInfo2::kEditedVoices ? m_currentVoice : CBarInfo2::kEditedVoices - 1;
  for (int t = 0; t < GetTrackCount(); ++t) {
    for (int v = firstVoice; v <= lastVoice; ++v) {
      CEventList* list = GetVoiceEvents(t, v);
      if (!list) continue;
      for (const auto& e : *list) {
        e->SelectNotesInRect(1, nullptr);
        m_selectedEvents.push_back(e.get());
      }
    }
  }
  UpdateAllViews(nullptr, UpdateHint::RedrawAll);
}

void CQVX20Doc::OnSetStrum(UINT id) {
  const int step = id == cmd::StrumUp ? -kStrumStep : kStrumStep;
  for (CEvent2* e : m_selectedEvents) e->SetStrum(step);
  UpdateAllViews(nullptr, UpdateHint::Notes);
}

void CQVX20Doc::OnNoteCheck() {
  // This goes through all tracks and pays no heed to the selection.
  for (const auto& t : m_tracks) t->TrimNoteOverlaps();
  UpdateAllViews(nullptr, UpdateHint::RedrawAll);
}

void CQVX20Doc::OnSymbolOrder(UINT id) {
  for (CQVXSymbol* s : m_selectedSymbols) s->ReorderInOwner(id == cmd::BringToFront);
  UpdateAllViews(nullptr, UpdateHint::RedrawAll);
}

void CQVX20Doc::OnSelectVoice(UINT id) {
  // The subtraction is unsigned, so an id below Voice1 would wrap to a huge number and end up as
  // 2, the same as the top of the range.
  m_currentVoice = static_cast<std::uint8_t>(std::clamp<UINT>(id - cmd::Voice1, 0, 2));
  UpdateAllViews(nullptr, UpdateHint::RedrawAll);
}

void CQVX20Doc::OnShowRests(UINT id) {
  if (CTrackBase* first = GetTrack(0)) {
    const int voice = static_cast<int>(id - cmd::ShowRestsVoice1);
    first->SetHideRests(voice, first->GetHideRests(voice) ? 0 : 1);
  }
  UpdateAllViews(nullptr, UpdateHint::RedrawAll);
}

// ---- finding and putting notes ----

int CQVX20Doc::FindEventAtTick(int& tick, int string, int& index, int voice, int track) {
  // A hit moves tick to the event's start and sets index. These early exits leave index untouched,
  // so a caller that reads it must preset it, as InsertNoteAt does with -1.
  if (tick < 0) return 0;
  const int bar = FindBarAtTick(static_cast<std::uint32_t>(tick));
  const CEventList* list = GetVoiceEvents(track, voice);
  if (bar < 0 || !list) return 0;
  // The search starts at the bar's first event, so one that began in an earlier bar and reaches
  // into this one is not found.
  const int first = m_bars[static_cast<std::size_t>(bar)]->FindFirstEvent(track, voice);
  if (first < 0 || first >= static_cast<int>(list->size())) return 0;
  const std::uint32_t t = static_cast<std::uint32_t>(tick);
  for (int i = first; i < static_cast<int>(list->size()); ++i) {
    const CEvent2& e = *(*list)[static_cast<std::size_t>(i)];
    // The end is exclusive: an event from 0 to 240 covers tick 239, and tick 240 belongs to the
    // next one.
    if (e.GetStartTick() <= t && t < e.GetEndTick()) {
      index = i;
      // A rest counts as no hit, yet index already points at it; InsertNoteAt uses that to turn
      // the rest into a note.
      if (e.IsRest()) return 0;
      tick = static_cast<int>(e.GetStartTick());
      // A negative string accepts any note. Otherwise tick and index are set even when the result
      // is 0 for lack of a note on that string.
      return string < 0 ? 1 : (e.HasNoteOnString(string) ? 1 : 0);
    }
  }
  index = static_cast<int>(list->size());
  return 0;
}

int CQVX20Doc::FindEventNearTick(int& tick, int string, int& index, int voice, int track) {
  const CEventList* list = GetVoiceEvents(track, voice);
  if (!list) return 0;
  for (int i = 0; i < static_cast<int>(list->size()); ++i) {
    const CEvent2& e = *(*list)[static_cast<std::size_t>(i)];
    // This compares the display tick, not the start, and takes the first event in list order
    // within kNearTicks, which need not be the nearest. A rest returns 2 and leaves tick alone.
    if (std::abs(e.GetDisplayTick() - tick) > kNearTicks) continue;
    index = i;
    if (e.IsRest()) return 2;
    tick = static_cast<int>(e.GetStartTick());
    return string < 0 ? 1 : (e.HasNoteOnString(string) ? 1 : 0);
  }
  index = static_cast<int>(list->size());
  return 0;
}

int CQVX20Doc::FindNoteAtTick(int tick, int string, int& index, int voice, int track) {
  const CEventList* list = GetVoiceEvents(track, voice);
  if (!list) return 0;
  // Each note's own start and length decide, not its event's, so a note that rings on past its
  // event is still found. Going backwards lets the later event win; without a hit index is
  // unchanged.
  for (int i = static_cast<int>(list->size()) - 1; i >= 0; --i) {
    const CNote2* n = (*list)[static_cast<std::size_t>(i)]->FindNoteOnString(string);
    if (!n) continue;
    const int start = n->GetAbsoluteStart();
    if (start <= tick && tick < start + n->GetDuration()) {
      index = i;
      return 1;
    }
  }
  return 0;
}

int CQVX20Doc::InsertNoteAt(int string, int fret, int advance, int mode, const CEvent2* source) {
  auto* track = dynamic_cast<CTabTrack*>(GetCurrentTrack());
  // The result is the MIDI pitch on success; 0 means nothing was placed.
  if (!track || !track->GetTrackTuning().HasString(string) || fret < 0) return 0;
  const int t = m_currentTrack;
  const int voice = GetEditedVoice();
  CEventList& list = *track->GetVoice(voice);
  const int open = track->GetTrackTuning().GetStringNote(string);
  int midi = open + fret;

  // Setting the tick to itself clamps it again, in case bars were removed since it was set.
  SetInsertTick(m_insertTick);
  // The insert tick may lie exactly at the song's end, where no bar holds it; a bar is added then
  // so that the note has a place.
  int bar = FindBarAtTick(static_cast<std::uint32_t>(m_insertTick));
  if (bar < 0) {
    AppendMeasure(-1);
    RebuildBarEventIndex(t);
    bar = GetBarCount() - 1;
  }
  ClearEventSelection(1);
  CSongServices& services = GetSongServices();

  // The pitch goes in raw here because the note has no event yet; SetMidiNote follows after
  // AddNote. The note lasts two ticks less than the chosen length, so 240 gives 238.
  auto buildNote = [&](int pitch) {
    CNote2 n(string);
    n.SetMidiNoteRaw(pitch);
    n.SetDuration(services.GetNoteDuration() - 2);
    if (mode == kInsertDeadNote) n.SetDeadMark(CNote2::kDeadMark);
    return n;
  };

  // The search works on a copy because it moves the tick to the event's start; m_insertTick
  // follows only once the note is accepted.
  int tick = m_insertTick;
  int index = -1;
  if (FindEventAtTick(tick, -1, index, voice, t)) {
    CEvent2& e = *list[static_cast<std::size_t>(index)];
    // A note already on the string is replaced: the pane counts it no more.
    if (CNote2* old = mode == kInsertRest ? nullptr : e.FindNoteOnString(string)) {
      const int d = old->GetMidiNote() - open;
      // The old fret is taken off the count here and the final fret is added at the end: typing 1
      // then 2 removes fret 1 and counts fret 12.
      services.CountFretNote(*this, string, d, -1);
      if (mode == kInsertTypedNote || mode == kInsertDeadNote) {
        // Two digits typed on one string: 1 then 2 gives 12, 2 then 4 gives 24.
        if (d < 2 || (d < 3 && fret < 5)) {
          // An old fret of 0 adds nothing, so 0 then 7 gives 7. After 2, a 5 is not joined: the
          // note becomes fret 5.
          fret += 10 * d;
          midi = open + fret;
        }
        if (mode == kInsertDeadNote) old->SetDeadMark(CNote2::kDeadMark);
      }
    }
    if (mode == kInsertRest) {
      AfxMessageBox("You cannot insert a rest here. Delete the current note first.", MB_ICONEXCLAMATION);
      return 0;
    }
    m_insertTick = tick;
    CNote2* placed = e.AddNote(buildNote(midi));
    placed->SetMidiNote(midi);  // spelt in the bar's key
    e.SelectNoteOnString(1, string);
    m_selectedEvents.push_back(&e);
    track->AutoBeam(e.GetBarIndex(), voice);
    UpdateAllViews(nullptr, UpdateHint::Notes);
    if (advance) m_insertTick = static_cast<int>(e.GetEndTick());
  } else {
    const int length = services.GetNoteDuration();
    if (!track->CanPlaceEvent(static_cast<std::uint32_t>(m_insertTick), length, static_cast<std::uint8_t>(voice), bar)) {
      AfxMessageBox("The notelength you have chosen doesn't fit here. \nIf you would like to disable this note length "
                    "check, \ngo to <Views><Options> and uncheck 'Note Length Control'.",
                    MB_ICONEXCLAMATION);
      return 0;
    }
    const std::uint32_t start = static_cast<std::uint32_t>(m_insertTick);
    // The search left index at a rest, at the list's size or at -1; only a rest in a bar that has
    // events is reused. Otherwise a new event is made.
    const bool reuse = index >= 0 && index < static_cast<int>(list.size()) && list[static_cast<std::size_t>(index)]->IsRest() &&
                       m_bars[static_cast<std::size_t>(bar)]->CountEvents(t, voice) > 0;
    std::unique_ptr<CEvent2> fresh;
    CEvent2* target = nullptr;
    if (reuse) {
      target = list[static_cast<std::size_t>(index)].get();
      // The rest makes way for the note: what starts under the new length goes.
      for (std::size_t i = list.size(); i-- > static_cast<std::size_t>(index) + 1;) {
        // With start 480 and length 240, later events that start before 720 go and one at 720
        // stays. The loop ends above index, so the reused rest itself survives.
        if (list[i]->GetStartTick() >= start + static_cast<std::uint32_t>(length)) continue;
        // The notes leave the fret counts while their event still exists; rests have none to take
        // off.
        for (int n = 0; !list[i]->IsRest() && n < list[i]->GetNoteCount(); ++n) {
          const CNote2* gone = list[i]->GetNoteAt(n);
          services.CountFretNote(*this, gone->GetString(),
                                 gone->GetMidiNote() - track->GetTrackTuning().GetStringNote(gone->GetString()), -1);
        }
        std::erase(m_playList, list[i].get());
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
      }
    } else {
      fresh = std::make_unique<CEvent2>(track, this);
      target = fresh.get();
    }
    target->SetDocument(this);
    target->SetBarIndex(bar);
    if (source) {
      CEvent2 local;
      local = *source;
      local.SetDocument(this);
      *target = local;
      // The assignment brought the source's own place and length, so bar, rest state, duration,
      // start and voice are set again before the bar's key is applied.
      target->SetBarIndex(bar);
      target->SetRest(FALSE);
      target->SetDuration(length);
      target->SetStartTick(start);
      target->SetVoice(voice);
      target->ApplyKeySignature(GetBarKeySignature(bar));
    } else if (mode == kInsertRest) {
      target->DeleteAllNotes();
      target->MakeRest(start, static_cast<std::int16_t>(length));
      UpdateAllViews(nullptr, UpdateHint::RedrawAll);
    } else {
      target->SetRest(FALSE);
      target->SetDuration(length);
      target->SetVoice(voice);
      target->SetStartTick(start);
      target->DeleteAllNotes();
      target->AddNote(buildNote(midi))->SetMidiNote(midi);
    }
    // A new event still has to enter the voice's list, while a reused rest is already there and
    // only the numbering after the erased events needs renewing.
    if (fresh) target = track->InsertEvent(voice, std::move(fresh));
    else track->RenumberEvents(voice, 0);
    target->SelectNotesInRect(1, nullptr);
    m_selectedEvents.push_back(target);
    if (advance) m_insertTick = static_cast<int>(target->GetEndTick());
  }

  SetModifiedFlag();
  // The index is rebuilt before the rests are filled, as in Delete and Paste.
  RebuildBarEventIndex(t);
  FillRestsAndBeam(t, bar, 1);
  services.CountFretNote(*this, string, fret, 1);
  services.SetScoreCaret(*this, string, m_insertTick, t);
  return midi;
}
