#pragma once
// The start-up splash: a borderless picture shown while the main window is made, removed
// after a second or at the first key or mouse-button press.
#include <QWidget>

class QEvent;
class QTimer;

class CStartupSplash : public QWidget {
public:
  // Allows the splash (set once at start-up from the command line).
  static void EnableSplash(bool allowed);
  static bool IsEnabled();
  // Shows the splash centred over the screen when allowed and none is shown.
  static void ShowSplash(QWidget* mainFrame);
  // Hides the splash on a key press or a mouse-button press; the event goes on as usual.
  static void HideOnInput(const QEvent* event);
  static bool IsShown();
  // Keeps the splash above the windows shown after it.
  static void RaiseSplash();
  // Removes the splash now.
  static void HideSplash();

protected:
  void paintEvent(QPaintEvent*) override;

private:
  explicit CStartupSplash(QWidget* owner);
  ~CStartupSplash() override;
};
