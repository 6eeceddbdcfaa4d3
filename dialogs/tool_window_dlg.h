#pragma once
// The small modeless tool windows of the main frame (countdown timer, metronome): the
// desktop colour behind their controls, Esc closes them and Enter does nothing, and closing
// saves their place, tells the owner and deletes the window.
#include <QFont>
#include <functional>

#include "platform/ui/dialog.h"

class CToolWindowDlg : public CDialog {
public:
  // Told when the window closes; it is deleted soon after.
  std::function<void()> m_onDestroyed;
  bool IsClosing() const { return m_closing; }

protected:
  CToolWindowDlg(UINT templateId, const char* placementKey, QWidget* owner);
  // The window closes: what it runs stops (after the place is saved).
  virtual void OnClosing() {}
  // The window's saved place, then shows it.
  void ShowAtSavedPlace();
  // The substitute of Arial at a point size.
  static QFont ArialFont(int points);

  void closeEvent(QCloseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void OnCancel() override { close(); }
  void OnOK() override {}

private:
  const char* m_placementKey;
  bool m_closing = false;
};
