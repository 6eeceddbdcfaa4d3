/*
 * Plays one song: the document is compiled into m_midi, sent to the host's output through a
 * short-lived player, and the position words that come back move the cursor, note markers and
 * loop. Output and views are looked up at each use and may be null, so the steps that need them
 * are guarded. The document's playing flag decides whether Play starts or stops. The output's song
 * thread reads the lists in m_midi, so ForgetContext has to come before they are rebuilt or
 * destroyed.
 */
#include "app/song_transport.h"

#include "app/child_frame.h"
#include "app/main_frame.h"
#include "app/qvx20_app.h"
#include "midi/midi_input.h"
#include "midi/midi_output.h"
#include "midi/midi_output_player.h"
#include "model/document.h"
#include "model/note.h"
#include "platform/core/msgbox.h"
#include "views/playback_views.h"

namespace {
// Holds no frame pointer: each call looks the main frame up, and without one the getters give null
// and the setters do nothing.
class CMainFrameHost : public ITransportHost {
public:
  CMidiOutput* GetMidiOutput() override { return Frame() ? Frame()->GetMidiOutput() : nullptr; }
  CMidiInput* GetMidiInput() override { return Frame() ? Frame()->GetMidiInput() : nullptr; }
  void SetPlaybackTarget(CQVX20Doc* doc, CChildFrame* frame) override {
    if (CMainFrame* f = Frame()) f->SetPlaybackTarget(doc, frame);
  }
  CQVX20Doc* GetPlaybackTarget() override {
    CMainFrame* f = Frame();
    // The document is handed out only while the frame still counts it as registered; otherwise
    // callers get null.
    return f && f->IsPlaybackTargetRegistered() ? f->GetPlaybackDocument() : nullptr;
  }
  void ReleasePlaybackTarget(CQVX20Doc* doc) override {
    if (CMainFrame* f = Frame()) f->ReleasePlaybackTarget(doc);
  }

private:
  static CMainFrame* Frame() { return GetQVX20MainFrame(); }
};
}  // namespace

// One stateless host serves every caller; it is built at the first call and callers must not
// delete it.
ITransportHost* MainFrameTransportHost() {
  static CMainFrameHost host;
  return &host;
}

CSongTransport::CSongTransport(CQVX20Doc& doc, ITransportHost* host) : m_doc(doc), m_host(host) {
  m_midi.SetDocument(&doc);
  m_midi.SetTempo(CQVX20Doc::MicrosecondsPerQuarter(doc.GetTempo()));
}

CSongTransport::~CSongTransport() {
  // The output's song thread must not read this song's lists once they are gone.
  if (CMidiOutput* out = Output()) out->ForgetContext(&m_midi.GetCollection());
  // The host may still hold this document as its playback target, so it lets go before the
  // transport is gone.
  if (m_host) m_host->ReleasePlaybackTarget(&m_doc);
}

CMidiOutput* CSongTransport::Output() const { return m_host ? m_host->GetMidiOutput() : nullptr; }

IScorePlaybackView* CSongTransport::ScoreView() const {
  // Looked up each time: a song window that closed leaves nothing cached behind.
  return dynamic_cast<IScorePlaybackView*>(m_doc.FindView("CQVX20View"));
}

// The view interface is cross-cast to CViewLink to reach its window. A null view, or one without a
// song window, still registers the song, with a null frame.
void CSongTransport::Register(IScorePlaybackView* view) {
  if (!m_host) return;
  CChildFrame* frame = nullptr;
  if (auto* link = dynamic_cast<CViewLink*>(view)) frame = dynamic_cast<CChildFrame*>(link->GetParentFrameTarget());
  m_host->SetPlaybackTarget(&m_doc, frame);
}

// Works as a toggle: called while the song plays, it silences the output, clears the marks and
// returns. In both cases the output is first stopped and opened again.
void CSongTransport::Play() {
  CMidiOutput* out = Output();
  if (!out) return;
  out->Stop();
  out->Open();
  CMidiOutputPlayer player(*out);
  if (m_doc.IsPlaying()) {
    m_doc.SetPlaying(FALSE);
    m_midi.ResetOutput(player);
    EraseLitNotes();
    return;
  }
  // Another song that played loses the output: its flag and cursor go with it.
  if (CQVX20Doc* previous = m_host->GetPlaybackTarget(); previous && previous != &m_doc && previous->IsPlaying())
    previous->OnPlaybackDone();
  IScorePlaybackView* view = ScoreView();
  m_doc.SetPlaying(TRUE);
  Register(view);
  out->SetSpeed(m_doc.GetSpeedOffset());
  // The song is compiled from the first bar in sight, or from bar 0 without a score view.
  const int first = view ? view->GetFirstVisibleBar() : 0;
  CompileSong(first, 0);
  if (!out->IsOpen()) out->Open();
  // Loop play takes the play list and returns here, so it gets no count-in.
  if (m_doc.IsLoopPlay()) {
    m_midi.PlaySelection(player, m_doc.GetPlayList(), CQVXMidi::kEndlessLoop, m_doc.GetMetronomeMode());
    return;
  }
  // The count-in follows the first bar played, with 4/4 when that bar is absent. In 6/8 it is
  // given 6 and kTicksPerWhole / 8. The test of the denominator keeps the division from failing on
  // zero.
  int numerator = 4, denominator = 4;
  if (const CBarInfo2* bar = m_doc.GetBarAt(first)) bar->GetTimeSignature(&numerator, &denominator);
  if (denominator <= 0) denominator = 4;
  m_midi.SetCountIn(numerator, CQVXMidi::kTicksPerWhole / denominator);
  m_midi.Play(player, 0);
}

