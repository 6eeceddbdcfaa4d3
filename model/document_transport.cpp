// The document's side of playback: the transport commands, tempo and speed, the
// metronome switch and the loop's play list. Compiling and playing are the transport's.
#include <cmath>

#include "model/document.h"
#include "model/song_services.h"
#include "model/song_transport.h"
#include "model/tab_track.h"

// The base services supply no transport, so with them play, rewind and record do nothing, and the
// document keeps its playing flag itself.
std::unique_ptr<ISongTransport> CSongServices::CreateTransport(CQVX20Doc&) { return nullptr; }

void CQVX20Doc::RegisterTransportCommands() {
  // Rewind and End are disabled during playback, while Stop stays enabled at all times so it can
  // also clear a leftover playing state.
  auto notPlaying = [this](CCmdUI& ui) { ui.Enable(!IsPlaying()); };
  m_commandMap.On(cmd::Rewind, [this] { OnRewind(); });
  m_commandMap.OnUpdate(cmd::Rewind, notPlaying);
  m_commandMap.On(cmd::Play, [this] { OnPlay(); });
  m_commandMap.OnUpdate(cmd::Play, [this](CCmdUI& ui) { ui.SetCheck(IsPlaying() ? 1 : 0); });
  m_commandMap.On(cmd::End, [this] { OnEnd(); });
  m_commandMap.OnUpdate(cmd::End, notPlaying);
  m_commandMap.On(cmd::Stop, [this] { OnStop(); });
  m_commandMap.OnUpdate(cmd::Stop, [](CCmdUI& ui) { ui.Enable(true); });
  m_commandMap.On(cmd::Record, [this] { OnPlayRecord(); });
  m_commandMap.OnUpdate(cmd::Record, [this](CCmdUI& ui) { ui.Enable(IsEditing() != 0); });
  m_commandMap.On(cmd::SongMetronome, [this] { OnMetronome(); });
  m_commandMap.OnUpdate(cmd::SongMetronome, [this](CCmdUI& ui) { ui.SetCheck(m_metronomeMode != 0 ? 1 : 0); });
  m_commandMap.OnUpdate(cmd::SongLoops, [this](CCmdUI& ui) {
    ui.SetCheck(IsLoopPlay() ? 1 : 0);
    ui.Enable(!IsEditing());
  });
}

// Creates the transport on first use and at most once. A null result is remembered too, so
// services installed later are not asked again. Scratch documents get none, and every caller must
// handle null.
ISongTransport* CQVX20Doc::GetTransport() {
  if (!m_transportMade && !m_bScratch) {
    // Set before the call, so a request that comes back here during creation returns null instead
    // of making a second transport.
    m_transportMade = true;
    m_transport = GetSongServices().CreateTransport(*this);
  }
  return m_transport.get();
}

void CQVX20Doc::OnPlay() {
  if (ISongTransport* t = GetTransport()) t->Play();
}

void CQVX20Doc::OnStop() {
  if (ISongTransport* t = GetTransport()) {
    t->Stop();
    return;
  }
  // Without a transport nobody else would clear the flag, and the Play button would stay checked.
  m_bPlaying = FALSE;
  UpdateAllViews(nullptr, UpdateHint::Transport);
}

void CQVX20Doc::OnRewind() {
  if (ISongTransport* t = GetTransport()) t->Rewind();
}

void CQVX20Doc::OnEnd() {
  if (ISongTransport* t = GetTransport()) t->End();
}

void CQVX20Doc::OnPlayRecord() {
  if (ISongTransport* t = GetTransport()) t->Record();
}

void CQVX20Doc::OnMetronome() {
  m_metronomeMode = m_metronomeMode == 0 ? 1 : 0;
  // The compiled song depends on this switch, so it is marked for compiling again.
  SetNeedsCompile(1);
}

void CQVX20Doc::CompileSong(int firstBar, int notesOnly) {
  if (ISongTransport* t = GetTransport()) t->CompileSong(firstBar, notesOnly);
}

void CQVX20Doc::OnPlaybackPosition(DWORD position, std::uint64_t noteSerial) {
  if (ISongTransport* t = GetTransport()) t->OnPlaybackPosition(position, noteSerial);
}

