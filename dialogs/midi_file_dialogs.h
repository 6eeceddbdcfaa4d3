#pragma once
// The MIDI file dialogs: "Read In Midi Files" (open, play and stop a file before it is
// attached), "Import Midi Files" (open a file) and "Midi File Type" (write the song as a
// type 0 or type 1 file); and the file dialogs of the song's Save As and Export Midi.
#include <QStringList>
#include <functional>
#include <vector>

#include "midi/midifile.h"
#include "model/midi_file_event.h"
#include "platform/ui/dialog.h"

class CMidiOutput;
class CQVX20Doc;
class CQVXMidiCollection;

// A file dialog as the program asks for it; tests answer it in place of the user.
struct FileRequest {
  bool save = false;
  QStringList filters;
  QString proposed;  // the name shown first
};
// Null: the system's file dialog. Returns false for Cancel, else the chosen path (UTF-8).
inline std::function<bool(const FileRequest&, QString&)> g_fileDialogHook;

// Save As of a song: ".gxw", ".xrc" or ".mid", the suffix of the chosen filter added to a
// name without one. The proposed name and the path are the system's text (UTF-8), as paths
// are; false when cancelled.
bool AskSongSaveAsPath(QWidget* parent, const CString& proposed, CString& path);
// A MIDI file to write (Export Midi) or to read; false when cancelled.
bool AskMidiFilePath(QWidget* parent, bool save, CString& path);

// The dialogs that open a MIDI file and keep the events read.
class CMidiFileReadDlg : public CDialog {
public:
  enum : UINT { IDC_OPEN = 1000, IDC_FILE_NAME = 1003 };
  // Reads the file into the events; a file that cannot be read is reported and leaves
  // them as they were.
  bool ReadFile(const CString& path);
  std::vector<CMidiFileEvent> m_events;

protected:
  CMidiFileReadDlg(UINT templateId, QWidget* parent);
  BOOL OnInitDialog() override;
  CMidifile m_control;
};

class CReadMidiDlg : public CMidiFileReadDlg {
public:
  static constexpr UINT IDD = 224;
  enum : UINT { IDC_PLAY = 1001, IDC_STOP = 1002 };
  explicit CReadMidiDlg(QWidget* parent = nullptr);
  // The output Play and Stop use (the main frame's).
  std::function<CMidiOutput*()> m_getOutput;

protected:
  BOOL OnInitDialog() override;
  // The close box stops what plays; OK and Cancel leave it playing.
  void closeEvent(QCloseEvent* event) override;

private:
  void OnStop();
};

class CImportMidiDlg : public CMidiFileReadDlg {
public:
  static constexpr UINT IDD = 306;
  explicit CImportMidiDlg(QWidget* parent = nullptr);
};

class CMidiFileTypeDlg : public CDialog {
public:
  static constexpr UINT IDD = 314;
  enum : UINT { IDC_TYPE0 = 1059, IDC_TYPE1 = 1060 };
  explicit CMidiFileTypeDlg(QWidget* parent = nullptr);

  // The song (for its tempo and tracks), the file (8-bit program text) and the compiled
  // main list written on OK.
  CQVX20Doc* m_pDoc = nullptr;
  CString m_fileName;
  CQVXMidiCollection* m_pContext = nullptr;
  int m_type = 0;
  bool m_written = false;

protected:
  void DoDataExchange(CDataExchange& dx) override;
  // Writes the file; a failure is reported and the dialog stays open.
  void OnOK() override;
};

// Export: the song from bar 0, notes only, compiled apart from the lists that may be
// playing, then the file type dialog. True when the file was written.
bool ExportSongMidiFile(CQVX20Doc& doc, const CString& path, QWidget* parent);
