/*
 * Shows a Win32-style message box through QMessageBox and returns the Win32 id of the button
 * pressed. Masks split the type word into icon, button set and default button. One table pairs
 * each Qt button with its id, so the same entries build the box and translate its result back. The
 * call blocks in exec() until the box closes.
 */
#include "platform/ui/message_box.h"

#include <QApplication>
#include <QMessageBox>

#include "platform/core/bytestring.h"

int CQtMessageBoxService::Show(std::string_view text, UINT type, std::string_view caption) {
  QMessageBox box(QApplication::activeWindow());
  box.setWindowTitle(caption.empty() ? QString("QVX20") : QString::fromStdString(Cp1252ToUtf8(caption)));
  box.setText(QString::fromStdString(Cp1252ToUtf8(text)));
  switch (type & 0xF0) {
    case MB_ICONHAND: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case MB_ICONEXCLAMATION: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONASTERISK: box.setIcon(QMessageBox::Information); break;
    default: break;
  }
  struct Button { QMessageBox::StandardButton qt; int id; };
  std::vector<Button> buttons;
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: buttons = {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}}; break;
    case MB_ABORTRETRYIGNORE:
      buttons = {{QMessageBox::Abort, IDABORT}, {QMessageBox::Retry, IDRETRY}, {QMessageBox::Ignore, IDIGNORE}};
      break;
    case MB_YESNOCANCEL:
      buttons = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
      break;
    case MB_YESNO: buttons = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}}; break;
    case MB_RETRYCANCEL: buttons = {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}}; break;
    default: buttons = {{QMessageBox::Ok, IDOK}}; break;
  }
  QMessageBox::StandardButtons set;
  for (auto& b : buttons) set |= b.qt;
  box.setStandardButtons(set);
  // The second button is the default only where one exists: with Yes/No the flag picks No, with a
  // lone OK the index stays 0.
  std::size_t def = (type & MB_DEFBUTTON2) && buttons.size() > 1 ? 1 : 0;
  box.setDefaultButton(buttons[def].qt);
  int pressed = box.exec();
  for (auto& b : buttons)
    if (b.qt == pressed) return b.id;
  // Closed without a button: Cancel where there is one, else the first.
  for (auto& b : buttons)
    if (b.id == IDCANCEL) return IDCANCEL;
  // The table is never empty, since the default case supplies OK; an unmatched result from Yes/No
  // gives IDYES.
  return buttons.front().id;
}
