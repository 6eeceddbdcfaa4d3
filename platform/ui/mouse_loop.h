#pragma once
// Modal mouse tracking as the tracking loops need it: while the loop runs, the window has
// the mouse, every mouse and key event of the program goes to the loop's handler, and the
// caller's code waits until the button goes up or the user cancels.
#include <functional>

#include <QtCore/qnamespace.h>

#include "platform/core/geometry.h"
#include "platform/core/types.h"

class QWidget;
class CWnd;

// The model names windows as CWnd; the window layer's windows are widgets.
inline CWnd* ToCWnd(QWidget* w) { return reinterpret_cast<CWnd*>(w); }
inline QWidget* ToWidget(CWnd* w) { return reinterpret_cast<QWidget*>(w); }

// Key-state flags of mouse messages.
constexpr UINT MK_LBUTTON = 0x0001;
constexpr UINT MK_RBUTTON = 0x0002;
constexpr UINT MK_SHIFT = 0x0004;
constexpr UINT MK_CONTROL = 0x0008;
constexpr UINT MK_MBUTTON = 0x0010;
// The flags of the keys held now.
UINT KeyStateFlags();
// The flags of modifiers and buttons.
UINT KeyStateFlagsOf(Qt::KeyboardModifiers m, Qt::MouseButtons b);

struct MouseLoopEvent {
  enum Kind { Move, LeftUp };
  Kind kind;
  CPoint point;  // client pixels of the tracking window
};

// Runs the loop on w: onEvent gets each move and the final left button up. Right button,
// Esc, a lost window or Cancel end it as cancelled. True when it ended with the button up.
bool RunMouseLoop(QWidget* w, const std::function<void(const MouseLoopEvent&)>& onEvent);
// Ends the running loop (if any) as cancelled.
void CancelMouseLoop();
bool IsMouseLoopRunning();
