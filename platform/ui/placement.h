#pragma once
// Window placement entries in profile section "WindowLocs": "%d,%d,%d,%d,%d,%d" holds the
// flags, the show command and the left, top, right and bottom of the window's normal
// (restored) rectangle. Top-level windows use screen coordinates, MDI children the
// coordinates of the MDI area.
#include <QRect>
#include <QSize>
#include <string_view>

#include "platform/core/bytestring.h"
#include "platform/core/geometry.h"
#include "platform/core/types.h"

class QWidget;

constexpr UINT WPF_RESTORETOMAXIMIZED = 0x0002;

struct WINDOWPLACEMENT {
  UINT flags = 0;
  UINT showCmd = 1;  // SW_SHOWNORMAL
  CRect rcNormalPosition;
  bool operator==(const WINDOWPLACEMENT&) const = default;
};

CString FormatWindowPlacement(const WINDOWPLACEMENT& wp);
// Exactly six decimal integers separated by single commas, nothing else; false (and wp
// untouched) otherwise. The entry is user-editable, so nothing else is accepted.
bool ParseWindowPlacement(std::string_view text, WINDOWPLACEMENT& wp);

// The placement of a window (an MDI child frame stands for its sub-window).
WINDOWPLACEMENT GetWindowPlacement(const QWidget* window);
// Applies a placement and shows the window as it says; a minimised state is restored as a
// normal window, and a top-level rectangle that lies on no screen keeps its size only.
void SetWindowPlacement(QWidget* window, const WINDOWPLACEMENT& wp);

// Writes the window's placement under the key; returns 1.
int SaveWindowPlacement(QWidget* window, const CString& key);
// Applies the saved entry (with keepSize, only its position); 1 when applied, 0 when the
// entry is missing, empty or malformed (the window is then untouched).
int RestoreWindowPlacement(QWidget* window, const CString& key, int keepSize);
// The saved normal rectangle, or all zeros.
CRect GetSavedWindowRect(const CString& key);

// An MDI child's rectangle brought inside an area of the given size: no larger than the
// area, then moved in until it lies wholly inside.
QRect FitInside(const QRect& rect, const QSize& area);
// Where the n-th new MDI child of the given size goes: cascaded one step down and right per
// window, starting again at the corner when the window would not fit there.
QPoint CascadePosition(int n, const QSize& window, const QSize& area, int step);

// Where a frame's top-left corner goes to keep the frame on the available area of the screen
// the anchor lies on (unmoved when no screen holds the anchor).
QPoint KeptOnScreen(const QRect& frame, QPoint anchor);
