/*
 * Exchanges three texts with their edit boxes, each followed directly by its own length check of
 * at most kMaxChars characters.
 */
#include "dialogs/library_info_dlg.h"

#include "platform/ui/dialog_controls.h"

CLibraryInfoDlg::CLibraryInfoDlg(QWidget* parent) : CDialog(IDD, parent) {}

void CLibraryInfoDlg::DoDataExchange(CDataExchange& dx) {
  DDX_Text(dx, IDC_DESCRIPTION, m_description);
  DDV_MaxChars(dx, IDC_DESCRIPTION, m_description, kMaxChars);
  DDX_Text(dx, IDC_CREATOR, m_creator);
  DDV_MaxChars(dx, IDC_CREATOR, m_creator, kMaxChars);
  DDX_Text(dx, IDC_TITLE, m_title);
  DDV_MaxChars(dx, IDC_TITLE, m_title, kMaxChars);
}
