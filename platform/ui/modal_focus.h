#pragma once
// Focus after modal dialogs: when a modal window closes, the window that was active when it
// opened is activated again and its focus widget gets the focus back, as the desktop's
// window manager would do. Without one the focus would stay nowhere, and the window's
// shortcuts would not reach it.
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <vector>

class CModalFocusKeeper : public QObject {
public:
  // Watches every window of the application while it lives.
  CModalFocusKeeper();
  ~CModalFocusKeeper() override;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  struct Opened {
    QPointer<QWidget> dialog, window, focus;
  };
  void OnShown(QWidget* dialog);
  void OnHidden(QWidget* dialog);
  std::vector<Opened> m_opened;
};
