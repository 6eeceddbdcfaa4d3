/*
 * Shows Qt's colour and file dialogs and converts their answers to program types; a hook that is
 * set answers first and no dialog appears.
 */
#include "platform/ui/common_dialogs.h"

#include <QColorDialog>
#include <QFileDialog>

#include "platform/ui/ui_text.h"

bool ChooseColorDialog(COLORREF& color, QWidget* parent) {
  if (CommonDialogHooks::s_chooseColor) return CommonDialogHooks::s_chooseColor(color);
  QColor start(GetRValue(color), GetGValue(color), GetBValue(color));
  QColor chosen = QColorDialog::getColor(start, parent);
  // Cancel gives an invalid colour, and color then keeps the caller's value.
  if (!chosen.isValid()) return false;
  color = RGB(chosen.red(), chosen.green(), chosen.blue());
  return true;
}

CString GetOpenFileNameDialog(const QString& filter, QWidget* parent) {
  if (CommonDialogHooks::s_openFile) return CommonDialogHooks::s_openFile(filter);
  QString path = QFileDialog::getOpenFileName(parent, QString(), QString(), filter);
  return PathFromUi(path);
}
