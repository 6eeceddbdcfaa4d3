/*
 * Answers what a song asks of the program by passing each request to the main frame, a dialog or
 * one of the song's own views. The main frame is looked up anew at each call, and a method that
 * calls into it or into a view does nothing, or returns a fallback, when the lookup gives null.
 * Answers come back as return values or through the caller's reference and pointer arguments.
 * InstallAppSongServices registers the one object through which these calls arrive.
 */
#include "app/app_song_services.h"

#include "app/child_frame.h"
#include "app/main_frame.h"
#include "app/qvx20_app.h"
#include "dialogs/midi_file_dialogs.h"
#include "dialogs/settings_sheets.h"
#include "dialogs/small_dialogs.h"
#include "midi/midifile.h"
#include "model/document.h"
#include "app/song_transport.h"
#include "views/fret_view.h"
#include "views/score_view.h"

namespace {
// Null when the song has no such view or the view found is of another class, so callers test the
// result.
CQVX20View* ScoreView(CQVX20Doc& doc) { return dynamic_cast<CQVX20View*>(doc.FindView("CQVX20View")); }

CMainFrame* MainFrame() { return GetQVX20MainFrame(); }
}  // namespace

void CAppSongServices::SendProgramChange(BYTE program, BYTE channel) {
  if (CMainFrame* frame = MainFrame()) frame->SendProgramChange(program, channel);
}

int CAppSongServices::GetLengthControl() const { return gLengthControl; }

CClipBuffer* CAppSongServices::GetCopyBuffer() {
  CMainFrame* frame = MainFrame();
  return frame ? &frame->GetClipBuffer() : nullptr;
}

int CAppSongServices::GetNoteDuration() const {
  CMainFrame* frame = MainFrame();
  // The qualified name reaches the base class's own length; a plain call would come back to this
  // override.
  return frame ? frame->GetNoteDuration() : CSongServices::GetNoteDuration();
}

// The leading :: picks the free function. Without it the name finds this method, which would call
// itself without end.
bool CAppSongServices::RunSelectTrackDialog(CQVX20Doc& doc, int* track) { return ::RunSelectTrackDialog(doc, track); }

void CAppSongServices::RunTrackSettings(CQVX20Doc& doc, bool tuningPageOnly) {
  RunTrackSettingsSheet(doc, tuningPageOnly);
}

void CAppSongServices::RunFileInformation(CQVX20Doc& doc) { RunFileInformationSheet(doc); }

void CAppSongServices::RunPlaybackSettings(CQVX20Doc& doc) { RunPlaybackSettingsSheet(doc); }

void CAppSongServices::RunPageSetup(CQVX20Doc& doc) { RunPageSetupSheet(doc); }

void CAppSongServices::RunTempos(CQVX20Doc& doc) { RunTemposDialog(doc); }

bool CAppSongServices::AskSaveAsPath(CQVX20Doc&, const CString& proposed, CString& path) {
  return AskSongSaveAsPath(MainFrame(), proposed, path);
}

bool CAppSongServices::AskExportMidiPath(CQVX20Doc&, CString& path) { return AskMidiFilePath(MainFrame(), true, path); }

bool CAppSongServices::ExportMidiFile(CQVX20Doc& doc, const CString& path) {
  return ExportSongMidiFile(doc, path, MainFrame());
}

bool CAppSongServices::RunReadMidiDialog(CQVX20Doc&, std::vector<CMidiFileEvent>& events) {
  CReadMidiDlg dlg(MainFrame());
  // Asked for whenever the dialog calls it, so no output pointer is kept here.
  dlg.m_getOutput = [] { return MainFrame() ? MainFrame()->GetMidiOutput() : nullptr; };
  if (dlg.DoModal() != IDOK) return false;
  // Cancel leaves the caller's events as they were; OK replaces them, and the pairing works on
  // that copy.
  events = dlg.m_events;
  PairNoteOffs(events);
  return true;
}

void CAppSongServices::RunImportMidi() { RunImportMidiCommand(MainFrame()); }

void CAppSongServices::RunImportTabDialog(CQVX20Doc&) {
  CImportTabDialog dlg(MainFrame());
  dlg.DoModal();
}

void RunImportMidiCommand(QWidget* parent) {
  CImportMidiDlg dlg(parent);
  if (dlg.DoModal() != IDOK || dlg.m_events.empty()) return;
  std::vector<CMidiFileEvent> events = dlg.m_events;
  PairNoteOffs(events);
  CQVX20App* app = GetQVX20App();
  // The document is made only once there are events to put in it, so a cancelled import opens no
  // blank song.
  auto* doc = app ? dynamic_cast<CQVX20Doc*>(app->OnFileNewDocument()) : nullptr;
  if (doc) doc->ImportMidiEvents(events);
}

std::unique_ptr<ISongTransport> CAppSongServices::CreateTransport(CQVX20Doc& doc) {
  return std::make_unique<CSongTransport>(doc, MainFrameTransportHost());
}

void CAppSongServices::SetScoreCaret(CQVX20Doc& doc, int string, int tick, int track) {
  if (CQVX20View* view = ScoreView(doc)) view->SetCaret(string, tick, track, true);
}

void CAppSongServices::CountFretNote(CQVX20Doc& doc, int string, int fret, int delta) {
  // Only the sign of delta counts: 1 and 3 both pass true, 0 and -1 pass false.
  if (auto* pane = dynamic_cast<CFretView*>(doc.FindFretView()))
    pane->UpdateNoteCount(string, fret, pane->CellName(string, fret), delta > 0);
}

void CAppSongServices::ShowTempo(CQVX20Doc& doc, const CString& tempoText, float preset0, float preset1) {
  CQVX20View* view = ScoreView(doc);
  if (auto* frame = view ? dynamic_cast<CChildFrame*>(view->GetParentFrame()) : nullptr)
    frame->ShowTempo(QString::fromStdString(Cp1252ToUtf8(tempoText)), preset0, preset1);
}

void CAppSongServices::SetLastBar(CQVX20Doc& doc, int bar) {
  if (CQVX20View* view = ScoreView(doc)) view->SetLastBar(bar);
}

void InstallAppSongServices() {
  // Static because SetSongServices gets its address, which must stay good after this function
  // returns.
  static CAppSongServices services;
  SetSongServices(&services);
}
