/*
 * Three small dialogs that move text between members and controls through DoDataExchange:
 * UpdateData(false) fills the controls and UpdateData(true) reads them back. The loop editor works
 * on its own m_loop and changes it only on OK, the input dialog can also read its answer as a
 * number, and the import dialog replaces its text with the contents of a chosen file.
 */
#include "dialogs/small_dialogs.h"

#include <QMenuBar>
#include <algorithm>
#include <cctype>
#include <climits>
#include <fstream>
#include <iterator>

#include "platform/gdi/font_names.h"
#include "platform/ui/common_dialogs.h"
#include "platform/ui/dialog_controls.h"

// ---- Loop editor ----

CLoopEditorDlg::CLoopEditorDlg(QWidget* parent) : CDialog(IDD, parent) {}

BOOL CLoopEditorDlg::OnInitDialog() {
  m_title = m_loop.GetTitle();
  m_description = m_loop.GetDescription();
  // Has to follow the two assignments, since it shows what the members hold at this moment.
  UpdateData(false);
  if (QWidget* title = GetDlgItem(IDC_TITLE)) title->setFocus();
  // By MFC convention FALSE says that the focus has been set here and is not to be moved to the
  // first control.
  return FALSE;
}

void CLoopEditorDlg::DoDataExchange(CDataExchange& dx) {
  DDX_Text(dx, IDC_TITLE, m_title);
  DDX_Text(dx, IDC_DESCRIPTION, m_description);
}

void CLoopEditorDlg::OnOK() {
  // When the exchange fails the dialog stays open and the loop keeps its old texts.
  if (!UpdateData(true)) return;
  m_loop.SetTitle(m_title);
  m_loop.SetDescription(m_description);
  EndDialog(IDOK);
}

// ---- Input ----

CInputDlg::CInputDlg(QWidget* parent) : CDialog(IDD, parent) {}

// Digits stop counting once the value passes INT_MAX, so the long long cannot overflow, and the
// clamp brings it into range. " -12abc" gives -12, while "99999999999" stops at 9999999999 and
// returns 2147483647.
int CInputDlg::ParseInt(const CString& text) {
  const std::string s(text);
  std::size_t i = 0;
  while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  long long v = 0;
  while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])) && v <= INT_MAX) v = v * 10 + (s[i++] - '0');
  if (negative) v = -v;
  return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX));
}

void CInputDlg::DoDataExchange(CDataExchange& dx) {
  DDX_Text(dx, IDC_ANSWER, m_answer);
  DDX_Text(dx, IDC_PROMPT, m_prompt);
}

// ---- Text import ----

CImportTabDialog::CImportTabDialog(QWidget* parent) : CDialog(IDD, parent) {
  // The dialog's menu: File > Open..., Exit.
  auto* bar = new QMenuBar(this);
  QMenu* file = bar->addMenu("&File");
  QObject::connect(file->addAction("&Open..."), &QAction::triggered, this, [this] { OnFileOpen(); });
  file->addSeparator();
  QObject::connect(file->addAction("E&xit"), &QAction::triggered, this, [this] { OnCancel(); });
  // The menu bar takes the top of the dialog; the controls move down under it.
  const int h = bar->sizeHint().height();
  bar->setGeometry(0, 0, width(), h);
  for (QObject* child : children())
    if (auto* w = qobject_cast<QWidget*>(child); w && w != bar) w->move(w->pos() + QPoint(0, h));
  // Grows by the bar's height so that the lowest controls, just moved down, still fit.
  setFixedSize(width(), height() + h);
}

BOOL CImportTabDialog::OnInitDialog() {
  if (QWidget* edit = GetDlgItem(IDC_TEXT)) {
    QFont courier(QString::fromStdString(qvx::SubstituteFontFace("Courier New")));
    courier.setPixelSize(11);
    // Asks Qt for another typewriter face if the named one is missing, which keeps tablature
    // columns aligned.
    courier.setStyleHint(QFont::TypeWriter);
    edit->setFont(courier);
  }
  OnCommand(cmd::FileOpen, [this] { OnFileOpen(); });
  UpdateData(false);
  return TRUE;
}

void CImportTabDialog::DoDataExchange(CDataExchange& dx) { DDX_Text(dx, IDC_TEXT, m_text); }

bool CImportTabDialog::ReadFile(const CString& path) {
  // Read only: a read-only file opens as well as any other.
  std::ifstream in(std::string(path), std::ios::binary);
  if (!in) {
    AfxMessageBox(CString::Formatted("Cannot open file %s.", PathText(path).c_str()), MB_ICONEXCLAMATION);
    return false;
  }
  // Binary mode passes the bytes on as they are, line ends included. m_text is assigned only after
  // a complete read, so a failure keeps the earlier text.
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) {
    AfxMessageBox(CString::Formatted("Cannot read file %s.", PathText(path).c_str()), MB_ICONEXCLAMATION);
    return false;
  }
  if (std::size_t zero = bytes.find('\0'); zero != std::string::npos) bytes.resize(zero);
  m_text = CString(bytes);
  UpdateData(false);
  return true;
}

void CImportTabDialog::OnFileOpen() {
  const CString path = GetOpenFileNameDialog(kFilter, this);
  // An empty path means that no file was chosen.
  if (!path.empty()) ReadFile(path);
}
