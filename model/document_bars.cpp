// The document's bar commands, the bar/event index and the links from bars to key
// signatures.
#include <algorithm>

#include "model/clip_buffer.h"
#include "model/document.h"
#include "model/song_services.h"
#include "model/tab_track.h"
#include "platform/core/msgbox.h"

namespace {
// A key signature's start bar after bars [first, first + count) were deleted: keys inside
// the gap move to its first bar, keys after it move back with their music.
int StartAfterDelete(int start, int first, int count) {
  // With bars 4 to 6 deleted (first 4, count 3), a start of 2 stays 2, 5 becomes 4 and 9 becomes
  // 6. DeleteMeasures maps repeat targets through here as well.
  if (start < first) return start;
  if (start < first + count) return first;
  return start - count;
}
}  // namespace

CBarInfo2* CQVX20Doc::GetBarAt(int index) const {
  return index >= 0 && index < GetBarCount() ? m_bars[static_cast<std::size_t>(index)].get() : nullptr;
}

bool CQVX20Doc::LookupBarEvent(std::uint32_t key, std::uint32_t* value) const {
  return m_barEventIndex.Find(key, value);
}

// Null covers both an index outside the track list and a track that is not a CTabTrack. The loops
// below treat null as a voice without events.
CEventList* CQVX20Doc::GetVoiceEvents(int track, int voice) const {
  auto* tab = dynamic_cast<CTabTrack*>(GetTrack(track));
  return tab ? tab->GetVoice(voice) : nullptr;
}

bool CQVX20Doc::IsTablatureTrack(int track) const {
  const CTrackBase* t = GetTrack(track);
  return t && t->GetKind() == CTrackBase::Kind::Tablature;
}

// Unlike the two-argument form, this appends at the back and does not look for an earlier entry of
// the same event. A null event is ignored.
void CQVX20Doc::SelectEvent(CEvent2* e) {
  if (e) m_selectedEvents.push_back(e);
}

void CQVX20Doc::AddEventToCopyBuffer(const CEvent2& e) {
  if (CClipBuffer* buffer = GetSongServices().GetCopyBuffer()) buffer->AddEvent(e);
}

int CQVX20Doc::GetLengthControl() const { return GetSongServices().GetLengthControl(); }

// The end tick is exclusive, so a tick on a boundary belongs to the later bar: with bars 0-400 and
// 400-700, tick 400 gives bar 1 and tick 700 gives -1.
int CQVX20Doc::FindBarAtTick(std::uint32_t tick) const {
  for (int i = 0; i < GetBarCount(); ++i) {
    const CBarInfo2& b = *m_bars[static_cast<std::size_t>(i)];
    if (b.GetStartTick() <= tick && tick < b.GetEndTick()) return i;
  }
  return -1;
}

// The starts are a running sum of the lengths: lengths 400, 300 and 400 give starts 0, 400 and
// 700.
int CQVX20Doc::RecomputeBarStarts() {
  std::uint32_t start = 0;
  for (auto& b : m_bars) {
    b->SetStartTick(start);
    start += static_cast<std::uint32_t>(b->GetLength());
  }
  return GetBarCount();
}

// For each bar, track and voice the index stores how many of the voice's events start before the
// bar, which is also the position of the first event at or after its start. One forward pass per
// voice finds this, so the event list must be in start order and the bars in tick order. Bars are
// renumbered even when a single track is rebuilt.
void CQVX20Doc::RebuildBarEventIndex(int track) {
  for (int l = 0; l < GetBarCount(); ++l) m_bars[static_cast<std::size_t>(l)]->SetIndex(l);
  const int first = track < 0 ? 0 : track;
  const int last = track < 0 ? GetTrackCount() - 1 : std::min(track, GetTrackCount() - 1);
  if (track < 0) {
    m_barEventIndex.clear();
  } else {
    m_barEventIndex.EraseTrack(static_cast<int>(BarEventKey(0, track, 0)));
  }
  for (int t = first; t <= last; ++t) {
    for (int v = 0; v < CBarInfo2::kEditedVoices; ++v) {
      CEventList* list = GetVoiceEvents(t, v);
      const std::size_t n = list ? list->size() : 0;
      std::size_t k = 0;
      for (int l = 0; l < GetBarCount(); ++l) {
        const CBarInfo2& bar = *m_bars[static_cast<std::size_t>(l)];
        std::uint32_t value = static_cast<std::uint32_t>(k);
        // The flag says that the position holds an event, not that the event lies in this bar.
        // With two events in bar 0 and one in bar 2, bars 0 to 2 store 0, 2 and 2 with the flag,
        // and bar 3 stores 3 without it.
        if (n > 0 && k < n) value |= kBarEventExists;
        m_barEventIndex[BarEventKey(l, t, v)] = value;
        // k carries on from bar to bar. Events that start at or after the end of the last bar are
        // not reached and keep the numbers they had.
        while (k < n && (*list)[k]->GetStartTick() < bar.GetEndTick()) {
          CEvent2& e = *(*list)[k];
          e.SetBarIndex(l);
          e.SetIndex(static_cast<int>(k));
          e.SetTrackIndex(t);
          ++k;
        }
      }
    }
  }
}

