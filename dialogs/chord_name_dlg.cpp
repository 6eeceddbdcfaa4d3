/*
 * Lets the user type a chord name and turns the accidentals b and # into - and + as they are
 * typed. InstallChordNameEditor registers the dialog as the editor of CQVXChordText, and the
 * caller's name changes just on OK.
 */
#include "dialogs/chord_name_dlg.h"

#include <QKeyEvent>
#include <QLineEdit>

#include "model/symbols/chord_text.h"
#include "platform/gdi/font_names.h"
#include "platform/gdi/gdi_objects.h"
#include "platform/ui/dialog_controls.h"

namespace {
constexpr int kFontHeight = 20;
}  // namespace

CChordNameDlg::CChordNameDlg(QWidget* parent) : CDialog(IDD, parent) {
  if (auto* edit = qobject_cast<QLineEdit*>(GetDlgItem(IDC_NAME))) {
    QFont font(QString::fromStdString(qvx::SubstituteFontFace(kMusicFontFace)));
    font.setPixelSize(kFontHeight);
    edit->setFont(font);
    connect(edit, &QLineEdit::textChanged, this, [this] { OnNameChanged(); });
  }
}

CChordNameDlg::~CChordNameDlg() = default;

// "Bb7#9" becomes "B-7+9"; a capital B is left alone. The length does not change, which
// OnNameChanged relies on for the caret.
CString CChordNameDlg::RewriteAccidentals(const CString& text) {
  CString out = text;
  for (char& c : out) {
    if (c == 'b') c = '-';
    else if (c == '#') c = '+';
  }
  return out;
}

BOOL CChordNameDlg::OnInitDialog() {
  UpdateData(false);
  return TRUE;
}

void CChordNameDlg::DoDataExchange(CDataExchange& dx) {
  DDX_Text(dx, IDC_NAME, m_strName);
  DDV_MaxChars(dx, IDC_NAME, m_strName, kMaxChars);
}

void CChordNameDlg::OnNameChanged() {
  auto* edit = qobject_cast<QLineEdit*>(GetDlgItem(IDC_NAME));
  const CString typed = GetWindowText(edit);
  m_strName = RewriteAccidentals(typed);
  if (m_strName == typed) return;
  // Setting the text moves the caret to the end, so it is saved first. It also raises textChanged
  // again, and that inner call finds nothing to rewrite and returns.
  const int caret = edit->cursorPosition();
  SetWindowText(edit, m_strName);
  edit->setCursorPosition(caret);
}

void CChordNameDlg::keyPressEvent(QKeyEvent* event) {
  // The dialog has no buttons: Enter accepts.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    OnOK();
    return;
  }
  CDialog::keyPressEvent(event);
}

void InstallChordNameEditor() {
  CQVXChordText::SetEditor([](CString& name, CWnd*) {
    CChordNameDlg dlg;
    dlg.m_strName = name;
    if (dlg.DoModal() != IDOK) return false;
    name = dlg.m_strName;
    return true;
  });
}
