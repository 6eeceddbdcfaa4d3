// The document's track, tuning and instrument commands.
#include <algorithm>
#include <cmath>

#include "model/document.h"
#include "model/song_services.h"
#include "model/tab_track.h"
#include "platform/core/msgbox.h"

namespace {
// Stands in whenever no services are installed, so GetSongServices can return a reference and
// callers need no null test.
CSongServices g_defaultServices;
CSongServices* g_services = nullptr;
}  // namespace

// Returns the previous pointer so a caller can put it back later; passing null goes back to the
// default object. The pointer is not owned here, so the installed object must live until it is
// replaced.
CSongServices* SetSongServices(CSongServices* services) {
  CSongServices* previous = g_services;
  g_services = services;
  return previous;
}

CSongServices& GetSongServices() { return g_services ? *g_services : g_defaultServices; }

// Fills the whole command map: the song commands here, then the edit, settings, transport and file
// groups. Adding, deleting and inserting measures are greyed out unless the document is being
// edited; the other commands in this function get no update handler.
void CQVX20Doc::RegisterSongCommands() {
  auto whileEditing = [this](CCmdUI& ui) { ui.Enable(IsEditing() != 0); };
  m_commandMap.On(cmd::AddMeasure, [this] { OnAddMeasure(); });
  m_commandMap.OnUpdate(cmd::AddMeasure, whileEditing);
  m_commandMap.On(cmd::TrackAdd, [this] { OnTrackAdd(); });
  m_commandMap.OnUpdate(cmd::TrackAdd, whileEditing);
  m_commandMap.On(cmd::TrackDelete, [this] { OnTrackDelete(); });
  m_commandMap.OnUpdate(cmd::TrackDelete, whileEditing);
  m_commandMap.On(cmd::TrackSelect, [this] { OnTrackSelect(); });
  m_commandMap.On(cmd::TrackSettings, [this] { OnTrackSettings(); });
  m_commandMap.On(cmd::SetTuning, [this] { OnSetTuning(); });
  m_commandMap.On(cmd::StandardTuning, [this] { OnTuningPreset(cmd::StandardTuning); });
  m_commandMap.On(cmd::EbTuning, [this] { OnTuningPreset(cmd::EbTuning); });
  RegisterEditCommands();
  RegisterSettingsCommands();
  RegisterTransportCommands();
  RegisterFileCommands();
}

// An index outside the list gives null instead of failing, so callers must test the result.
CTrackBase* CQVX20Doc::GetTrack(int i) const {
  return i >= 0 && i < GetTrackCount() ? m_tracks[static_cast<std::size_t>(i)].get() : nullptr;
}

CTabTrack* CQVX20Doc::AppendTabTrack() {
  auto track = std::make_unique<CTabTrack>();
  track->Init(this);
  track->SetHost(this);
  // The index is taken before push_back, when the count still equals the new track's position. The
  // raw pointer returned stays good as the list grows, because the list moves owning pointers and
  // not the tracks themselves.
  track->SetIndex(GetTrackCount());
  CTabTrack* raw = track.get();
  m_tracks.push_back(std::move(track));
  return raw;
}

// Needed after a track is removed, since later tracks shift down by one. The events of each voice
// are renumbered from 0 as well.
void CQVX20Doc::RenumberTracks() {
  for (int i = 0; i < GetTrackCount(); ++i) {
    CTrackBase& t = *m_tracks[static_cast<std::size_t>(i)];
    t.SetIndex(i);
    for (int v = 0; v < CTabTrack::kVoiceCount; ++v) t.RenumberEvents(v, 0);
  }
}

void CQVX20Doc::SetCurrentTrack(int index) {
  // With no tracks the upper bound becomes 0, so the current index never turns negative here.
  m_currentTrack = std::clamp(index, 0, std::max(0, GetTrackCount() - 1));
  UpdateAllViews(nullptr, UpdateHint::CurrentTrack);
}

// Unlike SetCurrentTrack, a bad index selects the last track and reports 0, and no view is told of
// the change.
int CQVX20Doc::TrySetCurrentTrack(int index) {
  if (index >= 0 && index < GetTrackCount()) {
    m_currentTrack = index;
    return 1;
  }
  m_currentTrack = std::max(0, GetTrackCount() - 1);
  return 0;
}

// A nonzero argument asks for the document's own tuning. Otherwise the current track's tuning wins
// and the document's is the fallback, so the result is never null.
CQVXTuning* CQVX20Doc::GetTuning(int documentOwn) {
  if (!documentOwn)
    if (CTrackBase* t = GetCurrentTrack(); t && t->GetTuning()) return t->GetTuning();
  return &m_tuning;
}