void CQVX20Doc::FillRestsAndBeam(int track, int bar, int force) {
  if (bar < 0) FillRestsAndBeamBars(track, 0, GetBarCount() - 1, force);
  else FillRestsAndBeamBars(track, bar, bar, force);
}

void CQVX20Doc::FillRestsAndBeamBars(int track, int firstBar, int lastBar, int force) {
  const int firstTrack = track < 0 ? 0 : track;
  const int lastTrack = track < 0 ? GetTrackCount() - 1 : std::min(track, GetTrackCount() - 1);
  // In a song without bars lastBar becomes -1, so the range check below returns before any bar is
  // touched.
  firstBar = std::max(firstBar, 0);
  lastBar = std::min(lastBar, GetBarCount() - 1);
  if (firstBar > lastBar) return;
  constexpr int kVoices = CBarInfo2::kEditedVoices;
  for (int t = firstTrack; t <= lastTrack; ++t) {
    CTrackBase* tr = GetTrack(t);
    RebuildBarEventIndex(t);
    // Each bar sees the index as a rebuild just before it would leave it: the rests that
    // earlier bars gained move the first events of this bar and the next one on.
    std::vector<std::uint32_t> built[kVoices];
    // One bar past the range is recorded too, because each step below refreshes the entry of the
    // following bar as well. The flag is stripped so that the plain positions can be added to.
    for (int v = 0; v < kVoices; ++v)
      for (int b = firstBar; b <= lastBar + 1 && b < GetBarCount(); ++b)
        built[v].push_back(m_barEventIndex[BarEventKey(b, t, v)] & ~kBarEventExists);
    std::size_t shift[kVoices] = {};
    for (int b = firstBar; b <= lastBar; ++b) {
      // The entries of both voices are brought up to date before either voice is filled.
      for (int v = 0; v < kVoices; ++v) {
        const CEventList* list = GetVoiceEvents(t, v);
        const std::size_t n = list ? list->size() : 0;
        for (int l = b; l <= b + 1 && l < GetBarCount(); ++l) {
          // If bar 5 was built with position 10 and the earlier bars of the range gained 2 rests,
          // its entry becomes 12. The flag is worked out again from the current list size.
          const std::uint32_t k = built[v][static_cast<std::size_t>(l - firstBar)] + static_cast<std::uint32_t>(shift[v]);
          m_barEventIndex[BarEventKey(l, t, v)] = k | (k < n ? kBarEventExists : 0);
        }
      }
      for (int v = 0; v < kVoices; ++v) {
        const CEventList* list = GetVoiceEvents(t, v);
        if (!list || list->empty()) continue;
        const std::size_t before = list->size();
        const int changed = tr->FillRests(b, v);
        // Without force, beams are redone just where FillRests reports a change.
        if (changed || force) tr->AutoBeam(b, v);
        // The subtraction is unsigned, yet a list that got shorter still works: the wrapped
        // difference brings the sum above to the right position.
        shift[v] += list->size() - before;
      }
    }
    // The loop patched index entries alone. This rebuild also renumbers the events behind the
    // inserted rests and corrects the entries of bars after the range.
    RebuildBarEventIndex(t);
  }
}

