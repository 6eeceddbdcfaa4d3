#include "dialogs/library_info_dlg.h"

#include <QLineEdit>
#include <QPlainTextEdit>

namespace {
QString ToUi(const CString& s) { return QString::fromStdString(Cp1252ToUtf8(s)); }
CString FromUi(const QString& s) { return CString(Utf8ToCp1252(s.toStdString())); }

void Exchange(CDataExchange& dx, QWidget* w, CString& value, int maxChars) {
  if (auto* edit = qobject_cast<QLineEdit*>(w)) {
    if (dx.m_bSaveAndValidate) value = FromUi(edit->text()).substr(0, static_cast<std::size_t>(maxChars));
    else edit->setText(ToUi(value.substr(0, static_cast<std::size_t>(maxChars))));
  } else if (auto* text = qobject_cast<QPlainTextEdit*>(w)) {
    // Multi-line text keeps the program's CR LF line ends.
    if (dx.m_bSaveAndValidate) value = FromUi(text->toPlainText().replace("\n", "\r\n")).substr(0, static_cast<std::size_t>(maxChars));
    else text->setPlainText(ToUi(value.substr(0, static_cast<std::size_t>(maxChars))).remove('\r'));
  }
}
}  // namespace

CLibraryInfoDlg::CLibraryInfoDlg(QWidget* parent) : CDialog(IDD, parent) {
  for (UINT id : {IDC_CREATOR, IDC_TITLE})
    if (auto* edit = qobject_cast<QLineEdit*>(GetDlgItem(id))) edit->setMaxLength(kMaxChars);
}

void CLibraryInfoDlg::DoDataExchange(CDataExchange& dx) {
  Exchange(dx, GetDlgItem(IDC_DESCRIPTION), m_description, kMaxChars);
  Exchange(dx, GetDlgItem(IDC_CREATOR), m_creator, kMaxChars);
  Exchange(dx, GetDlgItem(IDC_TITLE), m_title, kMaxChars);
}
