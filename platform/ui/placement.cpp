/*
 * Turns a window's flags, show command and normal rectangle into a six-number profile string and
 * back, and applies such a placement to a Qt widget. Saving reads the widget, formats the numbers
 * and writes the entry; restoring parses the entry over the current placement and then sets
 * geometry and show state. Both directions first swap an MDI child frame for its sub-window. The
 * dynamic property "qvxNormalGeometry" carries the normal rectangle of a window maximised here to
 * a later reading. The last functions are plain rectangle arithmetic for placing windows.
 */
#include "platform/ui/placement.h"

#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <charconv>

#include "platform/core/profile.h"
#include "platform/ui/frame_wnd.h"

namespace {
constexpr const char* kSection = "WindowLocs";

// A child frame that has no sub-window yet stands for itself.
QWidget* PlacedWidget(QWidget* w) {
  if (auto* child = dynamic_cast<CMDIChildWnd*>(w))
    if (child->GetSubWindow()) return child->GetSubWindow();
  return w;
}
const QWidget* PlacedWidget(const QWidget* w) { return PlacedWidget(const_cast<QWidget*>(w)); }

// Sharing a single pixel with the available area of one screen is enough.
bool OnSomeScreen(const QRect& r) {
  for (QScreen* s : QGuiApplication::screens())
    if (s->availableGeometry().intersects(r)) return true;
  return false;
}
}  // namespace

CString FormatWindowPlacement(const WINDOWPLACEMENT& wp) {
  const CRect& r = wp.rcNormalPosition;
  return CString::Formatted("%d,%d,%d,%d,%d,%d", static_cast<int>(wp.flags), static_cast<int>(wp.showCmd), r.left,
                            r.top, r.right, r.bottom);
}

// "0,1,10,20,310,220" gives flags 0, command 1 and a rectangle 300 wide and 200 high. wp is
// written after the last check, which lets callers pass in defaults.
bool ParseWindowPlacement(std::string_view text, WINDOWPLACEMENT& wp) {
  int v[6];
  const char* p = text.data();
  const char* end = text.data() + text.size();
  for (int i = 0; i < 6; ++i) {
    if (i > 0) {
      if (p == end || *p != ',') return false;
      ++p;
    }
    if (p == end || (*p != '-' && (*p < '0' || *p > '9'))) return false;
    auto [next, ec] = std::from_chars(p, end, v[i]);
    // Catches a lone "-" as well as a number too large for int.
    if (ec != std::errc()) return false;
    p = next;
  }
  if (p != end) return false;
  // Both become unsigned below, where a negative number would wrap to a huge one.
  if (v[0] < 0 || v[1] < 0) return false;
  wp.flags = static_cast<UINT>(v[0]);
  wp.showCmd = static_cast<UINT>(v[1]);
  wp.rcNormalPosition = CRect(v[2], v[3], v[4], v[5]);
  return true;
}

WINDOWPLACEMENT GetWindowPlacement(const QWidget* window) {
  const QWidget* w = PlacedWidget(window);
  WINDOWPLACEMENT wp;
  Qt::WindowStates st = w->windowState();
  if (st & Qt::WindowMinimized) wp.showCmd = 2;
  else if (st & Qt::WindowMaximized) wp.showCmd = 3;
  else wp.showCmd = 1;
  // Qt keeps the maximised bit while a window is minimised, which tells where it would return to.
  if ((st & Qt::WindowMinimized) && (st & Qt::WindowMaximized)) wp.flags |= WPF_RESTORETOMAXIMIZED;
  // normalGeometry has a meaning for top-level widgets only.
  QRect g = w->isWindow() ? w->normalGeometry() : w->geometry();
  if (!g.isValid()) g = w->geometry();
  if (!w->isWindow()) {
    if (auto* sub = qobject_cast<const QMdiSubWindow*>(w); sub && sub->isMaximized()) {
      // A maximised sub-window reports the area's size; keep what it had before.
      g = sub->property("qvxNormalGeometry").toRect().isValid() ? sub->property("qvxNormalGeometry").toRect() : g;
    }
  }
  // QRect::right() is left + width - 1, so the edges are computed: x 10 and width 300 give right
  // 310, and Width() is 300 again.
  wp.rcNormalPosition = CRect(g.x(), g.y(), g.x() + g.width(), g.y() + g.height());
  return wp;
}

