#pragma once
// The pictures of the toolbar buttons, drawn by the program itself.
#include <QIcon>

#include "platform/core/types.h"

namespace ToolbarArt {
// Gives the toolbars their pictures.
void Install();
// The picture of a command's button (a plain mark for a command without its own), drawn
// when it is first shown.
QIcon CommandIcon(UINT id);
// The same picture, drawn at once.
QIcon DrawCommandIcon(UINT id);
QIcon ProgramIcon();
// "Return to Note" (true) and "Stay on Symbol" (false).
QIcon ReturnButtonIcon(bool returnToNote);
}  // namespace ToolbarArt
