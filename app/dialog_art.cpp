/*
 * Paints the start-up pictures in code with QPainter, each function returning a finished pixmap of
 * fixed size. The pictures start from a transparent canvas, except the background tile, which is
 * opaque. Coordinates are pixels in that pixmap, and later shapes cover earlier ones, so the order
 * of the drawing calls decides what is in front. The new song and open file pictures share one
 * helper for the staff with its note.
 */
#include "app/dialog_art.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>

namespace {
QPixmap Canvas(int w, int h) {
  QPixmap pm(w, h);
  // A new QPixmap has undefined contents, so it must be filled before anything is drawn on it.
  pm.fill(Qt::transparent);
  return pm;
}

// Five staff lines with a note head, inside a rectangle.
void DrawStaffMark(QPainter& p, const QRectF& r) {
  p.setPen(QPen(QColor(90, 90, 90), 1));
  for (int i = 0; i < 5; ++i) {
    double y = r.top() + i * r.height() / 4;
    p.drawLine(QPointF(r.left(), y), QPointF(r.right(), y));
  }
  p.setBrush(Qt::black);
  p.setPen(Qt::NoPen);
  // The lines sit at quarters of the height, so 0.625 puts the head midway between the third and
  // the fourth. In a rectangle 10 high they lie 2.5 apart, the head is 6.25 below the top, and the
  // stem rises 9 from there, ending above the top line.
  QPointF head(r.center().x(), r.top() + r.height() * 0.625);
  p.drawEllipse(head, 3.2, 2.4);
  p.setPen(QPen(Qt::black, 1.2));
  p.drawLine(head + QPointF(3, 0), head + QPointF(3, -r.height() * 0.9));
}
}  // namespace

QPixmap DialogArt::Bulb() {
  QPixmap pm = Canvas(40, 53);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  // Rays.
  p.setPen(QPen(QColor(240, 200, 40), 2, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(20, 2), QPointF(20, 5));
  p.drawLine(QPointF(4, 9), QPointF(7, 12));
  p.drawLine(QPointF(36, 9), QPointF(33, 12));
  p.drawLine(QPointF(1, 23), QPointF(4, 23));
  p.drawLine(QPointF(39, 23), QPointF(36, 23));
  // Glass.
  QRadialGradient glass(QPointF(16, 17), 16);
  glass.setColorAt(0, QColor(255, 255, 220));
  glass.setColorAt(0.6, QColor(255, 236, 110));
  glass.setColorAt(1, QColor(236, 190, 30));
  QPainterPath shape;
  shape.addEllipse(QRectF(8, 8, 24, 24));
  QPainterPath neck;
  neck.moveTo(13, 28);
  neck.cubicTo(14, 33, 15, 35, 15, 38);
  neck.lineTo(25, 38);
  neck.cubicTo(25, 35, 26, 33, 27, 28);
  neck.closeSubpath();
  // Joining the two shapes gives one outline, with no line where the neck meets the glass.
  shape = shape.united(neck);
  p.setBrush(glass);
  p.setPen(QPen(QColor(150, 110, 10), 1));
  p.drawPath(shape);
  // Filament.
  p.setPen(QPen(QColor(170, 90, 0), 1));
  p.setBrush(Qt::NoBrush);
  p.drawPolyline(QPolygonF({QPointF(17, 37), QPointF(17, 26), QPointF(19, 23), QPointF(21, 26), QPointF(23, 23),
                            QPointF(23, 37)}));
  // Screw base.
  QLinearGradient metal(14, 0, 26, 0);
  metal.setColorAt(0, QColor(120, 120, 130));
  metal.setColorAt(0.5, QColor(220, 220, 230));
  metal.setColorAt(1, QColor(110, 110, 120));
  p.setBrush(metal);
  p.setPen(QPen(QColor(80, 80, 90), 1));
  for (int i = 0; i < 3; ++i) p.drawRoundedRect(QRectF(14.5, 38.5 + i * 4, 11, 4), 1.5, 1.5);
  p.setBrush(QColor(60, 60, 70));
  p.drawRoundedRect(QRectF(17, 50, 6, 2.5), 1, 1);
  return pm;
}

QPixmap DialogArt::ChooserTile() {
  QPixmap pm(100, 100);
  pm.fill(QColor(238, 232, 214));
  QPainter p(&pm);
  // A light paper grain: short strokes from a fixed sequence, so the tiles join without
  // seams and look the same at every start.
  unsigned seed = 12345;
  auto next = [&seed] {
    // Overflow is defined for unsigned numbers and is part of the generator. The shift drops the
    // low 16 bits and the mask leaves 0 to 32767.
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0x7FFF;
  };
  for (int i = 0; i < 260; ++i) {
    int x = next() % 100, y = next() % 100, len = 2 + next() % 6;
    // 0 to 15 keeps the strokes darker than the paper: at most 229, 221, 199 against 238, 232,
    // 214.
    int shade = static_cast<int>(next() % 16);
    p.setPen(QColor(214 + shade, 206 + shade, 184 + shade));
    p.drawLine(x, y, x + len, y);
    // A stroke from 97 with length 5 ends at 102; its copy runs from -3 to 2 and fills in the left
    // edge.
    p.drawLine(x + len - 100, y, x - 100, y);  // the part that leaves the tile comes in at the left
  }
  return pm;
}

QPixmap DialogArt::NewSongPicture() {
  QPixmap pm = Canvas(64, 48);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  QPolygonF page({QPointF(18, 3), QPointF(40, 3), QPointF(48, 11), QPointF(48, 45), QPointF(18, 45)});
  p.setBrush(Qt::white);
  p.setPen(QPen(QColor(70, 70, 70), 1));
  p.drawPolygon(page);
  p.setBrush(QColor(210, 210, 210));
  p.drawPolygon(QPolygonF({QPointF(40, 3), QPointF(40, 11), QPointF(48, 11)}));
  DrawStaffMark(p, QRectF(22, 17, 22, 10));
  // Six tablature lines below.
  p.setPen(QPen(QColor(150, 150, 150), 0.8));
  for (int i = 0; i < 6; ++i) p.drawLine(QPointF(22, 31 + i * 2.2), QPointF(44, 31 + i * 2.2));
  // The star of something new.
  QPainterPath star;
  for (int i = 0; i < 10; ++i) {
    // Ten points 36 degrees apart alternate between radius 8 and 3.5. Starting at -90 degrees puts
    // the first tip straight up, at (13, 4), because y grows downwards.
    double a = -M_PI / 2 + i * M_PI / 5, r = i % 2 ? 3.5 : 8;
    QPointF pt(13 + r * std::cos(a), 12 + r * std::sin(a));
    if (i == 0) star.moveTo(pt);
    else star.lineTo(pt);
  }
  star.closeSubpath();
  p.setBrush(QColor(255, 210, 40));
  p.setPen(QPen(QColor(170, 120, 0), 1));
  p.drawPath(star);
  return pm;
}

QPixmap DialogArt::OpenFilePicture() {
  QPixmap pm = Canvas(64, 48);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(150, 110, 20), 1));
  p.setBrush(QColor(226, 180, 70));
  p.drawPolygon(QPolygonF({QPointF(6, 10), QPointF(22, 10), QPointF(26, 14), QPointF(56, 14), QPointF(56, 43),
                           QPointF(6, 43)}));
  // The song sticking out of the folder.
  p.setBrush(Qt::white);
  p.setPen(QPen(QColor(70, 70, 70), 1));
  // Drawn after the folder's back and before its flap, which starts at y 22 and hides the sheet's
  // lower part; the staff, from 11 to 20, stays in view.
  p.drawRect(QRectF(16, 5, 30, 30));
  DrawStaffMark(p, QRectF(20, 11, 22, 9));
  // The folder's front flap.
  QLinearGradient flap(0, 20, 0, 43);
  flap.setColorAt(0, QColor(252, 214, 110));
  flap.setColorAt(1, QColor(230, 176, 50));
  p.setBrush(flap);
  p.setPen(QPen(QColor(150, 110, 20), 1));
  p.drawPolygon(QPolygonF({QPointF(12, 22), QPointF(61, 22), QPointF(56, 43), QPointF(6, 43)}));
  return pm;
}