void CQVX20Doc::OnPlaybackDone() {
  if (ISongTransport* t = GetTransport()) {
    t->OnPlaybackDone();
    return;
  }
  m_bPlaying = FALSE;
}

void CQVX20Doc::PreparePlayback() {
  if (ISongTransport* t = GetTransport()) t->PreparePlayback();
}

// A minute has 60,000,000 microseconds: 120 beats give 500,000 for each quarter, and a tempo of 0
// gives 60,000,000.
int CQVX20Doc::MicrosecondsPerQuarter(float bpm) {
  // A tempo of 0 or less (or not a number) would never end a beat; it counts as the lowest.
  const double b = std::isfinite(bpm) && bpm > 0 ? static_cast<double>(bpm) : 1.0;
  return static_cast<int>(60000000.0f / static_cast<float>(b));
}

void CQVX20Doc::SetTempo(float bpm) {
  // The tempo is kept exactly as given; the lower limit applies only to the value handed to the
  // transport.
  m_tempo = bpm;
  if (ISongTransport* t = GetTransport()) t->SetTempo(MicrosecondsPerQuarter(bpm));
}

void CQVX20Doc::SetNeedsCompile(int flag) {
  if (ISongTransport* t = GetTransport()) t->SetNeedsCompile(flag);
}

// Stops playback before the play list is replaced. Null picks the first loop, or no loop when the
// list is empty, which leaves the play list empty. A negative start counts as tick 0, and a bar
// that is not found shows as bar 0.
void CQVX20Doc::SelectLoop(CQVXRepeat* loop) {
  if (IsPlaying()) OnStop();
  m_pCurrentLoop = loop ? loop : (m_loops.empty() ? nullptr : m_loops.front().get());
  BuildLoopEventList(m_pCurrentLoop);
  if (m_pCurrentLoop) {
    const int bar = FindBarAtTick(static_cast<std::uint32_t>(std::max(m_pCurrentLoop->GetStart(), 0)));
    if (ISongTransport* t = GetTransport()) t->ShowBar(bar < 0 ? 0 : bar);
  }
  UpdateAllViews(nullptr, UpdateHint::Transport);
}

// Stores a new loop bound to this document with the contents copied in; the object passed in is
// destroyed on return. Callers must keep the returned pointer, which the document owns, and not
// the one they gave.
CQVXRepeat* CQVX20Doc::AddLoop(std::unique_ptr<CQVXRepeat> loop) {
  if (!loop) return nullptr;
  auto fresh = std::make_unique<CQVXRepeat>(this);
  fresh->CopyFrom(*loop);
  m_loops.push_back(std::move(fresh));
  return m_loops.back().get();
}

bool CQVX20Doc::DeleteLoop(int index) {
  // Loop 0 cannot be deleted. That is also why selecting null below is enough: it falls back to
  // loop 0, which is never the one being erased.
  if (index < 1 || index >= static_cast<int>(m_loops.size())) return false;
  // Playback and the play list let go of the loop before it is freed.
  if (m_loops[static_cast<std::size_t>(index)].get() == m_pCurrentLoop) SelectLoop(nullptr);
  m_loops.erase(m_loops.begin() + index);
  return true;
}

// Collects borrowed event pointers from voices 0 and 1 of the tablature tracks. Both ends count:
// for a loop from 480 to 960, an event starting at 960 is included. The result is the track count,
// not the number of events found.
int CQVX20Doc::BuildLoopEventList(CQVXRepeat* loop) {
  m_playList.clear();
  m_playList.reserve(100);
  if (!loop) return GetTrackCount();
  const std::int64_t first = loop->GetStart(), last = loop->GetEnd();
  for (const auto& track : m_tracks) {
    auto* tab = dynamic_cast<CTabTrack*>(track.get());
    if (!tab) continue;
    for (int voice = 0; voice < 2; ++voice) {
      for (const auto& e : *tab->GetVoice(voice)) {
        const std::int64_t start = static_cast<std::int32_t>(e->GetStartTick());
        // Stopping here relies on each voice being ordered by start tick; an unsorted voice would
        // lose events.
        if (start > last) break;
        if (start >= first) m_playList.push_back(e.get());
      }
    }
  }
  return GetTrackCount();
}
