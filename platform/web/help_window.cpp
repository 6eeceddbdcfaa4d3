/*
 * Keeps at most one help window alive: each call reuses the window and its browser through guarded
 * pointers, which turn null when closing deletes the widgets, so that the next call builds both
 * again.
 */
#include "platform/web/help_window.h"

#include <QFileInfo>
#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>

#include "platform/web/web_browser.h"

namespace {
QPointer<QWidget> g_window;
QPointer<CWebBrowser> g_browser;
}  // namespace

bool ShowHelpTopic(const QString& helpFile, const QString& topic) {
  QFileInfo info(helpFile);
  if (!info.isFile()) return false;
  if (!g_window) {
    g_window = new QWidget(nullptr, Qt::Window);
    g_window->setAttribute(Qt::WA_DeleteOnClose);
    g_window->setWindowTitle(QStringLiteral("QVX20 Help"));
    g_window->resize(760, 560);
    auto* layout = new QVBoxLayout(g_window);
    layout->setContentsMargins(0, 0, 0, 0);
    g_browser = new CWebBrowser(g_window);
    layout->addWidget(g_browser);
    // The help viewer has no page menu of its own (no reload, source or saving of topics).
    if (g_browser->Create()) g_browser->GetControl()->Widget()->setContextMenuPolicy(Qt::PreventContextMenu);
  }
  // Both values go in by one arg() call, so a path that holds "%2" is not taken for a placeholder;
  // an empty topic leaves the address ending in "::/".
  QString address = QStringLiteral("mk:@MSITStore:%1::/%2").arg(info.absoluteFilePath(), topic);
  g_browser->Navigate(address);
  g_window->show();
  g_window->raise();
  g_window->activateWindow();
  return true;
}

CWebBrowser* GetHelpBrowser() { return g_browser; }
