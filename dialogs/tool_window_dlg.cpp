/*
 * Shows a modeless window at its stored place and shuts it down in a fixed order: place saved,
 * work stopped, owner told, deletion queued.
 */
#include "dialogs/tool_window_dlg.h"

#include <QCloseEvent>
#include <QPainter>

#include "platform/gdi/font_names.h"
#include "platform/ui/placement.h"

namespace {
// Windows' default desktop colour.
const QColor kDesktopColor(0x3A, 0x6E, 0xA5);
}  // namespace

CToolWindowDlg::CToolWindowDlg(UINT templateId, const char* placementKey, QWidget* owner)
    : CDialog(templateId, owner), m_placementKey(placementKey) {
  // closeEvent queues the deletion itself.
  setAttribute(Qt::WA_DeleteOnClose, false);
}

QFont CToolWindowDlg::ArialFont(int points) {
  QFont f(QString::fromStdString(qvx::SubstituteFontFace("Arial")));
  f.setPointSize(points);
  return f;
}

void CToolWindowDlg::ShowAtSavedPlace() {
  RestoreWindowPlacement(this, m_placementKey, 1);
  show();
}

void CToolWindowDlg::closeEvent(QCloseEvent* event) {
  // A repeated close must not notify the owner twice.
  if (m_closing) return;
  m_closing = true;
  SaveWindowPlacement(this, m_placementKey);
  OnClosing();
  event->accept();
  if (m_onDestroyed) m_onDestroyed();
  // Deferred, so the close event can still finish on a live object.
  deleteLater();
}

void CToolWindowDlg::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), kDesktopColor);
}