int CQVX20Doc::AppendMeasure(int barToRefresh) {
  AppendBars(1);
  const int newLast = GetBarCount() - 1;
  FillRestsAndBeam(-1, barToRefresh < 0 ? newLast : barToRefresh, 0);
  GetSongServices().SetLastBar(*this, newLast);
  return 1;
}

int CQVX20Doc::AppendMeasuresThrough(std::int64_t endTick) {
  // An empty song gets its 4/4 bar first, so that there is a last bar to measure from and to copy.
  if (m_bars.empty()) AppendBars(1);
  const std::int64_t last = m_bars.back()->GetEndTick();
  if (endTick <= last) return 0;
  const std::int64_t length = std::max(m_bars.back()->GetLength(), 1);
  // Rounds up to whole bars: from tick 800 to 1500 with bars of 400, (700 + 399) / 400 gives 2,
  // which reaches 1600. The minimum length of 1 keeps the division from failing on an empty bar.
  const int count = static_cast<int>((endTick - last + length - 1) / length);
  const int first = GetBarCount();
  AppendBars(count);
  FillRestsAndBeamBars(-1, first, GetBarCount() - 1, 0);
  GetSongServices().SetLastBar(*this, GetBarCount() - 1);
  return count;
}

void CQVX20Doc::AppendBars(int count) {
  for (int i = 0; i < count; ++i) {
    std::unique_ptr<CBarInfo2> bar;
    if (m_bars.empty()) {
      bar = std::make_unique<CBarInfo2>();
      bar->SetTimeSignature(4, 4);
    } else {
      const CBarInfo2& last = *m_bars.back();
      bar = std::make_unique<CBarInfo2>(last);
      // The copy continues in the same time signature, so it is not shown again.
      bar->ShowTimeSignature(FALSE);
      bar->SetBarlines(last.GetBarlines() & ~0xFFu);
      bar->SetStartTick(last.GetEndTick());
    }
    bar->SetDocument(this);
    bar->SetContext(this);
    // The bar is not in the list yet, so the count is its own index.
    bar->SetIndex(GetBarCount());
    m_bars.push_back(std::move(bar));
  }
  for (auto& b : m_bars) b->ReattachSymbols();
  // The links are made anew for the whole song, so the new bars get the key in force at their
  // position.
  AssignKeySignaturesToBars();
}

void CQVX20Doc::OnAddMeasure() {
  AppendMeasure(-1);
  LayoutStavesAndPages(0, 0);
  SetModifiedFlag();
  UpdateAllViews(nullptr, UpdateHint::RedrawAll);
}

int CQVX20Doc::InsertMeasures(int bar, int count) {
  if (bar < 0 || bar >= GetBarCount() || count <= 0) return 1;
  RebuildBarEventIndex(-1);
  const CBarInfo2& at = *m_bars[static_cast<std::size_t>(bar)];
  const int shift = count * at.GetLength();
  // Going from the last bar down, each bar moves into ticks that the bars after it have already
  // left. The shift is count times the length of the bar being copied: 2 bars of 300 make room for
  // 600.
  for (int i = GetBarCount() - 1; i >= bar; --i) m_bars[static_cast<std::size_t>(i)]->MoveBy(shift, -1);

  std::vector<std::unique_ptr<CBarInfo2>> copies;
  for (int i = 0; i < count; ++i) {
    auto copy = std::make_unique<CBarInfo2>(*m_bars[static_cast<std::size_t>(bar)]);
    copy->SetDocument(this);
    copy->SetContext(this);
    copies.push_back(std::move(copy));
  }
  m_bars.insert(m_bars.begin() + bar, std::make_move_iterator(copies.begin()), std::make_move_iterator(copies.end()));
  for (int i = bar; i < bar + count; ++i) {
    // Whatever start a copy brought along is replaced here. Each new bar starts where its
    // predecessor ends, so the loop must run upwards to fill the gap.
    const std::uint32_t start = i == 0 ? 0 : m_bars[static_cast<std::size_t>(i - 1)]->GetEndTick();
    m_bars[static_cast<std::size_t>(i)]->SetStartTick(start);
  }
  // Key changes and repeat targets stay with the music they belong to (the key at bar 0
  // stays there and governs the new bars too).
  for (auto& k : m_keySignatures)
    if (k->GetStartBar() >= bar && k->GetStartBar() > 0) k->SetStartBar(k->GetStartBar() + count);
  // A target of 0 or less is left alone. Inserting 2 bars at bar 4 turns target 4 into 6 and
  // leaves target 3.
  for (auto& b : m_bars)
    if (b->GetReturnToBar() > 0 && b->GetReturnToBar() >= bar) b->SetReturnToBar(b->GetReturnToBar() + count);

  RebuildBarEventIndex(-1);
  for (auto& b : m_bars) b->ReattachSymbols();
  AssignKeySignaturesToBars();
  SetModifiedFlag();
  UpdateAllViews(nullptr, UpdateHint::RedrawAll);
  return 1;
}

