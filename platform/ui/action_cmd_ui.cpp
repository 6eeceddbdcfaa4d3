/*
 * Refreshes a Qt action by sending its command id along the route with a CActionCmdUI, and calls
 * Qt's setters just when the text or state would really change.
 */
#include "platform/ui/action_cmd_ui.h"

#include <QString>

#include "platform/core/bytestring.h"

void CActionCmdUI::SetText(std::string_view text) {
  QString t = QString::fromStdString(Cp1252ToUtf8(text));
  if (m_action->text() != t) m_action->setText(t);
}

void UpdateActionState(CCmdTarget& route, QAction* action, UINT id) {
  CActionCmdUI ui(action, id);
  if (!route.OnCmdMsg(id, &ui)) {
    if (action->isEnabled()) action->setEnabled(false);
  }
}

UINT ActionCommandId(const QAction* action) {
  bool ok = false;
  UINT id = action->data().toUInt(&ok);
  return ok ? id : 0;
}
