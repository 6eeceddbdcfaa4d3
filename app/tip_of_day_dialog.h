#pragma once
// The tip of the day: one line of "tips.txt" (in the current directory, else the program's own) per opening,
// walking through the file from one start of the program to the next.
#include <cstdio>

#include "platform/ui/dialog.h"

// The creation time of a file as "Wed Jan 02 02:03:55 1980" (local time); "" when the
// file cannot be read.
CString FileCreationTimeText(const char* path);

class CTipOfDayDialog : public CDialog {
public:
  static constexpr UINT IDD = 119;
  enum : UINT { IDC_BULB = 1000, IDC_STARTUP = 1001, IDC_NEXTTIP = 1002, IDC_TIPSTRING = 1004 };
  enum : UINT { IDS_DIDYOUKNOW = 122, IDS_FILE_ABSENT = 123, IDS_CORRUPT_FILE = 124 };
  static constexpr const char* kTipsFile = "tips.txt";

  // Reads the settings, opens the file and finds the first tip.
  explicit CTipOfDayDialog(QWidget* parent = nullptr);
  // Keeps the position behind the last tip shown.
  ~CTipOfDayDialog() override;

  bool IsFileOpen() const { return m_pStream != nullptr; }

  BOOL m_bStartup = TRUE;  // show at start-up
  CString m_strTip;

protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange& dx) override;
  void OnOK() override;
  void paintEvent(QPaintEvent* event) override;

private:
  void GetNextTipString(CString& next);
  void OnNextTip();

  std::FILE* m_pStream = nullptr;
};
