#pragma once
// The system's standard colour and file-open dialogs, with hooks that tests set to play
// the user.
#include <QWidget>
#include <functional>

#include "platform/core/bytestring.h"
#include "platform/core/types.h"

// Opens with color; true when the user chose one (written to color), false for Cancel.
bool ChooseColorDialog(COLORREF& color, QWidget* parent = nullptr);
// Qt-style filter ("Texts (*.txt);;All Files (*)"); the chosen path, empty for Cancel.
CString GetOpenFileNameDialog(const QString& filter, QWidget* parent = nullptr);

struct CommonDialogHooks {
  // Tests: answer in place of the dialogs.
  static inline std::function<bool(COLORREF& color)> s_chooseColor;
  static inline std::function<CString(const QString& filter)> s_openFile;
};
