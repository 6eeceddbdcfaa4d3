#pragma once
// The start-up chooser: a new song, a file to open, or the lesson browser.
#include <functional>

#include "platform/ui/dialog.h"

class CStartupDlg : public CDialog {
public:
  static constexpr UINT IDD = 260;
  enum : UINT { IDC_OPEN = 1186, IDC_NEW = 1187, IDC_OPEN_EDIT = 1188, IDC_LESSONS = 1189 };

  explicit CStartupDlg(QWidget* parent = nullptr);

protected:
  BOOL OnInitDialog() override;
  void paintEvent(QPaintEvent* event) override;

private:
  // Runs the action while the chooser is still shown, then closes it whatever came of it.
  void RunAndClose(const std::function<void()>& action);
};
