/*
 * Shows one start-up picture at a time and takes it away by timer, by input or on request. The
 * state is shared by the static methods: a flag that EnableSplash must set before ShowSplash does
 * anything, and guarded pointers to the splash and to the main frame. Each way of removing it ends
 * in HideSplash, and paintEvent draws the whole picture in code.
 */
#include "platform/ui/splash.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QTimer>

namespace {
bool g_allowed = false;
// QPointer turns null by itself when its widget is destroyed, so neither pointer outlives its
// window.
QPointer<CStartupSplash> g_splash;
QPointer<QWidget> g_owner;
constexpr int kWidth = 520, kHeight = 317;
}  // namespace

void CStartupSplash::EnableSplash(bool allowed) { g_allowed = allowed; }
bool CStartupSplash::IsEnabled() { return g_allowed; }
bool CStartupSplash::IsShown() { return !g_splash.isNull(); }

CStartupSplash::CStartupSplash(QWidget* owner)
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
  // Nobody deletes the splash by hand: close() in HideSplash also disposes of it.
  setAttribute(Qt::WA_DeleteOnClose);
  setFixedSize(kWidth, kHeight);
  QRect area = owner && owner->isVisible() ? owner->frameGeometry() : QGuiApplication::primaryScreen()->availableGeometry();
  // For an area of 1920 by 1080 at the origin the centre is (959, 539) and the corner lands at
  // (699, 381).
  move(area.center() - QPoint(kWidth / 2, kHeight / 2));
  // The timer is tied to this widget, so it dies with a splash that was removed earlier.
  QTimer::singleShot(1000, this, [] { HideSplash(); });
}

CStartupSplash::~CStartupSplash() = default;

void CStartupSplash::ShowSplash(QWidget* mainFrame) {
  if (!g_allowed || g_splash) return;
  g_owner = mainFrame;
  g_splash = new CStartupSplash(mainFrame);
  g_splash->show();
  // Paints at once instead of waiting for the event loop, which start-up work may keep from
  // running.
  g_splash->repaint();
}

void CStartupSplash::RaiseSplash() {
  if (g_splash) g_splash->raise();
}

void CStartupSplash::HideSplash() {
  if (!g_splash) return;
  g_splash->close();
  // Cleared right away because the closed widget is deleted later; IsShown is then false at once
  // and the splash can be shown again.
  g_splash = nullptr;
  if (g_owner) g_owner->repaint();
}

void CStartupSplash::HideOnInput(const QEvent* event) {
  if (!g_splash) return;
  switch (event->type()) {
    case QEvent::KeyPress:
    // Qt sends ShortcutOverride before a key is matched to a shortcut, and a matched key may never
    // arrive as KeyPress.
    case QEvent::ShortcutOverride:
      HideSplash();
      break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonDblClick: {
      // The left, right and middle buttons only.
      Qt::MouseButton b = static_cast<const QMouseEvent*>(event)->button();
      if (b == Qt::LeftButton || b == Qt::RightButton || b == Qt::MiddleButton) HideSplash();
      break;
    }
    default:
      break;
  }
}

void CStartupSplash::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient bg(0, 0, 0, kHeight);
  bg.setColorAt(0, QColor(24, 40, 72));
  bg.setColorAt(1, QColor(8, 14, 30));
  p.fillRect(rect(), bg);
  // Six strings of a tablature staff across the picture.
  p.setPen(QPen(QColor(180, 190, 210, 120), 1.2));
  for (int s = 0; s < 6; ++s) p.drawLine(30, 190 + s * 14, kWidth - 30, 190 + s * 14);
  QFont digits("DejaVu Sans", 10, QFont::Bold);
  p.setFont(digits);
  // Each pair is a string, counted from 0 at the top, and the fret number written on it.
  const int frets[][2] = {{0, 3}, {1, 0}, {2, 0}, {3, 2}, {4, 3}, {1, 1}, {2, 2}, {3, 2}};
  for (int i = 0; i < 8; ++i) {
    // The cell is centred on its string and filled first, so the line doesn't run through the
    // digit. The pair {3, 2} at i = 3 gives x = 70 + 156 = 226 and y = 190 + 42 - 7 = 225.
    QRect cell(70 + i * 52, 190 + frets[i][0] * 14 - 7, 14, 14);
    p.fillRect(cell, QColor(16, 26, 50));
    p.setPen(QColor(240, 200, 90));
    p.drawText(cell, Qt::AlignCenter, QString::number(frets[i][1]));
  }
  p.setPen(QColor(250, 250, 250));
  p.setFont(QFont("DejaVu Serif", 54, QFont::Bold));
  p.drawText(QRect(0, 40, kWidth, 90), Qt::AlignCenter, "QVX20");
  p.setFont(QFont("DejaVu Sans", 13));
  p.setPen(QColor(200, 210, 230));
  p.drawText(QRect(0, 125, kWidth, 30), Qt::AlignCenter, "Tablature and notation for guitar");
  p.setFont(QFont("DejaVu Sans", 9));
  p.drawText(QRect(0, kHeight - 30, kWidth - 16, 20), Qt::AlignRight | Qt::AlignVCenter, "Veskar Music");
  p.setPen(QPen(QColor(120, 140, 180), 2));
  // Moved in by one pixel so that the two-pixel pen isn't cut off at the widget's edge.
  p.drawRect(rect().adjusted(1, 1, -1, -1));
}
