#pragma once
// The program's side of what songs ask of it: program changes through the main frame's
// output, the main frame's copy buffer, its note length, the "Note Length Control"
// setting and the song's settings dialogs.
#include "model/song_services.h"

class QWidget;

class CAppSongServices : public CSongServices {
public:
  void SendProgramChange(BYTE program, BYTE channel) override;
  int GetLengthControl() const override;
  CClipBuffer* GetCopyBuffer() override;
  int GetNoteDuration() const override;
  bool RunSelectTrackDialog(CQVX20Doc& doc, int* track) override;
  void RunTrackSettings(CQVX20Doc& doc, bool tuningPageOnly) override;
  void RunFileInformation(CQVX20Doc& doc) override;
  void RunPlaybackSettings(CQVX20Doc& doc) override;
  void RunPageSetup(CQVX20Doc& doc) override;
  void RunTempos(CQVX20Doc& doc) override;
  bool AskSaveAsPath(CQVX20Doc& doc, const CString& proposed, CString& path) override;
  bool AskExportMidiPath(CQVX20Doc& doc, CString& path) override;
  bool ExportMidiFile(CQVX20Doc& doc, const CString& path) override;
  bool RunReadMidiDialog(CQVX20Doc& doc, std::vector<CMidiFileEvent>& events) override;
  void RunImportMidi() override;
  void RunImportTabDialog(CQVX20Doc& doc) override;
  std::unique_ptr<ISongTransport> CreateTransport(CQVX20Doc& doc) override;
  void SetScoreCaret(CQVX20Doc& doc, int string, int tick, int track) override;
  void CountFretNote(CQVX20Doc& doc, int string, int fret, int delta) override;
  void ShowTempo(CQVX20Doc& doc, const CString& tempoText, float preset0, float preset1) override;
  void SetLastBar(CQVX20Doc& doc, int bar) override;
};

// "Import Midi Files", then a new song window made from the file read (nothing after
// Cancel or an empty file).
void RunImportMidiCommand(QWidget* parent);

// Installs the program's services for every song (once, at start-up).
void InstallAppSongServices();
