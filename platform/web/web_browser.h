#pragma once
// The web-browser control as the program's windows use it: a child widget that shows the
// engine's view and takes browser addresses (see store_address.h). When the engine cannot
// start, the widget says why instead.
#include <QWidget>
#include <functional>
#include <memory>

#include "platform/web/web_engine_api.h"

class QLabel;

class CWebBrowser : public QWidget {
public:
  explicit CWebBrowser(QWidget* parent = nullptr);
  ~CWebBrowser() override;

  // Starts the engine and makes its control; false when the engine cannot start.
  bool Create();
  bool HasControl() const { return m_control != nullptr; }
  qvx::web::IWebControl* GetControl() const { return m_control.get(); }

  void GoBack();
  void GoForward();
  // Any address: store addresses, file paths, web addresses, typed text. Folders on FTP
  // servers, which the engine does not show, go to the desktop's handler.
  void Navigate(const QString& address);
  void Stop();
  // The URL the engine was last asked to load.
  QUrl GetLastUrl() const { return m_lastUrl; }

  // The control's command-state events (1 forward, 2 back).
  std::function<void(long command, bool enable)> onCommandStateChange;

protected:
  void resizeEvent(QResizeEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;

private:
  std::unique_ptr<qvx::web::IWebControl> m_control;
  QLabel* m_message = nullptr;
  QUrl m_lastUrl;
};
