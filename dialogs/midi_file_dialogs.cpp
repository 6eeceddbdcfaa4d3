/*
 * Asks for song and MIDI file paths, reads and plays MIDI files, and writes a song out as one.
 * Both path questions go through RunFileDialog, which lets g_fileDialogHook answer in place of the
 * system dialog. The reading dialogs share ReadFile, which fills m_events; CReadMidiDlg then plays
 * those events on the output that m_getOutput names. For export, ExportSongMidiFile compiles the
 * song into a list of its own and lends it to CMidiFileTypeDlg, whose OnOK does the writing.
 */
#include "dialogs/midi_file_dialogs.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>

#include "midi/midi_output.h"
#include "midi/qvx_midi.h"
#include "model/document.h"
#include "platform/core/msgbox.h"
#include "platform/ui/dialog_controls.h"
#include "platform/ui/ui_text.h"

namespace {
const QStringList kMidiFilters = {"Midi Files (*.mid)", "All Files (*)"};
const QStringList kSongFilters = {"QVX Tablature (*.gxw)", "QVX Exercise (*.xrc)", "Midi File (*.mid)"};

bool RunFileDialog(QWidget* parent, const FileRequest& request, QString& path) {
  if (g_fileDialogHook) return g_fileDialogHook(request, path);
  QFileDialog dialog(parent);
  dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog.setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  dialog.setNameFilters(request.filters);
  // A name without a suffix takes the chosen filter's ("*.gxw" gives "gxw").
  auto suffixOf = [](const QString& filter) {
    // "Midi Files (*.mid)" is cut after "*." to "mid)" and then to "mid"; "All Files (*)" has no
    // "*." and gives no suffix.
    const int star = filter.indexOf("*.");
    const QString s = star < 0 ? QString() : filter.mid(star + 2).section(')', 0, 0).section(' ', 0, 0);
    return s == "*" ? QString() : s;
  };
  if (request.save) {
    // The first filter's suffix is set by hand, because filterSelected comes only once the user
    // picks a filter.
    dialog.setDefaultSuffix(suffixOf(request.filters.value(0)));
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                     [&](const QString& f) { dialog.setDefaultSuffix(suffixOf(f)); });
  }
  if (!request.proposed.isEmpty()) dialog.selectFile(request.proposed);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  path = dialog.selectedFiles().front();
  return !path.isEmpty();
}
}  // namespace

bool AskSongSaveAsPath(QWidget* parent, const CString& proposed, CString& path) {
  QString chosen;
  if (!RunFileDialog(parent, {true, kSongFilters, PathToUi(proposed)}, chosen)) return false;
  path = PathFromUi(chosen);
  return true;
}

bool AskMidiFilePath(QWidget* parent, bool save, CString& path) {
  QString chosen;
  if (!RunFileDialog(parent, {save, kMidiFilters, QString()}, chosen)) return false;
  path = PathFromUi(chosen);
  return true;
}

CMidiFileReadDlg::CMidiFileReadDlg(UINT templateId, QWidget* parent) : CDialog(templateId, parent) {}

BOOL CMidiFileReadDlg::OnInitDialog() {
  OnCommand(IDC_OPEN, [this] {
    CString path;
    if (AskMidiFilePath(this, false, path)) ReadFile(path);
  });
  return CDialog::OnInitDialog();
}

bool CMidiFileReadDlg::ReadFile(const CString& path) {
  if (!ReadMidiFile(path, m_control, m_events)) {
    AfxMessageBox(CString::Formatted("The file %s could not be read as a MIDI file.", PathText(path).c_str()), MB_ICONEXCLAMATION);
    return false;
  }
  // The label changes only after a successful read, so after a failure it still names the last
  // file read.
  SetWidgetText(GetDlgItem(IDC_FILE_NAME), QFileInfo(PathToUi(path)).fileName());
  return true;
}

CReadMidiDlg::CReadMidiDlg(QWidget* parent) : CMidiFileReadDlg(IDD, parent) {}

BOOL CReadMidiDlg::OnInitDialog() {
  OnCommand(IDC_PLAY, [this] {
    // The output is asked for at each press and not kept; with no function set or no output, the
    // press does nothing.
    if (CMidiOutput* out = m_getOutput ? m_getOutput() : nullptr) PlayMidiFileEvents(m_events, *out);
  });
  OnCommand(IDC_STOP, [this] { OnStop(); });
  return CMidiFileReadDlg::OnInitDialog();
}

void CReadMidiDlg::OnStop() {
  if (CMidiOutput* out = m_getOutput ? m_getOutput() : nullptr) out->Stop();
}

void CReadMidiDlg::closeEvent(QCloseEvent* event) {
  // The output belongs to someone else and would play on after this window has closed.
  OnStop();
  CMidiFileReadDlg::closeEvent(event);
}

CImportMidiDlg::CImportMidiDlg(QWidget* parent) : CMidiFileReadDlg(IDD, parent) {}

CMidiFileTypeDlg::CMidiFileTypeDlg(QWidget* parent) : CDialog(IDD, parent) {}

void CMidiFileTypeDlg::DoDataExchange(CDataExchange& dx) { DDX_Radio(dx, IDC_TYPE0, m_type); }

void CMidiFileTypeDlg::OnOK() {
  if (!UpdateData(true)) return;
  if (!m_pDoc || !m_pContext) return;
  CMidifile control;
  // Radio index 1 means type 1; any other value, -1 included, writes type 0.
  const MidiFileType type = m_type == 1 ? MidiFileType::Type1 : MidiFileType::Type0;
  if (!WriteSongMidiFile(control, m_fileName, *m_pDoc, *m_pContext, type)) {
    AfxMessageBox(CString::Formatted("The file %s could not be written.", PathText(m_fileName).c_str()), MB_ICONEXCLAMATION);
    return;
  }
  // Set only after a successful write, and ExportSongMidiFile reports success by it.
  m_written = true;
  EndDialog(IDOK);
}

bool ExportSongMidiFile(CQVX20Doc& doc, const CString& path, QWidget* parent) {
  // A list of its own: the song's play lists may be playing on the output's thread.
  CQVXMidi midi;
  midi.SetDocument(&doc);
  // A song cut short is reported, but the export goes on with what was compiled.
  if (!midi.CompileSong(0, static_cast<int>(CompileMode::NotesOnly), doc.GetCompileAttachedMidi() != 0, nullptr))
    AfxMessageBox(CQVXMidi::kCutShortText, MB_ICONEXCLAMATION);
  CMidiFileTypeDlg dlg(parent);
  dlg.m_pDoc = &doc;
  dlg.m_fileName = path;
  // Points into the local midi, which outlives the dialog because DoModal returns first.
  dlg.m_pContext = &midi.GetCollection();
  return dlg.DoModal() == IDOK && dlg.m_written;
}