void SetWindowPlacement(QWidget* window, const WINDOWPLACEMENT& wp) {
  QWidget* w = PlacedWidget(window);
  const CRect& r = wp.rcNormalPosition;
  QRect g(r.left, r.top, std::max(r.Width(), 1), std::max(r.Height(), 1));
  // An empty saved rectangle keeps its position but takes the window's present size.
  if (r.Width() <= 0 || r.Height() <= 0) g.setSize(w->size());
  if (w->isWindow() && !OnSomeScreen(g)) g.moveTopLeft(w->geometry().topLeft());
  if (auto* sub = qobject_cast<QMdiSubWindow*>(w); sub && sub->mdiArea())
    g = FitInside(g, sub->mdiArea()->viewport()->size());
  // The state is cleared first so that the geometry goes to the normal window, not to a maximised
  // or minimised one.
  if (w->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized)) w->setWindowState(Qt::WindowNoState);
  w->setGeometry(g);
  // Minimised is not restored: the window comes back as it was before (normal or maximised).
  bool maximise = wp.showCmd == 3 || (wp.showCmd == 2 && (wp.flags & WPF_RESTORETOMAXIMIZED));
  // Command 0 sets the geometry without a show call.
  if (wp.showCmd == 0) return;
  if (maximise) {
    w->setProperty("qvxNormalGeometry", g);
    w->showMaximized();
  } else {
    w->showNormal();
  }
}

int SaveWindowPlacement(QWidget* window, const CString& key) {
  WriteProfileString(kSection, key, FormatWindowPlacement(GetWindowPlacement(window)));
  return 1;
}

int RestoreWindowPlacement(QWidget* window, const CString& key, int keepSize) {
  WINDOWPLACEMENT current = GetWindowPlacement(window);
  CString entry = GetProfileString(kSection, key);
  if (entry.empty()) return 0;
  WINDOWPLACEMENT wp = current;
  if (!ParseWindowPlacement(entry, wp)) return 0;
  // Entry 10,20,310,220 on a window now 200 by 100 becomes 10,20,210,120.
  if (keepSize) {
    wp.rcNormalPosition.right = wp.rcNormalPosition.left + current.rcNormalPosition.Width();
    wp.rcNormalPosition.bottom = wp.rcNormalPosition.top + current.rcNormalPosition.Height();
  }
  SetWindowPlacement(window, wp);
  return 1;
}

CRect GetSavedWindowRect(const CString& key) {
  WINDOWPLACEMENT wp;
  if (!ParseWindowPlacement(GetProfileString(kSection, key), wp)) return CRect();
  return wp.rcNormalPosition;
}

// Bounding the size first keeps the upper limits of both clamps from going below 0. A width of 100
// at left 350 in an area 400 wide moves to left 300.
QRect FitInside(const QRect& rect, const QSize& area) {
  QRect r(rect.topLeft(), rect.size().boundedTo(area));
  r.moveLeft(std::clamp(r.left(), 0, area.width() - r.width()));
  r.moveTop(std::clamp(r.top(), 0, area.height() - r.height()));
  return r;
}

// A 300x200 window in a 400x260 area with step 20 has room 60 and so 4 places; n = 5 gives k = 1
// and the position (20, 20).
QPoint CascadePosition(int n, const QSize& window, const QSize& area, int step) {
  if (step <= 0 || n <= 0) return QPoint(0, 0);
  const int room = std::min(area.width() - window.width(), area.height() - window.height());
  const int places = room > 0 ? room / step + 1 : 1;
  const int k = n % places;
  return QPoint(k * step, k * step);
}

QPoint KeptOnScreen(const QRect& frame, QPoint anchor) {
  QScreen* screen = QGuiApplication::screenAt(anchor);
  if (!screen) return frame.topLeft();
  const QRect area = screen->availableGeometry();
  // For a frame larger than the area the upper limit would fall below the lower one; max prevents
  // that and pins the frame to the area's left or top edge.
  return QPoint(std::clamp(frame.left(), area.left(), std::max(area.left(), area.right() - frame.width())),
                std::clamp(frame.top(), area.top(), std::max(area.top(), area.bottom() - frame.height())));
}
