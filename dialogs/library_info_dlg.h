#pragma once
// The library information dialog: title, creator and description of a chord library.
#include "platform/ui/dialog.h"

class CLibraryInfoDlg : public CDialog {
public:
  static constexpr UINT IDD = 280;
  enum : UINT { IDC_DESCRIPTION = 1063, IDC_CREATOR = 1190, IDC_TITLE = 1191 };
  static constexpr int kMaxChars = 255;

  explicit CLibraryInfoDlg(QWidget* parent = nullptr);

  CString m_description;
  CString m_creator;
  CString m_title;

protected:
  void DoDataExchange(CDataExchange& dx) override;
};
