#pragma once
// Update handlers acting on a Qt action (a menu item or a toolbar button).
#include <QAction>

#include "platform/ui/cmd_target.h"

class CActionCmdUI : public CCmdUI {
public:
  CActionCmdUI(QAction* action, UINT id) : m_action(action) { m_nID = id; }
  void Enable(bool on = true) override {
    m_enableChanged = true;
    if (m_action->isEnabled() != on) m_action->setEnabled(on);
  }
  void SetCheck(int check = 1) override {
    if (!m_action->isCheckable()) m_action->setCheckable(true);
    if (m_action->isChecked() != (check != 0)) m_action->setChecked(check != 0);
  }
  void SetText(std::string_view text) override;
  bool EnableChanged() const { return m_enableChanged; }

private:
  QAction* m_action;
  bool m_enableChanged = false;
};

// Runs the update of one action along a route; an action nobody handles is disabled.
void UpdateActionState(CCmdTarget& route, QAction* action, UINT id);
// The command id an action was made for (stored in its data), or 0.
UINT ActionCommandId(const QAction* action);