QPixmap DialogArt::LessonsPicture() {
  QPixmap pm = Canvas(64, 48);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  // An open book.
  p.setPen(QPen(QColor(40, 60, 110), 1));
  p.setBrush(QColor(60, 90, 160));
  p.drawRoundedRect(QRectF(5, 12, 54, 32), 2, 2);
  p.setBrush(Qt::white);
  p.setPen(QPen(QColor(90, 90, 90), 1));
  p.drawPolygon(QPolygonF({QPointF(8, 10), QPointF(31, 13), QPointF(31, 41), QPointF(8, 38)}));
  p.drawPolygon(QPolygonF({QPointF(56, 10), QPointF(33, 13), QPointF(33, 41), QPointF(56, 38)}));
  // Lines of text on the left page, a fretboard with dots on the right.
  p.setPen(QPen(QColor(150, 150, 150), 0.8));
  for (int i = 0; i < 5; ++i) p.drawLine(QPointF(11, 17 + i * 4.5), QPointF(28, 19 + i * 4.5));
  p.setPen(QPen(QColor(60, 60, 60), 0.8));
  for (int s = 0; s < 6; ++s) p.drawLine(QPointF(37 + s * 3.2, 17), QPointF(37 + s * 3.2, 35));
  for (int f = 0; f < 5; ++f) p.drawLine(QPointF(37, 17 + f * 4.5), QPointF(53, 17 + f * 4.5));
  p.setBrush(QColor(200, 30, 30));
  p.setPen(Qt::NoPen);
  // The dots sit on strings and between frets: x 40.2 is 37 + 3.2, the second vertical line, and y
  // 23.7 lies about midway between the horizontals at 21.5 and 26.
  p.drawEllipse(QPointF(40.2, 23.7), 1.6, 1.6);
  p.drawEllipse(QPointF(46.6, 28.2), 1.6, 1.6);
  p.drawEllipse(QPointF(49.8, 28.2), 1.6, 1.6);
  return pm;
}
