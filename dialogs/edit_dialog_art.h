#pragma once
// The pictures on the editing dialogs' buttons, drawn by the program itself.
#include <QIcon>

namespace EditDialogArt {
// Barline buttons: 201, 203, 204 the left types 0-2, 205-208 the right types 0-3; 252 the
// endings switch.
QIcon BarlineIcon(int iconId);
// A time signature written as two stacked numbers.
QIcon TimeSignatureIcon(int numerator, int denominator);
}  // namespace EditDialogArt
