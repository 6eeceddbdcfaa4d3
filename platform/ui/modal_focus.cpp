/*
 * Records the active window and focus widget when a modal window is shown, and restores both when
 * it hides. An application-wide event filter feeds the two handlers, which share a list of open
 * dialogs. The entries are guarded pointers, so a widget deleted meanwhile reads as null.
 */
#include "platform/ui/modal_focus.h"

#include <QApplication>
#include <QEvent>
#include <algorithm>

CModalFocusKeeper::CModalFocusKeeper() {
  if (qApp) qApp->installEventFilter(this);
}

CModalFocusKeeper::~CModalFocusKeeper() {
  if (qApp) qApp->removeEventFilter(this);
}

bool CModalFocusKeeper::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  // Spontaneous events come from the window system, not from the program opening or closing a
  // dialog, so they are skipped.
  if ((type == QEvent::Show || type == QEvent::Hide) && !event->spontaneous() && watched->isWidgetType()) {
    auto* w = static_cast<QWidget*>(watched);
    if (w->isWindow() && w->isModal()) {
      if (type == QEvent::Show) OnShown(w);
      else OnHidden(w);
    }
  }
  return false;
}

void CModalFocusKeeper::OnShown(QWidget* dialog) {
  // The dialog is not active yet: the active window is the one it opened over.
  QWidget* window = QApplication::activeWindow();
  if (!window || window == dialog) window = dialog->parentWidget() ? dialog->parentWidget()->window() : nullptr;
  if (!window) return;
  QWidget* focus = QApplication::focusWidget();
  // Focus outside that window is no use for restoring it, so the window's own remembered focus
  // widget is taken.
  if (!focus || focus->window() != window) focus = window->focusWidget();
  m_opened.push_back({dialog, window, focus});
}

void CModalFocusKeeper::OnHidden(QWidget* dialog) {
  auto it = std::find_if(m_opened.rbegin(), m_opened.rend(), [dialog](const Opened& o) { return o.dialog == dialog; });
  if (it == m_opened.rend()) return;
  const Opened opened = *it;
  // Converts the reverse iterator to the forward one for the same element: base() alone points one
  // past it.
  m_opened.erase(std::next(it).base());
  // Stale entries of dialogs that went without hiding.
  std::erase_if(m_opened, [](const Opened& o) { return !o.dialog; });
  QWidget* window = opened.window;
  if (!window || !window->isVisible()) return;
  // Another window the user went to keeps the focus.
  QWidget* active = QApplication::activeWindow();
  if (active && active != dialog && active != window) return;
  window->activateWindow();
  if (QWidget* focus = opened.focus; focus && focus->isVisible() && focus->window() == window)
    focus->setFocus(Qt::ActiveWindowFocusReason);
}
