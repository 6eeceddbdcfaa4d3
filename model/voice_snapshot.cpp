/*
 * Copies the edited voices of each tab track on construction and puts them back on Restore.
 * m_voices is one flat list with kEditedVoices entries per track, left empty for other kinds of
 * track, so both loops must walk it in the same order. Restore gives the copies away, so a
 * snapshot serves once.
 */
#include "model/voice_snapshot.h"

#include "model/bar_info.h"
#include "model/event.h"
#include "model/note.h"
#include "model/tab_track.h"

CVoiceSnapshot::CVoiceSnapshot(IVoiceSnapshotHost& song) {
  for (int t = 0; t < song.GetTrackCount(); ++t) {
    auto* tab = dynamic_cast<CTabTrack*>(song.GetTrack(t));
    for (int v = 0; v < CBarInfo2::kEditedVoices; ++v) {
      std::vector<std::unique_ptr<CEvent2>> copies;
      if (tab)
        for (const auto& e : *tab->GetVoice(v)) {
          auto c = std::make_unique<CEvent2>(tab, e->GetDocument());
          *c = *e;  // takes the event's song too
          c->SetBeamNumber(e->GetBeamNumber());  // not part of a copy
          copies.push_back(std::move(c));
        }
      m_voices.push_back(std::move(copies));
    }
  }
}

CVoiceSnapshot::~CVoiceSnapshot() = default;

void CVoiceSnapshot::Restore(IVoiceSnapshotHost& song) {
  // Comes first, while the selected events still exist.
  song.ClearEventSelection(1);
  std::size_t k = 0;
  for (int t = 0; k < m_voices.size() && t < song.GetTrackCount(); ++t) {
    auto* tab = dynamic_cast<CTabTrack*>(song.GetTrack(t));
    for (int v = 0; v < CBarInfo2::kEditedVoices; ++v, ++k) {
      if (!tab) continue;
      CEventList& list = *tab->GetVoice(v);
      // The play list holds raw pointers, which must go before clear() destroys the events.
      for (const auto& e : list) std::erase(song.GetPlayList(), e.get());
      list.clear();
      for (auto& e : m_voices[k]) {
        // The copies keep their notes' marks: what was selected is selected again.
        bool marked = e->GetSelected() != 0;
        // Worked out before the move below, which gives e away.
        for (int i = 0; i < e->GetNoteCount() && !marked; ++i) marked = e->GetNoteAt(i)->GetSelected() != 0;
        CEvent2* in = tab->InsertEvent(v, std::move(e));
        if (in && marked) song.AddToEventSelection(in);
      }
      tab->RenumberEvents(v, 0);
    }
  }
  song.RebuildBarEventIndex(-1);
}