int CQVX20Doc::DeleteMeasures(int bar, int count) {
  const int n = GetBarCount();
  // A range that runs past the end is cut: in 8 bars, 10 bars from bar 5 become 3. After the cut a
  // valid range equals the whole song only when it starts at bar 0, and that is refused below.
  if (bar >= 0 && bar < n && count > 0) count = std::min(count, n - bar);
  if (n <= 1 || count >= n) {
    AfxMessageBox("You must have at least one measure in the song.", MB_ICONEXCLAMATION);
    return 0;
  }
  if (bar < 0 || bar >= n || count <= 0) return 0;
  RebuildBarEventIndex(-1);
  // The span is measured while the bars still exist, since the remaining music moves back by
  // exactly this much.
  const std::uint32_t s = m_bars[static_cast<std::size_t>(bar)]->GetStartTick();
  const std::uint32_t e = m_bars[static_cast<std::size_t>(bar + count - 1)]->GetEndTick();
  const int d = static_cast<int>(e - s);
  // The selections and the play list may point at events that go.
  m_selectedEvents.clear();
  m_playList.clear();
  // Deleting from the back keeps the lower indices valid. A bar's events go before the bar itself,
  // while it can still be asked to delete them.
  for (int i = bar + count - 1; i >= bar; --i) {
    for (int t = 0; t < GetTrackCount(); ++t) m_bars[static_cast<std::size_t>(i)]->DeleteEvents(t);
    m_selectedSymbols.clear();
    m_bars.erase(m_bars.begin() + i);
  }
  // The remaining bars and events still have their old ticks and therefore still match. This
  // closes the gap in the numbering before the bars are moved.
  RebuildBarEventIndex(-1);
  // Here the order is upwards, the reverse of InsertMeasures, so each bar moves into ticks already
  // free.
  for (int i = bar; i < GetBarCount(); ++i) m_bars[static_cast<std::size_t>(i)]->MoveBy(-d, -1);

  // Key changes follow their music; of several that fall into the gap the last one, the
  // key in force after it, survives; keys past the end go.
  for (auto& k : m_keySignatures) k->SetStartBar(StartAfterDelete(k->GetStartBar(), bar, count));
  // Deleting bars 5 to 7 turns key starts 2, 5, 6 and 9 into 2, 5, 5 and 6, and the first of the
  // two 5s is erased. i stays put after an erase so that a run of equal starts shrinks to its last
  // key. This relies on the list being sorted.
  for (std::size_t i = 0; i + 1 < m_keySignatures.size();) {
    if (m_keySignatures[i]->GetStartBar() == m_keySignatures[i + 1]->GetStartBar())
      m_keySignatures.erase(m_keySignatures.begin() + static_cast<std::ptrdiff_t>(i));
    else
      ++i;
  }
  // When the last bars go, a key from the gap lands on the new bar count and is dropped: 8 bars
  // less bars 6 and 7 puts a key at 7 on bar 6 of 6. A key at bar 0 stays.
  std::erase_if(m_keySignatures, [&](const auto& k) { return k->GetStartBar() > 0 && k->GetStartBar() >= GetBarCount(); });
  for (auto& b : m_bars)
    if (b->GetReturnToBar() > 0) b->SetReturnToBar(StartAfterDelete(b->GetReturnToBar(), bar, count));

  RebuildBarEventIndex(-1);
  // Bars hold plain pointers to the keys, and some keys may just have been destroyed, so the links
  // must be renewed before the views redraw.
  AssignKeySignaturesToBars();
  SetModifiedFlag();
  UpdateAllViews(nullptr, UpdateHint::RedrawAll);
  return 1;
}

