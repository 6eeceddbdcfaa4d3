/*
 * Fills a toolbar from a fixed table, painting each picture in code instead of loading it.
 * LoadToolBar stores the command id in the action's data, and CommandOf reads it back when an
 * action is triggered.
 */
#include "controls/transport_toolbar.h"

#include <QPainter>
#include <QPainterPath>

namespace qvxtools {

namespace {

struct Button {
  UINT id;
  const char* status;  // status text
};

// The order is that of the bar from left to right. Id 0 marks a separator, so its status text is
// not read.
constexpr Button kButtons[] = {
    {Cmd::kToStart, "Back to the start"}, {Cmd::kStop, "Stop"}, {Cmd::kPlay, "Play the visible notes"},
    {Cmd::kToEnd, "To the end"},          {0, nullptr},          {Cmd::kMetronome, "Metronome"},
    {Cmd::kLoops, "Loops"},               {Cmd::kRepeatsMenu, "Show the available repeats menu."},
};

// Coordinates are pixels in the 16 by 15 picture. An id without a case gives an empty, transparent
// one.
QPixmap Picture(UINT id, const QColor& ink) {
  QPixmap pixmap(16, 15);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(ink);
  auto triangle = [&](QPointF a, QPointF b, QPointF c) { p.drawPolygon(QPolygonF({a, b, c})); };
  switch (id) {
    case Cmd::kToStart:
      triangle({8, 2}, {8, 13}, {2, 7.5});
      triangle({14, 2}, {14, 13}, {8, 7.5});
      break;
    case Cmd::kStop: p.drawRect(QRectF(3.5, 3, 9, 9)); break;
    case Cmd::kPlay: triangle({4, 2}, {4, 13}, {13, 7.5}); break;
    case Cmd::kToEnd:
      triangle({2, 2}, {2, 13}, {8, 7.5});
      triangle({8, 2}, {8, 13}, {14, 7.5});
      break;
    case Cmd::kMetronome:
      p.drawPolygon(QPolygonF({QPointF(5, 1), QPointF(11, 1), QPointF(14, 14), QPointF(2, 14)}));
      // The pendulum is white in the disabled picture too, as only the body takes the ink.
      p.setPen(QPen(Qt::white, 1.5));
      p.drawLine(QPointF(8, 12), QPointF(11.5, 3));
      break;
    case Cmd::kLoops: {
      p.setPen(QPen(ink, 1.8));
      p.setBrush(Qt::NoBrush);
      // Qt counts angles in sixteenths of a degree. The arc starts at 30 degrees and runs 300
      // counterclockwise, leaving a gap of 60 on the right for the arrow head.
      p.drawArc(QRectF(2.5, 2.5, 11, 10), 30 * 16, 300 * 16);
      // The triangle needs a fill and no outline, so pen and brush are set back.
      p.setPen(Qt::NoPen);
      p.setBrush(ink);
      triangle({10.5, 0.5}, {15, 4}, {10, 6});
      break;
    }
    case Cmd::kRepeatsMenu:
      p.drawRect(QRectF(6.5, 1, 3, 7));
      triangle({3, 8}, {13, 8}, {8, 14});
      break;
    default: break;
  }
  return pixmap;
}

QIcon Icon(UINT id) {
  QIcon icon(Picture(id, Qt::black));
  icon.addPixmap(Picture(id, QColor(160, 160, 160)), QIcon::Disabled);
  return icon;
}

}  // namespace

// Adds to what the bar already holds, so a second call would double the buttons.
bool LoadToolBar(QToolBar* bar, UINT resourceId) {
  if (!bar || resourceId != kTransportToolBar) return false;
  bar->setIconSize(QSize(16, 15));
  for (const Button& b : kButtons) {
    if (!b.id) {
      bar->addSeparator();
      continue;
    }
    QAction* action = bar->addAction(Icon(b.id), QString());
    action->setData(b.id);
    action->setStatusTip(b.status);
    // Qt would fall back on the action's text, but that is empty too.
    action->setToolTip(QString());  // the bar shows no tooltips
  }
  return true;
}

// A separator carries no data, so it gives 0 just as a null action does.
UINT CommandOf(const QAction* action) { return action ? action->data().toUInt() : 0; }

}  // namespace qvxtools
