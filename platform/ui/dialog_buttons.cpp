/*
 * Looks up a dialog's controls by id and changes or reads them; an id without a fitting control is
 * skipped, or reads as unchecked.
 */
#include "platform/ui/dialog_buttons.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QScrollBar>

namespace {
QAbstractButton* Button(const CDialog& dlg, UINT id) { return qobject_cast<QAbstractButton*>(dlg.GetDlgItem(id)); }
}  // namespace

void CheckDlgButton(CDialog& dlg, UINT id, bool checked) {
  if (QAbstractButton* b = Button(dlg, id)) b->setChecked(checked);
}

bool IsDlgButtonChecked(const CDialog& dlg, UINT id) {
  QAbstractButton* b = Button(dlg, id);
  return b && b->isChecked();
}

void EnableDlgItem(CDialog& dlg, UINT id, bool enable) {
  if (QWidget* w = dlg.GetDlgItem(id)) w->setEnabled(enable);
}

void MakeButtonGroup(CDialog& dlg, std::initializer_list<UINT> ids) {
  auto* group = new QButtonGroup(&dlg);
  for (UINT id : ids)
    if (QAbstractButton* b = Button(dlg, id)) group->addButton(b);
}

void UncheckGroup(CDialog& dlg, std::initializer_list<UINT> ids) {
  for (UINT id : ids) {
    QAbstractButton* b = Button(dlg, id);
    if (!b) continue;
    QButtonGroup* group = b->group();
    bool exclusive = group && group->exclusive();
    // The checked button of an exclusive group, or an auto-exclusive one, ignores
    // setChecked(false), so both rules are lifted for one call and then restored to what they
    // were.
    if (group) group->setExclusive(false);
    bool automatic = b->autoExclusive();
    b->setAutoExclusive(false);
    b->setChecked(false);
    b->setAutoExclusive(automatic);
    if (group) group->setExclusive(exclusive);
  }
}

void SetButtonIcon(CDialog& dlg, UINT id, const QIcon& icon) {
  QAbstractButton* b = Button(dlg, id);
  if (!b) return;
  b->setIcon(icon);
  // Leaves 3 pixels on each side: a 75 by 22 button gets a 69 by 16 icon. The button must already
  // have its final size.
  b->setIconSize(b->size() - QSize(6, 6));
}

void DDX_Scroll(CDataExchange& dx, UINT id, int& value) {
  if (dx.m_bFail) return;
  auto* bar = qobject_cast<QScrollBar*>(dx.m_pDlgWnd->GetDlgItem(id));
  if (!bar) return;
  // Qt clamps the position to the bar's range, so the range has to be set before values are
  // loaded.
  if (dx.m_bSaveAndValidate) value = bar->value();
  else bar->setValue(value);
}

int ScrollStep(int action) {
  switch (action) {
    case QAbstractSlider::SliderSingleStepSub: return -1;
    case QAbstractSlider::SliderSingleStepAdd: return 1;
    case QAbstractSlider::SliderPageStepSub: return -2;
    case QAbstractSlider::SliderPageStepAdd: return 2;
    default: return 0;
  }
}