CKeySignature* CQVX20Doc::GetBarKeySignature(int bar) const {
  const CBarInfo2* b = GetBarAt(bar);
  return b ? b->GetKeySignature() : nullptr;
}

void CQVX20Doc::AssignKeySignaturesToBars() {
  // Each bar takes the last key signature (the list is sorted) that starts at or before it.
  if (m_keySignatures.empty()) {
    for (auto& b : m_bars) b->SetKeySignature(nullptr);
    return;
  }
  // k only moves forward, so one pass serves all bars. With keys at 0 and 4, bars 0 to 3 take the
  // first and later bars the second. Bars before the first key's start also take the first key.
  std::size_t k = 0;
  for (int i = 0; i < GetBarCount(); ++i) {
    while (k + 1 < m_keySignatures.size() && m_keySignatures[k + 1]->GetStartBar() <= i) ++k;
    m_bars[static_cast<std::size_t>(i)]->SetKeySignature(m_keySignatures[k].get());
  }
}

// The list gets its own copy, so the caller keeps its key. The result is 1 in every case,
// including a null key, which changes nothing.
int CQVX20Doc::SetKeySignatureAt(const CKeySignature* key, int bar) {
  if (!key) return 1;
  auto copy = std::make_unique<CKeySignature>();
  copy->CopyFrom(*key);
  copy->SetStartBar(bar);
  if (m_keySignatures.empty()) {
    m_keySignatures.push_back(std::move(copy));
    AssignKeySignaturesToBars();
    return 1;
  }
  if (bar == 0) {
    // Bars keep pointing at the same object.
    m_keySignatures.front()->CopyFrom(*copy);
    // No new links are needed: bars ahead of the first key were already linked to it, so moving
    // its start to 0 changes no bar's key.
    m_keySignatures.front()->SetStartBar(0);
    return 1;
  }
  auto it = m_keySignatures.begin();
  for (; it != m_keySignatures.end(); ++it) {
    if ((*it)->GetStartBar() == bar) {
      (*it)->CopyFrom(*copy);
      (*it)->SetStartBar(bar);
      AssignKeySignaturesToBars();
      return 1;
    }
    // Stopping at the first later start makes the insertion below keep the list sorted, as
    // AssignKeySignaturesToBars requires. With keys at 0 and 8, a key for bar 4 goes between them.
    if ((*it)->GetStartBar() > bar) break;
  }
  m_keySignatures.insert(it, std::move(copy));
  AssignKeySignaturesToBars();
  return 1;
}

void CQVX20Doc::ApplyKeySignature(const CKeySignature* key, int firstBar, int lastBar) {
  if (m_bars.empty()) return;
  const CKeySignature* fallback = key ? key : (m_keySignatures.empty() ? nullptr : m_keySignatures.front().get());
  if (lastBar < 0 || lastBar >= GetBarCount()) lastBar = GetBarCount() - 1;
  if (firstBar < 0) firstBar = 0;
  if (firstBar > lastBar) return;
  const std::uint32_t end = m_bars[static_cast<std::size_t>(lastBar)]->GetEndTick();
  // The events' bar numbers are used as the last RebuildBarEventIndex left them, so the index must
  // be current when this is called.
  for (int t = 0; t < GetTrackCount(); ++t) {
    for (int v = 0; v < CBarInfo2::kEditedVoices; ++v) {
      CEventList* list = GetVoiceEvents(t, v);
      if (!list || list->empty()) continue;
      const int first = m_bars[static_cast<std::size_t>(firstBar)]->FindFirstEvent(t, v);
      if (first < 0) continue;
      for (std::size_t i = static_cast<std::size_t>(first); i < list->size(); ++i) {
        CEvent2& e = *(*list)[i];
        // The test is on the event's end, so an event that starts in the last bar but lasts beyond
        // it is not respelt, and the voice stops there.
        if (e.GetEndTick() > end) break;
        // Each bar is spelt in the key that governs it.
        const CKeySignature* own = GetBarKeySignature(e.GetBarIndex());
        e.ApplyKeySignature(own ? own : fallback);
      }
    }
  }
}