// Flag and marks are cleared even without an output. The flag goes down before the views are
// updated, so a view that reads it then finds the song stopped.
void CSongTransport::Stop() {
  if (CMidiOutput* out = Output()) out->Stop();
  EraseLitNotes();
  m_doc.SetPlaying(FALSE);
  m_doc.UpdateAllViews(nullptr, UpdateHint::Transport);
}

void CSongTransport::OnPlaybackDone() {
  m_doc.SetPlaying(FALSE);
  EraseLitNotes();
}

void CSongTransport::EraseLitNotes() {
  if (IScorePlaybackView* view = ScoreView()) view->ErasePlayCursor();
  // Notes cut off by the stop send no end: their markers would stay.
  if (auto* fret = dynamic_cast<IFretPlaybackView*>(m_doc.FindView("CFretView"))) fret->EraseNoteMarkers();
}

void CSongTransport::Rewind() {
  if (IScorePlaybackView* view = ScoreView()) view->ScrollToBar(0);
}

// Bars count from 0: twelve bars scroll to bar 11, and an empty song to bar 0 instead of -1.
void CSongTransport::End() {
  if (IScorePlaybackView* view = ScoreView()) view->ScrollToBar(std::max(m_doc.GetBarCount() - 1, 0));
}

void CSongTransport::ShowBar(int bar) {
  if (IScorePlaybackView* view = ScoreView()) view->SetFirstVisibleBar(bar);
}

// Does nothing unless the input exists and opens; the notify setting is made before the input
// starts.
void CSongTransport::Record() {
  CMidiInput* in = m_host ? m_host->GetMidiInput() : nullptr;
  if (!in || !in->OpenOrReport()) return;
  in->SetNotify(1);
  in->Start();
}

void CSongTransport::CompileSong(int firstBar, int notesOnly) {
  CMidiOutput* out = Output();
  // The lists are about to change: a song thread reading them ends first.
  if (out) out->ForgetContext(&m_midi.GetCollection());
  const int mode = notesOnly ? static_cast<int>(CompileMode::NotesOnly) : m_doc.GetMetronomeMode();
  // The compile stands first in the condition and so runs every time; only the message is limited
  // to once per transport.
  if (!m_midi.CompileSong(firstBar, mode, m_doc.GetCompileAttachedMidi() != 0, out) && !m_toldCutShort) {
    m_toldCutShort = true;
    AfxMessageBox(CQVXMidi::kCutShortText, MB_ICONEXCLAMATION);
  }
}

void CSongTransport::OnPlaybackPosition(DWORD position, std::uint64_t noteSerial) {
  switch (PositionWord::KindOf(position)) {
    case PositionWord::Kind::Note: {
      // A note edited away since the thread queued its position is dropped.
      CNote2* note = CNote2::FromSerial(noteSerial);
      if (!note) return;
      const bool start = PositionWord::IsNoteStart(position);
      // The fretboard follows the current track only, while the score view below is told of notes
      // of every track.
      if (PositionWord::NoteTrack(position) == m_doc.GetCurrentTrackIndex())
        if (auto* fret = dynamic_cast<IFretPlaybackView*>(m_doc.FindView("CFretView"))) fret->ShowNoteMarker(note, start);
      if (IScorePlaybackView* view = ScoreView()) view->ShowPlayingNote(note, start);
      break;
    }
    case PositionWord::Kind::Beat:
      if (IScorePlaybackView* view = ScoreView()) view->MovePlayCursor(PositionWord::BeatTenths(position), PositionWord::BeatBar(position));
      break;
    // The loop is started again from this handler, with a player made for the one call.
    case PositionWord::Kind::RestartLoop:
      if (CMidiOutput* out = Output()) {
        CMidiOutputPlayer player(*out);
        m_midi.ReplayLoop(player);
      }
      break;
    default: break;
  }
}

void CSongTransport::PreparePlayback() {
  Register(ScoreView());
  m_midi.AddTempoEvent(CQVX20Doc::MicrosecondsPerQuarter(m_doc.GetTempo()), 0);
}
