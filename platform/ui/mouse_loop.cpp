/*
 * Tracks a mouse drag in a nested event loop that returns only when the drag ends. While it runs,
 * an application-wide filter takes mouse and key input, reports moves and the left release to the
 * callback in widget coordinates, and lets other events such as painting through. Left release
 * completes the drag; Escape, the right button, CancelMouseLoop or loss of the widget ends it as
 * not completed.
 */
#include "platform/ui/mouse_loop.h"

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>

namespace {
class CMouseLoopFilter : public QObject {
public:
  CMouseLoopFilter(QWidget* w, const std::function<void(const MouseLoopEvent&)>& onEvent)
      : m_widget(w), m_onEvent(onEvent) {}

  bool eventFilter(QObject*, QEvent* event) override {
    switch (event->type()) {
      case QEvent::MouseMove:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick: {
        auto* me = static_cast<QMouseEvent*>(event);
        if (!m_widget) return Finish(false);
        // Events may be addressed to another widget, so the global position is mapped: with the
        // widget's origin at (100,50), a point at (130,70) becomes (30,20). Points left of or
        // above the widget come out negative.
        const QPoint local = m_widget->mapFromGlobal(me->globalPosition().toPoint());
        const CPoint p(local.x(), local.y());
        if (event->type() == QEvent::MouseMove) {
          m_onEvent({MouseLoopEvent::Move, p});
        } else if (event->type() == QEvent::MouseButtonRelease && me->button() == Qt::LeftButton) {
          m_onEvent({MouseLoopEvent::LeftUp, p});
          return Finish(true);
        } else if (me->button() == Qt::RightButton) {
          return Finish(false);
        }
        return true;
      }
      case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) return Finish(false);
        return true;  // other keys are dropped while tracking
      case QEvent::KeyRelease:
      case QEvent::Wheel:
      case QEvent::ContextMenu:
        return true;
      default:
        return false;
    }
  }

  bool Finish(bool completed) {
    m_completed = completed;
    m_loop.quit();
    return true;
  }

  QPointer<QWidget> m_widget;
  // Only a reference is kept; the caller's function outlives the filter because RunMouseLoop
  // blocks until tracking ends.
  const std::function<void(const MouseLoopEvent&)>& m_onEvent;
  QEventLoop m_loop;
  bool m_completed = false;
};

CMouseLoopFilter* g_running = nullptr;
}  // namespace

UINT KeyStateFlags() { return KeyStateFlagsOf(QGuiApplication::queryKeyboardModifiers(), QGuiApplication::mouseButtons()); }

// Flags combine: Shift with the left button held gives MK_SHIFT | MK_LBUTTON.
UINT KeyStateFlagsOf(Qt::KeyboardModifiers m, Qt::MouseButtons b) {
  UINT flags = 0;
  if (m & Qt::ShiftModifier) flags |= MK_SHIFT;
  if (m & Qt::ControlModifier) flags |= MK_CONTROL;
  if (b & Qt::LeftButton) flags |= MK_LBUTTON;
  if (b & Qt::RightButton) flags |= MK_RBUTTON;
  if (b & Qt::MiddleButton) flags |= MK_MBUTTON;
  return flags;
}

bool RunMouseLoop(QWidget* w, const std::function<void(const MouseLoopEvent&)>& onEvent) {
  if (!w || g_running) return false;  // one modal loop at a time
  CMouseLoopFilter filter(w, onEvent);
  g_running = &filter;
  qApp->installEventFilter(&filter);
  w->grabMouse();
  filter.m_loop.exec();
  // The callback or another event may have deleted the widget during the loop, hence the check;
  // the result is then false even after a left release.
  if (filter.m_widget) filter.m_widget->releaseMouse();
  qApp->removeEventFilter(&filter);
  g_running = nullptr;
  return filter.m_completed && filter.m_widget;
}

void CancelMouseLoop() {
  if (g_running) g_running->Finish(false);
}

bool IsMouseLoopRunning() { return g_running != nullptr; }
