// The song's file commands: Save As with its MIDI branch, the Save rule, MIDI export and
// attaching a MIDI file. The dialogs and the MIDI file itself are the program's.
#include "model/document.h"
#include "model/song_services.h"
#include "model/staff_track.h"

void CQVX20Doc::RegisterFileCommands() {
  m_commandMap.On(cmd::FileSaveAs, [this] { OnFileSaveAs(); });
  m_commandMap.OnUpdate(cmd::FileSave, [this](CCmdUI& ui) { ui.Enable(IsEditing() || IsInfoChanged()); });
  m_commandMap.On(cmd::ExportMidi, [this] { OnFileExportMidi(); });
  m_commandMap.On(cmd::AttachMidi, [this] { OnFileAttachMidi(); });
  m_commandMap.On(cmd::ImportMidi, [this] { OnFileImportMidi(); });
  m_commandMap.On(cmd::ImportAsciiTablature, [this] { OnImportAsciiTablature(); });
}

CString CQVX20Doc::ProposedSaveName(const CString& title) {
  const std::size_t dot = title.find_last_of('.');
  return dot == std::string::npos ? CString() : CString(title.substr(0, dot));
}

bool CQVX20Doc::IsMidiFilePath(const CString& path) {
  return path.size() >= 4 && path.compare(path.size() - 4, 4, ".mid") == 0;
}

void CQVX20Doc::OnFileSaveAs() {
  CString path;
  if (!GetSongServices().AskSaveAsPath(*this, ProposedSaveName(GetTitle()), path) || path.empty()) return;
  // The MIDI file leaves the song's title and path as they were.
  if (IsMidiFilePath(path)) {
    ExportMidi(path);
    return;
  }
  // Title, path and the recent list change only once the song is saved.
  DoSave(path.c_str());
}

void CQVX20Doc::OnFileExportMidi() {
  CString path;
  if (!GetSongServices().AskExportMidiPath(*this, path) || path.empty()) return;
  ExportMidi(path);
}

bool CQVX20Doc::ExportMidi(const CString& path) { return GetSongServices().ExportMidiFile(*this, path); }

void CQVX20Doc::OnFileAttachMidi() {
  std::vector<CMidiFileEvent> events;
  if (!GetSongServices().RunReadMidiDialog(*this, events)) return;
  AttachMidiEvents(events);
}

void CQVX20Doc::OnFileImportMidi() { GetSongServices().RunImportMidi(); }

void CQVX20Doc::OnImportAsciiTablature() { GetSongServices().RunImportTabDialog(*this); }

void CQVX20Doc::AttachMidiEvents(const std::vector<CMidiFileEvent>& events) {
  m_midiEvents.clear();
  int lastTrack = -1;
  CStaffTrack* staff = nullptr;
  for (const CMidiFileEvent& e : events) {
    if (e.m_track > lastTrack) {
      lastTrack = e.m_track;
      if (GetTrackCount() < kMaxAttachTracks) {
        auto track = std::make_unique<CStaffTrack>();
        track->SetDocument(this);
        track->SetHost(this);
        track->SetIndex(GetTrackCount());
        staff = track.get();
        m_tracks.push_back(std::move(track));
      }
    }
    if (staff) staff->AddEvent(e);
  }
  m_midiEvents = events;
  RebuildBarEventIndex(-1);
  SetNeedsCompile(1);
  SetModifiedFlag();
  UpdateAllViews(nullptr, UpdateHint::RedrawAll);
}