int CQVX20Doc::GetOpenStringNote(int string) const {
  if (CTrackBase* t = GetCurrentTrack(); t && t->GetTuning()) return t->GetTuning()->GetStringNote(string);
  return m_tuning.GetStringNote(string);
}

int CQVX20Doc::GetCurrentTrackProgram() const {
  const CTrackBase* t = GetCurrentTrack();
  return t ? t->GetProgram() : m_program;
}

// Values are zero-based while the message counts from one: 0 is accepted and 128 is refused. The
// stored program is what GetCurrentTrackProgram reports when there is no current track.
void CQVX20Doc::SetInstrument(int program) {
  if (program < 0 || (program & 0x80)) {
    AfxMessageBox("The midi instrument must be a value between 1 and 128.", MB_ICONEXCLAMATION);
    return;
  }
  m_program = static_cast<std::uint8_t>(program);
  for (BYTE channel = 0; channel < CTrackBase::kChannelStrings; ++channel)
    GetSongServices().SendProgramChange(m_program, channel);
}

void CQVX20Doc::OnTrackAdd() {
  if (GetTrackCount() >= kMaxTracks) {
    AfxMessageBox("You are limited to 6 tracks in the current version of QVX.", MB_ICONEXCLAMATION);
    return;
  }
  CTabTrack* track = AppendTabTrack();
  track->SetFirstChannel(kAddedTrackFirstChannel);
  track->SetName(CString::Formatted("Track %d", track->GetIndex() + 1));
  m_currentTrack = track->GetIndex();

  // The stave must hold all tracks at once, so the new height is the sum over the list, which
  // already includes the track just added.
  int total = 0;
  for (const auto& t : m_tracks) total += t->GetHeight();
  // The first track may arrive before there is a stave, and the height and layout steps below need
  // one.
  if (m_staves.empty()) {
    CQVXStave& s = m_staves.emplace_back();
    s.SetDocument(this);
    s.SetLayoutHost(this);
  }
  SetStaveHeights(total);
  LayoutStavesAndPages(1, 0);
  SetModifiedFlag();
  UpdateAllViews(nullptr, UpdateHint::RedrawAll);
}

void CQVX20Doc::OnTrackDelete() {
  if (GetTrackCount() <= 1) {
    AfxMessageBox("You cannot delete this track. You must have at least one track.", MB_ICONEXCLAMATION);
    return;
  }
  // The selections and the play list may point at the track's events.
  m_selectedEvents.clear();
  m_playList.clear();
  // The clamp keeps the iterator inside the list even if the current index is out of range; the
  // check above guarantees at least two tracks.
  m_tracks.erase(m_tracks.begin() + std::clamp(m_currentTrack, 0, GetTrackCount() - 1));
  RenumberTracks();
  RebuildBarEventIndex(-1);
  // Deleting the last of three tracks leaves index 2 with a count of 2, so the current track
  // becomes 1. Deleting an earlier one keeps the index, which now names the track that followed.
  if (m_currentTrack > GetTrackCount() - 1) m_currentTrack = GetTrackCount() - 1;
  SetModifiedFlag();
  UpdateAllViews(nullptr, UpdateHint::RedrawAll);
}

void CQVX20Doc::OnTrackSelect() {
  // The dialog edits a local copy, so cancelling leaves the current track alone.
  int track = m_currentTrack;
  if (!GetSongServices().RunSelectTrackDialog(*this, &track)) return;
  m_currentTrack = std::clamp(track, 0, std::max(0, GetTrackCount() - 1));
  UpdateAllViews(nullptr, UpdateHint::RedrawAll);
}

void CQVX20Doc::OnTrackSettings() {
  GetSongServices().RunTrackSettings(*this, false);
  UpdateAllViews(nullptr, UpdateHint::RedrawAll);
}

// Runs the same service as OnTrackSettings, with the flag set to true.
void CQVX20Doc::OnSetTuning() {
  GetSongServices().RunTrackSettings(*this, true);
  UpdateAllViews(nullptr, UpdateHint::RedrawAll);
}

// Applies to tablature tracks only; another kind of track, or none, leaves the document
// unmodified. The flat preset is the default tuning transposed by -1.
void CQVX20Doc::OnTuningPreset(UINT id) {
  auto* track = dynamic_cast<CTabTrack*>(GetCurrentTrack());
  if (!track) return;
  CQVXTuning tuning;  // "Standard"
  if (id == cmd::EbTuning) tuning.SetTranspose(-1);
  track->SetTuning(tuning);
  SetModifiedFlag();
  UpdateAllViews(nullptr, UpdateHint::RedrawAll);
}
