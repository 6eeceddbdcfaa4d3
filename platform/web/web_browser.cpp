/*
 * Wraps the engine's control in a plain widget and passes commands, size and focus on to it.
 * Create must succeed before anything is shown; until then the navigation calls do nothing to the
 * engine, and after a failure a label with the reason fills the widget.
 */
#include "platform/web/web_browser.h"

#include <QDesktopServices>
#include <QLabel>
#include <QResizeEvent>

#include "platform/web/store_address.h"
#include "platform/web/web_engine.h"

CWebBrowser::CWebBrowser(QWidget* parent) : QWidget(parent) { setFocusPolicy(Qt::StrongFocus); }

CWebBrowser::~CWebBrowser() = default;

bool CWebBrowser::Create() {
  if (m_control) return true;
  QString error;
  qvx::web::IWebEngine* engine = qvx::web::GetWebEngine(&error);
  if (engine) m_control = engine->CreateControl(this);
  if (!m_control) {
    if (!m_message) m_message = new QLabel(this);
    m_message->setText(QStringLiteral("The web browser could not be started.\n%1").arg(error));
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setGeometry(rect());
    m_message->show();
    return false;
  }
  // The handler is looked up at each event, so it may be set or replaced after Create.
  m_control->onCommandStateChange = [this](long command, bool enable) {
    if (onCommandStateChange) onCommandStateChange(command, enable);
  };
  QWidget* view = m_control->Widget();
  view->setGeometry(rect());
  view->show();
  return true;
}

void CWebBrowser::GoBack() {
  if (m_control) m_control->GoBack();
}

void CWebBrowser::GoForward() {
  if (m_control) m_control->GoForward();
}

void CWebBrowser::Stop() {
  if (m_control) m_control->Stop();
}

void CWebBrowser::Navigate(const QString& address) {
  QUrl url = qvx::web::EngineUrlForAddress(address);
  if (url.scheme() == QLatin1String("ftp")) {
    QDesktopServices::openUrl(url);
    return;
  }
  // Kept even when there is no control; a later Create does not load it. FTP addresses return
  // earlier and leave it unchanged.
  m_lastUrl = url;
  if (m_control) m_control->Load(url);
}

void CWebBrowser::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (m_control) m_control->Widget()->setGeometry(rect());
  if (m_message) m_message->setGeometry(rect());
}

// The outer widget takes the focus first, so keys reach the page only if it is handed on.
void CWebBrowser::focusInEvent(QFocusEvent* event) {
  QWidget::focusInEvent(event);
  if (m_control) m_control->Widget()->setFocus();
}
